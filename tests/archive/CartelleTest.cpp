// Cartelle: the main menu's choice of the active folder through the list chooser, the folder's
// directory for bitmaps, and deleting the active folder.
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
using velpo::test::rowButtonOf;

// Each test runs the base fixture's setup, then install() and registerArchiveWindows(), in that
// order, before it touches the databases or the menu.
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
    // Folder 2 joins the folder table, so the chooser lists it beside the general folder 1.
    S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali')").arg(S.DrawingFoldersTable));
    storeConfig("ModalitàFunzionamento", 4);
    resetProgramState();
    script().call([] { Main(); }).run();
    MenuGenerale* menu = findForm<MenuGenerale>();
    ASSERT_TRUE(menu);
    // With no choice made yet, start-up leaves folder 1 active.
    EXPECT_EQ(S.ActiveFolderCode, 1);
    int downs = 0;
    script()
        .key(Qt::Key_Right)
        .enter()  // Cartelle
        .call([&] {
            ASSERT_TRUE(chooser());
            // rowButtonOf gives Animali's row button, and its distance from 101 is used as the
            // number of Down presses that move from the first row to it; for example, button 103
            // needs two.
            downs = rowButtonOf("Animali") - 101;
            for (int i = 0; i < downs; ++i) test::pressKey(Qt::Key_Down);
        })
        .enter()  // the row
        .enter()  // OK
        .call([&] {
            EXPECT_EQ(chooser(), nullptr);
            EXPECT_EQ(S.ActiveFolderCode, 2);
            EXPECT_EQ(S.ActiveFolderName, "Animali");
            // The caption is the name, three blanks, the code padded to four digits in brackets,
            // and a trailing blank.
            EXPECT_EQ(menu->activeFolderCaption()->text(), "Animali   [ 0002 ] ");
        })
        .enter()  // Cartelle again, left without a choice
        .call([] {
            ASSERT_TRUE(chooser());
            // Button 125 closes the chooser without a choice, so the checks below find folder 2
            // and its caption unchanged.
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
    // The directory keeps the stored name's outer blanks, and the bitmap is expected in that same
    // path.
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
            // The row is looked up as Mare, without its blanks; button 122 then ends the choice,
            // and the checks below show that the blanks survive in ActiveFolderName.
            chooser()->Click(rowButtonOf("Mare"));
            chooser()->Click(122);
        })
        .run();
    EXPECT_EQ(S.ActiveFolderCode, 2);
    EXPECT_EQ(S.ActiveFolderName, " Mare ");
    // A named drawing with one action is set up by hand for SaveDrawing, which must write Onde.bmp
    // into the directory with the blanks and report no message.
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
    // The stored active-folder file names folder 2, written as a blank, the code, a blank and
    // CRLF, so start-up makes that folder active.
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
            // Button 124 on the selected row starts the deletion, which is answered by the two
            // confirmations below, each reached with Left and then Enter.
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
            // Disegno then shows a message window saying that no active folder exists; Enter
            // closes it before Esci ends the program.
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
    // The stored file is rewritten in the same form with code 0, the value that means no folder is
    // active.
    EXPECT_EQ(file.readAll(), " 0 \r\n");
}
