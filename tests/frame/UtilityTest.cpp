/*
 * Tests the text helpers and the file search through the shared program state S. Each helper reads
 * its input from S, such as TextToSplit, SearchFolder, SearchExtensions and SearchSubfolders, and
 * writes its results back there. Those results are 1-based lists whose element 0 stays unused.
 * Splitting and normalising are checked by tables of inputs and outputs, including the edges where
 * a length or a carriage-return position reaches 32767 and a VbError is raised. The searches run
 * in the fixture's temporary folder (dir_ and root()) and check the paths, counts, section number
 * and system messages a search leaves behind.
 */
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
// A lone carriage return. SplitTextLines breaks after each one and keeps it at the end of its
// line, while a line feed stays an ordinary character there.
const QString CR = QString(QChar(13));
}

class UtilityTest : public AppFixture {};

TEST_F(UtilityTest, SplitTextLinesByTable) {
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
        // Each case starts from a fresh state so nothing from the previous split leaks into the
        // next.
        resetProgramState();
        S.TextToSplit = c.text;
        SplitTextLines();
        // A final part made only of blanks is dropped: "abc" CR "  " gives one line and "   "
        // none. A tab still counts as text.
        ASSERT_EQ(S.SplitLineCount, c.lines.size()) << c.text.toStdString();
        // SplitLines is 1-based with an unused element 0, so three lines make a vector of four.
        ASSERT_EQ(S.SplitLines.size(), std::size_t(c.lines.size() + 1));
        for (int i = 0; i < c.lines.size(); ++i) EXPECT_EQ(S.SplitLines[i + 1], c.lines[i]);
    }
}

TEST_F(UtilityTest, SplitTextLinesCarriageReturnBeyondSixteenBitsOverflows) {
    resetProgramState();
    // 32766 letters put the carriage return at position 32767, which the split refuses with a
    // VbError. One letter fewer puts it at 32766, and the 40000 characters after it become a
    // second line with no complaint.
    S.TextToSplit = QString(32766, 'x') + CR;
    EXPECT_THROW(SplitTextLines(), VbError);
    S.TextToSplit = QString(32765, 'x') + CR + QString(40000, 'y');  // a long tail is accepted
    SplitTextLines();
    EXPECT_EQ(S.SplitLineCount, 2);
}

TEST_F(UtilityTest, NormalizeTextByTable) {
    // NormalizeText trims the ends and collapses each run of blanks to one, leaving tabs alone.
    // Line breaks are removed only after the collapse, so "a " CR " b" keeps both blanks as "a
    // b".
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

TEST_F(UtilityTest, SubstringMatchOncePerExtensionWithoutCase) {
    namespace fs = std::filesystem;
    // Names chosen so an extension occurs in the middle of a name, in upper case or not at all,
    // plus one file in a subfolder.
    for (const char* n : {"FOTO.JPG", "a.bmp.jpg", "note.txt", "x.jpg.txt"}) std::ofstream(dir_ / n) << "x";
    fs::create_directory(dir_ / "sub");
    std::ofstream(dir_ / "sub" / "deep.jpg") << "x";
    S.SearchFolder = root();
    // Matching is by substring of the whole name, without case, from element 1 on. "a.bmp.jpg"
    // holds both ".jpg" and ".bmp" and is listed twice, "x.jpg.txt" matches ".jpg", and "note.txt"
    // matches neither.
    S.SearchExtensions = {"", ".jpg", ".bmp"};
    S.SearchSubfolders = 0;
    SearchFiles();
    QStringList names;
    // FoundFiles holds full paths; dropping root() and its slash leaves the bare name.
    for (int i = 1; i <= S.FoundFileCount; ++i) names << S.FoundFiles[i].mid(root().size() + 1);
    EXPECT_EQ(names, (QStringList{"a.bmp.jpg", "a.bmp.jpg", "FOTO.JPG", "x.jpg.txt"}));

    S.SearchSubfolders = 1;
    SearchFiles();
    // With subfolders searched, the deep file follows the four top-level hits as the fifth entry.
    EXPECT_EQ(S.FoundFileCount, 5);
    EXPECT_EQ(S.FoundFiles[5], root() + "/sub/deep.jpg");
    // The search leaves its last section number in S.ErrorSection.
    EXPECT_EQ(S.ErrorSection, 7190);
}

TEST_F(UtilityTest, MissingFolderIsReportedWithSection7100AndGivesNothing) {
    S.SearchFolder = root() + "/missing";
    S.SearchExtensions = {"", ".rtf"};
    SearchFiles();
    EXPECT_EQ(S.FoundFileCount, 0);
    ASSERT_EQ(systemMessages_.size(), 1u);
    // The message carries the error number and the section as a pair in brackets; the search gives
    // an empty list rather than throwing.
    EXPECT_TRUE(systemMessages_[0].text.contains("(76/7100)")) << systemMessages_[0].text.toStdString();
}

TEST_F(UtilityTest, FileAndFolderTestsTellThemApart) {
    std::ofstream(dir_ / "f.txt") << "x";
    EXPECT_TRUE(FileExists(root() + "/f.txt"));
    EXPECT_FALSE(FolderExists(root() + "/f.txt"));
    EXPECT_TRUE(FolderExists(root()));
    EXPECT_FALSE(FileExists(root()));
    EXPECT_FALSE(FileExists(root() + "/none"));
    // An empty path counts as neither a file nor a folder.
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(UtilityTest, ANameOfUpTo32766CharactersIsNormalised) {
    EXPECT_EQ(NormalizeText(QString(32766, 'a')).size(), 32766);
    // The leading blank is trimmed, so 32766 characters in come out as 32765.
    EXPECT_EQ(NormalizeText(" " + QString(32765, 'a')).size(), 32765);
    try {
        NormalizeText(QString(32767, 'a'));
        ADD_FAILURE() << "no overflow";
    } catch (const VbError& e) {
        // Reaching 32767 characters makes NormalizeText throw a VbError numbered 6.
        EXPECT_EQ(e.number(), 6);
    }
    const std::pair<QString, QString> cases[] = {
        {" a", "a"}, {"a ", "a"}, {"  a  b  ", "a b"}, {"a\nb", "ab"}, {"a\rb", "ab"}, {"a \r\n b", "a  b"}, {"x", "x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeText(in), out) << in.toStdString();
}

TEST_F(UtilityTest, TheSearchTakesTheExtensionsFromTheFirstOnAndStartsAfreshEachTime) {
    namespace fs = std::filesystem;
    for (const char* n : {"a.jpg", "b.jpg", "c.txt", "d.rtf"}) std::ofstream(dir_ / n) << "x";
    fs::create_directory(dir_ / "sub");
    std::ofstream(dir_ / "sub" / "e.rtf") << "x";
    S.SearchFolder = root();
    S.SearchSubfolders = 0;
    S.SearchExtensions = {".txt", ".jpg"};  // element 0 is never used
    SearchFiles();
    ASSERT_EQ(S.FoundFileCount, 2);
    // Again 1-based: two hits make a list of three.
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
    // None of these successful searches raises a system message.
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(UtilityTest, LinesAreSplitAtEveryCarriageReturn) {
    const QString CR(QChar(13));
    S.TextToSplit = "uno" + CR + "due" + CR + CR + "tre";
    SplitTextLines();
    ASSERT_EQ(S.SplitLineCount, 4);
    // Two returns in a row give a line holding only the second one. The last line has no return
    // because none follows it.
    EXPECT_EQ(S.SplitLines, (std::vector<QString>{"", "uno" + CR, "due" + CR, CR, "tre"}));
    // A split starts afresh.
    S.TextToSplit = "solo";
    SplitTextLines();
    EXPECT_EQ(S.SplitLineCount, 1);
    EXPECT_EQ(S.SplitLines, (std::vector<QString>{"", "solo"}));
    S.TextToSplit = "a" + CR + " x ";
    SplitTextLines();
    // A final part with a letter among its blanks is kept whole, unlike one of blanks alone.
    EXPECT_EQ(S.SplitLines, (std::vector<QString>{"", "a" + CR, " x "}));
}
