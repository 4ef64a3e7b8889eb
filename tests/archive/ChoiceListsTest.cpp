#include "archive/ChoiceLists.h"
#include "frame/State.h"
#include "frame/VideaAvanzamento.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "ArchiveFixture.h"
#include "support/AppFixture.h"

#include <QFile>
#include <QFontDatabase>

using namespace velpo;
using velpo::test::AppFixture;
using velpo::test::errorOf;

namespace {

QStringList rows() {
    QStringList r;
    for (int i = 1; i <= S.ListRowCount; ++i) r << S.ListRows[std::size_t(i)];
    return r;
}

QString blanks(int n) { return QString(n, QChar(' ')); }

}  // namespace

TEST(ListEntryTest, RowsAreFormattedByKind) {
    const QString forty(40, QChar('x'));
    struct Case {
        int kind;
        QString name;
        int number;
        QString row;
    };
    const Case cases[] = {
        {ListDrawings, "Casa", 12, "Casa" + blanks(36) + " [ 0012 ]"},
        {ListObjects, "Casa", 7, "Casa" + blanks(36) + " [ 0007 ]"},
        {ListDrawingFolders, "Animali", 3, "Animali" + blanks(33) + "[ 0003 ]"},
        {ListObjectFolders, "Animali", 12345, "Animali" + blanks(33) + "[ 12345 ]"},
        {ListPictures, "a.jpg", 2, "a.jpg" + blanks(35) + "[ 0002 ]"},
        {ListTextFiles, "Auguri.rtf", 1, "Auguri.rtf" + blanks(30) + "[ 0001 ]"},
        {ListDrawings, forty, 7, forty + " [ 0007 ]"},  // 40 characters: no padding
        // A trailing blank is kept and padded as if it were not there: the bracket moves right.
        {ListDrawings, "Casa ", 7, "Casa " + blanks(36) + " [ 0007 ]"},
        {ListFonts, "Arial", 3, "Arial [ 0003 ]"},  // fonts are not padded
        {ListFonts, "Times New Roman", 12345, "Times New Roman [ 12345 ]"},
        {ListFontSizes, "", 8, "8"},
        {ListFontSizes, "", 46, "46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        EXPECT_EQ(listEntry(c.kind, c.name, c.number), c.row);
    }
    EXPECT_EQ(listEntry(ListDrawings, "Casa", 12).size(), 49);
    EXPECT_EQ(listEntry(ListDrawingFolders, "Animali", 3).indexOf('['), 40);  // the 41st character
    // 41 characters cannot be padded; outer blanks do not count.
    EXPECT_EQ(errorOf([] { listEntry(ListDrawings, QString(41, QChar('y')), 1); }), 5);
    EXPECT_EQ(errorOf([] { listEntry(ListPictures, QString(41, QChar('y')), 1); }), 5);
    EXPECT_EQ(errorOf([] { listEntry(ListDrawings, "  " + QString(40, QChar('y')) + "  ", 1); }), 0);
}

TEST(ListEntryTest, RowsReadBackFromTheirLastBracket) {
    struct Case {
        QString row;
        QString name;
        int number;
    };
    const Case cases[] = {
        {listEntry(ListDrawings, "Casa", 12), "Casa", 12},
        {listEntry(ListDrawings, "Casa [vecchia]", 12345), "Casa [vecchia]", 12345},
        {listEntry(ListDrawingFolders, "[ 0009 ] finto", 3), "[ 0009 ] finto", 3},
        {listEntry(ListDrawings, "Casa ", 7), "Casa", 7},
        {listEntry(ListFonts, "Times New Roman", 2), "Times New Roman", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        const auto parts = readListEntry(c.row);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->name, c.name);
        EXPECT_EQ(parts->number, c.number);
    }
    EXPECT_FALSE(readListEntry("46"));
    EXPECT_FALSE(readListEntry("Casa [ abc ]"));
    EXPECT_FALSE(readListEntry(""));
    EXPECT_EQ(errorOf([] { listEntryParts("senza parentesi"); }), err::TypeMismatch);
}

TEST(ListEntryTest, FontListKeepsCapitalNamesInCaseBlindOrder) {
    const QStringList families{"Zapf", "@Arial Unicode", "8514oem", "arial narrow", "Times New Roman", "Arial", "bitstream",
                               "\u00C9lite", "DejaVu Sans"};
    EXPECT_EQ(fontListRows(families),
              (QStringList{"Arial [ 0001 ]", "DejaVu Sans [ 0002 ]", "Times New Roman [ 0003 ]", "Zapf [ 0004 ]"}));

    FillFontList();
    ASSERT_GT(S.ListRowCount, 0);  // the installed fonts begin with capitals
    for (int i = 1; i <= S.ListRowCount; ++i) {
        const auto parts = readListEntry(S.ListRows[std::size_t(i)]);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->number, i);
        EXPECT_TRUE(parts->name.at(0) >= QChar('A') && parts->name.at(0) <= QChar('Z'));
        EXPECT_TRUE(QFontDatabase::families().contains(parts->name));
    }
}

TEST(ListEntryTest, SizeListHoldsTwentySizes) {
    FillFontSizeList();
    ASSERT_EQ(S.ListRowCount, 20);
    EXPECT_EQ(S.ListRows[1], "8");
    EXPECT_EQ(S.ListRows[2], "10");
    EXPECT_EQ(S.ListRows[20], "46");
    EXPECT_TRUE(S.ListRows[0].isEmpty());
}

class FillerTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
    }
    void exec(Database& db, const QString& sql, const QVariantList& p = {}) { db.exec(sql, p); }
    void addFolder(int code, const QString& name) {
        S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?)").arg(S.DrawingFoldersTable), {code, name});
    }
    void addDrawing(int code, const QString& name, int folder) {
        S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?)").arg(S.DrawingsTable),
                                 {code, name, folder});
    }
    QString media() const { return S.DataDrive + S.MediaFolder; }
};

TEST_F(FillerTest, DrawingListShowsTheActiveFolderByNameWithoutSnapshots) {
    addFolder(2, "Animali");
    addDrawing(3, "casa", 1);
    addDrawing(12, "Albero", 1);
    addDrawing(4, "Barca", 1);
    addDrawing(5, "Gatto", 2);
    addDrawing(UndoCodeBase + 1, "1000001", 1);
    S.ActiveFolderCode = 1;
    const int beeps = beepCount();
    FillDrawingList();
    EXPECT_EQ(rows(), (QStringList{listEntry(1, "Albero", 12), listEntry(1, "Barca", 4), listEntry(1, "casa", 3)}));
    EXPECT_EQ(beepCount(), beeps);

    S.ActiveFolderCode = 7;  // no drawings: an empty list and one beep
    FillDrawingList();
    EXPECT_EQ(S.ListRowCount, 0);
    EXPECT_EQ(S.ListRows.size(), 1u);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(FillerTest, FolderAndObjectLists) {
    addFolder(2, "Animali");
    FillDrawingFolderList();
    ASSERT_EQ(S.ListRowCount, 2);
    EXPECT_TRUE(rows().contains(listEntry(2, "Animali", 2)));
    EXPECT_TRUE(rows().contains(listEntry(2, "\u00B7Disegni Generale", 1)));

    Database& o = *S.ObjectsDatabase;
    o.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Case')").arg(S.ObjectFoldersTable));
    o.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Porta', 2), (1, 'finestra', 2), (2, 'Tetto', 1)").arg(S.ObjectsTable));
    FillObjectFolderList();
    EXPECT_EQ(S.ListRowCount, 2);
    EXPECT_TRUE(rows().contains(listEntry(4, "Case", 2)));
    S.ObjectFolderCode = 2;
    FillObjectList();
    EXPECT_EQ(rows(), (QStringList{listEntry(3, "finestra", 1), listEntry(3, "Porta", 5)}));
    const int beeps = beepCount();
    S.ObjectFolderCode = 9;
    FillObjectList();
    EXPECT_EQ(S.ListRowCount, 0);
    EXPECT_EQ(beepCount(), beeps + 1);
}

TEST_F(FillerTest, PictureAndTextListsSearchTheMediaFolder) {
    QFile(media() + "/Casa.bmp").rename(media() + "/b.BMP");
    QFile gif(media() + "/c.gif");
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.close();
    const int beeps = beepCount();
    FillImageFileList();
    EXPECT_EQ(rows(), (QStringList{listEntry(5, "Albero.jpg", 1), listEntry(5, "b.BMP", 2), listEntry(5, "Sole.jpg", 3)}));
    EXPECT_EQ(S.FoundFiles[2], media() + "/b.BMP");  // the position finds the path
    EXPECT_EQ(test::findForm<VideaAvanzamento>(), nullptr);  // the please-wait window is gone
    FillTextFileList();
    EXPECT_EQ(rows(), (QStringList{listEntry(6, "Auguri.rtf", 1), listEntry(6, "Filastrocca.rtf", 2)}));
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(FillerTest, AFileNameTooLongForARowStopsTheListWithAReport) {
    const QString longName = QString(41, QChar('z')) + ".jpg";  // 45 characters, sorted last
    QFile f(media() + "/" + longName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    FillImageFileList();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("ERRORE 5/3000")) << systemMessages_[0].text.toStdString();
    ASSERT_EQ(S.ListRowCount, 4);
    EXPECT_EQ(S.ListRows[3], listEntry(5, "Sole.jpg", 3));
    EXPECT_TRUE(S.ListRows[4].isEmpty());
}

TEST_F(FillerTest, EmptyMediaListsDoNotBeep) {
    for (const char* n : {"Casa.bmp", "Sole.jpg", "Albero.jpg", "Filastrocca.rtf", "Auguri.rtf"}) QFile::remove(media() + "/" + QString::fromUtf8(n));
    const int beeps = beepCount();
    FillImageFileList();
    EXPECT_EQ(S.ListRowCount, 0);
    FillTextFileList();
    EXPECT_EQ(S.ListRowCount, 0);
    EXPECT_EQ(beepCount(), beeps);
}

// Each media list ends in its own section: the one an error reported next names.
TEST_F(FillerTest, MediaListsEndInTheirOwnSections) {
    FillImageFileList();
    EXPECT_EQ(S.ErrorSection, 3090);
    FillTextFileList();
    EXPECT_EQ(S.ErrorSection, 3290);
    EXPECT_TRUE(systemMessages_.empty());
}
