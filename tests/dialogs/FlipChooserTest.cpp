// The flip chooser (QuadroSceltaRibaltamenti): where it opens and stands, its buttons and their
// pictures, its keys in each mode and how it gives them back, and its kept inventories in each
// mode at each button.
#include "dialogs/ObjectCommandsFixture.h"

using velpo::test::findForm;
using velpo::test::kept;
using velpo::test::stepOn;

class FlipChooserTest : public ObjectCommandsFixture {};

TEST_F(FlipChooserTest, FlipChooserAlwaysStartsOnTheRightAxisAndReturnsTheChoice) {
    const QString names[] = {"Ribalta per Asse Destro", "Ribalta per Asse Sinistro", "Ribalta per Asse Inferiore",
                             "Ribalta per Asse Superiore", "Chiudi"};
    for (int mode : {1, 3, 4}) {
        for (int target = 1; target <= 5; ++target) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", choice " << target);
            setMode(mode);
            S.ChosenFlip = 4;  // the last choice is not preselected
            captions.clear();
            auto s = script();
            s.call(chooseFlip()).call([mode] {
                ASSERT_TRUE(flips());
                EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 101);
                EXPECT_EQ(flips()->scanState().ScanRunning, mode == 1 ? 1 : 0);
                EXPECT_EQ(flips()->defaultButton(), mode >= 3 ? flips()->button(101) : nullptr);
            });
            for (int step = 1; step < target; ++step) {
                if (mode == 1) s.advance(1000);
                else if (mode == 3) s.space();
                else s.key(Qt::Key_Down);
            }
            s.call([target] { EXPECT_EQ(shownFrames<QuadroSceltaRibaltamenti>(), std::vector<int>{100 + target}); });
            s.enter().run();
            EXPECT_EQ(flipAnswer, target);
            EXPECT_EQ(S.ChosenFlip, target);
            EXPECT_EQ(Form::topForm(), nullptr);
            ASSERT_FALSE(captions.empty());
            EXPECT_EQ(captions.back(), names[target - 1]);
            EXPECT_EQ(captions.front(), names[0]);
        }
    }
}

TEST_F(FlipChooserTest, FlipChooserWrapsAndEnterAsModeThreeScanSwitchMoves) {
    setMode(4);
    auto s = script();
    s.call(chooseFlip())
        .key(Qt::Key_Up)
        .call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 105); })
        .key(Qt::Key_Down)
        .call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 101); })
        .key(Qt::Key_Left)
        .key(Qt::Key_Left)
        .enter()
        .run();
    EXPECT_EQ(flipAnswer, 4);
    setMode(3);
    useSwitches({.select = 2});
    auto t = script();
    t.call(chooseFlip()).enter().enter().call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 103); }).space().run();
    EXPECT_EQ(flipAnswer, 3);
}

TEST_F(FlipChooserTest, FlipChooserStandsBesideButton121AtTheRightEndOfTheCanvas) {
    openEnvironment(3);
    auto s = script();
    s.call(chooseFlip())
        .call([this] {
            auto* w = flips();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->clientArea()->size(), QSize(53, 252));
            EXPECT_EQ(w->size(), QSize(55, 254));  // no caption: a thin border only
            EXPECT_FALSE(w->hasCaptionBar());
            // The window's outer frame is placed on the screen by the environment's client
            // places: the canvas's width less 795 twips across, 260 twips below frame 121.
            EXPECT_EQ(w->geometry().left(), env()->canvas()->width() - 53);
            EXPECT_EQ(w->geometry().top() - env()->frame(121)->y(), 17);
            EXPECT_EQ(w->pos(), QPoint(890, 110));
            EXPECT_EQ(w->button(103)->geometry(), QRect(3, 105, 47, 44));
            EXPECT_EQ(w->frame(105)->geometry(), QRect(0, 202, 53, 50));
            // The caption of the environment shows the chooser's highlighted description.
            EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Ribalta per Asse Destro »");
            EXPECT_TRUE(test::captionShows(env()->grab().toImage(), env(),
                                           S.EnvironmentTitle + "  #  COMANDO: « Ribalta per Asse Destro »"));
            EXPECT_EQ(env()->infoLabel()->text(), "Ribalta per Asse Destro");
            snapshot(w, "flip-chooser");
        })
        .enter()
        .run();
}

TEST_F(FlipChooserTest, FlipChooserButtonsTheirPicturesAndPlaces) {
    struct Row {
        int index;
        const char* description;
        const char* picture;
        int top, frameTop;  // pixels
    };
    const Row rows[] = {
        {101, "Ribalta per Asse Destro", "flip-right-axis", 5, 2},
        {102, "Ribalta per Asse Sinistro", "flip-left-axis", 55, 52},
        {103, "Ribalta per Asse Inferiore", "flip-bottom-axis", 105, 102},
        {104, "Ribalta per Asse Superiore", "flip-top-axis", 155, 152},
        {105, "Chiudi", "flip-close", 204, 202},
    };
    EXPECT_EQ(QuadroSceltaRibaltamenti::description(100), QString());
    EXPECT_EQ(QuadroSceltaRibaltamenti::description(106), QString());
    // Without an environment the window stands where the layout's figures put it.
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    EXPECT_EQ(QuadroSceltaRibaltamenti::placement(), origin + QPoint(890, 110));
    setMode(3);
    auto s = script();
    s.call(chooseFlip())
        .call([&] {
            auto* w = flips();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->pos(), origin + QPoint(890, 110));
            EXPECT_EQ(w->backColour(), colours::LightGrey);
            EXPECT_EQ(w->windowTitle(), QString());
            for (const Row& r : rows) {
                SCOPED_TRACE(r.index);
                EXPECT_EQ(QuadroSceltaRibaltamenti::description(r.index), QString::fromUtf8(r.description));
                EXPECT_EQ(w->button(r.index)->picturePath(), QStringLiteral(":/pictures/%1.svg").arg(r.picture));
                EXPECT_EQ(w->button(r.index)->geometry(), QRect(3, r.top, 47, 44));
                EXPECT_EQ(w->frame(r.index)->geometry(), QRect(0, r.frameTop, 53, 50));
                EXPECT_TRUE(w->button(r.index)->caption().isEmpty());
            }
        })
        // There is no way out without a choice: no key but the switches acts.
        .key(Qt::Key_Escape)
        .key(Qt::Key_F12)
        .key(Qt::Key_Down)
        .key(Qt::Key_A)
        .call([] {
            ASSERT_TRUE(flips());
            EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 101);
            EXPECT_EQ(S.OperatingMode, 3);
            flips()->Click(100);  // no button of its own: nothing happens
            flips()->Click(106);
            ASSERT_TRUE(flips());
        })
        .space()
        .enter()
        .run();
    EXPECT_EQ(flipAnswer, 2);
    // Mode 2: the scan switch reverses the scan.
    setMode(2);
    S.ChosenFlip = 0;
    auto t = script();
    t.call(chooseFlip()).space().advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 105); });
    t.advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 104); }).enter().run();
    EXPECT_EQ(flipAnswer, 4);
}

// Once open, the flip chooser stands at the end of its own section.
TEST_F(FlipChooserTest, FlipChooserOpensToTheEndOfItsSection) {
    setMode(4);
    auto s = script();
    s.call(chooseFlip()).call([] {
        ASSERT_TRUE(flips());
        EXPECT_EQ(S.ErrorSection, 3090);
    });
    s.enter().run();
    EXPECT_EQ(flipAnswer, 1);
}

TEST_F(FlipChooserTest, FlipChooserInEachModeAtEachButton) {
    keepEachButtonInEachMode<QuadroSceltaRibaltamenti>([] { ChooseFlip(); }, QStringLiteral("flip"));
}

TEST_F(FlipChooserTest, FlipChooserOpensOnTheFirstWhateverWasChosenBefore) {
    begin(3);
    for (int last = 1; last <= 5; ++last) {
        SCOPED_TRACE(last);
        auto s = script();
        s.call([last] {
            S.ChosenFlip = i16(last);
            ChooseFlip();
        });
        s.call(kept<QuadroSceltaRibaltamenti>(QStringLiteral("flip-mode3-101")));
        s.call([] { findForm<QuadroSceltaRibaltamenti>()->Click(QuadroSceltaRibaltamenti::NoFlipButton); });
        s.run();
    }
}

// Where the chooser stands on the 1024 x 768 screen, its frame included, opened over the
// environment: beside the buttons that open it.
TEST_F(FlipChooserTest, StandsWhereItsOpenerPutsIt) {
    expectStandsAt({[] { ChooseFlip(); }}, QRect(890, 110, 55, 254));
}

// While the flip chooser is open it holds every key: the scan switch moves its highlight and
// leaves the environment's where it was. Once it closes, by any of its buttons, the keys reach
// the environment again, which goes on from its flip button.
TEST_F(FlipChooserTest, FlipChooserHoldsTheKeysWhileOpenAndGivesThemBackWhenItCloses) {
    for (int mode : {1, 3}) {
        for (int chosen = QuadroSceltaRibaltamenti::First; chosen <= QuadroSceltaRibaltamenti::Last; ++chosen) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", button " << chosen);
            freshRun();
            useSwitches({.mode = mode, .select = 1, .latencyMs = 1000});
            AppFixture::openEnvironment();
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
