#include "archive/ActionStore.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "ArchiveFixture.h"
#include "support/AppFixture.h"

#include <functional>

using namespace velpo;
using velpo::test::AppFixture;
using velpo::test::errorOf;
using velpo::test::StoreFixture;

namespace {

const QString CR = QString(QChar(13));

// A text, an arc and an image: every field set, floats that a double would keep differently.
ActionArray mixedActions() {
    ActionArray list;
    redim(list, 3);
    DrawingAction& text = list[1];
    text.TipoAzione = KindText;
    text.XInizio = 100, text.YInizio = 200, text.XFine = 2100, text.YFine = 1200;
    text.ColLinea = 0x0000FF;
    text.SpessLinea = 1;
    text.InterlineaTesto = 18;
    text.Testo = "Prima riga" + CR + "  seconda, con l'apostrofo " + CR + "terza \u00AB\u00E8\u00BB";
    text.NomeFont = "Times New Roman";
    text.SizeFont = 12, text.Corsivo = 1, text.Grassetto = 2;

    DrawingAction& arc = list[2];
    arc.TipoAzione = KindArc;
    arc.ColLinea = 0x123456, arc.ColZona = 0xFFFFFF, arc.SpessLinea = 4;
    arc.XCentro = 7072.3f, arc.YCentro = 4999.9f;
    arc.RadIniz = 0.1f, arc.RadFine = 6.2831855f;
    arc.RaggioVert = 333.33334f, arc.RaggioOriz = -1.0e-7f;

    DrawingAction& image = list[3];
    image.TipoAzione = KindImage;
    image.XInizio = -5, image.YInizio = 2147483647, image.XFine = -2147483647 - 1, image.YFine = 0;
    image.InterlineaTesto = -32768;
    image.NomeFileImmagine = "/media/l'albero; DROP TABLE x.png";
    return list;
}

class ActionStoreTest : public StoreFixture {
protected:
    // Drawings rows with the given codes, in the system folder.
    void addDrawings(std::initializer_list<int> codes) {
        for (int c : codes)
            drawings().exec(QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (?, ?, 1)")
                                .arg(S.DrawingsTable),
                            {c, QString::number(c)});
    }
    // Rows first..last of a code column, with the columns the table needs.
    static void fill(Database& db, const QString& sql, int first, int last) {
        db.exec(QStringLiteral("WITH RECURSIVE n(c) AS (SELECT ? UNION ALL SELECT c + 1 FROM n WHERE c < ?) ") + sql,
                {first, last});
    }
};

TEST_F(ActionStoreTest, AllocatesTheSmallestFreeCode) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<std::int32_t()> allocate;
        std::int32_t expected;
    };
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
             fill(drawings(),
                  QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NomeDisegno, CodiceCartella) SELECT c, 'd', 1 FROM n")
                      .arg(S.DrawingsTable),
                  1, 32767);
         },
         NewDrawingCode, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
    addDrawings({1000001});
    const int before = count(drawings(), S.DrawingsTable);
    EXPECT_EQ(errorOf([] { NewDrawingCode(); }), err::Overflow);
    EXPECT_EQ(count(drawings(), S.DrawingsTable), before);

    // After the one 32-bit fallback the next allocation overflows as well.
    drawings().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceDisegno = 1000001").arg(S.DrawingsTable));
    addDrawings({32768});
    EXPECT_EQ(errorOf([] { NewDrawingCode(); }), err::Overflow);

    // Object codes are 16-bit, fallback included.
    fill(objects(),
         QStringLiteral("INSERT INTO \"%1\" (CodiceOggetto, NomeOggetto, CodiceCartellaObj) SELECT c, 'o', 1 FROM n")
             .arg(S.ObjectsTable),
         1, 32767);
    EXPECT_EQ(errorOf([] { NewObjectCode(); }), err::Overflow);
    EXPECT_EQ(count(objects(), S.ObjectsTable), 32767);
}

TEST_F(ActionStoreTest, RoundTripKeepsEveryFieldAndType) {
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
    EXPECT_EQ(S.LoadedActions[0], DrawingAction{});
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(S.LoadedActions[i], list[i]) << "action " << i;
    EXPECT_EQ(S.LoadedActions[1].Testo.count(CR), 2);

    // Stored in the engine's own types: reals for the floats, texts (never Null) for the texts.
    const QString t = S.DrawingActionsTable;
    EXPECT_EQ(count(drawings(), t, "WHERE typeof(XCentro) = 'real' AND typeof(RaggioOriz) = 'real'"), 3);
    EXPECT_EQ(count(drawings(), t, "WHERE typeof(Testo) = 'text' AND typeof(NomeFont) = 'text' "
                                   "AND typeof(NomeFileImmagine) = 'text'"), 3);
    EXPECT_EQ(count(drawings(), t, "WHERE typeof(NumAzione) = 'integer' AND typeof(InterlineaTesto) = 'integer'"), 3);
    EXPECT_EQ(count(drawings(), t, "WHERE Testo = '' AND NomeFileImmagine = ''"), 1);  // the arc

    // Objects go the same way into their own database.
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'Albero', 1)").arg(S.ObjectsTable));
    S.ObjectSaveActions = list;
    S.ObjectSaveActionCount = 3;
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
    S.LoadedActions = mixedActions();
    S.LoadedActionCount = 3;
    S.DrawingCodeToLoad = 1;
    LoadDrawingActions();
    EXPECT_EQ(S.LoadedActionCount, 0);
    EXPECT_EQ(S.LoadedActions, ActionArray(1));

    S.LoadedObjectActions = mixedActions();
    S.LoadedObjectActionCount = 3;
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
    EXPECT_NE(errorOf(WriteDrawingActions), 0);
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, rows), 0);
    EXPECT_FALSE(drawings().inTransaction());
    drawings().exec(QStringLiteral("DROP TRIGGER refuse"));

    // More actions than 16-bit numbers, or fewer actions than the count: nothing is written.
    S.SaveActionCount = 32768;
    redim(S.SaveActions, 32768);
    EXPECT_EQ(errorOf(WriteDrawingActions), err::Overflow);
    S.SaveActions = mixedActions();
    S.SaveActionCount = 4;
    EXPECT_EQ(errorOf(WriteDrawingActions), err::SubscriptOutOfRange);
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, rows), 0);

    S.SaveActionCount = 3;
    WriteDrawingActions();
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, rows), 3);
}

}  // namespace
