// The colour chooser (QuadroSceltaColore1): its palette and buttons, the colour it opens on for
// each opener, its keys in each mode, its notice, where it stands, and its kept inventories in
// each mode at each button.
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/ObjectCommandsFixture.h"

using velpo::test::findForm;
using velpo::test::kept;
using velpo::test::ring;

class ColourChooserTest : public ObjectCommandsFixture {};

TEST_F(ColourChooserTest, ColourChooserStartsOnTheCurrentColourAndReturnsWhatIsChosen) {
    struct Case {
        VbColour current;
        int start;
    };
    const Case cases[] = {
        {0x0080FF, 118}, {0xFFFFFF, 101}, {0xA7F25B, 122}, {0x808080, 108},
        {0x000000, 101},  // black is not searched for
        {-1, 101},        {0x123456, 101},
        {0xC0C0C0, 101},  // the window's own grey is no colour of the palette
    };
    setMode(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.current);
        auto s = script();
        s.call(chooseColour(c.current)).call([&] {
            ASSERT_TRUE(colours_());
            EXPECT_EQ(position<QuadroSceltaColore1>(), c.start);
            EXPECT_EQ(shownFrames<QuadroSceltaColore1>(), std::vector<int>{c.start});
            EXPECT_EQ(colours_()->defaultButton(), colours_()->button(c.start));
            EXPECT_EQ(colours_()->scanState().ScanRunning, 0);
        });
        s.enter().run();
        EXPECT_EQ(colourAnswer, paletteOf(c.start));
        EXPECT_EQ(Form::topForm(), nullptr);
    }
    // Black is chosen as 0, which is not the cancel's -1.
    auto s = script();
    s.call(chooseColour(0x808000)).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 112); });
    for (int i = 0; i < 3; ++i) s.space();
    s.enter().run();
    EXPECT_EQ(colourAnswer, 0);
    // The colour chooser writes nothing into the environment's caption.
    EXPECT_TRUE(captions.empty());
}

TEST_F(ColourChooserTest, ColourChooserScansAllTwentyFourButtonsAndCancels) {
    setMode(1);
    auto s = script();
    s.call(chooseColour(0xA7F25B));  // 122
    s.call([] { EXPECT_EQ(colours_()->scanState().ScanRunning, 1); });
    s.advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 123); });
    s.advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 124); });
    s.advance(1000).call([] {
        EXPECT_EQ(position<QuadroSceltaColore1>(), 101);
        EXPECT_EQ(shownFrames<QuadroSceltaColore1>(), std::vector<int>{101});
        EXPECT_EQ(colours_()->defaultButton(), nullptr);  // no mark where the scan moves by itself
    });
    s.advance(23 * 1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 124); });
    s.enter().run();
    EXPECT_EQ(colourAnswer, -1);
    EXPECT_EQ(S.ChosenColour, -1);
    EXPECT_EQ(Form::topForm(), nullptr);
}

TEST_F(ColourChooserTest, ColourChooserInformationButtonShowsItsNoticeAndStaysOpen) {
    for (int mode : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        setMode(mode);
        const int beeps = beepCount();
        auto s = script();
        s.call(chooseColour(0xA7F25B));  // 122
        if (mode == 1) s.advance(1000);
        else s.space();
        s.enter()
            .call([beeps] {
                ASSERT_TRUE(top<QuadroMessaggi>());
                EXPECT_EQ(S.MessageText, S.MessageTable[4]);
                EXPECT_EQ(S.MessageKind, 1);
                EXPECT_GE(beepCount(), beeps + 1);
            })
            .enter()  // OK
            .call([mode] {
                ASSERT_TRUE(colours_());
                EXPECT_EQ(position<QuadroSceltaColore1>(), 123);
                EXPECT_EQ(shownFrames<QuadroSceltaColore1>(), std::vector<int>{123});
                EXPECT_EQ(colours_()->scanState().ScanRunning, mode == 1 ? 1 : 0);
            });
        if (mode == 1) s.advance(1000);
        else s.space();
        s.enter().run();
        EXPECT_EQ(colourAnswer, -1);
    }
}

TEST_F(ColourChooserTest, ColourChooserModeFourArrowsMoveOnTheGrid) {
    struct Case {
        VbColour current;  // puts the cursor on its button
        int key;
        int to;
    };
    const Case cases[] = {
        {0x808080, Qt::Key_Right, 101},  // 108: wraps within the first row
        {0x008080, Qt::Key_Left, 116},   // 109: wraps within the second row
        {0xA6A6FF, Qt::Key_Down, 104},   // 120: from the last row to the first
        {0xFF00FF, Qt::Key_Up, 119},     // 103: from the first row to the last
        {0x0080FF, Qt::Key_Right, 119},
        {0xFFFF00, Qt::Key_Down, 113},   // 105
    };
    setMode(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.current << std::dec << " key " << c.key);
        auto s = script();
        s.call(chooseColour(c.current)).key(c.key).call([&] {
            EXPECT_EQ(position<QuadroSceltaColore1>(), c.to);
            EXPECT_EQ(colours_()->defaultButton(), colours_()->button(c.to));
        });
        s.space().call([&] { EXPECT_EQ(position<QuadroSceltaColore1>(), c.to); });  // Space means nothing
        s.enter().run();
        EXPECT_EQ(colourAnswer, paletteOf(c.to));
    }
    // The arrows reach the two picture buttons of the last row.
    auto s = script();
    s.call(chooseColour(0x808080)).key(Qt::Key_Up).key(Qt::Key_Left).key(Qt::Key_Right);
    s.call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 124); }).enter().run();
    EXPECT_EQ(colourAnswer, -1);
}

TEST_F(ColourChooserTest, ColourChooserModeThreeWithEnterAsTheScanSwitch) {
    setMode(3);
    useSwitches({.select = 2});
    auto s = script();
    s.call(chooseColour(0xFFFFFF))
        .enter()
        .enter()
        .call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 103); })
        .space()
        .run();
    EXPECT_EQ(colourAnswer, 0xFF00FF);
}

TEST_F(ColourChooserTest, ColourChooserLayoutAndLook) {
    setMode(3);
    auto s = script();
    s.call(chooseColour(0x0000FF))
        .call([this] {
            auto* w = colours_();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->clientArea()->size(), QSize(395, 146));
            EXPECT_EQ(w->size(), QSize(401, 171));  // with its caption bar and border
            EXPECT_EQ(w->windowTitle(), "Programma «VELPO»  -  Scelta Colore");
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            EXPECT_LE((w->geometry().center() - screen.center()).manhattanLength(), 1);
            EXPECT_EQ(w->button(101)->geometry(), QRect(5, 5, 42, 42));
            EXPECT_EQ(w->button(124)->geometry(), QRect(348, 101, 42, 42));
            EXPECT_EQ(w->frame(104)->geometry(), QRect(149, 2, 49, 48));
            EXPECT_EQ(w->button(123)->picturePath(), ":/pictures/colour-info.svg");
            EXPECT_EQ(w->button(124)->picturePath(), ":/pictures/colour-cancel.svg");
            const QImage img = snapshot(w, "colour-chooser");
            for (int i = 101; i <= 122; ++i) {
                EXPECT_EQ(w->button(i)->backColour(), paletteOf(i)) << i;
                const QPoint c = test::placeInWindow(w->button(i)).center();
                EXPECT_EQ(velpo::test::pixelAt(img, c.x(), c.y()), paletteOf(i)) << i;
            }
            // The green frame around the current colour's button (104), and the black strip.
            const QRect b = test::placeInWindow(w->button(104));
            EXPECT_EQ(velpo::test::pixelAt(img, b.left() - 2, b.center().y()), colours::Green);
            const QPoint client = w->clientArea()->pos();
            EXPECT_EQ(velpo::test::pixelAt(img, client.x() + 100, client.y()), colours::Black);
            EXPECT_TRUE(test::captionShows(img, w, "Programma «VELPO»  -  Scelta Colore"));
        })
        .key(Qt::Key_Space)
        .enter()
        .run();
    EXPECT_EQ(colourAnswer, 0xFFFF00);
}

TEST_F(ColourChooserTest, ColourChooserPaletteEndsAndButtonsOutsideIt) {
    EXPECT_EQ(QuadroSceltaColore1::paletteColour(100), -1);
    EXPECT_EQ(QuadroSceltaColore1::paletteColour(123), -1);
    EXPECT_EQ(QuadroSceltaColore1::paletteColour(124), -1);
    for (int i = 101; i <= 122; ++i) EXPECT_EQ(QuadroSceltaColore1::paletteColour(i), paletteOf(i)) << i;
    // Keys other than the arrows and Enter do nothing in mode 4; clicks outside the buttons
    // neither choose nor close.
    setMode(4);
    auto s = script();
    s.call(chooseColour(0x808080));  // 108
    for (int k : {Qt::Key_Escape, Qt::Key_A, Qt::Key_F6, Qt::Key_F11, Qt::Key_Tab, Qt::Key_Home})
        s.key(k).call([] {
            ASSERT_TRUE(colours_());
            EXPECT_EQ(position<QuadroSceltaColore1>(), 108);
        });
    s.call([] {
        colours_()->Click(100);
        colours_()->Click(125);
        ASSERT_TRUE(colours_());
        EXPECT_EQ(S.OperatingMode, 4);
    });
    s.key(Qt::Key_Down).key(Qt::Key_Down).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 124); });
    s.key(Qt::Key_Down).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 108); });
    s.key(Qt::Key_Left).key(Qt::Key_Left).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 106); });
    s.key(Qt::Key_Up).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 122); });
    s.enter().run();
    EXPECT_EQ(colourAnswer, 0xA7F25B);
    // Mode 2: the information notice starts the scan again; the scan switch reverses it.
    setMode(2);
    auto t = script();
    t.call(chooseColour(0xA7F25B)).advance(1000).enter();  // 123: the notice
    t.enter().call([] {
        ASSERT_TRUE(colours_());
        EXPECT_EQ(colours_()->scanState().ScanRunning, 1);
        EXPECT_EQ(position<QuadroSceltaColore1>(), 123);
    });
    t.space().advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 122); });
    t.advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 121); }).enter().run();
    EXPECT_EQ(colourAnswer, 0x8888FF);
    // Mode 4: the notice leaves the scan stopped.
    setMode(4);
    auto u = script();
    u.call(chooseColour(0xA7F25B)).key(Qt::Key_Right).enter();
    u.enter().call([] {
        ASSERT_TRUE(colours_());
        EXPECT_EQ(colours_()->scanState().ScanRunning, 0);
        EXPECT_EQ(position<QuadroSceltaColore1>(), 123);
    });
    u.key(Qt::Key_Right).enter().run();
    EXPECT_EQ(colourAnswer, -1);
}

TEST_F(ColourChooserTest, ColourChooserInformationButtonBeepsOnceBeforeItsNotice) {
    setMode(3);
    int beeps = 0;
    auto s = script();
    s.call(chooseColour(0xA7F25B)).space().call([&] { beeps = beepCount(); });
    s.enter().call([&] {
        ASSERT_TRUE(top<QuadroMessaggi>());
        EXPECT_EQ(beepCount(), beeps + 2);  // the button's own, and the notice's
    });
    s.enter().space().enter().run();
    EXPECT_EQ(colourAnswer, -1);
}

TEST_F(ColourChooserTest, ColourChooserInEachModeAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        S.ChosenColour = 0xFFFFFF;  // white, the first button
        auto s = script();
        s.call([] { ChooseColour(); });
        const QString name = QStringLiteral("colour-mode%1-%2").arg(mode).arg(QLatin1String("%1"));
        ring<QuadroSceltaColore1>(s, mode, QuadroSceltaColore1::First, QuadroSceltaColore1::Last,
                                  QuadroSceltaColore1::Columns, name);
        s.allowModalAtEnd().run();
    }
}

TEST_F(ColourChooserTest, ColourChooserOpensOnEachColourOfThePaletteAsOnItsButton) {
    // Opened on a colour, the chooser looks as the ring does at that colour's button; a colour
    // not in the palette (black and the window's grey among them) opens on the first.
    for (int mode : {3, 1}) {
        begin(mode);
        for (int b = QuadroSceltaColore1::First; b <= QuadroSceltaColore1::LastColour + 2; ++b) {
            const VbColour current = b <= QuadroSceltaColore1::LastColour ? QuadroSceltaColore1::paletteColour(b)
                                     : b == QuadroSceltaColore1::LastColour + 1 ? 0xC0C0C0
                                                                                : 0x123456;
            const int expected = b <= QuadroSceltaColore1::LastColour && current != 0 ? b : 101;
            SCOPED_TRACE(testing::Message() << "mode " << mode << " colour " << std::hex << current);
            auto s = script();
            s.call([current] {
                S.ChosenColour = current;
                ChooseColour();
            });
            s.call(kept<QuadroSceltaColore1>(QStringLiteral("colour-mode%1-%2").arg(mode).arg(expected)));
            s.call([] { findForm<QuadroSceltaColore1>()->Click(QuadroSceltaColore1::CancelButton); });
            s.run();
        }
    }
}

TEST_F(ColourChooserTest, ColourChooserOpensOnTheColourOfEachOpener) {
    // The fill colour (the environment's button 115), the line colour and the background
    // (buttons 138 and 139 of the settings panel): each opens the chooser on its own colour and
    // takes the colour chosen.
    struct Opener {
        const char* name;
        VbColour* colour;
        int settingsButton;  // 0: the environment's own button
    };
    const Opener openers[] = {
        {"fill", &S.ZoneColour, 0},
        {"line", &S.LineColour, QuadroSettaggi::LineColourButton},
        {"background", &S.BackgroundColour, QuadroSettaggi::BackgroundButton},
    };
    toolDialogs().chooseColour = nullptr;  // the settings panel's colours on the real chooser
    for (int mode : {1, 3}) {
        for (const Opener& o : openers) {
            for (int b : {102, 118, 122}) {
                SCOPED_TRACE(testing::Message() << o.name << " in mode " << mode << " on " << b);
                begin(mode);
                toolDialogs().chooseColour = nullptr;
                *o.colour = QuadroSceltaColore1::paletteColour(b);
                auto s = script();
                if (o.settingsButton) {
                    s.call([] { env()->TastoDisegno_Click(124); });
                    s.call([o] { findForm<QuadroSettaggi>()->Click(o.settingsButton); });
                } else {
                    s.call([] { env()->TastoDisegno_Click(115); });
                }
                s.call(kept<QuadroSceltaColore1>(QStringLiteral("colour-mode%1-%2").arg(mode).arg(b)));
                s.call([] { findForm<QuadroSceltaColore1>()->Click(113); });  // green
                s.call([o] {
                    EXPECT_FALSE(findForm<QuadroSceltaColore1>());
                    EXPECT_EQ(*o.colour, QuadroSceltaColore1::paletteColour(113));
                    if (o.settingsButton) findForm<QuadroSettaggi>()->Click(QuadroSettaggi::CloseButton);
                });
                s.run();
            }
        }
    }
}

// Where the chooser stands on the 1024 x 768 screen, its frame included, opened by the fill
// colour and by the settings panel's line colour: in the middle of the screen.
TEST_F(ColourChooserTest, StandsInTheMiddleOfTheScreenForEachOpener) {
    {
        SCOPED_TRACE("colour");
        expectStandsAt({[] { env()->TastoDisegno_Click(115); }}, QRect(311, 298, 401, 171));
    }
    {
        SCOPED_TRACE("colour from the settings");
        expectStandsAt({[] { env()->TastoDisegno_Click(124); },
                        [] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::LineColourButton); }},
                       QRect(311, 298, 401, 171));
    }
}
