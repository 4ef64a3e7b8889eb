// A full disk is reported as error 61, "TROPPO PIENO", whichever write meets it: a row of the
// drawings database (a drawing saved, a folder made), a file (a drawing's bitmap, the
// active-folder file that Esci writes) or a new directory; and what was stored before stays as
// it was. The writes are real: a small file system of its own (tmpfs) is mounted over the folder
// in question and filled to the brim. Mounting needs a user and mount namespace of the tests'
// own, which velpo_disk_full_tests gives them (ctest -R DiskFull); run any other way they skip.
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/QuadroMostraLista.h"
#include "archive/Saving.h"
#include "frame/DialogRegistry.h"
#include "frame/Installation.h"
#include "frame/MenuGenerale.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::SmallDisks;

namespace {

QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class DiskFull : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!SmallDisks::available()) GTEST_SKIP() << SmallDisks::unavailableReason();
    }
    void TearDown() override {
        AppFixture::TearDown();  // the databases are closed first
        disks_.unmountAll();
    }
    // The one message shown since the last look: the error report of a full disk.
    void expectDiskFullReport(int section) { velpo::test::expectDiskFullReport(systemMessages_, section); }
    Database& drawings() { return *S.DrawingsDatabase; }
    int rows(const QString& table, const QString& where, const QVariantList& p) {
        return drawings().scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(table, where), p).toInt();
    }

    const InstallationSettings folders_;
    // Small file systems over folders of the installation root, made before the installation
    // fills them.
    SmallDisks disks_{root()};
};

TEST_F(DiskFull, ASaveIsReportedAsDiskFullAndTheStoredDrawingStaysWhole) {
    ASSERT_NO_FATAL_FAILURE(disks_.mount(folders_.dataFolder, "size=2m"));
    ASSERT_NO_FATAL_FAILURE(disks_.mount(folders_.bitmapsFolder, "size=2m"));
    installWithTheGeneralFolderActive();
    // Prato, saved while there is room.
    S.DrawingState = 2;
    S.SaveAsNewFlag = 0;
    S.ActiveDrawingName = "Prato";
    S.ActionList = test::lines(3);
    S.ActionCount = 3;
    ASSERT_TRUE(SaveDrawing(test::solidPicture(Qt::green)));
    const std::int32_t prato = S.ActiveDrawingCode;
    const QString pratoBitmap = DrawingBitmapPath();
    const QByteArray pratoPicture = fileContent(pratoBitmap);
    ASSERT_FALSE(pratoPicture.isEmpty());

    struct Case {
        const char* what;
        QString fullFolder;
        int section;
        bool rowsStored;  // the full disk is met only by the bitmap, after the rows
    };
    const Case cases[] = {
        {"the database's disk", folders_.dataFolder, 2000, false},
        {"the bitmaps' disk", folders_.bitmapsFolder, 2010, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(disks_.fillUp(c.fullFolder));
        systemMessages_.clear();
        // A new drawing.
        S.DrawingState = 2;
        S.ActiveDrawingCode = 0;
        S.ActiveDrawingName = "Casa";
        S.ActionList = test::lines(2);
        S.ActionCount = 2;
        EXPECT_FALSE(SaveDrawing(test::solidPicture(Qt::red)));
        expectDiskFullReport(c.section);
        EXPECT_EQ(rows(S.DrawingsTable, "WHERE NomeDisegno = ?", {"Casa"}), c.rowsStored ? 1 : 0);
        EXPECT_EQ(S.DrawingState, 2);  // still new
        EXPECT_FALSE(QFile::exists(DrawingBitmapPath()));
        // Prato saved again, with one line.
        S.DrawingState = 1;
        S.ActiveDrawingCode = prato;
        S.ActiveDrawingName = "Prato";
        S.ActionList = test::lines(1);
        S.ActionCount = 1;
        EXPECT_FALSE(SaveDrawing(test::solidPicture(Qt::red)));
        expectDiskFullReport(c.section);
        // Nothing stored before is lost: the old rows stay where the rows could not be written,
        // and the old bitmap stays whole either way.
        const ActionArray stored = readActions(drawings(), S.DrawingActionsTable, "CodiceDisegno", prato);
        ASSERT_EQ(stored.size(), std::size_t(c.rowsStored ? 2 : 4));
        EXPECT_EQ(stored.back().YFine, c.rowsStored ? 1000 : 3000);
        EXPECT_EQ(fileContent(pratoBitmap), pratoPicture);
        disks_.emptyOut(c.fullFolder);
        drawings().exec(QStringLiteral("DELETE FROM \"%1\" WHERE NomeDisegno = 'Casa'").arg(S.DrawingsTable));
    }
}

TEST_F(DiskFull, EsciIsReportedAsDiskFullAndTheProgramStaysOpenWithTheFileAsItWas) {
    ASSERT_NO_FATAL_FAILURE(disks_.mount(folders_.stateFolder, "size=64k"));
    install();
    openDatabases();
    const QString file = root() + folders_.stateFolder + "/CartellaVelpo.Crt";
    const QByteArray before = fileContent(file);
    ASSERT_EQ(before, QByteArray(" 1 \r\n"));
    drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (7, 'Animali')").arg(S.DrawingFoldersTable));
    S.ActiveFolderCode = 7;
    S.ActiveFolderName = "Animali";
    useSwitches({.mode = 1, .select = 1, .latencyMs = 1000});
    const auto esci = [this] {
        auto s = script();
        s.call([] { static_cast<MenuGenerale*>(openMainMenu())->showFullScreenFixed(); })
            .advance(4000)
            .call([] { ASSERT_EQ(findForm<MenuGenerale>()->scanState().ScanPosition, 105); })
            .enter()
            .run();
    };
    ASSERT_NO_FATAL_FAILURE(disks_.fillUp(folders_.stateFolder));
    esci();
    expectDiskFullReport(2400);
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(S.DrawingsDatabase->isOpen());
    EXPECT_TRUE(S.ConfigDatabase->isOpen());
    ASSERT_TRUE(findForm<MenuGenerale>());
    EXPECT_EQ(findForm<MenuGenerale>()->scanState().ScanRunning, 1);
    EXPECT_EQ(fileContent(file), before);
    // With room made on the disk, Esci goes through.
    disks_.emptyOut(folders_.stateFolder);
    Form::unloadAll();
    esci();
    EXPECT_TRUE(ended_);
    EXPECT_TRUE(systemMessages_.empty());
    EXPECT_EQ(fileContent(file), QByteArray(" 7 \r\n"));
}

TEST_F(DiskFull, ANewFolderIsReportedAsDiskFullAndTheFoldersStayAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(disks_.mount(folders_.dataFolder, "size=2m"));
    ASSERT_NO_FATAL_FAILURE(disks_.mount(folders_.bitmapsFolder, "size=2m,nr_inodes=64"));
    install();
    openDatabases();
    registerArchiveWindows();
    useSwitches({.mode = 4, .select = 1, .latencyMs = 1000});
    struct Case {
        const char* what;
        QString name;
        QString fullFolder;
        bool noFileSlots;  // full of files rather than of data
        bool rowStored;    // the row is stored before the directory is made
    };
    const Case cases[] = {
        {"the database's disk", "Animali", folders_.dataFolder, false, false},
        {"no room for a directory", "Casa", folders_.bitmapsFolder, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.noFileSlots ? disks_.takeEveryInode(c.fullFolder) : disks_.fillUp(c.fullFolder));
        systemMessages_.clear();
        frameDialogs().showTextWriter = [name = c.name] {
            S.TextLineCount = 1;
            S.TextLines = {QString(), name};
        };
        const int foldersBefore = rows(S.DrawingFoldersTable, {}, {});
        script()
            .call([] {
                S.ListKind = ListDrawingFolders;
                S.ListSubMode = 2;
                ShowChoiceList();
            })
            .call([&] {
                auto* chooser = findForm<QuadroMostraLista>();
                ASSERT_TRUE(chooser);
                chooser->Click(QuadroMostraLista::NewFolderButton);
                expectDiskFullReport(2500);
                // The list shows the folders as they are stored.
                ASSERT_EQ(findForm<QuadroMostraLista>(), chooser);
                EXPECT_EQ(S.ListRowCount, foldersBefore + (c.rowStored ? 1 : 0));
                chooser->Click(QuadroMostraLista::ExitButton);
            })
            .run();
        EXPECT_EQ(rows(S.DrawingFoldersTable, "WHERE NomeCartella = ?", {c.name}), c.rowStored ? 1 : 0);
        EXPECT_FALSE(QDir(root() + folders_.bitmapsFolder + "/" + c.name).exists());
        EXPECT_TRUE(QDir(root() + folders_.bitmapsFolder + "/\u00B7Disegni Generale").exists());
        disks_.emptyOut(c.fullFolder);
    }
}
