// The folders of the drawings and objects: one path component for a name, the directories they
// make and refuse, a directory that cannot be made, and what a removal touches.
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
#include "ArchiveFixture.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTimer>
#include <filesystem>

using namespace velpo;
using namespace velpo::test;
using velpo::test::StoreFixture;

namespace {




}  // namespace

// Tests of folder names, of the directories that folders get and refuse, and of what a removal
// leaves, built on StoreFixture.
class FolderCreationTest : public StoreFixture {
protected:
    // Path of the bitmaps directory, joined from the state's data drive and bitmaps folder name;
    // the tests below create, fill and delete entries under it.
    QString bitmaps() const { return S.DataDrive + S.BitmapsFolder; }
};

TEST_F(FolderCreationTest, OnePathComponentOnly) {
    // Empty, "." and "..", any slash or backslash and an embedded NUL are refused; names that only
    // contain or start with dots, such as "..." or ".casa", or " . " with its spaces, count as one
    // component.
    const std::pair<QString, bool> cases[] = {
        {"Casa", true},      {"", false},        {".", false},        {"..", false},       {"...", true},
        {" . ", true},       {".casa", true},    {"a/b", false},      {"/", false},        {"a\\b", false},
        {"\\", false},       {QString("a") + QChar(0) + "b", false}, {"\u00B7Disegni Generale", true},
    };
    for (const auto& [name, usable] : cases) {
        // The trace prints the name, so a failing case can be told from the others.
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(isSinglePathComponent(name), usable);
    }
    // The refusal text is six lines joined by CR and compared word for word; the message form
    // below must show this same text.
    EXPECT_EQ(unusableNameText(), QStringList({"ATTENZIONE!", "Il Nome scelto non può essere il nome di un File!",
                                               "Non può contenere i caratteri «/» e «\\»", "e non può essere «.» oppure «..».",
                                               "Si prega di cambiare il Nome scelto.", "Premere «OK» per proseguire!"})
                                      .join(CR));
}

TEST_F(FolderCreationTest, DirectoriesOfFoldersAndWhatIsRefused) {
    EXPECT_EQ(bitmapsFolderPath(), root() + "/Bitmaps");
    EXPECT_EQ(drawingFolderDirectory("Animali"), root() + "/Bitmaps/Animali");
    // failureOf gives the error the call raises as number and description; a name with a slash is
    // refused with 76 instead of being joined into a path.
    EXPECT_EQ(failureOf([] { drawingFolderDirectory("../x"); }),
              std::make_pair(76, QString("Il nome «../x» non può essere il nome di una directory.")));
    S.ActiveFolderName = "Animali";
    // Here the drawing name is the unusable part, so the message speaks of a file rather than a
    // directory.
    S.ActiveDrawingName = "a/b";
    EXPECT_EQ(failureOf([] { DrawingBitmapPath(); }),
              std::make_pair(76, QString("Il nome «a/b» non può essere il nome di un file.")));

    // An unusable name is refused with the message; a usable one passes without it.
    bool refused = true;
    // A usable name opens no message form, so the script needs no keypress and no QuadroMessaggi
    // is left.
    script().call([&] { refused = refuseUnusableName("Animali"); }).run();
    EXPECT_FALSE(refused);
    EXPECT_EQ(test::findForm<QuadroMessaggi>(), nullptr);
    // For ".." the message form opens with kind 1; the script's enter() closes it, and only then
    // does refuseUnusableName return, with true.
    script()
        .call([&] { refused = refuseUnusableName(".."); })
        .call([] {
            ASSERT_TRUE(test::findForm<QuadroMessaggi>());
            EXPECT_EQ(S.MessageText, unusableNameText());
            EXPECT_EQ(S.MessageKind, 1);
        })
        .enter()
        .run();
    EXPECT_TRUE(refused);
}

TEST_F(FolderCreationTest, ANewFolderWhoseDirectoryCannotBeMadeKeepsItsRowAndIsReported) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int error;
    };
    // A name the directory rules refuse, and a usable name whose parent bitmaps directory has been
    // deleted: both report 76 under section 2500, yet keep their row.
    const Case cases[] = {
        {"a/b", [] {}, 76},
        {"Fiori", [this] { QDir(bitmaps()).removeRecursively(); }, 76},
    };
    // Folder codes are expected to follow on from code 1: the first case's row gets 2, the second
    // 3, matched through ++code.
    int code = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        systemMessages_.clear();
        // For Fiori this deletes the whole bitmaps directory, which stays gone after the loop.
        c.prepare();
        S.NewFolderName = c.name;
        CreateDrawingFolder();
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_EQ(systemMessages_[0].text, QStringLiteral("ERRORE: Assenza di una Directory necessaria sul DISCO in USO! (%1/2500)")
                                               .arg(c.error));
        EXPECT_EQ(count(drawings(), S.DrawingFoldersTable, "WHERE CodiceCartella = ? AND NomeCartella = ?",
                        {++code, QString::fromUtf8(c.name)}),
                  1);
    }
    // Creating a folder does not make the missing bitmaps directory again.
    EXPECT_FALSE(QDir(bitmaps()).exists());

    systemMessages_.clear();
    // With the objects database closed, the object folder reports 3420 under section 3100 with the
    // database's "not open" text.
    S.ObjectsDatabase->close();
    S.NewFolderName = "Case";
    CreateObjectFolder();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 3100, "Il database non \u00E8 aperto."));
    // The same for drawing folders, under their section 2500.
    S.DrawingsDatabase->close();
    systemMessages_.clear();
    CreateDrawingFolder();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2500, "Il database non \u00E8 aperto."));
}

TEST_F(FolderCreationTest, RemovingADirectoryTouchesOnlyWhatIsItsOwn) {
    namespace fs = std::filesystem;
    // Builds a real directory with a file, a link to a directory outside the bitmaps folder and,
    // inside the real one, a link to outside/dentro.
    const fs::path b(bitmaps().toStdString());
    const fs::path outside = fs::path(root().toStdString()) / "fuori";
    fs::create_directories(outside / "dentro");
    fs::create_directories(b / "Vera");
    // Opening a QFile for writing creates the empty file; its destructor closes it.
    QFile(QString::fromStdString((b / "Vera" / "x.bmp").string())).open(QIODevice::WriteOnly);
    fs::create_directory_symlink(outside, b / "Collegata");
    fs::create_directory_symlink(outside / "dentro", b / "Vera" / "collegamento");
    QFile(bitmaps() + "/unfile").open(QIODevice::WriteOnly);

    RemoveDrawingFolderDirectory("..");  // not one component: nothing
    RemoveDrawingFolderDirectory("Mancante");
    RemoveDrawingFolderDirectory("unfile");  // a file, not a directory
    RemoveDrawingFolderDirectory("\u00B7Media");  // the media folder lives beside the folders
    EXPECT_TRUE(fs::exists(b / "unfile"));
    // The media folder's sample picture is still there, so the "·Media" removal touched nothing.
    EXPECT_TRUE(QFile::exists(S.DataDrive + S.MediaFolder + "/Sole.jpg"));
    EXPECT_TRUE(fs::exists(b));

    RemoveDrawingFolderDirectory("Collegata");  // the link goes, what it points to stays
    // symlink_status looks at the link itself, so this checks that the link entry is gone, not its
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(b / "Collegata")));
    EXPECT_TRUE(fs::exists(outside / "dentro"));

    RemoveDrawingFolderDirectory("Vera");
    EXPECT_FALSE(fs::exists(b / "Vera"));
    // dentro survives, so removing Vera did not follow the link inside it.
    EXPECT_TRUE(fs::exists(outside / "dentro"));
    EXPECT_TRUE(systemMessages_.empty());
}
