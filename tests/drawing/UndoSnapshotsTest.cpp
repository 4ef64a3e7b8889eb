/*
 * Checks how undo snapshots of the current action list are written, numbered, loaded back and
 * discarded, against a drawings database the fixture opens. Each snapshot is a drawing row whose
 * code counts on from UndoCodeBase. It is named by that code and filed under the active folder,
 * and its actions go in the actions table. S.UndoCode holds the last code used. The tests fill
 * S.ActionList, call WriteUndoSnapshot, and read rows back with count or through
 * LoadDrawingActions. A failed write must throw VbError, leave no rows and no open transaction,
 * and keep the counter.
 */
#include "drawing/UndoSnapshots.h"
#include "archive/ActionStore.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "support/AppFixture.h"

#include <functional>

using namespace velpo;
using velpo::test::AppFixture;

namespace {

// A line from (x, 10) to (x + 500, 900), so lists built from different x values compare unequal.
DrawingAction line(int x) {
    DrawingAction a;
    a.TipoAzione = KindLine;
    a.XInizio = x, a.YInizio = 10, a.XFine = x + 500, a.YFine = 900;
    a.SpessLinea = 2, a.ColZona = 0xFFFFFF;
    return a;
}

class UndoSnapshotsTest : public AppFixture {
protected:
    // The folder row with code 2 must exist before any snapshot, since a snapshot is filed under
    // the active folder; the counter starts from whatever snapshots the database already holds.
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable));
        S.ActiveFolderCode = 2;
        S.UndoCode = NewestUndoSnapshotCode();
        setActions({});
    }
    Database& db() { return *S.DrawingsDatabase; }
    // The list is one-based: redim to n gives n + 1 slots, slot 0 stays a default action and the
    // values fill slots 1 to n, so {100, 200} gives size 3 and ActionCount 2.
    void setActions(std::initializer_list<int> xs) {
        redim(S.ActionList, xs.size());
        S.ActionCount = std::int32_t(xs.size());
        int i = 0;
        for (int x : xs) S.ActionList[++i] = line(x);
    }
    int count(const QString& table, const QString& where) {
        return db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where)).toInt();
    }
    void addDrawing(int code) {
        db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, 1)").arg(S.DrawingsTable), {code, QString::number(code)});
    }
    // Loads snapshot k (code UndoCodeBase + k) through the ordinary drawing loader, whose result
    // keeps the same unused slot 0.
    ActionArray snapshot(int k) {
        S.DrawingCodeToLoad = UndoCodeBase + k;
        LoadDrawingActions();
        return S.LoadedActions;
    }
};

TEST_F(UndoSnapshotsTest, SnapshotsNumberOnFromTheFirst) {
    ASSERT_EQ(S.UndoCode, UndoCodeBase);
    setActions({100, 200});
    const ActionArray first = S.ActionList;
    WriteUndoSnapshot();
    EXPECT_EQ(S.UndoCode, 1000001);
    const QueryResult row = db().query(
        QStringLiteral("SELECT NomeDisegno, CodiceCartella FROM \"%1\" WHERE CodiceDisegno = 1000001").arg(S.DrawingsTable));
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].toString(), QStringLiteral("1000001"));
    EXPECT_EQ(row.rows[0][1].toInt(), 2);

    setActions({300});
    WriteUndoSnapshot();
    setActions({});
    WriteUndoSnapshot();  // an empty drawing: the row and no actions
    EXPECT_EQ(S.UndoCode, 1000003);
    EXPECT_EQ(snapshot(1), first);
    EXPECT_EQ(snapshot(2), (ActionArray{DrawingAction{}, line(300)}));
    // An empty snapshot loads back as slot 0 alone.
    EXPECT_EQ(snapshot(3), ActionArray(1));
    EXPECT_EQ(count(S.DrawingsTable, "WHERE CodiceDisegno = 1000003"), 1);

    // Discarding takes every snapshot and its actions; saved drawings stay.
    addDrawing(5);
    db().exec(QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NumAzione) VALUES (5, 1)").arg(S.DrawingActionsTable));
    // Afterwards no code from 1000000 up remains, and both the counter and NewestUndoSnapshotCode
    // return to UndoCodeBase.
    DiscardUndoSnapshots();
    EXPECT_EQ(S.UndoCode, UndoCodeBase);
    EXPECT_EQ(count(S.DrawingsTable, "WHERE CodiceDisegno >= 1000000"), 0);
    EXPECT_EQ(count(S.DrawingActionsTable, "WHERE CodiceDisegno >= 1000000"), 0);
    EXPECT_EQ(count(S.DrawingActionsTable, "WHERE CodiceDisegno = 5"), 1);
    EXPECT_EQ(NewestUndoSnapshotCode(), UndoCodeBase);
}

TEST_F(UndoSnapshotsTest, OpeningGoesOnAfterTheLargestStoredSnapshot) {
    // Left behind by an earlier run, with a gap: counting them would give 1000002 and the next
    // snapshot would collide with 1000003.
    for (int code : {3, 1000001, 1000003}) addDrawing(code);
    // Code 3 is an ordinary drawing and is ignored; the newest snapshot is the largest code,
    // 1000003, not the count of snapshots.
    S.UndoCode = NewestUndoSnapshotCode();
    EXPECT_EQ(S.UndoCode, 1000003);
    setActions({1});
    WriteUndoSnapshot();
    EXPECT_EQ(S.UndoCode, 1000004);
}

TEST_F(UndoSnapshotsTest, AFailedSnapshotStoresNothingAndKeepsTheCounter) {
    setActions({100, 200, 300});
    const QString noSnapshot = QStringLiteral("WHERE CodiceDisegno > 1000000");
    struct Case {
        const char* what;
        std::function<void()> breakIt, mendIt;
    };
    // Each case breaks one step of the write and mends it afterwards, so the next case and the
    // final write start from a working database.
    const Case cases[] = {
        {"second action refused",
         [&] {
             // The trigger aborts only the insert of action 2, so the checks below show that
             // whatever the write stored before it was undone.
             db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" WHEN NEW.NumAzione = 2 "
                                      "BEGIN SELECT RAISE(ABORT, 'rifiutata'); END")
                           .arg(S.DrawingActionsTable));
         },
         [&] { db().exec(QStringLiteral("DROP TRIGGER refuse")); }},
        {"folder row missing", [] { S.ActiveFolderCode = 77; }, [] { S.ActiveFolderCode = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        EXPECT_THROW(WriteUndoSnapshot(), VbError);
        EXPECT_EQ(S.UndoCode, UndoCodeBase);
        EXPECT_EQ(count(S.DrawingsTable, noSnapshot), 0);
        EXPECT_EQ(count(S.DrawingActionsTable, noSnapshot), 0);
        EXPECT_FALSE(db().inTransaction());
        c.mendIt();
    }
    // With both cases mended, the same three actions store normally as 1000001.
    WriteUndoSnapshot();
    EXPECT_EQ(S.UndoCode, 1000001);
    EXPECT_EQ(count(S.DrawingActionsTable, noSnapshot), 3);

    // A closed connection: an error, and the counter stays.
    db().close();
    EXPECT_THROW(WriteUndoSnapshot(), VbError);
    EXPECT_EQ(S.UndoCode, 1000001);
}

}  // namespace

TEST_F(UndoSnapshotsTest, AListShorterThanItsCountIsReportedAsASubscriptOutOfRangeAndStoresNothing) {
    struct Case {
        int count;
        std::size_t size;
        bool refused;
    } cases[] = {{1, 1, true}, {1, 2, false}, {2, 2, true}, {0, 0, false}, {-1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " size " << c.size);
        S.ActionList.assign(c.size, line(100));
        S.ActionCount = c.count;
        // The counter and row total are read anew for each case, since accepted cases advance
        // them.
        const std::int32_t code = S.UndoCode;
        const int rows = count(S.DrawingsTable, QString());
        try {
            WriteUndoSnapshot();
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(S.UndoCode, code + 1);
            EXPECT_EQ(count(S.DrawingsTable, QString()), rows + 1);
        } catch (const VbError& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.number(), 9);
            EXPECT_EQ(S.UndoCode, code);
            EXPECT_EQ(count(S.DrawingsTable, QString()), rows);
        }
    }
}
