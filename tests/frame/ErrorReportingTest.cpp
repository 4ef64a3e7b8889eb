#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "support/AppFixture.h"

using namespace velpo;

class ErrorReportingTest : public velpo::test::AppFixture {};

TEST_F(ErrorReportingTest, ExpectedCasesPassSilently) {
    struct Case {
        int number, section;
        bool setsRecordMissing;
    };
    const Case cases[] = {{6, 2290, false}, {53, 2010, false}, {3021, 1030, true}, {3021, 1272, true},
                          {3021, 1354, true}, {3021, 2000, true}, {3021, 2300, true}, {3021, 2400, true},
                          {3021, 2800, true}, {3021, 2900, true}};
    for (const Case& c : cases) {
        S.RecordMissing = 0;
        S.ErrorSection = std::int16_t(c.section);
        ReportError(VbError(c.number, "x"));
        EXPECT_EQ(S.ErrorOutcome, OutcomeContinue) << c.number << "/" << c.section;
        EXPECT_EQ(S.RecordMissing, c.setsRecordMissing ? 1 : 0) << c.number << "/" << c.section;
    }
    EXPECT_TRUE(systemMessages_.empty());
    EXPECT_EQ(beepCount(), 0);
}

TEST_F(ErrorReportingTest, ReportedTexts) {
    const QString CR(QChar(13));
    struct Case {
        int number, section, startingUp;
        QString text;
    };
    const Case cases[] = {
        {53, 2400, 0, "ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/2400)"},
        {57, 1200, 0, "ERRORE: Dispositivo NON ACCESSIBILE o DISPONIBILE! (57/1200)"},
        {61, 2000, 0, "ERRORE:  Il Dischetto in uso e` TROPPO PIENO: SOSTITUIRLO! (61/2000)"},
        {70, 2400, 0, "ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA! (70/2400)"},
        {71, 2400, 0, "ERRORE: Il Drive da usare e` APERTO o VUOTO! (71/2400)"},
        {76, 7100, 0, "ERRORE: Assenza di una Directory necessaria sul DISCO in USO! (76/7100)"},
        {6, 1200, 0, "ERRORE 6/1200: " + CR + "Overflow" + CR + CR + "Premere il Tasto «OK» per CONTINUARE! "},
        {3021, 1040, 1, "ERRORE 3021/1040: " + CR + "Overflow" + CR + CR + "Registrare la situazione e CHIAMARE L'ASSISTENZA!"},
    };
    for (const Case& c : cases) {
        systemMessages_.clear();
        S.ErrorSection = std::int16_t(c.section);
        S.StartingUp = std::int16_t(c.startingUp);
        ReportError(VbError(c.number, "Overflow"));
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_EQ(systemMessages_[0].text, c.text);
        EXPECT_EQ(systemMessages_[0].title, "VELPO");
        EXPECT_EQ(systemMessages_[0].icon, SystemIcon::Critical);
        EXPECT_EQ(S.ErrorOutcome, OutcomeLeave);
    }
    EXPECT_EQ(beepCount(), 8);
}

TEST_F(ErrorReportingTest, PrinterErrorsShowTheEightLines) {
    S.ErrorSection = 1500;
    ReportError(VbError(484, "x"));
    const QStringList lines = systemMessages_.at(0).text.split(QChar(13));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "ERRORE! La STAMPA è impossibile per uno dei seguenti problemi:");
    EXPECT_EQ(lines[7], "(Errore: 484/1500)");
}

TEST_F(ErrorReportingTest, TrapContinuesLeavesOrEndsTheProgram) {
    int after = 0;
    {
        ErrorTrap t(2300);
        EXPECT_TRUE(t.run([] { throw VbError(3021, "no record"); }));  // silent, continue
        ++after;
        EXPECT_FALSE(t.run([] { throw VbError(5, "bad"); }));  // reported, leave
    }
    EXPECT_EQ(after, 1);
    EXPECT_EQ(S.ErrorSection, 2300);
    S.StartingUp = 1;
    ErrorTrap t(2700);
    EXPECT_THROW(t.run([] { throw VbError(5, "bad"); }), ProgramEnding);
    EXPECT_NE(programExitStatus(), 0);  // ended by an error: a failure
    t.end();
    EXPECT_EQ(S.ErrorSection, 2790);
}
