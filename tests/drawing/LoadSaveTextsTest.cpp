// The questions and answers of Leggi Disegno and Salva Disegno, each whole, with the kind of box
// and its first highlight, and what the name writer is opened with.
#include "archive/ChoiceLists.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/DialogRegistry.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "support/AppFixture.h"
#include "support/NameWriter.h"

using namespace velpo;

namespace {
// Every test reaches the drawing environment through this singleton to press its buttons with
// TastoDisegno_Click.
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }
// Carriage return, the separator between the lines of each message box text that the tests build
// and compare whole.
const QChar CR(13);

// What the state held each time the name writer was shown, saved before the writer is answered, so
// that a test can check how each opening was prepared.
struct WriterOpening {
    int maxLength, section, lineCount;
    QString firstLine;
};
}  // namespace

class LoadSaveTextsTest : public velpo::test::AppFixture {
protected:
    // The order matters: the writer and list hooks are set before the environment opens, and the
    // two rounds of buttons 101 and 117 leave S.ActionCount at 2, which the load test checks is
    // kept.
    void SetUp() override {
        AppFixture::SetUp();
        installWithTheGeneralFolderActive();
        useSwitches({.mode = 4, .latencyMs = 1000});
        frameDialogs().showTextWriter = [this] {
            // TextLines is read from index 1, its first line, and only when TextLineCount is
            // positive, so a writer that opens empty is saved with an empty text.
            openings.push_back({S.TextMaxLength, S.ErrorSection, S.TextLineCount,
                                S.TextLineCount > 0 ? S.TextLines[1] : QString()});
            // Each opening answers with the next entry of names, so a test gives one name for each
            // opening it expects.
            velpo::test::answerWithNextName(names);
        };
        // Any list that opens is left without a choice, so a load stops once the list has opened.
        registerListChooser([] { S.ChosenListItem.clear(); });
        openEnvironment();
        for (int i = 0; i < 2; ++i) {
            env()->TastoDisegno_Click(101);
            env()->TastoDisegno_Click(117);
        }
    }
    // The box on show: its text, kind and first highlight.
    static void expectBox(const QString& text, int kind, int defaultButton) {
        EXPECT_EQ(S.MessageText, text);
        EXPECT_EQ(S.MessageKind, kind);
        EXPECT_EQ(S.MessageDefaultButton, defaultButton);
    }
    QStringList names;
    std::vector<WriterOpening> openings;
};

TEST_F(LoadSaveTextsTest, SavingANewDrawingAsksNamesAndConfirms) {
    const QString folder = S.ActiveFolderName;
    names = {"Albero"};
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(131); })
        .call([] { expectBox("Salvare il Disegno?", 3, 1); })
        .enter()
        .call([folder] {
            expectBox(QString("Il Disegno è stato correttamente salvato") + CR + "nella Cartella denominata:" + CR + "« " +
                          folder + " »." + CR + "Premere «OK» per continuare!",
                      1, 1);
            // The success box is reached at section 1274, past the section 1271 that the writer
            // was opened at.
            EXPECT_EQ(S.ErrorSection, 1274);
        })
        .enter();
    s.run();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].maxLength, 40);
    EXPECT_EQ(openings[0].section, 1271);
    EXPECT_EQ(openings[0].lineCount, 0);  // a new drawing: the writer opens empty
    EXPECT_EQ(S.ActiveDrawingName, "Albero");
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(env()->drawingNameLabel()->text(), "« Albero »");
    EXPECT_EQ(S.ModifyButton, 0);
}

TEST_F(LoadSaveTextsTest, ANameTheFolderHoldsIsRefusedWithItsWholeText) {
    // The folder already holds a drawing named 'Albero', and the test expects the lower-case
    // 'albero' to be refused against it.
    S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (5, 'Albero', ?)",
                             {S.ActiveFolderCode});
    names = {"albero", ""};
    // Kept so the test can show that a refused name stores nothing and leaves the state as it was.
    const auto state = S.DrawingState;
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(131); })
        .enter()
        .call([] {
            expectBox(QString("ATTENZIONE!") + CR + "Il Nome del Disegno è già esistente!" + CR +
                          "La registrazione è impossibile!" + CR + "Si prega di cambiare il Nome scelto." + CR +
                          "Premere «OK» per proseguire!",
                      1, 1);
            EXPECT_EQ(S.ErrorSection, 1272);
        })
        .enter();
    s.run();
    // The second answer is empty, which ends the save without another refusal box.
    EXPECT_EQ(openings.size(), 2u);  // asked again, then left empty
    EXPECT_EQ(openings[1].maxLength, 40);
    EXPECT_EQ(S.DrawingState, state);  // nothing stored: still a new drawing
    EXPECT_TRUE(S.ActiveDrawingName.isEmpty());
    EXPECT_EQ(S.ModifyButton, 0);
}

TEST_F(LoadSaveTextsTest, SavingAStoredDrawingUnderItsNameAsksBeforeOverwriting) {
    // Set up as a drawing already stored under code 5, so saving under the same name asks before
    // overwriting.
    S.DrawingState = 1;
    S.ActiveDrawingName = "Albero";
    S.ActiveDrawingCode = 5;
    names = {"Albero"};
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(131); })
        .call([] { expectBox(QString("Salvare il Disegno ") + CR + "« Albero »?", 3, 1); })
        .enter()
        .call([] {
            expectBox(QString("ATTENZIONE! Il Disegno è già esistente!") + CR + "Se si prosegue,  il vecchio Disegno verrà" +
                          CR + "cancellato e sovrapposto con il presente." + CR +
                          "Premere «OK» per proseguire o «Annulla»" + CR + "per non registrare e tornare a disegnare.",
                      2, 3);
        })
        .enter();  // Annulla
    s.run();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].lineCount, 1);  // the writer opens on the drawing's own name
    EXPECT_EQ(openings[0].firstLine, "Albero");
    EXPECT_EQ(S.ModifyButton, 0);
    // Only codes below 1000000 are counted, leaving out the rows that the undo snapshots keep.
    EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno < 1000000").toInt(), 0);
}

TEST_F(LoadSaveTextsTest, ReadingAnotherDrawingOverANamedOneWarnsFirst) {
    S.ActiveDrawingName = "Albero";
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(130); })
        .call([] {
            expectBox(QString("E' stato richiesto il Caricamento di un") + CR + "Nuovo Disegno." + CR + "ATTENZIONE!" + CR +
                          "Tutte le modifiche finora effettuate sul" + CR + "Disegno Attivo verranno perse se non" + CR +
                          "sono state salvate!" + CR + "Premere «OK» per continuare" + CR +
                          "o «Annulla» per abbandonare!",
                      2, 3);
        })
        .enter();  // Annulla
    s.run();
    EXPECT_EQ(S.ActiveDrawingName, "Albero");
    // Annulla keeps the two actions drawn in SetUp.
    EXPECT_EQ(S.ActionCount, 2);
    EXPECT_EQ(S.ModifyButton, 0);
    // Without a name nothing is asked: the list opens at once (and is left without a choice).
    S.ActiveDrawingName = "   ";
    S.MessageText.clear();
    env()->TastoDisegno_Click(130);
    EXPECT_TRUE(S.MessageText.isEmpty());
    // The list opened at once; the hook in SetUp cleared its choice, so nothing loads and the
    // actions stay.
    EXPECT_EQ(S.ListKind, 1);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ActionCount, 2);
}
