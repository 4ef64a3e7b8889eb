/*
 * Keeps a registry of screen factories and a single list chooser, each created on first use, and
 * switches full-screen windows through them. The main menu is built directly rather than
 * registered, so it is always available; other kinds work only once their layer has registered a
 * factory.
 */
#include "frame/ScreenSwitch.h"

#include "frame/MenuGenerale.h"
#include "frame/State.h"
#include "platform/Controls.h"
#include "platform/System.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <map>

namespace velpo {

namespace {
std::map<ScreenKind, ScreenFactory>& factories() {
    static std::map<ScreenKind, ScreenFactory> f;
    return f;
}
ListChooser& listChooser() {
    static ListChooser c;
    return c;
}
}  // namespace

// A second registration for the same kind replaces the first.
void registerScreen(ScreenKind kind, ScreenFactory factory) { factories()[kind] = std::move(factory); }

bool screenAvailable(ScreenKind kind) { return kind == ScreenKind::MainMenu || factories().count(kind) != 0; }

Form* openMainMenu() {
    auto* menu = new MenuGenerale;
    menu->AttivaMenùGenerale();
    return menu;
}

void prepareMainMenuPaint() {
    // The menu lives on the stack and the drawn image is thrown away; both are gone when the
    // function returns.
    MenuGenerale menu;
    for (HighlightFrame* f : menu.findChildren<HighlightFrame*>()) f->hide();
    // At the screen's own resolution, where the pictures are kept at the size they are shown at.
    const QScreen* s = QGuiApplication::primaryScreen();
    const qreal ratio = s ? s->devicePixelRatio() : 1.0;
    QImage drawn((QSizeF(menu.size()) * ratio).toSize(), QImage::Format_RGB32);
    drawn.setDevicePixelRatio(ratio);
    menu.render(&drawn);
}

void switchScreen(ScanningWindow* from, ScreenKind to) {
    if (!screenAvailable(to)) {
        beep();
        if (from && (S.OperatingMode == 1 || S.OperatingMode == 2)) from->StartScanning();
        return;
    }
    setMousePointer(MousePointer::Hourglass);
    Form* next = nullptr;
    // If the factory throws, the pointer is reset before the error goes on, and the old window
    // stays loaded.
    try {
        next = to == ScreenKind::MainMenu ? openMainMenu() : factories()[to]();
    } catch (...) {
        setMousePointer(MousePointer::Default);
        throw;
    }
    next->showFullScreenFixed();
    if (from) {
        from->StopScanning();
        from->unload();
    }
    setMousePointer(MousePointer::Default);
}

void registerListChooser(ListChooser chooser) { listChooser() = std::move(chooser); }

bool chooseFromList() {
    if (!listChooser()) {
        beep();
        return false;
    }
    listChooser()();
    return true;
}

}  // namespace velpo
