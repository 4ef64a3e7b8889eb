/*
 * Checks how the archive's choice lists are built and read back. listEntry turns a name and a
 * number into a row: most kinds pad the name to 40 characters before a bracketed number of at
 * least four digits. readListEntry and listEntryParts take the name and number back from the last
 * bracket. The Fill functions put rows into S.ListRows from index 1, with S.ListRowCount as the
 * count, taking them from the drawings and objects databases, the media folder, the installed
 * fonts or a fixed range of sizes; FillListOfKind picks one by S.ListKind. Failures are checked
 * through errorOf, failureOf and the reports that land in systemMessages_, each naming the section
 * where the fill stopped.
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
#include <QTimer>
#include <filesystem>

using namespace velpo;
using namespace velpo::test;
using velpo::test::AppFixture;
using velpo::test::errorOf;

namespace {

// Gathers the filled rows from index 1 to S.ListRowCount; index 0 is skipped because the fillers
// leave it empty.
QStringList rows() {
    QStringList r;
    for (int i = 1; i <= S.ListRowCount; ++i) r << S.ListRows[std::size_t(i)];
    return r;
}

QString blanks(int n) { return QString(n, QChar(' ')); }




}  // namespace

// Every test runs after install() with both databases open. addFolder and addDrawing bind their
// values as parameters, so names with blanks or brackets reach the tables unchanged.
class ChoiceListsTest : public AppFixture {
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
    void addDrawing(int code, const QString& name = "d", int folder = 1) {
        S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?)").arg(S.DrawingsTable),
                                 {code, name, folder});
    }
    QString media() const { return S.DataDrive + S.MediaFolder; }
    Database& drawings() { return *S.DrawingsDatabase; }
    Database& objects() { return *S.ObjectsDatabase; }
    // Prefixes the statement with a recursive CTE n that counts from first to last, so the SELECT
    // runs once per number; for example, fill(..., 2, 32767) yields 32766 rows.
    static void fill(Database& db, const QString& sql, int first, int last) {
        db.exec(QStringLiteral("WITH RECURSIVE n(c) AS (SELECT ? UNION ALL SELECT c + 1 FROM n WHERE c < ?) ") + sql,
                {first, last});
    }
};

// The cases show three layouts. Drawings and objects pad the name to 40 characters and add a blank
// before the bracket. Folders, pictures and text files pad to 40 with the bracket right after.
// Fonts add only a blank, and font sizes show only the number. Numbers keep at least four digits:
// 12 gives 0012, and 12345 stays whole.
TEST_F(ChoiceListsTest, RowsAreFormattedByKind) {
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
    // Casa plus 36 blanks makes 40 characters, and " [ 0012 ]" adds 9, for 49 in all.
    EXPECT_EQ(listEntry(ListDrawings, "Casa", 12).size(), 49);
    EXPECT_EQ(listEntry(ListDrawingFolders, "Animali", 3).indexOf('['), 40);  // the 41st character
    // 41 characters cannot be padded; outer blanks do not count.
    EXPECT_EQ(errorOf([] { listEntry(ListDrawings, QString(41, QChar('y')), 1); }), 5);
    EXPECT_EQ(errorOf([] { listEntry(ListPictures, QString(41, QChar('y')), 1); }), 5);
    // Two blanks on each side leave 40 counted characters, so errorOf returns 0, meaning no error.
    EXPECT_EQ(errorOf([] { listEntry(ListDrawings, "  " + QString(40, QChar('y')) + "  ", 1); }), 0);
}

// Reading starts at the last bracket, so brackets inside a name stay part of it. The padding is
// trimmed, so Casa with a trailing blank comes back as plain Casa.
TEST_F(ChoiceListsTest, RowsReadBackFromTheirLastBracket) {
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
    // A row with no bracket, no number inside it, or no text at all gives an empty result;
    // listEntryParts raises TypeMismatch on such a row instead.
    EXPECT_FALSE(readListEntry("46"));
    EXPECT_FALSE(readListEntry("Casa [ abc ]"));
    EXPECT_FALSE(readListEntry(""));
    EXPECT_EQ(errorOf([] { listEntryParts("senza parentesi"); }), err::TypeMismatch);
}

TEST_F(ChoiceListsTest, FontListKeepsCapitalNamesInCaseBlindOrder) {
    // Only names whose first character is a capital A to Z are kept, so the names starting with @,
    // a digit, a lower-case letter or an accented letter are dropped. The rest are sorted ignoring
    // case and numbered from 1.
    const QStringList families{"Zapf", "@Arial Unicode", "8514oem", "arial narrow", "Times New Roman", "Arial", "bitstream",
                               "\u00C9lite", "DejaVu Sans"};
    EXPECT_EQ(fontListRows(families),
              (QStringList{"Arial [ 0001 ]", "DejaVu Sans [ 0002 ]", "Times New Roman [ 0003 ]", "Zapf [ 0004 ]"}));

    // With the installed families, each row's number is its position, and its name is an installed
    // family.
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

TEST_F(ChoiceListsTest, SizeListHoldsTwentySizes) {
    FillFontSizeList();
    ASSERT_EQ(S.ListRowCount, 20);
    EXPECT_EQ(S.ListRows[1], "8");
    EXPECT_EQ(S.ListRows[2], "10");
    EXPECT_EQ(S.ListRows[20], "46");
    EXPECT_TRUE(S.ListRows[0].isEmpty());
}

TEST_F(ChoiceListsTest, DrawingListShowsTheActiveFolderByNameWithoutSnapshots) {
    addFolder(2, "Animali");
    addDrawing(3, "casa", 1);
    addDrawing(12, "Albero", 1);
    addDrawing(4, "Barca", 1);
    addDrawing(5, "Gatto", 2);
    // Codes from UndoCodeBase up are left out of the list; a later case shows that UndoCodeBase -
    // 1 is still listed.
    addDrawing(UndoCodeBase + 1, "1000001", 1);
    S.ActiveFolderCode = 1;
    const int beeps = beepCount();
    // Only the active folder's drawings are listed, sorted by name ignoring case, so casa comes
    // after Barca; a filled list makes no beep.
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

TEST_F(ChoiceListsTest, FolderAndObjectLists) {
    addFolder(2, "Animali");
    FillDrawingFolderList();
    ASSERT_EQ(S.ListRowCount, 2);
    EXPECT_TRUE(rows().contains(listEntry(2, "Animali", 2)));
    // Folder 1 is the general folder put there by install, so the list holds two rows.
    EXPECT_TRUE(rows().contains(listEntry(2, "\u00B7Disegni Generale", 1)));

    Database& o = *S.ObjectsDatabase;
    o.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Case')").arg(S.ObjectFoldersTable));
    o.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Porta', 2), (1, 'finestra', 2), (2, 'Tetto', 1)").arg(S.ObjectsTable));
    FillObjectFolderList();
    EXPECT_EQ(S.ListRowCount, 2);
    EXPECT_TRUE(rows().contains(listEntry(4, "Case", 2)));
    S.ObjectFolderCode = 2;
    // Only folder 2's objects are listed, sorted ignoring case, so finestra comes before Porta.
    FillObjectList();
    EXPECT_EQ(rows(), (QStringList{listEntry(3, "finestra", 1), listEntry(3, "Porta", 5)}));
    const int beeps = beepCount();
    S.ObjectFolderCode = 9;
    FillObjectList();
    EXPECT_EQ(S.ListRowCount, 0);
    EXPECT_EQ(beepCount(), beeps + 1);
}

TEST_F(ChoiceListsTest, PictureAndTextListsSearchTheMediaFolder) {
    // The renamed b.BMP is still listed, so the extension matches whatever its case; the empty
    // c.gif is left out of the pictures.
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

TEST_F(ChoiceListsTest, AFileNameTooLongForARowStopsTheListWithAReport) {
    const QString longName = QString(41, QChar('z')) + ".jpg";  // 45 characters, sorted last
    QFile f(media() + "/" + longName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    FillImageFileList();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("ERRORE 5/3000")) << systemMessages_[0].text.toStdString();
    // The listing stops at the failing name with one report in section 3000. The count already
    // includes that row, which stays empty, while the rows before it are kept.
    ASSERT_EQ(S.ListRowCount, 4);
    EXPECT_EQ(S.ListRows[3], listEntry(5, "Sole.jpg", 3));
    EXPECT_TRUE(S.ListRows[4].isEmpty());
}

// Unlike the database lists, empty picture and text lists make no beep.
TEST_F(ChoiceListsTest, EmptyMediaListsDoNotBeep) {
    for (const char* n : {"Casa.bmp", "Sole.jpg", "Albero.jpg", "Filastrocca.rtf", "Auguri.rtf"}) QFile::remove(media() + "/" + QString::fromUtf8(n));
    const int beeps = beepCount();
    FillImageFileList();
    EXPECT_EQ(S.ListRowCount, 0);
    FillTextFileList();
    EXPECT_EQ(S.ListRowCount, 0);
    EXPECT_EQ(beepCount(), beeps);
}

TEST_F(ChoiceListsTest, RowsAtTheirLimits) {
    const auto blanks = [](int n) { return QString(n, QChar(' ')); };
    struct Case {
        int kind;
        QString name;
        int number;
        QString row;
    };
    // Thirty-nine characters take one padding blank, 40 take none, and an empty name becomes 40
    // blanks. A minus sign goes ahead of the four digits, so -5 gives -0005, and font sizes ignore
    // the name.
    const Case cases[] = {
        {ListDrawings, QString(39, QChar('x')), 1, QString(39, QChar('x')) + " " + " [ 0001 ]"},
        {ListDrawingFolders, QString(39, QChar('x')), 1, QString(39, QChar('x')) + " " + "[ 0001 ]"},
        {ListObjectFolders, QString(40, QChar('x')), 1, QString(40, QChar('x')) + "[ 0001 ]"},
        {ListDrawings, "", 1, blanks(40) + " [ 0001 ]"},
        {ListDrawings, "Casa", 0, "Casa" + blanks(36) + " [ 0000 ]"},
        {ListDrawings, "Casa", 9999, "Casa" + blanks(36) + " [ 9999 ]"},
        {ListDrawings, "Casa", 10000, "Casa" + blanks(36) + " [ 10000 ]"},
        {ListDrawings, "Casa", -5, "Casa" + blanks(36) + " [ -0005 ]"},
        {ListFonts, "Arial", -5, "Arial [ -0005 ]"},
        {ListFonts, QString(50, QChar('f')), 1, QString(50, QChar('f')) + " [ 0001 ]"},  // no limit for fonts
        {ListFontSizes, "nome", -2, "-2"},
        // Only blanks count as outer blanks: a tab is part of the name.
        {ListDrawings, "\tCasa", 1, "\tCasa" + blanks(35) + " [ 0001 ]"},
        {ListDrawings, "  Casa", 1, "  Casa" + blanks(36) + " [ 0001 ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        EXPECT_EQ(listEntry(c.kind, c.name, c.number), c.row);
    }
    // For every padded kind, 41 counted characters raise error 5 with the message shown, and a
    // leading tab counts toward those 41.
    for (int kind : {ListDrawings, ListDrawingFolders, ListObjects, ListObjectFolders, ListPictures, ListTextFiles}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(failureOf([kind] { listEntry(kind, QString(41, QChar('y')), 1); }),
                  std::make_pair(5, QString("Chiamata di routine o argomento non validi: nome di oltre 40 caratteri")));
        EXPECT_EQ(failureOf([kind] { listEntry(kind, "\t" + QString(40, QChar('y')), 1); }).first, 5);
    }
}

TEST_F(ChoiceListsTest, RowsReadBack) {
    struct Case {
        QString row;
        bool read;
        QString name;
        int number;
    };
    // The number is read between the last [ and the ] after it, with blanks or tabs allowed around
    // it. Text after that ] is dropped, and only blanks, not tabs, are trimmed from the name.
    const Case cases[] = {
        {"Casa [ 12", false, "", 0},
        {"Casa ] 12", false, "", 0},
        {"Casa [ ]", false, "", 0},
        {"Casa [  12  ]", true, "Casa", 12},
        {"[ -7 ]", true, "", -7},
        {"\tCasa\t [ 1 ]", true, "\tCasa\t", 1},
        {"Casa [ 1 ] [ 2 ]", true, "Casa [ 1 ]", 2},
        {"Casa [ 3 ] coda ]", true, "Casa", 3},
        {"Casa [\t3 ]", true, "Casa", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        const auto parts = readListEntry(c.row);
        ASSERT_EQ(bool(parts), c.read);
        // Where readListEntry gives nothing, listEntryParts raises error 13 instead.
        if (!parts) {
            EXPECT_EQ(failureOf([&] { listEntryParts(c.row); }), std::make_pair(13, QString("Tipo non corrispondente")));
            continue;
        }
        EXPECT_EQ(parts->name, c.name);
        EXPECT_EQ(parts->number, c.number);
        EXPECT_EQ(listEntryParts(c.row).number, c.number);
    }
}

TEST_F(ChoiceListsTest, FontNamesFromAToZInStableCaseBlindOrder) {
    // ARIAL stays ahead of Arial, as in the input, so the case-blind sort is stable; [Parentesi,
    // @Chiocciola, alfa and the empty name are dropped.
    const QStringList families{"Zeta", "[Parentesi", "@Chiocciola", "", "ARIAL", "Bravo", "Arial", "alfa", "Z", "A"};
    EXPECT_EQ(fontListRows(families), (QStringList{"A [ 0001 ]", "ARIAL [ 0002 ]", "Arial [ 0003 ]", "Bravo [ 0004 ]",
                                                   "Z [ 0005 ]", "Zeta [ 0006 ]"}));
    EXPECT_TRUE(fontListRows({}).isEmpty());
}

TEST_F(ChoiceListsTest, TheSizeListIsEightToFortySixByTwo) {
    // The stale count of 3 is replaced, and the array holds 21 entries, slot 0 included.
    S.ListRowCount = 3;
    FillFontSizeList();
    ASSERT_EQ(S.ListRowCount, 20);
    ASSERT_EQ(S.ListRows.size(), 21u);
    QStringList sizes;
    for (int i = 1; i <= 20; ++i) sizes << S.ListRows[std::size_t(i)];
    EXPECT_EQ(sizes, (QStringList{"8", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30", "32", "34", "36", "38",
                                  "40", "42", "44", "46"}));
}

// Each case starts from a stale row, so the checks show FillListOfKind replacing it with the rows
// of the kind set in S.ListKind; kinds 0 and 9 leave only the empty slot 0.
TEST_F(ChoiceListsTest, EachKindIsFilledInItsOrder) {
    drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'zoo'), (2, 'Animali'), (4, 'barche')").arg(S.DrawingFoldersTable));
    addDrawing(UndoCodeBase - 1, "Ultimo", 1);
    addDrawing(UndoCodeBase, "Istantanea", 1);
    addDrawing(6, "albero", 1);
    addDrawing(7, "Bosco", 3);
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'Porte'), (2, 'case')").arg(S.ObjectFoldersTable));
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (4, 'Tetto', 2), (2, 'camino', 2), (5, 'Uscio', 3)").arg(S.ObjectsTable));
    ASSERT_TRUE(QDir().mkpath(media() + "/sotto"));
    // The expected lists leave out Dentro.jpg in a subfolder, x.jpeg, y.png and z.txt, while
    // Nota.RTF is listed as text.
    for (const char* f : {"/sotto/Dentro.jpg", "/x.jpeg", "/y.png", "/z.txt", "/Nota.RTF"})
        QFile(media() + QString::fromUtf8(f)).open(QIODevice::WriteOnly);
    S.ActiveFolderCode = 1;
    S.ObjectFolderCode = 2;
    S.ObjectCount = 9;
    struct Case {
        int kind;
        QStringList rows;
    };
    // Bosco, in drawing folder 3, is absent because folder 1 is active. UndoCodeBase - 1 is listed
    // but UndoCodeBase is not, and each general folder comes after the lettered names.
    const Case cases[] = {
        {ListDrawings, {listEntry(1, "albero", 6), listEntry(1, "Ultimo", UndoCodeBase - 1)}},
        {ListDrawingFolders,
         {listEntry(2, "Animali", 2), listEntry(2, "barche", 4), listEntry(2, "zoo", 3),
          listEntry(2, "\u00B7Disegni Generale", 1)}},
        {ListObjects, {listEntry(3, "camino", 2), listEntry(3, "Tetto", 4)}},
        {ListObjectFolders, {listEntry(4, "case", 2), listEntry(4, "Porte", 3), listEntry(4, "\u00B7Oggetti Generale", 1)}},
        {ListPictures, {listEntry(5, "Albero.jpg", 1), listEntry(5, "Casa.bmp", 2), listEntry(5, "Sole.jpg", 3)}},
        {ListTextFiles,
         {listEntry(6, "Auguri.rtf", 1), listEntry(6, "Filastrocca.rtf", 2), listEntry(6, "Nota.RTF", 3)}},
        {ListFontSizes, {"8", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30", "32", "34", "36", "38",
                         "40", "42", "44", "46"}},
        {0, {}},
        {9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        S.ListKind = std::int16_t(c.kind);
        S.ListRowCount = 1;
        redim(S.ListRows, 1);
        S.ListRows[1] = "vecchia";
        FillListOfKind();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(S.ListRows.size(), std::size_t(c.rows.size() + 1));
    }
    EXPECT_EQ(S.ObjectCount, 2);  // the object list counts the folder's objects
    S.ListKind = ListFonts;
    FillListOfKind();
    // The font kind is checked on its own, against fontListRows over the installed families.
    EXPECT_EQ(rows(), fontListRows(QFontDatabase::families()));
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(ChoiceListsTest, AListHoldsAtMost32767Rows) {
    // Folders 2 to 32767, plus the general folder 1, make exactly 32767 rows.
    fill(drawings(), QStringLiteral("INSERT INTO \"%1\" SELECT c, 'c' || c FROM n").arg(S.DrawingFoldersTable), 2, 32767);
    FillDrawingFolderList();
    EXPECT_EQ(S.ListRowCount, 32767);
    fill(drawings(), QStringLiteral("INSERT INTO \"%1\" SELECT c, 'c' || c FROM n").arg(S.DrawingFoldersTable), 32768, 32768);
    // One more folder overflows: error 6 is raised, and the count drops to 0.
    EXPECT_EQ(failureOf(FillDrawingFolderList), std::make_pair(6, QString("Overflow")));
    EXPECT_EQ(S.ListRowCount, 0);
}

TEST_F(ChoiceListsTest, OnlyThePictureSearchShowsItsNotice) {
    QString shown;
    QTimer look;
    look.setInterval(0);
    // The zero-interval timer fires only when the fill lets events run, and it records the
    // please-wait window's text if that window is open at that moment.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* w = test::findForm<VideaAvanzamento>()) shown = w->message()->text();
    });
    S.ProgressText.clear();
    look.start();
    FillImageFileList();
    look.stop();
    EXPECT_EQ(shown, "ATTENDERE! Ricerca Files in corso!");
    EXPECT_EQ(S.ProgressText, "ATTENDERE! Ricerca Files in corso!");
    // The picture search sets the notice text and sets ProgressTextOnly to 1, and the window is
    // closed before it returns.
    EXPECT_EQ(S.ProgressTextOnly, 1);
    EXPECT_EQ(test::findForm<VideaAvanzamento>(), nullptr);

    shown.clear();
    S.ProgressText.clear();
    look.start();
    FillTextFileList();
    look.stop();
    // The text search shows no notice, leaves ProgressText empty and searches the media folder
    // without subfolders.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(S.ProgressText.isEmpty());
    EXPECT_EQ(S.SearchFolder, media());
    EXPECT_EQ(S.SearchSubfolders, 0);
}

TEST_F(ChoiceListsTest, FailuresOfTheFillersAreReportedInTheirSections) {
    const QString tooLong = QString("Chiamata di routine o argomento non validi: nome di oltre 40 caratteri");
    QFile(media() + "/" + QString(41, QChar('z')) + ".rtf").open(QIODevice::WriteOnly);
    FillTextFileList();
    ASSERT_EQ(systemMessages_.size(), 1u);
    // Section 3200 is the text list's counterpart to the picture list's 3000. The two rows before
    // the long name stay, and the count covers the failing row.
    EXPECT_EQ(systemMessages_[0].text, report(5, 3200, tooLong));
    EXPECT_EQ(S.ListRowCount, 3);
    EXPECT_EQ(S.ListRows[2], listEntry(ListTextFiles, "Filastrocca.rtf", 2));

    systemMessages_.clear();
    S.ObjectCount = 5;
    S.ObjectsDatabase->close();
    // With the objects database closed, the object list reports error 3420 in section 2900, leaves
    // no rows and keeps the earlier ObjectCount of 5.
    FillObjectList();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2900, "Il database degli oggetti non \u00E8 aperto."));
    EXPECT_EQ(S.ListRowCount, 0);
    EXPECT_EQ(S.ObjectCount, 5);

    systemMessages_.clear();
    S.DrawingsDatabase->close();
    FillDrawingList();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2300, "Il database dei disegni non \u00E8 aperto."));
    EXPECT_EQ(S.ListRowCount, 0);
}

// Each media list ends in its own section: the one an error reported next names.
TEST_F(ChoiceListsTest, MediaListsEndInTheirOwnSections) {
    // Each final section sits 90 above the section where that list's failures were reported
    // earlier, 3000 and 3200.
    FillImageFileList();
    EXPECT_EQ(S.ErrorSection, 3090);
    FillTextFileList();
    EXPECT_EQ(S.ErrorSection, 3290);
    EXPECT_TRUE(systemMessages_.empty());
}
