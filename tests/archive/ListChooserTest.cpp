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
#include "platform/Database.h"
#include "ListChooserFixture.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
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

namespace {

const QChar CR(13);
constexpr VbColour Grey = 0xC0C0C0, Yellow = 0x00FFFF, LightCyan = 0xFFFFC0;

}  // namespace

class ListChooserTest : public ListChooserFixture {
protected:
    int count(const QString& table, const QString& where = {}, const QVariantList& p = {}) {
        return db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }
    void typeInWriter(const QString& text) {
        frameDialogs().showTextWriter = [this, text] {
            ++writerCalls_;
            EXPECT_EQ(S.TextMaxLength, 40);
            EXPECT_EQ(S.TextLineCount, 0);
            if (text.isNull()) return;
            S.TextLineCount = 1;
            S.TextLines = {QString(), text};
        };
    }
    // The writer answers these texts in turn (a null text closes it) and keeps the first line
    // it was opened with each time.
    void typeInTurn(QStringList texts) {
        presets_.clear();
        frameDialogs().showTextWriter = [this, texts]() mutable {
            presets_ << (S.TextLineCount > 0 ? S.TextLines[1] : QString());
            const QString text = texts.isEmpty() ? QString() : texts.takeFirst();
            if (text.isNull()) {
                S.TextLineCount = 0;
                return;
            }
            S.TextLineCount = 1;
            S.TextLines = {QString(), text};
        };
    }
    int writerCalls_ = 0;
    QStringList presets_;
};

TEST_F(ListChooserTest, ModeFourChoosesByArrowsAndEnter) {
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
            EXPECT_TRUE(c->button(104)->caption().isEmpty());
            EXPECT_TRUE(c->button(123)->isEnabled());
            EXPECT_TRUE(c->button(124)->isEnabled());
            EXPECT_EQ(c->defaultButton(), c->button(101));
            EXPECT_EQ(c->button(101)->backColour(), LightCyan);
            second = S.ListRows[2];
            EXPECT_TRUE(test::captionShows(snapshot(c, "list-chooser-folders"), c,
                                           "Programma «VELPO» - Scelta Cartella Disegni"));
        })
        .key(Qt::Key_Down)
        .enter()  // selects the row; the cursor jumps to OK
        .call([] {
            QuadroMostraLista* c = chooser();
            EXPECT_EQ(c->selectedRowButton(), 102);
            EXPECT_EQ(c->scanState().ScanPosition, 122);
            EXPECT_EQ(c->button(102)->backColour(), Yellow);
            EXPECT_EQ(c->button(122)->backColour(), LightCyan);
            EXPECT_EQ(c->button(101)->backColour(), Grey);
        })
        .enter()
        .call([&] {
            EXPECT_EQ(chooser(), nullptr);
            EXPECT_EQ(S.ChosenListItem, second);
        })
        .run();
}

TEST_F(ListChooserTest, ModeOneScansOverEveryButtonAndChoosesWithTheSelectSwitch) {
    S.OperatingMode = 1;
    auto s = script();
    s.call([] { openList(ListFontSizes, 0); })
        .call([] {
            QuadroMostraLista* c = chooser();
            ASSERT_TRUE(c);
            EXPECT_EQ(c->scanState().ScanRunning, 1);
            EXPECT_FALSE(c->button(123)->isEnabled());
            EXPECT_FALSE(c->button(124)->isEnabled());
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
            EXPECT_EQ(chooser()->firstShownRow(), 1);
        });
    for (int i = 0; i < 24; ++i) s.advance(1000);  // 124 -> 125 -> 100 ... 122
    s.call([] { EXPECT_EQ(chooser()->scanState().ScanPosition, 122); })
        .enter()
        .call([] {
            EXPECT_EQ(chooser(), nullptr);
            EXPECT_EQ(S.ChosenListItem, "10");
        })
        .run();
}

TEST_F(ListChooserTest, PagesOneEntryAtATimeAndTheSelectionBelongsToTheScreenRow) {
    S.OperatingMode = 3;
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
    addFolder(2, "Casa");
    const QStringList bitmapsBefore = QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList rootBefore = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    script()
        .call([] { openList(ListDrawingFolders, 2); })
        .call([this] {
            frameDialogs().showTextWriter = nullptr;  // no text writer: a beep
            const int beeps = beepCount();
            chooser()->Click(123);
            EXPECT_EQ(beepCount(), beeps + 1);

            typeInWriter(QString());  // closed without a name
            chooser()->Click(123);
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
            EXPECT_EQ(count(S.DrawingFoldersTable), 2);
            typeInWriter("Fiori");
            chooser()->Click(123);
            EXPECT_EQ(S.ListRowCount, 3);
            EXPECT_NE(rowButtonOf("Fiori"), 0);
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
            EXPECT_EQ(presets_, (QStringList{QString(), "../fuori"}));
            EXPECT_EQ(S.ListRowCount, 3);
            EXPECT_EQ(count(S.DrawingFoldersTable), 3);
            EXPECT_TRUE(systemMessages_.empty());
            chooser()->Click(125);
        })
        .run();
    EXPECT_TRUE(S.ChosenListItem.isEmpty());
    QStringList after = QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList expected = bitmapsBefore + QStringList{"Fiori"};
    after.sort();
    expected.sort();
    EXPECT_EQ(after, expected);
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), rootBefore);
}

TEST_F(ListChooserTest, NewFolderNamesLoseTheirOuterBlanksAndMustBeOneFileName) {
    struct Case {
        const char* typed;
        bool refused;
        const char* stored;  // the row's name and its directory
    };
    const Case cases[] = {
        {"  Fiori  ", false, "Fiori"}, {"Mare ", false, "Mare"}, {" casa", true, ""},  // the list holds Casa
        {"..", true, ""},   {".", true, ""},   {"A/B", true, ""},   {"A\\B", true, ""},   {" .. ", true, ""},
    };
    addFolder(2, "Casa");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int folders = count(S.DrawingFoldersTable);
        const QStringList rootBefore = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList bitmapsBefore = QDir(bitmaps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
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
            EXPECT_FALSE(QDir(bitmaps() + "/" + QString::fromUtf8(c.typed)).exists());
        }
    }
}

TEST_F(ListChooserTest, DeletingAFolderAsksTwiceAndTakesItsDrawingsAndDirectory) {
    namespace fs = std::filesystem;
    addFolder(2, "Animali");
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Gatto', 2)").arg(S.DrawingsTable));
    ActionArray actions;
    redim(actions, 2);
    writeActions(db(), S.DrawingActionsTable, "CodiceDisegno", 5, actions, 2);
    const fs::path dir = fs::path(bitmaps().toStdString()) / "Animali";
    fs::create_directories(dir / "vecchi");
    QFile(QString::fromStdString((dir / "Gatto.bmp").string())).open(QIODevice::WriteOnly);
    QFile(QString::fromStdString((dir / "vecchi" / "x.bmp").string())).open(QIODevice::WriteOnly);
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
            EXPECT_TRUE(S.MessageText.startsWith("ATTENZIONE!" + QString(CR) + "Conferma definitiva di cancellazione"));
        })
        .key(Qt::Key_Left)
        .enter()
        .call([] {
            EXPECT_EQ(messageBox(), nullptr);
            ASSERT_TRUE(chooser());
            EXPECT_EQ(S.ListRowCount, 1);
            EXPECT_EQ(chooser()->selectedRowButton(), 0);
            chooser()->Click(125);
        })
        .run();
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
                EXPECT_EQ(S.MessageKind, 1);
            })
            .enter()
            .call([&] {
                EXPECT_EQ(messageBox(), nullptr);  // no question follows
                ASSERT_TRUE(chooser());
                EXPECT_EQ(S.ListRowCount, 2);
                EXPECT_NE(rowButtonOf(c.name), 0);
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
    FillImageFileList();
    ASSERT_EQ(S.ListRowCount, 3);
    script()
        .call([] {
            auto* c = new QuadroMostraLista;
            c->AttivaQuadroMostraLista();
            c->showModal();
        })
        .call([] {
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
        ASSERT_TRUE(c.stored());
        // The list is built before the script: the picture search lets events run.
        S.ListKind = std::int16_t(c.kind);
        S.ListTitle = listTitle(c.kind);
        S.ListButtonFlags = {0, 0, 1, 0};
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
                chooser()->Click(124);
            })
            .call([&] {
                ASSERT_TRUE(messageBox());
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
            .enter()  // OK to the first question
            .call([&] {
                ASSERT_TRUE(messageBox());
                EXPECT_EQ(S.MessageText, c.second.join(CR));
                EXPECT_EQ(S.MessageKind, 2);
                EXPECT_EQ(S.MessageDefaultButton, 3);
            })
            .enter()  // Annulla to the second
            .call([&] {
                EXPECT_EQ(messageBox(), nullptr);
                ASSERT_TRUE(chooser());
                EXPECT_TRUE(c.stored());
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
        QTimer reader;
        reader.setInterval(0);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            QuadroMostraLista* w = chooser();
            if (!w || !w->isModal()) return;
            reader.stop();
            shown = true;
            newFolder = w->button(123)->isEnabled();
            remove = w->button(124)->isEnabled();
            w->Click(125);
        });
        reader.start();
        runEntryPoint([&] { openList(c.kind, c.subMode); });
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
            EXPECT_EQ(count(S.DrawingFoldersTable), 2);
            ASSERT_NE(rowButtonOf("Fiori"), 0);
            EXPECT_EQ(chooser()->button(rowButtonOf("Fiori"))->font().family(), "Lucida Console");
            chooser()->Click(125);
        })
        .run();
}

class CartelleTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        registerArchiveWindows();
    }
};

TEST_F(CartelleTest, CartelleChoosesTheActiveFolder) {
    openDatabases();
    S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali')").arg(S.DrawingFoldersTable));
    storeConfig("ModalitàFunzionamento", 4);
    resetProgramState();
    script().call([] { Main(); }).run();
    MenuGenerale* menu = findForm<MenuGenerale>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(S.ActiveFolderCode, 1);
    int downs = 0;
    script()
        .key(Qt::Key_Right)
        .enter()  // Cartelle
        .call([&] {
            ASSERT_TRUE(chooser());
            downs = rowButtonOf("Animali") - 101;
            for (int i = 0; i < downs; ++i) test::pressKey(Qt::Key_Down);
        })
        .enter()  // the row
        .enter()  // OK
        .call([&] {
            EXPECT_EQ(chooser(), nullptr);
            EXPECT_EQ(S.ActiveFolderCode, 2);
            EXPECT_EQ(S.ActiveFolderName, "Animali");
            EXPECT_EQ(menu->activeFolderCaption()->text(), "Animali   [ 0002 ] ");
        })
        .enter()  // Cartelle again, left without a choice
        .call([] {
            ASSERT_TRUE(chooser());
            chooser()->Click(125);
        })
        .call([&] {
            EXPECT_EQ(S.ActiveFolderCode, 2);
            EXPECT_EQ(menu->activeFolderCaption()->text(), "Animali   [ 0002 ] ");
        })
        .run();
}

TEST_F(CartelleTest, AFolderStoredWithOuterBlanksKeepsItsDirectoryForBitmaps) {
    openDatabases();
    S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, ' Mare ')").arg(S.DrawingFoldersTable));
    const QString dir = S.DataDrive + S.BitmapsFolder + "/ Mare ";
    ASSERT_TRUE(QDir().mkpath(dir));
    storeConfig("ModalitàFunzionamento", 4);
    resetProgramState();
    script().call([] { Main(); }).run();
    script()
        .call([] { test::pressKey(Qt::Key_Right); })
        .enter()  // Cartelle
        .call([] {
            ASSERT_TRUE(chooser());
            chooser()->Click(rowButtonOf("Mare"));
            chooser()->Click(122);
        })
        .run();
    EXPECT_EQ(S.ActiveFolderCode, 2);
    EXPECT_EQ(S.ActiveFolderName, " Mare ");
    S.ActiveDrawingName = "Onde";
    S.DrawingState = 2;
    S.ActionCount = 1;
    redim(S.ActionList, 1);
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_TRUE(SaveDrawing(picture));
    EXPECT_TRUE(QFile::exists(dir + "/Onde.bmp"));
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(CartelleTest, DeletingTheActiveFolderLeavesNoFolderActive) {
    openDatabases();
    S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali')").arg(S.DrawingFoldersTable));
    QFile file(activeFolderFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(" 2 \r\n");
    file.close();
    storeConfig("ModalitàFunzionamento", 4);
    resetProgramState();
    script().call([] { Main(); }).run();
    MenuGenerale* menu = findForm<MenuGenerale>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(S.ActiveFolderCode, 2);
    script()
        .key(Qt::Key_Right)
        .enter()  // Cartelle
        .call([] {
            ASSERT_TRUE(chooser());
            chooser()->Click(rowButtonOf("Animali"));
            chooser()->Click(124);
        })
        .key(Qt::Key_Left)
        .enter()  // OK to the first question
        .key(Qt::Key_Left)
        .enter()  // and to the second
        .call([] {
            EXPECT_EQ(S.ActiveFolderCode, 0);
            EXPECT_TRUE(S.ActiveFolderName.isEmpty());
            chooser()->Click(125);  // left without choosing another
        })
        .call([&] {
            EXPECT_EQ(chooser(), nullptr);
            EXPECT_EQ(S.ActiveFolderCode, 0);
            EXPECT_TRUE(menu->activeFolderCaption()->text().isEmpty());
            menu->Click(101);  // Disegno
        })
        .call([] {
            ASSERT_TRUE(findForm<QuadroMessaggi>());
            EXPECT_TRUE(S.MessageText.contains("Non esiste alcuna Cartella Attiva!"));
        })
        .enter()
        .call([&] { menu->Click(105); })  // Esci
        .run();
    EXPECT_TRUE(ended_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), " 0 \r\n");
}

TEST_F(ListChooserTest, DeletingTheLastDrawingKeepsItsBitmapAndBeepsOnTheEmptyList) {
    db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (5, 'Gatto', 1)").arg(S.DrawingsTable));
    const QString bitmap = bitmaps() + "/\u00B7Disegni Generale/Gatto.bmp";
    QFile(bitmap).open(QIODevice::WriteOnly);
    int beeps = 0;
    script()
        .call([] { openList(ListDrawings, 0); })
        .call([&] {
            ASSERT_EQ(S.ListRowCount, 1);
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
    EXPECT_TRUE(QFile::exists(bitmap));
}

TEST_F(ListChooserTest, NewFoldersTakeTheFirstFreeCodeAndAnExistingDirectoryIsKept) {
    addFolder(2, "A");
    addFolder(4, "B");
    ASSERT_TRUE(QDir().mkpath(bitmaps() + "/Fiori"));
    QFile(bitmaps() + "/Fiori/vecchio.bmp").open(QIODevice::WriteOnly);
    S.NewFolderName = "Fiori";
    CreateDrawingFolder();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CodiceCartella FROM \"%1\" WHERE NomeCartella = 'Fiori'").arg(S.DrawingFoldersTable)),
              3);
    EXPECT_TRUE(QFile::exists(bitmaps() + "/Fiori/vecchio.bmp"));
    S.NewFolderName = "Case";
    CreateObjectFolder();
    EXPECT_EQ(S.ObjectsDatabase->scalar(
                  QStringLiteral("SELECT CodiceCartellaObj FROM \"%1\" WHERE NomeCartellaObj = 'Case'").arg(S.ObjectFoldersTable)),
              2);
    EXPECT_FALSE(QDir(bitmaps() + "/Case").exists());
    EXPECT_TRUE(systemMessages_.empty());
}
