// One rule for every tool dialog, held over all of them in one table: in each operating mode
// the mode's own switches move the highlight and no other key acts (no mode change, no move, no
// closing). The rows differ only in where each dialog's ring starts and ends.
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroUndo.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/Selection.h"
#include "drawing/ToolDialogs.h"
#include "archive/ChoiceLists.h"
#include "frame/ScreenSwitch.h"
#include "drawing/UndoSnapshots.h"
#include "frame/State.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/System.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

using namespace velpo;
using velpo::test::findForm;
using velpo::test::twoPoint;

namespace {

AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

}  // namespace

class DialogSwitchesTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        registerWindows();
        installWithTestSwitches();
    }
};

// In every tool dialog and every mode: the mode's own switches move the highlight (the scan
// switch of mode 2 turns the automatic scan back, the arrows of mode 4 go both ways), and every

// In every tool dialog and every mode: the mode's own switches move the highlight (the scan
// switch of mode 2 turns the automatic scan back, the arrows of mode 4 go both ways), and every
// other key (the F keys that change the mode on the main menu among them) moves nothing,
// changes no mode and closes nothing.
TEST_F(DialogSwitchesTest, EachDialogTakesItsModesSwitchesAndNoOtherKey) {
    struct Dialog {
        const char* name;
        std::function<void()> prepare;  // before the opening, the environment open
        std::function<void()> open;
        std::function<int()> position;
        int start;
        int after;   // after one step forward
        int before;  // after one step back from the start
        int afterByArrow;  // after one step forward by the arrow of mode 4
    };
    const auto scanPosition = [] {
        auto* w = qobject_cast<ScanningWindow*>(Form::topForm());
        return w ? int(w->scanState().ScanPosition) : -1;
    };
    const auto drawThree = [] {
        redim(S.ActionList, 3);
        S.ActionCount = 3;
        for (int i = 1; i <= 3; ++i) {
            DrawingAction a = twoPoint(KindLine, 1000, 1000 * i, 13000, 1000 * i);
            a.SpessLinea = 1;
            S.ActionList[std::size_t(i)] = a;
        }
    };
    const auto snapshots = [] {
        S.DrawingsDatabase->exec(
            QStringLiteral("INSERT OR IGNORE INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable));
        S.ActiveFolderCode = 2;
        S.UndoCode = UndoCodeBase;
        for (int k = 1; k <= 3; ++k) {
            redim(S.ActionList, 1);
            S.ActionCount = 1;
            S.ActionList[1] = twoPoint(KindLine, 1000, 1000 * k, 13000, 1000 * k);
            WriteUndoSnapshot();
        }
    };
    bool stored = false;
    const Dialog dialogs[] = {
        {"colour", [] { S.ChosenColour = 0x800080; }, [] { ChooseColour(); }, scanPosition, 110, 111, 109, 111},
        {"direction", [] { S.ChosenDirection = 0; }, [] { toolDialogs().chooseDirection(); }, scanPosition, 101, 102,
         105, 102},
        {"flip", [] {}, [] { ChooseFlip(); }, scanPosition, 101, 102, 105, 102},
        {"font", [] {}, [] { ShowFontSettings(3000, 2000); }, scanPosition, 101, 102, 105, 102},
        {"settings", [] {}, [] { env()->TastoDisegno_Click(124); }, scanPosition, 134, 135, 146, 135},
        {"selector", drawThree, [] { ChooseElement(); }, scanPosition, 103, 104, 102, 104},
        {"undo",
         [&stored, snapshots] {
             if (!stored) snapshots();
             stored = true;
             S.ActiveFolderCode = 2;
             S.UndoCode = UndoCodeBase + 3;
         },
         [] { toolDialogs().showUndoTimeline(); }, [] { return int(S.UndoStep); }, 3, 0, 2, 3},  // the arrows stop at the ends
    };
    const int deadKeys[] = {Qt::Key_F6, Qt::Key_F7, Qt::Key_F11, Qt::Key_F12, Qt::Key_Escape,
                            Qt::Key_A,  Qt::Key_Tab, Qt::Key_Home, Qt::Key_F4};
    for (const Dialog& d : dialogs) {
        for (int mode = 1; mode <= 4; ++mode) {
            SCOPED_TRACE(testing::Message() << d.name << " in mode " << mode);
            startAnotherRun();
            openDatabases();
            useTestSwitches();
            S.OperatingMode = i16(mode);
            openEnvironment();
            ASSERT_TRUE(env());
            env()->StopScanning();
            d.prepare();
            Form* opened = nullptr;
            auto s = script();
            s.call(d.open);
            s.call([&] {
                opened = Form::topForm();
                ASSERT_TRUE(opened);
                EXPECT_EQ(d.position(), d.start);
            });
            for (int k : deadKeys)
                s.key(k).call([&, mode] {
                    EXPECT_EQ(Form::topForm(), opened);
                    EXPECT_EQ(d.position(), d.start);
                    EXPECT_EQ(S.OperatingMode, mode);
                });
            if (mode <= 2) {
                // The arrows are no switch where the scan runs by itself.
                for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
                    s.key(k).call([&] { EXPECT_EQ(d.position(), d.start); });
                s.advance(1000).call([&] { EXPECT_EQ(d.position(), d.after); });
                if (mode == 2) {
                    s.space().advance(1000).call([&] { EXPECT_EQ(d.position(), d.start); });
                    s.advance(1000).call([&] { EXPECT_EQ(d.position(), d.before); });
                } else {
                    s.space().call([&] { EXPECT_EQ(d.position(), d.after); });
                }
            } else if (mode == 3) {
                for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
                    s.key(k).call([&] { EXPECT_EQ(d.position(), d.start); });
                s.space().call([&] { EXPECT_EQ(d.position(), d.after); });
            } else {
                s.space().call([&] { EXPECT_EQ(d.position(), d.start); });
                s.key(Qt::Key_Left).call([&] { EXPECT_EQ(d.position(), d.before); });
                s.key(Qt::Key_Right).call([&] { EXPECT_EQ(d.position(), d.start); });
                s.key(Qt::Key_Right).call([&] { EXPECT_EQ(d.position(), d.afterByArrow); });
            }
            s.call([&] { EXPECT_EQ(Form::topForm(), opened); });
            s.allowModalAtEnd().run();
        }
    }
}
