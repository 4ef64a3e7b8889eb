/*
 * Exercises the list chooser window from end to end. Each test fills the databases, the media
 * folder or the shared list fields, opens the chooser from a script step, then plays keys, clicks
 * and timer advances inside it. It then checks the fields the chooser leaves, its buttons and
 * colours, its message boxes, the beeps and the files on disk. ListChooserTest adds helpers that
 * store rows, open a kind as its openers do, and replace the text-writer hook so that new-folder
 * names are typed without a window. Lists of pictures, text files and fonts are built before the
 * script starts, because the media search lets pending events run and would otherwise play script
 * steps early. The later tests compare whole windows with golden images named by golden().
 */
#include "ListChooserFixture.h"
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/FolderCreation.h"
#include "archive/QuadroMostraLista.h"
#include "archive/Saving.h"
#include "frame/DialogRegistry.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"
#include "support/WindowInventory.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <filesystem>

using namespace velpo;
using velpo::test::AppFixture;
using velpo::test::findForm;
using velpo::test::chooser;
using velpo::test::ListChooserFixture;
using velpo::test::messageBox;
using velpo::test::openList;
using velpo::test::rowButtonOf;
using velpo::test::matchesGolden;

namespace {

// The carriage-return character. The expected message texts below join their lines with it, so
// they compare equal with S.MessageText and with the system messages.
const QChar CR(13);
// Back colours the checks compare with: Grey on idle buttons, Yellow on the selected row and
// LightCyan on the button under the cursor, as the colour checks after a selection bear out.
constexpr VbColour Grey = 0xC0C0C0, Yellow = 0x00FFFF, LightCyan = 0xFFFFC0;

// A chooser over rows set by hand (no filler runs): the list is the one given.
void openRows(int kind, const QStringList& rows, std::array<std::int16_t, 4> flags = {0, 0, 1, 0}) {
    // Only the fields the chooser reads are set. With the default flags only the third flag is 1.
    // Passing all zeros leaves new-folder and delete disabled, which
    // EmptyRowsAndDisabledButtonsDoNothing relies on.
    S.ListKind = std::int16_t(kind);
    S.ListTitle = listTitle(kind);
    S.ListButtonFlags = flags;
    S.ListRowCount = std::int16_t(rows.size());
    redim(S.ListRows, std::size_t(rows.size()));
    // ListRows is read from index 1, so entry i of the list goes to i + 1 and index 0 stays
    // unused. The redim above sized the array by the row count.
    for (qsizetype i = 0; i < rows.size(); ++i) S.ListRows[std::size_t(i + 1)] = rows.at(i);
    auto* w = new QuadroMostraLista;
    // AttivaQuadroMostraLista reads the rows set above, so they must be in place before it runs.
    // Later script steps find the window through chooser().
    w->AttivaQuadroMostraLista();
    w->showModal();
}

QStringList numberedRows(int n) {
    // Builds n drawing-folder rows in the form listEntry gives them, named and numbered 1 to n.
    // For example, numberedRows(3) holds the rows of "Cartella 1", "Cartella 2" and "Cartella 3",
    // numbered 1, 2 and 3.
    QStringList rows;
    for (int i = 1; i <= n; ++i) rows << listEntry(ListDrawingFolders, QStringLiteral("Cartella %1").arg(i), i);
    return rows;
}

// The captions of the twenty row buttons.
QStringList shownRows(const QuadroMostraLista* c) {
    QStringList out;
    // Buttons FirstRow to LastRow lie top to bottom in index order, so the result lines up entry
    // by entry with what page() returns.
    for (int i = QuadroMostraLista::FirstRow; i <= QuadroMostraLista::LastRow; ++i) out << c->button(i)->caption();
    return out;
}

// The twenty rows a page starting at `first` shows of `rows`, blanks past their end.
QStringList page(const QStringList& rows, int first) {
    QStringList out;
    // Entry k of the page is row first + k, that is index first - 1 + k of the list. Any entry
    // past the end becomes a null string, which compares equal to the empty caption of an unused
    // button. With 22 rows and first = 22, the page holds the last row and nineteen blanks.
    for (int k = 0; k < 20; ++k) out << (first - 1 + k < rows.size() ? rows.at(first - 1 + k) : QString());
    return out;
}

// Names of exactly forty characters, the longest a row pads.
const QString FortyDrawing = QStringLiteral("Un disegno dal nome di quaranta lettere!");
const QString FortyFolder = QStringLiteral("Una cartella dal nome di quaranta letter");
const QString FortyPicture = QStringLiteral("Una immagine dal nome di quaranta le.jpg");
const QString FortyText = QStringLiteral("Un testo dal nome di quaranta letter.rtf");
// LongFont alone goes past forty characters. It is one of the fixed font families in fonts_, so
// the font list shows a row longer than the padded rows of the other kinds.
const QString LongFont = QStringLiteral("Una famiglia di caratteri dal nome ben oltre quaranta lettere");

// One list the golden tests open. name is the middle part of the golden file name; kind and
// subMode are passed to open().
struct Kind {
    const char* name;
    int kind, subMode;
};
// Ten cases. Drawing folders and object folders appear twice, with sub-modes 1 and 2, because only
// sub-mode 2 enables their new-folder button, as
// EachKindOpensWithTheNewFolderAndDeleteButtonsOfItsKind checks.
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

// golden("drawings-mode3") gives "archive/chooser-drawings-mode3", the name matchesGolden compares
// the window with.
QString golden(const QString& state) { return QStringLiteral("archive/chooser-") + state; }

}  // namespace

// Adds to ListChooserFixture the helpers the tests share: row counts through SQL, scripted answers
// of the text writer, storing rows of each kind, and opening the chooser as its openers do.
// writerCalls_ and presets_ record what the writer hooks saw and are read after a script has run.
class ListChooserTest : public ListChooserFixture {
protected:
    int count(const QString& table, const QString& where = {}, const QVariantList& p = {}) {
        // The table name is quoted and `where` is appended as given, with p binding its ? markers.
        // For example, count(S.DrawingFoldersTable, "WHERE CodiceCartella = 2") runs SELECT
        // count(*) FROM "<table>" WHERE CodiceCartella = 2 on db(). An empty `where` counts every
        // row.
        return db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }
    void typeInWriter(const QString& text) {
        // Replaces the frame's text-writer hook. Whatever this lambda leaves in S.TextLineCount
        // and S.TextLines is the answer the new-folder button acts on.
        frameDialogs().showTextWriter = [this, text] {
            ++writerCalls_;
            // These checks run at every opening: the writer must be opened for forty characters at
            // most and with no line already in it.
            EXPECT_EQ(S.TextMaxLength, 40);
            EXPECT_EQ(S.TextLineCount, 0);
            // Leaving S.TextLineCount at the zero checked above is how a writer closed without a
            // name answers, and then no folder is made.
            if (text.isNull()) return;
            S.TextLineCount = 1;
            // The answer goes at index 1 with index 0 left empty, matching the single line counted
            // in S.TextLineCount.
            S.TextLines = {QString(), text};
        };
    }
    // The writer answers these texts in turn (a null text closes it) and keeps the first line
    // it was opened with each time.
    void typeInTurn(QStringList texts) {
        // Cleared so that presets_ holds only the openings of this run.
        presets_.clear();
        // mutable lets each call take the next answer off the lambda's own copy of texts.
        frameDialogs().showTextWriter = [this, texts]() mutable {
            presets_ << (S.TextLineCount > 0 ? S.TextLines[1] : QString());
            // Once the answers run out, every further opening closes the writer, so a chooser that
            // keeps asking ends its retries.
            const QString text = texts.isEmpty() ? QString() : texts.takeFirst();
            if (text.isNull()) {
                // A line count of zero answers "closed without a name" here. typeInWriter, by
                // contrast, leaves the count untouched.
                S.TextLineCount = 0;
                return;
            }
            S.TextLineCount = 1;
            S.TextLines = {QString(), text};
        };
    }
    // Openings counted by typeInWriter and typeInWriterAnyhow. Tests that read it for a single run
    // reset it by hand first.
    int writerCalls_ = 0;
    QStringList presets_;
    // The writer answers with `text` (a null text: closed without one), once per opening, and
    // checks nothing of how it was opened.
    void typeInWriterAnyhow(const QString& text) {
        // Used where the writer's limits or a preset line may differ from what typeInWriter
        // checks. A null text changes no field, so whatever line count the chooser set stands.
        frameDialogs().showTextWriter = [this, text] {
            ++writerCalls_;
            if (text.isNull()) return;
            S.TextLineCount = 1;
            S.TextLines = {QString(), text};
        };
    }
    int count(Database& d, const QString& table, const QString& where = {}, const QVariantList& p = {}) {
        // The same count run on a database named by the caller, used for the tables held in
        // S.ObjectsDatabase and wherever a test names the database outright.
        return d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }
    Database& drawings() { return *S.DrawingsDatabase; }
    Database& objects() { return *S.ObjectsDatabase; }
    // DataDrive and MediaFolder are joined as they are, with no separator added. Files are then
    // addressed as media() + "/" + name.
    QString media() const { return S.DataDrive + S.MediaFolder; }

    // Rows of every kind: a short name and one of forty characters beside what the
    // installation holds (the system folders and the sample media files).
    void storeShortAndFortyCharacterRows() {
        // The ASSERTs stop the test if a name is not exactly forty characters, so that the rows
        // fill the whole padded width the golden images show.
        ASSERT_EQ(FortyDrawing.size(), 40);
        ASSERT_EQ(FortyFolder.size(), 40);
        ASSERT_EQ(FortyPicture.size(), 40);
        ASSERT_EQ(FortyText.size(), 40);
        // Drawings 3 and 12, both in folder 1. The long name is bound through the ? marker rather
        // than pasted into the SQL.
        drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'Casa', 1), (12, ?, 1)").arg(S.DrawingsTable),
                        {FortyDrawing});
        // Drawing folders 2 and 10, stored beside the system folder of code 1.
        drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali'), (10, ?)").arg(S.DrawingFoldersTable),
                        {FortyFolder});
        // Objects 4 and 7 in object folder 1, the second bearing the same forty-character name as
        // the long drawing.
        objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (4, 'Tetto', 1), (7, ?, 1)").arg(S.ObjectsTable),
                       {FortyDrawing});
        objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Case'), (3, ?)").arg(S.ObjectFoldersTable),
                       {FortyFolder});
        // Opening write-only creates an empty file, and the temporary QFile closes it at the end
        // of the statement. The picture and text-file searches then each find one more file.
        QFile(media() + "/" + FortyPicture).open(QIODevice::WriteOnly);
        QFile(media() + "/" + FortyText).open(QIODevice::WriteOnly);
    }
    // Drawings numbered from `from` to `to`.
    void storeDrawings(int from, int to) {
        // Codes are 100 + i and names are zero-padded to two digits. storeDrawings(1, 3) adds
        // codes 101 to 103, named "Disegno 01" to "Disegno 03", all in folder 1. A range with from
        // > to adds nothing.
        for (int i = from; i <= to; ++i)
            drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, 1)").arg(S.DrawingsTable),
                            {100 + i, QStringLiteral("Disegno %1").arg(i, 2, 10, QChar('0'))});
    }
    void storeDrawingFolders(int n) {
        // Codes start at 2 because code 1 is the system folder. storeDrawingFolders(3) adds codes
        // 2 to 4, named "Cartella 02" to "Cartella 04"; n = 0 adds none.
        for (int i = 2; i <= n + 1; ++i)
            drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?)").arg(S.DrawingFoldersTable),
                            {i, QStringLiteral("Cartella %1").arg(i, 2, 10, QChar('0'))});
    }

    // Opens the chooser on `kind` as its openers do. The media searches let events run, so
    // their lists are made before the script; the font list is made of fixed families (the
    // machine's own fonts vary).
    void open(velpo::test::Script& s, int kind, int subMode) {
        // Kind and sub-mode are set on both paths, since ShowChoiceList reads them itself.
        S.ListKind = std::int16_t(kind);
        S.ListSubMode = std::int16_t(subMode);
        if (kind == ListPictures || kind == ListTextFiles || kind == ListFonts) {
            S.ListTitle = listTitle(kind);
            // The font list gets no delete flag, matching what
            // EachKindOpensWithTheNewFolderAndDeleteButtonsOfItsKind expects of fonts; pictures
            // and text files get it.
            S.ListButtonFlags = {0, 0, std::int16_t(kind == ListFonts ? 0 : 1), 0};
            S.ChosenListItem.clear();
            if (kind == ListFonts) {
                // fonts_ gives the same rows on every machine. An empty fonts_ gives an empty font
                // list.
                const QStringList rows = fontListRows(fonts_);
                S.ListRowCount = std::int16_t(rows.size());
                redim(S.ListRows, std::size_t(rows.size()));
                for (qsizetype i = 0; i < rows.size(); ++i) S.ListRows[std::size_t(i + 1)] = rows.at(i);
            } else {
                // Runs the picture or text-file search now, outside the script, so that its event
                // processing cannot play a script step early.
                FillListOfKind();
            }
            s.call([] {
                auto* w = new QuadroMostraLista;
                w->AttivaQuadroMostraLista();
                w->showModal();
            });
        } else {
            // The other kinds are filled and shown by ShowChoiceList inside the script step.
            s.call([] { ShowChoiceList(); });
        }
    }
    void removeMediaFiles() {
        for (const QString& f : QDir(media()).entryList(QDir::Files)) QFile::remove(media() + "/" + f);
    }
    // The chooser left by its exit, then the script played.
    static void leave(velpo::test::Script& s) {
        // chooser() is checked first because an earlier step may already have closed the window.
        s.call([] {
            if (chooser()) chooser()->Click(QuadroMostraLista::ExitButton);
        });
        // run() plays every queued step, so checks after leave() see the state the chooser left.
        s.run();
    }
    // The key that moves the cursor one button on in a mode: time in the automatic modes.
    static void stepOn(velpo::test::Script& s, int mode) {
        // Modes 1 and 2 move the cursor by the scan timer, one button per 1000 ms advanced. Mode 3
        // steps with Space and mode 4 with the right arrow, as
        // TheKeysThatActInEachModeAndThoseThatDoNot shows for the first select key.
        if (mode <= 2) s.advance(1000);
        else s.key(mode == 3 ? Qt::Key_Space : Qt::Key_Right);
    }

    // Fixed families, so the font list is the same on every machine.
    // EmptyListsOfEachKindThatCanBeEmpty clears this list to get an empty font list.
    QStringList fonts_{"Arial", "DejaVu Sans", "DejaVu Serif", LongFont};
};

TEST_F(ListChooserTest, ModeFourChoosesByArrowsAndEnter) {
    // Together with the system folder, these make three rows.
    addFolder(2, "Animali");
    addFolder(3, "Casa");
    QString second;
    script()
        .call([] { openList(ListDrawingFolders, 2); })
        .call([&] {
            QuadroMostraLista* c = chooser();
            ASSERT_TRUE(c);
            EXPECT_EQ(c->windowTitle(), "Programma «VELPO» - Scelta Cartella Disegni");
            EXPECT_EQ(S.ListRowCount, 3);
            EXPECT_EQ(c->button(101)->caption(), S.ListRows[1]);
            // Only three rows, so the fourth button shows nothing.
            EXPECT_TRUE(c->button(104)->caption().isEmpty());
            EXPECT_TRUE(c->button(123)->isEnabled());
            EXPECT_TRUE(c->button(124)->isEnabled());
            // The cursor starts on the first row and carries the default mark.
            EXPECT_EQ(c->defaultButton(), c->button(101));
            EXPECT_EQ(c->button(101)->backColour(), LightCyan);
            // Kept to compare with the choice once OK closes the window.
            second = S.ListRows[2];
            EXPECT_TRUE(test::captionShows(snapshot(c, "list-chooser-folders"), c,
                                           "Programma «VELPO» - Scelta Cartella Disegni"));
        })
        .key(Qt::Key_Down)
        .enter()  // selects the row; the cursor jumps to OK
        .call([] {
            QuadroMostraLista* c = chooser();
            // Down moved the cursor to 102 and Enter selected that row. The cursor now stands on
            // OK (122) in light cyan, the selection is yellow, and the first row is grey again.
            EXPECT_EQ(c->selectedRowButton(), 102);
            EXPECT_EQ(c->scanState().ScanPosition, 122);
            EXPECT_EQ(c->button(102)->backColour(), Yellow);
            EXPECT_EQ(c->button(122)->backColour(), LightCyan);
            EXPECT_EQ(c->button(101)->backColour(), Grey);
        })
        .enter()
        .call([&] {
            // The second Enter pressed OK: the window is gone, and the choice is the text of the
            // selected row.
            EXPECT_EQ(chooser(), nullptr);
            EXPECT_EQ(S.ChosenListItem, second);
        })
        .run();
}

TEST_F(ListChooserTest, ModeOneScansOverEveryButtonAndChoosesWithTheSelectSwitch) {
    // Mode 1 scans the buttons by itself; each advance(1000) moves the cursor one button.
    S.OperatingMode = 1;
    auto s = script();
    s.call([] { openList(ListFontSizes, 0); })
        .call([] {
            QuadroMostraLista* c = chooser();
            ASSERT_TRUE(c);
            EXPECT_EQ(c->scanState().ScanRunning, 1);
            // Font sizes have neither a new-folder button nor a delete button.
            EXPECT_FALSE(c->button(123)->isEnabled());
            EXPECT_FALSE(c->button(124)->isEnabled());
            // No button carries the default mark in this mode.
            EXPECT_EQ(c->defaultButton(), nullptr);
            EXPECT_EQ(c->button(101)->caption(), "8");
        })
        .advance(1000)
        .call([] { EXPECT_EQ(chooser()->scanState().ScanPosition, 102); })
        .enter()  // selects "10"; the scan goes on
        .call([] {
            EXPECT_EQ(chooser()->selectedRowButton(), 102);
            EXPECT_EQ(chooser()->scanState().ScanRunning, 1);
        });
    // Twenty-two more seconds take the cursor from 102 to 124, the delete button.
    for (int i = 0; i < 22; ++i) s.advance(1000);
    const int beeps = beepCount();
    s.call([] { EXPECT_EQ(chooser()->scanState().ScanPosition, 124); })
        .enter()  // delete is disabled for sizes: nothing happens, the scan goes on
        .call([&] {
            ASSERT_TRUE(chooser());
            EXPECT_EQ(beepCount(), beeps);
            EXPECT_EQ(chooser()->scanState().ScanRunning, 1);
            chooser()->Click(121);  // twenty rows: the down arrow only beeps
            EXPECT_EQ(beepCount(), beeps + 1);
            // The refused page move leaves the first shown row at 1.
            EXPECT_EQ(chooser()->firstShownRow(), 1);
        });
    for (int i = 0; i < 24; ++i) s.advance(1000);  // 124 -> 125 -> 100 ... 122
    s.call([] { EXPECT_EQ(chooser()->scanState().ScanPosition, 122); })
        .enter()
        .call([] {
            EXPECT_EQ(chooser(), nullptr);
            // The second size, selected before the cursor went round the window, is what OK
            // returns.
            EXPECT_EQ(S.ChosenListItem, "10");
        })
        .run();
}

TEST_F(ListChooserTest, PagesOneEntryAtATimeAndTheSelectionBelongsToTheScreenRow) {
    // Mode 3, so no scan timer moves the cursor while the clicks are made.
    S.OperatingMode = 3;
    // Folders 2 to 25 plus the system folder give 25 rows, five more than the row buttons hold.
    for (int i = 2; i <= 25; ++i) addFolder(i, QStringLiteral("Cartella %1").arg(i, 2, 10, QChar('0')));
    script()
        .call([] { openList(ListDrawingFolders, 1); })
        .call([] {
            QuadroMostraLista* c = chooser();
            ASSERT_EQ(S.ListRowCount, 25);
            EXPECT_FALSE(c->button(123)->isEnabled());  // choose only
            int beeps = beepCount();
            c->Click(100);  // up on the first entry
            EXPECT_EQ(beepCount(), ++beeps);
            // Each down press moves the list by one entry, not a page. Five presses leave rows 6
            // to 25 shown, so button 120 holds row 25.
            for (int i = 0; i < 5; ++i) c->Click(121);
            EXPECT_EQ(c->firstShownRow(), 6);
            EXPECT_EQ(c->button(120)->caption(), S.ListRows[25]);
            EXPECT_EQ(beepCount(), beeps);
            c->Click(121);  // the last entry is shown
            EXPECT_EQ(beepCount(), ++beeps);
            EXPECT_EQ(c->firstShownRow(), 6);

            c->Click(103);
            c->Click(103);  // selecting the selected row clears the selection
            EXPECT_EQ(c->selectedRowButton(), 0);
            c->Click(122);  // OK without a selection
            EXPECT_EQ(beepCount(), ++beeps);
            ASSERT_EQ(chooser(), c);

            // Button 103 shows row 8 here (6 + 2). Up moves the first shown row to 5, the
            // selection stays on button 103, which now shows row 7, and so OK chooses row 7.
            c->Click(103);
            c->Click(100);  // scrolling keeps the screen row selected
            EXPECT_EQ(c->selectedRowButton(), 103);
            c->Click(122);
        })
        .call([] {
            EXPECT_EQ(chooser(), nullptr);
            EXPECT_EQ(S.ChosenListItem, S.ListRows[7]);
        })
        .run();
}

TEST_F(ListChooserTest, NewFolderThroughTheTextWriter) {
    // Casa beside the system folder makes two rows.
    addFolder(2, "Casa");
    // Directory listings taken before the script, to prove at the end that only the new folder's
    // directory appeared and that nothing changed outside bitmaps().
    const QStringList bitmapsBefore = QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList rootBefore = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    script()
        .call([] { openList(ListDrawingFolders, 2); })
        .call([this] {
            // A null hook means the writer cannot be opened, and the button answers with a beep.
            frameDialogs().showTextWriter = nullptr;  // no text writer: a beep
            const int beeps = beepCount();
            chooser()->Click(123);
            EXPECT_EQ(beepCount(), beeps + 1);

            typeInWriter(QString());  // closed without a name
            chooser()->Click(123);
            // The writer closed without a name: the list still has two rows and no message shows.
            EXPECT_EQ(S.ListRowCount, 2);
            EXPECT_EQ(messageBox(), nullptr);

            typeInWriter("casa");  // the list holds Casa
            chooser()->Click(123);
        })
        .call([] {
            ASSERT_TRUE(messageBox());
            EXPECT_EQ(S.MessageText, QStringList({"ATTENZIONE!", "Il nome prescelto per la nuova Cartella è", "già esistente.",
                                                  "E' necessario scegliere una nome diverso!",
                                                  "Premere «OK» per continuare!"})
                                         .join(CR));
        })
        .enter()
        .call([this] {
            // The refused duplicate made no row.
            EXPECT_EQ(count(S.DrawingFoldersTable), 2);
            typeInWriter("Fiori");
            chooser()->Click(123);
            // Fiori made a third row, took code 3 (the first free code) and got its own directory
            // under bitmaps(). The rebuilt list has no selection, and the cursor is back on the
            // first row.
            EXPECT_EQ(S.ListRowCount, 3);
            EXPECT_EQ(rowButtonOf("Fiori"), 102);
            EXPECT_EQ(chooser()->selectedRowButton(), 0);
            EXPECT_EQ(chooser()->scanState().ScanPosition, 101);
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT CodiceCartella FROM \"%1\" WHERE NomeCartella = 'Fiori'")
                                      .arg(S.DrawingFoldersTable)),
                      3);
            EXPECT_TRUE(QDir(bitmaps() + "/Fiori").exists());

            // A name with path characters is refused and the writer asks again: nothing is
            // stored and no directory is made anywhere.
            typeInTurn({"../fuori", QString()});
            chooser()->Click(123);
        })
        .call([] {
            ASSERT_TRUE(messageBox());
            EXPECT_EQ(S.MessageText, QStringList({"ATTENZIONE!", "Il Nome scelto non può essere il nome di un File!",
                                                  "Non può contenere i caratteri «/» e «\\»",
                                                  "e non può essere «.» oppure «..».",
                                                  "Si prega di cambiare il Nome scelto.", "Premere «OK» per proseguire!"})
                                         .join(CR));
        })
        .enter()
        .call([this] {
            // The writer opened twice: first empty, then with the refused name in it. The null
            // second answer closed it.
            EXPECT_EQ(presets_, (QStringList{QString(), "../fuori"}));
            EXPECT_EQ(S.ListRowCount, 3);
            EXPECT_EQ(count(S.DrawingFoldersTable), 3);
            EXPECT_TRUE(systemMessages_.empty());
            chooser()->Click(125);
        })
        .run();
    EXPECT_TRUE(S.ChosenListItem.isEmpty());
    QStringList after = QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Both lists are sorted before the comparison, because the appended name need not sort last.
    QStringList expected = bitmapsBefore + QStringList{"Fiori"};
    after.sort();
    expected.sort();
    EXPECT_EQ(after, expected);
    // The project root is unchanged, so "../fuori" made nothing beside bitmaps().
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), rootBefore);
}

TEST_F(ListChooserTest, NewFolderNamesLoseTheirOuterBlanksAndMustBeOneFileName) {
    struct Case {
        const char* typed;
        bool refused;
        const char* stored;  // the row's name and its directory
    };
    // Names are trimmed before the checks. "  Fiori  " is stored as "Fiori"; " casa" becomes
    // "casa" and clashes with Casa regardless of case; " .. " becomes "..".
    const Case cases[] = {
        {"  Fiori  ", false, "Fiori"}, {"Mare ", false, "Mare"}, {" casa", true, ""},  // the list holds Casa
        {"..", true, ""},   {".", true, ""},   {"A/B", true, ""},   {"A\\B", true, ""},   {" .. ", true, ""},
    };
    addFolder(2, "Casa");
    // Each case opens its own chooser. Rows stored by earlier cases stay, so the counts and
    // listings are taken per case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int folders = count(S.DrawingFoldersTable);
        const QStringList rootBefore = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList bitmapsBefore = QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The second, null answer closes the writer should the chooser open it a second time.
        typeInTurn({c.typed, QString()});
        auto s = script();
        s.call([] { openList(ListDrawingFolders, 2); }).call([] { chooser()->Click(123); });
        if (c.refused) s.enter();  // the message
        s.call([] { chooser()->Click(125); }).run();
        EXPECT_TRUE(systemMessages_.empty());
        EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), rootBefore);
        if (c.refused) {
            EXPECT_EQ(count(S.DrawingFoldersTable), folders);
            EXPECT_EQ(QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), bitmapsBefore);
        } else {
            EXPECT_EQ(count(S.DrawingFoldersTable), folders + 1);
            EXPECT_EQ(count(S.DrawingFoldersTable, "WHERE NomeCartella = ?", {QString::fromUtf8(c.stored)}), 1);
            EXPECT_TRUE(QDir(bitmaps() + "/" + QString::fromUtf8(c.stored)).exists());
            // Only the trimmed name got a directory.
            EXPECT_FALSE(QDir(bitmaps() + "/" + QString::fromUtf8(c.typed)).exists());
        }
    }
}

TEST_F(ListChooserTest, DeletingAFolderAsksTwiceAndTakesItsDrawingsAndDirectory) {
    namespace fs = std::filesystem;
    addFolder(2, "Animali");
    // Drawing 5 sits in folder 2, so deleting the folder must take it too.
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Gatto', 2)").arg(S.DrawingsTable));
    ActionArray actions;
    redim(actions, 2);
    // Two actions of drawing 5, counted at the end to show that they go with it.
    writeActions(db(), S.DrawingActionsTable, "CodiceDisegno", 5, actions, 2);
    const fs::path dir = fs::path(bitmaps().toStdString()) / "Animali";
    fs::create_directories(dir / "vecchi");
    QFile(QString::fromStdString((dir / "Gatto.bmp").string())).open(QIODevice::WriteOnly);
    QFile(QString::fromStdString((dir / "vecchi" / "x.bmp").string())).open(QIODevice::WriteOnly);
    // Without write permission on vecchi, the file inside it cannot simply be unlinked. The check
    // at the end still expects the whole directory to be gone.
    fs::permissions(dir / "vecchi", fs::perms::owner_read | fs::perms::owner_exec);  // read-only
    const QString firstQuestion = QStringList({"ELIMINARE la Cartella Selezionata?", "ATTENZIONE!",
                                               "Tutti i Disegni in essa contenuti verranno", "definitivamente cancellati!"})
                                      .join(CR);
    script()
        .call([] { openList(ListDrawingFolders, 2); })
        .call([] {
            const int beeps = beepCount();
            chooser()->Click(124);  // nothing selected
            EXPECT_EQ(beepCount(), beeps + 1);
            EXPECT_EQ(S.ListRowCount, 2);
            chooser()->Click(rowButtonOf("Animali"));
            chooser()->Click(124);
        })
        .call([&] {
            ASSERT_TRUE(messageBox());
            EXPECT_EQ(S.MessageText, firstQuestion);
            // A question whose default is the cancel button, so Enter declines and the left arrow
            // is needed to reach OK.
            EXPECT_EQ(S.MessageKind, 2);
            EXPECT_EQ(S.MessageDefaultButton, 3);
        })
        .enter()  // Annulla, the default: nothing is deleted
        .call([this] {
            EXPECT_EQ(messageBox(), nullptr);
            EXPECT_EQ(count(S.DrawingFoldersTable), 2);
            chooser()->Click(124);  // the row is still selected
        })
        .key(Qt::Key_Left)
        .enter()  // OK to the first question
        .call([] {
            ASSERT_TRUE(messageBox());
            // The second question comes only after OK to the first.
            EXPECT_TRUE(S.MessageText.startsWith("ATTENZIONE!" + QString(CR) + "Conferma definitiva di cancellazione"));
        })
        .key(Qt::Key_Left)
        .enter()
        .call([] {
            EXPECT_EQ(messageBox(), nullptr);
            ASSERT_TRUE(chooser());
            // The folder's row is gone, and the rebuilt list has no selection.
            EXPECT_EQ(S.ListRowCount, 1);
            EXPECT_EQ(chooser()->selectedRowButton(), 0);
            chooser()->Click(125);
        })
        .run();
    // The folder row, its drawing and that drawing's actions are deleted, and the folder's
    // directory is removed. The media folder and the system folder's directory remain.
    EXPECT_EQ(count(S.DrawingFoldersTable), 1);
    EXPECT_EQ(count(S.DrawingsTable), 0);
    EXPECT_EQ(count(S.DrawingActionsTable), 0);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(QDir(S.DataDrive + S.MediaFolder).exists());
    EXPECT_TRUE(QDir(bitmaps() + "/\u00B7Disegni Generale").exists());
}

TEST_F(ListChooserTest, TheSystemFolderOfEitherKindCannotBeDeleted) {
    Database& objects = *S.ObjectsDatabase;
    // Each system folder holds an item, and another folder stands beside it.
    addFolder(2, "Animali");
    // Drawing 5 goes in the system drawing folder and object 4 in the system object folder, so
    // each system folder holds one item.
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Gatto', 1)").arg(S.DrawingsTable));
    objects.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Case')").arg(S.ObjectFoldersTable));
    objects.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (4, 'Tetto', 1)").arg(S.ObjectsTable));
    struct Case {
        int kind;
        QString name;
        std::function<int()> stored;  // the system folder's row and its item's row
    };
    const Case cases[] = {
        {ListDrawingFolders, "\u00B7Disegni Generale",
         [&] {
             // One for the system folder's row plus one for its item: two before the attempt and
             // two after.
             return count(S.DrawingFoldersTable, "WHERE CodiceCartella = 1") + count(S.DrawingsTable, "WHERE CodiceCartella = 1");
         }},
        {ListObjectFolders, "\u00B7Oggetti Generale",
         [&] {
             return objects.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE CodiceCartellaObj = 1").arg(S.ObjectFoldersTable)).toInt() +
                    objects.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE CodiceCartellaObj = 1").arg(S.ObjectsTable)).toInt();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Two means the system folder and its item are in place before the attempt.
        ASSERT_EQ(c.stored(), 2);
        script()
            .call([&] { openList(c.kind, 2); })
            .call([&] {
                ASSERT_EQ(S.ListRowCount, 2);
                chooser()->Click(rowButtonOf(c.name));
                chooser()->Click(124);
            })
            .call([&] {
                ASSERT_TRUE(messageBox());
                EXPECT_EQ(S.MessageText, QStringList({"ATTENZIONE!", "E' impossibile eliminare la Cartella di Sistema",
                                                      "denominata «" + c.name + "».", "Premere «OK» per continuare!"})
                                             .join(CR));
                // Kind 1, unlike the kind 2 of a deletion question, and no question follows its
                // OK.
                EXPECT_EQ(S.MessageKind, 1);
            })
            .enter()
            .call([&] {
                EXPECT_EQ(messageBox(), nullptr);  // no question follows
                ASSERT_TRUE(chooser());
                EXPECT_EQ(S.ListRowCount, 2);
                // The system folder is still the second and last row.
                EXPECT_EQ(rowButtonOf(c.name), 102);
                chooser()->Click(125);
            })
            .run();
        EXPECT_EQ(c.stored(), 2);
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(ListChooserTest, DeletingAPictureRemovesTheFileAndRenumbers) {
    const QString media = S.DataDrive + S.MediaFolder;
    // The picture search lets pending events run while it shows its please-wait window, so the
    // list is built before the script starts, and the script's checks wait for its end.
    S.ListKind = ListPictures;
    S.ListTitle = listTitle(ListPictures);
    S.ListButtonFlags = {0, 0, 1, 0};
    // The search reads the media folder's sample files, which give three pictures here.
    FillImageFileList();
    ASSERT_EQ(S.ListRowCount, 3);
    script()
        .call([] {
            auto* c = new QuadroMostraLista;
            c->AttivaQuadroMostraLista();
            c->showModal();
        })
        .call([] {
            // Selects Casa.bmp, then answers OK to both questions, each reached with the left
            // arrow.
            chooser()->Click(rowButtonOf("Casa.bmp"));
            chooser()->Click(124);
        })
        .key(Qt::Key_Left)
        .enter()
        .key(Qt::Key_Left)
        .enter()
        .call([] {
            if (chooser()) chooser()->Click(125);
        })
        .run();
    EXPECT_FALSE(QFile::exists(media + "/Casa.bmp"));
    EXPECT_TRUE(QFile::exists(media + "/Sole.jpg"));
    ASSERT_EQ(S.ListRowCount, 2);
    // The picture after Casa.bmp moved up: Sole.jpg is now numbered 2 in its row.
    EXPECT_EQ(S.ListRows[2], listEntry(ListPictures, "Sole.jpg", 2));
}

TEST_F(ListChooserTest, EveryKindAsksItsTwoQuestionsAndDeletesOnlyAfterOkToBoth) {
    namespace fs = std::filesystem;
    Database& objects = *S.ObjectsDatabase;
    const QString media = S.DataDrive + S.MediaFolder;
    ActionArray actions;
    redim(actions, 2);
    // Each kind's item, stored with what goes with it.
    addFolder(2, "Animali");
    // Gatto sits in the system folder and Cane in Animali, so deleting the drawing and deleting
    // the folder touch different rows. The cases run in order, each starting from what the earlier
    // ones left.
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Gatto', 1)").arg(S.DrawingsTable));
    writeActions(db(), S.DrawingActionsTable, "CodiceDisegno", 5, actions, 2);
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (6, 'Cane', 2)").arg(S.DrawingsTable));
    writeActions(db(), S.DrawingActionsTable, "CodiceDisegno", 6, actions, 2);
    ASSERT_TRUE(QDir().mkpath(bitmaps() + "/Animali"));
    objects.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Case')").arg(S.ObjectFoldersTable));
    objects.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (4, 'Tetto', 1)").arg(S.ObjectsTable));
    writeActions(objects, S.ObjectActionsTable, "CodiceOggetto", 4, actions, 2);
    objects.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (6, 'Porta', 2)").arg(S.ObjectsTable));
    writeActions(objects, S.ObjectActionsTable, "CodiceOggetto", 6, actions, 2);
    S.ObjectFolderCode = 1;
    // Counts the rows of `table` whose `column` equals `code`, binding the code as a parameter.
    const auto rows = [](Database& d, const QString& table, const char* column, int code) {
        return d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2 = ?").arg(table, QString::fromLatin1(column)),
                        {code})
            .toInt();
    };

    struct Case {
        int kind;
        const char* row;
        QStringList first, second;
        std::function<bool()> stored;  // the item and everything that goes with it
    };
    const Case cases[] = {
        {ListDrawings, "Gatto",
         {"ELIMINARE il Disegno Selezionato?", "ATTENZIONE!", "Il Disegno verrà definitivamente cancellato!"},
         {"ATTENZIONE!", "Conferma definitiva di cancellazione", "del Disegno selezionato.", "Premere «OK» per cancellare o",
          "«Annulla» per abbandonare!"},
         [&] { return rows(db(), S.DrawingsTable, "CodiceDisegno", 5) + rows(db(), S.DrawingActionsTable, "CodiceDisegno", 5) == 3; }},
        {ListDrawingFolders, "Animali",
         {"ELIMINARE la Cartella Selezionata?", "ATTENZIONE!", "Tutti i Disegni in essa contenuti verranno",
          "definitivamente cancellati!"},
         {"ATTENZIONE!", "Conferma definitiva di cancellazione", "della Cartella selezionata.", "TUTTI i Disegni in essa contenuti",
          "verranno totalmente eliminati!", "Premere «OK» per cancellare o", "«Annulla» per abbandonare!"},
         [&] {
             // Folder 2, its drawing Cane and Cane's two actions make four rows, and the folder's
             // directory must exist.
             return rows(db(), S.DrawingFoldersTable, "CodiceCartella", 2) + rows(db(), S.DrawingsTable, "CodiceDisegno", 6) +
                        rows(db(), S.DrawingActionsTable, "CodiceDisegno", 6) == 4 &&
                    QDir(bitmaps() + "/Animali").exists();
         }},
        {ListObjects, "Tetto",
         {"ELIMINARE l'Oggetto selezionato?", "ATTENZIONE!", "L'Oggetto verrà definitivamente cancellato!"},
         {"ATTENZIONE!", "Conferma definitiva di cancellazione", "dell'Oggetto selezionato.", "Premere «OK» per cancellare o",
          "«Annulla» per abbandonare!"},
         [&] { return rows(objects, S.ObjectsTable, "CodiceOggetto", 4) + rows(objects, S.ObjectActionsTable, "CodiceOggetto", 4) == 3; }},
        {ListObjectFolders, "Case",
         {"ELIMINARE la Cartella Selezionata?", "ATTENZIONE!", "Tutti gli Oggetti in essa contenuti verranno",
          "definitivamente cancellati!"},
         {"ATTENZIONE!", "Conferma definitiva di cancellazione", "della Cartella selezionata.", "TUTTI gli Oggetti in essa contenuti",
          "verranno totalmente eliminati!", "Premere «OK» per cancellare o", "«Annulla» per abbandonare!"},
         [&] {
             // Object folder 2, its object Porta and Porta's two actions make four rows.
             return rows(objects, S.ObjectFoldersTable, "CodiceCartellaObj", 2) + rows(objects, S.ObjectsTable, "CodiceOggetto", 6) +
                        rows(objects, S.ObjectActionsTable, "CodiceOggetto", 6) == 4;
         }},
        {ListPictures, "Sole.jpg",
         {"ELIMINARE il File Immagine selezionato?", "ATTENZIONE!", "Il File Immagine verrà definitivamente cancellato!"},
         {"ATTENZIONE!", "Conferma definitiva di cancellazione", "del File Immagine selezionato.", "Premere «OK» per cancellare o",
          "«Annulla» per abbandonare!"},
         [&] { return QFile::exists(media + "/Sole.jpg"); }},
        {ListTextFiles, "Auguri.rtf",
         {"ELIMINARE il File di Testo selezionato?", "ATTENZIONE!", "Il File di Testo verrà definitivamente cancellato!"},
         {"ATTENZIONE!", "Conferma definitiva di cancellazione", "del File di Testo selezionato.", "Premere «OK» per cancellare o",
          "«Annulla» per abbandonare!"},
         [&] { return QFile::exists(media + "/Auguri.rtf"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each item must still be stored when its case starts.
        ASSERT_TRUE(c.stored());
        // The list is built before the script: the picture search lets events run.
        S.ListKind = std::int16_t(c.kind);
        S.ListTitle = listTitle(c.kind);
        S.ListButtonFlags = {0, 0, 1, 0};
        // Filled outside the script, so rowButtonOf can find the row's button before the window
        // opens.
        FillListOfKind();
        const int rowButton = rowButtonOf(QString::fromUtf8(c.row));
        ASSERT_NE(rowButton, 0);
        auto s = script();
        s.call([] {
             auto* w = new QuadroMostraLista;
             w->AttivaQuadroMostraLista();
             w->showModal();
         })
            .call([&] {
                chooser()->Click(rowButton);
                // Moved away first, so the check after the question can tell that the cursor was
                // parked.
                QCursor::setPos(5, 5);
                chooser()->Click(124);
            })
            .call([&] {
                ASSERT_TRUE(messageBox());
                EXPECT_EQ(QCursor::pos(), QPoint(10000, 10000));  // parked off the screen
                EXPECT_EQ(S.MessageText, c.first.join(CR));
                EXPECT_EQ(S.MessageKind, 2);
                EXPECT_EQ(S.MessageDefaultButton, 3);
            })
            .enter()  // Annulla, the default, to the first question
            .call([&] {
                EXPECT_EQ(messageBox(), nullptr);
                EXPECT_TRUE(c.stored());
                chooser()->Click(124);
            })
            .key(Qt::Key_Left)
            .call([] { QCursor::setPos(5, 5); })
            .enter()  // OK to the first question
            .call([&] {
                ASSERT_TRUE(messageBox());
                EXPECT_EQ(QCursor::pos(), QPoint(10000, 10000));  // parked again
                EXPECT_EQ(S.MessageText, c.second.join(CR));
                EXPECT_EQ(S.MessageKind, 2);
                EXPECT_EQ(S.MessageDefaultButton, 3);
            })
            .enter()  // Annulla to the second
            .call([&] {
                EXPECT_EQ(messageBox(), nullptr);
                ASSERT_TRUE(chooser());
                EXPECT_TRUE(c.stored());
                // Cancelling the second question keeps the row selected, so delete can be pressed
                // again at once.
                EXPECT_EQ(chooser()->selectedRowButton(), rowButton);
                chooser()->Click(124);
            })
            .key(Qt::Key_Left)
            .enter()
            .key(Qt::Key_Left)
            .enter()  // OK to both
            .call([&] {
                EXPECT_EQ(messageBox(), nullptr);
                ASSERT_TRUE(chooser());
                // The deleted row is no longer in the list.
                EXPECT_EQ(rowButtonOf(QString::fromUtf8(c.row)), 0);
                chooser()->Click(125);
            })
            .run();
        EXPECT_FALSE(c.stored());
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(ListChooserTest, EachKindOpensWithTheNewFolderAndDeleteButtonsOfItsKind) {
    struct Case {
        int kind, subMode;
        bool newFolder, remove;
    };
    const Case cases[] = {
        {ListDrawings, 1, false, true},      {ListDrawingFolders, 1, false, true}, {ListDrawingFolders, 2, true, true},
        {ListObjects, 1, false, true},       {ListObjectFolders, 1, false, true},  {ListObjectFolders, 2, true, true},
        {ListPictures, 1, false, true},      {ListTextFiles, 1, false, true},      {ListFonts, 0, false, false},
        {ListFontSizes, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", sub-mode " << c.subMode);
        // The picture search lets events run before the chooser opens, so the buttons are read
        // from the chooser's own loop once it shows, and the chooser is left through its exit.
        bool shown = false, newFolder = false, remove = false;
        // runEntryPoint blocks until the chooser closes, so a zero-interval timer polls from
        // inside its loop.
        QTimer reader;
        reader.setInterval(0);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            QuadroMostraLista* w = chooser();
            // Waits until the chooser exists and is modal, which for pictures and text files
            // happens only after the search.
            if (!w || !w->isModal()) return;
            reader.stop();
            shown = true;
            newFolder = w->button(123)->isEnabled();
            remove = w->button(124)->isEnabled();
            // Leaving through exit lets runEntryPoint return.
            w->Click(125);
        });
        reader.start();
        runEntryPoint([&] { openList(c.kind, c.subMode); });
        // Proves that the timer ran and the chooser appeared; otherwise the flags below would
        // still hold their initial false.
        ASSERT_TRUE(shown);
        EXPECT_EQ(newFolder, c.newFolder);
        EXPECT_EQ(remove, c.remove);
        EXPECT_EQ(chooser(), nullptr);
    }
}

TEST_F(ListChooserTest, ASecondListWhileOneIsOpenIsRefusedAndChangesNothingOfTheOpenOne) {
    script()
        .call([] { openList(ListDrawingFolders, 2); })
        .call([this] {
            // The rows as they stand, to prove that the refused request does not touch them.
            const QStringList before{S.ListRows.begin(), S.ListRows.end()};
            const int beeps = beepCount();
            // As the font panel of a text writer opened by the new-folder button asks for it.
            openList(ListFonts, 0);
            EXPECT_EQ(beepCount(), beeps + 1);
            EXPECT_TRUE(S.ChosenListItem.isEmpty());
            EXPECT_EQ(QStringList(S.ListRows.begin(), S.ListRows.end()), before);
            EXPECT_EQ(S.ListKind, ListDrawingFolders);
            EXPECT_EQ(S.ListSubMode, 2);
            // The open chooser still creates folders and writes its rows in its own font.
            typeInWriter("Fiori");
            chooser()->Click(123);
            // Fiori and the system folder.
            EXPECT_EQ(count(S.DrawingFoldersTable), 2);
            // Fiori lands on the first row, above the system folder.
            ASSERT_EQ(rowButtonOf("Fiori"), 101);
            // Rows keep the chooser's own face, not a face from the refused font list.
            EXPECT_EQ(chooser()->button(rowButtonOf("Fiori"))->font().family(), "Lucida Console");
            chooser()->Click(125);
        })
        .run();
}

TEST_F(ListChooserTest, DeletingTheLastDrawingKeepsItsBitmapAndBeepsOnTheEmptyList) {
    // One drawing in the system folder, with a bitmap in that folder's directory.
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Gatto', 1)").arg(S.DrawingsTable));
    const QString bitmap = bitmaps() + "/\u00B7Disegni Generale/Gatto.bmp";
    QFile(bitmap).open(QIODevice::WriteOnly);
    int beeps = 0;
    script()
        .call([] { openList(ListDrawings, 0); })
        .call([&] {
            ASSERT_EQ(S.ListRowCount, 1);
            // A drawing list has no new-folder button.
            EXPECT_FALSE(chooser()->button(123)->isEnabled());
            chooser()->Click(101);
            chooser()->Click(124);
        })
        .key(Qt::Key_Left)
        .enter()
        .key(Qt::Key_Left)
        .call([&] { beeps = beepCount(); })
        .enter()
        .call([&] {
            EXPECT_EQ(S.ListRowCount, 0);
            EXPECT_EQ(beepCount(), beeps + 1);  // the empty list's beep
            chooser()->Click(125);
        })
        .run();
    EXPECT_EQ(count(S.DrawingsTable), 0);
    // Deleting a drawing removes its row but leaves its bitmap file.
    EXPECT_TRUE(QFile::exists(bitmap));
}

TEST_F(ListChooserTest, NewFoldersTakeTheFirstFreeCodeAndAnExistingDirectoryIsKept) {
    // Codes 1, 2 and 4 are taken, leaving 3 as the first free code.
    addFolder(2, "A");
    addFolder(4, "B");
    // A directory already named Fiori, with a file in it, must survive the creation untouched.
    ASSERT_TRUE(QDir().mkpath(bitmaps() + "/Fiori"));
    QFile(bitmaps() + "/Fiori/vecchio.bmp").open(QIODevice::WriteOnly);
    S.NewFolderName = "Fiori";
    CreateDrawingFolder();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CodiceCartella FROM \"%1\" WHERE NomeCartella = 'Fiori'").arg(S.DrawingFoldersTable)),
              3);
    EXPECT_TRUE(QFile::exists(bitmaps() + "/Fiori/vecchio.bmp"));
    S.NewFolderName = "Case";
    CreateObjectFolder();
    // Only object folder 1 exists beforehand, so Case takes code 2, and no directory is made for
    // it.
    EXPECT_EQ(S.ObjectsDatabase->scalar(
                  QStringLiteral("SELECT CodiceCartellaObj FROM \"%1\" WHERE NomeCartellaObj = 'Case'").arg(S.ObjectFoldersTable)),
              2);
    EXPECT_FALSE(QDir(bitmaps() + "/Case").exists());
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(ListChooserTest, ButtonsLieInOneColumnWithTheirPicturesAndColours) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    struct Place {
        int index;
        QRect rect;  // pixels of the client area
        const char* picture;
    };
    // Rectangles in client-area pixels. The six arrow and action buttons have pictures; the twenty
    // row buttons have none.
    std::vector<Place> places = {
        {100, QRect(0, 6, 427, 21), ":/pictures/list-up.svg"},
        {121, QRect(0, 447, 427, 21), ":/pictures/list-down.svg"},
        {122, QRect(0, 468, 427, 37), ":/pictures/list-ok.svg"},
        {123, QRect(0, 505, 427, 37), ":/pictures/list-new-folder.svg"},
        {124, QRect(0, 542, 427, 37), ":/pictures/list-delete.svg"},
        {125, QRect(0, 579, 427, 37), ":/pictures/list-exit.svg"},
    };
    // Row buttons are 21 pixels high from y = 27. Button 120 starts at 27 + 21 * 19 = 426 and ends
    // at 447, where the down arrow starts.
    for (int i = 101; i <= 120; ++i) places.push_back({i, QRect(0, 27 + 21 * (i - 101), 427, 21), ""});
    addFolder(2, "Animali");
    script()
        .call([] { openList(ListDrawingFolders, 2); })
        .call([&] {
            QuadroMostraLista* c = chooser();
            ASSERT_TRUE(c);
            // The client area is 427 wide and 616 high: the exit button ends at 579 + 37 = 616.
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

TEST_F(ListChooserTest, EachKindOfListHasItsTitle) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    // Kinds 0 and 9 lie outside the list kinds and get an empty title.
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

TEST_F(ListChooserTest, AnUnknownKindOpensNothing) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    for (int kind : {0, 9}) {
        SCOPED_TRACE(kind);
        // Stale values that a refused kind must clear.
        S.ListRowCount = 3;
        S.ChosenListItem = "vecchia scelta";
        const int beeps = beepCount();
        script().call([kind] { openList(kind, 2); }).run();
        // The unknown kind beeps, opens no window and leaves the list fields empty.
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(chooser(), nullptr);
        EXPECT_EQ(S.ListRowCount, 0);
        EXPECT_TRUE(S.ListTitle.isEmpty());
        EXPECT_TRUE(S.ChosenListItem.isEmpty());
        EXPECT_EQ(S.ListButtonFlags[1], 0);
        EXPECT_EQ(S.ListButtonFlags[2], 0);
    }
}

TEST_F(ListChooserTest, RowsOfEachKindHaveTheirFaceAndSize) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    // The chooser's fixed face together with its fallbacks, in order.
    const QStringList monospace{"Lucida Console", "Liberation Mono", "DejaVu Sans Mono"};
    struct Case {
        int kind;
        QString row;
        QString family;
        int pixels;
        bool bold;
    };
    // Names and file rows use a 12-pixel bold face, fonts use 15 pixels and not bold, and sizes
    // use 20 pixels bold. The Arial row's button reports Liberation Sans as its family.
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
                // Only the fixed face carries the fallback list and the monospace hint.
                if (c.family == "Lucida Console") {
                    EXPECT_EQ(f.families(), monospace);
                    EXPECT_EQ(f.styleHint(), QFont::Monospace);
                }
                chooser()->Click(125);
            })
            .run();
    }
}

TEST_F(ListChooserTest, PagingStopsAtEitherEndOfTheList) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    struct Case {
        int rows;
        int lastFirst;  // the first entry shown on the last page
    };
    // The last page starts at rows - 19, but never below 1. With 21 rows the list ends showing
    // rows 2 to 21; with 41 rows it ends showing rows 22 to 41.
    const Case cases[] = {{1, 1}, {19, 1}, {20, 1}, {21, 2}, {22, 3}, {40, 21}, {41, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const QStringList rows = numberedRows(c.rows);
        script()
            .call([&] { openRows(ListDrawingFolders, rows); })
            .call([&] {
                QuadroMostraLista* w = chooser();
                EXPECT_EQ(shownRows(w), page(rows, 1));
                int beeps = beepCount();
                w->Click(100);  // up on the first page
                EXPECT_EQ(beepCount(), ++beeps);
                EXPECT_EQ(w->firstShownRow(), 1);
                // Each down press moves one entry, and the page then shows rows first to first +
                // 19.
                for (int first = 2; first <= c.lastFirst; ++first) {
                    w->Click(121);
                    EXPECT_EQ(w->firstShownRow(), first);
                    EXPECT_EQ(shownRows(w), page(rows, first));
                }
                // None of the allowed moves beeped.
                EXPECT_EQ(beepCount(), beeps);
                w->Click(121);  // down on the last page
                EXPECT_EQ(beepCount(), ++beeps);
                EXPECT_EQ(w->firstShownRow(), c.lastFirst);
                EXPECT_EQ(shownRows(w), page(rows, c.lastFirst));
                // Back up to the first page, one entry at a time.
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

TEST_F(ListChooserTest, PreparingTheWindowAgainClearsItAndKeepsThePageOfAnEmptyList) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    const QStringList rows = numberedRows(25);
    script()
        .call([&] { openRows(ListDrawingFolders, rows); })
        .call([&] {
            QuadroMostraLista* w = chooser();
            // Two downs make row 3 the first shown, and 103 selects the row on the third button.
            w->Click(121);
            w->Click(121);
            w->Click(103);
            ASSERT_EQ(w->firstShownRow(), 3);
            // Changing a row and then preparing the window again must show the change.
            S.ListRows[5] = "nuova";
            w->AttivaQuadroMostraLista();
            // Preparing again returns to the first page, drops the selection, puts the cursor on
            // the first row and resets every colour.
            EXPECT_EQ(w->firstShownRow(), 1);
            EXPECT_EQ(w->selectedRowButton(), 0);
            EXPECT_EQ(w->scanState().ScanPosition, 101);
            EXPECT_EQ(w->button(105)->caption(), "nuova");
            for (int i = 100; i <= 125; ++i) EXPECT_EQ(w->button(i)->backColour(), i == 101 ? LightCyan : Grey) << i;

            // An empty list shows no row and keeps the page it was on.
            w->Click(121);
            ASSERT_EQ(w->firstShownRow(), 2);
            // With no rows, the page stays at 2, where it was, and every row button is blank.
            S.ListRowCount = 0;
            w->AttivaQuadroMostraLista();
            EXPECT_EQ(w->firstShownRow(), 2);
            EXPECT_EQ(shownRows(w), QStringList(20, QString()));
            w->Click(125);
        })
        .run();
}

TEST_F(ListChooserTest, TheHighlightAndTheJumpToOkFollowTheOperatingMode) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    struct Case {
        int mode;
        bool marked;   // the cursor's button carries the default mark
        int afterRow;  // where the cursor is once a row is selected
    };
    // In modes 1 and 2 there is no default mark and the cursor stays on the selected row. In modes
    // 3 and 4 the mark is shown and the cursor jumps to OK (122).
    const Case cases[] = {{1, false, 101}, {2, false, 101}, {3, true, 122}, {4, true, 122}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        S.OperatingMode = std::int16_t(c.mode);
        script()
            .call([] { openRows(ListDrawingFolders, numberedRows(3)); })
            .call([&] {
                QuadroMostraLista* w = chooser();
                // Stops the scan so that, in modes 1 and 2, the cursor stays where the clicks
                // leave it.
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

TEST_F(ListChooserTest, EmptyRowsAndDisabledButtonsDoNothing) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    // Set only to prove that the disabled new-folder button never opens the writer.
    typeInWriterAnyhow("Fiori");
    script()
        .call([] { openRows(ListDrawingFolders, numberedRows(2), {0, 0, 0, 0}); })
        .call([this] {
            QuadroMostraLista* w = chooser();
            EXPECT_FALSE(w->button(123)->isEnabled());
            EXPECT_FALSE(w->button(124)->isEnabled());
            int beeps = beepCount();
            // Only two rows exist, so buttons 103 and 120 are empty, and clicking them beeps
            // without selecting anything.
            w->Click(103);  // past the end of the list
            EXPECT_EQ(beepCount(), ++beeps);
            EXPECT_EQ(w->selectedRowButton(), 0);
            w->Click(120);
            EXPECT_EQ(beepCount(), ++beeps);
            EXPECT_EQ(w->selectedRowButton(), 0);

            // Button 101 holds a real row and becomes selected.
            w->Click(101);
            w->Click(123);  // new folder, disabled
            EXPECT_EQ(writerCalls_, 0);
            w->Click(124);  // delete, disabled
            EXPECT_EQ(messageBox(), nullptr);
            // The disabled buttons add no beep.
            EXPECT_EQ(beepCount(), beeps);
            EXPECT_EQ(w->selectedRowButton(), 101);
            // Only the system folder remains, so no folder was created.
            EXPECT_EQ(count(db(), S.DrawingFoldersTable), 1);
            // Exit leaves no choice, whatever was chosen before.
            S.ChosenListItem = "vecchia scelta";
            w->Click(125);
        })
        .run();
    EXPECT_TRUE(S.ChosenListItem.isEmpty());
    EXPECT_EQ(chooser(), nullptr);
}

TEST_F(ListChooserTest, OkLeavesTheSelectedRowAsItIsShown) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    // 23 rows: the last page starts at row 4, reached after three presses.
    const QStringList rows = numberedRows(23);
    struct Case {
        int scrolls;  // presses of 121, one entry each
        int chosen;   // the entry on the list's last screen row (120), from 0
    };
    // Within the list, and the list's last entry with the list scrolled to its end.
    for (const Case c : {Case{2, 21}, Case{3, 22}}) {
        SCOPED_TRACE(c.scrolls);
        S.ChosenListItem.clear();
        script()
            .call([&] { openRows(ListDrawingFolders, rows); })
            .call([&] {
                for (int i = 0; i < c.scrolls; ++i) chooser()->Click(121);
                chooser()->Click(120);
                chooser()->Click(122);
            })
            .run();
        EXPECT_EQ(S.ChosenListItem, rows.at(c.chosen));
        EXPECT_EQ(chooser(), nullptr);
    }
}

TEST_F(ListChooserTest, NewFolderNamesLoseLineBreaksAndABlankNameMakesNothing) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    struct Case {
        const char* typed;
        const char* stored;  // empty: nothing is made
    };
    // Carriage returns and line feeds are removed inside the name, not only at its ends. A name of
    // blanks or line breaks alone makes no folder, no message and no beep. A name of forty
    // characters is kept whole.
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
        typeInWriterAnyhow(QString::fromUtf8(c.typed));
        script()
            .call([] { openList(ListDrawingFolders, 2); })
            .call([&] {
                chooser()->Click(123);
                EXPECT_EQ(writerCalls_, 1);
                EXPECT_EQ(messageBox(), nullptr);
                EXPECT_EQ(beepCount(), beeps);
                if (!stored.isEmpty()) {
                    EXPECT_EQ(S.ListRowCount, folders + 1);
                    // The row pads the name to forty characters and adds the code in four digits.
                    // Fiori becomes Fiori, 35 blanks and "[ 0002 ]"; the forty-character name
                    // takes no blanks.
                    const QString row = stored + QString(40 - stored.size(), QChar(' ')) + "[ 0002 ]";
                    EXPECT_TRUE(QStringList(S.ListRows.begin(), S.ListRows.end()).contains(row));
                }
                chooser()->Click(125);
            })
            .run();
        EXPECT_EQ(count(db(), S.DrawingFoldersTable), folders + (stored.isEmpty() ? 0 : 1));
        if (!stored.isEmpty()) {
            EXPECT_EQ(count(db(), S.DrawingFoldersTable, "WHERE NomeCartella = ? AND CodiceCartella = 2", {stored}), 1);
            EXPECT_TRUE(QDir(bitmaps() + "/" + stored).exists());
            // Deleting code 2 again lets the next case's folder take code 2 as well.
            db().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartella = 2").arg(S.DrawingFoldersTable));
        }
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(ListChooserTest, NewObjectFoldersAreRowsOnlyAndTheirNamesMustBeNew) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    Database& objects = *S.ObjectsDatabase;
    const QStringList bitmapsBefore = QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    script()
        .call([] { openList(ListObjectFolders, 2); })
        .call([&] {
            EXPECT_EQ(chooser()->windowTitle(), "Programma «VELPO» - Scelta Cartella Oggetti");
            typeInWriterAnyhow("Case");
            // Case takes code 2 and gets a row. Object folders are rows only, so no directory
            // appears under bitmaps().
            chooser()->Click(123);
            EXPECT_EQ(S.ListRowCount, 2);
            EXPECT_TRUE(QStringList(S.ListRows.begin(), S.ListRows.end()).contains(listEntry(ListObjectFolders, "Case", 2)));
            EXPECT_EQ(count(objects, S.ObjectFoldersTable, "WHERE CodiceCartellaObj = 2 AND NomeCartellaObj = 'Case'"), 1);
            typeInWriterAnyhow("\u00B7OGGETTI generale");  // the system folder's name in other letters
            chooser()->Click(123);
        })
        .call([] {
            ASSERT_TRUE(messageBox());
            EXPECT_EQ(S.MessageText, QStringList({"ATTENZIONE!", "Il nome prescelto per la nuova Cartella è", "già esistente.",
                                                  "E' necessario scegliere una nome diverso!", "Premere «OK» per continuare!"})
                                         .join(CR));
            EXPECT_EQ(S.MessageKind, 1);
            // A notice with a single button: kind 1, default 1.
            EXPECT_EQ(S.MessageDefaultButton, 1);
        })
        .enter()
        .call([&] {
            // The refused name made no row: the list still holds the system folder and Case.
            EXPECT_EQ(count(objects, S.ObjectFoldersTable), 2);
            EXPECT_EQ(S.ListRowCount, 2);
            chooser()->Click(125);
        })
        .run();
    EXPECT_EQ(QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), bitmapsBefore);
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(ListChooserTest, DeletingAnotherFolderKeepsTheActiveOne) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    // Animali is deleted while the system folder is the active one.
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
    // Deleting another folder leaves the active folder's code and name untouched.
    EXPECT_EQ(S.ActiveFolderCode, 1);
    EXPECT_EQ(S.ActiveFolderName, "\u00B7Disegni Generale");
    EXPECT_EQ(count(db(), S.DrawingFoldersTable, "WHERE CodiceCartella = 2"), 0);
}

TEST_F(ListChooserTest, AFailureInACommandIsReportedAndTheListIsShownAsItIsNow) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Gatto', 1)").arg(S.DrawingsTable));
    script()
        .call([] { openList(ListDrawings, 0); })
        .call([] {
            ASSERT_EQ(S.ListRowCount, 1);
            chooser()->Click(101);
            // Closing the drawings database before the delete makes the deletion fail.
            S.DrawingsDatabase->close();
            chooser()->Click(124);
        })
        .key(Qt::Key_Left)
        .enter()
        .key(Qt::Key_Left)
        .enter()
        .call([this] {
            // The failed deletion and the rebuild of the list each raise one system message, in
            // that order. The chooser stays open with an empty list, no selection and the cursor
            // on the first row.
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

TEST_F(ListChooserTest, AMediaFileIsDeletedByItsPlaceInTheSearchAndElseByItsName) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    const QString media = S.DataDrive + S.MediaFolder;
    // The sample text files are removed, so the text search finds only " Nota.rtf".
    for (const char* n : {"/Auguri.rtf", "/Filastrocca.rtf"}) QFile::remove(media + n);
    // The only text file has an outer blank that its row does not show; a directory bears the
    // name the row shows.
    QFile(media + "/ Nota.rtf").open(QIODevice::WriteOnly);
    // A directory named as the row shows the file; it must survive the deletion.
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
    // In the first case, the found path with its leading blank is deleted, not the directory that
    // the row's text names. In the second, the found path at the row's place was changed, so the
    // file named by the row goes and Altro.jpg stays.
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
        // Changes made after the list is built and before the window opens.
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

TEST_F(ListChooserTest, ADrawingOfCodeOneIsNoSystemFolder) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    // Drawings of codes 1 and 2 in the system folder. The drawing of code 1 must be asked about
    // and deleted like any other, not refused as a system folder.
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
    // Only Cane is left.
    EXPECT_EQ(count(db(), S.DrawingsTable), 1);
}

TEST_F(ListChooserTest, TheSystemFolderMessageHasOnlyItsOk) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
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
            // The system folder is still selected, on the last row: with n rows that is button 101
            // + n - 1.
            EXPECT_EQ(chooser()->selectedRowButton(), 101 + S.ListRowCount - 1);
            chooser()->Click(125);
        })
        .run();
}

TEST_F(ListChooserTest, TheKeysThatActInEachModeAndThoseThatDoNot) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    struct Case {
        int mode, selectKey;
        int key;
        int position;  // the cursor afterwards
        int selected;  // the selected row afterwards
    };
    // Mode 4 moves with the arrows (down and right go forward, up and left go back) and selects
    // with Return or Enter, which also sends the cursor to OK. In mode 3, one of Return and Space
    // steps and the other selects, depending on the select key. Modes 1 and 2 only select, with
    // Return for select key 1 or Space for select key 2, and the cursor stays put. Every other key
    // leaves both cursor and selection alone.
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
        // Sets the mode and select key, which the case checks again afterwards as S.OperatingMode
        // and S.SelectKey.
        useSwitches({.mode = c.mode, .select = c.selectKey});
        script()
            .call([] { openRows(ListDrawingFolders, numberedRows(3)); })
            .key(c.key)
            .call([&] {
                QuadroMostraLista* w = chooser();
                ASSERT_TRUE(w);
                // No time is advanced before this check, so even in the scanning modes the cursor
                // has moved only by the key.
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

TEST_F(ListChooserTest, AChooserClosedWhileItsWriterWasOpenMakesNoFolder) {
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    // The hook answers Fiori and unloads the chooser before returning, so the answer arrives after
    // the window has gone.
    frameDialogs().showTextWriter = [] {
        S.TextLineCount = 1;
        S.TextLines = {QString(), "Fiori"};
        chooser()->unload();  // the chooser goes while the writer shows
    };
    script().call([] { openList(ListDrawingFolders, 2); }).call([] { chooser()->Click(123); }).run();
    EXPECT_EQ(chooser(), nullptr);
    // Only the system folder: the late answer made neither a row nor a directory.
    EXPECT_EQ(count(db(), S.DrawingFoldersTable), 1);
    EXPECT_FALSE(QDir(bitmaps() + "/Fiori").exists());
}

TEST_F(ListChooserTest, EachKindAndSubModeInEachModeAsItOpens) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
    // Each list gets a short row and a forty-character row, so the images show both widths.
    storeShortAndFortyCharacterRows();
    // Ten kinds in four modes give forty images, each named after its kind and mode.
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
            // Opening any kind must raise no system message.
            EXPECT_TRUE(systemMessages_.empty());
        }
    }
}

TEST_F(ListChooserTest, EmptyListsOfEachKindThatCanBeEmpty) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
    // With no media files and no font families, the picture, text-file and font lists open empty.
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

TEST_F(ListChooserTest, ListsOfOneRowAPageAPageAndOneAndSeveralPagesAtEachPage) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
    struct Case {
        int rows;
        std::vector<int> pages;  // the first row of each page held, reached by the down arrow
    };
    // With 45 rows, the last page starts at 26 (45 - 19), and 13 is a page in between.
    const Case cases[] = {{1, {1}}, {20, {1}}, {21, {1, 2}}, {45, {1, 13, 26}}};
    // Rows accumulate, so each case stores only the drawings beyond the previous case's count.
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
                // Down moves one entry, so reaching 13 takes twelve presses.
                while (w->firstShownRow() < first) {
                    const int before = w->firstShownRow();
                    w->Click(QuadroMostraLista::DownButton);
                    if (w->firstShownRow() == before) break;  // refused: the next line says where it stopped
                }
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

TEST_F(ListChooserTest, TheCursorOnEachButtonInEachMode) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
    storeDrawingFolders(20);  // with the system folder, a page and one row
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        S.OperatingMode = std::int16_t(mode);
        auto s = script();
        open(s, ListDrawingFolders, 2);
        // 26 steps: the cursor visits 101 to 125 and then wraps to 100, and each position is
        // checked and imaged.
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

TEST_F(ListChooserTest, ARowSelectedAndLetGoInEachMode) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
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
        // In modes 3 and 4 the cursor jumped to OK after the selection, so this step moves it to
        // 123. In modes 1 and 2 it goes from 102 to 103.
        stepOn(s, mode);  // the cursor off the selected row
        s.call([mode] {
            EXPECT_EQ(chooser()->selectedRowButton(), 102);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QStringLiteral("folders-mode%1-row-selected-cursor-on").arg(mode))));
            // Clicking the selected row again clears the selection.
            chooser()->Click(102);
            EXPECT_EQ(chooser()->selectedRowButton(), 0);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QStringLiteral("folders-mode%1-row-let-go").arg(mode))));
        });
        leave(s);
    }
}

TEST_F(ListChooserTest, ASelectedRowWhileThePageMoves) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
    storeDrawingFolders(24);
    auto s = script();
    open(s, ListDrawingFolders, 2);
    s.call([] {
        QuadroMostraLista* w = chooser();
        // Button 103 shows row 3 until the two downs shift the list by two entries. The image
        // shows where the selection is drawn afterwards.
        w->Click(103);
        w->Click(QuadroMostraLista::DownButton);
        w->Click(QuadroMostraLista::DownButton);
        EXPECT_TRUE(matchesGolden(w, golden("folders-selected-two-rows-down")));
    });
    leave(s);
}

TEST_F(ListChooserTest, AfterANewFolderIsMadeAndAfterANameAlreadyTaken) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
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
    // No numbered folders: Animali alone, as code 2, beside the system folder.
    storeDrawingFolders(0);
    drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali')").arg(S.DrawingFoldersTable));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const QString typed = QString::fromUtf8(c.typed);
        // Answers with the case's name. "animali" clashes with Animali regardless of case.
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

TEST_F(ListChooserTest, AfterARowIsDeleted) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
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
            // The rebuilt list has no selection.
            EXPECT_EQ(chooser()->selectedRowButton(), 0);
            EXPECT_EQ(findForm<QuadroMessaggi>(), nullptr);
            EXPECT_TRUE(matchesGolden(chooser(), golden(QString::fromUtf8(c.state))));
        });
        leave(s);
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(ListChooserTest, ADrawingNameOverFortyCharactersStopsTheListWhereItStands) {
    useSwitches({.inversion = 1});
    S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    S.ObjectFolderCode = 1;
    // The middle drawing's name is one character over forty.
    drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'Alba', 1), (4, ?, 1), (5, 'Zucca', 1)").arg(S.DrawingsTable),
                    {FortyDrawing + "x"});
    auto s = script();
    open(s, ListDrawings, 0);
    s.call([] {
        ASSERT_TRUE(chooser());
        // The row count still reads three. The image shows what was drawn, and exactly one system
        // message is raised.
        EXPECT_EQ(S.ListRowCount, 3);
        EXPECT_TRUE(matchesGolden(chooser(), golden("drawings-name-over-forty")));
    });
    leave(s);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 5/2300: "));
}
