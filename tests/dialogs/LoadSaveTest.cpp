#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/Saving.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/Printing.h"
#include "drawing/ToolDialogs.h"
#include "frame/DialogRegistry.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/PictureSurface.h"
#include "platform/Printer.h"
#include "support/AppFixture.h"
#include "dialogs/DialogFixture.h"
#include "dialogs/StoredValues.h"
#include "support/NameWriter.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace velpo;
using velpo::test::choose;
using velpo::test::chooser;
using velpo::test::drawPrato;
using velpo::test::expectScanGoesOn;
using velpo::test::findForm;
using velpo::test::overflowReport;
using velpo::test::stopOn;
using velpo::test::StoredValue;
using velpo::test::storedValues;
using velpo::test::storeTheRowsOfRotto;
using velpo::test::storeValue;

namespace {
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }
}  // namespace

class LoadSaveTest : public velpo::test::DialogFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithTheGeneralFolderActive();
        useSwitches({.mode = 4, .latencyMs = 1000});
        frameDialogs().showTextWriter = [this] {
            ++writerOpened;
            velpo::test::answerWithNextName(names);
        };
        registerListChooser([this] { S.ChosenListItem = chosenRow; });
        openEnvironment();
    }
    void drawLines(int n) {
        for (int i = 0; i < n; ++i) {
            env()->TastoDisegno_Click(101);
            env()->TastoDisegno_Click(117);
        }
    }
    // Each case of a table starts over: an empty new drawing, and the folder holding only "Prato".
    void startOverBesidePrato() {
        S.DrawingsDatabase->exec("DELETE FROM Disegni");
        S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (7, 'Prato', 1)");
        S.ActionCount = 0;
        redim(S.ActionList, 0);
        S.ActiveDrawingName.clear();
        S.ActiveDrawingCode = 0;
        S.DrawingState = 2;
    }
    int storedDrawings() { return S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno < 1000000").toInt(); }
    // Stampa Disegno answered OK, then NO: the printed page's header, the strip above the
    // drawing's picture (144 dpi, the picture from y 80); a null picture when nothing is printed.
    QImage printedHeader() {
        QImage page;
        Printer::setPageHook([&page](const QImage& p) { page = p; });
        script().call([] { env()->TastoDisegno_Click(132); }).enter().enter().run();
        Printer::setPageHook(nullptr);
        return page.isNull() ? QImage() : page.copy(0, 0, page.width(), 80);
    }
    // The text writer keeps in `presets` the text it showed each time it opened, and types the
    // names given; with none left it is closed on the text it showed.
    void recordWriterPresets() {
        frameDialogs().showTextWriter = [this] {
            presets << (S.TextLineCount > 0 ? S.TextLines[1] : QString());
            if (!names.isEmpty()) velpo::test::answerWithNextName(names);
        };
    }
    QStringList presets;
    QStringList names;
    QString chosenRow;
    int writerOpened = 0;
};

TEST_F(LoadSaveTest, AnEmptyDrawingIsNotSaved) {
    const int beeps = beepCount();
    env()->TastoDisegno_Click(131);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(writerOpened, 0);
}

TEST_F(LoadSaveTest, SavingANewDrawingStoresItUnderItsNormalisedName) {
    drawLines(2);
    names = {"  Casa   mia  "};
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(131); })
        .call([] { EXPECT_EQ(S.MessageText, "Salvare il Disegno?"); })
        .enter()  // S I
        .call([] { EXPECT_TRUE(S.MessageText.startsWith("Il Disegno è stato correttamente salvato")); })
        .enter()
        .run();
    EXPECT_EQ(storedDrawings(), 1);
    EXPECT_EQ(S.ActiveDrawingName, "Casa mia");
    EXPECT_EQ(S.ActiveDrawingCode, 1);
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(env()->drawingNameLabel()->text(), "« Casa mia »");
    EXPECT_TRUE(QFile::exists(DrawingBitmapPath()));
    EXPECT_EQ(S.ModifyButton, 0);
}

TEST_F(LoadSaveTest, ANameTheFolderHoldsIsRefusedAndTheWriterAsksAgain) {
    S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (5, 'Casa', 1)");
    drawLines(1);
    names = {"casa", "Casa nuova"};
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(131); })
        .enter()  // S I
        .call([] { EXPECT_TRUE(S.MessageText.contains("Il Nome del Disegno è già esistente!")); })
        .enter()
        .enter()  // the confirmation
        .run();
    EXPECT_EQ(writerOpened, 2);
    EXPECT_EQ(S.ActiveDrawingName, "Casa nuova");
    EXPECT_EQ(storedDrawings(), 2);
}

TEST_F(LoadSaveTest, LoadingThenSavingUnderTheSameNameOverwritesAfterAsking) {
    drawLines(3);
    names = {"Albero"};
    script().call([] { env()->TastoDisegno_Click(131); }).enter().enter().run();
    ASSERT_EQ(S.ActiveDrawingCode, 1);
    // A new drawing on the canvas, then the stored one loaded back.
    S.ActionCount = 0;
    redim(S.ActionList, 0);
    S.ActiveDrawingName.clear();
    chosenRow = "Albero                                    [ 0001 ]";
    // A yellow background before the load: the loaded drawing comes back on grey.
    S.BackgroundColour = colours::Yellow;
    env()->redrawWholeDrawing();
    env()->TastoDisegno_Click(130);
    EXPECT_EQ(S.ActionCount, 3);
    EXPECT_EQ(S.ActiveDrawingName, "Albero");
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(S.UndoCode, 1000001);
    EXPECT_EQ(S.BackgroundColour, 0xC0C0C0);
    EXPECT_EQ(env()->canvas()->persistentImage().pixel(5, 5), qRgb(192, 192, 192));
    drawLines(1);
    names = {"Albero"};
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(131); })
        .call([] { EXPECT_EQ(S.MessageText, QString("Salvare il Disegno ") + QChar(13) + "« Albero »?"); })
        .enter()
        .call([] { EXPECT_TRUE(S.MessageText.startsWith("ATTENZIONE! Il Disegno è già esistente!")); })
        .key(Qt::Key_Left)  // from Annulla to OK
        .enter()
        .enter()  // the confirmation
        .run();
    EXPECT_EQ(storedDrawings(), 1);
    EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM AzioniDisegni WHERE CodiceDisegno = 1").toInt(), 4);
}

TEST_F(LoadSaveTest, LoadingANamedDrawingWarnsAndAnnullaKeepsIt) {
    drawLines(1);
    S.ActiveDrawingName = "Prato";
    chosenRow = "Altro                                     [ 0009 ]";
    script().call([] { env()->TastoDisegno_Click(130); }).enter().run();  // Annulla is first
    EXPECT_EQ(S.ActiveDrawingName, "Prato");
    EXPECT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ModifyButton, 0);
}

namespace {
// Makes every store of action rows fail, as a full disk would.
void failActionRows(bool on) {
    S.DrawingsDatabase->exec(on ? "CREATE TEMP TRIGGER IF NOT EXISTS disco_pieno BEFORE INSERT ON AzioniDisegni "
                                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"
                                : "DROP TRIGGER IF EXISTS temp.disco_pieno");
}
}  // namespace

TEST_F(LoadSaveTest, AFailedSaveLeavesTheDrawingAsItWasAndShowsNoSuccess) {
    struct Case {
        const char* what;
        bool loaded;            // the stored drawing "Albero" (3 actions) is on the canvas
        QStringList typed;      // the names typed, one per opening of the text writer
        bool nameHeld;          // the first name is held by the folder: refused once
        bool ownName;           // the last name is the drawing's own: the overwrite question
    };
    const Case cases[] = {
        {"new drawing, free name", false, {"Casa"}, false, false},
        {"new drawing, a held name then a free one", false, {"prato", "Casa"}, true, false},
        {"loaded drawing, free name", true, {"Casa"}, false, false},
        {"loaded drawing, a held name then a free one", true, {"Prato", "Casa"}, true, false},
        {"loaded drawing, its own name", true, {"Albero"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOverBesidePrato();
        env()->drawingNameLabel()->setText(QString());
        if (c.loaded) {
            drawLines(3);
            names = {"Albero"};
            script().call([] { env()->TastoDisegno_Click(131); }).enter().enter().run();
            chosenRow = "Albero                                    [ 0001 ]";
            script().call([] { env()->TastoDisegno_Click(130); }).key(Qt::Key_Left).enter().run();
            ASSERT_EQ(S.ActiveDrawingName, "Albero");
            ASSERT_EQ(S.ActiveDrawingCode, 1);
            ASSERT_EQ(S.ActionCount, 3);
        }
        drawLines(1);
        const QString name = S.ActiveDrawingName, label = env()->drawingNameLabel()->text();
        const auto code = S.ActiveDrawingCode;
        const auto state = S.DrawingState;
        const int drawings = storedDrawings();
        const int loadedActions = S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM AzioniDisegni WHERE CodiceDisegno = ?", {code}).toInt();
        systemMessages_.clear();

        failActionRows(true);
        names = c.typed;
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(131); }).enter();  // S I
        if (c.nameHeld) s.enter();                                 // the name is held: OK, the writer again
        if (c.ownName) s.key(Qt::Key_Left).enter();                 // overwrite: OK
        s.run();
        failActionRows(false);

        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_FALSE(S.MessageText.startsWith("Il Disegno è stato correttamente salvato"));
        EXPECT_EQ(S.ActiveDrawingName, name);
        EXPECT_EQ(S.ActiveDrawingCode, code);
        EXPECT_EQ(S.DrawingState, state);
        EXPECT_EQ(env()->drawingNameLabel()->text(), label);
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(storedDrawings(), drawings);
        if (c.loaded) {
            EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT NomeDisegno FROM Disegni WHERE CodiceDisegno = ?", {code}), "Albero");
            EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM AzioniDisegni WHERE CodiceDisegno = ?", {code}).toInt(),
                      loadedActions);
        }

        // Saved again under the same name once the disk has room: a free name stores a new
        // drawing without asking to overwrite, and a loaded drawing keeps its own row.
        names = {c.typed.back()};
        auto again = script();
        again.call([] { env()->TastoDisegno_Click(131); }).enter();
        if (c.ownName) again.key(Qt::Key_Left).enter();
        again.call([] { EXPECT_TRUE(S.MessageText.startsWith("Il Disegno è stato correttamente salvato")); }).enter().run();
        EXPECT_EQ(S.ActiveDrawingName, c.typed.back());
        EXPECT_EQ(env()->drawingNameLabel()->text(), "« " + c.typed.back() + " »");
        EXPECT_EQ(storedDrawings(), c.ownName ? drawings : drawings + 1);
        if (c.loaded && !c.ownName) {
            EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM AzioniDisegni WHERE CodiceDisegno = ?", {code}).toInt(),
                      loadedActions);
        }
    }
}

TEST_F(LoadSaveTest, AFailedBitmapExportKeepsTheStoredRowsButShowsNoSuccess) {
    drawLines(2);
    QDir(S.DataDrive + S.BitmapsFolder + "/" + S.ActiveFolderName).removeRecursively();
    names = {"Casa"};
    script().call([] { env()->TastoDisegno_Click(131); }).enter().run();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("(76/2010)"));
    EXPECT_FALSE(S.MessageText.startsWith("Il Disegno è stato correttamente salvato"));
    // The rows are stored: the drawing is a stored one, so its next save overwrites it.
    EXPECT_EQ(storedDrawings(), 1);
    EXPECT_EQ(S.ActiveDrawingName, "Casa");
    EXPECT_EQ(S.ActiveDrawingCode, 1);
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(env()->drawingNameLabel()->text(), "« Casa »");
}

TEST_F(LoadSaveTest, ANameThatCannotBeAFileNameIsRefusedAndTheWriterAsksAgain) {
    const QString refusal = QStringList({"ATTENZIONE!", "Il Nome scelto non può essere il nome di un File!",
                                         "Non può contenere i caratteri «/» e «\\»", "e non può essere «.» oppure «..».",
                                         "Si prega di cambiare il Nome scelto.", "Premere «OK» per proseguire!"})
                                .join(QChar(13));
    drawLines(1);
    const auto state = S.DrawingState;
    const QStringList refused{"A/B", "..", ".", "a\\b", " / "};
    names = refused;  // then the writer is closed
    const auto writer = frameDialogs().showTextWriter;
    frameDialogs().showTextWriter = [&] {
        presets << (S.TextLineCount > 0 ? S.TextLines[1] : QString());
        writer();
    };
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(131); }).enter();  // S I
    for (int i = 0; i < refused.size(); ++i)
        s.call([&] { EXPECT_EQ(S.MessageText, refusal); }).enter();
    s.run();
    EXPECT_EQ(writerOpened, refused.size() + 1);
    EXPECT_EQ(presets, QStringList({QString()}) + refused);  // each time the text as it was left
    EXPECT_EQ(storedDrawings(), 0);
    EXPECT_TRUE(systemMessages_.empty());
    EXPECT_EQ(S.DrawingState, state);
    EXPECT_TRUE(S.ActiveDrawingName.isEmpty());
    EXPECT_EQ(S.ModifyButton, 0);
}

TEST_F(LoadSaveTest, ALoadedDrawingSavedUnderAnotherNameBecomesASecondDrawingUnlessTheFolderHoldsTheName) {
    struct Case {
        const char* what;
        QStringList typed;  // one name per opening of the text writer
        bool refused;       // the first name is refused as one the folder holds
    };
    const Case cases[] = {
        {"a free name", {"Casa"}, false},
        {"a name the folder holds", {"prato", "Casa"}, true},
        {"its own name in another letter case", {"ALBERO", "Casa"}, true},
    };
    auto actionsOf = [](int code) {
        return S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM AzioniDisegni WHERE CodiceDisegno = ?", {code}).toInt();
    };
    auto nameOf = [](int code) {
        return S.DrawingsDatabase->scalar("SELECT NomeDisegno FROM Disegni WHERE CodiceDisegno = ?", {code}).toString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOverBesidePrato();
        // "Albero" stored with three lines and loaded back; one more line drawn.
        drawLines(3);
        names = {"Albero"};
        script().call([] { env()->TastoDisegno_Click(131); }).enter().enter().run();
        chosenRow = "Albero                                    [ 0001 ]";
        script().call([] { env()->TastoDisegno_Click(130); }).key(Qt::Key_Left).enter().run();
        ASSERT_EQ(S.ActiveDrawingCode, 1);
        ASSERT_EQ(S.ActionCount, 3);
        drawLines(1);

        writerOpened = 0;
        names = c.typed;
        QStringList shown;
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(131); }).enter();  // S I
        if (c.refused) s.call([&] { shown << S.MessageText; }).enter();
        s.call([&] { shown << S.MessageText; }).enter().run();

        EXPECT_EQ(writerOpened, c.typed.size());
        if (c.refused) {
            EXPECT_TRUE(shown.first().contains("Il Nome del Disegno è già esistente!")) << shown.first().toStdString();
        }
        EXPECT_TRUE(shown.last().startsWith("Il Disegno è stato correttamente salvato")) << shown.last().toStdString();
        // A second drawing with the smallest free code; the loaded one and the other keep theirs.
        EXPECT_EQ(storedDrawings(), 3);
        EXPECT_EQ(S.ActiveDrawingCode, 2);
        EXPECT_EQ(S.ActiveDrawingName, "Casa");
        EXPECT_EQ(S.DrawingState, 1);
        EXPECT_EQ(nameOf(2), "Casa");
        EXPECT_EQ(actionsOf(2), 4);
        EXPECT_EQ(nameOf(1), "Albero");
        EXPECT_EQ(actionsOf(1), 3);
        EXPECT_EQ(nameOf(7), "Prato");
        EXPECT_EQ(systemMessages_.size(), 0u);
    }
}

TEST_F(LoadSaveTest, LeggiDisegnoShowsTheReadDrawingsNameUnderTheCanvas) {
    storeTheRowsOfRotto();  // the rows whose values are read
    struct Case {
        const char* what;
        QString before;  // the name of the drawing on the canvas, none for a new one
    };
    const Case cases[] = {{"over a new drawing", ""}, {"over a stored drawing of another name", "Albero"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOverBesidePrato();
        env()->drawingNameLabel()->setText(QString());
        drawLines(1);
        if (!c.before.isEmpty()) {
            names = {c.before};
            script().call([] { env()->TastoDisegno_Click(131); }).enter().enter().run();
            ASSERT_EQ(env()->drawingNameLabel()->text(), "« " + c.before + " »");
        }
        chosenRow = listEntry(ListDrawings, "Prato", 7);
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(130); });
        if (!c.before.isEmpty()) s.key(Qt::Key_Left).enter();  // OK to losing it
        s.run();
        EXPECT_EQ(S.ActiveDrawingName, "Prato");
        EXPECT_EQ(S.ActiveDrawingCode, 7);
        EXPECT_EQ(env()->drawingNameLabel()->text(), "« Prato »");
    }
}

// An undo to an earlier step brings back that step's drawing as the drawing it is: its name,
// its row and its stored state stay. Salva Disegno then offers the name in the text writer,
// asks before overwriting and stores the undone drawing over its own row, and a print names
// it in the header.
TEST_F(LoadSaveTest, AnUndoneNamedDrawingIsSavedOverItsOwnRowAndPrintedUnderItsName) {
    struct Case {
        const char* what;
        bool loaded;  // read back by Leggi Disegno after its save, else named by the save alone
    };
    const Case cases[] = {{"named by its save", false}, {"read back by Leggi Disegno", true}};
    recordWriterPresets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOverBesidePrato();
        env()->drawingNameLabel()->setText(QString());
        drawLines(2);
        names = {"Albero"};
        script().call([] { env()->TastoDisegno_Click(131); }).enter().enter().run();
        ASSERT_EQ(S.ActiveDrawingCode, 1);
        if (c.loaded) {
            chosenRow = listEntry(ListDrawings, "Albero", 1);
            script().call([] { env()->TastoDisegno_Click(130); }).key(Qt::Key_Left).enter().run();  // OK to losing it
            ASSERT_EQ(S.UndoCode, 1000001);
        }
        drawLines(1);
        const ActionArray undone = S.ActionList;
        const auto undoneCount = S.ActionCount;
        const QImage namedHeader = printedHeader();
        ASSERT_FALSE(namedHeader.isNull());
        drawLines(1);

        // One step back on the time line, and OK to "Recupero precedente Disegno?".
        script()
            .call([] { env()->TastoDisegno_Click(118); })
            .key(Qt::Key_Left)
            .enter()
            .call([] { EXPECT_EQ(S.MessageText, "Recupero precedente Disegno?"); })
            .key(Qt::Key_Left)
            .enter()
            .run();
        ASSERT_EQ(S.ActionCount, undoneCount);
        ASSERT_EQ(S.ActionList, undone);
        EXPECT_EQ(S.ActiveDrawingName, "Albero");
        EXPECT_EQ(S.ActiveDrawingCode, 1);
        EXPECT_EQ(S.DrawingState, 1);
        EXPECT_EQ(env()->drawingNameLabel()->text(), "« Albero »");

        // Printed, it is named in the header, as before the undo.
        EXPECT_EQ(printHeaderLine(S.ActiveDrawingName, S.ActiveFolderName),
                  "NOME DISEGNO:  « Albero »  #   CARTELLA:  « " + S.ActiveFolderName + " ».");
        EXPECT_TRUE(printedHeader() == namedHeader) << "the printed header names another drawing";

        // Saved: the writer shows its name, OK to the overwrite, stored over its own row.
        presets.clear();
        names.clear();
        systemMessages_.clear();
        QStringList shown;
        script()
            .call([] { env()->TastoDisegno_Click(131); })
            .call([&] { shown << S.MessageText; })
            .enter()  // S I
            .call([&] { shown << S.MessageText; })
            .key(Qt::Key_Left)
            .enter()  // OK to overwriting
            .call([&] { shown << S.MessageText; })
            .enter()
            .run();
        EXPECT_EQ(presets, QStringList{"Albero"});
        ASSERT_EQ(shown.size(), 3);
        EXPECT_EQ(shown[0], QString("Salvare il Disegno ") + QChar(13) + "« Albero »?");
        EXPECT_TRUE(shown[1].startsWith("ATTENZIONE! Il Disegno è già esistente!")) << shown[1].toStdString();
        EXPECT_TRUE(shown[2].startsWith("Il Disegno è stato correttamente salvato")) << shown[2].toStdString();
        EXPECT_TRUE(systemMessages_.empty());
        EXPECT_EQ(storedDrawings(), 2);  // "Albero" and "Prato"
        EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT NomeDisegno FROM Disegni WHERE CodiceDisegno = 1"), "Albero");
        EXPECT_EQ(S.ActiveDrawingCode, 1);
        EXPECT_EQ(S.DrawingState, 1);
        S.DrawingCodeToLoad = 1;
        LoadDrawingActions();
        EXPECT_EQ(S.LoadedActionCount, undoneCount);
        EXPECT_EQ(S.LoadedActions, undone);
    }
}

// Closed with OK, the environment leaves nothing of the drawing behind: the next opening starts
// an unnamed drawing that was never saved, whatever the one before was called.
TEST_F(LoadSaveTest, AfterCloseTheNextOpeningStartsAnUnnamedNeverSavedDrawing) {
    recordWriterPresets();
    int listsOpened = 0;
    registerListChooser([&] {
        ++listsOpened;
        S.ChosenListItem = chosenRow;
    });

    drawLines(1);
    const QImage unnamedHeader = printedHeader();
    ASSERT_FALSE(unnamedHeader.isNull());
    names = {"Casa"};
    script().call([] { env()->TastoDisegno_Click(131); }).enter().enter().run();  // S I, the confirmation
    ASSERT_EQ(S.ActiveDrawingName, "Casa");
    ASSERT_EQ(S.DrawingState, 1);
    ASSERT_FALSE(printedHeader() == unnamedHeader);

    // Chiudi l'Ambiente di Disegno, OK; then Disegno on the main menu.
    script().call([] { env()->TastoDisegno_Click(133); }).key(Qt::Key_Left).enter().run();  // from Annulla to OK
    ASSERT_EQ(env(), nullptr);
    script().call([] { findForm<MenuGenerale>()->Click(101); }).run();
    ASSERT_TRUE(env());
    EXPECT_EQ(S.ActiveDrawingName, "");
    EXPECT_EQ(S.ActiveDrawingCode, 0);
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_EQ(env()->drawingNameLabel()->text(), "");
    drawLines(1);

    // A print names no drawing.
    EXPECT_EQ(printHeaderLine(S.ActiveDrawingName, S.ActiveFolderName),
              "NOME DISEGNO:  « Non Assegnato »  #   CARTELLA:  « " + S.ActiveFolderName + " ».");
    EXPECT_TRUE(printedHeader() == unnamedHeader) << "the printed header names a drawing";

    // Leggi Disegno goes straight to the list, with no warning that work would be lost.
    S.MessageText.clear();
    chosenRow.clear();  // left without a choice
    script().call([] { env()->TastoDisegno_Click(130); }).run();
    EXPECT_EQ(listsOpened, 1);
    EXPECT_EQ(S.MessageText, "");
    EXPECT_EQ(S.ActionCount, 1);

    // Salva Disegno asks for a name with an empty writer, and stores a second drawing.
    presets.clear();
    names = {"Orto"};
    QStringList shown;
    script()
        .call([] { env()->TastoDisegno_Click(131); })
        .call([&] { shown << S.MessageText; })
        .enter()  // S I
        .call([&] { shown << S.MessageText; })
        .enter()
        .run();
    EXPECT_EQ(presets, QStringList{""});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "Salvare il Disegno?");
    EXPECT_TRUE(shown[1].startsWith("Il Disegno è stato correttamente salvato")) << shown[1].toStdString();
    EXPECT_EQ(storedDrawings(), 2);
    EXPECT_EQ(S.ActiveDrawingName, "Orto");
    EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT NomeDisegno FROM Disegni WHERE CodiceDisegno = 1"), "Casa");
}

TEST_F(LoadSaveTest, ANameThatOnlyAnotherFolderHoldsIsAccepted) {
    struct Case {
        const char* what;
        bool stored;  // the drawing on the canvas is stored as "Albero"
        QString typed;
    };
    const Case cases[] = {
        {"new drawing", false, "Prato"},
        {"new drawing, another letter case", false, "PRATO"},
        {"stored drawing under that name", true, "Prato"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "Prato" (code 7) belongs to another folder, with one action of its own.
        startOverBesidePrato();
        S.DrawingsDatabase->exec("DELETE FROM CartelleDisegni WHERE CodiceCartella = 2");
        S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (2, 'Campagna')");
        S.DrawingsDatabase->exec("UPDATE Disegni SET CodiceCartella = 2 WHERE CodiceDisegno = 7");
        S.DrawingsDatabase->exec("DELETE FROM AzioniDisegni");
        ActionArray one;
        redim(one, 1);
        one[1].TipoAzione = KindLine;
        writeActions(*S.DrawingsDatabase, "AzioniDisegni", "CodiceDisegno", 7, one, 1);
        if (c.stored) {
            drawLines(2);
            names = {"Albero"};
            script().call([] { env()->TastoDisegno_Click(131); }).enter().enter().run();
            ASSERT_EQ(S.ActiveDrawingName, "Albero");
        }
        drawLines(1);
        const int drawings = storedDrawings();
        writerOpened = 0;
        names = {c.typed};
        QStringList shown;
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(131); }).enter();  // S I
        s.call([&] { shown << S.MessageText; }).enter().run();

        EXPECT_EQ(writerOpened, 1);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("Il Disegno è stato correttamente salvato")) << shown[0].toStdString();
        EXPECT_EQ(storedDrawings(), drawings + 1);
        EXPECT_EQ(S.ActiveDrawingName, c.typed);
        EXPECT_EQ(S.DrawingState, 1);
        EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT CodiceCartella FROM Disegni WHERE CodiceDisegno = ?", {S.ActiveDrawingCode}).toInt(),
                  1);
        EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT NomeDisegno FROM Disegni WHERE CodiceDisegno = ?", {S.ActiveDrawingCode}),
                  c.typed);
        // The other folder's drawing is as it was.
        EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT NomeDisegno || '/' || CodiceCartella FROM Disegni WHERE CodiceDisegno = 7"),
                  "Prato/2");
        EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM AzioniDisegni WHERE CodiceDisegno = 7").toInt(), 1);
    }
}

// Another program reads the drawings database and keeps its read open past the busy timeout
// while Fissa le modifiche sul Disegno or Salva Disegno (a new name) stores: the failure is
// reported and nothing claims success; the connection has ended its transaction, so the reader
// reads on without meeting a lock, and the next commit or save is stored for everybody to see.
TEST_F(LoadSaveTest, ACommitOrASaveThatMeetsAReaderIsReportedAndTheNextOneIsStored) {
    S.DrawingsDatabase->setBusyTimeout(200);
    auto reader = Database::open(S.DrawingsDatabase->path(), S.DatabasePassword);
    reader->setBusyTimeout(200);
    // What the reader sees, -1 when it cannot read.
    const auto seen = [&](const QString& sql) {
        try {
            return reader->scalar(sql).toInt();
        } catch (const VbError& e) {
            ADD_FAILURE() << "the reader cannot read: " << e.description().toStdString();
            return -1;
        }
    };
    const QString success = "Il Disegno è stato correttamente salvato";
    struct Case {
        const char* what;
        std::function<void(bool succeeds)> run;
        QString rows;     // the rows the command stores
        QString actions;  // the action rows of the one it stores
    };
    const Case cases[] = {
        {"Fissa le modifiche sul Disegno",
         [](bool) {
             env()->TastoDisegno_Click(101);
             env()->TastoDisegno_Click(117);
         },
         "SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno > 1000000",
         "SELECT COUNT(*) FROM AzioniDisegni WHERE CodiceDisegno = (SELECT MAX(CodiceDisegno) FROM Disegni)"},
        {"Salva Disegno",
         [&](bool succeeds) {
             names = {"Casa"};
             auto s = script();
             s.call([] { env()->TastoDisegno_Click(131); }).enter();  // S I
             if (succeeds) s.call([&] { EXPECT_TRUE(S.MessageText.startsWith(success)); }).enter();
             s.run();
         },
         "SELECT COUNT(*) FROM Disegni WHERE NomeDisegno = 'Casa'",
         "SELECT COUNT(*) FROM AzioniDisegni WHERE CodiceDisegno = (SELECT CodiceDisegno FROM Disegni "
         "WHERE NomeDisegno = 'Casa')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = seen(c.rows);
        const auto undoCode = S.UndoCode;
        const auto state = S.DrawingState;
        systemMessages_.clear();
        S.MessageText.clear();

        reader->exec("BEGIN");
        reader->scalar("SELECT COUNT(*) FROM Disegni");
        c.run(false);
        EXPECT_FALSE(S.DrawingsDatabase->inTransaction());
        reader->exec("COMMIT");

        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 3146/")) << systemMessages_[0].text.toStdString();
        EXPECT_TRUE(systemMessages_[0].text.contains("database is locked")) << systemMessages_[0].text.toStdString();
        EXPECT_FALSE(S.MessageText.startsWith(success));
        EXPECT_EQ(S.UndoCode, undoCode);
        EXPECT_EQ(S.DrawingState, state);
        EXPECT_TRUE(S.ActiveDrawingName.isEmpty());
        EXPECT_EQ(seen(c.rows), before);

        c.run(true);
        EXPECT_EQ(systemMessages_.size(), 1u);
        EXPECT_FALSE(S.DrawingsDatabase->inTransaction());
        EXPECT_EQ(seen(c.rows), before + 1);
        EXPECT_EQ(seen(c.actions), S.ActionCount);
    }
    EXPECT_EQ(S.ActiveDrawingName, "Casa");
    EXPECT_EQ(S.DrawingState, 1);
}

TEST_F(LoadSaveTest, LeggiDisegnoReportsADrawingThatCannotBeReadAndKeepsTheOneOnTheCanvas) {
    storeTheRowsOfRotto();  // the rows whose values are read
    for (int mode : {4, 1}) {
        SCOPED_TRACE(mode);
        openEnvironmentIn(mode);
        for (const StoredValue& v : storedValues()) {
            SCOPED_TRACE(v.what);
            storeValue(*S.DrawingsDatabase, "AzioniDisegni", "CodiceDisegno", 7, v);
            drawPrato();
            const QImage before = env()->canvas()->persistentImage().copy();
            const auto undoCode = S.UndoCode;
            systemMessages_.clear();

            auto s = script();
            s.call([] {
                stopOn(env(), 130);
                env()->TastoDisegno_Click(130);
            });
            s.call([] {
                ASSERT_TRUE(findForm<QuadroMessaggi>());
                findForm<QuadroMessaggi>()->Click(101);  // OK to losing "Prato"
            });
            s.call([] { choose("Rotto"); });
            s.call([&] {
                EXPECT_EQ(chooser(), nullptr);
                if (v.drawingLoads) {
                    EXPECT_TRUE(systemMessages_.empty());
                    EXPECT_EQ(S.ActiveDrawingName, "Rotto");
                    EXPECT_EQ(S.ActionCount, 1);
                    EXPECT_EQ(S.UndoCode, 1000001);
                    return;
                }
                ASSERT_EQ(systemMessages_.size(), 1u);
                EXPECT_EQ(systemMessages_[0].text, overflowReport(1268));
                // Nothing of the drawing changed, on the canvas or behind it.
                EXPECT_EQ(env()->canvas()->persistentImage(), before);
                EXPECT_EQ(S.ActiveDrawingName, "Prato");
                EXPECT_EQ(env()->drawingNameLabel()->text(), "« Prato »");
                EXPECT_EQ(S.ActiveDrawingCode, 5);
                EXPECT_EQ(S.DrawingState, 1);
                EXPECT_EQ(S.ActionCount, 1);
                EXPECT_EQ(S.ActionList[1].ColZona, colours::Red);
                EXPECT_EQ(S.BackgroundColour, colours::Yellow);
                EXPECT_EQ(S.UndoCode, undoCode);
                EXPECT_EQ(S.ModifyButton, 0);
            });
            expectScanGoesOn(s, [] { return env(); }, 130);
            s.run();
        }
    }
}

TEST_F(LoadSaveTest, LeggiDisegnoThatCannotBeReadKeepsTheCanvasBackColourForTheNextFullRedraw) {
    storeTheRowsOfRotto();  // the rows whose values are read
    // "Prato" lies on yellow; the drawing read fails, some cases only once the canvas has been
    // made grey for it. A full redraw afterwards still lays "Prato" on yellow.
    openEnvironmentIn(4);
    for (const StoredValue& v : storedValues()) {
        if (v.drawingLoads) continue;
        SCOPED_TRACE(v.what);
        storeValue(*S.DrawingsDatabase, "AzioniDisegni", "CodiceDisegno", 7, v);
        drawPrato();
        const QImage before = env()->canvas()->persistentImage().copy();
        ASSERT_EQ(velpo::test::pixelAt(before, 5, 5), colours::Yellow);
        systemMessages_.clear();

        auto s = script();
        s.call([] {
            stopOn(env(), 130);
            env()->TastoDisegno_Click(130);
        });
        s.call([] { findForm<QuadroMessaggi>()->Click(101); });  // OK to losing "Prato"
        s.call([] { choose("Rotto"); });
        s.run();
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_EQ(env()->canvas()->backColour(), colours::Yellow);
        env()->redrawWholeDrawing();
        EXPECT_TRUE(env()->canvas()->persistentImage() == before) << "the full redraw lays \"Prato\" on another colour";
    }
}
