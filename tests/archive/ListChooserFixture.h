#pragma once
// The list chooser's tests start from a fresh installation with the archive's windows registered,
// in operating mode 4 with Enter selecting, Space scanning, a second's scan latency and the
// system drawing folder active; the program's own text writer comes back after each test.
#include "archive/ChoiceLists.h"
#include "archive/QuadroMostraLista.h"
#include "frame/DialogRegistry.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "support/AppFixture.h"

#include <functional>

namespace velpo::test {

inline QuadroMostraLista* chooser() { return findForm<QuadroMostraLista>(); }
inline QuadroMessaggi* messageBox() { return findForm<QuadroMessaggi>(); }

// The row button that shows the entry whose name is `name` (first page).
inline int rowButtonOf(const QString& name) {
    for (int i = 1; i <= S.ListRowCount && i <= 20; ++i) {
        const auto parts = readListEntry(S.ListRows[std::size_t(i)]);
        if (parts && parts->name == name) return 100 + i;
    }
    return 0;
}

inline void openList(int kind, int subMode) {
    S.ListKind = std::int16_t(kind);
    S.ListSubMode = std::int16_t(subMode);
    ShowChoiceList();
}

class ListChooserFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        registerArchiveWindows();
        savedWriter_ = frameDialogs().showTextWriter;
        useSwitches({.mode = 4, .select = 1, .latencyMs = 1000});
        S.ActiveFolderCode = 1;
    }
    void TearDown() override {
        frameDialogs().showTextWriter = savedWriter_;
        AppFixture::TearDown();
    }
    Database& db() { return *S.DrawingsDatabase; }
    void addFolder(int code, const QString& name) {
        db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?)").arg(S.DrawingFoldersTable), {code, name});
    }
    QString bitmaps() const { return S.DataDrive + S.BitmapsFolder; }

    std::function<void()> savedWriter_;
};

}  // namespace velpo::test
