// The list chooser in detail: where each button lies and what it shows, the face and size of
// the rows of each kind of list, the page limits one either side, the rows it leaves empty, the
// highlight of each operating mode, and the buttons that must not act.
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/FolderCreation.h"
#include "archive/QuadroMostraLista.h"
#include "frame/DialogRegistry.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "ListChooserFixture.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace velpo;
using velpo::test::chooser;
using velpo::test::findForm;
using velpo::test::ListChooserFixture;
using velpo::test::messageBox;
using velpo::test::openList;
using velpo::test::rowButtonOf;

namespace {

// CR joins message lines when the expected texts are built. The colours are in Visual Basic's
// 0xBBGGRR order, so 0x00FFFF is yellow and 0xFFFFC0 a light cyan.
const QChar CR(13);
constexpr VbColour Grey = 0xC0C0C0, Yellow = 0x00FFFF, LightCyan = 0xFFFFC0;

// A chooser over rows set by hand (no filler runs): the list is the one given.
void openRows(int kind, const QStringList& rows, std::array<std::int16_t, 4> flags = {0, 0, 1, 0}) {
    // Sets the list state by hand and opens the chooser modally. Entries go in from index 1; index
    // 0 of ListRows is not used, and the row count matches the rows given.
    S.ListKind = std::int16_t(kind);
    S.ListTitle = listTitle(kind);
    S.ListButtonFlags = flags;
    S.ListRowCount = std::int16_t(rows.size());
    redim(S.ListRows, std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) S.ListRows[std::size_t(i + 1)] = rows.at(i);
    auto* w = new QuadroMostraLista;
    w->AttivaQuadroMostraLista();
    w->showModal();
}

// Drawing-folder entries Cartella 1 to Cartella n, each carrying its own number, so the contents
// of different pages can be told apart.
QStringList numberedRows(int n) {
    QStringList rows;
    for (int i = 1; i <= n; ++i) rows << listEntry(ListDrawingFolders, QStringLiteral("Cartella %1").arg(i), i);
    return rows;
}

// The captions of the twenty row buttons.
QStringList shownRows(const QuadroMostraLista* c) {
    QStringList out;
    for (int i = QuadroMostraLista::FirstRow; i <= QuadroMostraLista::LastRow; ++i) out << c->button(i)->caption();
    return out;
}

// The twenty rows a page starting at `first` shows of `rows`, blanks past their end.
QStringList page(const QStringList& rows, int first) {
    QStringList out;
    // The entry at position first + k of the 1-based list is rows[first - 1 + k]. For example, 25
    // rows from first 10 give entries 10 to 25 and then four blanks.
    for (int k = 0; k < 20; ++k) out << (first - 1 + k < rows.size() ? rows.at(first - 1 + k) : QString());
    return out;
}

}  // namespace

class ChooserDetailTest : public ListChooserFixture {
protected:
    void SetUp() override {
        ListChooserFixture::SetUp();
        S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    }
    // The where clause is appended after the quoted table name, and its ? placeholders are bound
    // from p.
    int count(Database& d, const QString& table, const QString& where = {}, const QVariantList& p = {}) {
        return d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }
    // The writer answers with `text` (a null text: closed without one), once per opening.
    void typeInWriter(const QString& text) {
        // Every opening is counted before the null check, so a writer closed without text still
        // counts as one call.
        frameDialogs().showTextWriter = [this, text] {
            ++writerCalls_;
            if (text.isNull()) return;
            S.TextLineCount = 1;
            S.TextLines = {QString(), text};
        };
    }
    // Reset by the tests that compare the number of writer openings per case.
    int writerCalls_ = 0;
};

TEST_F(ChooserDetailTest, ButtonsLieInOneColumnWithTheirPicturesAndColours) {
    struct Place {
        int index;
        QRect rect;  // pixels of the client area
        const char* picture;
    };
    std::vector<Place> places = {
        {100, QRect(0, 6, 427, 21), ":/pictures/list-up.svg"},
        {121, QRect(0, 447, 427, 21), ":/pictures/list-down.svg"},
        {122, QRect(0, 468, 427, 37), ":/pictures/list-ok.svg"},
        {123, QRect(0, 505, 427, 37), ":/pictures/list-new-folder.svg"},
        {124, QRect(0, 542, 427, 37), ":/pictures/list-delete.svg"},
        {125, QRect(0, 579, 427, 37), ":/pictures/list-exit.svg"},
    };
    // Each row button lies 21 pixels below the one before, starting at y 27: 101 at 27 and 120 at
    // 426, ending at 447 where down starts. OK, new folder, delete and exit follow at 37 pixels
    // each, reaching the client height of 616.
    for (int i = 101; i <= 120; ++i) places.push_back({i, QRect(0, 27 + 21 * (i - 101), 427, 21), ""});
    addFolder(2, "Animali");
    script()
        .call([] { openList(ListDrawingFolders, 2); })
        .call([&] {
            QuadroMostraLista* c = chooser();
            ASSERT_TRUE(c);
            EXPECT_EQ(c->clientArea()->size(), QSize(427, 616));
            EXPECT_EQ(c->backColour(), 0x808080u);
            EXPECT_EQ(c->firstIndex(), 100);
            EXPECT_EQ(c->lastIndex(), 125);
            for (const Place& p : places) {
                SCOPED_TRACE(p.index);
                ASSERT_TRUE(c->button(p.index));
                EXPECT_EQ(c->button(p.index)->geometry(), p.rect);
                EXPECT_EQ(c->button(p.index)->picturePath(), QString::fromLatin1(p.picture));
            }
            // The black strip along the top that holds the keyboard.
            const auto strips = c->clientArea()->findChildren<PictureBox*>();
            EXPECT_EQ(std::count_if(strips.begin(), strips.end(),
                                    [](const PictureBox* b) { return b->geometry() == QRect(0, 0, 427, 5); }),
                      1);
            // The list's own pointer, its tip at (5, 3).
            EXPECT_EQ(c->cursor().hotSpot(), QPoint(5, 3));
            EXPECT_EQ(c->cursor().pixmap().size(), QSize(32, 32));
            // Idle grey everywhere but the light cyan of the cursor on the first row.
            for (int i = 100; i <= 125; ++i) EXPECT_EQ(c->button(i)->backColour(), i == 101 ? LightCyan : Grey) << i;
            c->Click(125);
        })
        .run();
}

TEST_F(ChooserDetailTest, EachKindOfListHasItsTitle) {
    const std::pair<int, const char*> titles[] = {
        {ListDrawings, "Programma «VELPO» - Scelta Disegno"},
        {ListDrawingFolders, "Programma «VELPO» - Scelta Cartella Disegni"},
        {ListObjects, "Programma «VELPO» - Scelta Oggetto"},
        {ListObjectFolders, "Programma «VELPO» - Scelta Cartella Oggetti"},
        {ListPictures, "Programma «VELPO» - Scelta Immagine"},
        {ListTextFiles, "Programma «VELPO» - Scelta File di Testo (Rtf)"},
        {ListFonts, "Programma «VELPO» - Scelta Fonts"},
        {ListFontSizes, "Programma «VELPO» - Scelta Dimensione Carattere"},
        {0, ""},
        {9, ""},
    };
    // Kinds 0 and 9 are outside the known kinds and get an empty title.
    for (const auto& [kind, title] : titles) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(listTitle(kind), QString::fromUtf8(title));
    }
    // The chooser's caption is the title of its list.
    script()
        .call([] { openList(ListFontSizes, 0); })
        .call([] {
            EXPECT_EQ(chooser()->windowTitle(), "Programma «VELPO» - Scelta Dimensione Carattere");
            chooser()->Click(125);
        })
        .run();
}

// An unknown kind beeps once, opens no chooser and clears the list state left from before: the row
// count, the title, the choice and two of the button flags.
TEST_F(ChooserDetailTest, AnUnknownKindOpensNothing) {
    for (int kind : {0, 9}) {
        SCOPED_TRACE(kind);
        S.ListRowCount = 3;
        S.ChosenListItem = "vecchia scelta";
        const int beeps = beepCount();
        script().call([kind] { openList(kind, 2); }).run();
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(chooser(), nullptr);
        EXPECT_EQ(S.ListRowCount, 0);
        EXPECT_TRUE(S.ListTitle.isEmpty());
        EXPECT_TRUE(S.ChosenListItem.isEmpty());
        EXPECT_EQ(S.ListButtonFlags[1], 0);
        EXPECT_EQ(S.ListButtonFlags[2], 0);
    }
}

// Each row is shown in the face of its kind. For fonts, the face is the font the row names, with
// Arial expected as Liberation Sans, so a row without a number still gets its face.
TEST_F(ChooserDetailTest, RowsOfEachKindHaveTheirFaceAndSize) {
    const QStringList monospace{"Lucida Console", "Liberation Mono", "DejaVu Sans Mono"};
    struct Case {
        int kind;
        QString row;
        QString family;
        int pixels;
        bool bold;
    };
    const Case cases[] = {
        {ListDrawings, listEntry(ListDrawings, "Casa", 3), "Lucida Console", 12, true},
        {ListDrawingFolders, listEntry(ListDrawingFolders, "Casa", 3), "Lucida Console", 12, true},
        {ListObjects, listEntry(ListObjects, "Casa", 3), "Lucida Console", 12, true},
        {ListObjectFolders, listEntry(ListObjectFolders, "Casa", 3), "Lucida Console", 12, true},
        {ListPictures, listEntry(ListPictures, "Casa.bmp", 3), "Lucida Console", 12, true},
        {ListTextFiles, listEntry(ListTextFiles, "Auguri.rtf", 3), "Lucida Console", 12, true},
        // Each font is shown in itself, at 11 points, not bold; a row without its number in
        // its own name.
        {ListFonts, listEntry(ListFonts, "Arial", 3), "Liberation Sans", 15, false},
        {ListFonts, listEntry(ListFonts, "DejaVu Serif", 4), "DejaVu Serif", 15, false},
        {ListFonts, "DejaVu Sans", "DejaVu Sans", 15, false},
        {ListFontSizes, "12", "Lucida Console", 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        script()
            .call([&] { openRows(c.kind, {c.row}); })
            .call([&] {
                const QFont f = chooser()->button(101)->font();
                EXPECT_EQ(chooser()->button(101)->caption(), c.row);
                EXPECT_EQ(f.family(), c.family);
                EXPECT_EQ(f.pixelSize(), c.pixels);
                EXPECT_EQ(f.bold(), c.bold);
                EXPECT_FALSE(f.italic());
                // Lucida Console rows also carry two monospace fallback families and the monospace
                // hint, so the rows stay fixed-width where Lucida Console is missing.
                if (c.family == "Lucida Console") {
                    EXPECT_EQ(f.families(), monospace);
                    EXPECT_EQ(f.styleHint(), QFont::Monospace);
                }
                chooser()->Click(125);
            })
            .run();
    }
}

TEST_F(ChooserDetailTest, PagingStopsAtEitherEndOfTheList) {
    struct Case {
        int rows;
        int lastFirst;  // the first entry shown on the last page
    };
    // The last page starts at max(1, rows − 19): 21 rows give 2 and 41 rows give 22. Each down
    // click moves the page one row, so 41 rows take 21 clicks to reach the end.
    const Case cases[] = {{1, 1}, {19, 1}, {20, 1}, {21, 2}, {22, 3}, {40, 21}, {41, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const QStringList rows = numberedRows(c.rows);
        script()
            .call([&] { openRows(ListDrawingFolders, rows); })
            .call([&] {
                QuadroMostraLista* w = chooser();
                EXPECT_EQ(shownRows(w), page(rows, 1));
                // Beeps come only from up on the first page and from down on the last; every click
                // in between moves the page without a beep.
                int beeps = beepCount();
                w->Click(100);  // up on the first page
                EXPECT_EQ(beepCount(), ++beeps);
                EXPECT_EQ(w->firstShownRow(), 1);
                for (int first = 2; first <= c.lastFirst; ++first) {
                    w->Click(121);
                    EXPECT_EQ(w->firstShownRow(), first);
                    EXPECT_EQ(shownRows(w), page(rows, first));
                }
                EXPECT_EQ(beepCount(), beeps);
                w->Click(121);  // down on the last page
                EXPECT_EQ(beepCount(), ++beeps);
                EXPECT_EQ(w->firstShownRow(), c.lastFirst);
                EXPECT_EQ(shownRows(w), page(rows, c.lastFirst));
                for (int first = c.lastFirst - 1; first >= 1; --first) {
                    w->Click(100);
                    EXPECT_EQ(w->firstShownRow(), first);
                    EXPECT_EQ(shownRows(w), page(rows, first));
                }
                EXPECT_EQ(beepCount(), beeps);
                w->Click(125);
            })
            .run();
    }
}

// Preparing again goes back to page 1, clears the selection, moves the cursor to 101 and rereads
// ListRows, so entry 5, changed to nuova, shows on button 105.
TEST_F(ChooserDetailTest, PreparingTheWindowAgainClearsItAndKeepsThePageOfAnEmptyList) {
    const QStringList rows = numberedRows(25);
    script()
        .call([&] { openRows(ListDrawingFolders, rows); })
        .call([&] {
            QuadroMostraLista* w = chooser();
            w->Click(121);
            w->Click(121);
            w->Click(103);
            // Two downs start the page at entry 3, and clicking 103 makes a selection for the
            // preparing to clear.
            ASSERT_EQ(w->firstShownRow(), 3);
            S.ListRows[5] = "nuova";
            w->AttivaQuadroMostraLista();
            EXPECT_EQ(w->firstShownRow(), 1);
            EXPECT_EQ(w->selectedRowButton(), 0);
            EXPECT_EQ(w->scanState().ScanPosition, 101);
            EXPECT_EQ(w->button(105)->caption(), "nuova");
            for (int i = 100; i <= 125; ++i) EXPECT_EQ(w->button(i)->backColour(), i == 101 ? LightCyan : Grey) << i;

            // An empty list shows no row and keeps the page it was on.
            w->Click(121);
            ASSERT_EQ(w->firstShownRow(), 2);
            S.ListRowCount = 0;
            w->AttivaQuadroMostraLista();
            EXPECT_EQ(w->firstShownRow(), 2);
            EXPECT_EQ(shownRows(w), QStringList(20, QString()));
            w->Click(125);
        })
        .run();
}

TEST_F(ChooserDetailTest, TheHighlightAndTheJumpToOkFollowTheOperatingMode) {
    struct Case {
        int mode;
        bool marked;   // the cursor's button carries the default mark
        int afterRow;  // where the cursor is once a row is selected
    };
    // Modes 3 and 4 mark the cursor's button as default and, once a row is selected, send the
    // cursor to OK (122). Modes 1 and 2 leave the cursor on 101 and mark nothing.
    const Case cases[] = {{1, false, 101}, {2, false, 101}, {3, true, 122}, {4, true, 122}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        S.OperatingMode = std::int16_t(c.mode);
        script()
            .call([] { openRows(ListDrawingFolders, numberedRows(3)); })
            .call([&] {
                QuadroMostraLista* w = chooser();
                w->StopScanning();
                EXPECT_EQ(w->defaultButton(), c.marked ? w->button(101) : nullptr);
                w->Click(102);
                EXPECT_EQ(w->selectedRowButton(), 102);
                EXPECT_EQ(w->scanState().ScanPosition, c.afterRow);
                EXPECT_EQ(w->button(102)->backColour(), Yellow);
                EXPECT_EQ(w->button(c.afterRow)->backColour(), LightCyan);
                EXPECT_EQ(w->defaultButton(), c.marked ? w->button(122) : nullptr);
                // Another row takes the selection.
                w->Click(103);
                EXPECT_EQ(w->selectedRowButton(), 103);
                EXPECT_EQ(w->button(103)->backColour(), Yellow);
                // The earlier row's return to grey is checked only in the marked modes.
                if (c.marked) {
                    EXPECT_EQ(w->button(102)->backColour(), Grey);
                }
                // The selected row clicked again: no selection, the row grey again.
                w->Click(103);
                EXPECT_EQ(w->selectedRowButton(), 0);
                EXPECT_EQ(w->button(103)->backColour(), Grey);
                w->Click(125);
            })
            .run();
    }
}

// Two rows with all flags 0, so new folder and delete are disabled. Rows 103 and 120 are past the
// two entries and only beep. The disabled buttons open neither the writer nor a message, add no
// beep and keep the selection on 101.
TEST_F(ChooserDetailTest, EmptyRowsAndDisabledButtonsDoNothing) {
    typeInWriter("Fiori");
    script()
        .call([] { openRows(ListDrawingFolders, numberedRows(2), {0, 0, 0, 0}); })
        .call([this] {
            QuadroMostraLista* w = chooser();
            EXPECT_FALSE(w->button(123)->isEnabled());
            EXPECT_FALSE(w->button(124)->isEnabled());
            int beeps = beepCount();
            w->Click(103);  // past the end of the list
            EXPECT_EQ(beepCount(), ++beeps);
            EXPECT_EQ(w->selectedRowButton(), 0);
            w->Click(120);
            EXPECT_EQ(beepCount(), ++beeps);
            EXPECT_EQ(w->selectedRowButton(), 0);

            w->Click(101);
            w->Click(123);  // new folder, disabled
            EXPECT_EQ(writerCalls_, 0);
            w->Click(124);  // delete, disabled
            EXPECT_EQ(messageBox(), nullptr);
            EXPECT_EQ(beepCount(), beeps);
            EXPECT_EQ(w->selectedRowButton(), 101);
            // Only the system folder is in the table.
            EXPECT_EQ(count(db(), S.DrawingFoldersTable), 1);
            // Exit leaves no choice, whatever was chosen before.
            S.ChosenListItem = "vecchia scelta";
            w->Click(125);
        })
        .run();
    EXPECT_TRUE(S.ChosenListItem.isEmpty());
    EXPECT_EQ(chooser(), nullptr);
}

// Two downs start the page at entry 3, so button 120, the twentieth shown, holds entry 22, which
// is rows.at(21). OK leaves that caption as the choice and closes the chooser.
TEST_F(ChooserDetailTest, OkLeavesTheSelectedRowAsItIsShown) {
    const QStringList rows = numberedRows(23);
    script()
        .call([&] { openRows(ListDrawingFolders, rows); })
        .call([] {
            chooser()->Click(121);
            chooser()->Click(121);
            chooser()->Click(120);
            chooser()->Click(122);
        })
        .run();
    EXPECT_EQ(S.ChosenListItem, rows.at(21));
    EXPECT_EQ(chooser(), nullptr);
}

// CR and LF are removed from the typed name, so Fio\rri\n is stored as Fiori. A name that is blank
// or only line breaks makes no folder and shows no message. A 40-letter name is kept whole.
TEST_F(ChooserDetailTest, NewFolderNamesLoseLineBreaksAndABlankNameMakesNothing) {
    struct Case {
        const char* typed;
        const char* stored;  // empty: nothing is made
    };
    const Case cases[] = {
        {"Fio\rri\n", "Fiori"},
        {"   ", ""},
        {"\r\n", ""},
        {"Una cartella dal nome di quaranta letter", "Una cartella dal nome di quaranta letter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString stored = QString::fromUtf8(c.stored);
        const int folders = count(db(), S.DrawingFoldersTable);
        const int beeps = beepCount();
        writerCalls_ = 0;
        typeInWriter(QString::fromUtf8(c.typed));
        script()
            .call([] { openList(ListDrawingFolders, 2); })
            .call([&] {
                chooser()->Click(123);
                EXPECT_EQ(writerCalls_, 1);
                EXPECT_EQ(messageBox(), nullptr);
                EXPECT_EQ(beepCount(), beeps);
                if (!stored.isEmpty()) {
                    EXPECT_EQ(S.ListRowCount, folders + 1);
                    // The row is the name padded with blanks to 40 characters, followed by [ 0002
                    // ] for code 2; the 40-letter case gets no padding.
                    const QString row = stored + QString(40 - stored.size(), QChar(' ')) + "[ 0002 ]";
                    EXPECT_TRUE(QStringList(S.ListRows.begin(), S.ListRows.end()).contains(row));
                }
                chooser()->Click(125);
            })
            .run();
        EXPECT_EQ(count(db(), S.DrawingFoldersTable), folders + (stored.isEmpty() ? 0 : 1));
        if (!stored.isEmpty()) {
            EXPECT_EQ(count(db(), S.DrawingFoldersTable, "WHERE NomeCartella = ? AND CodiceCartella = 2", {stored}), 1);
            // A drawing folder also gets a directory of its name under the bitmaps folder.
            EXPECT_TRUE(QDir(bitmaps() + "/" + stored).exists());
            // Code 2 is removed so that the next case is made as code 2 again.
            db().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartella = 2").arg(S.DrawingFoldersTable));
        }
        EXPECT_TRUE(systemMessages_.empty());
    }
}

// An object folder makes a table row and a list row but no directory under bitmaps, which is
// compared before and after. A name that differs from the system folder's only in letter case is
// refused with an OK-only message, and nothing is added.
TEST_F(ChooserDetailTest, NewObjectFoldersAreRowsOnlyAndTheirNamesMustBeNew) {
    Database& objects = *S.ObjectsDatabase;
    const QStringList bitmapsBefore = QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    script()
        .call([] { openList(ListObjectFolders, 2); })
        .call([&] {
            EXPECT_EQ(chooser()->windowTitle(), "Programma «VELPO» - Scelta Cartella Oggetti");
            typeInWriter("Case");
            chooser()->Click(123);
            EXPECT_EQ(S.ListRowCount, 2);
            EXPECT_TRUE(QStringList(S.ListRows.begin(), S.ListRows.end()).contains(listEntry(ListObjectFolders, "Case", 2)));
            EXPECT_EQ(count(objects, S.ObjectFoldersTable, "WHERE CodiceCartellaObj = 2 AND NomeCartellaObj = 'Case'"), 1);
            typeInWriter("\u00B7OGGETTI generale");  // the system folder's name in other letters
            chooser()->Click(123);
        })
        .call([] {
            ASSERT_TRUE(messageBox());
            EXPECT_EQ(S.MessageText, QStringList({"ATTENZIONE!", "Il nome prescelto per la nuova Cartella è", "già esistente.",
                                                  "E' necessario scegliere una nome diverso!", "Premere «OK» per continuare!"})
                                         .join(CR));
            EXPECT_EQ(S.MessageKind, 1);
            EXPECT_EQ(S.MessageDefaultButton, 1);
        })
        .enter()
        .call([&] {
            // The table still holds only the system folder and Case.
            EXPECT_EQ(count(objects, S.ObjectFoldersTable), 2);
            EXPECT_EQ(S.ListRowCount, 2);
            chooser()->Click(125);
        })
        .run();
    EXPECT_EQ(QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), bitmapsBefore);
    EXPECT_TRUE(systemMessages_.empty());
}

// Deleting Animali, which is not the active folder, leaves the active code 1 and its name as they
// were.
TEST_F(ChooserDetailTest, DeletingAnotherFolderKeepsTheActiveOne) {
    addFolder(2, "Animali");
    script()
        .call([] { openList(ListDrawingFolders, 2); })
        .call([] {
            chooser()->Click(rowButtonOf("Animali"));
            chooser()->Click(124);
        })
        .key(Qt::Key_Left)
        .enter()
        .key(Qt::Key_Left)
        .enter()
        .call([] {
            EXPECT_EQ(S.ListRowCount, 1);
            chooser()->Click(125);
        })
        .run();
    EXPECT_EQ(S.ActiveFolderCode, 1);
    EXPECT_EQ(S.ActiveFolderName, "\u00B7Disegni Generale");
    EXPECT_EQ(count(db(), S.DrawingFoldersTable, "WHERE CodiceCartella = 2"), 0);
}

// With the drawings database closed before the delete, the deletion reports its failure and the
// list refill then reports another. The chooser stays open with an empty list, and the window is
// prepared again.
TEST_F(ChooserDetailTest, AFailureInACommandIsReportedAndTheListIsShownAsItIsNow) {
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Gatto', 1)").arg(S.DrawingsTable));
    script()
        .call([] { openList(ListDrawings, 0); })
        .call([] {
            ASSERT_EQ(S.ListRowCount, 1);
            chooser()->Click(101);
            S.DrawingsDatabase->close();
            chooser()->Click(124);
        })
        .key(Qt::Key_Left)
        .enter()
        .key(Qt::Key_Left)
        .enter()
        .call([this] {
            ASSERT_EQ(systemMessages_.size(), 2u);
            EXPECT_EQ(systemMessages_[0].text, QString("ERRORE 3420/2200: ") + CR + "Il database non è aperto." + CR + CR +
                                                   "Premere il Tasto «OK» per CONTINUARE! ");
            // The list made again: its database is closed as well.
            EXPECT_EQ(systemMessages_[1].text, QString("ERRORE 3420/2300: ") + CR + "Il database dei disegni non è aperto." +
                                                   CR + CR + "Premere il Tasto «OK» per CONTINUARE! ");
            QuadroMostraLista* w = chooser();
            ASSERT_TRUE(w);
            EXPECT_EQ(S.ListRowCount, 0);
            EXPECT_EQ(w->button(101)->caption(), QString());
            EXPECT_EQ(w->selectedRowButton(), 0);
            EXPECT_EQ(w->scanState().ScanPosition, 101);
            w->Click(125);
        })
        .run();
}

// The text file on disk is " Nota.rtf" while its row shows Nota.rtf, and a directory is named
// Nota.rtf: the deletion removes the file the search found, and the directory stays. In the
// picture case, the search's entry 4 is changed to Altro.jpg after the listing; the deletion then
// removes Sole.jpg by the row's name and leaves Altro.jpg and the other pictures.
TEST_F(ChooserDetailTest, AMediaFileIsDeletedByItsPlaceInTheSearchAndElseByItsName) {
    const QString media = S.DataDrive + S.MediaFolder;
    for (const char* n : {"/Auguri.rtf", "/Filastrocca.rtf"}) QFile::remove(media + n);
    // The only text file has an outer blank that its row does not show; a directory bears the
    // name the row shows.
    QFile(media + "/ Nota.rtf").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir().mkpath(media + "/Nota.rtf"));
    QFile(media + "/Altro.jpg").open(QIODevice::WriteOnly);
    struct Case {
        int kind;
        std::function<void()> fill;
        const char* row;
        std::function<void()> meanwhile;  // between the list and the deletion
        const char* gone;
        std::vector<const char*> kept;
    };
    const Case cases[] = {
        {ListTextFiles, FillTextFileList, "Nota.rtf", [] {}, "/ Nota.rtf", {"/Nota.rtf"}},
        // The search found something else at the row's place since: the row's own name goes.
        {ListPictures, FillImageFileList, "Sole.jpg", [media] { S.FoundFiles[4] = media + "/Altro.jpg"; }, "/Sole.jpg",
         {"/Altro.jpg", "/Casa.bmp", "/Albero.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        S.ListKind = std::int16_t(c.kind);
        S.ListTitle = listTitle(c.kind);
        S.ListButtonFlags = {0, 0, 1, 0};
        c.fill();
        const int row = rowButtonOf(QString::fromUtf8(c.row));
        ASSERT_NE(row, 0);
        c.meanwhile();
        script()
            .call([] {
                auto* w = new QuadroMostraLista;
                w->AttivaQuadroMostraLista();
                w->showModal();
            })
            .call([&] {
                chooser()->Click(row);
                chooser()->Click(124);
            })
            .key(Qt::Key_Left)
            .enter()
            .key(Qt::Key_Left)
            .enter()
            .call([] { chooser()->Click(125); })
            .run();
        EXPECT_FALSE(QFileInfo::exists(media + c.gone));
        for (const char* k : c.kept) EXPECT_TRUE(QFileInfo::exists(media + k)) << k;
        EXPECT_TRUE(systemMessages_.empty());
    }
}

// A drawing with code 1 is deleted after the usual question, unlike the system row of a folder
// list; one drawing, Cane, is left.
TEST_F(ChooserDetailTest, ADrawingOfCodeOneIsNoSystemFolder) {
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (1, 'Gatto', 1), (2, 'Cane', 1)").arg(S.DrawingsTable));
    script()
        .call([] { openList(ListDrawings, 0); })
        .call([] {
            chooser()->Click(rowButtonOf("Gatto"));
            chooser()->Click(124);
        })
        .call([] {
            ASSERT_TRUE(messageBox());
            EXPECT_EQ(S.MessageText, QStringList({"ELIMINARE il Disegno Selezionato?", "ATTENZIONE!",
                                                  "Il Disegno verrà definitivamente cancellato!"})
                                         .join(CR));
        })
        .key(Qt::Key_Left)
        .enter()
        .key(Qt::Key_Left)
        .enter()
        .call([] {
            EXPECT_EQ(S.ListRowCount, 1);
            EXPECT_EQ(rowButtonOf("Gatto"), 0);
            chooser()->Click(125);
        })
        .run();
    EXPECT_EQ(count(db(), S.DrawingsTable), 1);
}

// The refusal for the system object folder is kind 1 with OK as default. Enter closes it, and the
// selection stays on the system row, the last row of the list (101 + row count − 1).
TEST_F(ChooserDetailTest, TheSystemFolderMessageHasOnlyItsOk) {
    script()
        .call([] { openList(ListObjectFolders, 2); })
        .call([] {
            chooser()->Click(rowButtonOf("\u00B7Oggetti Generale"));
            chooser()->Click(124);
        })
        .call([] {
            ASSERT_TRUE(messageBox());
            EXPECT_EQ(S.MessageKind, 1);
            EXPECT_EQ(S.MessageDefaultButton, 1);
        })
        .enter()
        .call([] {
            EXPECT_EQ(messageBox(), nullptr);
            EXPECT_EQ(chooser()->selectedRowButton(), 101 + S.ListRowCount - 1);
            chooser()->Click(125);
        })
        .run();
}

// Mode 4 moves the cursor with the arrows: Down and Right go forward and Up and Left go back from
// 101. Return or Enter selects the row and sends the cursor to OK. Mode 3 steps with one key and
// selects with the other: with select key 1, Space steps and Return selects; with select key 2 the
// roles swap. Mode 1 selects the row under the cursor with the select key, and mode 2 with Return.
// Any other key does nothing, and no key changes the mode or the select key.
TEST_F(ChooserDetailTest, TheKeysThatActInEachModeAndThoseThatDoNot) {
    struct Case {
        int mode, selectKey;
        int key;
        int position;  // the cursor afterwards
        int selected;  // the selected row afterwards
    };
    const Case cases[] = {
        {4, 1, Qt::Key_Down, 102, 0},   {4, 1, Qt::Key_Right, 102, 0}, {4, 1, Qt::Key_Up, 100, 0},
        {4, 1, Qt::Key_Left, 100, 0},   {4, 1, Qt::Key_Return, 122, 101}, {4, 1, Qt::Key_Enter, 122, 101},
        {4, 1, Qt::Key_Space, 101, 0},  {4, 1, Qt::Key_Escape, 101, 0}, {4, 1, Qt::Key_F6, 101, 0},
        {4, 1, Qt::Key_Tab, 101, 0},    {4, 1, Qt::Key_A, 101, 0},
        {3, 1, Qt::Key_Space, 102, 0},  {3, 1, Qt::Key_Return, 122, 101}, {3, 1, Qt::Key_Down, 101, 0},
        {3, 1, Qt::Key_F12, 101, 0},
        {3, 2, Qt::Key_Return, 102, 0}, {3, 2, Qt::Key_Space, 122, 101}, {3, 2, Qt::Key_Up, 101, 0},
        {1, 1, Qt::Key_Return, 101, 101}, {1, 1, Qt::Key_Space, 101, 0}, {1, 1, Qt::Key_Down, 101, 0},
        {1, 2, Qt::Key_Space, 101, 101},  {1, 2, Qt::Key_Return, 101, 0},
        {2, 1, Qt::Key_Return, 101, 101}, {2, 1, Qt::Key_Right, 101, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", select key " << c.selectKey << ", key " << c.key);
        useSwitches({.mode = c.mode, .select = c.selectKey});
        script()
            .call([] { openRows(ListDrawingFolders, numberedRows(3)); })
            .key(c.key)
            .call([&] {
                QuadroMostraLista* w = chooser();
                ASSERT_TRUE(w);
                EXPECT_EQ(w->scanState().ScanPosition, c.position);
                EXPECT_EQ(w->button(c.position)->backColour(), LightCyan);
                EXPECT_EQ(w->selectedRowButton(), c.selected);
                EXPECT_EQ(S.OperatingMode, c.mode);
                EXPECT_EQ(S.SelectKey, c.selectKey);
                w->Click(125);
            })
            .run();
    }
}

// The writer stub unloads the chooser while the writer is open; the typed name then makes no table
// row and no directory.
TEST_F(ChooserDetailTest, AChooserClosedWhileItsWriterWasOpenMakesNoFolder) {
    frameDialogs().showTextWriter = [] {
        S.TextLineCount = 1;
        S.TextLines = {QString(), "Fiori"};
        chooser()->unload();  // the chooser goes while the writer shows
    };
    script().call([] { openList(ListDrawingFolders, 2); }).call([] { chooser()->Click(123); }).run();
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(count(db(), S.DrawingFoldersTable), 1);
    EXPECT_FALSE(QDir(bitmaps() + "/Fiori").exists());
}
