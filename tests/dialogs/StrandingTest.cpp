// No window strands a switch user: every window that the menus and the drawing environment
// open, in every operating mode and with either switch assignment, is worked from its opening
// by the switches alone: the highlight passes over every button and reaches the one that closes
// the window. A system message box opened over it takes every key, and the window beneath
// changes nothing.
#include "archive/ChoiceLists.h"
#include "archive/QuadroMostraLista.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/QuadroUndo.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/UndoSnapshots.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/ErrorReporting.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Form.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <set>

using namespace velpo;

namespace {
ScanningWindow* top() { return qobject_cast<ScanningWindow*>(Form::topForm()); }
QMessageBox* systemBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

struct SwitchSetting {
    int mode, selectKey;
};

// One window: how it opens, whether it scans, and the buttons to select in turn to close it.
struct Window {
    const char* name;
    bool overEnvironment;  // opened from the drawing environment
    std::function<void()> open;
    bool scans;             // a highlight walks over its buttons
    std::vector<int> closingPath;
    bool asksToClose;       // closing asks first; the question's OK (101) confirms
};

void openMenu() {
    auto* menu = static_cast<MenuGenerale*>(openMainMenu());
    menu->showFullScreenFixed();
}

const Window Windows[] = {
    {"main menu", false, openMenu, true, {105}, false},
    {"drawing environment", true, [] {}, true, {133}, true},
    {"message box", false, [] { ShowMessage("Domanda?", 4, 1); }, true, {103}, false},
    {"list chooser", false,
     [] {
         S.ListKind = ListFontSizes;
         S.ListSubMode = 0;
         ShowChoiceList();
     },
     true, {QuadroMostraLista::ExitButton}, false},
    {"direction chooser", true, [] { ChooseDirection(); }, true, {105}, false},
    {"colour chooser", true, [] { ChooseColour(); }, true, {QuadroSceltaColore1::CancelButton}, false},
    {"flip chooser", true, [] { ChooseFlip(); }, true, {105}, false},
    {"element selector", true, [] { ChooseElement(); }, true, {109}, false},
    {"settings panel", true, [] { ShowSettingsPanel(); }, true, {QuadroSettaggi::CloseButton}, false},
    {"font panel", true, [] { ShowFontSettings(0, 0); }, true, {QuadroSettaggiFont::CloseButton}, false},
    {"text writer", true, [] { ShowTextWriter(); }, true,
     {QuadroScriviTesto::KeyFn, QuadroScriviTesto::FnClose}, false},
    // The undo timeline scans its time line, not buttons: the select switch closes it.
    {"undo timeline", true,
     [] {
         WriteUndoSnapshot();  // the timeline opens only over a stored snapshot
         ShowUndoTimeline();
     },
     false, {}, false},
    // The screens for the assistant, without a highlight: the select switch leaves them.
    {"information screen", false, [] { openMenu(); static_cast<MenuGenerale*>(Form::topForm())->Click(103); }, false,
     {}, false},
    {"settings screen", false, [] { openMenu(); static_cast<MenuGenerale*>(Form::topForm())->Click(104); }, false,
     {}, false},
};
}  // namespace

class StrandingTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        useRealSystemMessageBox();
    }
    // A drawing of one committed line, so that every command of the environment can open.
    void oneLine() {
        DrawingAction a;
        a.TipoAzione = KindLine;
        a.XInizio = 1000, a.YInizio = 1000, a.XFine = 3000, a.YFine = 3000;
        a.SpessLinea = 1;
        redim(S.ActionList, 1);
        S.ActionList[1] = a;
        S.ActionCount = 1;
    }
    void apply(const SwitchSetting& sw) {
        useSwitches({.mode = sw.mode, .select = sw.selectKey, .inversion = 1, .latencyMs = 1000});
    }
    int selectKey() const { return S.OperatingMode == 4 || S.SelectKey == 1 ? Qt::Key_Return : Qt::Key_Space; }
    int scanKey() const { return S.SelectKey == 1 ? Qt::Key_Space : Qt::Key_Return; }
    // One move of the highlight by the switches of the mode: the scan's own step in modes 1
    // and 2, the scan switch in mode 3, an arrow in mode 4.
    // In mode 4 the arrows walk a grid row by row: twelve steps right, then one down.
    void stepHighlight() {
        if (S.OperatingMode == 1 || S.OperatingMode == 2) clock_.advance(std::uint32_t(S.ScanLatencyMs));
        else if (S.OperatingMode == 3) test::pressKey(scanKey());
        else test::pressKey(++arrowSteps_ % 13 == 0 ? int(Qt::Key_Down) : int(Qt::Key_Right));
    }
    int arrowSteps_ = 0;
    // Moves the highlight of the window in front to `target`; false when it never gets there.
    bool moveTo(int target) {
        for (int i = 0; i < 2000; ++i) {
            ScanningWindow* w = top();
            if (!w) return false;
            if (w->scanState().ScanPosition == target) return true;
            stepHighlight();
        }
        return false;
    }
};

TEST_F(StrandingTest, EveryWindowIsWorkedAndLeftByTheSwitchesAlone) {
    for (const Window& win : Windows)
        for (int mode = 1; mode <= 4; ++mode)
            for (int select : {1, 2}) {
                SCOPED_TRACE(testing::Message() << win.name << ", mode " << mode << ", select key " << select);
                Form::unloadAll();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ended_ = false;
                resetProgramEnding();
                // Esci on the main menu closed the databases: a new run opens them again.
                if (!S.DrawingsDatabase || !S.DrawingsDatabase->isOpen()) openDatabases();
                S.ActiveFolderCode = 1;
                const SwitchSetting sw{mode, select};
                apply(sw);
                if (win.overEnvironment) {
                    openEnvironment();
                    oneLine();
                }
                QPointer<Form> window;
                bool closed = false;
                int before = 0;
                auto s = script();
                s.call([&] { win.open(); });  // the environment itself opened above
                s.raw([&] {
                    window = Form::topForm();
                    ASSERT_TRUE(window);
                    auto* w = top();
                    if (!win.scans || !w) return;
                    before = w->scanState().ScanPosition;
                    // A system message box over the window takes every key; the window beneath
                    // neither moves nor acts, and either switch closes the box.
                    runEntryPoint([] {
                        S.ErrorSection = 2400;
                        ReportError(VbError(70, "x"));
                    });
                });
                s.raw([&] {
                    if (!win.scans || !top()) return;
                    EXPECT_TRUE(systemBox());
                    for (int k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_F6, Qt::Key_F12}) test::pressKey(k);
                    EXPECT_TRUE(systemBox());
                    test::pressKey(select == 1 ? Qt::Key_Space : Qt::Key_Return);  // the other switch
                    EXPECT_FALSE(systemBox());
                });
                s.raw([&] {
                    if (!win.scans) return;
                    auto* w = top();
                    ASSERT_TRUE(w);
                    EXPECT_EQ(Form::topForm(), window.data());
                    EXPECT_EQ(w->scanState().ScanPosition, before);
                    EXPECT_EQ(S.OperatingMode, mode);
                    // From the opening the highlight passes over every button on show.
                    std::set<int> expected, seen;
                    for (int i = w->firstIndex(); i <= w->lastIndex(); ++i)
                        if (w->button(i) && w->button(i)->isVisible()) expected.insert(i);
                    for (std::size_t i = 0; i < 14 * expected.size() + 2; ++i) {
                        seen.insert(w->scanState().ScanPosition);
                        stepHighlight();
                    }
                    for (int i : expected) EXPECT_TRUE(seen.count(i)) << "button " << i << " never highlighted";
                });
                // Then the switches reach the closing button and select it.
                for (int target : win.closingPath)
                    s.raw([&, target] {
                        ASSERT_TRUE(moveTo(target)) << "button " << target << " out of reach";
                        test::pressKey(selectKey());
                    });
                if (win.closingPath.empty()) s.raw([&] { test::pressKey(selectKey()); });
                if (win.asksToClose)
                    s.raw([&] {
                        ASSERT_TRUE(qobject_cast<QuadroMessaggi*>(Form::topForm()));
                        ASSERT_TRUE(moveTo(101));
                        test::pressKey(selectKey());
                    });
                s.raw([&] { closed = !window || window->isUnloaded(); });
                s.run();
                EXPECT_TRUE(closed);
            }
}

TEST_F(StrandingTest, ACommandCutShortByAnErrorPassedSilentlyLeavesItsWindowScanning) {
    // An error that the reporter passes without a word, raised in what a command opens: an
    // overflow while the section that the list chooser leaves behind is current, or a missing
    // record in a step of the main menu's command. The command is over all the same, and the
    // window in front scans on at once.
    const auto failSilently = [] {
        S.ErrorSection = 2290;
        throw VbError(err::Overflow, QStringLiteral("Overflow"));
    };
    frameDialogs().showTextWriter = failSilently;
    toolDialogs().chooseColour = [failSilently]() -> int {
        failSilently();
        return -1;
    };
    registerScreen(ScreenKind::Information, []() -> Form* {
        throw VbError(err::NoCurrentRecord, QStringLiteral("Nessun record corrente."));
    });
    struct Case {
        const char* what;
        bool overEnvironment;
        std::function<void()> open;  // the window in front
        int command;
        int closeButton;  // 0: the window stays
        int next;         // where the scan stands a step later
    };
    const Case cases[] = {
        {"drawing environment, Scrittura Testi", true, [] {}, 128, 0, 129},
        {"settings panel, Colore Linea", true, [] { ShowSettingsPanel(); }, QuadroSettaggi::LineColourButton,
         QuadroSettaggi::CloseButton, QuadroSettaggi::LineColourButton + 1},
        {"main menu, Informazioni", false, openMenu, 103, 0, 104},
        // The list is shown again from its first row, and the scan steps on to the second.
        {"list chooser, new folder", false,
         [] {
             S.ListKind = ListDrawingFolders;
             S.ListSubMode = 2;
             ShowChoiceList();
         },
         QuadroMostraLista::NewFolderButton, QuadroMostraLista::ExitButton, QuadroMostraLista::FirstRow + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        S.ActiveFolderCode = 1;
        apply({1, 1});
        if (c.overEnvironment) {
            openEnvironment();
            oneLine();
        }
        QPointer<Form> window;
        auto s = script();
        s.call([&] { c.open(); });
        s.call([&] {
            window = Form::topForm();
            ScanningWindow* w = top();
            ASSERT_TRUE(w);
            // As the select switch does: the scan stops, and the command runs.
            w->StopScanning();
            w->scanState().ScanPosition = i16(c.command);
            w->Click(c.command);
            EXPECT_EQ(Form::topForm(), window.data());
            EXPECT_FALSE(systemBox());
            EXPECT_EQ(S.ModifyButton, 0);
            EXPECT_EQ(w->scanState().ScanRunning, 1);
        });
        s.advance(1000).call([&] {
            ASSERT_TRUE(top());
            EXPECT_EQ(top(), window.data());
            EXPECT_EQ(top()->scanState().ScanPosition, c.next);
            if (c.closeButton) top()->Click(c.closeButton);
        });
        s.run();
    }
    registerInformationScreen();
}
