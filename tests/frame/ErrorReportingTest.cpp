/*
 * Checks how a VbError is turned into a verdict. ReportError reads the section in S.ErrorSection
 * and the flag S.StartingUp, then either continues silently or shows one critical message titled
 * VELPO with a beep, and writes OutcomeContinue or OutcomeLeave to S.ErrorOutcome. errorReportText
 * builds the same text without showing it and returns an empty string for the silent pairs, so the
 * tables check both paths against one expected text. ErrorTrap holds a section for a stretch of
 * code and runs callables under this reporting, returning whether to go on; during start-up a
 * reported error throws ProgramEnding with a failure exit status instead. currentError turns
 * whatever was caught into a number and a description.
 */
#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/System.h"
#include "support/AppFixture.h"

#include <new>
#include <stdexcept>

using namespace velpo;

namespace {
// Carriage return, character 13, separates the lines of every expected message; the printer test
// splits on it to count them.
const QString CR(QChar(13));
// Text for any pair without its own wording: the heading with both numbers, the description on its
// own line, a blank line, then a closing line chosen by start-up. For example standard(52, 1200,
// "Descrizione", false) is "ERRORE 52/1200: ", CR, "Descrizione", CR, CR and "Premere il Tasto
// «OK» per CONTINUARE! ", trailing space included.
QString standard(int n, int s, const QString& description, bool startingUp) {
    return QString("ERRORE %1/%2: ").arg(n).arg(s) + CR + description + CR + CR +
           (startingUp ? "Registrare la situazione e CHIAMARE L'ASSISTENZA!" : "Premere il Tasto «OK» per CONTINUARE! ");
}
// The eight-line printer text, the same for every printer number tried and for any section; only
// its last line carries the pair, as "(Errore: 486/1290)".
QString printer(int n, int s) {
    return QStringList{"ERRORE! La STAMPA è impossibile per uno dei seguenti problemi:",
                       "1) Si è cercato di stampare su una stampante che accetta solo testo.",
                       "2) Nessuna stampante è installata nel Pannello di controllo di Windows.",
                       "3) La stampante non è in linea.",
                       "4) La stampante non riesce a comunicare con il Computer.",
                       "5) La stampante è inceppata oppure la carta è esaurita.",
                       "6) Il Driver della stampante è inadatto o incompatibile.",
                       QString("(Errore: %1/%2)").arg(n).arg(s)}
        .join(CR);
}
}  // namespace

class ErrorReportingTest : public velpo::test::AppFixture {};

TEST_F(ErrorReportingTest, ExpectedCasesPassSilently) {
    struct Case {
        int number, section;
        bool setsRecordMissing;
    };
    // Number 6 is silent only in section 2290 and 53 only in 2010, both leaving RecordMissing
    // alone; 3021 is silent in each of the eight sections listed and sets RecordMissing to 1.
    const Case cases[] = {{6, 2290, false}, {53, 2010, false}, {3021, 1030, true}, {3021, 1272, true},
                          {3021, 1354, true}, {3021, 2000, true}, {3021, 2300, true}, {3021, 2400, true},
                          {3021, 2800, true}, {3021, 2900, true}};
    for (const Case& c : cases) {
        // Cleared before each case, so the 1 left by a 3021 case cannot carry into the next case's
        // check.
        S.RecordMissing = 0;
        S.ErrorSection = std::int16_t(c.section);
        ReportError(VbError(c.number, "x"));
        EXPECT_EQ(S.ErrorOutcome, OutcomeContinue) << c.number << "/" << c.section;
        EXPECT_EQ(S.RecordMissing, c.setsRecordMissing ? 1 : 0) << c.number << "/" << c.section;
    }
    // Silence covers the whole loop: ten calls, no message and no beep.
    EXPECT_TRUE(systemMessages_.empty());
    EXPECT_EQ(beepCount(), 0);
}

TEST_F(ErrorReportingTest, ReportedTexts) {
    const QString CR(QChar(13));
    struct Case {
        int number, section, startingUp;
        QString text;
    };
    // The first six numbers have their own wording ending in "(number/section)" and drop the
    // description "Overflow"; the last two fall to the standard text and differ only in the
    // closing line chosen by StartingUp. The texts must match character for character, doubled
    // spaces included.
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
        // Any reported text, whether its own wording or the standard one, leads to OutcomeLeave.
        EXPECT_EQ(S.ErrorOutcome, OutcomeLeave);
    }
    // One beep for each of the eight reports.
    EXPECT_EQ(beepCount(), 8);
}

TEST_F(ErrorReportingTest, PrinterErrorsShowTheEightLines) {
    S.ErrorSection = 1500;
    ReportError(VbError(484, "x"));
    // Splitting on CR must give exactly eight lines; the first is the heading and the last carries
    // 484/1500.
    const QStringList lines = systemMessages_.at(0).text.split(QChar(13));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "ERRORE! La STAMPA è impossibile per uno dei seguenti problemi:");
    EXPECT_EQ(lines[7], "(Errore: 484/1500)");
}

TEST_F(ErrorReportingTest, TrapContinuesLeavesOrEndsTheProgram) {
    int after = 0;
    {
        ErrorTrap t(2300);
        // 3021 is silent in 2300, so run returns true and the statement after it still runs.
        EXPECT_TRUE(t.run([] { throw VbError(3021, "no record"); }));  // silent, continue
        ++after;
        // Number 5 is reported here, so run returns false.
        EXPECT_FALSE(t.run([] { throw VbError(5, "bad"); }));  // reported, leave
    }
    // after counts 1: only the step between the two runs was counted.
    EXPECT_EQ(after, 1);
    // Destroying the trap leaves the section it set.
    EXPECT_EQ(S.ErrorSection, 2300);
    S.StartingUp = 1;
    ErrorTrap t(2700);
    // With StartingUp set, the same reported error no longer returns false but throws
    // ProgramEnding.
    EXPECT_THROW(t.run([] { throw VbError(5, "bad"); }), ProgramEnding);
    EXPECT_EQ(programExitStatus(), FailureExitStatus);  // ended by an error: a failure
    t.end();
    // end() writes the base plus 90, here 2700 + 90 = 2790.
    EXPECT_EQ(S.ErrorSection, 2790);
}

TEST_F(ErrorReportingTest, TheTextOfEveryNumberAndOfItsNeighbours) {
    const QString d = "Descrizione";
    struct Case {
        int number, section;
        bool startingUp;
        QString text;
    };
    // Each special number and its neighbours, by number or by section, go through both
    // errorReportText and ReportError, which must agree. 57 and 68 share the device text, 61 and
    // 67 the full-disk text, and 482, 483 and 486 the printer text; 53 keeps its own wording at
    // 2009 and 2011, since only 53/2010 is silent, while 6 at 2289 or 2291 and 7 at 2290 fall to
    // the standard text.
    const Case cases[] = {
        {53, 1200, false, "ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/1200)"},
        {57, 2400, true, "ERRORE: Dispositivo NON ACCESSIBILE o DISPONIBILE! (57/2400)"},
        {68, 2400, false, "ERRORE: Dispositivo NON ACCESSIBILE o DISPONIBILE! (68/2400)"},
        {61, 2000, false, "ERRORE:  Il Dischetto in uso e` TROPPO PIENO: SOSTITUIRLO! (61/2000)"},
        {67, 2800, false, "ERRORE:  Il Dischetto in uso e` TROPPO PIENO: SOSTITUIRLO! (67/2800)"},
        {70, 164, true, "ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA! (70/164)"},
        {71, 1500, false, "ERRORE: Il Drive da usare e` APERTO o VUOTO! (71/1500)"},
        {76, 7100, false, "ERRORE: Assenza di una Directory necessaria sul DISCO in USO! (76/7100)"},
        {482, 1500, false, printer(482, 1500)},
        {483, 1500, false, printer(483, 1500)},
        {486, 1290, true, printer(486, 1290)},
        // The numbers beside them have the standard text.
        {52, 1200, false, standard(52, 1200, d, false)},
        {54, 1200, false, standard(54, 1200, d, false)},
        {56, 1200, true, standard(56, 1200, d, true)},
        {58, 1200, false, standard(58, 1200, d, false)},
        {60, 1200, false, standard(60, 1200, d, false)},
        {62, 1200, false, standard(62, 1200, d, false)},
        {66, 1200, false, standard(66, 1200, d, false)},
        {69, 1200, false, standard(69, 1200, d, false)},
        {72, 1200, false, standard(72, 1200, d, false)},
        {75, 1200, false, standard(75, 1200, d, false)},
        {77, 1200, false, standard(77, 1200, d, false)},
        {481, 1500, false, standard(481, 1500, d, false)},
        {487, 1500, false, standard(487, 1500, d, false)},
        {5, 100, true, standard(5, 100, d, true)},
        {3146, 2710, true, standard(3146, 2710, d, true)},
        // Next to the silent cases.
        {6, 2289, false, standard(6, 2289, d, false)},
        {6, 2291, false, standard(6, 2291, d, false)},
        {7, 2290, false, standard(7, 2290, d, false)},
        {53, 2011, false, "ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/2011)"},
        {53, 2009, false, "ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/2009)"},
        {3021, 1031, false, standard(3021, 1031, d, false)},
        {3021, 2490, false, standard(3021, 2490, d, false)},
        {3021, 2401, false, standard(3021, 2401, d, false)},
        {3022, 2400, false, standard(3022, 2400, d, false)},
        {3020, 2300, false, standard(3020, 2300, d, false)},
        {5, 2010, false, standard(5, 2010, d, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << "/" << c.section);
        EXPECT_EQ(errorReportText(c.number, c.section, d, c.startingUp), c.text);
        systemMessages_.clear();
        S.ErrorSection = std::int16_t(c.section);
        S.StartingUp = c.startingUp ? 1 : 0;
        // Zero is neither outcome, and RecordMissing starts at 0, so a value left by an earlier
        // case cannot pass the checks below.
        S.ErrorOutcome = 0;
        S.RecordMissing = 0;
        // Beeps accumulate over the loop, so each case compares against its own starting count.
        const int beeps = beepCount();
        // The hourglass set here must be back to the default pointer after a report; the silent
        // cases in the next test leave it as set.
        setMousePointer(MousePointer::Hourglass);
        ReportError(VbError(c.number, d));
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_EQ(systemMessages_[0].text, c.text);
        EXPECT_EQ(systemMessages_[0].title, "VELPO");
        EXPECT_EQ(systemMessages_[0].icon, SystemIcon::Critical);
        EXPECT_EQ(S.ErrorOutcome, OutcomeLeave);
        // A reported 3021, like any other reported number, leaves RecordMissing at 0.
        EXPECT_EQ(S.RecordMissing, 0);
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(mousePointer(), MousePointer::Default);
    }
}

TEST_F(ErrorReportingTest, TheSilentCasesSayNothingAndGoOn) {
    struct Case {
        int number, section;
        int recordMissing;  // after, from 5
    };
    const Case cases[] = {
        {6, 2290, 5},    {53, 2010, 5},   {3021, 1030, 1}, {3021, 1272, 1}, {3021, 1354, 1},
        {3021, 2000, 1}, {3021, 2300, 1}, {3021, 2400, 1}, {3021, 2800, 1}, {3021, 2900, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << "/" << c.section);
        // An empty QString from errorReportText marks a silent pair, whether or not the program is
        // starting up.
        EXPECT_EQ(errorReportText(c.number, c.section, "x", false), QString());
        EXPECT_EQ(errorReportText(c.number, c.section, "x", true), QString());
        S.ErrorSection = std::int16_t(c.section);
        // Starting from 5 tells the cases that leave RecordMissing alone (6/2290 and 53/2010 stay
        // at 5) from those that write 1.
        S.RecordMissing = 5;
        S.ErrorOutcome = 0;
        setMousePointer(MousePointer::Hourglass);
        ReportError(VbError(c.number, "x"));
        EXPECT_EQ(S.ErrorOutcome, OutcomeContinue);
        EXPECT_EQ(S.RecordMissing, c.recordMissing);
        EXPECT_EQ(mousePointer(), MousePointer::Hourglass);
    }
    EXPECT_TRUE(systemMessages_.empty());
    EXPECT_EQ(beepCount(), 0);
    // Fixes the plain values behind the two outcomes; the previous test writes 0 into
    // S.ErrorOutcome as neither.
    EXPECT_EQ(OutcomeContinue, 2);
    EXPECT_EQ(OutcomeLeave, 3);
}

TEST_F(ErrorReportingTest, WhateverWasThrownBecomesAnErrorNumber) {
    struct Case {
        std::function<void()> raise;
        int number;
        QString description;
    };
    // A VbError keeps its number and description, std::bad_alloc becomes 7 with "Memoria
    // esaurita", and a std::runtime_error becomes 51 carrying its own message.
    const Case cases[] = {
        {[] { throw VbError(76, "Percorso non trovato"); }, 76, "Percorso non trovato"},
        {[] { throw std::bad_alloc(); }, 7, "Memoria esaurita"},
        {[] { throw std::runtime_error("guasto"); }, 51, "guasto"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (...) {
            // current_exception inside catch (...) captures whatever was thrown, which is what
            // currentError takes.
            const VbError e = currentError(std::current_exception());
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.description);
        }
    }
}

TEST_F(ErrorReportingTest, TheTrapKeepsTheSectionAndGivesItsVerdicts) {
    ErrorTrap t(2300);
    EXPECT_EQ(S.ErrorSection, 2300);
    // base() keeps the constructor's section even after section() moves it.
    EXPECT_EQ(t.base(), 2300);
    t.section(2310);
    EXPECT_EQ(S.ErrorSection, 2310);
    // end() uses the base, not the last section: 2300 + 90 = 2390, not 2310 + 90.
    t.end();
    EXPECT_EQ(S.ErrorSection, 2390);

    ErrorTrap u(2300);
    int steps = 0;
    // A block that runs to its end gives true.
    EXPECT_TRUE(u.run([&] { ++steps; }));
    EXPECT_TRUE(u.run([] { throw VbError(3021, "x"); }));  // silent in 2300: on with the next step
    EXPECT_TRUE(systemMessages_.empty());
    // A block cut short, also silently, did not run to its end.
    EXPECT_FALSE(u.runWhole([] { throw VbError(3021, "x"); }));
    EXPECT_TRUE(u.runWhole([&] { ++steps; }));
    EXPECT_EQ(steps, 2);
    // The reported VbError and the runtime_error after it each add one message, giving 2.
    EXPECT_FALSE(u.run([] { throw VbError(5, "x"); }));
    EXPECT_FALSE(u.runWhole([] { throw std::runtime_error("x"); }));
    EXPECT_EQ(systemMessages_.size(), 2u);
    // Outside start-up a reported error leaves the program running.
    EXPECT_FALSE(programEnding());
    // The program's end passes through untouched.
    EXPECT_THROW(u.run([] { throw ProgramEnding{}; }), ProgramEnding);
    EXPECT_EQ(systemMessages_.size(), 2u);
    // During start-up a silent error goes on, a reported one ends the program.
    S.StartingUp = 1;
    // At start-up a silent 3021 still returns true and does not end the program.
    EXPECT_TRUE(u.run([] { throw VbError(3021, "x"); }));
    EXPECT_FALSE(programEnding());
    EXPECT_THROW(u.run([] { throw VbError(5, "x"); }), ProgramEnding);
    EXPECT_TRUE(programEnding());
    // Ending through a reported error records the failure exit status.
    EXPECT_EQ(programExitStatus(), FailureExitStatus);
}
