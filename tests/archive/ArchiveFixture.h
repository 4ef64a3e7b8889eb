#pragma once
// Shared by the archive's storage tests: the error number a call raises, and a fresh
// installation with its databases open.
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "support/AppFixture.h"

#include <functional>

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
