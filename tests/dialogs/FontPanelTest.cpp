/*
 * Tests the font settings panel: its five buttons scanned or moved by keys in each operating mode,
 * the caption and information label naming the highlighted button, its layout and pictures, how it
 * reads the size and font rows a list chooser answers, bold and italic switching, and where it
 * stands on the screen. The fixture installs a fake list chooser that answers `g_row` and records
 * each call in `g_asked`. `withPanel` opens the panel through `ShowFontSettings` inside a script
 * and runs the given steps while it is open. Every test closes the panel again, by its close
 * button or by Enter.
 */
#include "archive/ChoiceLists.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/System.h"
#include "support/AppFixture.h"
#include "dialogs/DialogFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

using namespace velpo;
using velpo::test::kept;
using velpo::test::stepOn;
using velpo::test::findForm;

namespace {

using P = QuadroSettaggiFont;

// Returns the open panel, or null once it has closed; tests check that it is null to prove the
// panel closed.
P* fontPanel() { return findForm<P>(); }
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

// The row the fake list chooser answers (empty: left without a choice), and the calls it had.
QString g_row;
// Each fake chooser call appends `(S.ListKind, S.ListSubMode)`. Tests clear it before a click and
// compare it with one pair, which proves that the button asked exactly once, and for the right
// list.
std::vector<std::pair<int, int>> g_asked;  // kind, sub-mode

// Collects the indices from First to Last whose frame is visible. The scan test expects exactly
// one, the highlighted button's.
std::vector<int> visibleFrames(P* p) {
    std::vector<int> r;
    for (int i = P::First; i <= P::Last; ++i)
        if (p->frame(i)->isVisible()) r.push_back(i);
    return r;
}

// Indexed by button index less `P::First`, so 101 maps to "Scelta Font" and 105 to "Chiudi". The
// order must follow the buttons.
const char16_t* const Descriptions[5] = {u"Scelta Font", u"Dimensione Font", u"Grassetto", u"Corsivo", u"Chiudi"};

}  // namespace

class FontPanelTest : public velpo::test::DialogFixture {
protected:
    // Both globals are cleared before the chooser is registered, so no answer or call record
    // carries over from an earlier test. The lambda reads `g_row` when it is called, so a test can
    // change the answer between clicks.
    void SetUp() override {
        AppFixture::SetUp();
        installWithTestSwitches();
        g_row.clear();
        g_asked.clear();
        registerListChooser([] {
            g_asked.emplace_back(S.ListKind, S.ListSubMode);
            S.ChosenListItem = g_row;
        });
    }
    // Sets the operating mode before the environment opens; the panel then opens over that
    // environment.
    void open(int mode) {
        S.OperatingMode = i16(mode);
        openEnvironment();
        ASSERT_TRUE(env());
    }
    // The panel opened as its openers do, the steps run while it is open.
    void withPanel(const std::function<void(velpo::test::Script&)>& steps, double left = 3000, double top = 2000) {
        // The defaults are 3000 and 2000 twips. In the placement test they put the panel at x 200
        // and y 133 (3000/15 and 2000/15 rounded).
        auto s = script();
        s.call([left, top] { ShowFontSettings(left, top); });
        // Checks that the panel actually opened before any of the caller's steps run against it.
        s.call([] { ASSERT_TRUE(fontPanel()); });
        steps(s);
        s.run();
    }
    // The caption and the information label name the highlighted button.
    static void expectNamed(int index) {
        // The index less `P::First` selects the description, so only indices 101 to 105 are valid
        // here.
        const QString d = QString::fromUtf16(Descriptions[index - P::First]);
        // The caption is the environment title, then "  #  COMANDO: « ", the description and " »".
        EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « " + d + " »");
        EXPECT_EQ(env()->infoLabel()->text(), d);
    }
};

TEST_F(FontPanelTest, ScanRunsDownTheFiveButtonsAndNamesEachInTheCaption) {
    // Every index from First to Last has its description, and indices just outside the range, 100
    // and 106, have an empty one.
    for (int i = P::First; i <= P::Last; ++i) EXPECT_EQ(P::description(i), QString::fromUtf16(Descriptions[i - P::First]));
    EXPECT_EQ(P::description(100), QString());
    EXPECT_EQ(P::description(106), QString());
    open(3);
    withPanel([](auto& s) {
        s.call([] { EXPECT_EQ(S.ErrorSection, 3090); });  // once open, at the end of its own section
        // The scan switch from the top down, and from "Chiudi" round to the top.
        for (int expected : {101, 102, 103, 104, 105, 101}) {
            // Each check runs before the next space. The sixth entry is 101 again because the
            // space pressed on 105 wraps round to the top.
            s.call([expected] {
                P* p = fontPanel();
                EXPECT_EQ(p->scanState().ScanPosition, expected);
                EXPECT_EQ(visibleFrames(p), std::vector<int>{expected});
                // The highlighted frame is the only visible one and is green.
                EXPECT_EQ(p->frame(expected)->colour(), colours::Green);
                // In mode 3 the default button follows the highlight, so Enter presses whichever
                // button is highlighted.
                EXPECT_EQ(p->defaultButton(), p->button(expected));
                expectNamed(expected);
            });
            s.space();
        }
        // The panel is closed by a direct click, since Enter would press the highlighted button
        // instead.
        s.call([] { fontPanel()->Click(P::CloseButton); });
    });
    EXPECT_FALSE(fontPanel());
}

TEST_F(FontPanelTest, ArrowsOfFiveKeyModeAndTheAutomaticScan) {
    open(4);
    // (key, highlighted button after it)
    const std::pair<int, int> keys[] = {{Qt::Key_Up, 105},   {Qt::Key_Down, 101}, {Qt::Key_Right, 102},
                                        {Qt::Key_Left, 101}, {Qt::Key_Left, 105}, {Qt::Key_Right, 101}};
    withPanel([&keys](auto& s) {
        for (auto [k, expected] : keys)
            s.key(k).call([expected] {
                EXPECT_EQ(fontPanel()->scanState().ScanPosition, expected);
                EXPECT_EQ(fontPanel()->defaultButton(), fontPanel()->button(expected));
                expectNamed(expected);
            });
        // The last table entry left the highlight on 101, so Up wraps round to 105 before Enter.
        s.key(Qt::Key_Up).enter();  // "Chiudi" by Enter
    });
    EXPECT_FALSE(fontPanel());

    // Mode 1 scans by itself: the scan is running when the panel opens, there is no default
    // button, and each 1000 ms advance moves one button, from 105 round to 101.
    S.OperatingMode = 1;
    withPanel([](auto& s) {
        s.call([] {
            EXPECT_EQ(fontPanel()->scanState().ScanRunning, 1);
            EXPECT_EQ(fontPanel()->defaultButton(), nullptr);
        });
        for (int expected : {102, 103, 104, 105, 101})
            s.advance(1000).call([expected] {
                EXPECT_EQ(fontPanel()->scanState().ScanPosition, expected);
                expectNamed(expected);
            });
        s.call([] { fontPanel()->Click(P::CloseButton); });
    });
}

TEST_F(FontPanelTest, ButtonsFramesAndPicturesStandWhereTheLayoutPutsThem) {
    // Converts twips to pixels at 15 twips a pixel, rounded. The rectangle rounds both edges and
    // takes the difference, so a button at left 45 and width 705 becomes x 3 and width 50 - 3 =
    // 47, and one at top 3060 and height 660 becomes y 204 and height 248 - 204 = 44.
    const auto px = [](double twips) { return int(std::lround(twips / 15)); };
    const auto rect = [px](double l, double t, double w, double h) {
        return QRect(px(l), px(t), px(l + w) - px(l), px(t + h) - px(t));
    };
    struct Row {
        int index;
        double top, frameTop;
        const char* picture;
    };
    const Row rows[] = {
        {101, 75, 30, ":/pictures/font-name.svg"},      {102, 825, 780, ":/pictures/font-size.svg"},
        {103, 1575, 1530, ":/pictures/font-bold-off.svg"}, {104, 2325, 2280, ":/pictures/font-italic-off.svg"},
        {105, 3060, 3030, ":/pictures/font-close.svg"},
    };
    open(3);
    // A value of 2 means "off", so the bold and italic buttons show the "off" pictures listed in
    // the rows.
    S.FontBold = 2;
    S.FontItalic = 2;
    withPanel([&](auto& s) {
        s.call([&] {
            P* p = fontPanel();
            EXPECT_FALSE(p->hasCaptionBar());
            EXPECT_EQ(p->windowTitle(), QString());
            EXPECT_EQ(p->clientArea()->size(), QSize(53, 252));
            EXPECT_EQ(p->backColour(), colours::LightGrey);
            for (const Row& r : rows) {
                SCOPED_TRACE(r.index);
                EXPECT_EQ(p->button(r.index)->geometry(), rect(45, r.top, 705, 660));
                EXPECT_EQ(p->frame(r.index)->geometry(), rect(0, r.frameTop, 795, 750));
                EXPECT_EQ(p->button(r.index)->picturePath(), QString::fromLatin1(r.picture));
                EXPECT_FALSE(renderPicture(p->button(r.index)->picturePath(), QSize(47, 44)).isNull());
                EXPECT_EQ(p->button(r.index)->font().family(), "Liberation Sans");
                EXPECT_EQ(p->button(r.index)->font().pixelSize(), 17);
                EXPECT_TRUE(p->button(r.index)->font().bold());
                EXPECT_EQ(p->frame(r.index)->colour(), colours::Green);  // every frame turned green
            }
            EXPECT_EQ(p->cursor().shape(), Qt::BitmapCursor);
            // The black strip at the top that holds the focus.
            const QImage img = p->grab().toImage();
            // A pixel at the top of the client area belongs to the black strip; one at y 80 down
            // the left edge shows the light grey back colour.
            EXPECT_EQ(fromArgb32(img.pixel(p->clientRect().topLeft() + QPoint(26, 0))), colours::Black);
            EXPECT_EQ(fromArgb32(img.pixel(p->clientRect().topLeft() + QPoint(1, 80))), colours::LightGrey);
            p->Click(P::CloseButton);
        });
    });
}

// The cases show that a row is rounded with halves going to the even neighbour (0.5 to 0, 2.5 to
// 2, 3.5 to 4, 1000.5 to 1000) and then taken only if it lies from 1 to 1000. So 0.6 becomes 1 and
// is taken, while 1000.6 becomes 1001 and is refused.
TEST_F(FontPanelTest, SizeRowsAreTakenFromOneToAThousand) {
    struct Case {
        const char* row;
        int size;  // 0: the size stays
    };
    const Case cases[] = {
        {"8", 8},        {"46", 46},      {"0", 0},         {"1", 1},       {"1000", 1000},   {"1001", 0},
        {"0.4", 0},      {"0.5", 0},      {"0.6", 1},       {"2.5", 2},     {"3.5", 4},       {"1000.4", 1000},
        {"1000.5", 1000}, {"1000.6", 0},  {"-5", 0},        {"abc", 0},     {" 24 ", 24},     {"", 0},
    };
    open(3);
    withPanel([&](auto& s) {
        s.call([&] {
            P* p = fontPanel();
            for (const Case& c : cases) {
                SCOPED_TRACE(c.row);
                S.FontSize = 12;
                g_row = QString::fromUtf8(c.row);
                g_asked.clear();
                p->Click(P::SizeButton);
                // A refused row leaves the preset 12 in place rather than setting the size to
                // zero.
                EXPECT_EQ(S.FontSize, c.size ? c.size : 12);
                // Each click asks once for the `ListFontSizes` list with sub-mode 0, whether or
                // not the row is then taken.
                EXPECT_EQ(g_asked, (std::vector<std::pair<int, int>>{{ListFontSizes, 0}}));
            }
            // The program's own list: twenty sizes from 8 to 46, each taken as it reads.
            FillFontSizeList();
            ASSERT_EQ(S.ListRowCount, 20);
            std::vector<int> taken;
            for (int i = 1; i <= S.ListRowCount; ++i) {
                g_row = S.ListRows[std::size_t(i)];
                p->Click(P::SizeButton);
                taken.push_back(S.FontSize);
            }
            EXPECT_EQ(taken, (std::vector<int>{8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46}));
            p->Click(P::CloseButton);
        });
    });
}

TEST_F(FontPanelTest, FontRowsGiveTheNameAloneAndRowsWithoutOneKeepTheFont) {
    struct Case {
        QString row;
        const char* font;
    };
    // The name is the trimmed text before the last bracketed number part, so "A [b] [ 0004 ]"
    // keeps its inner brackets. A row with no name, no number part or no text at all leaves the
    // font as it was.
    const Case cases[] = {
        {listEntry(ListFonts, "Liberation Serif", 12), "Liberation Serif"},
        {"  DejaVu Sans   [ 0003 ]", "DejaVu Sans"},
        {"A [b] [ 0004 ]", "A [b]"},
        {"[ 0005 ]", "Times New Roman"},  // no name
        {"Arial", "Times New Roman"},     // no number part
        {"", "Times New Roman"},          // no choice
    };
    open(3);
    withPanel([&](auto& s) {
        s.call([&] {
            P* p = fontPanel();
            for (const Case& c : cases) {
                SCOPED_TRACE(c.row.toStdString());
                // Reset on each case so that an unchanged font can be told apart from one taken
                // from the row.
                S.FontName = "Times New Roman";
                g_row = c.row;
                g_asked.clear();
                p->Click(P::FontButton);
                EXPECT_EQ(S.FontName, QString::fromUtf8(c.font));
                EXPECT_EQ(g_asked, (std::vector<std::pair<int, int>>{{ListFonts, 0}}));
            }
            p->Click(P::CloseButton);
        });
    });
}

TEST_F(FontPanelTest, BoldAndItalicSwitchFromEveryValueAndShowTheirFace) {
    // (value before, value after a press)
    const std::pair<int, int> cases[] = {{1, 2}, {2, 1}, {0, 1}, {3, 1}, {-1, 1}};
    open(3);
    withPanel([&](auto& s) {
        s.call([&] {
            P* p = fontPanel();
            for (auto [before, after] : cases) {
                SCOPED_TRACE(before);
                S.FontBold = before;
                // The other field is set to 7 to show that a press changes only its own value.
                S.FontItalic = 7;
                p->Click(P::BoldButton);
                EXPECT_EQ(S.FontBold, after);
                EXPECT_EQ(S.FontItalic, 7);
                EXPECT_EQ(p->button(P::BoldButton)->picturePath(),
                          after == 1 ? ":/pictures/font-bold-on.svg" : ":/pictures/font-bold-off.svg");
                S.FontItalic = before;
                S.FontBold = 7;
                p->Click(P::ItalicButton);
                EXPECT_EQ(S.FontItalic, after);
                EXPECT_EQ(S.FontBold, 7);
                EXPECT_EQ(p->button(P::ItalicButton)->picturePath(),
                          after == 1 ? ":/pictures/font-italic-on.svg" : ":/pictures/font-italic-off.svg");
            }
            EXPECT_TRUE(fontPanel());
            EXPECT_EQ(p->scanState().ScanPosition, 101);  // the commands leave the highlight
            p->Click(P::CloseButton);
        });
    });
    // The static face lookups give the "on" picture for 1 and the "off" picture for any other
    // value.
    for (int v : {0, 1, 2, 3}) {
        EXPECT_EQ(P::boldFace(v), v == 1 ? ":/pictures/font-bold-on.svg" : ":/pictures/font-bold-off.svg");
        EXPECT_EQ(P::italicFace(v), v == 1 ? ":/pictures/font-italic-on.svg" : ":/pictures/font-italic-off.svg");
    }
}

// In modes 1 and 2 every command except Chiudi sets the scan running again; in mode 3 it stays
// stopped. The scan is stopped before each click, so a running scan afterwards can only come from
// the command.
TEST_F(FontPanelTest, EveryCommandButChiudiLeavesThePanelScanningInTheAutomaticModes) {
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        S.OperatingMode = i16(mode);
        // The environment is opened on the first pass only; later passes change only
        // `S.OperatingMode`.
        if (!env()) open(mode);
        // Gives the size button a row it accepts. For the font button this row has no number part,
        // so the font stays as it was.
        g_row = "24";
        withPanel([mode](auto& s) {
            for (int button : {101, 102, 103, 104}) {
                s.call([button] {
                    fontPanel()->StopScanning();
                    fontPanel()->Click(button);
                });
                s.call([mode, button] {
                    ASSERT_TRUE(fontPanel()) << button;
                    EXPECT_EQ(fontPanel()->scanState().ScanRunning, mode <= 2 ? 1 : 0) << button;
                });
            }
            // Outside the panel's buttons nothing happens.
            s.call([] {
                // A click outside 101 to 105 neither restarts the scan nor beeps.
                const int before = beepCount();
                fontPanel()->StopScanning();
                fontPanel()->Click(100);
                fontPanel()->Click(106);
                EXPECT_EQ(fontPanel()->scanState().ScanRunning, 0);
                EXPECT_EQ(beepCount(), before);
            });
            s.call([] { fontPanel()->Click(P::CloseButton); });
            s.call([] { EXPECT_FALSE(fontPanel()); });
        });
    }
}

TEST_F(FontPanelTest, PlacedWhereItsOpenerSaysAndMovedInsideTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        double left, top;
        QPoint recorded;
        int x, y;  // -1: against the right or bottom edge
    };
    // `recorded` holds the opener's twips rounded to integers (100.6 to 101). The pixel position
    // is then rounded too: 101/15 gives 7 and 200/15 gives 13. Negative positions are clamped to
    // 0, and 14000/15 rounds to 933. Positions past the edge put the frame flush against the right
    // or bottom edge.
    const Case cases[] = {
        {3000, 2000, {3000, 2000}, 200, 133},
        {100.6, 200.4, {101, 200}, 7, 13},
        {-2000, -15, {-2000, -15}, 0, 0},
        {99999, 99999, {99999, 99999}, -1, -1},
        {14000, 0, {14000, 0}, 933, 0},
        {-500, -500, {-500, -500}, 0, 0},
        {15000, 11000, {15000, 11000}, -1, -1},
        {-2000, 99999, {-2000, 99999}, 0, -1},
    };
    open(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top);
        withPanel(
            [&](auto& s) {
                s.call([&] {
                    P* p = fontPanel();
                    EXPECT_EQ(p->placedAtTwips(), c.recorded);
                    // The whole frame, border included, must lie on the screen.
                    EXPECT_TRUE(screen.contains(p->frameGeometry()));
                    EXPECT_EQ(p->x(), c.x < 0 ? screen.right() + 1 - p->width() : screen.left() + c.x);
                    EXPECT_EQ(p->y(), c.y < 0 ? screen.bottom() + 1 - p->height() : screen.top() + c.y);
                    p->Click(P::CloseButton);
                });
            },
            c.left, c.top);
    }
}

TEST_F(FontPanelTest, FontSizeRowNumbersReadAsTheClassicValReadsThem) {
    // The cases show how a row's leading number is read: blanks, tabs and line breaks are skipped
    // anywhere ("1 2" and "1\n2" both give 12), and one sign is allowed, even followed by blanks.
    // Reading stops at a second point or at any other character. Only ASCII digits count, and
    // "1e3" reads as 1.
    const std::pair<const char*, double> cases[] = {
        {"+5", 5},      {"--3", 0},   {"-", 0},      {"+", 0},     {".5", 0.5}, {"1.2.3", 1.2}, {"\t7", 7},
        {"1\n2", 12},   {"1\r2", 12}, {"5-3", 5},    {"3+", 3},    {".", 0},    {"-.5", -0.5},  {"7a8", 7},
        {" - 4", -4},   {"4 .5", 4.5}, {"1e3", 1},   {"٣", 0},     {"0012", 12}, {"+-1", 0},    {"2.", 2},
        {"24", 24},     {"  8", 8},   {"1 2", 12},   {"46 [ 0020 ]", 46},       {"", 0},     {"abc", 0},
        {"10.5x", 10.5}, {"-3", -3},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(leadingNumber(QString::fromUtf8(text)), value) << text;
}

TEST_F(FontPanelTest, FontPanelInEachModeAtEachButton) {
    keepEachButtonInEachMode<QuadroSettaggiFont>([] { ShowFontSettings(3000, 2000); }, QStringLiteral("font"));
}

TEST_F(FontPanelTest, FontPanelShowsBoldAndItalicAsOpenedAndAsPressed) {
    begin(3);
    for (int bold = 1; bold <= 2; ++bold)
        for (int italic = 1; italic <= 2; ++italic) {
            SCOPED_TRACE(testing::Message() << bold << italic);
            auto s = script();
            s.call([bold, italic] {
                S.FontBold = i16(bold);
                S.FontItalic = i16(italic);
                S.FontName = QStringLiteral("Arial");
                S.FontSize = 12;
                ShowFontSettings(3000, 2000);
            });
            s.call(kept<QuadroSettaggiFont>(QStringLiteral("font-bold%1-italic%2").arg(bold).arg(italic)));
            // Each press shows the other face; the highlight stays on the pressed button.
            s.call([] { findForm<QuadroSettaggiFont>()->Click(QuadroSettaggiFont::BoldButton); });
            // `3 - bold` swaps 1 and 2, so the kept name records the value after the press.
            s.call(kept<QuadroSettaggiFont>(QStringLiteral("font-bold%1-italic%2-pressed-bold").arg(3 - bold).arg(italic)));
            s.call([] { findForm<QuadroSettaggiFont>()->Click(QuadroSettaggiFont::ItalicButton); });
            s.call(kept<QuadroSettaggiFont>(
                QStringLiteral("font-bold%1-italic%2-pressed-both").arg(3 - bold).arg(3 - italic)));
            s.call([] { findForm<QuadroSettaggiFont>()->Click(QuadroSettaggiFont::CloseButton); });
            s.run();
        }
}

// Where the panel stands on the 1024 x 768 screen, its frame included, opened over the
// environment by the settings panel and by the text writer: beside its opener.
TEST_F(FontPanelTest, StandsWhereEachOpenerPutsIt) {
    {
        SCOPED_TRACE("font from the settings");
        // Environment button 124 opens the settings panel, and its font button opens this panel.
        // The expected rectangle includes the window frame.
        expectStandsAt({[] { env()->TastoDisegno_Click(124); },
                        [] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::FontButton); }},
                       QRect(850, 127, 55, 254));
    }
    {
        SCOPED_TRACE("font from the text writer");
        expectStandsAt({[] {
                            // The text writer is shown with no lines and a 40-character limit; its
                            // font key then opens the panel beside it.
                            S.TextLineCount = 0;
                            S.TextMaxLength = 40;
                            frameDialogs().showTextWriter();
                        },
                        [] { findForm<QuadroScriviTesto>()->TastoFunzTesto_Click(QuadroScriviTesto::FnFont); }},
                       QRect(268, 83, 55, 254));
    }
}

TEST_F(FontPanelTest, FontPanelOpensWithBoldAndItalicEachOnItsOwnKey) {
    const QString bold = ":/pictures/font-bold-", italic = ":/pictures/font-italic-";
    const auto face = [](int value) { return QString::fromLatin1(value == 1 ? "on.svg" : "off.svg"); };
    // The cases where bold and italic differ show that each button reads its own value, not the
    // other's.
    const std::pair<int, int> cases[] = {{1, 2}, {2, 1}, {1, 1}};
    for (const auto& [boldValue, italicValue] : cases) {
        SCOPED_TRACE(testing::Message() << "bold " << boldValue << ", italic " << italicValue);
        S.FontBold = boldValue;
        S.FontItalic = italicValue;
        auto s = script();
        s.call([] { ShowFontSettings(0, 0); }).call([&] {
            QuadroSettaggiFont* f = fontPanel();
            ASSERT_TRUE(f);
            EXPECT_EQ(f->button(QuadroSettaggiFont::BoldButton)->picturePath(), bold + face(boldValue));
            EXPECT_EQ(f->button(QuadroSettaggiFont::ItalicButton)->picturePath(), italic + face(italicValue));
            f->Click(QuadroSettaggiFont::CloseButton);
        });
        s.run();
        // Opening and closing the panel without pressing anything leaves both values as they were.
        EXPECT_EQ(S.FontBold, boldValue);
        EXPECT_EQ(S.FontItalic, italicValue);
    }
}
