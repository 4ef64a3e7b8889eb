// A script that runs out of steps with windows open closes them as a user would leave them: each
// by its own exit, a question by the answer that means "don't", so that the code that opened a
// window goes on as it does for a user and nothing is saved, deleted or opened because the test
// ended there.
#include "archive/ChoiceLists.h"
#include "archive/QuadroMostraLista.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/QuadroUndo.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/UndoSnapshots.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Form.h"
#include "platform/System.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <gtest/gtest-spi.h>

using namespace velpo;
using velpo::test::findForm;

namespace {

AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

// The class of the window in front, the one a user's keys reach.
std::string windowInFront() {
    QWidget* w = QApplication::activeModalWidget();
    return w ? w->metaObject()->className() : std::string();
}

}  // namespace

class ScriptEndTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithTheGeneralFolderActive();
        useSwitches({.mode = 1, .latencyMs = 1000});
        // A stored drawing, so that lists have a row to choose and a load has one to read.
        S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (7, 'Prato', 1)");
        openEnvironment();
        ASSERT_TRUE(env());
        // One committed line on the canvas, with its undo snapshot: a change not yet saved.
        redim(S.ActionList, 1);
        S.ActionList[1] = test::twoPoint(KindLine, 1000, 1000, 5000, 3000);
        S.ActionCount = 1;
        env()->redrawWholeDrawing();
        WriteUndoSnapshot();
    }
    int storedDrawings() {
        return S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno < 1000000").toInt();
    }
    int bitmapFiles() {
        int n = 0;
        for (QDirIterator it(root(), {"*.bmp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++n;
        return n;
    }
};

// The drawing environment's commands that ask before they save, load or leave: the question left
// open at the end is answered "don't", and the command stops there as it does for a user.
TEST_F(ScriptEndTest, AQuestionOfTheEnvironmentLeftOpenIsAnsweredNoOrAnnullaAndTheDrawingStaysAsItWas) {
    struct Case {
        const char* name;
        int command;
        const char* question;  // how the question begins
        int answer;            // the negative answer: 2 NO, 3 Annulla
        QString activeName;
    };
    const Case cases[] = {
        {"Salva Disegno on a new drawing", 131, "Salvare il Disegno?", 2, QString()},
        {"Salva Disegno on a stored drawing", 131, "Salvare il Disegno ", 2, "Prato"},
        {"Leggi Disegno over a named drawing", 130, "E' stato richiesto il Caricamento", 3, "Prato"},
        {"Esci", 133, "E' stata richiesta l'USCITA", 3, QString()},
    };
    const auto undoCode = S.UndoCode;
    ASSERT_EQ(undoCode, UndoCodeBase + 1);  // the fixture's one snapshot
    const int bitmaps = bitmapFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S.ActiveDrawingName = c.activeName;
        S.ActiveDrawingCode = c.activeName.isEmpty() ? 0 : 7;
        S.DrawingState = c.activeName.isEmpty() ? 2 : 1;
        QString asked;
        std::string front;
        auto s = script();
        s.call([&] { env()->TastoDisegno_Click(c.command); })
            .call([&] {
                asked = S.MessageText;
                front = windowInFront();
            })
            .allowModalAtEnd()
            .run();
        EXPECT_EQ(front, "velpo::QuadroMessaggi");
        EXPECT_TRUE(asked.startsWith(QString::fromUtf8(c.question))) << asked.toStdString();
        EXPECT_EQ(S.MessageAnswer, c.answer);
        // Nothing saved, loaded or discarded, and the environment still holds the drawing.
        EXPECT_EQ(storedDrawings(), 1);
        EXPECT_EQ(bitmapFiles(), bitmaps);
        ASSERT_TRUE(env());
        EXPECT_EQ(Form::topForm(), env());
        EXPECT_EQ(S.ActionCount, 1);
        EXPECT_EQ(S.ActiveDrawingName, c.activeName);
        EXPECT_EQ(S.UndoCode, undoCode);
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_FALSE(ended_);
    }
}

// Every kind of window left open at the end is left by its own exit, and the code that opened it
// reads what that exit leaves. Windows opened one over the other are closed from the front.
TEST_F(ScriptEndTest, EachWindowLeftOpenIsLeftByItsOwnExitAndItsCallerReadsWhatThatExitLeaves) {
    int answer = -99;
    std::vector<std::string> returned;  // the callers whose window closed, in order
    auto ask = [&](int kind, int defaultButton) {
        return [&answer, &returned, kind, defaultButton] {
            answer = ShowMessage(QStringLiteral("Continuare?"), kind, defaultButton);
            returned.push_back("message");
        };
    };
    auto openDrawingList = [&] {
        S.ListKind = ListDrawings;
        ShowChoiceList();
        returned.push_back("list");
    };
    auto selectFirstRow = [] { findForm<QuadroMostraLista>()->Click(QuadroMostraLista::FirstRow); };
    struct Case {
        const char* name;
        const char* window;  // the window in front when the steps run out
        std::vector<std::function<void()>> steps;
        std::vector<std::string> returned;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a message", "velpo::QuadroMessaggi", {ask(1, 1)}, {"message"}, [&] { EXPECT_EQ(answer, 1); }},
        {"a question with OK and Annulla, OK highlighted", "velpo::QuadroMessaggi", {ask(2, 1)}, {"message"},
         [&] { EXPECT_EQ(answer, 3); }},
        {"a question with S I and NO, S I highlighted", "velpo::QuadroMessaggi", {ask(3, 1)}, {"message"},
         [&] { EXPECT_EQ(answer, 2); }},
        {"a question with S I, NO and Annulla", "velpo::QuadroMessaggi", {ask(4, 1)}, {"message"},
         [&] { EXPECT_EQ(answer, 3); }},
        {"the list chooser with a row selected", "velpo::QuadroMostraLista", {openDrawingList, selectFirstRow}, {"list"},
         [&] { EXPECT_TRUE(S.ChosenListItem.isEmpty()); }},
        {"the delete question over the list chooser", "velpo::QuadroMessaggi",
         {openDrawingList, selectFirstRow,
          [] { findForm<QuadroMostraLista>()->Click(QuadroMostraLista::DeleteButton); }},
         {"list"},
         [&] {
             EXPECT_EQ(S.MessageAnswer, 3);
             EXPECT_TRUE(S.ChosenListItem.isEmpty());
             EXPECT_EQ(storedDrawings(), 1);
         }},
        {"the text writer with a text in it", "velpo::QuadroScriviTesto",
         {[&] {
             redim(S.TextLines, 1);
             S.TextLines[1] = "Casa";
             S.TextLineCount = 1;
             S.TextMaxLength = 40;
             ShowTextWriter();
             returned.push_back("writer");
         }},
         {"writer"},
         [] { EXPECT_EQ(S.TextLineCount, 0); }},
        {"the direction chooser", "velpo::QuadroSceltaDirezione",
         {[&] {
             S.ChosenDirection = 2;
             ChooseDirection();
             returned.push_back("direction");
         }},
         {"direction"},
         [] { EXPECT_EQ(S.ChosenDirection, 5); }},
        {"the flip chooser", "velpo::QuadroSceltaRibaltamenti",
         {[&] {
             S.ChosenFlip = 1;
             ChooseFlip();
             returned.push_back("flip");
         }},
         {"flip"},
         [] { EXPECT_EQ(S.ChosenFlip, 5); }},
        {"the colour chooser", "velpo::QuadroSceltaColore1",
         {[&] {
             S.ChosenColour = colours::Red;
             ChooseColour();
             returned.push_back("colour");
         }},
         {"colour"},
         [] { EXPECT_EQ(S.ChosenColour, -1); }},
        {"the element selector", "velpo::QuadroSelectPrimitiva",
         {[&] {
             ChooseElement();
             returned.push_back("selector");
         }},
         {"selector"},
         [] {
             EXPECT_EQ(S.ActiveAction, 0);
             EXPECT_EQ(S.ActionCount, 1);
         }},
        {"the font panel", "velpo::QuadroSettaggiFont",
         {[&] {
             ShowFontSettings(0, 0);
             returned.push_back("font panel");
         }},
         {"font panel"},
         [] { EXPECT_EQ(S.FontBold, 2); }},
        {"the font list over the font panel over the settings panel", "velpo::QuadroMostraLista",
         {[&] {
              ShowSettingsPanel();
              returned.push_back("settings panel");
          },
          [&] {
              findForm<QuadroSettaggi>()->Click(QuadroSettaggi::FontButton);
              returned.push_back("font panel");
          },
          [&] {
              findForm<QuadroSettaggiFont>()->Click(QuadroSettaggiFont::FontButton);
              returned.push_back("font list");
          }},
         {"font list", "font panel", "settings panel"},
         [] { EXPECT_EQ(S.FontName, "Arial"); }},
        // The time line has no cancel: its close takes the step it shows, and the environment
        // asks whether to go back to it; that question is answered Annulla.
        {"the undo timeline", "velpo::QuadroUndo",
         {[&] {
             env()->TastoDisegno_Click(118);
             returned.push_back("undo");
         }},
         {"undo"},
         [] {
             EXPECT_TRUE(S.MessageText.startsWith("Recupero precedente Disegno?"));
             EXPECT_EQ(S.MessageAnswer, 3);
             EXPECT_EQ(S.UndoStep, 1);
             EXPECT_EQ(S.ActionCount, 1);
         }},
    };
    S.FontName = "Arial";
    S.FontBold = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = -99;
        returned.clear();
        std::string front;
        auto s = script();
        for (const auto& step : c.steps) s.call(step);
        s.call([&] { front = windowInFront(); }).allowModalAtEnd().run();
        EXPECT_EQ(front, c.window);
        EXPECT_EQ(returned, c.returned);
        c.check();
        EXPECT_EQ(Form::topForm(), env());
        EXPECT_FALSE(ended_);
    }
}

// The system message box is a box of the toolkit: it is left by its OK.
TEST_F(ScriptEndTest, TheSystemMessageBoxLeftOpenIsLeftByItsOk) {
    useRealSystemMessageBox();
    bool returned = false;
    bool boxInFront = false;
    auto s = script();
    s.call([&] {
         showSystemMessage({SystemIcon::Exclamation, "VELPO", "Stampante non disponibile"});
         returned = true;
     })
        .call([&] { boxInFront = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; })
        .allowModalAtEnd()
        .run();
    EXPECT_TRUE(boxInFront);
    EXPECT_TRUE(returned);
    EXPECT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(Form::topForm(), env());
}

// Code that goes on after the "don't" and opens another window fails the test, naming it.
TEST_F(ScriptEndTest, AWindowThatOpensAfterTheClosingBeganFailsTheTestNamingIt) {
    EXPECT_NONFATAL_FAILURE(script()
                                .call([] {
                                    ShowMessage("Salvare?", 3, 1);
                                    ShowMessage("Salvato.", 1, 1);
                                })
                                .allowModalAtEnd()
                                .run(),
                            "velpo::QuadroMessaggi \" Programma «VELPO»  -  INFORMAZIONI  E  SCELTE\" opened after");
    EXPECT_EQ(S.MessageAnswer, 1);
}

// A window the script knows no exit for is not closed from outside in silence: that would leave
// its caller reading an answer no user gives.
TEST_F(ScriptEndTest, AModalWindowWithoutAKnownExitFailsTheTestNamingIt) {
    EXPECT_NONFATAL_FAILURE(script()
                                .call([] {
                                    auto* w = new Form;
                                    w->setWindowTitle("Senza uscita");
                                    w->showModal();
                                })
                                .allowModalAtEnd()
                                .run(),
                            "knows no exit through which a user leaves velpo::Form \"Senza uscita\"");
}

// Code that asks again whatever the answer keeps the closing busy only so long: the test fails
// and the script still ends.
TEST_F(ScriptEndTest, AQuestionAskedForeverFailsTheTestAndTheScriptStillEnds) {
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        script()
            .call([] {
                for (;;) ShowMessage("Ancora?", 3, 1);
            })
            .allowModalAtEnd()
            .run();
    }
    // Each of the 20 rounds of closing meets the question asked again, and then the script
    // gives up.
    const std::string window = "velpo::QuadroMessaggi \" Programma «VELPO»  -  INFORMAZIONI  E  SCELTE\"";
    ASSERT_EQ(failures.size(), 21);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(failures.GetTestPartResult(i).message(),
                  "Failed\n" + window + " opened after the script began closing the windows left open at its end")
            << i;
    EXPECT_EQ(std::string(failures.GetTestPartResult(20).message()),
              "Failed\nwindows still open after 20 rounds of closing the windows left open: " + window);
    EXPECT_TRUE(ended_);
    EXPECT_FALSE(findForm<QuadroMessaggi>());
}

// Every queued step runs or the test fails: a step reached after the program has ended is not
// run and is named, while a raw step still runs.
TEST_F(ScriptEndTest, StepsLeftWhenTheProgramEndedFailTheTest) {
    bool rawRan = false, callRan = false;
    EXPECT_NONFATAL_FAILURE(script()
                                .call([] { endProgram(); })
                                .call([&] { callRan = true; })
                                .raw([&] { rawRan = true; })
                                .advance(1000)
                                .run(),
                            "2 queued step(s) of 4 never ran: the program had ended before step 2 (a call)");
    EXPECT_TRUE(ended_);
    EXPECT_TRUE(rawRan);
    EXPECT_FALSE(callRan);
}

// A script whose steps were queued and never run fails its test when it goes.
TEST_F(ScriptEndTest, AScriptNeverRunFailsTheTest) {
    bool ran = false;
    EXPECT_NONFATAL_FAILURE(
        {
            auto s = script();
            s.call([&] { ran = true; }).enter();
        },
        "a script with 2 queued step(s) was never run");
    EXPECT_FALSE(ran);
}
