/*
 * Checks how SaveDrawing and SaveActiveObject store drawings and objects in the archive databases,
 * reading their input from the shared state S and writing their results back to it. Each test sets
 * the name, action list, folder and flags in S and calls a save. It then checks the stored rows
 * with direct SQL, the bitmap on disk, the fields of S the save updates and the reports captured
 * in systemMessages_. SetUp leaves S holding a drawing not yet stored, so a test's first save
 * picks a fresh code. Codes are expected to fill the lowest gap, and a row and its actions are
 * expected to be stored together or not at all.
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
#include <QImage>
#include <QTimer>
#include <filesystem>

using namespace velpo;
using namespace velpo::test;
using velpo::test::AppFixture;

namespace {

}  // namespace

// Fixture on top of AppFixture whose helpers query the tables straight through the Database
// objects held in S, so the checks do not rely on the save code's own reading of them.
class SavingTest : public AppFixture {
protected:
    // State 2 marks a drawing not yet stored (the tests see it become 1 after a save whose bitmap
    // is written). Flag 0 lets a save overwrite the active drawing's row, and code 0 means no
    // drawing is active.
    void SetUp() override {
        AppFixture::SetUp();
        installWithTheGeneralFolderActive();
        S.DrawingState = 2;
        S.SaveAsNewFlag = 0;
        S.ActiveDrawingCode = 0;
    }
    Database& db() { return *S.DrawingsDatabase; }
    // The table name is quoted, the where text is appended as given and its placeholders are bound
    // from p, so an empty where counts every row.
    int count(const QString& table, const QString& where = {}, const QVariantList& p = {}) {
        return db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }
    int actionsOf(int code) { return count(S.DrawingActionsTable, "WHERE CodiceDisegno = ?", {code}); }
    // Puts a drawing row straight into the table, with the code, its decimal text as name and
    // folder 1, so the codes it takes are gaps a save has to step over.
    void addDrawing(int code) {
        db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, 1)").arg(S.DrawingsTable), {code, QString::number(code)});
    }
    // Sets up the active drawing: its name, a list of the given number of action lines and a
    // matching count. Tests that want the writer to refuse raise the count afterwards.
    void drawing(const QString& name, int actions) {
        S.ActiveDrawingName = name;
        S.ActionList = test::lines(actions);
        S.ActionCount = actions;
    }
    // Directory the active folder's bitmaps are expected in, built from data drive, bitmaps folder
    // and folder name; DrawingBitmapPath is checked to give the same place.
    QString folderDir() const { return S.DataDrive + S.BitmapsFolder + "/" + S.ActiveFolderName; }
    Database& drawings() { return *S.DrawingsDatabase; }
    Database& objects() { return *S.ObjectsDatabase; }
    // Same as the member count, but against any database, so the objects tables can be counted
    // too.
    static int count(Database& d, const QString& table, const QString& where = QString(), const QVariantList& p = {}) {
        return d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }
    // The stored rows of a table, every column, in the order given.
    static std::vector<QVariantList> rowsOf(Database& d, const QString& table, const QString& order) {
        // order goes into the SQL as given, so it may name several columns.
        return d.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order)).rows;
    }
    // Ordered by code, so the comparison does not depend on the order rows were inserted.
    std::vector<QVariantList> drawingRows() { return rowsOf(drawings(), S.DrawingsTable, "CodiceDisegno"); }
    // The active folder "Animali" (code 2) with its directory, beside the system folder.
    void activateAnimali() {
        // Both the folder row and its directory are needed: without the directory the bitmap write
        // fails, as the failed-export test shows.
        drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali')").arg(S.DrawingFoldersTable));
        ASSERT_TRUE(QDir().mkpath(S.DataDrive + S.BitmapsFolder + "/Animali"));
        S.ActiveFolderCode = 2;
        S.ActiveFolderName = "Animali";
    }
};

TEST_F(SavingTest, ANewDrawingTakesTheFirstFreeCodeAndItsBitmap) {
    // Codes 1, 2, 4 and one above UndoCodeBase are taken, so the save must pick 3, the lowest gap,
    // rather than one more than the largest code.
    addDrawing(1);
    addDrawing(2);
    addDrawing(4);
    addDrawing(UndoCodeBase + 1);
    drawing("Casa", 3);
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    EXPECT_EQ(S.ActiveDrawingCode, 3);
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NomeDisegno FROM \"%1\" WHERE CodiceDisegno = 3").arg(S.DrawingsTable)),
              "Casa");
    // Loading code 3 back gives the same three actions, so the rows were written under that code.
    S.DrawingCodeToLoad = 3;
    LoadDrawingActions();
    ASSERT_EQ(S.LoadedActionCount, 3);
    EXPECT_EQ(S.LoadedActions[3], S.ActionList[3]);

    QFile f(folderDir() + "/Casa.bmp");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // BM is the signature at the start of a BMP file, so the export wrote a bitmap and not some
    // other format under that name.
    EXPECT_EQ(f.read(2), "BM");
    f.close();
    const QImage back(f.fileName());
    // The saved image keeps the test picture's size and colour.
    EXPECT_EQ(back.size(), QSize(40, 30));
    EXPECT_EQ(back.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(SavingTest, SavingAgainOverwritesAndSaveAsNewAddsASecondDrawing) {
    drawing("Casa", 10);
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    ASSERT_EQ(S.ActiveDrawingCode, 1);
    // Saved again under its own name, as a user saves the work of the day: its rows and its
    // bitmap are replaced.
    drawing("Casa", 6);
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::yellow)));
    EXPECT_EQ(S.ActiveDrawingCode, 1);
    EXPECT_EQ(count(S.DrawingsTable), 1);
    EXPECT_EQ(actionsOf(1), 6);
    EXPECT_EQ(QImage(folderDir() + "/Casa.bmp").pixelColor(1, 1), QColor(Qt::yellow));
    // A new name without SaveAsNewFlag still overwrites code 1: the row is found by the active
    // code, not by the name.
    drawing("Casa nuova", 4);
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::blue)));
    EXPECT_EQ(S.ActiveDrawingCode, 1);
    EXPECT_EQ(count(S.DrawingsTable), 1);
    EXPECT_EQ(actionsOf(1), 4);  // 6 dropped to 4: the old rows are gone
    EXPECT_EQ(QImage(folderDir() + "/Casa nuova.bmp").pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_TRUE(QFile::exists(folderDir() + "/Casa.bmp"));  // the earlier name's bitmap stays

    // With the flag set the save takes the next free code, 2, and leaves drawing 1's four actions
    // alone.
    S.SaveAsNewFlag = 1;
    drawing("Copia", 2);
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::green)));
    EXPECT_EQ(S.ActiveDrawingCode, 2);
    EXPECT_EQ(actionsOf(1), 4);
    EXPECT_EQ(actionsOf(2), 2);
}

TEST_F(SavingTest, ALoadedDrawingWhoseRowWasDeletedIsStoredAsNew) {
    drawing("Casa", 2);
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    // Code 2 is taken and row 1 is deleted while drawing 1 is still active. The save cannot
    // overwrite a missing row, so it stores a new one at the lowest free code, which is 1 again,
    // for two rows in all.
    addDrawing(2);
    db().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceDisegno = 1").arg(S.DrawingsTable));
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    EXPECT_EQ(S.ActiveDrawingCode, 1);  // the freed code, as any new drawing would get
    EXPECT_EQ(actionsOf(1), 2);
    EXPECT_EQ(count(S.DrawingsTable), 2);
}

TEST_F(SavingTest, AFailedExportReportsAndKeepsTheRows) {
    // Removing the folder's directory makes the bitmap write fail while the database stays usable.
    QDir(folderDir()).removeRecursively();
    drawing("Casa", 3);
    EXPECT_FALSE(SaveDrawing(test::solidPicture(Qt::red)));
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("(76/2010)")) << systemMessages_[0].text.toStdString();
    // The rows were stored under code 1 even though the export failed.
    EXPECT_EQ(actionsOf(1), 3);
    EXPECT_EQ(S.ActiveDrawingCode, 1);
    EXPECT_EQ(S.DrawingState, 2);  // still new: the next save adds another row
    // With the directory back, the drawing still counts as new, so the save adds row 2 instead of
    // overwriting 1, and only now does the state become 1.
    ASSERT_TRUE(QDir().mkpath(folderDir()));
    EXPECT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    EXPECT_EQ(S.ActiveDrawingCode, 2);
    EXPECT_EQ(S.DrawingState, 1);
}

TEST_F(SavingTest, NamesWithPathCharactersNeverWriteOutsideTheFolder) {
    // A folder named ".." would put the bitmap beside the folders, a drawing "../x" into the
    // bitmaps folder itself.
    struct Case {
        QString folder, drawing;
    };
    // A folder of two dots, drawings that climb out with a slash or a backslash, a drawing named
    // two dots, and a folder name holding a slash.
    const Case cases[] = {{"..", "Casa"}, {"\u00B7Disegni Generale", "../Casa"}, {"\u00B7Disegni Generale", ".."},
                          {"a/b", "Casa"}, {"\u00B7Disegni Generale", "..\\Casa"}};
    const QString bitmaps = S.DataDrive + S.BitmapsFolder;
    // Listings of the bitmaps folder and the test root before any save; both must be unchanged
    // afterwards.
    const QStringList before = QDir(bitmaps).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList rootBefore = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    int code = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing.toStdString());
        S.ActiveFolderName = c.folder;
        // Reset to new each time, so every case stores its rows under the next code, 1 to 5, even
        // though each export is refused.
        S.DrawingState = 2;
        drawing(c.drawing, 1);
        systemMessages_.clear();
        EXPECT_FALSE(SaveDrawing(test::solidPicture(Qt::red)));
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_TRUE(systemMessages_[0].text.contains("(76/2010)"));
        EXPECT_EQ(S.ActiveDrawingCode, ++code);  // the rows are stored all the same
    }
    EXPECT_EQ(QDir(bitmaps).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), rootBefore);
    // Nor did any case drop a file into the system folder's own directory.
    EXPECT_TRUE(QDir(S.DataDrive + S.BitmapsFolder + "/\u00B7Disegni Generale").entryList(QDir::Files).isEmpty());
}

TEST_F(SavingTest, TheRowAndItsActionsAreStoredTogetherOrNotAtAll) {
    // A new drawing whose actions cannot be written leaves no row behind.
    drawing("Casa", 3);
    S.ActionCount = 5;  // more than the list holds: the writer refuses
    EXPECT_FALSE(SaveDrawing(test::solidPicture(Qt::red)));
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("9/2000"));
    // No drawings row and no active code: the row was undone together with the actions that could
    // not be written.
    EXPECT_EQ(count(S.DrawingsTable), 0);
    EXPECT_EQ(S.ActiveDrawingCode, 0);
    EXPECT_EQ(S.DrawingState, 2);

    // An overwrite that fails keeps the stored drawing as it was.
    drawing("Casa", 3);
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    drawing("Altro nome", 2);
    // An overwrite with a bad count: the name and actions of row 1 must stay as they were.
    S.ActionCount = 7;
    EXPECT_FALSE(SaveDrawing(test::solidPicture(Qt::red)));
    EXPECT_EQ(actionsOf(1), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NomeDisegno FROM \"%1\"").arg(S.DrawingsTable)), "Casa");
}

TEST_F(SavingTest, ObjectsTakeTheFirstFreeCode) {
    Database& o = *S.ObjectsDatabase;
    S.ObjectFolderCode = 1;
    S.ActiveObjectActions = test::lines(2);
    S.ActiveObjectActionCount = 2;
    S.ObjectName = "Porta";
    ASSERT_TRUE(SaveActiveObject());
    // ObjectCount after a save is the number of objects stored before it: none before Porta, one
    // before Finestra.
    EXPECT_EQ(S.ObjectCount, 0);
    S.ObjectName = "Finestra";
    ASSERT_TRUE(SaveActiveObject());
    EXPECT_EQ(S.ObjectCount, 1);
    EXPECT_EQ(o.scalar(QStringLiteral("SELECT CodiceOggetto FROM \"%1\" WHERE NomeOggetto = 'Finestra'").arg(S.ObjectsTable)), 2);
    // Deleting object 1 frees its code. Tetto takes it, and loading code 1 returns Tetto's three
    // actions, none of Porta's two.
    o.exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceOggetto = 1").arg(S.ObjectsTable));
    S.ObjectName = "Tetto";
    S.ActiveObjectActions = test::lines(3);
    S.ActiveObjectActionCount = 3;
    ASSERT_TRUE(SaveActiveObject());
    S.ObjectCodeToLoad = 1;
    LoadObjectActions();
    ASSERT_EQ(S.LoadedObjectActionCount, 3);  // the old object's actions went with it
    EXPECT_EQ(S.LoadedObjectActions[3], S.ActiveObjectActions[3]);

    // An object folder that does not exist: reported, nothing stored.
    S.ObjectFolderCode = 99;
    EXPECT_FALSE(SaveActiveObject());
    EXPECT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(o.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(S.ObjectActionsTable)), 5);
}

TEST_F(SavingTest, TheDrawingsRowHoldsCodeNameAndFolderNewAndOverwritten) {
    activateAnimali();
    drawing("Gatto", 2);
    // In this fixture, data drive plus bitmaps folder is the root's Bitmaps directory.
    EXPECT_EQ(DrawingBitmapPath(), root() + "/Bitmaps/Animali/Gatto.bmp");
    const DrawingSave first = SaveDrawing(test::solidPicture(Qt::red));
    EXPECT_TRUE(first.rowsStored);
    EXPECT_TRUE(first.bitmapWritten);
    // A drawings row is code, name and folder code, and Animali is folder 2.
    EXPECT_EQ(drawingRows(), (std::vector<QVariantList>{{1, "Gatto", 2}}));
    EXPECT_EQ(S.DrawingState, 1);
    // SaveDrawingCode and SaveActionCount report what was just written.
    EXPECT_EQ(S.SaveDrawingCode, 1);
    EXPECT_EQ(S.SaveActionCount, 2);
    EXPECT_TRUE(QFile::exists(root() + "/Bitmaps/Animali/Gatto.bmp"));

    // Stored again under another name in another folder: the same row takes both.
    S.ActiveFolderCode = 1;
    S.ActiveFolderName = "\u00B7Disegni Generale";
    drawing("Gatto nero", 3);
    EXPECT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    EXPECT_EQ(drawingRows(), (std::vector<QVariantList>{{1, "Gatto nero", 1}}));
    EXPECT_EQ(S.ActiveDrawingCode, 1);
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, "WHERE CodiceDisegno = 1"), 3);
    EXPECT_EQ(S.SaveActions, S.ActionList);
    EXPECT_TRUE(QFile::exists(root() + "/Bitmaps/\u00B7Disegni Generale/Gatto nero.bmp"));

    // As new: a second row, the flag stays as the caller set it.
    S.SaveAsNewFlag = 1;
    drawing("Copia", 1);
    EXPECT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    EXPECT_EQ(drawingRows(), (std::vector<QVariantList>{{1, "Gatto nero", 1}, {2, "Copia", 1}}));
    EXPECT_EQ(S.SaveAsNewFlag, 1);
    EXPECT_EQ(S.ActiveDrawingCode, 2);
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(SavingTest, WhatAFailedSaveTellsAndReports) {
    activateAnimali();
    // No picture to write: the rows are stored, the export is reported.
    drawing("Gatto", 1);
    // An empty image cannot be exported: rowsStored is true, bitmapWritten false, and the result
    // converts to false.
    const DrawingSave noPicture = SaveDrawing(QImage());
    EXPECT_TRUE(noPicture.rowsStored);
    EXPECT_FALSE(noPicture.bitmapWritten);
    EXPECT_FALSE(bool(noPicture));
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(481, 2010, "Il disegno non pu\u00F2 essere scritto come bitmap."));
    // Because the bitmap was not written the drawing stays new, though its rows hold code 1.
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_EQ(S.ActiveDrawingCode, 1);

    // A closed database: nothing stored, and the report names it.
    systemMessages_.clear();
    // With the database closed nothing is stored or exported, one report is made, and the active
    // code from before is kept.
    S.DrawingsDatabase->close();
    const DrawingSave closed = SaveDrawing(test::solidPicture(Qt::red));
    EXPECT_FALSE(closed.rowsStored);
    EXPECT_FALSE(closed.bitmapWritten);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2000, "Il database dei disegni non \u00E8 aperto."));
    EXPECT_EQ(S.ActiveDrawingCode, 1);
}

TEST_F(SavingTest, TheObjectRowHoldsCodeNameAndFolder) {
    activateAnimali();
    // Folder 2 and objects 1 and 3 exist, so Camino must take code 2, the gap between them.
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Case')").arg(S.ObjectFoldersTable));
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (1, 'Porta', 1), (3, 'Tetto', 2)").arg(S.ObjectsTable));
    S.ObjectFolderCode = 2;
    S.ObjectName = "Camino";
    S.ActiveObjectActions = test::lines(2);
    S.ActiveObjectActionCount = 2;
    ASSERT_TRUE(SaveActiveObject());
    EXPECT_EQ(S.ObjectCount, 2);  // every object stored before, of any folder
    EXPECT_EQ(rowsOf(objects(), S.ObjectsTable, "CodiceOggetto"),
              (std::vector<QVariantList>{{1, "Porta", 1}, {2, "Camino", 2}, {3, "Tetto", 2}}));
    EXPECT_EQ(count(objects(), S.ObjectActionsTable, "WHERE CodiceOggetto = 2"), 2);
    EXPECT_EQ(S.ObjectSaveActionCount, 2);
    EXPECT_EQ(S.ObjectSaveActions, S.ActiveObjectActions);

    // A closed objects database gets its own report, whose second number differs from the drawings
    // one.
    S.ObjectsDatabase->close();
    EXPECT_FALSE(SaveActiveObject());
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2800, "Il database degli oggetti non \u00E8 aperto."));
}
