/*
 * Checks the statements that build the configuration table and the two archive databases, drawings
 * and objects, each made of a folders table, an items table and an actions table. Every test works
 * on fresh databases created inside the fixture's temporary directory and reads back
 * sqlite_master, column lists and stored rows. The Family table lets one test body run over both
 * archive databases, since they differ only in table and column names and in the name of the
 * system folder. Other tests cover NOT NULL text defaults, cascading deletes, case-insensitive
 * name order, the configuration defaults and that a failed creation leaves no table behind.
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
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace velpo;
using namespace velpo::test;
using velpo::test::errorOf;

namespace {

// Key handed to Database::create for each database the fixture makes; no check depends on it.
const QString kKey = QStringLiteral("chiave-di-prova-7Q");
// Table names in the field order drawing folders, drawings, drawing actions, object folders,
// objects, object actions.
const TableNames kNames{QStringLiteral("CartelleDisegni"), QStringLiteral("Disegni"), QStringLiteral("AzioniDisegni"),
                        QStringLiteral("CartelleOggetti"), QStringLiteral("Oggetti"), QStringLiteral("AzioniOggetti")};

// The three tables of one database, as the drawings and the objects databases share a shape.
struct Family {
    // Label for SCOPED_TRACE, and also the file name of the database made for this family.
    const char* what;
    // Schema builder for this family, called on a fresh database with kNames.
    void (*create)(Database&, const TableNames&);
    // Table and column names the builder is expected to use; folderCode is also the items' foreign
    // key column.
    QString folders, folderCode, folderName, items, itemCode, itemName, actions;
    // Name of the row with code 1 that the builder puts in the folders table.
    QString systemFolder;
};

const Family kFamilies[] = {
    {"drawings", createDrawingsSchema, kNames.drawingFolders, QStringLiteral("CodiceCartella"),
     QStringLiteral("NomeCartella"), kNames.drawings, QStringLiteral("CodiceDisegno"), QStringLiteral("NomeDisegno"),
     kNames.drawingActions, QStringLiteral("\u00B7Disegni Generale")},
    {"objects", createObjectsSchema, kNames.objectFolders, QStringLiteral("CodiceCartellaObj"),
     QStringLiteral("NomeCartellaObj"), kNames.objects, QStringLiteral("CodiceOggetto"), QStringLiteral("NomeOggetto"),
     kNames.objectActions, QStringLiteral("\u00B7Oggetti Generale")},
};




// Each test gets its own temporary directory, so databases from different tests do not share
// files.
class SchemaTest : public ::testing::Test {
protected:
    // Creates a database file called name inside the test's directory, with kKey.
    std::unique_ptr<Database> fresh(const char* name) {
        return Database::create(dir.qpath() + QLatin1Char('/') + QLatin1String(name), kKey);
    }
    static int count(Database& db, const QString& table, const QString& where = QString(), const QVariantList& p = {}) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }
    // Inserts one row through a Recordset. Columns left out take their defaults, and values must
    // hold at least as many entries as cols.
    static void add(Database& db, const QString& table, const QStringList& cols, const QVariantList& values) {
        Recordset rs = Recordset::table(db, table);
        rs.AddNew();
        for (int i = 0; i < cols.size(); ++i) rs.setField(cols[i], values[i]);
        rs.Update();
    }

    test::TempDir dir;
};

TEST_F(SchemaTest, TablesColumnsAndSystemFolder) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.what);
        auto db = fresh(f.what);
        f.create(*db, kNames);

        Recordset folders = Recordset::table(*db, f.folders);
        // A fresh database holds exactly one folder, the system folder, under code 1.
        ASSERT_EQ(folders.RecordCount(), 1);
        EXPECT_EQ(folders.fieldInt(f.folderCode), 1);
        EXPECT_EQ(folders.fieldText(f.folderName), f.systemFolder);
        EXPECT_EQ(folders.fieldText(f.folderName).front(), QChar(0x00B7));
        EXPECT_EQ(folders.columns(), (QStringList{f.folderCode, f.folderName}));
        EXPECT_EQ(Recordset::table(*db, f.items).columns(), (QStringList{f.itemCode, f.itemName, f.folderCode}));
        // An actions row is the item code, then NumAzione, then the 22 shared action columns.
        EXPECT_EQ(Recordset::table(*db, f.actions).columns(),
                  QStringList({f.itemCode, QStringLiteral("NumAzione")}) + actionColumns());
        EXPECT_EQ(actionColumns().size(), 22);
        // Exactly one index mentions NumAzione: the one over item code and action number in the
        // actions table.
        EXPECT_EQ(count(*db, QStringLiteral("sqlite_master"), QStringLiteral("WHERE type = 'index' AND sql LIKE ?"),
                        {QStringLiteral("%\"NumAzione\"%")}),
                  1);
    }
}

TEST_F(SchemaTest, TextColumnsAreNeverNull) {
    auto db = fresh("d.db");
    createDrawingsSchema(*db, kNames);
    // Only code and folder are given, so the name falls back to its default.
    add(*db, kNames.drawings, {QStringLiteral("CodiceDisegno"), QStringLiteral("CodiceCartella")}, {5, 1});
    // A null QString for Testo is accepted and stored as empty text, as the final count shows.
    add(*db, kNames.drawingActions,
        {QStringLiteral("CodiceDisegno"), QStringLiteral("NumAzione"), QStringLiteral("Testo")}, {5, 1, QString()});

    Recordset action = Recordset::table(*db, kNames.drawingActions);
    for (const char* column : {"Testo", "NomeFont", "NomeFileImmagine"}) {
        EXPECT_EQ(action.fieldText(QLatin1String(column)), QString()) << column;
    }
    // Number columns left out read back as zero.
    EXPECT_EQ(action.fieldFloat(QStringLiteral("RaggioOriz")), 0.0f);
    EXPECT_EQ(Recordset::table(*db, kNames.drawings).fieldText(QStringLiteral("NomeDisegno")), QString());

    // A typeless QVariant() is a real NULL, and the NOT NULL constraint rejects it both through a
    // Recordset edit and through plain SQL on the folders table.
    action.Edit();
    action.setField(QStringLiteral("Testo"), QVariant());
    EXPECT_EQ(errorOf([&] { action.Update(); }), err::DatabaseError);
    EXPECT_EQ(errorOf([&] {
                  db->exec(QStringLiteral("UPDATE \"%1\" SET \"NomeCartella\" = ?").arg(kNames.drawingFolders),
                           {QVariant()});
              }),
              err::DatabaseError);
    EXPECT_EQ(count(*db, kNames.drawingActions, QStringLiteral("WHERE Testo = ''")), 1);
}

TEST_F(SchemaTest, DeletesCascadeFromFolderToActions) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.what);
        auto db = fresh(f.what);
        f.create(*db, kNames);
        add(*db, f.folders, {f.folderCode, f.folderName}, {2, QStringLiteral("Animali")});
        // Items 10 and 11 in folder 2, item 12 in the system folder; two actions each.
        for (int item : {10, 11, 12}) {
            add(*db, f.items, {f.itemCode, f.itemName, f.folderCode}, {item, QString::number(item), item == 12 ? 1 : 2});
            for (int n : {1, 2}) add(*db, f.actions, {f.itemCode, QStringLiteral("NumAzione")}, {item, n});
        }
        // Three inserts that must fail: one into a folder that does not exist, an action for an
        // item that does not exist, and a second item with code 10.
        EXPECT_EQ(errorOf([&] { add(*db, f.items, {f.itemCode, f.folderCode}, {13, 99}); }), err::DatabaseError);
        EXPECT_EQ(errorOf([&] { add(*db, f.actions, {f.itemCode}, {99}); }), err::DatabaseError);
        EXPECT_EQ(errorOf([&] { add(*db, f.items, {f.itemCode, f.folderCode}, {10, 1}); }), err::DatabaseError);

        // Deleting item 10 takes its 2 actions with it, so 6 become 4.
        db->exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(f.items, f.itemCode), {10});
        EXPECT_EQ(count(*db, f.actions), 4);
        // Deleting folder 2 takes item 11 and its actions; only item 12 and its 2 actions, in the
        // system folder, remain.
        db->exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(f.folders, f.folderCode), {2});
        EXPECT_EQ(count(*db, f.items), 1);
        EXPECT_EQ(count(*db, f.actions), 2);
        EXPECT_EQ(count(*db, f.actions, QStringLiteral("WHERE \"%1\" = 12").arg(f.itemCode)), 2);
    }
}

TEST_F(SchemaTest, NamesSortWithoutCase) {
    auto db = fresh("d.db");
    createDrawingsSchema(*db, kNames);
    int code = 1;
    // Inserted out of order, with mixed case and one accented name.
    for (const char* name : {"Zeta", "\u00E8lite", "alfa", "Beta"})
        add(*db, kNames.drawings, {QStringLiteral("CodiceDisegno"), QStringLiteral("NomeDisegno"),
                                   QStringLiteral("CodiceCartella")},
            {code++, QString::fromUtf8(name), 1});
    Recordset rs = Recordset::query(*db, kNames.drawings, QStringLiteral("ORDER BY NomeDisegno ASC"));
    QStringList order;
    for (; !rs.Eof(); rs.MoveNext()) order << rs.fieldText(QStringLiteral("NomeDisegno"));
    // Case is ignored among plain letters, while è sorts after Z, so the collation does not fold
    // the accent.
    EXPECT_EQ(order, (QStringList{QStringLiteral("alfa"), QStringLiteral("Beta"), QStringLiteral("Zeta"),
                                  QStringLiteral("\u00E8lite")}));
}

// The configuration table starts with one updatable row of installation defaults.
TEST_F(SchemaTest, ConfigurationHoldsInstallationDefaults) {
    auto db = fresh("c.db");
    createConfigurationSchema(*db);
    Recordset rs(*db, QStringLiteral("ConfigurazioniGenerali"));
    EXPECT_TRUE(rs.updatable());
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.columns(), configColumns());
    EXPECT_EQ(rs.fieldShort(QStringLiteral("Modalit\u00E0Funzionamento")), 1);
    EXPECT_EQ(rs.fieldShort(QStringLiteral("TastoScelta")), 1);
    EXPECT_EQ(rs.fieldShort(QStringLiteral("TastoScansione")), 2);
    EXPECT_EQ(rs.fieldShort(QStringLiteral("TipoInversioneScansione")), 1);
    EXPECT_EQ(rs.fieldInt(QStringLiteral("TempoLatenzaScansione")), 1500);
}

TEST_F(SchemaTest, FailedCreationLeavesNothing) {
    // Three ways to fail: a table name the name check rejects, an objects table sharing the object
    // folders' name so its CREATE collides, and the configuration schema built twice.
    TableNames badName = kNames;
    badName.drawingActions = QStringLiteral("Azioni; DROP TABLE x");
    TableNames clash = kNames;
    clash.objects = kNames.objectFolders;
    const std::pair<std::function<void(Database&)>, int> cases[] = {
        {[&](Database& db) { createDrawingsSchema(db, badName); }, dberr::InvalidName},
        {[&](Database& db) { createObjectsSchema(db, clash); }, err::DatabaseError},
        {[&](Database& db) { createConfigurationSchema(db); createConfigurationSchema(db); }, err::DatabaseError},
    };
    int i = 0;
    for (const auto& [create, expected] : cases) {
        SCOPED_TRACE(i);
        // Each case gets its own file, named 0, 1 and 2.
        auto db = fresh(QByteArray::number(i++).constData());
        EXPECT_EQ(errorOf([&] { create(*db); }), expected);
        // Nothing but the configuration table may remain. It is left out of the count because in
        // the third case its first creation succeeds.
        EXPECT_EQ(count(*db, QStringLiteral("sqlite_master"), QStringLiteral("WHERE name <> ?"),
                        {configTable()}),
                  0);
    }
}

}  // namespace

TEST_F(SchemaTest, NamesOfTheConfigurationAndActionColumns) {
    EXPECT_EQ(configTable(), "ConfigurazioniGenerali");
    EXPECT_EQ(configColumns(), (QStringList{"Modalit\u00E0Funzionamento", "TastoScelta", "TastoScansione",
                                            "TipoInversioneScansione", "TempoLatenzaScansione"}));
    QStringList names;
    for (const ActionColumn& c : kActionColumns) names << QString::fromLatin1(c.name);
    // actionColumns must list kActionColumns' names in their order.
    EXPECT_EQ(actionColumns(), names);
    EXPECT_EQ(systemDrawingFolderName(), "\u00B7Disegni Generale");
    EXPECT_EQ(systemObjectFolderName(), "\u00B7Oggetti Generale");
}

// Compares sqlite_master with the exact statements each builder is expected to run, in creation
// order, and with the one row each builder seeds.
TEST_F(SchemaTest, EveryTableAndIndexIsMadeByItsStatement) {
    test::TempDir dir;
    const TableNames names{"CD", "Dis", "AD", "CO", "Ogg", "AO"};
    QString actionColumnsSql;
    // Each action column is NOT NULL with default '' when its type is TEXT and 0 otherwise.
    for (const ActionColumn& c : kActionColumns)
        actionColumnsSql += QStringLiteral(", \"%1\" %2 NOT NULL DEFAULT %3")
                                .arg(QLatin1String(c.name), QLatin1String(c.type),
                                     QLatin1String(QByteArray(c.type) == "TEXT" ? "''" : "0"));
    const auto familySql = [&](const QString& folders, const QString& folderCode, const QString& folderName,
                               const QString& items, const QString& itemCode, const QString& itemName,
                               const QString& actions) {
        // Folders, its autoindex, items, its autoindex, the items' folder index, actions, then the
        // actions index is the expected sqlite_master order.
        return std::vector<QStringList>{
            {"table", folders, folders,
             QStringLiteral("CREATE TABLE \"%1\" (\"%2\" INTEGER NOT NULL UNIQUE, \"%3\" TEXT NOT NULL DEFAULT '' "
                            "COLLATE VNOCASE)")
                 .arg(folders, folderCode, folderName)},
            {"index", "sqlite_autoindex_" + folders + "_1", folders, ""},
            {"table", items, items,
             QStringLiteral("CREATE TABLE \"%1\" (\"%2\" INTEGER NOT NULL UNIQUE, \"%3\" TEXT NOT NULL DEFAULT '' "
                            "COLLATE VNOCASE, \"%4\" INTEGER NOT NULL REFERENCES \"%5\"(\"%4\") ON DELETE CASCADE ON "
                            "UPDATE CASCADE)")
                 .arg(items, itemCode, itemName, folderCode, folders)},
            {"index", "sqlite_autoindex_" + items + "_1", items, ""},
            {"index", items + "_Cartella", items,
             QStringLiteral("CREATE INDEX \"%1_Cartella\" ON \"%1\" (\"%2\")").arg(items, folderCode)},
            {"table", actions, actions,
             QStringLiteral("CREATE TABLE \"%1\" (\"%2\" INTEGER NOT NULL REFERENCES \"%3\"(\"%2\") ON DELETE CASCADE "
                            "ON UPDATE CASCADE, \"NumAzione\" INTEGER NOT NULL DEFAULT 0")
                     .arg(actions, itemCode, items) +
                 actionColumnsSql + ")"},
            {"index", actions + "_Azioni", actions,
             QStringLiteral("CREATE INDEX \"%1_Azioni\" ON \"%1\" (\"%2\", \"NumAzione\")").arg(actions, itemCode)},
        };
    };
    struct Case {
        const char* what;
        std::function<void(Database&)> create;
        std::vector<QStringList> master;
        QVariantList firstRow;
    };
    const Case cases[] = {
        {"configuration", [](Database& db) { createConfigurationSchema(db); },
         {{"table", "ConfigurazioniGenerali", "ConfigurazioniGenerali",
           "CREATE TABLE \"ConfigurazioniGenerali\" (\"Modalit\u00E0Funzionamento\" INTEGER DEFAULT 1, \"TastoScelta\" "
           "INTEGER DEFAULT 1, \"TastoScansione\" INTEGER DEFAULT 2, \"TipoInversioneScansione\" INTEGER DEFAULT 1, "
           "\"TempoLatenzaScansione\" INTEGER DEFAULT 1500)"}},
         {1, 1, 2, 1, 1500}},
        {"drawings", [&](Database& db) { createDrawingsSchema(db, names); },
         familySql("CD", "CodiceCartella", "NomeCartella", "Dis", "CodiceDisegno", "NomeDisegno", "AD"),
         {1, "\u00B7Disegni Generale"}},
        {"objects", [&](Database& db) { createObjectsSchema(db, names); },
         familySql("CO", "CodiceCartellaObj", "NomeCartellaObj", "Ogg", "CodiceOggetto", "NomeOggetto", "AO"),
         {1, "\u00B7Oggetti Generale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = Database::create(dir.qpath() + "/" + c.what, "chiave");
        c.create(*db);
        // Reading by rowid follows creation order, so the builder's statement order is checked
        // too.
        const QueryResult r = db->query("SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_master ORDER BY rowid");
        std::vector<QStringList> master;
        for (const QVariantList& row : r.rows) {
            QStringList l;
            for (const QVariant& v : row) l << v.toString();
            master.push_back(l);
        }
        EXPECT_EQ(master, c.master);
        // The one first row of the first table, every column.
        const QueryResult first = db->query(QStringLiteral("SELECT * FROM \"%1\"").arg(c.master.front()[1]));
        ASSERT_EQ(first.rows.size(), 1u);
        // Configuration defaults 1, 1, 2, 1, 1500, or code 1 with the system folder's name.
        EXPECT_EQ(first.rows.front(), c.firstRow);
    }
}

// Spoiling any one of the six names, even that of the last table a builder makes, must stop it
// before its first CREATE: the error is InvalidName and sqlite_master stays empty.
TEST_F(SchemaTest, EveryTableNameIsCheckedBeforeAnythingIsMade) {
    test::TempDir dir;
    const QString bad = QStringLiteral("Nome; DROP TABLE x");
    struct Case {
        const char* what;
        std::function<void(TableNames&)> spoil;
        void (*create)(Database&, const TableNames&);
    };
    const Case cases[] = {
        {"drawing folders", [&](TableNames& n) { n.drawingFolders = bad; }, createDrawingsSchema},
        {"drawings", [&](TableNames& n) { n.drawings = bad; }, createDrawingsSchema},
        {"drawing actions", [&](TableNames& n) { n.drawingActions = bad; }, createDrawingsSchema},
        {"object folders", [&](TableNames& n) { n.objectFolders = bad; }, createObjectsSchema},
        {"objects", [&](TableNames& n) { n.objects = bad; }, createObjectsSchema},
        {"object actions", [&](TableNames& n) { n.objectActions = bad; }, createObjectsSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh valid names in each case, so exactly one name is bad.
        TableNames names{"CD", "Dis", "AD", "CO", "Ogg", "AO"};
        c.spoil(names);
        auto db = Database::create(dir.qpath() + "/" + c.what, "chiave");
        EXPECT_EQ(failureOf([&] { c.create(*db, names); }).first, dberr::InvalidName);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM sqlite_master").toInt(), 0);
    }
}
