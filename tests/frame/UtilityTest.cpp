#include "platform/Error.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "support/AppFixture.h"

#include <QFile>
#include <filesystem>
#include <fstream>

using namespace velpo;
using velpo::test::AppFixture;

namespace {
const QString CR = QString(QChar(13));
}

TEST(SplitTextLines, Table) {
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {QString(), {}},
        {"abc", {"abc"}},
        {"abc" + CR, {"abc" + CR}},
        {"abc" + CR + "  ", {"abc" + CR}},
        {CR + CR, {CR, CR}},
        {"a" + CR + "\nb", {"a" + CR, "\nb"}},  // a line feed begins the next line
        {"   ", {}},
        {"\t", {"\t"}},
    };
    for (const Case& c : cases) {
        resetProgramState();
        S.TextToSplit = c.text;
        SplitTextLines();
        ASSERT_EQ(S.SplitLineCount, c.lines.size()) << c.text.toStdString();
        ASSERT_EQ(S.SplitLines.size(), std::size_t(c.lines.size() + 1));
        for (int i = 0; i < c.lines.size(); ++i) EXPECT_EQ(S.SplitLines[i + 1], c.lines[i]);
    }
}

TEST(SplitTextLines, CarriageReturnBeyondSixteenBitsOverflows) {
    resetProgramState();
    S.TextToSplit = QString(32766, 'x') + CR;
    EXPECT_THROW(SplitTextLines(), VbError);
    S.TextToSplit = QString(32765, 'x') + CR + QString(40000, 'y');  // a long tail is accepted
    SplitTextLines();
    EXPECT_EQ(S.SplitLineCount, 2);
}

TEST(NormalizeText, Table) {
    const std::pair<QString, QString> cases[] = {
        {"  Casa   mia  ", "Casa mia"},
        {"", ""},
        {"     ", ""},
        {"a " + CR + " b", "a  b"},  // blanks collapse before line breaks go
        {"a\tb", "a\tb"},
        {"\tx ", "\tx"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeText(in), out) << in.toStdString();
}

class SearchFilesTest : public AppFixture {};

TEST_F(SearchFilesTest, SubstringMatchOncePerExtensionWithoutCase) {
    namespace fs = std::filesystem;
    for (const char* n : {"FOTO.JPG", "a.bmp.jpg", "note.txt", "x.jpg.txt"}) std::ofstream(dir_ / n) << "x";
    fs::create_directory(dir_ / "sub");
    std::ofstream(dir_ / "sub" / "deep.jpg") << "x";
    S.SearchFolder = root();
    S.SearchExtensions = {"", ".jpg", ".bmp"};
    S.SearchSubfolders = 0;
    SearchFiles();
    QStringList names;
    for (int i = 1; i <= S.FoundFileCount; ++i) names << S.FoundFiles[i].mid(root().size() + 1);
    EXPECT_EQ(names, (QStringList{"a.bmp.jpg", "a.bmp.jpg", "FOTO.JPG", "x.jpg.txt"}));

    S.SearchSubfolders = 1;
    SearchFiles();
    EXPECT_EQ(S.FoundFileCount, 5);
    EXPECT_EQ(S.FoundFiles[5], root() + "/sub/deep.jpg");
    EXPECT_EQ(S.ErrorSection, 7190);
}

TEST_F(SearchFilesTest, MissingFolderIsReportedWithSection7100AndGivesNothing) {
    S.SearchFolder = root() + "/missing";
    S.SearchExtensions = {"", ".rtf"};
    SearchFiles();
    EXPECT_EQ(S.FoundFileCount, 0);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("(76/7100)")) << systemMessages_[0].text.toStdString();
}

TEST_F(SearchFilesTest, FileAndFolderTestsTellThemApart) {
    std::ofstream(dir_ / "f.txt") << "x";
    EXPECT_TRUE(FileExists(root() + "/f.txt"));
    EXPECT_FALSE(FolderExists(root() + "/f.txt"));
    EXPECT_TRUE(FolderExists(root()));
    EXPECT_FALSE(FileExists(root()));
    EXPECT_FALSE(FileExists(root() + "/none"));
    EXPECT_FALSE(FileExists(QString()));
}
