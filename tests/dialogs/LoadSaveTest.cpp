#include "archive/Saving.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"
#include "frame/DialogRegistry.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "support/AppFixture.h"

#include <QFile>

using namespace velpo;

namespace {
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }
}  // namespace

class LoadSaveTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.ActiveFolderCode = 1;
        S.ActiveFolderName = "·Disegni Generale";
        S.OperatingMode = 4;
        S.ScanLatencyMs = 1000;
        frameDialogs().showTextWriter = [this] {
            ++writerOpened;
            const QString name = names.isEmpty() ? QString() : names.takeFirst();
            if (name.isEmpty()) {
                S.TextLineCount = 0;
                return;
            }
            redim(S.TextLines, 1);
            S.TextLines[1] = name;
            S.TextLineCount = 1;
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
    int storedDrawings() { return S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno < 1000000").toInt(); }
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
    env()->TastoDisegno_Click(130);
    EXPECT_EQ(S.ActionCount, 3);
    EXPECT_EQ(S.ActiveDrawingName, "Albero");
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(S.UndoCode, 1000001);
    EXPECT_EQ(S.BackgroundColour, 0xC0C0C0);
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
