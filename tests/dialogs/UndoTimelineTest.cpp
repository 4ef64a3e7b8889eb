#include "dialogs/QuadroUndo.h"
#include "drawing/UndoSnapshots.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "platform/Slider.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"
#include "dialogs/DialogFixture.h"

#include <QFile>
#include <QImage>

using namespace velpo;
using velpo::test::env;
using velpo::test::findForm;
using velpo::test::twoPoint;
using velpo::test::kept;
using velpo::test::stepOn;

namespace {

constexpr VbColour Red = 0x0000FF, Blue = 0xFF0000, Magenta = 0xFF00FF, Green = 0x00FF00;

QuadroUndo* timeline() { return qobject_cast<QuadroUndo*>(Form::topForm()); }

// Snapshot k of the fixture holds one red line at y = 1000 k, so a preview tells its step.
DrawingAction markerLine(int k) {
    DrawingAction a;
    a.TipoAzione = KindLine;
    a.XInizio = 1000, a.XFine = 13000;
    a.YInizio = a.YFine = 1000 * k;
    a.ColLinea = Red;
    a.SpessLinea = 3;
    return a;
}

// Whether a pixel of the colour lies within `radius` pixels of the position (canvas units).
bool colourNear(const PictureSurface& s, double x, double y, VbColour colour, int radius = 1) {
    const QImage& img = s.persistentImage();
    const int cx = s.pixelColumn(x), cy = s.pixelRow(y);
    for (int r = cy - radius; r <= cy + radius; ++r)
        for (int c = cx - radius; c <= cx + radius; ++c)
            if (img.valid(c, r) && fromArgb32(img.pixel(c, r)) == colour) return true;
    return false;
}

// The red marker lines the preview shows, by step.
std::vector<int> markersShown() {
    std::vector<int> shown;
    for (int k = 1; k <= 9; ++k)
        if (colourNear(*timeline()->preview(), 7000, 1000 * k, Red)) shown.push_back(k);
    return shown;
}

// The middle of the black text on the time line, in pixels from its left edge; -1 for none.
int timelineTextMiddle() {
    const QImage& img = timeline()->timeline()->persistentImage();
    int lo = img.width(), hi = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (fromArgb32(img.pixel(x, y)) == colours::Black) lo = std::min(lo, x), hi = std::max(hi, x);
    return hi < 0 ? -1 : (lo + hi) / 2;
}

}  // namespace

class UndoTimelineTest : public velpo::test::DialogFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable));
        S.ActiveFolderCode = 2;
        S.UndoCode = UndoCodeBase;
        useTestSwitches();  // Enter selects, Space scans
    }
    // Stores a snapshot of these actions (the next code).
    void storeSnapshot(const std::vector<DrawingAction>& actions) {
        redim(S.ActionList, actions.size());
        S.ActionCount = std::int32_t(actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) S.ActionList[i + 1] = actions[i];
        WriteUndoSnapshot();
    }
    void storeMarkerSnapshots(int n) {
        for (int k = 1; k <= n; ++k) storeSnapshot({markerLine(k)});
    }
    std::function<void()> open() {
        return [this] { answer = ShowUndoTimeline(); };
    }
    // Expects the window at `step`, with that step's preview and number.
    std::function<void()> at(int step) {
        return [step] {
            ASSERT_TRUE(timeline());
            EXPECT_EQ(S.UndoStep, step);
            EXPECT_EQ(timeline()->slider()->value(), step);
            EXPECT_EQ(markersShown(), step == 0 ? std::vector<int>{} : std::vector<int>{step});
        };
    }
    // A fresh run in a mode over 40 stored snapshots of the folder "Casa" (2), of which the
    // newest is the n-th.
    void beginWithSnapshots(int mode, int n) {
        begin(mode);
        S.ActiveFolderCode = 2;
        if (!snapshotsStored_) {
            S.UndoCode = UndoCodeBase;
            for (int k = 1; k <= 40; ++k) {
                redim(S.ActionList, 1);
                S.ActionCount = 1;
                S.ActionList[1] = velpo::test::inventoryLine(k % 10);
                WriteUndoSnapshot();
            }
            snapshotsStored_ = true;
        }
        S.UndoCode = UndoCodeBase + n;
    }
    int answer = -1;
    bool snapshotsStored_ = false;
};

TEST_F(UndoTimelineTest, OpensAtTheNewestSnapshotWithItsStepWidthSliderAndNumber) {
    storeMarkerSnapshots(6);
    struct Case {
        int n, stepWidth;
    };
    // 14175 twips shared among the steps, to the nearest integer with halves to even.
    const Case cases[] = {{1, 14175}, {2, 7088}, {3, 4725}, {6, 2362}};
    S.OperatingMode = 3;
    for (const Case& c : cases) {
        S.UndoCode = UndoCodeBase + c.n;
        auto s = script();
        s.call(open()).call(at(c.n)).call([&] {
            QuadroUndo* w = timeline();
            EXPECT_EQ(w->windowTitle(), "Programma «VELPO»  -  Annullamento Azioni");
            // It covers the screen, its frame on the screen's edges.
            EXPECT_EQ(w->geometry(), QRect(0, 0, 1024, 768));
            EXPECT_EQ(w->snapshotCount(), c.n);
            EXPECT_EQ(w->timelineWidth(), 14175);
            EXPECT_EQ(w->timelineStepWidth(), c.stepWidth);
            EXPECT_EQ(w->slider()->minimum(), 0);
            EXPECT_EQ(w->slider()->maximum(), c.n);
            // The number stands under the slider's tick for the step.
            const int middle = timelineTextMiddle();
            EXPECT_NEAR(middle, (c.stepWidth * c.n + 60) / 15.0, 2);
            EXPECT_NEAR(w->timeline()->x() + middle, w->slider()->x() + w->slider()->columnOf(c.n), 2);
            if (c.n == 3) {
                EXPECT_TRUE(test::captionShows(snapshot(w, "undo-timeline"), w, "Programma «VELPO»  -  Annullamento Azioni"));
            }
        });
        s.enter().run();
        EXPECT_EQ(answer, c.n);
    }
    EXPECT_EQ(S.ErrorSection, 1190);
}

TEST_F(UndoTimelineTest, AutomaticScanWrapsBothWaysAndSelectReturnsTheStep) {
    storeMarkerSnapshots(2);
    S.OperatingMode = 2;
    auto s = script();
    s.call(open())
        .call(at(2))
        .advance(1000)
        .call(at(0))  // forward past N wraps to 0
        .advance(1000)
        .call(at(1))
        .space()  // reverse
        .advance(1000)
        .call(at(0))
        .advance(1000)
        .call(at(2))  // backward below 0 wraps to N
        .advance(1000)
        .call(at(1))
        .enter()
        .call([] { EXPECT_FALSE(timeline()); })
        .run();
    EXPECT_EQ(answer, 1);
}

TEST_F(UndoTimelineTest, OneSnapshotAlternatesWithTheEmptyDrawingInModeOne) {
    storeMarkerSnapshots(1);
    S.OperatingMode = 1;
    auto s = script();
    s.call(open()).call(at(1)).advance(1000).call(at(0)).space().advance(1000).call(at(1)).advance(1000).call(at(0));
    s.enter().run();
    EXPECT_EQ(answer, 0);
}

TEST_F(UndoTimelineTest, ManualScanMovesForwardWithWrapAndKeysClampWithABeep) {
    storeMarkerSnapshots(2);
    S.OperatingMode = 3;
    auto s = script();
    s.call(open()).space().call(at(0)).space().call(at(1)).enter().run();
    EXPECT_EQ(answer, 1);

    S.OperatingMode = 4;
    const int beeps = beepCount();
    auto k = script();
    k.call(open())
        .key(Qt::Key_Right)
        .call(at(2))
        .call([&] { EXPECT_EQ(beepCount(), beeps + 1); })
        .key(Qt::Key_Up)
        .call(at(1))
        .key(Qt::Key_Left)
        .call(at(0))
        .key(Qt::Key_Left)
        .call(at(0))
        .call([&] { EXPECT_EQ(beepCount(), beeps + 2); })
        .key(Qt::Key_Down)
        .call(at(1))
        .space()  // means nothing in mode 4
        .call(at(1))
        .enter()
        .run();
    EXPECT_EQ(answer, 1);
}

TEST_F(UndoTimelineTest, PreviewDrawsFillsAndPicturesOfTheChosenSnapshot) {
    const QString picture = root() + "/green.png";
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(picture));
    const QString corrupt = root() + "/corrupt.png";
    {
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    DrawingAction box;
    box.TipoAzione = KindRectangle;
    box.XInizio = 2000, box.YInizio = 2000, box.XFine = 5000, box.YFine = 5000;
    box.SpessLinea = 2, box.FlagPienoVuoto = 1;
    DrawingAction flood;
    flood.TipoAzione = KindFill;
    flood.XCentro = flood.YCentro = 3500;
    flood.ColZona = Blue, flood.FlagPienoVuoto = 2;
    DrawingAction marker = flood;
    marker.XCentro = marker.YCentro = 8000;
    marker.FlagPienoVuoto = 1;
    auto image = [](const QString& file, int top) {
        DrawingAction a;
        a.TipoAzione = KindImage;
        a.XInizio = 9000, a.YInizio = top, a.XFine = 11000, a.YFine = top + 1500;
        a.ColLinea = Magenta;
        a.NomeFileImmagine = file;
        return a;
    };
    storeSnapshot({markerLine(1)});
    storeSnapshot({box, flood, marker, image(picture, 1000), image(root() + "/missing.png", 4000),
                   image(corrupt, 7000)});
    storeSnapshot({markerLine(3)});

    S.OperatingMode = 4;
    auto s = script();
    s.call(open()).key(Qt::Key_Left).call([] {
        QuadroUndo* w = timeline();
        ASSERT_TRUE(w);
        const PictureSurface& p = *w->preview();
        EXPECT_EQ(w->previewActionCount(), 6);
        EXPECT_EQ(S.DrawingCodeToLoad, UndoCodeBase + 2);
        // Flooded inside the rectangle only; the other fill is a small disc.
        EXPECT_EQ(p.point(3000, 3000), Blue);
        EXPECT_EQ(p.point(6000, 3000), colours::LightGrey);
        EXPECT_EQ(p.point(8000, 8000), Blue);
        EXPECT_EQ(p.point(8400, 8000), colours::LightGrey);
        // A picture without a frame; missing and unreadable ones as their frame alone.
        EXPECT_EQ(p.point(10000, 1750), Green);
        EXPECT_FALSE(colourNear(p, 9000, 1750, Magenta, 2));
        for (int top : {4000, 7000}) {
            EXPECT_TRUE(colourNear(p, 9000, top + 750, Magenta)) << top;
            EXPECT_EQ(p.point(10000, top + 750), colours::LightGrey) << top;
        }
        EXPECT_EQ(markersShown(), std::vector<int>{});
    });
    s.enter().run();
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(UndoTimelineTest, EmptyAndUnreadableSnapshotsShowAnEmptyPreviewAndTheScanGoesOn) {
    storeMarkerSnapshots(1);
    storeSnapshot({});  // a snapshot of the empty drawing: no action rows
    storeMarkerSnapshots(1);
    S.OperatingMode = 4;
    auto s = script();
    s.call(open())
        .key(Qt::Key_Left)
        .call([] {
            EXPECT_EQ(S.UndoStep, 2);
            EXPECT_EQ(timeline()->previewActionCount(), 0);
            EXPECT_EQ(markersShown(), std::vector<int>{});
        })
        .key(Qt::Key_Left)
        .call(at(1))
        .key(Qt::Key_Left)
        .call(at(0))
        .call([&] { EXPECT_EQ(S.DrawingCodeToLoad, UndoCodeBase + 1); })  // step 0 reads nothing
        .call([] { S.DrawingsDatabase->exec(QStringLiteral("DROP TABLE \"%1\"").arg(S.DrawingActionsTable)); })
        .key(Qt::Key_Right)
        .call([] {
            EXPECT_EQ(S.UndoStep, 1);
            EXPECT_EQ(timeline()->previewActionCount(), 0);
            EXPECT_EQ(markersShown(), std::vector<int>{});
        })
        .enter()
        .run();
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(UndoTimelineTest, AReadFailureWhileOpeningIsReportedUnderItsSection) {
    storeMarkerSnapshots(2);
    S.DrawingsDatabase->exec(QStringLiteral("DROP TABLE \"%1\"").arg(S.DrawingActionsTable));
    S.OperatingMode = 4;
    auto s = script();
    s.call(open()).call([] { ASSERT_TRUE(timeline()); EXPECT_EQ(S.UndoStep, 2); }).enter().run();
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("/1100")) << systemMessages_[0].text.toStdString();
    EXPECT_FALSE(ended_);
}

TEST_F(UndoTimelineTest, CaptionsSliderAndTimeLineAreLaidOutAndColoured) {
    storeMarkerSnapshots(2);
    S.UndoCode = UndoCodeBase + 2;
    S.OperatingMode = 3;
    auto s = script();
    s.call(open()).call([this] {
        QuadroUndo* w = timeline();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->backColour(), vbRgb(212, 208, 200));
        EXPECT_EQ(w->preview()->geometry(), twipsRect(563, 0, 14144, 10000));
        EXPECT_EQ(w->preview()->backColour(), colours::LightGrey);
        EXPECT_EQ(w->slider()->geometry(), twipsRect(375, 10005, 14535, 510));
        EXPECT_EQ(w->timeline()->geometry(), twipsRect(480, 10485, 14475, 270));
        EXPECT_EQ(w->timeline()->backColour(), colours::LightGrey);
        EXPECT_EQ(w->timeline()->fontSize(), 9);
        EXPECT_TRUE(w->timeline()->fontBold());
        EXPECT_EQ(w->slider()->smallChange(), 1);
        EXPECT_EQ(w->slider()->largeChange(), 1);
        EXPECT_EQ(w->slider()->tickFrequency(), 1);
        EXPECT_TRUE(w->slider()->isVisible());
        EXPECT_TRUE(w->timeline()->isVisible());
        // Over the whole window, the slider included, the pointer is the environment's arrow.
        for (const QWidget* under : {static_cast<const QWidget*>(w), static_cast<const QWidget*>(w->slider())}) {
            EXPECT_EQ(under->cursor().shape(), Qt::BitmapCursor);
            EXPECT_EQ(under->cursor().hotSpot(), QPoint(5, 3));
        }
        struct Caption {
            int index;
            const char* text;
            QRect place;
            VbColour fore, back;
        };
        const Caption captions[] = {
            {101, "PRIMA", twipsRect(495, 10770, 885, 270), colours::Black, colours::Yellow},
            {102, "L I N E A    D E L    T E M P O", twipsRect(465, 10755, 14490, 315), colours::White, colours::Teal},
            {103, "ADESSO", twipsRect(14040, 10770, 885, 270), colours::Black, colours::Yellow},
        };
        const QImage img = snapshot(w, "undo-timeline-captions");
        for (const Caption& c : captions) {
            SCOPED_TRACE(c.text);
            Label* l = w->caption(c.index);
            ASSERT_TRUE(l);
            EXPECT_EQ(l->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(l->geometry(), c.place);
            EXPECT_TRUE(l->isVisible());
            EXPECT_EQ(l->alignment(), Qt::AlignCenter);
            EXPECT_EQ(l->frameShape(), QFrame::Box);
            EXPECT_EQ(fromQColor(l->palette().color(QPalette::WindowText)), c.fore);
            EXPECT_EQ(fromQColor(l->palette().color(QPalette::Window)), c.back);
            // The two small captions lie over the long one, each showing its own colour.
            const QRect r = test::placeInWindow(l);
            const int x = c.index == 102 ? r.left() + r.width() / 4 : r.left() + 3;
            EXPECT_EQ(test::pixelAt(img, x, r.center().y()), c.back);
        }
    });
    s.enter().run();
    EXPECT_EQ(answer, 2);
}

TEST_F(UndoTimelineTest, ManualScanReachesEveryStepUpToTheNewestAndWraps) {
    storeMarkerSnapshots(3);
    S.UndoCode = UndoCodeBase + 3;
    S.OperatingMode = 3;
    auto s = script();
    s.call(open()).call(at(3));
    for (int step : {0, 1, 2, 3, 0, 1}) s.space().call(at(step));
    s.enter().run();
    EXPECT_EQ(answer, 1);
    // With Enter as the scan switch, Enter moves and Space chooses.
    useSwitches({.select = 2});
    auto t = script();
    t.call(open()).enter().call(at(0)).enter().call(at(1)).space().run();
    EXPECT_EQ(answer, 1);
}

TEST_F(UndoTimelineTest, KeysThatMoveNothing) {
    storeMarkerSnapshots(2);
    for (int mode : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        S.OperatingMode = i16(mode);
        S.UndoCode = UndoCodeBase + 2;
        const int beeps = beepCount();
        auto s = script();
        s.call(open()).call(at(2));
        for (int k : {Qt::Key_Escape, Qt::Key_A, Qt::Key_F6, Qt::Key_F12, Qt::Key_Tab, Qt::Key_Home})
            s.key(k).call(at(2));
        if (mode != 4)
            for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) s.key(k).call(at(2));
        s.call([&] {
            EXPECT_EQ(beepCount(), beeps);
            EXPECT_EQ(S.OperatingMode, mode);
        });
        s.enter().run();
        EXPECT_EQ(answer, 2);
    }
}

// A failed read of the newest snapshot leaves the snapshot code at 0, below the first code: the
// time line then opens on a slider of no step at all, whatever the step count it cannot take.
TEST_F(UndoTimelineTest, ASnapshotCodeLeftAtZeroOpensASliderOfNoStep) {
    S.UndoCode = 0;
    S.OperatingMode = 4;
    auto s = script();
    s.call(open()).call([] {
        ASSERT_TRUE(timeline());
        EXPECT_EQ(timeline()->slider()->minimum(), 0);
        EXPECT_EQ(timeline()->slider()->maximum(), 0);
    });
    s.enter().run();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("/1100")) << systemMessages_[0].text.toStdString();
}

TEST_F(UndoTimelineTest, UndoTimelineInEachModeAtEachStep) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        beginWithSnapshots(mode, 3);
        auto s = script();
        s.call([] { toolDialogs().showUndoTimeline(); });
        // From the newest snapshot: round to the empty drawing and on in the scanning modes,
        // back step by step with the arrows in mode 4.
        const int order[] = {3, 0, 1, 2, 3};
        const int backOrder[] = {3, 2, 1, 0, 0};
        for (int i = 0; i < 5; ++i) {
            const int step = mode == 4 ? backOrder[i] : order[i];
            s.call(kept<QuadroUndo>(QStringLiteral("undo-mode%1-of3-at%2").arg(mode).arg(step)));
            stepOn(s, mode, Qt::Key_Left);
        }
        s.allowModalAtEnd().run();
    }
}

TEST_F(UndoTimelineTest, UndoTimelineWithOneSeveralAndManySnapshots) {
    for (int n : {1, 2, 6, 40}) {
        SCOPED_TRACE(n);
        beginWithSnapshots(3, n);
        auto s = script();
        s.call([] { toolDialogs().showUndoTimeline(); });
        s.call(kept<QuadroUndo>(QStringLiteral("undo-of%1-at%1").arg(n)));
        s.space();
        s.call(kept<QuadroUndo>(QStringLiteral("undo-of%1-at0").arg(n)));
        s.space();
        s.call(kept<QuadroUndo>(QStringLiteral("undo-of%1-at1").arg(n)));
        s.allowModalAtEnd().run();
    }
}

// Where the timeline stands on the 1024 x 768 screen, its frame included, opened over the
// environment: over the whole screen.
TEST_F(UndoTimelineTest, StandsWhereItsOpenerPutsIt) {
    expectStandsAt({[] { toolDialogs().showUndoTimeline(); }}, QRect(0, 0, 1024, 768));
}

// The preview reads the snapshot of the step: as many actions as it holds, each drawn.
TEST_F(UndoTimelineTest, UndoPreviewReadsEachStepsSnapshotWhole) {
    // The fixture's folder "Casa" (2) is the active one, its snapshots from the first code on.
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

// The environment's undo opens the timeline on the newest snapshot; the step the user leaves
// it at is the drawing brought back, once the question is answered OK, and Annulla keeps the
// drawing as it was.
TEST_F(UndoTimelineTest, TheStepLeftOnTheTimelineIsTheDrawingBroughtBack) {
    S.OperatingMode = 3;
    openEnvironment();
    ASSERT_TRUE(env());
    S.ActiveFolderCode = 2;  // the fixture's folder "Casa"
    S.UndoCode = UndoCodeBase;
    const auto drawLines = [](int n, int height) {
        redim(S.ActionList, std::size_t(n));
        S.ActionCount = n;
        for (int i = 1; i <= n; ++i) {
            DrawingAction a = twoPoint(KindLine, 1000, height * i, 13000, height * i);
            a.SpessLinea = 1;
            S.ActionList[std::size_t(i)] = a;
        }
    };
    for (int k = 1; k <= 3; ++k) {
        drawLines(k, 1000);
        WriteUndoSnapshot();
    }
    struct Case {
        int step;
        bool ok;
        int count;  // the drawing's actions afterwards
    };
    const Case cases[] = {{1, true, 1}, {2, true, 2}, {3, true, 3}, {0, true, 0}, {1, false, 5}, {0, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.ok ? ", OK" : ", Annulla"));
        drawLines(5, 1500);  // the drawing now: five lines, none of them in a snapshot
        env()->redrawWholeDrawing();
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(118); });
        s.call([] {
            auto* w = findForm<QuadroUndo>();
            ASSERT_TRUE(w);
            EXPECT_EQ(S.UndoStep, 3);
        });
        for (int i = 0; i < (c.step + 1) % 4; ++i) s.space();
        s.call([c] { EXPECT_EQ(S.UndoStep, c.step); });
        s.enter();
        s.call([] {
            EXPECT_FALSE(findForm<QuadroUndo>());
            EXPECT_EQ(S.MessageText, "Recupero precedente Disegno?");
        });
        if (c.ok) s.space();  // Annulla is first
        s.enter().run();
        EXPECT_EQ(S.ActionCount, c.count);
        for (int i = 1; i <= c.count; ++i) EXPECT_EQ(S.ActionList[std::size_t(i)].YInizio, (c.ok ? 1000 : 1500) * i) << i;
        EXPECT_EQ(S.UndoCode, UndoCodeBase + 3);  // the snapshots stay
    }
}
