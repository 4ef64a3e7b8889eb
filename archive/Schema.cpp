/*
 * Builds and runs the SQL that creates the installer's tables. Small helpers produce quoted
 * identifiers, column definitions (typed, NOT NULL, defaulted), unique code columns, names
 * collated with VNOCASE, and owner references that cascade on delete and update. createFamily puts
 * these together for one database: folders, items that point at a folder, and actions that point
 * at an item. It then inserts the system folder, all in one transaction. The configuration schema
 * is a single-row table whose column defaults match the values in that row.
 */
#include "archive/Schema.h"

#include "frame/State.h"
#include "platform/Database.h"

namespace velpo {

namespace {

// Picks the SQL type and the default that columnDef writes for each action column.
enum class Kind { Integer, Real, Text };

struct Column {
    const char16_t* name;
    Kind kind;
};

// The fields of DrawingAction, in order.
constexpr Column kActionColumns[] = {
    {u"TipoAzione", Kind::Integer},      {u"XInizio", Kind::Integer},    {u"YInizio", Kind::Integer},
    {u"XFine", Kind::Integer},           {u"YFine", Kind::Integer},      {u"ColLinea", Kind::Integer},
    {u"ColZona", Kind::Integer},         {u"FlagPienoVuoto", Kind::Integer}, {u"SpessLinea", Kind::Integer},
    {u"XCentro", Kind::Real},            {u"YCentro", Kind::Real},       {u"RadIniz", Kind::Real},
    {u"RadFine", Kind::Real},            {u"RaggioVert", Kind::Real},    {u"RaggioOriz", Kind::Real},
    {u"InterlineaTesto", Kind::Integer}, {u"Testo", Kind::Text},         {u"NomeFont", Kind::Text},
    {u"SizeFont", Kind::Integer},        {u"Corsivo", Kind::Integer},    {u"Grassetto", Kind::Integer},
    {u"NomeFileImmagine", Kind::Text},
};

// Wraps a name in double quotes so that SQL reads it as an identifier.
QString q(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Numbers default to 0 and texts to the empty text; neither can hold Null.
QString columnDef(const QString& name, Kind kind) {
    switch (kind) {
    case Kind::Integer: return q(name) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
    case Kind::Real: return q(name) + QStringLiteral(" REAL NOT NULL DEFAULT 0");
    case Kind::Text: return q(name) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    }
    return {};
}

// Codes are kept unique by the constraint, but the column is not a primary key.
QString codeColumn(const QString& name) { return q(name) + QStringLiteral(" INTEGER NOT NULL UNIQUE"); }

QString nameColumn(const QString& name) {
    return q(name) + QStringLiteral(" TEXT NOT NULL DEFAULT '' COLLATE VNOCASE");
}

// The child column has the same name as the owner's column, so for example the drawings'
// CodiceCartella refers to the folders' CodiceCartella; deleting or renumbering a folder carries
// through to its items, and through them to their actions.
QString ownerColumn(const QString& name, const QString& ownerTable) {
    return q(name) + QStringLiteral(" INTEGER NOT NULL REFERENCES ") + q(ownerTable) + QLatin1Char('(') + q(name) +
           QStringLiteral(") ON DELETE CASCADE ON UPDATE CASCADE");
}

QString createTable(const QString& table, const QStringList& columns) {
    return QStringLiteral("CREATE TABLE ") + q(table) + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

QString createIndex(const QString& table, const QString& suffix, const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns) quoted << q(c);
    return QStringLiteral("CREATE INDEX ") + q(table + suffix) + QStringLiteral(" ON ") + q(table) +
           QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Folders, their items and the items' actions: the same three tables in both databases.
struct Family {
    QString folderTable, folderCode, folderName;
    QString itemTable, itemCode, itemName;
    QString actionTable;
    QString systemFolderName;
};

void createFamily(Database& db, const Family& f) {
    // The three table names are checked before any SQL is built or run, so a bad name raises while
    // the database is still untouched; the column names are fixed literals and are not checked.
    for (const QString* t : {&f.folderTable, &f.itemTable, &f.actionTable}) checkedIdentifier(*t);

    // An action row starts with the owning item's code and NumAzione, followed by the 22 columns
    // of kActionColumns: 24 columns in all.
    QStringList actions{ownerColumn(f.itemCode, f.itemTable), columnDef(QStringLiteral("NumAzione"), Kind::Integer)};
    for (const Column& c : kActionColumns) actions << columnDef(QString::fromUtf16(c.name), c.kind);

    Transaction tx(db);
    db.exec(createTable(f.folderTable, {codeColumn(f.folderCode), nameColumn(f.folderName)}));
    db.exec(createTable(f.itemTable,
                        {codeColumn(f.itemCode), nameColumn(f.itemName), ownerColumn(f.folderCode, f.folderTable)}));
    // Lists a folder's items without scanning the whole item table.
    db.exec(createIndex(f.itemTable, QStringLiteral("_Cartella"), {f.folderCode}));
    db.exec(createTable(f.actionTable, actions));
    // The composite index fits reading one item's actions in NumAzione order.
    db.exec(createIndex(f.actionTable, QStringLiteral("_Azioni"), {f.itemCode, QStringLiteral("NumAzione")}));
    // The system folder gets SystemFolderCode and the family's installation name, inside the same
    // transaction as the tables.
    db.exec(QStringLiteral("INSERT INTO ") + q(f.folderTable) + QStringLiteral(" (") + q(f.folderCode) +
                QStringLiteral(", ") + q(f.folderName) + QStringLiteral(") VALUES (?, ?)"),
            {SystemFolderCode, f.systemFolderName});
    tx.commit();
}

}  // namespace

const QString& configTable() {
    static const QString name = QStringLiteral("ConfigurazioniGenerali");
    return name;
}

const QStringList& configColumns() {
    static const QStringList names{QStringLiteral("Modalit\u00E0Funzionamento"), QStringLiteral("TastoScelta"),
                                   QStringLiteral("TastoScansione"), QStringLiteral("TipoInversioneScansione"),
                                   QStringLiteral("TempoLatenzaScansione")};
    return names;
}

const QStringList& actionColumns() {
    // Built once from kActionColumns, so the names and their order always match the columns that
    // createFamily creates.
    static const QStringList names = [] {
        QStringList list;
        for (const Column& c : kActionColumns) list << QString::fromUtf16(c.name);
        return list;
    }();
    return names;
}

const QString& systemDrawingFolderName() {
    static const QString name = QStringLiteral("\u00B7Disegni Generale");
    return name;
}

const QString& systemObjectFolderName() {
    static const QString name = QStringLiteral("\u00B7Oggetti Generale");
    return name;
}

void createConfigurationSchema(Database& db) {
    // Installation defaults: mode 1, Enter selects, Space scans, simple reversal, 1.5 s pace.
    const int defaults[] = {1, 1, 2, 1, 1500};
    QStringList columns, marks;
    QVariantList values;
    for (int i = 0; i < configColumns().size(); ++i) {
        // The column default and the value inserted are the same number, for example
        // TempoLatenzaScansione INTEGER DEFAULT 1500 with 1500 in the row.
        columns << q(configColumns()[i]) + QStringLiteral(" INTEGER DEFAULT ") + QString::number(defaults[i]);
        marks << QStringLiteral("?");
        values << defaults[i];
    }
    QStringList quoted;
    for (const QString& c : configColumns()) quoted << q(c);

    Transaction tx(db);
    db.exec(createTable(configTable(), columns));
    db.exec(QStringLiteral("INSERT INTO ") + q(configTable()) + QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) +
                QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
            values);
    tx.commit();
}

// The drawing family uses the unsuffixed column names; the object family below uses its own names
// ending in Obj.
void createDrawingsSchema(Database& db, const TableNames& names) {
    createFamily(db, {names.drawingFolders, QStringLiteral("CodiceCartella"), QStringLiteral("NomeCartella"),
                      names.drawings, QStringLiteral("CodiceDisegno"), QStringLiteral("NomeDisegno"),
                      names.drawingActions, systemDrawingFolderName()});
}

void createObjectsSchema(Database& db, const TableNames& names) {
    createFamily(db, {names.objectFolders, QStringLiteral("CodiceCartellaObj"), QStringLiteral("NomeCartellaObj"),
                      names.objects, QStringLiteral("CodiceOggetto"), QStringLiteral("NomeOggetto"),
                      names.objectActions, systemObjectFolderName()});
}

}  // namespace velpo
