// The tool dialogs control by control, each opened as its openers open it over the drawing
// environment, in each operating mode, at each button of its scan ring and in each state of its
// own: every place, text, font, colour, picture and mark, held against the kept inventories.
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/QuadroUndo.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"
#include "drawing/UndoSnapshots.h"
#include "frame/DialogRegistry.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"
#include "support/WindowInventory.h"

using namespace velpo;
using velpo::test::findForm;
using velpo::test::matchesGolden;
using velpo::test::Script;

namespace {

AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

// How the highlight moves one step on in a mode: by waiting where the scan runs by itself, by
// the scan switch in mode 3, by an arrow in mode 4.
void stepOn(Script& s, int mode, int arrow = Qt::Key_Right) {
    if (mode <= 2) s.advance(1000);
    else if (mode == 3) s.space();
    else s.key(arrow);
}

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

DrawingAction line(int k) {
    DrawingAction a;
    a.TipoAzione = KindLine;
    a.XInizio = 1000, a.XFine = 13000;
    a.YInizio = a.YFine = 1000 * k;
    a.ColLinea = 0x0000FF;
    a.SpessLinea = 1;
    return a;
}

}  // namespace

class DialogInventoryTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        registerWindows();
        install();
    }
    // A fresh run of the program in a mode, the drawing environment open.
    void begin(int mode) {
        startAnotherRun();
        openDatabases();
        useSwitches({.mode = mode, .select = 1, .inversion = 1, .latencyMs = 1000});  // Enter selects, Space scans
        redim(S.MessageTable, 12);
        S.MessageTable[4] = QStringLiteral("Il presente Tasto NON è attualmente operativo!");
        openEnvironment();
        ASSERT_TRUE(env());
        env()->StopScanning();
    }
    void setDrawing(int n) {
        redim(S.ActionList, std::size_t(n));
        S.ActionCount = n;
        for (int i = 1; i <= n; ++i) S.ActionList[std::size_t(i)] = line(i);
        env()->redrawWholeDrawing();
    }
};

// ---- Colour chooser

TEST_F(DialogInventoryTest, ColourChooserInEachModeAtEachButton) {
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

TEST_F(DialogInventoryTest, ColourChooserOpensOnEachColourOfThePaletteAsOnItsButton) {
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

TEST_F(DialogInventoryTest, ColourChooserOpensOnTheColourOfEachOpener) {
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

// ---- Direction chooser

TEST_F(DialogInventoryTest, DirectionChooserInEachModeAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        S.ChosenDirection = 0;
        auto s = script();
        s.call([] { toolDialogs().chooseDirection(); });
        for (int b = QuadroSceltaDirezione::First; b <= QuadroSceltaDirezione::Last; ++b) {
            s.call(kept<QuadroSceltaDirezione>(QStringLiteral("direction-mode%1-%2").arg(mode).arg(b)));
            stepOn(s, mode);
        }
        s.call(kept<QuadroSceltaDirezione>(QStringLiteral("direction-mode%1-101").arg(mode)));
        s.allowModalAtEnd().run();
    }
}

TEST_F(DialogInventoryTest, DirectionChooserOpensOnTheLastDirectionMarked) {
    // The last direction chosen, framed in its own colour; after "Chiudi" and beyond, as the
    // mode starts.
    for (int mode = 1; mode <= 4; ++mode) {
        begin(mode);
        for (int last = 1; last <= 6; ++last) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " last " << last);
            auto s = script();
            s.call([last] {
                S.ChosenDirection = i16(last);
                toolDialogs().chooseDirection();
            });
            s.call(kept<QuadroSceltaDirezione>(QStringLiteral("direction-mode%1-after%2").arg(mode).arg(last)));
            s.call([] { findForm<QuadroSceltaDirezione>()->Click(QuadroSceltaDirezione::CloseButton); });
            s.run();
        }
    }
}

// ---- Flip chooser

TEST_F(DialogInventoryTest, FlipChooserInEachModeAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        auto s = script();
        s.call([] { ChooseFlip(); });
        for (int b = QuadroSceltaRibaltamenti::First; b <= QuadroSceltaRibaltamenti::Last; ++b) {
            s.call(kept<QuadroSceltaRibaltamenti>(QStringLiteral("flip-mode%1-%2").arg(mode).arg(b)));
            stepOn(s, mode);
        }
        s.call(kept<QuadroSceltaRibaltamenti>(QStringLiteral("flip-mode%1-101").arg(mode)));
        s.allowModalAtEnd().run();
    }
}

TEST_F(DialogInventoryTest, FlipChooserOpensOnTheFirstWhateverWasChosenBefore) {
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

// ---- Element selector

TEST_F(DialogInventoryTest, ElementSelectorInEachModeAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        setDrawing(3);
        auto s = script();
        s.call([] { ChooseElement(); });
        s.call([] { ASSERT_TRUE(findForm<QuadroSelectPrimitiva>()); });
        const int start = 103;  // the selector opens on "the action before"
        for (int i = 0; i < 9; ++i) {
            const int b = QuadroSelectPrimitiva::First + (start - QuadroSelectPrimitiva::First + i) % 9;
            s.call(kept<QuadroSelectPrimitiva>(QStringLiteral("selector-mode%1-%2").arg(mode).arg(b)));
            stepOn(s, mode);
        }
        s.call(kept<QuadroSelectPrimitiva>(QStringLiteral("selector-mode%1-%2").arg(mode).arg(start)));
        s.allowModalAtEnd().run();
    }
}

TEST_F(DialogInventoryTest, ElementSelectorShowsTheActiveActionAsItMoves) {
    struct Step {
        int button;  // pressed before the state is taken; 0: as opened
        const char* state;
    };
    const Step steps[] = {
        {0, "at3"},           // the newest action
        {105, "at1"},         // the first
        {108, "at2"},         // moved one on: it is action 2 now
        {106, "at3"},         // the last
        {103, "at2"},         // one before
        {104, "at3"},         // one after
    };
    begin(3);
    setDrawing(3);
    auto s = script();
    s.call([] { ChooseElement(); });
    for (const Step& st : steps) {
        if (st.button)
            s.call([b = st.button] {
                ASSERT_TRUE(findForm<QuadroSelectPrimitiva>());
                findForm<QuadroSelectPrimitiva>()->Click(b);
            });
        s.call(kept<QuadroSelectPrimitiva>(QStringLiteral("selector-mode3-%1").arg(QLatin1String(st.state))));
    }
    s.allowModalAtEnd().run();
}

// ---- Settings panel

TEST_F(DialogInventoryTest, SettingsPanelInEachModeAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        auto s = script();
        s.call([] {
            env()->scanState().ScanPosition = 124;
            env()->TastoDisegno_Click(124);
        });
        for (int b = QuadroSettaggi::First; b <= QuadroSettaggi::Last; ++b) {
            s.call(kept<QuadroSettaggi>(QStringLiteral("settings-mode%1-%2").arg(mode).arg(b)));
            stepOn(s, mode);
        }
        s.call(kept<QuadroSettaggi>(QStringLiteral("settings-mode%1-%2").arg(mode).arg(QuadroSettaggi::First)));
        s.allowModalAtEnd().run();
    }
}

TEST_F(DialogInventoryTest, SettingsPanelShowsEachStepAndWidthLevel) {
    // Opened on each level, and each press of the two buttons shows the next level round.
    begin(3);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        auto s = script();
        s.call([level] {
            S.MoveStepLevel = i16(level);
            S.LineWidthLevel = i16(5 - level);
            env()->TastoDisegno_Click(124);
        });
        s.call(kept<QuadroSettaggi>(QStringLiteral("settings-step%1-width%2").arg(level).arg(5 - level)));
        s.call([] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::CloseButton); });
        s.run();
    }
    S.MoveStepLevel = 1;
    S.LineWidthLevel = 1;
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(124); });
    for (int press = 1; press <= 4; ++press) {
        const int level = press % 4 + 1;
        s.call([] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::StepButton); });
        s.call([] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::WidthButton); });
        s.call(kept<QuadroSettaggi>(QStringLiteral("settings-pressed-step%1-width%1").arg(level)));
    }
    s.call([] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::CloseButton); });
    s.run();
}

// ---- Font panel

TEST_F(DialogInventoryTest, FontPanelInEachModeAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        auto s = script();
        s.call([] { ShowFontSettings(3000, 2000); });
        for (int b = QuadroSettaggiFont::First; b <= QuadroSettaggiFont::Last; ++b) {
            s.call(kept<QuadroSettaggiFont>(QStringLiteral("font-mode%1-%2").arg(mode).arg(b)));
            stepOn(s, mode);
        }
        s.call(kept<QuadroSettaggiFont>(QStringLiteral("font-mode%1-101").arg(mode)));
        s.allowModalAtEnd().run();
    }
}

TEST_F(DialogInventoryTest, FontPanelShowsBoldAndItalicAsOpenedAndAsPressed) {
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
            s.call(kept<QuadroSettaggiFont>(QStringLiteral("font-bold%1-italic%2-pressed-bold").arg(3 - bold).arg(italic)));
            s.call([] { findForm<QuadroSettaggiFont>()->Click(QuadroSettaggiFont::ItalicButton); });
            s.call(kept<QuadroSettaggiFont>(
                QStringLiteral("font-bold%1-italic%2-pressed-both").arg(3 - bold).arg(3 - italic)));
            s.call([] { findForm<QuadroSettaggiFont>()->Click(QuadroSettaggiFont::CloseButton); });
            s.run();
        }
}

TEST_F(DialogInventoryTest, FontPanelStaysOnTheScreenWhereverItsOpenerStands) {
    begin(3);
    const struct {
        double left, top;
        const char* state;
    } places[] = {{3000, 2000, "inside"}, {-500, -500, "before-top-left"}, {15000, 11000, "past-bottom-right"}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.state);
        auto s = script();
        s.call([p] { ShowFontSettings(p.left, p.top); });
        s.call([p] {
            auto* f = findForm<QuadroSettaggiFont>();
            ASSERT_TRUE(f);
            EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(f->frameGeometry()));
        });
        s.call([] { findForm<QuadroSettaggiFont>()->Click(QuadroSettaggiFont::CloseButton); });
        s.run();
    }
}

// ---- Undo timeline

class UndoInventoryTest : public DialogInventoryTest {
protected:
    // A run in a mode over 40 stored snapshots, of which the newest is the n-th.
    void beginWithSnapshots(int mode, int n) {
        begin(mode);
        S.ActiveFolderCode = 2;
        if (!stored_) {
            S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable));
            S.UndoCode = UndoCodeBase;
            for (int k = 1; k <= 40; ++k) {
                redim(S.ActionList, 1);
                S.ActionCount = 1;
                S.ActionList[1] = line(k % 10);
                WriteUndoSnapshot();
            }
            stored_ = true;
        }
        S.UndoCode = UndoCodeBase + n;
    }
    bool stored_ = false;
};

TEST_F(UndoInventoryTest, UndoTimelineInEachModeAtEachStep) {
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

TEST_F(UndoInventoryTest, UndoTimelineWithOneSeveralAndManySnapshots) {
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

// ---- Text writer

class TextWriterInventoryTest : public DialogInventoryTest {
protected:
    void preset(const QString& text, int maxLength) {
        redim(S.TextLines, text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) S.TextLines[1] = text;
        S.TextLineCount = i16(text.isEmpty() ? 0 : 1);
        S.TextMaxLength = i16(maxLength);
    }
    static std::function<void()> open() {
        return [] { frameDialogs().showTextWriter(); };
    }
    static std::function<void()> press(int fnKey) {
        return [fnKey] {
            ASSERT_TRUE(findForm<QuadroScriviTesto>());
            findForm<QuadroScriviTesto>()->TastoFunzTesto_Click(fnKey);
        };
    }
    static std::function<void()> type(int key) {
        return [key] {
            ASSERT_TRUE(findForm<QuadroScriviTesto>());
            findForm<QuadroScriviTesto>()->TastoScriviTesto_Click(key);
        };
    }
};

TEST_F(TextWriterInventoryTest, EachKeyAndEachFunctionKeyInEachMode) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        preset(QString(), 40);
        auto s = script();
        s.call(open());
        ring<QuadroScriviTesto>(s, mode, QuadroScriviTesto::FirstKey, QuadroScriviTesto::LastKey, 10,
             QStringLiteral("text-mode%1-key%2").arg(mode).arg(QLatin1String("%1")));
        // To "Fn" by the mode's own switches, and selected.
        if (mode == 4) {
            for (int i = 0; i < 6; ++i) s.key(Qt::Key_Down);
            for (int i = 0; i < 5; ++i) s.key(Qt::Key_Right);
        } else {
            for (int i = 0; i < QuadroScriviTesto::KeyFn - QuadroScriviTesto::FirstKey; ++i) stepOn(s, mode);
        }
        s.call([] { EXPECT_EQ(findForm<QuadroScriviTesto>()->keyCursor(), QuadroScriviTesto::KeyFn); });
        s.enter();
        ring<QuadroScriviTesto>(s, mode, QuadroScriviTesto::FirstFunctionKey, QuadroScriviTesto::LastFunctionKey, 6,
             QStringLiteral("text-mode%1-fn%2").arg(mode).arg(QLatin1String("%1")));
        s.allowModalAtEnd().run();
    }
}

TEST_F(TextWriterInventoryTest, EmptyShortAndFullTextsAndEachKeyboardPage) {
    begin(3);
    {
        // Empty: the keyboard from "A"; a letter typed; the function keys; lower case; the
        // keyboard again in lower case.
        preset(QString(), 40);
        auto s = script();
        s.call(open()).call(kept<QuadroScriviTesto>("text-empty"));
        s.call(type(101)).call(kept<QuadroScriviTesto>("text-typed-one"));
        s.call(type(QuadroScriviTesto::KeyFn)).call(kept<QuadroScriviTesto>("text-typed-one-functions"));
        s.call(press(QuadroScriviTesto::FnCase)).call(kept<QuadroScriviTesto>("text-typed-one-lower-case"));
        s.call(press(QuadroScriviTesto::FnKeyboard)).call(kept<QuadroScriviTesto>("text-typed-one-lower-keys"));
        s.call(type(101)).call(kept<QuadroScriviTesto>("text-typed-two-lower"));
        s.call(type(QuadroScriviTesto::KeyFn)).call(press(QuadroScriviTesto::FnCase));
        s.call(kept<QuadroScriviTesto>("text-typed-two-upper-again"));
        s.call(press(QuadroScriviTesto::FnStart)).call(kept<QuadroScriviTesto>("text-typed-two-mark-at-start"));
        s.call(press(QuadroScriviTesto::FnRight)).call(kept<QuadroScriviTesto>("text-typed-two-mark-between"));
        s.call(press(QuadroScriviTesto::FnClose));
        s.run();
    }
    {
        // A short preset: the function keys on "Conferma".
        preset(QStringLiteral("Casa Blu"), 40);
        auto s = script();
        s.call(open()).call(kept<QuadroScriviTesto>("text-short"));
        s.call(press(QuadroScriviTesto::FnClose));
        s.run();
    }
    {
        // At its limit: a further letter adds nothing.
        const QString full = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD");
        ASSERT_EQ(full.size(), 40);
        preset(full, 40);
        auto s = script();
        s.call(open()).call(kept<QuadroScriviTesto>("text-full"));
        s.call(press(QuadroScriviTesto::FnKeyboard)).call(type(101)).call(kept<QuadroScriviTesto>("text-full-keys"));
        s.call([full] { EXPECT_EQ(findForm<QuadroScriviTesto>()->bareText(), full); });
        s.call(type(QuadroScriviTesto::KeyFn)).call(press(QuadroScriviTesto::FnClose));
        s.run();
    }
    {
        // Several lines, as a long text with returns shows them.
        preset(QStringLiteral("UNO\rDUE\rTRE\rQUATTRO\rCINQUE\rSEI\rSETTE\rOTTO"), 0);
        auto s = script();
        s.call(open()).call(kept<QuadroScriviTesto>("text-eight-lines"));
        s.call(press(QuadroScriviTesto::FnUp)).call(kept<QuadroScriviTesto>("text-eight-lines-up"));
        s.call(press(QuadroScriviTesto::FnClose));
        s.run();
    }
}

// Where each dialog stands on the 1024 x 768 screen, its frame included, opened as its
// openers open it over the environment.
TEST_F(DialogInventoryTest, EachDialogStandsWhereItsOpenerPutsIt) {
    struct Place {
        const char* name;
        std::vector<std::function<void()>> open;  // one step each, a window opening in each
        QRect frame;
    };
    const auto settings = [] { env()->TastoDisegno_Click(124); };
    const auto press = [](int button) { return [button] { findForm<QuadroSettaggi>()->Click(button); }; };
    const auto writer = [] {
        S.TextLineCount = 0;
        S.TextMaxLength = 40;
        frameDialogs().showTextWriter();
    };
    const Place places[] = {
        // The colour chooser, the direction chooser and the text writer in the middle of the screen;
        // the panels beside the buttons that open them; the font panel beside its opener.
        {"colour", {[] { env()->TastoDisegno_Click(115); }}, QRect(311, 298, 401, 171)},
        {"colour from the settings", {settings, press(QuadroSettaggi::LineColourButton)}, QRect(311, 298, 401, 171)},
        {"direction", {[] { toolDialogs().chooseDirection(); }}, QRect(378, 357, 267, 54)},
        {"flip", {[] { ChooseFlip(); }}, QRect(890, 110, 55, 254)},
        {"settings", {settings}, QRect(905, 78, 55, 653)},
        {"font from the settings", {settings, press(QuadroSettaggi::FontButton)}, QRect(850, 127, 55, 254)},
        {"text writer", {writer}, QRect(323, 83, 377, 601)},
        {"font from the text writer",
         {writer, [] { findForm<QuadroScriviTesto>()->TastoFunzTesto_Click(QuadroScriviTesto::FnFont); }},
         QRect(268, 83, 55, 254)},
        {"selector",
         {[this] {
             setDrawing(2);
             ChooseElement();
         }},
         QRect(0, 0, 1024, 768)},
        {"undo", {[] { toolDialogs().showUndoTimeline(); }}, QRect(0, 0, 1024, 768)},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        begin(3);
        toolDialogs().chooseColour = nullptr;
        S.UndoCode = UndoCodeBase + 1;
        auto s = script();
        for (const auto& step : p.open) s.call(step);
        s.call([p] {
            Form* top = Form::topForm();
            ASSERT_TRUE(top);
            EXPECT_EQ(top->frameGeometry(), p.frame);
        });
        s.allowModalAtEnd().run();
    }
}
