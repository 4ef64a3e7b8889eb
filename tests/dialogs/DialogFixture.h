#pragma once
// What the tests of the tool dialogs share: a fresh run of the program with the drawing
// environment open in an operating mode, a dialog's kept inventories at each button of its scan
// ring, and the place on the screen where a dialog stands when its opener opens it.
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"
#include "frame/DialogRegistry.h"
#include "frame/State.h"
#include "platform/Form.h"
#include "platform/InstallationPaths.h"
#include "support/EnvironmentFixture.h"
#include "support/WindowInventory.h"

#include <QFile>
#include <QRect>
#include <functional>
#include <vector>

namespace velpo::test {

// How the highlight moves one step on in a mode: by waiting where the scan runs by itself, by
// the scan switch in mode 3, by an arrow in mode 4.
inline void stepOn(Script& s, int mode, int arrow = Qt::Key_Right) {
    if (mode <= 2) s.advance(1000);
    else if (mode == 3) s.space();
    else s.key(arrow);
}

// The window of kind W is open and looks as its kept state `name` (under tests/golden/dialogs).
template <class W>
std::function<void()> kept(QString name) {
    return [name] {
        W* w = findForm<W>();
        ASSERT_TRUE(w) << name.toStdString();
        EXPECT_TRUE(matchesGolden(w, QStringLiteral("dialogs/") + name));
    };
}

// The whole ring of buttons first..last in a mode, an inventory at each, back round to the
// first. In mode 4 the arrows move on a grid `width` keys wide, Right wrapping within its row:
// row by row, each row by Right, the next by Down from the row's first key.
template <class W>
void ring(Script& s, int mode, int first, int last, int width, const QString& name) {
    const int count = last - first + 1;
    if (mode != 4) {
        for (int i = 0; i <= count; ++i) {
            s.call(kept<W>(name.arg(first + i % count)));
            if (i < count) stepOn(s, mode);
        }
        return;
    }
    for (int row = first; row <= last; row += width) {
        for (int c = 0; c < width; ++c) {
            s.call(kept<W>(name.arg(row + c)));
            s.key(Qt::Key_Right);
        }
        s.key(Qt::Key_Down);  // the row has wrapped to its first key
    }
    s.call(kept<W>(name.arg(first)));
}

// A red line one pixel wide across the canvas at the height 1000 k.
inline DrawingAction inventoryLine(int k) {
    DrawingAction a;
    a.TipoAzione = KindLine;
    a.XInizio = 1000, a.XFine = 13000;
    a.YInizio = a.YFine = 1000 * k;
    a.ColLinea = 0x0000FF;
    a.SpessLinea = 1;
    return a;
}

class DialogFixture : public EnvironmentFixture {
protected:
    // A fresh run of the program over the test's installation (made here when the test has
    // none yet), with the program's own windows registered, whatever fakes the fixture put in
    // their place, and the databases open.
    void freshRun() {
        if (!QFile::exists(settingsFilePath(root()))) install();
        startAnotherRun();
        toolDialogs() = savedTools_;
        frameDialogs() = savedFrame_;
        registerWindows();
        openDatabases();
    }
    // A fresh run in a mode, the drawing environment open with its scan stopped, Enter
    // selecting and Space scanning: where the dialogs' kept inventories start from.
    void begin(int mode) {
        freshRun();
        useSwitches({.mode = mode, .select = 1, .inversion = 1, .latencyMs = 1000});
        redim(S.MessageTable, 12);
        S.MessageTable[4] = QStringLiteral("Il presente Tasto NON è attualmente operativo!");
        AppFixture::openEnvironment();
        ASSERT_TRUE(AmbienteDisegno::instance());
        AmbienteDisegno::instance()->StopScanning();
    }
    // A fresh run with the general folder active and the drawing environment open in a mode,
    // scanning with a second's latency.
    void openEnvironmentIn(int mode) {
        freshRun();
        S.ActiveFolderCode = 1;
        useSwitches({.mode = mode, .latencyMs = 1000});
        AppFixture::openEnvironment();
        ASSERT_TRUE(AmbienteDisegno::instance());
    }
    // A drawing of n red lines (inventoryLine 1 to n), drawn.
    void setLineDrawing(int n) {
        redim(S.ActionList, std::size_t(n));
        S.ActionCount = n;
        for (int i = 1; i <= n; ++i) S.ActionList[std::size_t(i)] = inventoryLine(i);
        AmbienteDisegno::instance()->redrawWholeDrawing();
    }
    // In each mode, the dialog W opened by `open` over the environment, kept as
    // "<prefix>-mode<m>-<button>" at each button of its ring in turn and back at its first.
    template <class W>
    void keepEachButtonInEachMode(const std::function<void()>& open, const QString& prefix) {
        for (int mode = 1; mode <= 4; ++mode) {
            SCOPED_TRACE(mode);
            begin(mode);
            auto s = script();
            s.call(open);
            const QString name = prefix + QStringLiteral("-mode%1-%2");
            for (int b = W::First; b <= W::Last; ++b) {
                s.call(kept<W>(name.arg(mode).arg(b)));
                stepOn(s, mode);
            }
            s.call(kept<W>(name.arg(mode).arg(W::First)));
            s.allowModalAtEnd().run();
        }
    }
    // Where a dialog stands on the 1024 x 768 screen, its frame included, opened over the
    // environment in mode 3 by `open` (one step each, a window opening in each): `frame`.
    void expectStandsAt(const std::vector<std::function<void()>>& open, const QRect& frame) {
        begin(3);
        toolDialogs().chooseColour = nullptr;
        S.UndoCode = UndoCodeBase + 1;
        auto s = script();
        for (const auto& step : open) s.call(step);
        s.call([frame] {
            Form* top = Form::topForm();
            ASSERT_TRUE(top);
            EXPECT_EQ(top->frameGeometry(), frame);
        });
        s.allowModalAtEnd().run();
    }
};

}  // namespace velpo::test
