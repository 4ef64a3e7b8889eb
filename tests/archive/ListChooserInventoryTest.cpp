// The list chooser control by control in the states a user meets it in: each kind of list and
// sub-mode in each operating mode, empty, short and paged lists at their first, a middle and
// their last page, the cursor on each button, a selected row, and the list after a new folder
// and after a deletion. Each state is held against its inventory kept in tests/golden/archive.
#include "archive/ChoiceLists.h"
#include "archive/QuadroMostraLista.h"
#include "frame/DialogRegistry.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "ListChooserFixture.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

#include <QDir>
#include <QFile>

using namespace velpo;
using velpo::test::chooser;
using velpo::test::findForm;
using velpo::test::ListChooserFixture;
using velpo::test::matchesGolden;

namespace {

// Names of exactly forty characters, the longest a row pads.
const QString FortyDrawing = QStringLiteral("Un disegno dal nome di quaranta lettere!");
const QString FortyFolder = QStringLiteral("Una cartella dal nome di quaranta letter");
const QString FortyPicture = QStringLiteral("Una immagine dal nome di quaranta le.jpg");
const QString FortyText = QStringLiteral("Un testo dal nome di quaranta letter.rtf");
const QString LongFont = QStringLiteral("Una famiglia di caratteri dal nome ben oltre quaranta lettere");

struct Kind {
    const char* name;
    int kind, subMode;
};
const Kind Kinds[] = {
    {"drawings", ListDrawings, 0},
    {"drawing-folders-choose", ListDrawingFolders, 1},
    {"drawing-folders-manage", ListDrawingFolders, 2},
    {"objects", ListObjects, 0},
    {"object-folders-choose", ListObjectFolders, 1},
    {"object-folders-manage", ListObjectFolders, 2},
    {"pictures", ListPictures, 0},
    {"text-files", ListTextFiles, 0},
    {"fonts", ListFonts, 0},
    {"font-sizes", ListFontSizes, 0},
};

QString golden(const QString& state) { return QStringLiteral("archive/chooser-") + state; }

}  // namespace

class ListChooserInventoryTest : public ListChooserFixture {
protected:
    void SetUp() override {
        ListChooserFixture::SetUp();
        useSwitches({.inversion = 1});
        S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
        S.ObjectFolderCode = 1;
    }
    Database& drawings() { return *S.DrawingsDatabase; }
    Database& objects() { return *S.ObjectsDatabase; }
    QString media() const { return S.DataDrive + S.MediaFolder; }

    // Rows of every kind: a short name and one of forty characters beside what the
    // installation holds (the system folders and the sample media files).
    void storeShortAndFortyCharacterRows() {
        ASSERT_EQ(FortyDrawing.size(), 40);
        ASSERT_EQ(FortyFolder.size(), 40);
        ASSERT_EQ(FortyPicture.size(), 40);
        ASSERT_EQ(FortyText.size(), 40);
        drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'Casa', 1), (12, ?, 1)").arg(S.DrawingsTable),
                        {FortyDrawing});
        drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali'), (10, ?)").arg(S.DrawingFoldersTable),
                        {FortyFolder});
        objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (4, 'Tetto', 1), (7, ?, 1)").arg(S.ObjectsTable),
                       {FortyDrawing});
        objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Case'), (3, ?)").arg(S.ObjectFoldersTable),
                       {FortyFolder});
        QFile(media() + "/" + FortyPicture).open(QIODevice::WriteOnly);
        QFile(media() + "/" + FortyText).open(QIODevice::WriteOnly);
    }
    // Drawings numbered from `from` to `to`.
    void storeDrawings(int from, int to) {
        for (int i = from; i <= to; ++i)
            drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, 1)").arg(S.DrawingsTable),
                            {100 + i, QStringLiteral("Disegno %1").arg(i, 2, 10, QChar('0'))});
    }
    void storeDrawingFolders(int n) {
        for (int i = 2; i <= n + 1; ++i)
            drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?)").arg(S.DrawingFoldersTable),
                            {i, QStringLiteral("Cartella %1").arg(i, 2, 10, QChar('0'))});
    }

    // Opens the chooser on `kind` as its openers do. The media searches let events run, so
    // their lists are made before the script; the font list is made of fixed families (the
    // machine's own fonts vary).
    void open(velpo::test::Script& s, int kind, int subMode) {
        S.ListKind = std::int16_t(kind);
        S.ListSubMode = std::int16_t(subMode);
        if (kind == ListPictures || kind == ListTextFiles || kind == ListFonts) {
            S.ListTitle = listTitle(kind);
            S.ListButtonFlags = {0, 0, std::int16_t(kind == ListFonts ? 0 : 1), 0};
            S.ChosenListItem.clear();
            if (kind == ListFonts) {
                const QStringList rows = fontListRows(fonts_);
                S.ListRowCount = std::int16_t(rows.size());
                redim(S.ListRows, std::size_t(rows.size()));
                for (qsizetype i = 0; i < rows.size(); ++i) S.ListRows[std::size_t(i + 1)] = rows.at(i);
            } else {
                FillListOfKind();
            }
            s.call([] {
                auto* w = new QuadroMostraLista;
                w->AttivaQuadroMostraLista();
                w->showModal();
            });
        } else {
            s.call([] { ShowChoiceList(); });
        }
    }
    void removeMediaFiles() {
        for (const QString& f : QDir(media()).entryList(QDir::Files)) QFile::remove(media() + "/" + f);
    }
    // The chooser left by its exit, then the script played.
    static void leave(velpo::test::Script& s) {
        s.call([] {
            if (chooser()) chooser()->Click(QuadroMostraLista::ExitButton);
        });
        s.run();
    }
    // The key that moves the cursor one button on in a mode: time in the automatic modes.
    static void stepOn(velpo::test::Script& s, int mode) {
        if (mode <= 2) s.advance(1000);
        else s.key(mode == 3 ? Qt::Key_Space : Qt::Key_Right);
    }

    QStringList fonts_{"Arial", "DejaVu Sans", "DejaVu Serif", LongFont};
};

TEST_F(ListChooserInventoryTest, EachKindAndSubModeInEachModeAsItOpens) {
    storeShortAndFortyCharacterRows();
    for (const Kind& k : Kinds) {
        for (int mode = 1; mode <= 4; ++mode) {
            SCOPED_TRACE(testing::Message() << k.name << " mode " << mode);
            S.OperatingMode = std::int16_t(mode);
            auto s = script();
            open(s, k.kind, k.subMode);
            s.call([&] {
                ASSERT_TRUE(chooser());
                EXPECT_TRUE(matchesGolden(chooser(), golden(QStringLiteral("%1-mode%2").arg(k.name).arg(mode))));
            });
            leave(s);
            EXPECT_TRUE(systemMessages_.empty());
        }
    }
}

TEST_F(ListChooserInventoryTest, EmptyListsOfEachKindThatCanBeEmpty) {
    removeMediaFiles();
    fonts_.clear();
    for (const Kind& k : Kinds) {
        if (k.kind == ListDrawingFolders || k.kind == ListObjectFolders || k.kind == ListFontSizes) continue;  // never empty
        SCOPED_TRACE(k.name);
        auto s = script();
        open(s, k.kind, k.subMode);
        s.call([&] {
            ASSERT_TRUE(chooser());
            EXPECT_EQ(S.ListRowCount, 0);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QStringLiteral("%1-empty").arg(k.name))));
        });
        leave(s);
    }
}

TEST_F(ListChooserInventoryTest, ListsOfOneRowAPageAPageAndOneAndSeveralPagesAtEachPage) {
    struct Case {
        int rows;
        std::vector<int> pages;  // the first row of each page held, reached by the down arrow
    };
    const Case cases[] = {{1, {1}}, {20, {1}}, {21, {1, 2}}, {45, {1, 13, 26}}};
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        storeDrawings(stored + 1, c.rows);
        stored = c.rows;
        auto s = script();
        open(s, ListDrawings, 0);
        s.call([&] {
            QuadroMostraLista* w = chooser();
            ASSERT_TRUE(w);
            ASSERT_EQ(S.ListRowCount, c.rows);
            for (int first : c.pages) {
                while (w->firstShownRow() < first) w->Click(QuadroMostraLista::DownButton);
                ASSERT_EQ(w->firstShownRow(), first);
                EXPECT_TRUE(matchesGolden(w, golden(QStringLiteral("drawings-%1-rows-from-%2").arg(c.rows).arg(first))));
            }
            // Past the last page the list stays as it is.
            w->Click(QuadroMostraLista::DownButton);
            EXPECT_TRUE(matchesGolden(w, golden(QStringLiteral("drawings-%1-rows-from-%2").arg(c.rows).arg(c.pages.back()))));
        });
        leave(s);
    }
}

TEST_F(ListChooserInventoryTest, TheCursorOnEachButtonInEachMode) {
    storeDrawingFolders(20);  // with the system folder, a page and one row
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        S.OperatingMode = std::int16_t(mode);
        auto s = script();
        open(s, ListDrawingFolders, 2);
        for (int step = 0; step < 26; ++step) {
            const int at = step < 25 ? 101 + step : 100;
            s.call([mode, at] {
                ASSERT_TRUE(chooser());
                ASSERT_EQ(chooser()->scanState().ScanPosition, at);
                EXPECT_TRUE(matchesGolden(chooser(), golden(QStringLiteral("folders-mode%1-at-%2").arg(mode).arg(at))));
            });
            stepOn(s, mode);
        }
        leave(s);
    }
}

TEST_F(ListChooserInventoryTest, ARowSelectedAndLetGoInEachMode) {
    storeDrawingFolders(3);
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        S.OperatingMode = std::int16_t(mode);
        auto s = script();
        open(s, ListDrawingFolders, 2);
        stepOn(s, mode);  // the second row
        s.enter();
        s.call([mode] {
            ASSERT_TRUE(chooser());
            EXPECT_EQ(chooser()->selectedRowButton(), 102);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QStringLiteral("folders-mode%1-row-selected").arg(mode))));
        });
        stepOn(s, mode);  // the cursor off the selected row
        s.call([mode] {
            EXPECT_EQ(chooser()->selectedRowButton(), 102);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QStringLiteral("folders-mode%1-row-selected-cursor-on").arg(mode))));
            chooser()->Click(102);
            EXPECT_EQ(chooser()->selectedRowButton(), 0);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QStringLiteral("folders-mode%1-row-let-go").arg(mode))));
        });
        leave(s);
    }
}

TEST_F(ListChooserInventoryTest, ASelectedRowWhileThePageMoves) {
    storeDrawingFolders(24);
    auto s = script();
    open(s, ListDrawingFolders, 2);
    s.call([] {
        QuadroMostraLista* w = chooser();
        w->Click(103);
        w->Click(QuadroMostraLista::DownButton);
        w->Click(QuadroMostraLista::DownButton);
        EXPECT_TRUE(matchesGolden(w, golden("folders-selected-two-rows-down")));
    });
    leave(s);
}

TEST_F(ListChooserInventoryTest, AfterANewFolderIsMadeAndAfterANameAlreadyTaken) {
    struct Case {
        const char* state;
        int kind;
        const char* typed;
    };
    const Case cases[] = {
        {"drawing-folders-after-new-folder", ListDrawingFolders, "Fiori"},
        {"object-folders-after-new-folder", ListObjectFolders, "Fiori"},
        {"drawing-folders-after-name-taken", ListDrawingFolders, "animali"},
    };
    storeDrawingFolders(0);
    drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali')").arg(S.DrawingFoldersTable));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const QString typed = QString::fromUtf8(c.typed);
        frameDialogs().showTextWriter = [typed] {
            S.TextLineCount = 1;
            S.TextLines = {QString(), typed};
        };
        auto s = script();
        open(s, c.kind, 2);
        s.call([] {
            chooser()->Click(102);  // a selection that the new list clears
            chooser()->Click(QuadroMostraLista::NewFolderButton);
        });
        if (QString::fromUtf8(c.state).endsWith("taken")) s.enter();  // the message
        s.call([&] {
            ASSERT_TRUE(chooser());
            EXPECT_EQ(findForm<QuadroMessaggi>(), nullptr);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QString::fromUtf8(c.state))));
        });
        leave(s);
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(ListChooserInventoryTest, AfterARowIsDeleted) {
    storeShortAndFortyCharacterRows();
    struct Case {
        const char* state;
        int kind, subMode;
        int row;  // the row button deleted
    };
    const Case cases[] = {
        {"drawings-after-delete", ListDrawings, 0, 101},
        {"drawing-folders-after-delete", ListDrawingFolders, 2, 101},
        {"objects-after-delete", ListObjects, 0, 102},
        {"object-folders-after-delete", ListObjectFolders, 2, 101},
        {"pictures-after-delete", ListPictures, 0, 102},
        {"text-files-after-delete", ListTextFiles, 0, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        auto s = script();
        open(s, c.kind, c.subMode);
        s.call([&] {
            chooser()->Click(c.row);
            chooser()->Click(QuadroMostraLista::DeleteButton);
        });
        s.key(Qt::Key_Left).enter().key(Qt::Key_Left).enter();  // OK to both questions
        // The media lists are searched anew with events running, a pass at a time, each pass
        // playing one step: these steps go by in the search, and the window is read after it.
        for (int i = 0; i < 10; ++i) s.call([] {});
        s.call([&] {
            ASSERT_TRUE(chooser());
            EXPECT_EQ(chooser()->selectedRowButton(), 0);
            EXPECT_EQ(findForm<QuadroMessaggi>(), nullptr);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QString::fromUtf8(c.state))));
        });
        leave(s);
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(ListChooserInventoryTest, ADrawingNameOverFortyCharactersStopsTheListWhereItStands) {
    drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'Alba', 1), (4, ?, 1), (5, 'Zucca', 1)").arg(S.DrawingsTable),
                    {FortyDrawing + "x"});
    auto s = script();
    open(s, ListDrawings, 0);
    s.call([] {
        ASSERT_TRUE(chooser());
        EXPECT_EQ(S.ListRowCount, 3);
        EXPECT_TRUE(matchesGolden(chooser(), golden("drawings-name-over-forty")));
    });
    leave(s);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 5/2300: "));
}
