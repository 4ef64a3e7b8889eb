// What each command of the list chooser leaves behind that its window does not show: the beep,
// whether the scan goes on by itself in the automatic modes, and whether the window was
// prepared again (selection cleared, cursor back on the first row).
#include "archive/ChoiceLists.h"
#include "archive/QuadroMostraLista.h"
#include "frame/DialogRegistry.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "ListChooserFixture.h"
#include "support/AppFixture.h"

#include <QFile>

using namespace velpo;
using velpo::test::chooser;
using velpo::test::findForm;
using velpo::test::ListChooserFixture;
using velpo::test::rowButtonOf;

// Fixture for the command tests; its only addition to the base fixture is the name of the active
// drawing folder.
class ListChooserCommandsTest : public ListChooserFixture {
protected:
    void SetUp() override {
        ListChooserFixture::SetUp();
        // Set after the base fixture's own setup; the name is the system folder row that the case
        // deleting the system folder selects and expects refused.
        S.ActiveFolderName = QStringLiteral("\u00B7Disegni Generale");
    }
};

// Runs every case twice, in modes 1 and 3, each time on a drawing-folder list holding only the
// system folder and Animali. The case's row is clicked, the scan stopped and the beep count read,
// then the command button is clicked and any messages are answered by keys. The last step checks
// that no message is left open, the beeps added since the count was read, whether the scan runs
// again and whether the window was prepared.
TEST_F(ListChooserCommandsTest, EachCommandBeepsPreparesAndScansOnAsItShould) {
    struct Case {
        const char* what;
        const char* row;     // the row selected first, by name; empty: none
        int button;
        bool writer;         // a text writer is there
        const char* typed;   // what it answers
        std::vector<int> keys;  // the answers to the messages, in turn
        int beeps;           // the chooser's own and one for each message as it opens
        bool prepared;       // the window prepared again
        bool scansOnInModeOne;
    };
    // Worked example, "new folder, a name taken": ANIMALI differs from the existing Animali only
    // in letter case and is refused with a message. Return closes it, so the message's beep plus
    // the chooser's own make 2, and the window is still prepared. In "delete, Annulla to the first
    // question" the only beep is the question's, and it is the one case whose scan does not go on
    // in mode 1.
    const Case cases[] = {
        {"up on the first row", "", 100, true, "", {}, 1, false, true},
        {"down on a short list", "", 121, true, "", {}, 1, false, true},
        {"OK without a selection", "", 122, true, "", {}, 1, false, true},
        {"new folder without a writer", "Animali", 123, false, "", {}, 1, false, true},
        {"new folder, a blank name", "Animali", 123, true, "  ", {}, 0, true, true},
        {"new folder made", "Animali", 123, true, "Fiori", {}, 0, true, true},
        {"new folder, a name taken", "Animali", 123, true, "ANIMALI", {Qt::Key_Return}, 2, true, true},
        {"delete without a selection", "", 124, true, "", {}, 1, false, true},
        {"delete the system folder", "\u00B7Disegni Generale", 124, true, "", {Qt::Key_Return}, 2, false, true},
        {"delete, Annulla to the first question", "Animali", 124, true, "", {Qt::Key_Return}, 1, false, false},
        {"delete, Annulla to the second question", "Animali", 124, true, "", {Qt::Key_Left, Qt::Key_Return, Qt::Key_Return}, 2,
         false, true},
        {"delete done", "Animali", 124, true, "", {Qt::Key_Left, Qt::Key_Return, Qt::Key_Left, Qt::Key_Return}, 2, true, true},
    };
    // Mode 1 is the only mode where the scan is expected to restart (checked below); mode 3 checks
    // the same beeps and preparation with the scan staying off.
    for (int mode : {1, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ": " << c.what);
            // The table is reset on each pass: rows above code 1 are dropped and Animali is put
            // back as code 2, so a folder made or deleted by an earlier case does not change the
            // next one.
            db().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartella > 1").arg(S.DrawingFoldersTable));
            db().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali')").arg(S.DrawingFoldersTable));
            const QString typed = QString::fromUtf8(c.typed);
            if (c.writer) {
                frameDialogs().showTextWriter = [typed] {
                    S.TextLineCount = 1;
                    S.TextLines = {QString(), typed};
                };
            } else {
                frameDialogs().showTextWriter = nullptr;
            }
            const QString row = QString::fromUtf8(c.row);
            int beeps = 0, selected = 0;
            S.OperatingMode = 4;  // opened and answered by arrows; the mode is set for the command's end
            auto s = script();
            s.call([] {
                S.ListKind = ListDrawingFolders;
                S.ListSubMode = 2;
                ShowChoiceList();
            });
            // The beep count is read after the selecting click and StopScanning, so only the
            // command's own beeps are counted. When there are no messages to answer, the tested
            // mode is set here, just before the command button.
            s.call([&, mode] {
                QuadroMostraLista* w = chooser();
                ASSERT_TRUE(w);
                if (!row.isEmpty()) {
                    selected = rowButtonOf(row);
                    ASSERT_NE(selected, 0);
                    w->Click(selected);
                }
                w->StopScanning();
                beeps = beepCount();
                if (c.keys.empty()) S.OperatingMode = std::int16_t(mode);
                w->Click(c.button);
            });
            // The tested mode is queued just before the last key, so the earlier answers are given
            // in mode 4 and only the command's final step runs under mode 1 or 3. For "delete
            // done" that is just before the second Return.
            for (std::size_t i = 0; i < c.keys.size(); ++i) {
                if (i + 1 == c.keys.size()) s.call([mode] { S.OperatingMode = std::int16_t(mode); });
                s.key(c.keys[i]);
            }
            s.call([&, mode] {
                QuadroMostraLista* w = chooser();
                ASSERT_TRUE(w);
                EXPECT_EQ(findForm<QuadroMessaggi>(), nullptr);
                EXPECT_EQ(beepCount(), beeps + c.beeps);
                // In mode 3 the scan is expected to be off in every case; in mode 1 it runs again
                // unless the case says otherwise.
                EXPECT_EQ(w->scanState().ScanRunning, mode == 1 && c.scansOnInModeOne ? 1 : 0);
                // A prepared window has no selection and the cursor on the first row; otherwise
                // the selection is still the clicked row, or 0 when none was clicked.
                if (c.prepared) {
                    EXPECT_EQ(w->selectedRowButton(), 0);
                    EXPECT_EQ(w->scanState().ScanPosition, QuadroMostraLista::FirstRow);
                } else {
                    EXPECT_EQ(w->selectedRowButton(), selected);
                }
                // Mode 4 and a stopped scan are restored before Exit closes the chooser.
                S.OperatingMode = 4;
                w->StopScanning();
                w->Click(QuadroMostraLista::ExitButton);
            });
            s.run();
            // No error report from any command, counted over the whole script.
            EXPECT_TRUE(systemMessages_.empty());
        }
    }
}

// The text file list is filled straight from the media folder, which holds two .rtf files;
// Auguri.rtf is deleted through the chooser and both questions are confirmed.
TEST_F(ListChooserCommandsTest, DeletingATextFileShowsTheTextFilesLeft) {
    const QString media = S.DataDrive + S.MediaFolder;
    S.ListKind = ListTextFiles;
    S.ListSubMode = 0;
    S.ListTitle = listTitle(ListTextFiles);
    S.ListButtonFlags = {0, 0, 1, 0};
    FillTextFileList();
    ASSERT_EQ(S.ListRowCount, 2);
    const int row = rowButtonOf("Auguri.rtf");
    ASSERT_NE(row, 0);
    auto s = script();
    s.call([] {
        auto* w = new QuadroMostraLista;
        w->AttivaQuadroMostraLista();
        w->showModal();
    });
    s.call([row] {
        chooser()->Click(row);
        chooser()->Click(QuadroMostraLista::DeleteButton);
    });
    // Return alone answers Annulla, as in the first test's cases, so Left before each Return picks
    // the other answer and confirms both questions.
    s.key(Qt::Key_Left).enter().key(Qt::Key_Left).enter();
    for (int i = 0; i < 10; ++i) s.call([] {});  // steps played by the search's passes
    s.call([] {
        ASSERT_TRUE(chooser());
        EXPECT_EQ(S.ListKind, ListTextFiles);
        ASSERT_EQ(S.ListRowCount, 1);
        // The file left becomes entry 1 of the refilled list and shows on the first row button;
        // the second row button is blank.
        EXPECT_EQ(S.ListRows[1], listEntry(ListTextFiles, "Filastrocca.rtf", 1));
        EXPECT_EQ(chooser()->button(101)->caption(), S.ListRows[1]);
        EXPECT_EQ(chooser()->button(102)->caption(), QString());
        chooser()->Click(QuadroMostraLista::ExitButton);
    });
    s.run();
    // The selected file is gone from disk, and only that one.
    EXPECT_FALSE(QFile::exists(media + "/Auguri.rtf"));
    EXPECT_TRUE(QFile::exists(media + "/Filastrocca.rtf"));
    EXPECT_TRUE(systemMessages_.empty());
}

// On a list with no rows, each of up, down, first row, last row, OK and delete beeps once. None of
// them changes the page, which stays at row 1, or the selection, and the chooser stays open.
TEST_F(ListChooserCommandsTest, AnEmptyListKeepsItsFirstRowAndEveryButtonOnItBeeps) {
    script()
        .call([] {
            S.ListKind = ListDrawings;
            S.ListSubMode = 0;
            ShowChoiceList();
        })
        .call([] {
            QuadroMostraLista* w = chooser();
            ASSERT_TRUE(w);
            ASSERT_EQ(S.ListRowCount, 0);
            EXPECT_EQ(w->firstShownRow(), 1);
            for (int button : {100, 121, 101, 120, 122, 124}) {
                SCOPED_TRACE(button);
                const int beeps = beepCount();
                w->Click(button);
                EXPECT_EQ(beepCount(), beeps + 1);
                EXPECT_EQ(w->firstShownRow(), 1);
                EXPECT_EQ(w->selectedRowButton(), 0);
                EXPECT_EQ(chooser(), w);
            }
            w->Click(QuadroMostraLista::ExitButton);
        })
        .run();
}

TEST_F(ListChooserCommandsTest, ANameIsTakenOnlyFromTheFirstLineTheWriterCounts) {
    struct Case {
        const char* what;
        int count;           // TextLineCount as the writer leaves it
        QStringList lines;   // TextLines as it leaves them
        const char* made;    // the folder made; empty: none
    };
    const Case cases[] = {
        {"no line counted", 0, {QString(), "Fiori"}, ""},
        {"a line counted that is not there", 1, {QString()}, ""},
        {"two lines: the first is the name", 2, {QString(), "Fiori", "Prati"}, "Fiori"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartella > 1").arg(S.DrawingFoldersTable));
        frameDialogs().showTextWriter = [&c] {
            S.TextLineCount = std::int16_t(c.count);
            S.TextLines = std::vector<QString>(c.lines.begin(), c.lines.end());
        };
        script()
            .call([] {
                S.ListKind = ListDrawingFolders;
                S.ListSubMode = 2;
                ShowChoiceList();
            })
            .call([&c] {
                const int beeps = beepCount();
                chooser()->Click(QuadroMostraLista::NewFolderButton);
                // The new folder command adds no beep in any of these cases, whether a folder is
                // made or not.
                EXPECT_EQ(beepCount(), beeps);
                const QString made = QString::fromUtf8(c.made);
                EXPECT_EQ(S.ListRowCount, made.isEmpty() ? 1 : 2);
                // The new folder is the first row, before the system folder.
                if (!made.isEmpty()) {
                    EXPECT_EQ(rowButtonOf(made), 101);
                }
                chooser()->Click(QuadroMostraLista::ExitButton);
            })
            .run();
        // c.made[0] is non-zero only when a name was expected: the system folder plus Fiori makes
        // 2 rows, otherwise the system folder is alone.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(S.DrawingFoldersTable)).toInt(),
                  c.made[0] ? 2 : 1);
        EXPECT_TRUE(systemMessages_.empty());
    }
}

// Each late click goes to a chooser that Exit has already unloaded; the last of them is row button
// FirstRow + 5. None of them beeps, restarts the scan or leaves a choice.
TEST_F(ListChooserCommandsTest, AClickThatArrivesAfterTheExitDoesNothing) {
    for (int late : {QuadroMostraLista::UpButton, QuadroMostraLista::DownButton, QuadroMostraLista::OkButton,
                     QuadroMostraLista::DeleteButton, QuadroMostraLista::FirstRow + 5}) {
        SCOPED_TRACE(late);
        // Mode 1 is the mode where commands restart the scan, so ScanRunning staying 0 shows that
        // the late click restarted nothing.
        S.OperatingMode = 1;
        script()
            .call([] {
                S.ListKind = ListDrawingFolders;
                S.ListSubMode = 2;
                ShowChoiceList();
            })
            .call([late] {
                QuadroMostraLista* w = chooser();
                ASSERT_TRUE(w);
                w->Click(QuadroMostraLista::ExitButton);
                ASSERT_TRUE(w->isUnloaded());
                const int beeps = beepCount();
                w->Click(late);
                EXPECT_EQ(beepCount(), beeps);
                EXPECT_EQ(w->scanState().ScanRunning, 0);
                EXPECT_TRUE(S.ChosenListItem.isEmpty());
            })
            .run();
        // Once the script is done, no chooser is found.
        EXPECT_EQ(chooser(), nullptr);
        EXPECT_TRUE(systemMessages_.empty());
    }
}

// A row numbered 1 in objects, pictures or text files gets the usual delete question (message kind
// 2) and is not refused the way a folder list's system row is. Enter answers Annulla, so nothing
// is deleted.
TEST_F(ListChooserCommandsTest, OnlyFolderListsHaveASystemRowThatCannotBeDeleted) {
    // Object Tetto is given code 1 in object folder 1, the folder the object list is then set to
    // show.
    S.ObjectsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (1, 'Tetto', 1)").arg(S.ObjectsTable));
    S.ObjectFolderCode = 1;
    struct Case {
        int kind;
        const char* row;  // numbered 1
        const char* question;
    };
    const Case cases[] = {
        {ListObjects, "Tetto", "ELIMINARE l'Oggetto selezionato?"},
        {ListPictures, "Albero.jpg", "ELIMINARE il File Immagine selezionato?"},
        {ListTextFiles, "Auguri.rtf", "ELIMINARE il File di Testo selezionato?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        S.ListKind = std::int16_t(c.kind);
        S.ListSubMode = 0;
        S.ListTitle = listTitle(c.kind);
        S.ListButtonFlags = {0, 0, 1, 0};
        FillListOfKind();
        const int row = rowButtonOf(QString::fromUtf8(c.row));
        ASSERT_NE(row, 0);
        // Row button 101 holds ListRows[1], so the button index minus 100 is the entry's index;
        // the assert checks that the selected entry carries number 1.
        ASSERT_EQ(listEntryParts(S.ListRows[std::size_t(row - 100)]).number, 1);
        script()
            .call([] {
                auto* w = new QuadroMostraLista;
                w->AttivaQuadroMostraLista();
                w->showModal();
            })
            .call([row] {
                chooser()->Click(row);
                chooser()->Click(QuadroMostraLista::DeleteButton);
            })
            .call([&c] {
                ASSERT_TRUE(findForm<QuadroMessaggi>());
                EXPECT_TRUE(S.MessageText.startsWith(QString::fromUtf8(c.question))) << S.MessageText.toStdString();
                EXPECT_EQ(S.MessageKind, 2);
            })
            .enter()  // Annulla
            .call([] { chooser()->Click(QuadroMostraLista::ExitButton); })
            .run();
    }
}
