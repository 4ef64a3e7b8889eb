#pragma once
// Shared by the archive's storage tests: the error number a call raises, and a fresh
// installation with its databases open.
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "support/AppFixture.h"

#include <QString>
#include <functional>
#include <utility>

namespace velpo::test {

// The number of the error `f` raises, 0 when it raises none.
inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

// A line break as the program's texts hold it.
inline const QChar CR(13);

// The error a call raises: its number and description (0 and empty when none).
inline std::pair<int, QString> failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return {e.number(), e.description()};
    }
    return {0, QString()};
}

// The error reporter's text for error n in section s.
inline QString report(int n, int s, const QString& description) {
    return QStringLiteral("ERRORE %1/%2: ").arg(n).arg(s) + CR + description + CR + CR +
           QStringLiteral("Premere il Tasto «OK» per CONTINUARE! ");
}

struct ActionColumn {
    const char* name;
    const char* type;
};
// The action columns in the order of the fields of an action, with their types.
inline const ActionColumn kActionColumns[] = {
    {"TipoAzione", "INTEGER"}, {"XInizio", "INTEGER"},   {"YInizio", "INTEGER"},    {"XFine", "INTEGER"},
    {"YFine", "INTEGER"},      {"ColLinea", "INTEGER"},  {"ColZona", "INTEGER"},    {"FlagPienoVuoto", "INTEGER"},
    {"SpessLinea", "INTEGER"}, {"XCentro", "REAL"},      {"YCentro", "REAL"},       {"RadIniz", "REAL"},
    {"RadFine", "REAL"},       {"RaggioVert", "REAL"},   {"RaggioOriz", "REAL"},    {"InterlineaTesto", "INTEGER"},
    {"Testo", "TEXT"},         {"NomeFont", "TEXT"},     {"SizeFont", "INTEGER"},   {"Corsivo", "INTEGER"},
    {"Grassetto", "INTEGER"},  {"NomeFileImmagine", "TEXT"},
};

class StoreFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
    }
    Database& drawings() { return *S.DrawingsDatabase; }
    Database& objects() { return *S.ObjectsDatabase; }
    static int count(Database& db, const QString& table, const QString& where = QString(), const QVariantList& p = {}) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }
};

}  // namespace velpo::test
