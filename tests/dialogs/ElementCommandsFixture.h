#pragma once
// What the tests of the element commands (121, 122, 125, 128, 129) and of the element selector
// that they open share: the canvas and the selector's preview read pixel by pixel, a drawing,
// a fake text writer and list chooser, and a fixture with the element commands registered.
#include "dialogs/ElementCommands.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"
#include "frame/DialogRegistry.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/EnvironmentFixture.h"
#include "support/Fixtures.h"
#include "dialogs/DialogFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace velpo;
using velpo::test::env;
using velpo::test::findForm;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

[[maybe_unused]] const QChar CR(13);

inline QuadroSelectPrimitiva* selector() { return findForm<QuadroSelectPrimitiva>(); }

inline int frameColourAt(int index) {
    auto* f = env()->frame(index);
    return f->isVisible() ? f->colour() : -1;
}

inline VbColour canvasPixel(double x, double y) {
    auto* c = env()->canvas();
    return fromArgb32(c->persistentImage().pixel(c->pixelColumn(x), c->pixelRow(y)));
}

inline VbColour previewPixel(double x, double y) {
    auto* p = selector()->preview();
    return fromArgb32(p->persistentImage().pixel(p->pixelColumn(x), p->pixelRow(y)));
}

inline DrawingAction coloured(DrawingAction a, VbColour colour, int width = 1) {
    a.ColLinea = colour;
    a.SpessLinea = width;
    return a;
}

inline void setDrawing(const std::vector<DrawingAction>& actions) {
    redim(S.ActionList, actions.size());
    S.ActionCount = std::int32_t(actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) S.ActionList[i + 1] = actions[i];
}

// The fake text writer: what it saw when it was opened, and the lines it answers with.
struct FakeWriter {
    int calls = 0;
    int sawCount = -1;
    int sawMaxLength = -1;
    QStringList answer;
};
inline FakeWriter g_writer;

inline void fakeTextWriter() {
    ++g_writer.calls;
    g_writer.sawCount = S.TextLineCount;
    g_writer.sawMaxLength = S.TextMaxLength;
    S.TextLineCount = i16(g_writer.answer.size());
    redim(S.TextLines, std::size_t(g_writer.answer.size()));
    for (int i = 0; i < g_writer.answer.size(); ++i) S.TextLines[std::size_t(i) + 1] = g_writer.answer[i];
}

// The fake list chooser: one picture file found, and the row the user takes.
struct FakePictureList {
    int calls = 0;
    int sawKind = 0;
    QString path;
    QString row;
};
inline FakePictureList g_list;

inline void fakeListChooser() {
    ++g_list.calls;
    g_list.sawKind = S.ListKind;
    redim(S.FoundFiles, 1);
    S.FoundFiles[1] = g_list.path;
    S.FoundFileCount = 1;
    S.ChosenListItem = g_list.row;
}

// A kind-5 list row: the name padded to 40 characters, then the position in brackets.
inline QString pictureRow(const QString& name, int position) {
    return name + QString(40 - name.size(), QLatin1Char(' ')) + QStringLiteral("[ %1 ]").arg(position, 4, 10, QLatin1Char('0'));
}

// The smallest pixel rectangle of the selector's preview holding the colour, within an area.
inline QRect previewExtent(VbColour colour, QRect area) {
    const QImage& img = selector()->preview()->persistentImage();
    area &= img.rect();
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (fromArgb32(img.pixel(x, y)) == colour) r |= QRect(x, y, 1, 1);
    return r;
}
inline int previewColumnsWith(VbColour colour, int left, int right, int top, int bottom) {
    const QImage& img = selector()->preview()->persistentImage();
    int n = 0;
    for (int x = left; x <= right; ++x) {
        bool ink = false;
        for (int y = top; y <= bottom; ++y) ink = ink || fromArgb32(img.pixel(x, y)) == colour;
        n += ink;
    }
    return n;
}
// Tops of the runs of rows holding the colour, within columns left..right.
inline std::vector<int> previewRunTops(VbColour colour, int left, int right) {
    const QImage& img = selector()->preview()->persistentImage();
    std::vector<int> tops;
    bool inside = false;
    for (int y = 0; y < img.height(); ++y) {
        bool ink = false;
        for (int x = left; x <= right; ++x) ink = ink || fromArgb32(img.pixel(x, y)) == colour;
        if (ink && !inside) tops.push_back(y);
        inside = ink;
    }
    return tops;
}

}  // namespace

class ElementCommandsFixture : public velpo::test::DialogFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithAnimaliActive();
        toolDialogs().chooseDirection = [this] {
            ++directionAsked;
            S.ChosenDirection = 5;
            return 5;
        };
        g_writer = FakeWriter{};
        g_list = FakePictureList{};
        frameDialogs().showTextWriter = fakeTextWriter;
        registerListChooser(fakeListChooser);
        registerElementCommands();
    }
    QString mediaFile(const QString& name) {
        const QString folder = S.DataDrive + S.MediaFolder;
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name;
    }
    // A red line (1), a blue rectangle (2) and a fill (3).
    void threeActions() {
        DrawingAction fill = shape(KindFill, 1000, 9000, 0, 0);
        fill.FlagPienoVuoto = 2;
        fill.ColZona = colours::Yellow;
        DrawingAction box = coloured(twoPoint(KindRectangle, 2000, 2000, 4000, 4000), colours::Blue, 4);
        box.FlagPienoVuoto = 1;
        setDrawing({coloured(twoPoint(KindLine, 500, 500, 13000, 500), colours::Red, 3), box, fill});
        env()->redrawWholeDrawing();
    }

    int directionAsked = 0;
};
