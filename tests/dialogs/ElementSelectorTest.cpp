// The element selector (QuadroSelectPrimitiva): its buttons, their names, pictures and places,
// its keys in each mode, what each button does to the drawing and the active action, its
// preview and the mark of the active action, where it stands, and its kept inventories in each
// mode at each button.
#include "dialogs/ElementCommandsFixture.h"

using velpo::test::kept;
using velpo::test::stepOn;

class ElementSelectorTest : public ElementCommandsFixture {};

TEST_F(ElementSelectorTest, ElementSelectorInEachModeAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        setLineDrawing(3);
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

TEST_F(ElementSelectorTest, ElementSelectorShowsTheActiveActionAsItMoves) {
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
    setLineDrawing(3);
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

// Where the selector stands on the 1024 x 768 screen, its frame included, opened over the
// environment: over the whole screen.
TEST_F(ElementSelectorTest, StandsWhereItsOpenerPutsIt) {
    expectStandsAt({[this] {
                        setLineDrawing(2);
                        ChooseElement();
                    }},
                   QRect(0, 0, 1024, 768));
}

// Each button of the element selector chosen by the select switch at its highlight, in each
// mode, over a drawing of three actions with the newest active: what it does to the drawing and
// the active action, whether it beeps, where the highlight stands after it, and that the scan
// goes on by itself where it ran by itself.
TEST_F(ElementSelectorTest, ElementSelectorButtonsChosenBySwitchInEachMode) {
    struct Case {
        int button;
        int active;     // the active action after it
        int count;      // the drawing's actions after it
        int beeps;
        int position;   // the highlight after it
        int firstY;     // action 1's height after it, in thousands
        int secondY;    // action 2's
    };
    const Case cases[] = {
        {102, 1, 2, 0, 104, 1, 2},  // the newest deleted; the highlight on "the next"
        {103, 2, 3, 0, 103, 1, 2},
        {104, 3, 3, 1, 104, 1, 2},  // already the newest
        {105, 1, 3, 0, 105, 1, 2},
        {106, 3, 3, 0, 106, 1, 2},
        {107, 2, 3, 0, 107, 1, 3},  // the newest moved one earlier, the mark with it
        {108, 3, 3, 1, 108, 1, 2},  // nothing after the newest
    };
    for (int mode = 1; mode <= 4; ++mode) {
        freshRun();
        useTestSwitches();
        S.OperatingMode = i16(mode);
        AppFixture::openEnvironment();
        ASSERT_TRUE(env());
        env()->StopScanning();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", button " << c.button);
            redim(S.ActionList, 3);
            S.ActionCount = 3;
            for (int i = 1; i <= 3; ++i) {
                DrawingAction a = twoPoint(KindLine, 1000, 1000 * i, 13000, 1000 * i);
                a.SpessLinea = 1;
                S.ActionList[std::size_t(i)] = a;
            }
            env()->redrawWholeDrawing();
            int beeps = 0;
            auto s = script();
            s.call([] { ChooseElement(); });
            for (int i = 103; i < c.button + (c.button < 103 ? 9 : 0); ++i) {
                if (mode <= 2) s.advance(1000);
                else if (mode == 3) s.space();
                else s.key(Qt::Key_Right);
            }
            s.call([&] {
                auto* w = findForm<QuadroSelectPrimitiva>();
                ASSERT_TRUE(w);
                EXPECT_EQ(w->scanState().ScanPosition, c.button);
                beeps = beepCount();
            });
            s.enter();
            s.call([&, mode] {
                auto* w = findForm<QuadroSelectPrimitiva>();
                ASSERT_TRUE(w);
                EXPECT_EQ(S.ActiveAction, c.active);
                EXPECT_EQ(S.ActionCount, c.count);
                EXPECT_EQ(beepCount(), beeps + c.beeps);
                EXPECT_EQ(w->scanState().ScanPosition, c.position);
                EXPECT_EQ(w->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                EXPECT_EQ(w->activeNumberLabel()->text(), QStringLiteral("%1").arg(c.active, 4, 10, QLatin1Char('0')));
                EXPECT_EQ(S.ActionList[1].YInizio, 1000 * c.firstY);
                EXPECT_EQ(S.ActionList[2].YInizio, 1000 * c.secondY);
                w->Click(QuadroSelectPrimitiva::NoChoiceButton);
            });
            s.run();
            EXPECT_FALSE(findForm<QuadroSelectPrimitiva>());
        }
    }
}

TEST_F(ElementSelectorTest, SelectorMovesDeletesAndRedrawsTheCanvas) {
    open(3);
    // Four lines, each at its own height and in its own colour, and a picture whose file is missing.
    const VbColour colour[] = {colours::Red, colours::Blue, 0x00C000, 0xC000C0};
    std::vector<DrawingAction> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back(coloured(twoPoint(KindLine, 1000, 1000 + 1000 * i, 13000, 1000 + 1000 * i), colour[i], 2));
    DrawingAction missing = coloured(twoPoint(KindImage, 6000, 7000, 9000, 9000), colours::Red);
    missing.NomeFileImmagine = mediaFile("manca.bmp");
    DrawingAction fill = shape(KindFill, 500, 9500, 0, 0);
    fill.FlagPienoVuoto = 2;
    lines.push_back(missing);
    lines.push_back(fill);
    setDrawing(lines);
    env()->redrawWholeDrawing();
    auto yOf = [](int i) { return S.ActionList[i].YInizio; };
    auto label = [] { return selector()->activeNumberLabel()->text(); };
    auto s = script();
    s.call([] { ChooseElement(); });
    s.call([&] {
        ASSERT_TRUE(selector());
        // It covers the screen, its frame on the screen's edges.
        EXPECT_EQ(selector()->geometry(), QRect(0, 0, 1024, 768));
        EXPECT_EQ(S.ActiveAction, 6);
        EXPECT_EQ(label(), "0006");
        EXPECT_EQ(selector()->scanState().ScanPosition, 103);
        EXPECT_EQ(selector()->windowTitle(),
                  "Programma «VELPO»  -  Selezione Elemento  #  COMANDO: « Sposta all'Azione precedente » ");
        EXPECT_EQ(selector()->defaultButton(), selector()->button(103));
        EXPECT_EQ(previewPixel(6000, 8000), colours::Red);  // the missing picture's frame
        EXPECT_EQ(previewPixel(7000, 1000), colours::Red);
        // The selector covers the environment's information label: its caption bar is where
        // the highlighted button is named.
        EXPECT_TRUE(test::captionShows(snapshot(selector(), "element-selector"), selector(),
                                       "Programma «VELPO»  -  Selezione Elemento  #  COMANDO: « Sposta all'Azione "
                                       "precedente » "));
        // At the ends the moves beep and keep the action.
        int beeps = beepCount();
        selector()->Click(104);
        selector()->Click(108);
        EXPECT_EQ(beepCount(), beeps + 2);
        EXPECT_EQ(label(), "0006");
        selector()->Click(105);
        EXPECT_EQ(label(), "0001");
        beeps = beepCount();
        selector()->Click(103);
        selector()->Click(107);
        EXPECT_EQ(beepCount(), beeps + 2);
        EXPECT_EQ(label(), "0001");
        // 108 on action 1 swaps it with action 2; the mark follows it.
        selector()->Click(108);
        EXPECT_EQ(yOf(1), 2000);
        EXPECT_EQ(yOf(2), 1000);
        EXPECT_EQ(label(), "0002");
        EXPECT_EQ(S.ActionList[6].FlagPienoVuoto, 1);  // fills are markers after a move
        EXPECT_EQ(canvasPixel(7000, 1000), colours::Red);
        // 107 brings it back.
        selector()->Click(107);
        EXPECT_EQ(yOf(1), 1000);
        EXPECT_EQ(yOf(2), 2000);
        EXPECT_EQ(label(), "0001");
        // Delete action 2 (the blue line): the others close up.
        selector()->Click(104);
        selector()->Click(102);
        EXPECT_EQ(S.ActionCount, 5);
        EXPECT_EQ(yOf(2), 3000);
        EXPECT_EQ(yOf(3), 4000);
        EXPECT_EQ(label(), "0001");
        EXPECT_EQ(selector()->scanState().ScanPosition, 104);
        EXPECT_EQ(canvasPixel(7000, 2000), colours::LightGrey);  // the background
        EXPECT_EQ(canvasPixel(7000, 4000), 0xC000C0);
        selector()->Click(106);
        EXPECT_EQ(label(), "0005");
        selector()->Click(109);
    });
    s.run();
    EXPECT_EQ(S.ActiveAction, 0);
    EXPECT_EQ(S.ActionCount, 5);  // closing keeps the changes
    EXPECT_EQ(S.UndoCode, 1000000);  // and stores no snapshot
}

TEST_F(ElementSelectorTest, SelectorOnTheOnlyActionDeletesItAndReturnsNothing) {
    open(4);
    setDrawing({twoPoint(KindLine, 0, 0, 100, 100)});
    auto s = script();
    s.call([] { ChooseElement(); });
    s.key(Qt::Key_Left).call([] {  // 103 to 102
        EXPECT_EQ(selector()->scanState().ScanPosition, 102);
    });
    s.enter().call([] {
        EXPECT_EQ(S.ActionCount, 0);
        EXPECT_EQ(selector()->activeNumberLabel()->text(), "0000");
        EXPECT_EQ(selector()->scanState().ScanPosition, 104);
        const int beeps = beepCount();
        selector()->Click(102);
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(S.ActionCount, 0);
    });
    // Up from 104 to 101, then wrap backward past 101 to 109 and forward again.
    s.key(Qt::Key_Up).key(Qt::Key_Up).key(Qt::Key_Up).key(Qt::Key_Up).call([] {
        EXPECT_EQ(selector()->scanState().ScanPosition, 109);
    });
    s.key(Qt::Key_Down).enter();
    s.run();
    EXPECT_EQ(selector(), nullptr);
    EXPECT_EQ(S.ActiveAction, 0);
}

TEST_F(ElementSelectorTest, SelectorScansOnAfterEachButtonInModeOne) {
    useSwitches({.select = 1});
    open(1);
    setDrawing({twoPoint(KindLine, 0, 0, 100, 100), twoPoint(KindLine, 0, 200, 100, 200)});
    auto s = script();
    s.call([] { ChooseElement(); });
    s.call([] { EXPECT_EQ(selector()->scanState().ScanRunning, 1); });
    s.advance(1000).call([] { EXPECT_EQ(selector()->scanState().ScanPosition, 104); });
    s.enter().call([] {  // "next" on the last action: a beep, and the scan goes on
        EXPECT_EQ(S.ActiveAction, 2);
        EXPECT_EQ(selector()->scanState().ScanRunning, 1);
    });
    s.advance(1000).call([] { EXPECT_EQ(selector()->scanState().ScanPosition, 105); });
    s.enter().call([] { EXPECT_EQ(S.ActiveAction, 1); });
    s.advance(1000).advance(1000).advance(1000).advance(1000).call([] {
        EXPECT_EQ(selector()->scanState().ScanPosition, 109);
    });
    s.enter();
    s.run();
    EXPECT_EQ(selector(), nullptr);
    EXPECT_EQ(S.ActiveAction, 0);
}

TEST_F(ElementSelectorTest, SelectorMarksTheActiveActionDottedWithALargeDiscOrADottedFrame) {
    open(3);
    // 1: a red line 3 pixels wide across row 67; 2: a fill; 3 and 4: two-line texts in blue,
    // without and with a spacing of 600 units (40 pixels).
    DrawingAction fill = shape(KindFill, 3000, 5000, 0, 0);
    fill.FlagPienoVuoto = 2;
    fill.ColZona = colours::Yellow;
    fill.ColLinea = colours::Blue;
    auto twoLines = [](int x, int spacing) {
        DrawingAction t = coloured(twoPoint(KindText, x, 6000, x + 3000, 9000), colours::Blue);
        t.Testo = QString("Hi") + CR + "Hi";
        t.NomeFont = "Liberation Sans";
        t.SizeFont = 20;
        t.Corsivo = t.Grassetto = 2;
        t.InterlineaTesto = i16(spacing);
        return t;
    };
    setDrawing({coloured(twoPoint(KindLine, 1000, 1000, 13000, 1000), colours::Red, 3), fill, twoLines(6000, 0),
                twoLines(10000, 600)});
    auto p = [] { return selector()->preview(); };
    auto s = script();
    s.call([] { ChooseElement(); });
    s.call([&] {
        ASSERT_TRUE(selector());
        const int left = p()->pixelColumn(1000), right = p()->pixelColumn(13000), row = p()->pixelRow(1000);
        const int columns = right - left + 1;
        const QRect fillArea(p()->pixelColumn(3000) - 20, p()->pixelRow(5000) - 20, 41, 41);
        const QRect frame4(QPoint(p()->pixelColumn(10000), p()->pixelRow(6000)),
                           QPoint(p()->pixelColumn(13000), p()->pixelRow(9000)));
        // Action 4 active: a dotted black frame around it and nothing else black.
        EXPECT_EQ(S.ActiveAction, 4);
        EXPECT_EQ(previewExtent(colours::Black, p()->persistentImage().rect()), frame4);
        const int frameColumns = previewColumnsWith(colours::Black, frame4.left(), frame4.right(), frame4.top(), frame4.top());
        EXPECT_GT(frameColumns, frame4.width() / 3);
        EXPECT_LT(frameColumns, frame4.width() * 2 / 3);
        // Each text's second line one line height below its first, plus its own spacing.
        const auto plain = previewRunTops(colours::Blue, p()->pixelColumn(6000), p()->pixelColumn(9000));
        const auto spaced = previewRunTops(colours::Blue, frame4.left() + 1, frame4.right() - 1);
        ASSERT_EQ(plain.size(), 2u);
        ASSERT_EQ(spaced.size(), 2u);
        EXPECT_EQ(spaced[0], plain[0]);
        EXPECT_NEAR((spaced[1] - spaced[0]) - (plain[1] - plain[0]), 40, 1);
        // Inactive: the line solid and 3 pixels wide, the fill a disc of radius 50.
        EXPECT_EQ(previewColumnsWith(colours::Red, left, right, row - 3, row + 3), columns);
        EXPECT_EQ(previewExtent(colours::Red, p()->persistentImage().rect()).height(), 3);
        EXPECT_EQ(previewExtent(colours::Blue, fillArea).width(), 8);
        EXPECT_EQ(previewExtent(colours::Yellow, fillArea).width(), 6);
        EXPECT_EQ(previewPixel(3000, 4000), colours::LightGrey);  // never flooded
        // Action 1 active: dotted and 1 pixel wide; no frame now.
        selector()->Click(105);
        const int lineColumns = previewColumnsWith(colours::Red, left, right, row - 3, row + 3);
        EXPECT_GT(lineColumns, columns / 3);
        EXPECT_LT(lineColumns, columns * 2 / 3);
        EXPECT_EQ(previewExtent(colours::Red, p()->persistentImage().rect()).height(), 1);
        EXPECT_TRUE(previewExtent(colours::Black, p()->persistentImage().rect()).isNull());
        // Action 2 active: a disc of radius 150, 20 pixels across.
        selector()->Click(104);
        EXPECT_NEAR(previewExtent(colours::Blue, fillArea).width(), 20, 1);
        EXPECT_NEAR(previewExtent(colours::Blue, fillArea).height(), 20, 1);
        EXPECT_EQ(previewPixel(3000, 4000), colours::LightGrey);
        selector()->Click(109);
    });
    s.run();
}

TEST_F(ElementSelectorTest, DeletingAnActionTurnsTheDrawingsFillsIntoDiscs) {
    open(3);
    // An empty rectangle flooded inside, and a line: deleting the line, the first action after
    // the opening moves nothing, yet the fill becomes its marker on the canvas too.
    DrawingAction box = coloured(twoPoint(KindRectangle, 2000, 2000, 6000, 6000), colours::Blue);
    box.FlagPienoVuoto = 1;
    DrawingAction fill = shape(KindFill, 4000, 4000, 0, 0);
    fill.FlagPienoVuoto = 2;
    fill.ColZona = colours::Yellow;
    setDrawing({box, fill, coloured(twoPoint(KindLine, 8000, 1000, 12000, 1000), colours::Red)});
    env()->redrawWholeDrawing();
    ASSERT_EQ(canvasPixel(3000, 3000), colours::Yellow);
    auto s = script();
    s.call([] { ChooseElement(); });
    s.call([] {
        EXPECT_EQ(S.ActiveAction, 3);
        selector()->Click(102);
        ASSERT_EQ(S.ActionCount, 2);
        EXPECT_EQ(S.ActionList[2].TipoAzione, KindFill);
        EXPECT_EQ(S.ActionList[2].FlagPienoVuoto, 1);
        EXPECT_EQ(canvasPixel(4000, 4000), colours::Yellow);
        EXPECT_EQ(canvasPixel(3000, 3000), colours::LightGrey);
        EXPECT_EQ(canvasPixel(10000, 1000), colours::LightGrey);  // the background
        selector()->Click(109);
    });
    s.run();
}

TEST_F(ElementSelectorTest, SelectorButtonsTheirNamesPicturesAndPlaces) {
    open(3);
    useSwitches({.select = 1});
    setDrawing({twoPoint(KindLine, 0, 0, 100, 100)});
    struct Row {
        int index;
        const char* description;
        const char* picture;
        int left;  // pixels
    };
    const Row rows[] = {
        {101, "Rende Attiva l'Azione evidenziata", "select-make-active", 332},
        {102, "Elimina l'Azione evidenziata", "select-delete", 395},
        {103, "Sposta all'Azione precedente", "select-previous", 458},
        {104, "Sposta all'Azione successiva", "select-next", 521},
        {105, "Sposta alla Prima Azione", "select-first", 584},
        {106, "Sposta all'Ultima Azione", "select-last", 647},
        {107, "Sposta l'Azione alla posizione precedente", "select-move-earlier", 709},
        {108, "Sposta l'Azione alla posizione successiva", "select-move-later", 771},
        {109, "Chiudi", "select-close", 833},
    };
    EXPECT_EQ(QuadroSelectPrimitiva::description(100), QString());
    EXPECT_EQ(QuadroSelectPrimitiva::description(110), QString());
    auto s = script();
    s.call([] { ChooseElement(); }).call([&] {
        auto* w = selector();
        ASSERT_TRUE(w);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.index);
            EXPECT_EQ(QuadroSelectPrimitiva::description(r.index), QString::fromUtf8(r.description));
            EXPECT_EQ(w->button(r.index)->picturePath(), QStringLiteral(":/pictures/%1.svg").arg(r.picture));
            EXPECT_EQ(w->button(r.index)->geometry(), QRect(r.left, 683, 47, 44));
            EXPECT_EQ(w->frame(r.index)->geometry(), QRect(r.left - 3, 680, 53, 50));
            EXPECT_TRUE(w->button(r.index)->caption().isEmpty());
        }
        EXPECT_EQ(w->selectorTitle(), "Programma «VELPO»  -  Selezione Elemento");
        EXPECT_EQ(w->backColour(), colours::LightGrey);
        EXPECT_EQ(w->preview()->geometry(), twipsRect(563, 0, 14144, 10000));
        EXPECT_EQ(w->preview()->backColour(), colours::LightGrey);
        auto* number = w->activeNumberLabel();
        EXPECT_EQ(number->geometry(), QRect(239, 693, 62, 27));
        EXPECT_EQ(fromQColor(number->palette().color(QPalette::Window)), colours::Yellow);
        EXPECT_EQ(fromQColor(number->palette().color(QPalette::WindowText)), colours::Black);
        EXPECT_TRUE(number->autoFillBackground());
        EXPECT_EQ(number->frameShape(), QFrame::Box);
        EXPECT_EQ(number->alignment(), Qt::AlignCenter);
        EXPECT_EQ(number->text(), "0001");
        // The caption beside the number: the other label on the number's row.
        QLabel* caption = nullptr;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l != number && l->y() == 693) caption = l;
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text(), "Numero Azione Attiva:");
        EXPECT_EQ(caption->geometry(), QRect(38, 693, 199, 24));
        EXPECT_EQ(caption->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        EXPECT_FALSE(caption->autoFillBackground());
        EXPECT_EQ(fromQColor(caption->palette().color(QPalette::WindowText)), colours::Black);
    });
    // Space walks the cursor over the nine buttons in index order, and wraps; the caption names
    // each one and the marked button is the one under the cursor.
    for (int k = 0; k < 10; ++k) {
        const Row& r = rows[(2 + k) % 9];
        s.call([&r] {
            SCOPED_TRACE(r.index);
            ASSERT_TRUE(selector());
            EXPECT_EQ(selector()->scanState().ScanPosition, r.index);
            EXPECT_EQ(selector()->windowTitle(), QStringLiteral("Programma «VELPO»  -  Selezione Elemento  #  COMANDO: « ") +
                                                    QString::fromUtf8(r.description) + QStringLiteral(" » "));
            EXPECT_EQ(selector()->defaultButton(), selector()->button(r.index));
        });
        s.space();
    }
    s.call([] { EXPECT_EQ(selector()->scanState().ScanPosition, 104); });
    s.call([] { selector()->Click(109); }).run();
}

TEST_F(ElementSelectorTest, SelectorButtonsMoveTheMarkAndTheActions) {
    open(3);
    std::vector<DrawingAction> four;
    for (int i = 1; i <= 4; ++i) four.push_back(twoPoint(KindLine, 1000, 1000 * i, 13000, 1000 * i));
    setDrawing(four);
    struct Step {
        int button;
        int active;
        int beeps;
        std::vector<int> order;  // the actions by their original number
    };
    const Step steps[] = {
        {103, 3, 0, {1, 2, 3, 4}},
        {103, 2, 0, {1, 2, 3, 4}},
        {104, 3, 0, {1, 2, 3, 4}},
        {105, 1, 0, {1, 2, 3, 4}},
        {103, 1, 1, {1, 2, 3, 4}},
        {106, 4, 0, {1, 2, 3, 4}},
        {104, 4, 1, {1, 2, 3, 4}},
        {107, 3, 0, {1, 2, 4, 3}},
        {107, 2, 0, {1, 4, 2, 3}},
        {108, 3, 0, {1, 2, 4, 3}},
        {108, 4, 0, {1, 2, 3, 4}},
        {108, 4, 1, {1, 2, 3, 4}},
        {105, 1, 0, {1, 2, 3, 4}},
        {107, 1, 1, {1, 2, 3, 4}},
        {106, 4, 0, {1, 2, 3, 4}},
        {102, 1, 0, {1, 2, 3}},  // the last one deleted; the mark goes to the first
        {104, 2, 0, {1, 2, 3}},
        {102, 1, 0, {1, 3}},
    };
    int answer = -1;
    auto s = script();
    s.call([&] { answer = ChooseElement(); }).call([&] {
        ASSERT_TRUE(selector());
        for (const Step& st : steps) {
            SCOPED_TRACE(testing::Message() << "button " << st.button << " to " << st.active);
            const int beeps = beepCount();
            selector()->Click(st.button);
            EXPECT_EQ(beepCount() - beeps, st.beeps);
            EXPECT_EQ(S.ActiveAction, st.active);
            EXPECT_EQ(selector()->activeNumberLabel()->text(), QStringLiteral("000%1").arg(st.active));
            ASSERT_EQ(S.ActionCount, i32(st.order.size()));
            for (std::size_t i = 0; i < st.order.size(); ++i) EXPECT_EQ(S.ActionList[i + 1].YInizio, 1000 * st.order[i]) << i;
            EXPECT_EQ(selector()->scanState().ScanRunning, 0);  // no scan restarts in mode 3
        }
        selector()->Click(104);
        selector()->Click(101);
    });
    s.run();
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(S.ActiveAction, 2);
    EXPECT_EQ(selector(), nullptr);
    // The selected action is taken for editing again: the command 121 path.
    EXPECT_EQ(S.ActionList[2].YInizio, 3000);
}

TEST_F(ElementSelectorTest, SelectorKeysInEachMode) {
    const std::vector<DrawingAction> two = {twoPoint(KindLine, 0, 0, 100, 100), twoPoint(KindLine, 0, 200, 100, 200)};
    // Mode 3 with Enter as the scan switch: Enter moves, Space selects.
    useSwitches({.select = 2});
    open(3);
    setDrawing(two);
    auto s = script();
    s.call([] { ChooseElement(); })
        .enter()
        .call([] {
            EXPECT_EQ(selector()->scanState().ScanPosition, 104);
            EXPECT_EQ(S.ActiveAction, 2);
        })
        .key(Qt::Key_Escape)
        .key(Qt::Key_Right)
        .key(Qt::Key_F12)
        .call([] {
            ASSERT_TRUE(selector());
            EXPECT_EQ(selector()->scanState().ScanPosition, 104);
            EXPECT_EQ(S.OperatingMode, 3);
        })
        .space()  // 104 on the last action: a beep
        .enter()
        .enter()  // 106
        .enter()
        .enter()
        .enter()  // 109
        .call([] { EXPECT_EQ(selector()->scanState().ScanPosition, 109); })
        .space()
        .run();
    EXPECT_EQ(selector(), nullptr);
    EXPECT_EQ(S.ActiveAction, 0);
    // Mode 2: the scan runs by itself, restarts after a button and the scan switch reverses it.
    Form::unloadAll();
    useSwitches({.select = 1, .inversion = 1});
    open(2);
    setDrawing(two);
    auto t = script();
    t.call([] { ChooseElement(); })
        .call([] { EXPECT_EQ(selector()->scanState().ScanRunning, 1); })
        .enter()  // 103: the first action
        .call([] {
            EXPECT_EQ(S.ActiveAction, 1);
            EXPECT_EQ(selector()->scanState().ScanRunning, 1);
        })
        .space()  // backward
        .advance(1000)
        .call([] { EXPECT_EQ(selector()->scanState().ScanPosition, 102); })
        .advance(1000)
        .advance(1000)
        .call([] { EXPECT_EQ(selector()->scanState().ScanPosition, 109); })
        .enter()
        .run();
    EXPECT_EQ(selector(), nullptr);
    EXPECT_EQ(S.ActiveAction, 0);
    EXPECT_EQ(S.ActionCount, 2);
}

// Filled shapes show their zone colour, empty ones none; a picture shows itself; an action of
// width 0 is drawn with the width that the action before it left.
TEST_F(ElementSelectorTest, SelectorPreviewFillsOnlyFilledShapesAndCarriesTheLastWidth) {
    open(3);
    const QString green = root() + "/green.png";
    QImage g(4, 4, QImage::Format_RGB32);
    g.fill(Qt::green);
    ASSERT_TRUE(g.save(green));
    auto zone = [](DrawingAction a, int flag) {
        a.ColLinea = colours::Blue;
        a.ColZona = colours::Yellow;
        a.FlagPienoVuoto = flag;
        a.SpessLinea = 1;
        return a;
    };
    DrawingAction picture = coloured(twoPoint(KindImage, 1000, 5000, 3000, 7000), colours::Red);
    picture.NomeFileImmagine = green;
    setDrawing({
        zone(twoPoint(KindRectangle, 1000, 1000, 3000, 3000), 2),
        zone(twoPoint(KindRectangle, 4000, 1000, 6000, 3000), 1),
        zone(shape(KindEllipse, 8000, 2000, 800, 800), 2),
        zone(shape(KindEllipse, 11000, 2000, 800, 800), 1),
        picture,
        coloured(twoPoint(KindLine, 1000, 8500, 13000, 8500), colours::Red, 5),
        coloured(twoPoint(KindLine, 1000, 9500, 13000, 9500), 0xC000C0, 0),
        shape(KindFill, 13500, 500, 0, 0),  // the active one
    });
    auto s = script();
    s.call([] { ChooseElement(); });
    s.call([] {
        ASSERT_TRUE(selector());
        EXPECT_EQ(previewPixel(2000, 2000), colours::Yellow);
        EXPECT_EQ(previewPixel(1000, 2000), colours::Blue);
        EXPECT_EQ(previewPixel(5000, 2000), colours::LightGrey);
        EXPECT_EQ(previewPixel(4000, 2000), colours::Blue);
        EXPECT_EQ(previewPixel(8000, 2000), colours::Yellow);
        EXPECT_EQ(previewPixel(11000, 2000), colours::LightGrey);
        EXPECT_EQ(previewPixel(2000, 6000), 0x00FF00);
        const PictureSurface* p = selector()->preview();
        const int w = p->persistentImage().width();
        EXPECT_EQ(previewExtent(colours::Red, QRect(0, p->pixelRow(8500) - 10, w, 21)).height(), 5);
        EXPECT_EQ(previewExtent(0xC000C0, QRect(0, p->pixelRow(9500) - 10, w, 21)).height(), 5);
        selector()->Click(109);
    });
    s.run();
}
