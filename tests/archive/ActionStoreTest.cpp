/*
 * Tests the storage of drawing and object actions and the allocation of new codes, against the
 * drawings and objects databases of the StoreFixture. The helpers fill rows with a recursive SQL
 * counter and build actions whose fields all differ, so a value stored in the wrong column or
 * rounded on the way shows in the comparison. Each test sets the shared S fields (owner codes,
 * action arrays and counts), calls the routine under test, and checks both S and the stored rows.
 * That includes checking that failed writes and loads leave the earlier values in place.
 */
#include "ArchiveFixture.h"
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/FolderCreation.h"
#include "archive/Saving.h"
#include "archive/Schema.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "frame/VideaAvanzamento.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTimer>
#include <filesystem>
#include <functional>

using namespace velpo;
using namespace velpo::test;
using velpo::test::AppFixture;
using velpo::test::errorOf;
using velpo::test::StoreFixture;

namespace {

// A carriage return, the line separator inside action texts, which must come back unchanged.
const QString CR = QString(QChar(13));

// A text, an arc and an image: every field set, floats that a double would keep differently.
ActionArray mixedActions() {
    // redim to 3 gives four elements with index 0 unused and left default, as the loaded lists
    // have.
    ActionArray list;
    redim(list, 3);
    DrawingAction& text = list[1];
    text.TipoAzione = KindText;
    text.XInizio = 100, text.YInizio = 200, text.XFine = 2100, text.YFine = 1200;
    text.ColLinea = 0x0000FF;
    text.SpessLinea = 1;
    text.InterlineaTesto = 18;
    // Leading and trailing spaces, an apostrophe, carriage returns and non-ASCII letters must all
    // survive the round trip as written.
    text.Testo = "Prima riga" + CR + "  seconda, con l'apostrofo " + CR + "terza \u00AB\u00E8\u00BB";
    text.NomeFont = "Times New Roman";
    text.SizeFont = 12, text.Corsivo = 1, text.Grassetto = 2;

    DrawingAction& arc = list[2];
    arc.TipoAzione = KindArc;
    arc.ColLinea = 0x123456, arc.ColZona = 0xFFFFFF, arc.SpessLinea = 4;
    // Values with more digits than a float holds exactly, and a tiny negative radius, must read
    // back equal to the float fields.
    arc.XCentro = 7072.3f, arc.YCentro = 4999.9f;
    arc.RadIniz = 0.1f, arc.RadFine = 6.2831855f;
    arc.RaggioVert = 333.33334f, arc.RaggioOriz = -1.0e-7f;

    DrawingAction& image = list[3];
    image.TipoAzione = KindImage;
    // The 32-bit extremes, with the minimum written as -2147483647 - 1 because 2147483648 is no
    // int literal, and the 16-bit minimum for InterlineaTesto test the integer columns at their
    // limits.
    image.XInizio = -5, image.YInizio = 2147483647, image.XFine = -2147483647 - 1, image.YFine = 0;
    image.InterlineaTesto = -32768;
    // An apostrophe and a semicolon in the path must come back byte for byte.
    image.NomeFileImmagine = "/media/l'albero; DROP TABLE x.png";
    return list;
}



// An action whose every field holds a value of its own, none of them a default.
DrawingAction everyFieldSet(int base) {
    // Each field gets its own offset from base, so two fields swapped between columns never
    // compare equal.
    DrawingAction a;
    a.TipoAzione = base + 1;
    a.XInizio = base + 2;
    a.YInizio = base + 3;
    a.XFine = base + 4;
    a.YFine = base + 5;
    a.ColLinea = base + 6;
    a.ColZona = base + 7;
    a.FlagPienoVuoto = base + 8;
    a.SpessLinea = base + 9;
    a.XCentro = float(base) + 10.5f;
    a.YCentro = float(base) + 11.5f;
    a.RadIniz = float(base) + 12.25f;
    a.RadFine = float(base) + 13.25f;
    a.RaggioVert = float(base) + 14.5f;
    a.RaggioOriz = float(base) + 15.5f;
    a.InterlineaTesto = std::int16_t(base + 16);
    a.Testo = QStringLiteral("testo %1").arg(base);
    a.NomeFont = QStringLiteral("font %1").arg(base);
    a.SizeFont = base + 19;
    a.Corsivo = base + 20;
    a.Grassetto = base + 21;
    a.NomeFileImmagine = QStringLiteral("immagine %1").arg(base);
    return a;
}

// The values of everyFieldSet(base) in column order.
QVariantList columnValues(int base) {
    QVariantList v;
    // The floats are added as doubles; every one of these is exact in a float, so they compare
    // equal to what a float column gives back.
    for (int k = 1; k <= 9; ++k) v << base + k;
    for (double x : {10.5, 11.5, 12.25, 13.25, 14.5, 15.5}) v << double(base) + x;
    v << base + 16 << QStringLiteral("testo %1").arg(base) << QStringLiteral("font %1").arg(base) << base + 19 << base + 20
      << base + 21 << QStringLiteral("immagine %1").arg(base);
    return v;
}

class ActionStoreTest : public StoreFixture {
protected:
    // Drawings rows with the given codes, in the system folder.
    void addDrawings(std::initializer_list<int> codes) {
        // Each row is named after its code and sits in folder 1.
        for (int c : codes)
            drawings().exec(QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (?, ?, 1)")
                                .arg(S.DrawingsTable),
                            {c, QString::number(c)});
    }
    // Rows first..last of a code column, with the columns the table needs.
    static void fill(Database& db, const QString& sql, int first, int last) {
        // The recursive counter n yields first to last, and sql must read column c of n, so 1 to
        // 32767 rows go in with one statement.
        db.exec(QStringLiteral("WITH RECURSIVE n(c) AS (SELECT ? UNION ALL SELECT c + 1 FROM n WHERE c < ?) ") + sql,
                {first, last});
    }
    void addDrawing(int code, const QString& name = "d", int folder = 1) {
        drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?)").arg(S.DrawingsTable), {code, name, folder});
    }
    // The stored rows of a table, every column, in the order given.
    static std::vector<QVariantList> rowsOf(Database& db, const QString& table, const QString& order) {
        // order is pasted into the SQL text, so callers pass column names.
        return db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order)).rows;
    }
};

TEST_F(ActionStoreTest, AllocatesTheSmallestFreeCode) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<std::int32_t()> allocate;
        std::int32_t expected;
    };
    // Each case starts from no drawings and only folder 1. The expected code is the smallest
    // positive one not taken below the codes from 1000001 up.
    const Case cases[] = {
        {"empty drawings", [] {}, NewDrawingCode, 1},
        {"only snapshots", [&] { addDrawings({1000001, 1000002}); }, NewDrawingCode, 1},
        {"gap below snapshots", [&] { addDrawings({1, 2, 4, 1000001, 1000002, 1000003}); }, NewDrawingCode, 3},
        {"no gap below snapshots", [&] { addDrawings({1, 2, 3, 4, 1000001, 1000002, 1000003}); }, NewDrawingCode, 5},
        {"empty objects", [] {}, NewObjectCode, 1},
        {"drawing folders 1 and 2",
         [&] { drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable)); },
         NewDrawingFolderCode, 3},
        {"object folder 1 only", [] {}, NewObjectFolderCode, 2},
        {"drawings 1 to 32767 take 32768 once",
         [&] {
             // With every 16-bit code taken, the next code past them is given once.
             fill(drawings(),
                  QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NomeDisegno, CodiceCartella) SELECT c, 'd', 1 FROM n")
                      .arg(S.DrawingsTable),
                  1, 32767);
         },
         NewDrawingCode, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing before each case keeps one case's rows from changing the next one's result.
        drawings().exec(QStringLiteral("DELETE FROM \"%1\"").arg(S.DrawingsTable));
        drawings().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartella > 1").arg(S.DrawingFoldersTable));
        c.prepare();
        EXPECT_EQ(c.allocate(), c.expected);
    }
}

TEST_F(ActionStoreTest, SixteenBitLimitRaisesOverflowAndAddsNothing) {
    const QString drawingRows =
        QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NomeDisegno, CodiceCartella) SELECT c, 'd', 1 FROM n").arg(S.DrawingsTable);
    // All 16-bit codes taken below the snapshots.
    fill(drawings(), drawingRows, 1, 32767);
    // With 1 to 32767 taken and a code above them, no code is free: the allocation raises overflow
    // and the drawings table keeps its count.
    addDrawings({1000001});
    const int before = count(drawings(), S.DrawingsTable);
    EXPECT_EQ(errorOf([] { NewDrawingCode(); }), err::Overflow);
    EXPECT_EQ(count(drawings(), S.DrawingsTable), before);

    // After the one 32-bit fallback the next allocation overflows as well.
    drawings().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceDisegno = 1000001").arg(S.DrawingsTable));
    // With 1000001 removed and 32768 taken, the one code past 16 bits is used up, so the
    // allocation overflows again.
    addDrawings({32768});
    EXPECT_EQ(errorOf([] { NewDrawingCode(); }), err::Overflow);

    // Object codes are 16-bit, fallback included.
    fill(objects(),
         QStringLiteral("INSERT INTO \"%1\" (CodiceOggetto, NomeOggetto, CodiceCartellaObj) SELECT c, 'o', 1 FROM n")
             .arg(S.ObjectsTable),
         1, 32767);
    // Object codes have no fallback past 32767, so this overflows with 32767 rows in place.
    EXPECT_EQ(errorOf([] { NewObjectCode(); }), err::Overflow);
    EXPECT_EQ(count(objects(), S.ObjectsTable), 32767);
}

TEST_F(ActionStoreTest, RoundTripKeepsEveryFieldAndType) {
    // Writing reads its inputs from S: the owner's code, the action list and its count.
    addDrawings({7});
    const ActionArray list = mixedActions();
    S.SaveDrawingCode = 7;
    S.SaveActions = list;
    S.SaveActionCount = 3;
    WriteDrawingActions();

    S.DrawingCodeToLoad = 7;
    LoadDrawingActions();
    ASSERT_EQ(S.LoadedActionCount, 3);
    ASSERT_EQ(S.LoadedActions.size(), 4u);
    // Index 0 is not stored and reads back as a default action.
    EXPECT_EQ(S.LoadedActions[0], DrawingAction{});
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(S.LoadedActions[i], list[i]) << "action " << i;
    EXPECT_EQ(S.LoadedActions[1].Testo.count(CR), 2);

    // Stored in the engine's own types: reals for the floats, texts (never Null) for the texts.
    const QString t = S.DrawingActionsTable;
    // Each check counts the rows whose columns hold the given storage class; all three rows must
    // pass.
    EXPECT_EQ(count(drawings(), t, "WHERE typeof(XCentro) = 'real' AND typeof(RaggioOriz) = 'real'"), 3);
    EXPECT_EQ(count(drawings(), t, "WHERE typeof(Testo) = 'text' AND typeof(NomeFont) = 'text' "
                                   "AND typeof(NomeFileImmagine) = 'text'"), 3);
    EXPECT_EQ(count(drawings(), t, "WHERE typeof(NumAzione) = 'integer' AND typeof(InterlineaTesto) = 'integer'"), 3);
    // The arc sets no texts, and its empty strings must be stored as '' rather than Null.
    EXPECT_EQ(count(drawings(), t, "WHERE Testo = '' AND NomeFileImmagine = ''"), 1);  // the arc

    // Objects go the same way into their own database.
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'Albero', 1)").arg(S.ObjectsTable));
    S.ObjectSaveActions = list;
    S.ObjectSaveActionCount = 3;
    // Here the owner's code is an argument, while the drawing write reads it from
    // S.SaveDrawingCode.
    WriteObjectActions(3);
    S.ObjectCodeToLoad = 3;
    LoadObjectActions();
    ASSERT_EQ(S.LoadedObjectActionCount, 3);
    EXPECT_EQ(S.LoadedObjectActions, list);
}

TEST_F(ActionStoreTest, ReadsInActionOrderAndOnlyTheOwnersRows) {
    addDrawings({1, 2});
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NumAzione, TipoAzione, XInizio) VALUES (?, ?, ?, ?)")
                               .arg(S.DrawingActionsTable);
    // Rows inserted as 3, 1, 2 for drawing 2, plus a row for drawing 1, check that loading orders
    // by NumAzione and keeps only the owner's rows: action i has XInizio i * 100.
    for (int n : {3, 1, 2}) drawings().exec(insert, {2, n, KindLine, n * 100});
    drawings().exec(insert, {1, 1, KindRectangle, 0});

    S.DrawingCodeToLoad = 2;
    LoadDrawingActions();
    ASSERT_EQ(S.LoadedActionCount, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(S.LoadedActions[i].TipoAzione, KindLine);
        EXPECT_EQ(S.LoadedActions[i].XInizio, i * 100);
    }
}

TEST_F(ActionStoreTest, ACodeWithoutRowsReadsAsAnEmptyList) {
    addDrawings({1});
    // The lists are filled first to show that a load finding no rows replaces them with a
    // one-element empty list and count 0.
    S.LoadedActions = mixedActions();
    S.LoadedActionCount = 3;
    S.DrawingCodeToLoad = 1;
    LoadDrawingActions();
    EXPECT_EQ(S.LoadedActionCount, 0);
    EXPECT_EQ(S.LoadedActions, ActionArray(1));

    S.LoadedObjectActions = mixedActions();
    S.LoadedObjectActionCount = 3;
    // Object 99 has no row in the objects table at all, and still reads as empty.
    S.ObjectCodeToLoad = 99;
    LoadObjectActions();
    EXPECT_EQ(S.LoadedObjectActionCount, 0);
    EXPECT_EQ(S.LoadedObjectActions, ActionArray(1));
}

TEST_F(ActionStoreTest, AFailedWriteStoresNoRows) {
    addDrawings({4});
    const QString rows = QStringLiteral("WHERE CodiceDisegno = 4");
    S.SaveDrawingCode = 4;
    S.SaveActions = mixedActions();
    S.SaveActionCount = 3;

    // The engine refuses the second row.
    drawings().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" WHEN NEW.NumAzione = 2 "
                                   "BEGIN SELECT RAISE(ABORT, 'rifiutata'); END")
                        .arg(S.DrawingActionsTable));
    // The trigger aborts the second insert after the first has gone in. Expecting no row for
    // drawing 4 and no open transaction means the first insert must be undone.
    EXPECT_EQ(errorOf(WriteDrawingActions), 3146);
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, rows), 0);
    EXPECT_FALSE(drawings().inTransaction());
    drawings().exec(QStringLiteral("DROP TRIGGER refuse"));

    // More actions than 16-bit numbers, or fewer actions than the count: nothing is written.
    S.SaveActionCount = 32768;
    // 32768 actions cannot be numbered in 16 bits, so the write overflows.
    redim(S.SaveActions, 32768);
    EXPECT_EQ(errorOf(WriteDrawingActions), err::Overflow);
    S.SaveActions = mixedActions();
    // A count of 4 against a list holding actions 1 to 3 raises subscript out of range. Neither
    // failure may leave a row behind.
    S.SaveActionCount = 4;
    EXPECT_EQ(errorOf(WriteDrawingActions), err::SubscriptOutOfRange);
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, rows), 0);

    // With the count corrected, the same list writes its three rows.
    S.SaveActionCount = 3;
    WriteDrawingActions();
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, rows), 3);
}

}  // namespace

TEST_F(ActionStoreTest, EachFieldOfAnActionGoesToTheColumnOfItsNameAndBack) {
    addDrawing(7);
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (9, 'o', 1)").arg(S.ObjectsTable));
    ActionArray list;
    redim(list, 2);
    list[1] = everyFieldSet(100);
    list[2] = everyFieldSet(200);
    // Each case holds the database, table, owner code and closures that write, load and read back
    // the loaded list and count in S.
    struct Case {
        const char* what;
        Database& db;
        QString table, owner;
        int code;
        std::function<void()> write, load;
        std::function<const ActionArray&()> loaded;
        std::function<int()> loadedCount;
    };
    const Case cases[] = {
        {"drawing", drawings(), S.DrawingActionsTable, "CodiceDisegno", 7,
         [&] {
             S.SaveDrawingCode = 7;
             S.SaveActions = list;
             S.SaveActionCount = 2;
             WriteDrawingActions();
         },
         [] {
             S.DrawingCodeToLoad = 7;
             LoadDrawingActions();
         },
         []() -> const ActionArray& { return S.LoadedActions; }, [] { return int(S.LoadedActionCount); }},
        {"object", objects(), S.ObjectActionsTable, "CodiceOggetto", 9,
         [&] {
             S.ObjectSaveActions = list;
             S.ObjectSaveActionCount = 2;
             WriteObjectActions(9);
         },
         [] {
             S.ObjectCodeToLoad = 9;
             LoadObjectActions();
         },
         []() -> const ActionArray& { return S.LoadedObjectActions; }, [] { return int(S.LoadedObjectActionCount); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        const auto rows = rowsOf(c.db, c.table, "NumAzione");
        ASSERT_EQ(rows.size(), 2u);
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            // A stored row is the owner code, the action number, then the 22 field columns in
            // field order.
            EXPECT_EQ(rows[std::size_t(n - 1)], QVariantList({c.code, n}) + columnValues(100 * n));
        }
        // Read back from rows that differ in every column.
        c.db.exec(QStringLiteral("UPDATE \"%1\" SET NumAzione = 3 - NumAzione").arg(c.table));
        // The UPDATE before this set NumAzione to 3 - NumAzione, swapping 1 and 2, so the load
        // must follow the stored numbers: action 1 now reads as everyFieldSet(200).
        c.load();
        ASSERT_EQ(c.loadedCount(), 2);
        EXPECT_EQ(c.loaded()[1], everyFieldSet(200));
        EXPECT_EQ(c.loaded()[2], everyFieldSet(100));
    }
}

// 32767 rows is the most a load accepts; the list holds one more element for index 0.
TEST_F(ActionStoreTest, ActionCountsUpToTheSixteenBitLimitAreRead) {
    addDrawing(3);
    const QString rows =
        QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NumAzione, TipoAzione) SELECT 3, c, 1 FROM n").arg(S.DrawingActionsTable);
    fill(drawings(), rows, 1, 32767);
    S.DrawingCodeToLoad = 3;
    LoadDrawingActions();
    EXPECT_EQ(S.LoadedActionCount, 32767);
    EXPECT_EQ(S.LoadedActions.size(), 32768u);

    // One more: overflow, and what was loaded before stays.
    fill(drawings(), rows, 32768, 32768);
    // A row numbered 32768 makes the load fail with error 6, Overflow, and the list and count set
    // here must stay as they were.
    S.LoadedActions = test::lines(2);
    S.LoadedActionCount = 2;
    EXPECT_EQ(failureOf(LoadDrawingActions), std::make_pair(6, QString("Overflow")));
    EXPECT_EQ(S.LoadedActionCount, 2);
    EXPECT_EQ(S.LoadedActions, test::lines(2));
}

// With both databases closed, every routine fails with the closed-object error and a message
// naming its database. The loaded lists set beforehand must survive.
TEST_F(ActionStoreTest, ClosedDatabasesAreNamedInTheirFailure) {
    S.LoadedActions = test::lines(1);
    S.LoadedActionCount = 1;
    S.LoadedObjectActions = test::lines(2);
    S.LoadedObjectActionCount = 2;
    S.DrawingsDatabase->close();
    S.ObjectsDatabase->close();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"Il database dei disegni non \u00E8 aperto.", LoadDrawingActions},
        {"Il database degli oggetti non \u00E8 aperto.", LoadObjectActions},
        {"Il database dei disegni non \u00E8 aperto.", [] { NewDrawingCode(); }},
        {"Il database dei disegni non \u00E8 aperto.", [] { NewDrawingFolderCode(); }},
        {"Il database degli oggetti non \u00E8 aperto.", [] { NewObjectCode(); }},
        {"Il database degli oggetti non \u00E8 aperto.", [] { NewObjectFolderCode(); }},
        {"Il database dei disegni non \u00E8 aperto.", FillDrawingFolderList},
        {"Il database degli oggetti non \u00E8 aperto.", FillObjectFolderList},
    };
    // The pair compares the message as well as the number, so a call on the wrong database would
    // show.
    for (const auto& [description, call] : cases) {
        SCOPED_TRACE(description);
        EXPECT_EQ(failureOf(call), std::make_pair(dberr::ObjectClosed, QString::fromUtf8(description)));
    }
    EXPECT_EQ(S.LoadedActions, test::lines(1));
    EXPECT_EQ(S.LoadedActionCount, 1);
    EXPECT_EQ(S.LoadedObjectActions, test::lines(2));
    EXPECT_EQ(S.LoadedObjectActionCount, 2);
}

// expected 0 marks an overflow, since no case expects code 0.
TEST_F(ActionStoreTest, CodesAtTheirLimits) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<std::int32_t()> allocate;
        std::int32_t expected;  // 0: overflow
    };
    const QString objectRows =
        QStringLiteral("INSERT INTO \"%1\" (CodiceOggetto, NomeOggetto, CodiceCartellaObj) SELECT c, 'o', 1 FROM n")
            .arg(S.ObjectsTable);
    const QString folder = QStringLiteral("INSERT INTO \"%1\" VALUES (?, 'x')").arg(S.DrawingFoldersTable);
    // With folders -32768 and 1 the expected code is -32767. A folder at -32769, outside 16 bits,
    // makes the allocation overflow.
    const Case cases[] = {
        {"gap at 1", [&] { addDrawing(2), addDrawing(3); }, NewDrawingCode, 1},
        {"gap at 2", [&] { addDrawing(1), addDrawing(3); }, NewDrawingCode, 2},
        {"first of two gaps", [&] { addDrawing(1), addDrawing(3), addDrawing(5); }, NewDrawingCode, 2},
        {"objects 1 to 32766", [&] { fill(objects(), objectRows, 1, 32766); }, NewObjectCode, 32767},
        {"a folder below the 16-bit range", [&] { drawings().exec(folder, {-32769}); }, NewDrawingFolderCode, 0},
        {"a folder at the bottom of the 16-bit range", [&] { drawings().exec(folder, {-32768}); }, NewDrawingFolderCode,
         -32767},
        {"object folders 1 and 2",
         [&] { objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'x')").arg(S.ObjectFoldersTable)); },
         NewObjectFolderCode, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawings().exec(QStringLiteral("DELETE FROM \"%1\"").arg(S.DrawingsTable));
        drawings().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartella <> 1").arg(S.DrawingFoldersTable));
        objects().exec(QStringLiteral("DELETE FROM \"%1\"").arg(S.ObjectsTable));
        objects().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartellaObj <> 1").arg(S.ObjectFoldersTable));
        c.prepare();
        if (c.expected == 0) {
            EXPECT_EQ(failureOf([&] { c.allocate(); }), std::make_pair(6, QString("Overflow")));
        } else {
            std::int32_t code = 0;
            // failureOf's first member is the error number, 0 when the call succeeds.
            EXPECT_EQ(failureOf([&] { code = c.allocate(); }).first, 0);
            EXPECT_EQ(code, c.expected);
        }
    }
}

TEST_F(ActionStoreTest, WritingNoActionsWritesNothing) {
    addDrawing(4);
    // A count of 0 or below writes nothing and raises no error.
    for (int n : {0, -1}) {
        SCOPED_TRACE(n);
        S.SaveDrawingCode = 4;
        S.SaveActions = ActionArray(1);
        S.SaveActionCount = n;
        EXPECT_EQ(failureOf(WriteDrawingActions).first, 0);
        EXPECT_EQ(count(drawings(), S.DrawingActionsTable), 0);
    }
    // A list exactly as long as its count is written whole.
    S.SaveActions = test::lines(3);
    // test::lines(3) holds exactly three actions, so a count of 3 writes them all.
    S.SaveActionCount = 3;
    WriteDrawingActions();
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, "WHERE CodiceDisegno = 4"), 3);
    // A count one past the list's end raises error 9 with its message.
    EXPECT_EQ(failureOf([] {
                  S.SaveActionCount = 4;
                  WriteDrawingActions();
              }),
              std::make_pair(9, QString("Indice non compreso nell'intervallo")));
}
