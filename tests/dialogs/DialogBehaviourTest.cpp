// What the tool dialogs do that their look does not show: where the keys go while a chooser is
// open and after it closes, and what the undo timeline reads for its preview at each step.
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroUndo.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/Selection.h"
#include "drawing/UndoSnapshots.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

using namespace velpo;
using velpo::test::findForm;
using velpo::test::twoPoint;

namespace {

AmbienteDisegno* env() { return AmbienteDisegno::instance(); }
QuadroSceltaRibaltamenti* flips() { return findForm<QuadroSceltaRibaltamenti>(); }

}  // namespace

class DialogBehaviourTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        registerWindows();
        install();
        openDatabases();
        S.ScanLatencyMs = 1000;
        S.SelectKey = 1;  // Enter selects, Space scans
        S.ScanKey = 2;
        S.ScanInversionMode = 1;
    }
};

// While the flip chooser is open it holds every key: the scan switch moves its highlight and
// leaves the environment's where it was. Once it closes, by any of its buttons, the keys reach
// the environment again, which goes on from its flip button.
TEST_F(DialogBehaviourTest, FlipChooserHoldsTheKeysWhileOpenAndGivesThemBackWhenItCloses) {
    for (int mode : {1, 3}) {
        for (int chosen = QuadroSceltaRibaltamenti::First; chosen <= QuadroSceltaRibaltamenti::Last; ++chosen) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", button " << chosen);
            startAnotherRun();
            openDatabases();
            S.ScanLatencyMs = 1000;
            S.SelectKey = 1;
            S.ScanKey = 2;
            S.OperatingMode = i16(mode);
            openEnvironment();
            ASSERT_TRUE(env());
            // A small object in the middle of the canvas, so that every side can take its flip.
            DrawingAction a = twoPoint(KindLine, 6000, 4000, 7000, 5000);
            a.SpessLinea = 1;
            redim(S.ActionList, 1);
            S.ActionList[1] = a;
            S.ActionCount = 1;
            ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, 5000, 3000, 8000, 6000, {[] {}, [] {}}));
            env()->StopScanning();
            env()->scanState().ScanPosition = 123;
            env()->HighlightCurrentButton();
            auto s = script();
            s.call([] { env()->TastoDisegno_Click(123); });
            s.call([] {
                ASSERT_TRUE(flips());
                EXPECT_EQ(env()->scanState().ScanRunning, 0);
            });
            // To the chosen button by the mode's own switch.
            for (int i = QuadroSceltaRibaltamenti::First; i < chosen; ++i) {
                if (mode == 1) s.advance(1000);
                else s.space();
            }
            s.call([chosen] {
                ASSERT_TRUE(flips());
                EXPECT_EQ(flips()->scanState().ScanPosition, chosen);
                EXPECT_EQ(env()->scanState().ScanPosition, 123);
            });
            s.enter();
            s.call([mode] {
                EXPECT_FALSE(flips());
                EXPECT_EQ(env()->scanState().ScanPosition, 123);
                EXPECT_EQ(env()->scanState().ScanRunning, mode == 1 ? 1 : 0);
            });
            if (mode == 1) s.advance(1000);
            else s.space();
            s.call([] {
                EXPECT_FALSE(flips());
                EXPECT_EQ(env()->scanState().ScanPosition, 124);
            });
            s.allowModalAtEnd().run();
            EXPECT_EQ(S.ChosenFlip, chosen - 100);
        }
    }
}

// The preview reads the snapshot of the step: as many actions as it holds, each drawn.
TEST_F(DialogBehaviourTest, UndoPreviewReadsEachStepsSnapshotWhole) {
    S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable));
    S.ActiveFolderCode = 2;
    S.UndoCode = UndoCodeBase;
    // Snapshot k holds k red lines, at y = 1000, 2000, ... 1000 k.
    constexpr int Snapshots = 4;
    for (int k = 1; k <= Snapshots; ++k) {
        redim(S.ActionList, std::size_t(k));
        S.ActionCount = k;
        for (int i = 1; i <= k; ++i) {
            DrawingAction a = twoPoint(KindLine, 1000, 1000 * i, 13000, 1000 * i);
            a.ColLinea = 0x0000FF;
            a.SpessLinea = 3;
            S.ActionList[std::size_t(i)] = a;
        }
        WriteUndoSnapshot();
    }
    const auto linesShown = [] {
        auto* w = findForm<QuadroUndo>();
        int n = 0;
        for (int i = 1; i <= Snapshots + 1; ++i) n += w->preview()->point(7000, 1000 * i) == 0x0000FF;
        return n;
    };
    S.OperatingMode = 4;
    auto s = script();
    s.call([] { ShowUndoTimeline(); });
    for (int step = Snapshots; step >= 1; --step) {
        s.call([step, linesShown] {
            auto* w = findForm<QuadroUndo>();
            ASSERT_TRUE(w);
            EXPECT_EQ(S.UndoStep, step);
            EXPECT_EQ(w->previewActionCount(), step);
            EXPECT_EQ(S.DrawingCodeToLoad, UndoCodeBase + step);
            EXPECT_EQ(linesShown(), step);
        });
        s.key(Qt::Key_Left);
    }
    // The empty drawing: nothing read, nothing shown.
    s.call([linesShown] {
        EXPECT_EQ(S.UndoStep, 0);
        EXPECT_EQ(S.DrawingCodeToLoad, UndoCodeBase + 1);
        EXPECT_EQ(linesShown(), 0);
    });
    s.key(Qt::Key_Right).call([linesShown] {
        EXPECT_EQ(findForm<QuadroUndo>()->previewActionCount(), 1);
        EXPECT_EQ(linesShown(), 1);
    });
    s.enter().run();
    EXPECT_EQ(S.UndoStep, 1);
}
