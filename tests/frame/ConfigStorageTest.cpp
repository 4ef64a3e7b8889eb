// The five scanning settings and their record: every value read at and beyond its domain, every
// column written back, and a failed write reported with the settings kept.
#include "frame/ConfigStorage.h"
#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "support/AppFixture.h"

using namespace velpo;

namespace {
// The line break that the expected error text below puts between its parts.
const QChar CR(13);
// Index i names the same setting here, in a record vector and in settings(): mode, select key,
// scan key, inversion, pace.
const char* const Columns[] = {"ModalitàFunzionamento", "TastoScelta", "TastoScansione", "TipoInversioneScansione",
                               "TempoLatenzaScansione"};
}  // namespace

class ConfigStorageTest : public velpo::test::AppFixture {
protected:
    // Each test runs install() and openDatabases() before its body, so S.ConfigDatabase is set
    // when the helpers below use it.
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
    }
    // One UPDATE per column with no WHERE clause, so every row of ConfigurazioniGenerali takes
    // values[i]. A shorter vector leaves the later columns as they were, and values may hold at
    // most five entries.
    void storeRecord(const std::vector<int>& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            S.ConfigDatabase->exec(
                QString("UPDATE ConfigurazioniGenerali SET \"%1\" = ?").arg(QString::fromUtf8(Columns[i])), {values[i]});
    }
    // One scalar query per column in Columns order, each converted with toInt(), so the result
    // compares whole against a record vector.
    std::vector<int> storedRecord() {
        std::vector<int> r;
        for (const char* c : Columns)
            r.push_back(
                S.ConfigDatabase->scalar(QString("SELECT \"%1\" FROM ConfigurazioniGenerali").arg(QString::fromUtf8(c))).toInt());
        return r;
    }
    // The settings held in S, ordered like Columns.
    static std::vector<int> settings() {
        return {S.OperatingMode, S.SelectKey, S.ScanKey, S.ScanInversionMode, S.ScanLatencyMs};
    }
};

// Each case stores a record, then reads it. For example, {0, 2, 1, 2, 700} reads as mode 1 because
// 0 is below 1 to 4, and {4, 1, 1, 2, 700} reads with switches (1, 2) because (1, 1) is neither
// allowed pair.
TEST_F(ConfigStorageTest, EveryValueIsReadAndOnesOutsideTheirDomainTakeTheDefault) {
    struct Case {
        std::vector<int> record, settings;
    };
    const Case cases[] = {
        {{4, 2, 1, 2, 700}, {4, 2, 1, 2, 700}},
        {{1, 1, 2, 1, 500}, {1, 1, 2, 1, 500}},
        {{2, 2, 1, 2, 5000}, {2, 2, 1, 2, 5000}},
        {{3, 1, 2, 2, 1}, {3, 1, 2, 2, 1}},
        // The mode: 1 to 4.
        {{0, 2, 1, 2, 700}, {1, 2, 1, 2, 700}},
        {{5, 2, 1, 2, 700}, {1, 2, 1, 2, 700}},
        {{-1, 2, 1, 2, 700}, {1, 2, 1, 2, 700}},
        // The switches: the pairs (1, 2) and (2, 1) only.
        {{4, 1, 1, 2, 700}, {4, 1, 2, 2, 700}},
        {{4, 2, 2, 2, 700}, {4, 1, 2, 2, 700}},
        {{4, 0, 1, 2, 700}, {4, 1, 2, 2, 700}},
        {{4, 3, 1, 2, 700}, {4, 1, 2, 2, 700}},
        {{4, 2, 0, 2, 700}, {4, 1, 2, 2, 700}},
        {{4, 2, 3, 2, 700}, {4, 1, 2, 2, 700}},
        {{4, 1, 3, 2, 700}, {4, 1, 2, 2, 700}},
        {{4, 1, 0, 2, 700}, {4, 1, 2, 2, 700}},
        // The inversion: 1 or 2.
        {{4, 2, 1, 0, 700}, {4, 2, 1, 1, 700}},
        {{4, 2, 1, 3, 700}, {4, 2, 1, 1, 700}},
        {{4, 2, 1, 1, 700}, {4, 2, 1, 1, 700}},
        // The pace: any positive value as stored.
        {{4, 2, 1, 2, 0}, {4, 2, 1, 2, 1500}},
        {{4, 2, 1, 2, -1}, {4, 2, 1, 2, 1500}},
        {{4, 2, 1, 2, 2}, {4, 2, 1, 2, 2}},
        {{4, 2, 1, 2, 499}, {4, 2, 1, 2, 499}},
        {{4, 2, 1, 2, 100000}, {4, 2, 1, 2, 100000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record[0] << " " << c.record[1] << " " << c.record[2] << " " << c.record[3]
                                        << " " << c.record[4]);
        storeRecord(c.record);
        // Every setting is first set to 9, a value no case expects, so a setting the read left
        // alone would show in the comparison.
        useSwitches({.mode = 9, .select = 9, .scan = 9, .inversion = 9, .latencyMs = 9});
        ReadGeneralConfiguration();
        EXPECT_EQ(settings(), c.settings);
        EXPECT_EQ(storedRecord(), c.record);  // reading changes nothing stored
    }
    EXPECT_TRUE(systemMessages_.empty());
    // The defaults the out-of-domain cases above fall back to.
    const GeneralConfiguration d = InstallationDefaults;
    EXPECT_EQ((std::vector<int>{d.operatingMode, d.selectKey, d.scanKey, d.inversionMode, d.latencyMs}),
              (std::vector<int>{1, 1, 2, 1, 1500}));
}

// Each case starts from a record of zeros, so every column must be written for the record to
// match. Each case has its own pace, which the trace names.
TEST_F(ConfigStorageTest, EveryColumnIsWrittenBack) {
    const std::vector<int> cases[] = {{3, 2, 1, 2, 4321}, {1, 1, 2, 1, 500}, {4, 2, 1, 1, 5000}, {2, 1, 2, 2, 777}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[4]);
        // Zeros first, so a column the save skipped still reads 0 and fails the comparison.
        storeRecord({0, 0, 0, 0, 0});
        useSwitches({.mode = c[0], .select = c[1], .scan = c[2], .inversion = c[3], .latencyMs = c[4]});
        SaveGeneralConfiguration();
        EXPECT_EQ(storedRecord(), c);
        EXPECT_EQ(settings(), c);
    }
    EXPECT_TRUE(systemMessages_.empty());
}

// A save with the database closed leaves a message and keeps the settings in S, with OutcomeLeave
// as the outcome. A read throws VbError to its caller instead.
TEST_F(ConfigStorageTest, AWriteToAClosedDatabaseIsReportedAndTheSettingsStay) {
    S.ConfigDatabase->close();
    // The number after the slash in the message is S.ErrorSection.
    S.ErrorSection = 2400;
    useSwitches({.mode = 3, .latencyMs = 900});
    SaveGeneralConfiguration();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, "ERRORE 3420/2400: " + QString(CR) + "Il database di configurazione non è aperto." +
                                           CR + CR + "Premere il Tasto «OK» per CONTINUARE! ");
    EXPECT_EQ(S.OperatingMode, 3);
    EXPECT_EQ(S.ScanLatencyMs, 900);
    EXPECT_EQ(S.ErrorOutcome, OutcomeLeave);
    // Reading from it raises the same error to the caller.
    try {
        ReadGeneralConfiguration();
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 3420);
    }
    // Even with no database object at all, a save reports a second message and does not throw,
    // since an exception here would fail the test.
    S.ConfigDatabase.reset();
    SaveGeneralConfiguration();
    EXPECT_EQ(systemMessages_.size(), 2u);
}

// Each case nulls one column of the record {4, 2, 1, 2, 800}, and only that setting takes its
// default. A null select or scan key resets both switches to (1, 2).
TEST_F(ConfigStorageTest, ANullFieldIsReportedInTheCallersSectionAndTakesItsDefault) {
    struct Case {
        int column;
        std::vector<int> settings;
    };
    const Case cases[] = {
        {0, {1, 2, 1, 2, 800}}, {1, {4, 1, 2, 2, 800}}, {2, {4, 1, 2, 2, 800}},
        {3, {4, 2, 1, 1, 800}}, {4, {4, 2, 1, 2, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Columns[c.column]);
        // Cleared for each case, so exactly one message per read is checked.
        systemMessages_.clear();
        storeRecord({4, 2, 1, 2, 800});
        S.ConfigDatabase->exec(
            QString("UPDATE ConfigurazioniGenerali SET \"%1\" = NULL").arg(QString::fromUtf8(Columns[c.column])));
        S.ErrorSection = 2400;
        S.StartingUp = 0;
        ReadGeneralConfiguration();
        EXPECT_EQ(settings(), c.settings);
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 94/2400: ")) << systemMessages_[0].text.toStdString();
    }
}
