// The shared helpers at their limits: the longest text a name may have, the extensions a search
// takes (from the first one on) and a search that finds less than the last one.
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/Error.h"
#include "support/AppFixture.h"

#include <filesystem>
#include <fstream>

using namespace velpo;

class UtilityLimitsTest : public velpo::test::AppFixture {};

TEST_F(UtilityLimitsTest, ANameOfUpTo32766CharactersIsNormalised) {
    EXPECT_EQ(NormalizeText(QString(32766, 'a')).size(), 32766);
    EXPECT_EQ(NormalizeText(" " + QString(32765, 'a')).size(), 32765);
    try {
        NormalizeText(QString(32767, 'a'));
        ADD_FAILURE() << "no overflow";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    const std::pair<QString, QString> cases[] = {
        {" a", "a"}, {"a ", "a"}, {"  a  b  ", "a b"}, {"a\nb", "ab"}, {"a\rb", "ab"}, {"a \r\n b", "a  b"}, {"x", "x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeText(in), out) << in.toStdString();
}

TEST_F(UtilityLimitsTest, TheSearchTakesTheExtensionsFromTheFirstOnAndStartsAfreshEachTime) {
    namespace fs = std::filesystem;
    for (const char* n : {"a.jpg", "b.jpg", "c.txt", "d.rtf"}) std::ofstream(dir_ / n) << "x";
    fs::create_directory(dir_ / "sub");
    std::ofstream(dir_ / "sub" / "e.rtf") << "x";
    S.SearchFolder = root();
    S.SearchSubfolders = 0;
    S.SearchExtensions = {".txt", ".jpg"};  // element 0 is never used
    SearchFiles();
    ASSERT_EQ(S.FoundFileCount, 2);
    ASSERT_EQ(S.FoundFiles.size(), 3u);
    QStringList found{S.FoundFiles[1], S.FoundFiles[2]};
    found.sort();
    EXPECT_EQ(found, (QStringList{root() + "/a.jpg", root() + "/b.jpg"}));
    // A second search that finds one file holds that file alone.
    S.SearchExtensions = {"", ".RTF"};
    SearchFiles();
    ASSERT_EQ(S.FoundFileCount, 1);
    ASSERT_EQ(S.FoundFiles.size(), 2u);
    EXPECT_EQ(S.FoundFiles[1], root() + "/d.rtf");
    S.SearchSubfolders = 1;
    SearchFiles();
    ASSERT_EQ(S.FoundFileCount, 2);
    EXPECT_EQ(S.FoundFiles[1], root() + "/d.rtf");
    EXPECT_EQ(S.FoundFiles[2], root() + "/sub/e.rtf");
    EXPECT_EQ(S.ErrorSection, 7190);
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(UtilityLimitsTest, LinesAreSplitAtEveryCarriageReturn) {
    const QString CR(QChar(13));
    S.TextToSplit = "uno" + CR + "due" + CR + CR + "tre";
    SplitTextLines();
    ASSERT_EQ(S.SplitLineCount, 4);
    EXPECT_EQ(S.SplitLines, (std::vector<QString>{"", "uno" + CR, "due" + CR, CR, "tre"}));
    // A split starts afresh.
    S.TextToSplit = "solo";
    SplitTextLines();
    EXPECT_EQ(S.SplitLineCount, 1);
    EXPECT_EQ(S.SplitLines, (std::vector<QString>{"", "solo"}));
    S.TextToSplit = "a" + CR + " x ";
    SplitTextLines();
    EXPECT_EQ(S.SplitLines, (std::vector<QString>{"", "a" + CR, " x "}));
}
