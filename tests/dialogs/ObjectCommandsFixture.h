#pragma once
// What the tests of the colour chooser, the flip chooser and the object commands that open them
// (the environment's commands 115, 116, 123, 126 and 127) share: the palette, the windows on top,
// an active object and a drawing, and a fixture with the object commands registered.
#include "dialogs/ObjectCommands.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/EditSteps.h"
#include "drawing/Selection.h"
#include "drawing/ToolDialogs.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "dialogs/DialogFixture.h"
#include "support/Fixtures.h"

#include <QGuiApplication>
#include <QScreen>

using namespace velpo;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

// Each test file uses some of these.

template <class T>
T* top() {
    return qobject_cast<T*>(Form::topForm());
}
inline QuadroSceltaColore1* colours_() { return top<QuadroSceltaColore1>(); }
inline QuadroSceltaRibaltamenti* flips() { return top<QuadroSceltaRibaltamenti>(); }
inline AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

template <class W>
int position() {
    auto* w = top<W>();
    return w ? w->scanState().ScanPosition : 0;
}

// The visible highlight frames of the window on top.
template <class W>
std::vector<int> shownFrames() {
    std::vector<int> shown;
    if (auto* w = top<W>())
        for (int i = w->firstIndex(); i <= w->lastIndex(); ++i)
            if (w->frame(i)->isVisible()) shown.push_back(i);
    return shown;
}

inline void setObject(std::vector<DrawingAction> actions) {
    S.ActiveObjectActionCount = i16(actions.size());
    redim(S.ActiveObjectActions, 0);
    for (auto& a : actions) S.ActiveObjectActions.push_back(a);
    S.ObjectMode = 1;
}

inline void setDrawing(std::vector<DrawingAction> actions) {
    S.ActionCount = i32(actions.size());
    redim(S.ActionList, 0);
    for (auto& a : actions) {
        a.SpessLinea = 1;
        S.ActionList.push_back(a);
    }
}

// The colour chooser's palette, buttons 101 to 122, as red + 256 x green + 65536 x blue.
[[maybe_unused]] constexpr VbColour ThePalette[] = {
    0xFFFFFF,  // 101 white
    0x00FFFF,  // 102 light yellow
    0xFF00FF,  // 103 light magenta
    0x0000FF,  // 104 light red
    0xFFFF00,  // 105 light cyan
    0x00FF00,  // 106 light green
    0xFF0000,  // 107 light blue
    0x808080,  // 108 grey
    0x008080,  // 109 dark yellow
    0x800080,  // 110 magenta
    0x000080,  // 111 red
    0x808000,  // 112 cyan
    0x008000,  // 113 green
    0x800000,  // 114 blue
    0x000000,  // 115 black
    0x004080,  // 116 brown
    0x000040,  // 117 dark brown
    0x0080FF,  // 118 orange
    0x4080FF,  // 119 light orange
    0xA6A6FF,  // 120 pink
    0x8888FF,  // 121 salmon
    0xA7F25B,  // 122 mint green
};
inline VbColour paletteOf(int button) { return ThePalette[button - 101]; }

inline VbColour swatchColour() { return fromQColor(env()->zoneColourSwatch()->palette().color(QPalette::Window)); }

}  // namespace

class ObjectCommandsFixture : public velpo::test::DialogFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        useTestSwitches();  // Enter selects, Space scans
        redim(S.MessageTable, 12);
        S.MessageTable[4] = QStringLiteral("Il presente Tasto NON è attualmente operativo!");
        registerColourFlipObjectCommands();
        toolDialogs().chooseDirection = [] {
            S.ChosenDirection = 5;
            return 5;
        };
        setToolCommandDescriptionHandler([this](const QString& d) { captions.push_back(d); });
    }
    void TearDown() override {
        setToolCommandDescriptionHandler(nullptr);
        AppFixture::TearDown();
    }
    void setMode(int mode) { S.OperatingMode = i16(mode); }
    // The drawing environment, open in a mode, over a fresh installation.
    void openEnvironment(int mode) {
        install();
        openDatabases();
        setMode(mode);
        AppFixture::openEnvironment();
        ASSERT_TRUE(env());
    }
    std::function<void()> chooseColour(VbColour current) {
        return [this, current] {
            S.ChosenColour = current;
            colourAnswer = ChooseColour();
        };
    }
    std::function<void()> chooseFlip() {
        return [this] { flipAnswer = ChooseFlip(); };
    }
    // Takes the actions inside a rectangle of the drawing as the active object.
    void select(int left, int top, int right, int bottom) {
        ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, left, top, right, bottom, {[] {}, [] {}}));
    }

    std::vector<QString> captions;
    int colourAnswer = -2;
    int flipAnswer = -2;
};

// ---- Colour chooser
