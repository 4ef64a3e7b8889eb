#pragma once
// The tables of the three databases, created by the installer on empty database files.
//
// Configuration database: ConfigurazioniGenerali, one record of the five scanning settings.
// Drawings database: drawing folders, drawings (undo snapshots included) and their actions.
// Objects database: object folders, objects and their actions.
// Codes are unique integers; owners delete what refers to them (folder -> drawings or
// objects -> actions); text columns never hold Null; names sort with the VNOCASE collation.
#include <QString>
#include <QStringList>

namespace velpo {

class Database;

// Table names of the drawings and objects databases, as the installation settings give them.
struct TableNames {
    QString drawingFolders, drawings, drawingActions, objectFolders, objects, objectActions;
};

// Name of the configuration table and of its five columns, in reading order.
const QString& configTable();
const QStringList& configColumns();
// The 22 action columns, in the order of the fields of DrawingAction.
const QStringList& actionColumns();

// Installation names of the system folders (code 1).
const QString& systemDrawingFolderName();  // "·Disegni Generale"
const QString& systemObjectFolderName();   // "·Oggetti Generale"

// Each creates its tables and first rows in one transaction; an invalid table name raises
// before anything is written, and a failure leaves the database as it was.
void createConfigurationSchema(Database& db);
void createDrawingsSchema(Database& db, const TableNames& names);
void createObjectsSchema(Database& db, const TableNames& names);

}  // namespace velpo
