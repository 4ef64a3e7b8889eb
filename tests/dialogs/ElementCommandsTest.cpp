// The element commands: take an element (121), duplicate the last (122), show the last object
// again (125), write a text (128) and import a picture (129).
#include "archive/ActionStore.h"
#include "archive/FolderCreation.h"
#include "dialogs/ElementCommandsFixture.h"

#include <set>

// The tests get their own suite name; everything is set up by ElementCommandsFixture. Its
// direction chooser answers 5 and counts its calls in directionAsked, and it installs the fake
// text writer and list chooser.
class ElementCommandsTest : public ElementCommandsFixture {};

// ---- Refusals

TEST_F(ElementCommandsTest, RefusalsBeepChangeNothingAndTheScanGoesOn) {
    // Each state is one condition under which the command in the case must refuse: an empty
    // drawing, an element or object in progress, a fill as the last action, no object ever made,
    // no text writer, or no list chooser.
    enum State { Empty, Element, Object, LastIsFill, NoObjectEver, NoWriter, NoChooser };
    struct Case {
        int index;
        State state;
    };
    const Case cases[] = {
        {121, Empty}, {121, Element}, {121, Object},
        {122, Empty}, {122, Element}, {122, Object}, {122, LastIsFill},
        {125, Object}, {125, NoObjectEver},
        {128, Element}, {128, Object}, {128, NoWriter},
        {129, Element}, {129, Object}, {129, NoChooser},
    };
    // Mode 1, so the scan runs by itself and a refusal can be seen to let it go on.
    open(1);
    for (const Case& c : cases) {
        // Every case starts from the same base: one line in the drawing, the same line as the last
        // object, nothing in progress and both fakes installed. Only the state in the case
        // differs.
        S.ElementButton = S.ModifyButton = S.ObjectMode = 0;
        env()->frame(101)->hide();
        frameDialogs().showTextWriter = fakeTextWriter;
        registerListChooser(fakeListChooser);
        setDrawing({twoPoint(KindLine, 100, 100, 200, 200)});
        S.ActiveObjectActionCount = 1;
        redim(S.ActiveObjectActions, 1);
        S.ActiveObjectActions[1] = S.ActionList[1];
        switch (c.state) {
        case Empty: setDrawing({}); break;
        // Pressing 101 starts a line, which is then in progress.
        case Element: env()->TastoDisegno_Click(101); break;
        case Object: S.ObjectMode = 1; break;
        case LastIsFill: setDrawing({twoPoint(KindLine, 100, 100, 200, 200), shape(KindFill, 50, 50, 0, 0)}); break;
        case NoObjectEver:
            S.ActiveObjectActionCount = 0;
            redim(S.ActiveObjectActions, 0);
            break;
        case NoWriter: frameDialogs().showTextWriter = nullptr; break;
        case NoChooser: registerListChooser(nullptr); break;
        }
        // Everything the command could touch is copied first, so any change shows up in the checks
        // below.
        const DrawingAction element = env()->fields().NewElement;
        const ActionArray drawing = S.ActionList, object = S.ActiveObjectActions;
        const int elementButton = S.ElementButton, objectMode = S.ObjectMode, beeps = beepCount();
        // The scan is stopped first, so ScanRunning being 1 afterwards proves the refusal
        // restarted it.
        env()->StopScanning();
        env()->TastoDisegno_Click(c.index);
        // Exactly one beep: the refusal beeps once and stops there.
        EXPECT_EQ(beepCount(), beeps + 1) << c.index << " in state " << c.state;
        EXPECT_EQ(S.ElementButton, elementButton) << c.index << " in state " << c.state;
        EXPECT_EQ(S.ObjectMode, objectMode);
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(env()->fields().NewElement, element);
        EXPECT_EQ(S.ActionList, drawing);
        EXPECT_EQ(S.ActiveObjectActions, object);
        EXPECT_EQ(env()->scanState().ScanRunning, 1) << c.index << " in state " << c.state;
        EXPECT_EQ(g_writer.calls, 0);
        // Neither fake was reached, so the refusal came before any dialog opened.
        EXPECT_EQ(g_list.calls, 0);
        EXPECT_EQ(findForm<QuadroSelectPrimitiva>(), nullptr);
    }
}

// ---- 121: take an element for editing again

TEST_F(ElementCommandsTest, TakenElementIsEditedInPlaceAndReplacedByTheCommit) {
    // Mode 3 draws a red line, a blue rectangle of width 4 and a yellow fill.
    open(3);
    threeActions();
    const ActionArray drawing = S.ActionList;
    const DrawingAction original = S.ActionList[2];
    // (2000, 3000) lies on the rectangle's left edge, so it starts out blue.
    ASSERT_EQ(canvasPixel(2000, 3000), colours::Blue);
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(121); })
        .call([] {
            ASSERT_TRUE(selector());
            // The selector opens on the last action.
            EXPECT_EQ(selector()->activeNumberLabel()->text(), "0003");
            selector()->Click(103);  // back to the rectangle
            EXPECT_EQ(selector()->activeNumberLabel()->text(), "0002");
            // 101 takes the action the selector stands on.
            selector()->Click(101);
        })
        .run();
    const auto& f = env()->fields();
    // The rectangle goes back to the rectangle command, with the cursor on it and a magenta frame.
    EXPECT_EQ(S.ElementButton, 103);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ReEditFlag, 1);
    // ReEditedAction names the slot the commit will write back to.
    EXPECT_EQ(f.ReEditedAction, 2);
    DrawingAction expected = original;
    // The element under edit is drawn at width 1; only the copy in the drawing keeps 4.
    expected.SpessLinea = 1;
    EXPECT_EQ(f.NewElement, expected);
    EXPECT_EQ(S.ActionList[2], original);  // the drawing keeps the element's own width
    EXPECT_EQ(S.ActionList[3].FlagPienoVuoto, 1);  // fills are markers from now on
    EXPECT_EQ(env()->scanState().ScanPosition, 103);
    EXPECT_EQ(frameColourAt(103), colours::Magenta);
    // The committed drawing shows without it; the preview shows it dotted on top.
    EXPECT_EQ(canvasPixel(2000, 3000), colours::LightGrey);  // the background
    EXPECT_EQ(canvasPixel(7000, 500), colours::Red);
    // The element in progress is on the temporary layer, not in the committed picture.
    EXPECT_TRUE(env()->canvas()->hasTemporary());

    // Committing with a new end replaces action 2 in place and leaves the count at 3.
    env()->fields().NewElement.XFine = 5000;
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ActionCount, 3);
    EXPECT_EQ(S.ActionList[2].TipoAzione, KindRectangle);
    EXPECT_EQ(S.ActionList[2].XFine, 5000);
    EXPECT_EQ(S.ActionList[1], drawing[1]);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(f.ReEditedAction, 0);
    EXPECT_EQ(S.UndoCode, 1000001);
    // The next new element is appended again.
    S.LineColour = colours::Green;  // found on the canvas by its colour below
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    // After the re-edit is committed, a new line goes to the end of the drawing again.
    ASSERT_EQ(S.ActionCount, 4);

    // The last element, where the selector opens: the usual correction. The commit puts it back
    // in its own place, and the next new element comes after it.
    const DrawingAction line = S.ActionList[4];
    ASSERT_EQ(line.TipoAzione, KindLine);
    script()
        .call([] { env()->TastoDisegno_Click(121); })
        .call([] {
            ASSERT_TRUE(selector());
            // The selector now opens on the new line, the fourth action.
            EXPECT_EQ(selector()->activeNumberLabel()->text(), "0004");
            selector()->Click(101);
        })
        .run();
    EXPECT_EQ(S.ElementButton, 101);
    EXPECT_EQ(f.ReEditedAction, 4);
    env()->fields().NewElement.YInizio = env()->fields().NewElement.YFine = 8000;  // moved down
    env()->TastoDisegno_Click(117);
    // Still four actions: the moved line took back its own slot.
    ASSERT_EQ(S.ActionCount, 4);
    DrawingAction moved = line;
    moved.YInizio = moved.YFine = 8000;
    EXPECT_EQ(S.ActionList[4], moved);
    EXPECT_EQ(f.ReEditedAction, 0);
    EXPECT_EQ(S.UndoCode, 1000003);
    S.LineColour = colours::Black;
    env()->TastoDisegno_Click(103);
    env()->TastoDisegno_Click(117);
    // The rectangle drawn next is appended as the fifth action, and the line stays fourth.
    ASSERT_EQ(S.ActionCount, 5);
    EXPECT_EQ(S.ActionList[4], moved);
    EXPECT_EQ(S.ActionList[5].TipoAzione, KindRectangle);
    // On the canvas the line stands only where it was moved to: level, two pixels wide.
    const QImage& canvas = env()->canvas()->persistentImage();
    // Every row holding green is collected. The line's first place must hold none, or the old copy
    // would still be on the canvas.
    std::set<int> rows;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (fromArgb32(canvas.pixel(x, y)) == colours::Green) rows.insert(y);
    const int row = env()->canvas()->pixelRow(8000);
    EXPECT_EQ(S.ActionList[4].SpessLinea, 2);
    // A width of 2 covers exactly two rows: the row of 8000 and the one below.
    EXPECT_EQ(rows, (std::set<int>{row, row + 1}));
    // Saved, the stored rows are the drawing's five, the line in its own place.
    g_writer.answer = {QStringLiteral("Casa")};
    ASSERT_TRUE(QDir().mkpath(drawingFolderDirectory(S.ActiveFolderName)));  // as Cartelle makes it
    script()
        .call([] { env()->TastoDisegno_Click(131); })
        .enter()  // S I
        .call([] { EXPECT_TRUE(S.MessageText.startsWith("Il Disegno è stato correttamente salvato")); })
        .enter()
        .run();
    ASSERT_EQ(S.ActiveDrawingName, "Casa");
    const ActionArray stored = readActions(*S.DrawingsDatabase, "AzioniDisegni", "CodiceDisegno", S.ActiveDrawingCode);
    // Arrays are indexed from 1, so five actions make a size of 6.
    ASSERT_EQ(stored.size(), 6u);
    for (std::size_t i = 1; i <= 5; ++i) EXPECT_EQ(stored[i], S.ActionList[i]) << i;
}

TEST_F(ElementCommandsTest, CancelLeavesTheTakenElementAndChiudiChangesNothing) {
    open(3);
    threeActions();
    const ActionArray drawing = S.ActionList;
    // Chiudi: no choice, no beep, nothing changes.
    const int beeps = beepCount();
    // 109 is "Chiudi" in the selector.
    script().call([] { env()->TastoDisegno_Click(121); }).call([] { selector()->Click(109); }).run();
    // Closing the selector is not a refusal, so there is no beep.
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_EQ(S.ActiveAction, 0);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(S.ActionList, drawing);

    // The rectangle is taken again, this time to be cancelled.
    script().call([] { env()->TastoDisegno_Click(121); }).call([] { selector()->Click(103); selector()->Click(101); }).run();
    ASSERT_EQ(S.ElementButton, 103);
    // 118 cancels the element in progress.
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(env()->fields().ReEditedAction, 0);
    EXPECT_EQ(S.ActionCount, 3);
    EXPECT_EQ(S.ActionList[2], drawing[2]);
    // The cancel draws the taken rectangle back at width 4.
    EXPECT_EQ(canvasPixel(2000, 3000), colours::Blue);  // back in the picture, at its own width
    // A new element after the cancel is appended.
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.ActionCount, 4);
    // The new element is appended as the fourth action, and action 2 is left as it was.
    EXPECT_EQ(S.ActionList[2], drawing[2]);
}

TEST_F(ElementCommandsTest, TakenFillTextAndPictureMoveAtOnce) {
    open(3);
    DrawingAction text = twoPoint(KindText, 1000, 1000, 3000, 1500);
    text.Testo = QStringLiteral("UNO") + CR + QStringLiteral("DUE");
    text.NomeFont = "Times New Roman";
    text.SizeFont = 12;
    DrawingAction picture = twoPoint(KindImage, 6000, 6000, 7000, 7000);
    picture.NomeFileImmagine = mediaFile("manca.bmp");  // missing: shown as its frame
    setDrawing({twoPoint(KindLine, 0, 0, 100, 100), shape(KindFill, 3000, 4000, 0, 0), text, picture});
    struct Case {
        int action, element, modify;
    };
    // Each case is {action, command it goes to, modify command}. The fill goes to 114 for both.
    // The text and the picture go to their own commands with 113 as the modify command, which asks
    // the direction chooser.
    const Case cases[] = {{2, 114, 114}, {3, 128, 113}, {4, 129, 113}};
    for (const Case& c : cases) {
        directionAsked = 0;
        script()
            .call([] { env()->TastoDisegno_Click(121); })
            .call([&c] {
                selector()->Click(105);
                // 105 moves to the first action and each 104 one further, so 101 takes action
                // c.action.
                for (int i = 1; i < c.action; ++i) selector()->Click(104);
                selector()->Click(101);
            })
            .run();
        EXPECT_EQ(S.ElementButton, c.element) << c.action;
        EXPECT_EQ(S.ModifyButton, c.modify) << c.action;
        // The fake chooser is asked exactly once for each kind in these cases.
        EXPECT_EQ(directionAsked, 1) << c.action;
        EXPECT_EQ(S.ReEditFlag, 1);
        if (c.modify == 113) {
            EXPECT_EQ(env()->scanState().ScanPosition, 113);
            EXPECT_EQ(frameColourAt(113), colours::Red);
            // In a move, the modify command 113 has a red frame and the element's own command a
            // blue one.
            EXPECT_EQ(frameColourAt(c.element), colours::Blue);
        }
        if (c.element == 114) {
            EXPECT_TRUE(env()->crosshairVisible());
            EXPECT_EQ(env()->crosshairPlace(), QPointF(2770, 3770));
        }
        if (c.element == 128) {
            ASSERT_EQ(S.TextLineCount, 2);
            // The text is split at each carriage return, and the return stays at the end of its
            // line.
            EXPECT_EQ(S.TextLines[1], QStringLiteral("UNO") + CR);
            EXPECT_EQ(S.TextLines[2], "DUE");
        }
        env()->TastoDisegno_Click(118);
        EXPECT_EQ(S.ElementButton, 0);
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_FALSE(env()->crosshairVisible());
    }
    // Each cancel left the drawing's four actions in place.
    EXPECT_EQ(S.ActionCount, 4);
}

TEST_F(ElementCommandsTest, TakenTextGetsANewWordingThatTheCommitPutsInItsPlace) {
    open(3);
    DrawingAction text = twoPoint(KindText, 1000, 1000, 3000, 1500);
    text.Testo = QStringLiteral("VECCHIO");
    text.NomeFont = "Times New Roman";
    text.SizeFont = 12;
    // The text comes first, so the commit can be seen to replace action 1 and not append.
    setDrawing({text, twoPoint(KindLine, 0, 0, 100, 100)});
    script()
        .call([] { env()->TastoDisegno_Click(121); })
        .call([] { selector()->Click(105); selector()->Click(101); })
        .run();
    ASSERT_EQ(S.ElementButton, 128);
    // The writer closed without a text keeps the waiting text's lines.
    g_writer.answer = {};
    env()->TastoDisegno_Click(128);
    // The writer ran once, but with no answer the taken text's one line is kept.
    EXPECT_EQ(g_writer.calls, 1);
    EXPECT_EQ(g_writer.sawCount, 1);  // the writer starts from the taken text
    ASSERT_EQ(S.TextLineCount, 1);
    EXPECT_EQ(S.TextLines[1], "VECCHIO");
    EXPECT_EQ(S.ReEditFlag, 1);
    g_writer.answer = {QStringLiteral("NUOVO") + CR, QStringLiteral("TESTO")};
    env()->TastoDisegno_Click(128);
    // ReEditFlag drops with the new wording, but ReEditedAction keeps slot 1, so the commit still
    // writes there.
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(env()->fields().ReEditedAction, 1);
    EXPECT_EQ(env()->fields().NewElement.Testo, QStringLiteral("NUOVO") + CR + QStringLiteral("TESTO"));
    env()->TastoDisegno_Click(117);
    // Replaced in place: two actions, the line still second.
    ASSERT_EQ(S.ActionCount, 2);
    EXPECT_EQ(S.ActionList[1].Testo, QStringLiteral("NUOVO") + CR + QStringLiteral("TESTO"));
    EXPECT_EQ(S.ActionList[2].TipoAzione, KindLine);
}

// ---- 122: duplicate the last element

TEST_F(ElementCommandsTest, DuplicateOffsetsTheCopyByItsKind) {
    open(3);
    DrawingAction arc = coloured(shape(KindArc, 5000, 5000, 2000, 1000, 0.5f, 2.5f), colours::Red, 4);
    DrawingAction text = twoPoint(KindText, 1000, 1000, 3000, 1500);
    text.Testo = QStringLiteral("COPIA") + CR + QStringLiteral("MIA");
    text.NomeFont = "Times New Roman";
    text.SizeFont = 12;
    struct Case {
        DrawingAction last;
        int element;
        DrawingAction expected;
    };
    DrawingAction arcCopy = arc;
    // The arc copy moves only its centre, 5000 to 5100, and is drawn at width 1.
    arcCopy.XCentro = 5100, arcCopy.YCentro = 5100, arcCopy.SpessLinea = 1;
    DrawingAction textCopy = text;
    // The text copy moves both corners by 100.
    textCopy.XInizio = 1100, textCopy.YInizio = 1100, textCopy.XFine = 3100, textCopy.YFine = 1600;
    textCopy.SpessLinea = 1;
    const Case cases[] = {{arc, 102, arcCopy}, {text, 128, textCopy}};
    for (const Case& c : cases) {
        setDrawing({twoPoint(KindLine, 0, 0, 10, 10), c.last});
        // Lines are cleared first, so the check after the loop shows they came from the duplicated
        // text.
        S.TextLineCount = 0;
        env()->TastoDisegno_Click(122);
        EXPECT_EQ(S.ElementButton, c.element);
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(env()->fields().NewElement, c.expected);
        EXPECT_EQ(env()->scanState().ScanPosition, c.element);
        EXPECT_EQ(frameColourAt(c.element), colours::Magenta);
        EXPECT_TRUE(env()->canvas()->hasTemporary());
        env()->TastoDisegno_Click(117);
        // The duplicate is appended after the original, which stays as it was.
        EXPECT_EQ(S.ActionCount, 3);  // appended
        EXPECT_EQ(S.ActionList[2], c.last);
    }
    // The text's lines are those of the duplicated text, ready for preview and commit.
    ASSERT_EQ(S.TextLineCount, 2);
    // "COPIA" keeps its carriage return as the first of two lines.
    EXPECT_EQ(S.TextLines[1], QStringLiteral("COPIA") + CR);
}

// ---- 125: draw the last object again

TEST_F(ElementCommandsTest, LastObjectIsShownAgainOffsetAndCommittedAsACopy) {
    open(3);
    DrawingAction picture = twoPoint(KindImage, 1000, 1000, 2000, 2000);
    picture.NomeFileImmagine = mediaFile("Casa.bmp");
    setDrawing({twoPoint(KindLine, 100, 100, 300, 300), shape(KindEllipse, 600, 600, 100, 100), picture,
                twoPoint(KindLine, 9000, 9000, 9500, 9500)});
    // Select the first three actions and commit them as an object in move mode.
    S.ObjectCopyOrMove = 2;
    env()->TastoDisegno_Click(120);
    auto& r = env()->fields().NewElement;
    // A rectangle from 0 to 2500 holds the first three actions; the fourth, at 9000, lies outside
    // it.
    r.XInizio = 0, r.YInizio = 0, r.XFine = 2500, r.YFine = 2500;
    // The first commit gathers the selection as the object, and the second commits the move.
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ActiveObjectActionCount, 3);
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ObjectMode, 0);
    // Three removed and three appended leave four.
    ASSERT_EQ(S.ActionCount, 4);  // moved: three removed, three appended

    env()->TastoDisegno_Click(125);
    EXPECT_EQ(S.ObjectMode, 1);
    // Each action of the object moves by 100: the line's corners 100 to 200, the ellipse's centre
    // 600 to 700 and the picture's corner 1000 to 1100.
    EXPECT_EQ(S.ActiveObjectActions[1], twoPoint(KindLine, 200, 200, 400, 400));
    EXPECT_FLOAT_EQ(S.ActiveObjectActions[2].XCentro, 700);
    EXPECT_FLOAT_EQ(S.ActiveObjectActions[2].RaggioOriz, 100);
    EXPECT_EQ(S.ActiveObjectActions[3].XInizio, 1100);
    EXPECT_EQ(S.ActiveObjectActions[3].YFine, 2100);
    EXPECT_EQ(env()->fields().Selection.SelectedActionCount, 0);
    // The resize anchor moved with the object.
    EXPECT_EQ(S.SavedBoundsMinX, 200);
    EXPECT_EQ(S.SavedBoundsMaxY, 2100);
    const int beeps = beepCount();
    // With the object already shown, a second 125 is refused.
    env()->TastoDisegno_Click(125);
    EXPECT_EQ(beepCount(), beeps + 1);
    // Committed in move mode it deletes nothing: a further copy.
    env()->TastoDisegno_Click(117);
    // 4 + 3 = 7: in move mode this commit deletes nothing, and the copy starts at slot 5.
    EXPECT_EQ(S.ActionCount, 7);
    EXPECT_EQ(S.ActionList[5], twoPoint(KindLine, 200, 200, 400, 400));
}

// ---- 128: text

TEST_F(ElementCommandsTest, TextFromTheWriterIsCentredInABoxOfItsOwnFont) {
    open(3);
    auto box = [] {
        const auto& e = env()->fields().NewElement;
        return QSize(e.XFine - e.XInizio, e.YFine - e.YInizio);
    };
    // One line, ended by the writer's carriage return: one line height.
    g_writer.answer = {QStringLiteral("AB") + CR};
    env()->TastoDisegno_Click(128);
    ASSERT_EQ(S.ElementButton, 128);
    const QSize one = box();
    env()->TastoDisegno_Click(118);

    S.FontName = "Liberation Sans";
    S.FontBold = 1;
    S.FontItalic = 2;
    S.FontSize = 24;
    g_writer.answer = {QStringLiteral("AB") + CR, QStringLiteral("CDEF")};
    env()->TastoDisegno_Click(128);
    EXPECT_EQ(g_writer.calls, 2);
    // A new text starts the writer empty, unlike a taken text, where the writer saw its one line.
    EXPECT_EQ(g_writer.sawCount, 0);
    EXPECT_EQ(g_writer.sawMaxLength, 0);
    const DrawingAction& e = env()->fields().NewElement;
    EXPECT_EQ(e.TipoAzione, KindText);
    EXPECT_EQ(e.Testo, QStringLiteral("AB") + CR + QStringLiteral("CDEF"));
    EXPECT_EQ(e.NomeFont, "Liberation Sans");
    EXPECT_EQ(e.SizeFont, 24);
    EXPECT_EQ(e.Grassetto, 1);
    EXPECT_EQ(e.Corsivo, 2);
    EXPECT_EQ(e.InterlineaTesto, 18);
    EXPECT_EQ(e.SpessLinea, 1);
    EXPECT_EQ(e.ColLinea, 0);
    // Twice the size and two lines: about four times one line of 12 points high.
    const QSize two = box();
    EXPECT_NEAR(two.height(), 4 * one.height(), 4 * 15 + 2);
    EXPECT_GT(two.width(), 2 * one.width());
    // Centred on the canvas.
    EXPECT_EQ(e.XInizio, 7072 - two.width() / 2);
    EXPECT_EQ(e.YInizio, 5000 - two.height() / 2);
    snapshot(env(), "text-in-progress");
    EXPECT_TRUE(env()->canvas()->hasTemporary());  // the text in progress is shown before the chooser asks
    EXPECT_EQ(S.ElementButton, 128);
    // A new text goes straight into a move: 113 red, 128 blue, with the cursor on 113.
    EXPECT_EQ(S.ModifyButton, 113);
    EXPECT_EQ(env()->scanState().ScanPosition, 113);
    EXPECT_EQ(frameColourAt(113), colours::Red);
    EXPECT_EQ(frameColourAt(128), colours::Blue);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(env()->fields().ReEditedAction, 0);
    // The spacing the element got is also the one held in the shared state.
    EXPECT_EQ(S.TextLineSpacing, 18);  // every text keeps the same spacing

    env()->TastoDisegno_Click(113);  // the move ends (the direction chooser answers Chiudi)
    env()->TastoDisegno_Click(117);
    // The text committed as the first action.
    ASSERT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ActionList[1].Testo, QStringLiteral("AB") + CR + QStringLiteral("CDEF"));

    // Closed without a text: nothing changes, no beep.
    g_writer.answer = {};
    const int beeps = beepCount();
    env()->TastoDisegno_Click(128);
    // A writer closed without text is not a refusal: nothing starts and nothing beeps.
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ModifyButton, 0);
}

// ---- 129: picture

TEST_F(ElementCommandsTest, PictureIsMeasuredCentredAndCommitted) {
    open(3);
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    const QString path = mediaFile("prova.bmp");
    ASSERT_TRUE(img.save(path, "BMP"));
    g_list.path = path;
    // One file found, and the row points at position 1 in the list.
    g_list.row = pictureRow("prova.bmp", 1);
    env()->TastoDisegno_Click(129);
    // The writer is asked for list kind 5, the picture list.
    EXPECT_EQ(g_list.sawKind, 5);
    const DrawingAction& e = env()->fields().NewElement;
    ASSERT_EQ(S.ElementButton, 129);
    EXPECT_EQ(e.TipoAzione, KindImage);
    EXPECT_EQ(e.NomeFileImmagine, path);
    EXPECT_EQ(S.ImageFilePath, path);
    // 200 pixels of the 943-pixel canvas are 3000 of its 14144 units; 100 of 667 are 1499.
    EXPECT_EQ(e.XInizio, 5572);
    EXPECT_EQ(e.XFine, 8572);
    // 1499 / 2 rounds down to 749, so the picture spans 4251 to 5750.
    EXPECT_EQ(e.YInizio, 5000 - 749);
    EXPECT_EQ(e.YFine, 5000 - 749 + 1499);
    EXPECT_EQ(S.ModifyButton, 113);
    EXPECT_EQ(frameColourAt(113), colours::Red);
    EXPECT_EQ(frameColourAt(129), colours::Blue);
    EXPECT_TRUE(env()->canvas()->hasTemporary());  // the picture in progress is shown before the chooser asks
    // The picture's move asks the direction chooser once, like a taken picture.
    EXPECT_EQ(directionAsked, 1);
    env()->TastoDisegno_Click(113);
    EXPECT_EQ(S.ModifyButton, 0);
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ActionCount, 1);
    // After the commit the picture's centre is painted with its own red.
    EXPECT_EQ(canvasPixel(7072, 5000), colours::Red);
}

TEST_F(ElementCommandsTest, UnreadablePictureOrNoChoiceChangesNothing) {
    open(1);
    QFile damaged(mediaFile("rotta.bmp"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file starts like a bitmap but is not one, so it exists and cannot be read.
    damaged.write("BM\x10\x00garbage that is not a bitmap");
    damaged.close();
    struct Case {
        QString path;
        QString row;
        const char* report;  // the start of the error shown, or nothing
    };
    // Each case has a path, a row, and the start of the report expected. An unreadable file and a
    // missing file are reported; a row with position 0 and an empty row end without a report.
    const Case cases[] = {
        {damaged.fileName(), pictureRow("rotta.bmp", 1), "ERRORE 481/1266"},
        {mediaFile("sparita.bmp"), pictureRow("sparita.bmp", 1), "ERRORE: Assenza di un FILE"},
        {damaged.fileName(), pictureRow("rotta.bmp", 0), nullptr},
        {damaged.fileName(), QString(), nullptr},
    };
    for (const Case& c : cases) {
        systemMessages_.clear();
        g_list.path = c.path;
        g_list.row = c.row;
        const DrawingAction before = env()->fields().NewElement;
        const int beeps = beepCount();
        // Stopped so that ScanRunning 1 afterwards shows each failure restarted the scan.
        env()->StopScanning();
        env()->TastoDisegno_Click(129);
        EXPECT_EQ(S.ElementButton, 0);
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(env()->fields().NewElement, before);
        EXPECT_EQ(S.ActionCount, 0);
        EXPECT_EQ(env()->scanState().ScanRunning, 1);
        if (c.report) {
            ASSERT_EQ(systemMessages_.size(), 1u) << c.report;
            EXPECT_TRUE(systemMessages_[0].text.startsWith(c.report)) << systemMessages_[0].text.toStdString();
        } else {
            EXPECT_TRUE(systemMessages_.empty());
            // The cases without a report end silently, with no beep either.
            EXPECT_EQ(beepCount(), beeps);
        }
    }
}

// ---- Error sections

TEST_F(ElementCommandsTest, ARefusedCommandLeavesItsOwnErrorSection) {
    registerWindows();
    open(3);
    struct Case {
        int index;
        int section;
    };
    // With an empty drawing and nothing in progress.
    const Case idle[] = {{105, 1212}, {106, 1214}, {107, 1216}, {108, 1218}, {109, 1220}, {110, 1222},
                         {111, 1224}, {112, 1226}, {113, 1228}, {114, 1230}, {117, 1202}, {118, 1240},
                         {120, 1244}, {121, 1246}, {122, 1248}, {123, 1250}, {125, 1258}, {127, 1262},
                         {131, 1270}};
    // With a line in progress on a drawing of one action.
    const Case drawing[] = {{101, 1204}, {102, 1206}, {103, 1208}, {104, 1210}, {119, 1242},
                            {128, 1264}, {129, 1266}, {130, 1268}};
    auto check = [](const Case& c) {
        // Zeroed first, so a section left over from an earlier case cannot pass the check.
        S.ErrorSection = 0;
        const int beeps = beepCount();
        env()->TastoDisegno_Click(c.index);
        EXPECT_EQ(beepCount(), beeps + 1) << c.index;
        EXPECT_EQ(S.ErrorSection, c.section) << c.index;
        // No dialog is left open in front of the environment.
        EXPECT_FALSE(Form::topForm() != env()) << c.index;
    };
    // These commands refuse on an empty drawing with nothing in progress.
    for (const Case& c : idle) check(c);
    setDrawing({twoPoint(KindLine, 0, 0, 100, 100)});
    // A line in progress on a one-action drawing is the state the second table needs.
    env()->TastoDisegno_Click(101);
    ASSERT_EQ(S.ElementButton, 101);
    for (const Case& c : drawing) check(c);
}

// ---- Captions

// A folder name of 40 characters makes the environment's caption too long for its strip: the
// folder's name gives way, and the folder's code and the highlighted command are drawn whole,
// for every button of the environment (before and after the settings panel, whose title is
// longer) and every description that a tool dialog writes into it, and for every button of the
// element selector.
TEST_F(ElementCommandsTest, CaptionsKeepTheCommandWholeBesideALongFolderName) {
    open(3);
    std::vector<QString> toolDescriptions;
    // Every description that a tool dialog can write into the caption: the settings panel's
    // buttons and the five of each chooser.
    for (int i = QuadroSettaggi::First; i <= QuadroSettaggi::Last; ++i) toolDescriptions.push_back(QuadroSettaggi::description(i));
    for (int i = 101; i <= 105; ++i)
        for (const QString& d : {QuadroSceltaDirezione::description(i), QuadroSceltaRibaltamenti::description(i),
                                 QuadroSettaggiFont::description(i)})
            toolDescriptions.push_back(d);
    // Two 40-character names, the second all wide W glyphs.
    for (const QString& name : {QStringLiteral("DISEGNI DELLA CLASSE QUARTA SEZIONE BETA"), QString(40, QLatin1Char('W'))}) {
        ASSERT_EQ(name.size(), 40);
        S.ActiveFolderName = name;
        for (bool afterPanel : {false, true}) {
            // The title either comes from the settings panel or is built with the folder's name
            // and its code 0007.
            S.EnvironmentTitle = afterPanel ? settingsPanelEnvironmentTitle()
                                            : "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « " + name + "   [ 0007 ] » ";
            auto expectWhole = [&](const QString& description) {
                SCOPED_TRACE(testing::Message() << name.toStdString() << (afterPanel ? ", after the panel: " : ": ")
                                                << description.toStdString());
                const QImage img = env()->grab().toImage();
                // The folder code and the whole command must show.
                EXPECT_TRUE(test::captionHoldsWhole(img, env(), "[ 0007 ] »   #  COMANDO: « " + description + " »"));
                // Of the folder's name only its first four characters have to survive.
                EXPECT_TRUE(test::captionHoldsWhole(img, env(), "AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « " + name.left(4)));
            };
            for (int i = 101; i <= 133; ++i) {
                env()->scanState().ScanPosition = i16(i);
                env()->HighlightCurrentButton();
                expectWhole(env()->description(i));
                // Only the W name has 'W' at index 1, so the two snapshots get different names.
                if (i == 126 && afterPanel)
                    snapshot(env(), QStringLiteral("environment-long-folder-name-%1").arg(name.at(1) == 'W' ? 2 : 1));
            }
            for (const QString& d : toolDescriptions) {
                showToolCommandDescription(d);
                expectWhole(d);
            }
        }
    }

    // One action, so the selector has something to open on.
    setDrawing({twoPoint(KindLine, 0, 0, 100, 100)});
    script()
        .call([] { ChooseElement(); })
        .call([&] {
            ASSERT_TRUE(selector());
            for (int i = QuadroSelectPrimitiva::First; i <= QuadroSelectPrimitiva::Last; ++i) {
                selector()->scanState().ScanPosition = i16(i);
                selector()->PaintCommandHighlight();
                const QString description = QuadroSelectPrimitiva::description(i);
                SCOPED_TRACE(description.toStdString());
                const QImage img = i == 108 ? snapshot(selector(), "element-selector-longest-caption")
                                            : selector()->grab().toImage();
                EXPECT_TRUE(test::captionHoldsWhole(img, selector(), "#  COMANDO: « " + description + " »"));
            }
            // Clicking the last button closes the selector, as the check after run shows.
            selector()->Click(QuadroSelectPrimitiva::Last);
        })
        .run();
    EXPECT_FALSE(selector());
}

// When a tool window closes, the window in front names its own highlighted command again in the
// environment's caption and information label: the text that tells a switch user what the
// select switch acts on never names a button of a window that is gone. In the manual modes no
// scan restarts to write it back.
TEST_F(ElementCommandsTest, AfterAToolWindowClosesTheCaptionNamesTheHighlightedCommandOfTheWindowInFront) {
    enum Path { SettingsFontPanel, WriterFontPanel, DirectionChiudi, FlipChiudi };
    struct Case {
        Path path;
        int mode;
    };
    const Case cases[] = {
        {SettingsFontPanel, 3}, {SettingsFontPanel, 4}, {WriterFontPanel, 3},
        {WriterFontPanel, 4},   {DirectionChiudi, 3},   {FlipChiudi, 4},
    };
    const char* pathNames[] = {"settings panel, font panel closed", "text writer, font panel closed",
                               "105, direction chooser answered Chiudi", "123, flip chooser answered Chiudi"};
    // The real chooser is restored for this test, so "Chiudi" has to be reached by keys.
    toolDialogs().chooseDirection = savedTools_.chooseDirection;
    registerTextWriter();
    useSwitches({.select = 1});  // Enter selects, Space scans
    auto settingsPanel = [] { return findForm<QuadroSettaggi>(); };
    auto fontPanel = [] { return findForm<QuadroSettaggiFont>(); };
    auto writer = [] { return findForm<QuadroScriviTesto>(); };
    // The full caption text for an environment button under the current title.
    auto named = [](int index) { return S.EnvironmentTitle + "  #  COMANDO: « " + env()->description(index) + " »"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << pathNames[c.path] << ", mode " << c.mode);
        // Every case starts with no window left from the last one.
        Form::unloadAll();
        S.ChosenDirection = 0;
        open(c.mode);
        auto s = script();
        // From the first button of a five-button tool window to its "Chiudi", by the mode's keys.
        auto toChiudi = [&] {
            if (c.mode == 3)
                for (int i = 0; i < 4; ++i) s.space();
            else
                s.key(Qt::Key_Up);
        };
        auto highlight = [](int index) {
            env()->scanState().ScanPosition = i16(index);
            env()->HighlightCurrentButton();
        };
        switch (c.path) {
        case SettingsFontPanel: {
            const QString fontButton = QuadroSettaggi::description(QuadroSettaggi::FontButton);
            // The cursor is put on 124 and highlighted before Enter presses it.
            highlight(124);
            s.enter();  // the settings panel, whose own scan runs the next steps
            // The panel's scan walks from its first button to the font button.
            for (int i = QuadroSettaggi::First; i < QuadroSettaggi::FontButton; ++i)
                c.mode == 3 ? s.space() : s.key(Qt::Key_Down);
            s.call([&] {
                ASSERT_TRUE(settingsPanel());
                EXPECT_EQ(env()->infoLabel()->text(), fontButton);
            });
            s.enter();  // the font panel
            s.call([&] {
                ASSERT_TRUE(fontPanel());
                EXPECT_EQ(env()->infoLabel()->text(), "Scelta Font");
            });
            toChiudi();
            s.enter();
            s.call([&] {
                EXPECT_FALSE(fontPanel());
                ASSERT_TRUE(settingsPanel());
                // The panel's cursor is still on the font button that opened the font panel.
                EXPECT_EQ(settingsPanel()->scanState().ScanPosition, QuadroSettaggi::FontButton);
                EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « " + fontButton + " »");
                EXPECT_EQ(env()->infoLabel()->text(), fontButton);
                settingsPanel()->Click(QuadroSettaggi::CloseButton);
            });
            s.run();
            // With the panel closed, the caption and the label name 124 again, the environment's
            // own highlighted button.
            EXPECT_EQ(env()->windowTitle(), named(124));
            EXPECT_EQ(env()->infoLabel()->text(), env()->description(124));
            break;
        }
        case WriterFontPanel:
            highlight(128);
            s.enter();  // the text writer
            s.call([&] {
                ASSERT_TRUE(writer());
                writer()->TastoFunzTesto_Click(QuadroScriviTesto::FnFont);  // runs until the font panel closes
            });
            s.call([&] { ASSERT_TRUE(fontPanel()); });
            toChiudi();
            s.enter();
            s.call([&] {
                EXPECT_FALSE(fontPanel());
                ASSERT_TRUE(writer());
                EXPECT_EQ(env()->windowTitle(), named(128));
                EXPECT_EQ(env()->infoLabel()->text(), env()->description(128));
                writer()->TastoFunzTesto_Click(QuadroScriviTesto::FnClose);
            });
            s.run();
            // The cursor is back on 128, so the caption's button is still the one highlighted.
            EXPECT_EQ(env()->scanState().ScanPosition, 128);
            EXPECT_EQ(env()->windowTitle(), named(128));
            EXPECT_EQ(env()->infoLabel()->text(), env()->description(128));
            break;
        case DirectionChiudi:
            // In mode 3 the cursor starts on 101, so this Enter starts a line.
            s.enter();  // Primitiva Linea
            // Four Spaces take the cursor to 105.
            for (int i = 102; i <= 105; ++i) s.space();
            s.enter();  // Modifica Inizio Linea: the direction chooser
            s.call([&] { ASSERT_TRUE(findForm<QuadroSceltaDirezione>()); });
            toChiudi();
            s.enter();
            s.run();
            // "Chiudi" is stored as direction 5, and 105 stays the modify command with its red
            // frame.
            EXPECT_EQ(S.ChosenDirection, 5);
            EXPECT_EQ(S.ModifyButton, 105);
            EXPECT_EQ(frameColourAt(105), colours::Red);
            EXPECT_EQ(env()->windowTitle(), named(105));
            EXPECT_EQ(env()->infoLabel()->text(), env()->description(105));
            EXPECT_TRUE(test::captionShows(snapshot(env(), QStringLiteral("caption-after-direction-chiudi-mode-%1").arg(c.mode)),
                                           env(), named(105)));
            break;
        case FlipChiudi:
            // An object in progress, which is what makes 123 open the flip chooser.
            setDrawing({twoPoint(KindLine, 100, 100, 200, 200)});
            redim(S.ActiveObjectActions, 1);
            S.ActiveObjectActions[1] = twoPoint(KindLine, 1000, 1000, 2000, 1500);
            S.ActiveObjectActionCount = 1;
            S.ObjectMode = 1;
            highlight(123);
            s.enter();  // the flip chooser
            s.call([&] { ASSERT_TRUE(findForm<QuadroSceltaRibaltamenti>()); });
            toChiudi();
            s.enter();
            s.run();
            // "Chiudi" in the flip chooser is stored as 5.
            EXPECT_EQ(S.ChosenFlip, 5);
            EXPECT_EQ(env()->windowTitle(), named(123));
            EXPECT_EQ(env()->infoLabel()->text(), env()->description(123));
            break;
        }
    }
}

// ---- 121 and 122 by kind

// Each kind of element taken from the drawing goes to the command that draws it; a kind that no
// command draws is refused after the selector.
TEST_F(ElementCommandsTest, TakenElementOfEachKindGoesToItsOwnCommand) {
    open(3);
    DrawingAction text = twoPoint(KindText, 1000, 1000, 3000, 1500);
    text.Testo = QStringLiteral("TESTO");
    text.NomeFont = "Times New Roman";
    text.SizeFont = 12;
    DrawingAction picture = twoPoint(KindImage, 6000, 6000, 7000, 7000);
    picture.NomeFileImmagine = mediaFile("manca.bmp");
    DrawingAction fill = shape(KindFill, 3000, 4000, 0, 0);
    fill.FlagPienoVuoto = 2;
    DrawingAction unknown = twoPoint(KindLine, 500, 500, 900, 900);
    // A kind value that none of the cases below takes to a command.
    unknown.TipoAzione = 8;
    const std::vector<DrawingAction> drawing = {
        coloured(twoPoint(KindLine, 100, 200, 3000, 400), colours::Red, 3),
        coloured(shape(KindArc, 5000, 5000, 1000, 800, 0.5f, 2.0f), colours::Blue, 2),
        coloured(twoPoint(KindRectangle, 2000, 2000, 4000, 4000), colours::Blue, 4),
        coloured(shape(KindEllipse, 8000, 3000, 600, 400), colours::Red, 5),
        fill,
        text,
        picture,
        unknown,
    };
    struct Case {
        int action, element, modify, position, asked;
    };
    // {action, command, modify command, cursor, chooser calls}. The four shapes go to 101 to 104
    // with no modify command. The fill goes to 114. The text and the picture go to 128 and 129
    // under 113, asking the chooser once.
    const Case cases[] = {
        {1, 101, 0, 101, 0},   {2, 102, 0, 102, 0},   {3, 103, 0, 103, 0}, {4, 104, 0, 104, 0},
        {5, 114, 114, 114, 1}, {6, 128, 113, 113, 1}, {7, 129, 113, 113, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action);
        setDrawing(drawing);
        env()->redrawWholeDrawing();
        directionAsked = 0;
        const int beeps = beepCount();
        script()
            .call([] { env()->TastoDisegno_Click(121); })
            .call([&c] {
                selector()->Click(105);
                for (int i = 1; i < c.action; ++i) selector()->Click(104);
                selector()->Click(101);
            })
            .run();
        EXPECT_EQ(beepCount(), beeps);
        EXPECT_EQ(S.ElementButton, c.element);
        EXPECT_EQ(S.ModifyButton, c.modify);
        EXPECT_EQ(env()->scanState().ScanPosition, c.position);
        EXPECT_EQ(directionAsked, c.asked);
        EXPECT_EQ(S.ReEditFlag, 1);
        EXPECT_EQ(env()->fields().ReEditedAction, c.action);
        DrawingAction expected = drawing[std::size_t(c.action - 1)];
        expected.SpessLinea = 1;
        // A taken fill becomes a marker, as the selector made every fill earlier.
        if (expected.TipoAzione == KindFill) expected.FlagPienoVuoto = 1;
        EXPECT_EQ(env()->fields().NewElement, expected);
        // The drawing's copy keeps its own width; only the element under edit is set to 1.
        EXPECT_EQ(S.ActionList[std::size_t(c.action)].SpessLinea, drawing[std::size_t(c.action - 1)].SpessLinea);
        // Only the fill shows the crosshair; every other kind shows on the temporary layer.
        EXPECT_EQ(env()->crosshairVisible(), c.element == 114);
        if (c.element != 114) {
            EXPECT_TRUE(env()->canvas()->hasTemporary());
        }
        env()->TastoDisegno_Click(118);
        EXPECT_EQ(S.ElementButton, 0);
        // The cancel left all eight actions.
        EXPECT_EQ(S.ActionCount, 8);
    }
    // The eighth action is of no kind a command draws: the selector closes, then the beep.
    setDrawing(drawing);
    const int beeps = beepCount();
    directionAsked = 0;
    script()
        .call([] { env()->TastoDisegno_Click(121); })
        .call([] {
            // The selector opens on action 8, the unknown kind, so 101 takes it directly.
            EXPECT_EQ(S.ActiveAction, 8);
            selector()->Click(101);
        })
        .run();
    // The beep comes after the selector, and no command or chooser is started.
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(directionAsked, 0);
    EXPECT_EQ(env()->fields().ReEditedAction, 0);
    EXPECT_EQ(S.ActionList[5].FlagPienoVuoto, 2);  // nothing was taken: the fill stays a fill
}

// The copy of the last element moves 100 units right and down: the corners of the two-point
// kinds, the centre of the others; the rest of the element is kept and its width is 1.
TEST_F(ElementCommandsTest, DuplicateOfEveryKindMovesItsCornersOrItsCentre) {
    open(3);
    DrawingAction picture = coloured(twoPoint(KindImage, 6000, 6000, 7000, 7500), colours::Blue, 2);
    picture.NomeFileImmagine = mediaFile("manca.bmp");
    DrawingAction rect = coloured(twoPoint(KindRectangle, 2000, 2100, 4000, 4300), colours::Blue, 4);
    rect.FlagPienoVuoto = 2;
    rect.ColZona = colours::Yellow;
    DrawingAction ellipse = coloured(shape(KindEllipse, 8000, 3000, 600, 400), colours::Red, 5);
    ellipse.FlagPienoVuoto = 2;
    struct Case {
        DrawingAction last;
        int element;
        int dx1, dy1, dx2, dy2;  // added to the corners
        // A case moves either the corners or the centre, never both.
        float dcx, dcy;          // added to the centre
    };
    const Case cases[] = {
        {coloured(twoPoint(KindLine, 100, 200, 3000, 400), colours::Red, 3), 101, 100, 100, 100, 100, 0, 0},
        {rect, 103, 100, 100, 100, 100, 0, 0},
        {ellipse, 104, 0, 0, 0, 0, 100, 100},
        {picture, 129, 100, 100, 100, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.last.TipoAzione);
        setDrawing({twoPoint(KindLine, 0, 0, 10, 10), c.last});
        const int beeps = beepCount();
        env()->TastoDisegno_Click(122);
        EXPECT_EQ(beepCount(), beeps);
        DrawingAction expected = c.last;
        expected.XInizio += c.dx1, expected.YInizio += c.dy1, expected.XFine += c.dx2, expected.YFine += c.dy2;
        expected.XCentro += c.dcx, expected.YCentro += c.dcy;
        expected.SpessLinea = 1;
        EXPECT_EQ(env()->fields().NewElement, expected);
        EXPECT_EQ(S.ElementButton, c.element);
        EXPECT_EQ(env()->scanState().ScanPosition, c.element);
        EXPECT_EQ(S.ReEditFlag, 0);
        EXPECT_EQ(env()->fields().ReEditedAction, 0);
        // Unlike a taken picture, a duplicated one does not ask the direction chooser.
        EXPECT_EQ(directionAsked, 0);
        env()->TastoDisegno_Click(117);
        ASSERT_EQ(S.ActionCount, 3);
        // The commit appends the copy and leaves the original second.
        EXPECT_EQ(S.ActionList[2], c.last);
        EXPECT_EQ(S.ActionList[3].XInizio, expected.XInizio);
        EXPECT_EQ(S.ActionList[3].XCentro, expected.XCentro);
    }
    // An element of no kind a command draws is not copied.
    DrawingAction unknown = twoPoint(KindLine, 500, 500, 900, 900);
    unknown.TipoAzione = 8;
    setDrawing({unknown});
    const DrawingAction before = env()->fields().NewElement;
    const int beeps = beepCount();
    env()->TastoDisegno_Click(122);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(env()->fields().NewElement, before);
}

// The last object shown again moves every action of it by 100 units: corners of rectangles,
// lines, texts and pictures, centres of arcs, ellipses and fills.
TEST_F(ElementCommandsTest, LastObjectShownAgainMovesEveryKindOfAction) {
    open(3);
    DrawingAction text = twoPoint(KindText, 1000, 1000, 3000, 1500);
    text.Testo = QStringLiteral("CASA");
    const std::vector<DrawingAction> object = {
        twoPoint(KindRectangle, 2000, 2100, 4000, 4300), shape(KindArc, 5000, 5000, 1000, 800, 0.5f, 2.0f),
        shape(KindFill, 3000, 3500, 0, 0), text, twoPoint(KindLine, 100, 200, 3000, 400)};
    S.ActiveObjectActionCount = i16(object.size());
    // Slot 0 is not used, so the actions pushed here are read back from index 1.
    redim(S.ActiveObjectActions, 0);
    for (const DrawingAction& a : object) S.ActiveObjectActions.push_back(a);
    // No object in progress, otherwise 125 would be refused.
    S.ObjectMode = 0;
    env()->TastoDisegno_Click(125);
    ASSERT_EQ(S.ObjectMode, 1);
    for (std::size_t i = 0; i < object.size(); ++i) {
        SCOPED_TRACE(i + 1);
        DrawingAction expected = object[i];
        // Arcs and fills move their centres; the rectangle, text and line move both corners.
        if (expected.TipoAzione == KindArc || expected.TipoAzione == KindFill) {
            expected.XCentro += 100, expected.YCentro += 100;
        } else {
            expected.XInizio += 100, expected.YInizio += 100, expected.XFine += 100, expected.YFine += 100;
        }
        EXPECT_EQ(S.ActiveObjectActions[i + 1], expected);
    }
    EXPECT_TRUE(env()->canvas()->hasTemporary());
}

// ---- 129: the rows of the picture list

TEST_F(ElementCommandsTest, PictureRowsAreReadByTheNumberInTheirLastBrackets) {
    open(1);
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    // The name itself holds brackets, so only the last pair in a row can give the position.
    const QString path = mediaFile("foto [2].bmp");
    ASSERT_TRUE(img.save(path, "BMP"));
    QFile damaged(mediaFile("rotta.bmp"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("BM\x10\x00garbage that is not a bitmap");
    damaged.close();
    const QString notRead = QStringLiteral("ERRORE 481/1266: ") + CR +
                            QStringLiteral("L'immagine «rotta.bmp» non si può leggere: il file è danneggiato o di un "
                                           "formato sconosciuto.") +
                            CR + CR + QStringLiteral("Premere il Tasto «OK» per CONTINUARE! ");
    const QString noRow = QStringLiteral("ERRORE 9/1266: ") + CR + QStringLiteral("La riga scelta non corrisponde ad alcun file") +
                          CR + CR + QStringLiteral("Premere il Tasto «OK» per CONTINUARE! ");
    const QString missing = QStringLiteral("ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/1266)");
    struct Case {
        QString file;
        QString row;
        bool taken;
        QString report;  // empty: none
    };
    // Each case: file, row, whether the picture is taken, and the report expected. A padded row
    // and a short row both give position 1. A row with no brackets, no number, or -1 ends
    // silently. Position 2 lies beyond the one found file and is reported, as is a damaged or
    // missing file.
    const Case cases[] = {
        {path, pictureRow("foto [2].bmp", 1), true, {}},
        {path, QStringLiteral("foto [2].bmp [1]"), true, {}},
        {path, QStringLiteral("foto.bmp"), false, {}},          // no brackets
        {path, QStringLiteral("foto.bmp [ uno ]"), false, {}},  // no number
        {path, QStringLiteral("foto.bmp [ -1 ]"), false, {}},
        {path, pictureRow("foto [2].bmp", 2), false, noRow},   // past the list
        {damaged.fileName(), pictureRow("rotta.bmp", 1), false, notRead},
        {mediaFile("sparita.bmp"), pictureRow("sparita.bmp", 1), false, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        systemMessages_.clear();
        S.ElementButton = S.ModifyButton = 0;
        S.ImageFilePath.clear();
        g_list.path = c.file;
        g_list.row = c.row;
        const int beeps = beepCount();
        env()->StopScanning();
        env()->TastoDisegno_Click(129);
        // Only the reported cases beep, through the report itself.
        EXPECT_EQ(beepCount(), beeps + (c.report.isEmpty() ? 0 : 1));  // the report's own beep
        EXPECT_EQ(S.ElementButton, c.taken ? 129 : 0);
        EXPECT_EQ(S.ImageFilePath, c.taken ? path : QString());
        EXPECT_EQ(env()->fields().NewElement.NomeFileImmagine, c.taken ? path : QString());
        if (!c.taken) {
            EXPECT_EQ(env()->scanState().ScanRunning, 1);
        }
        if (c.report.isEmpty()) {
            EXPECT_TRUE(systemMessages_.empty());
        } else {
            ASSERT_EQ(systemMessages_.size(), 1u);
            EXPECT_EQ(systemMessages_[0].text, c.report);
            // Every report has the same title.
            EXPECT_EQ(systemMessages_[0].title, "VELPO");
        }
        if (c.taken) {
            env()->TastoDisegno_Click(118);
            // The next case must start with no picture name left in the element.
            env()->fields().NewElement = DrawingAction{};
        }
    }
}
