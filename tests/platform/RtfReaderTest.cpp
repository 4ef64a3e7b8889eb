/*
 * Tests the rich-text reader through each of its entry points: rtfToPlainText returns the text
 * with '\r' at paragraph and line breaks and fills an RtfReadResult, readRtf fills a
 * QTextDocument, parseRtf hands text runs and paragraph marks to an RtfSink, rtfScreenFontFamily
 * picks a screen font, and readRtfFile loads bytes or throws VbError. Every input is built inside
 * an outer "{\rtf1 ... }" group, and the result's complete flag and error text are checked next to
 * the text. The first tests go through the document and the plain text. The tables namespace then
 * sweeps every byte, control word, destination, limit and error text, recording sink calls in
 * order with RecordingSink.
 */
#include "platform/Error.h"
#include "platform/RtfReader.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace velpo;

namespace {

// One row of the plain-text table: a label for SCOPED_TRACE, the rich-text bytes, and the exact
// text expected from rtfToPlainText.
struct PlainCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

// Builds a QString from a UTF-16 literal, so expected texts can hold characters such as U+2014 or
// a surrogate pair written as \U0001F600.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

// One run of formatted text as the document holds it.
struct TextRun {
    QString text;
    QTextCharFormat format;
    // The alignment of the block that holds the fragment; every run of one block gets the same
    // value.
    Qt::Alignment alignment;
};

// Flattens the document into runs in reading order, one per fragment of each block; a fragment is
// a stretch of equal character format, so a change of style starts a new run.
std::vector<TextRun> runsOf(const QTextDocument& doc) {
    std::vector<TextRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs.push_back({it.fragment().text(), it.fragment().charFormat(), b.blockFormat().alignment()});
    return runs;
}

// Finds the first run whose text is exactly `text`; a run that holds it with more characters does
// not match.
const TextRun& runWith(const std::vector<TextRun>& runs, const QString& text) {
    for (const TextRun& r : runs)
        if (r.text == text) return r;
    // A missing run is a non-fatal failure, so the test carries on and reads the fields of the
    // empty run below.
    ADD_FAILURE() << "no run " << text.toStdString();
    // Static so that the returned reference stays valid after the function returns.
    static const TextRun none;
    return none;
}

}  // namespace

// Each case must give its exact text with complete set and an empty error; paragraphs, sections
// and line breaks all come out as '\r', and '\n' must never appear.
TEST(RtfReaderTest, PlainTextOfWellFormedDocuments) {
    const PlainCase cases[] = {
        {"paragraphs and line breaks become carriage returns", "{\\rtf1 One\\par Two\\line Three\\par}",
         "One\rTwo\rThree\r"},
        {"raw line ends are not text; backslash-newline is a paragraph", "{\\rtf1 A\r\nB\\\nC}", "AB\rC"},
        {"tabs and cells", "{\\rtf1 a\\tab b\\cell c}", "a\tb\tc"},
        {"control word delimiters and parameters", "{\\rtf1\\b1x\\b0 y\\fs-5z}", "xyz"},
        {"escaped braces, backslash and special characters", "{\\rtf1 \\{\\}\\\\\\~\\emdash\\endash\\bullet}",
         u(u"{}\\\u00A0\u2014\u2013\u2022")},
        {"typographic quotes", "{\\rtf1 \\lquote a\\rquote \\ldblquote b\\rdblquote}", u(u"\u2018a\u2019\u201Cb\u201D")},
        {"code page 1252 including 0x80..0x9F", "{\\rtf1\\ansi\\ansicpg1252 \\'80\\'e0\\'e8\\'ab\\'bb\\'93x\\'94\\'85\\'8c\\'9f}",
         u(u"\u20AC\u00E0\u00E8\u00AB\u00BB\u201Cx\u201D\u2026\u0152\u0178")},
        {"raw bytes above 127 read in code page 1252", "{\\rtf1 \x80\xe0}", u(u"\u20AC\u00E0")},
        {"other code pages fall back to Latin-1", "{\\rtf1\\ansi\\ansicpg1250 \\'e0}", u(u"\u00E0")},
        {"upper-case hex digits", "{\\rtf1 \\'C8}", u(u"\u00C8")},
        {"unicode with default skip of one", "{\\rtf1 \\u8364?x}", u(u"\u20ACx")},
        {"negative unicode values", "{\\rtf1 \\u-1793?}", u(u"\uF8FF")},
        {"\\uc2 skips two; an escape counts as one", "{\\rtf1\\uc2 \\u233 ab\\u232\\'e8\\'e8c}", u(u"\u00E9\u00E8c")},
        {"\\uc0 skips nothing", "{\\rtf1\\uc0\\u233 ab}", u(u"\u00E9ab")},
        {"\\uc is restored by the group's end", "{\\rtf1{\\uc2 \\u233 ab}\\u233 ab}", u(u"\u00E9\u00E9b")},
        {"a brace ends the skipping", "{\\rtf1\\uc3 {\\u233 a}b}", u(u"\u00E9b")},
        {"surrogate pairs combine", "{\\rtf1 \\u-10179?\\u-8704?}", u(u"\U0001F600")},
        {"a lone surrogate becomes the replacement character", "{\\rtf1 \\u-10179?x\\u-8704?}", u(u"\uFFFDx\uFFFD")},
        {"control characters from escapes are dropped", "{\\rtf1 a\\'0d\\'0a\\u10 \\'00b\\'09c}", "ab\tc"},
        {"font and colour tables are not text",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times{\\*\\falt T};}}{\\colortbl;\\red255\\green0\\blue0;}Hi}", "Hi"},
        {"unknown starred destinations are skipped", "{\\rtf1{\\*\\foo bar{\\b nested}}{\\*\\generator W;}Text}", "Text"},
        {"info, stylesheet and headers are skipped",
         "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\header H\\par}Body}", "Body"},
        {"pictures are skipped, also binary data holding braces",
         "{\\rtf1 A{\\pict\\pngblip 89504e47}{\\*\\shppict{\\pict\\bin5 }}{\\\\}}B}", "AB"},
        {"a field shows its result only", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}!}", "link!"},
        {"hidden text is not shown", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", "abd"},
        {"unknown control words are ignored", "{\\rtf1 \\foo12 a\\bar b\\abcdefghijklmnopqrstuvwxyzabcdefghij c}", "abc"},
        {"nothing after the outer group is read", "{\\rtf1 A}B{\\rtf1 C}", "A"},
        {"leading white space is allowed", " \r\n{\\rtf1 A}", "A"},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh result for each case, so a flag or error left by an earlier case cannot make
        // this one pass.
        RtfReadResult r;
        const QString text = rtfToPlainText(c.rtf, &r);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(r.complete) << r.error.toStdString();
        EXPECT_TRUE(r.error.isEmpty());
        // A '\n' here would mean a raw line end of the input was taken as text, which the reader
        // must not do.
        EXPECT_FALSE(text.contains(QChar(u'\n')));
    }
}

// Damaged input still gives the text read before the damage, with complete false and the exact
// Italian error text; input that is not rich text gives no text at all.
TEST(RtfReaderTest, DamagedInputGivesWhatWasReadAndAnError) {
    // `deep` opens RtfMaxDepth groups inside the outer one, one level past the limit, so reading
    // stops before "B"; `deepest` opens one fewer, reaching exactly the limit, and is read whole.
    const QByteArray deep = "{\\rtf1 A" + QByteArray(RtfMaxDepth, '{') + "B" + QByteArray(RtfMaxDepth + 1, '}');
    const QByteArray deepest = "{\\rtf1 A" + QByteArray(RtfMaxDepth - 1, '{') + "B" + QByteArray(RtfMaxDepth, '}');
    // The two error texts shared by several rows below.
    const QString notRtf = "Il file non è un documento RTF.", cut = "Il documento RTF è incompleto.";
    const struct {
        const char* name;
        QByteArray rtf;
        QString text, error;
    } cases[] = {
        {"empty input", "", "", notRtf},
        {"not a rich-text file", "Hello {\\rtf1 A}", "", notRtf},
        {"only the start of the header", "{\\rt", "", notRtf},
        {"groups not closed", "{\\rtf1 A\\par{\\b B", "A\rB", "Il documento RTF è incompleto: mancano 2 chiusure di gruppo."},
        {"a backslash at the end", "{\\rtf1 A\\", "A", cut},
        {"an escape cut short", "{\\rtf1 A\\'8", "A", cut},
        {"binary data longer than the file", "{\\rtf1 A{\\pict\\bin100 xx}}", "A", cut},
        {"too deep nesting stops at the limit", deep, "A", "Il documento RTF ha troppi gruppi annidati (oltre 256)."},
        {"too large", "{\\rtf1 " + QByteArray(RtfMaxBytes, 'x') + "}", "", "Il documento RTF è troppo grande (oltre 8 MB)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtfReadResult r;
        // Set to true first, so each row proves that the reader clears it instead of leaving a
        // default in place.
        r.complete = true;
        EXPECT_EQ(rtfToPlainText(c.rtf, &r), c.text);
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(r.error, c.error);
    }
    RtfReadResult r;
    EXPECT_EQ(rtfToPlainText(deepest, &r), "AB");
    EXPECT_TRUE(r.complete) << r.error.toStdString();
}

// Font f3 is declared without a group of its own in the table and must still be found; \deff1
// makes f1 the default font, and colour entry 0 is the empty automatic colour, 1 red and 2 blue.
TEST(RtfReaderTest, FormattingRunsFontsSizesAndColours) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}"
        "{\\f2\\fnil Comic Sans MS;}\\f3 Courier New;}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\f0\\fs24 plain {\\b bold}{\\i italic}{\\ul under}{\\strike struck}\\f3\\fs36\\cf1 red\\cf2 blue"
        "\\plain default\\f2\\fs23\\cf1 comic\\cf9 nocolour}";
    QTextDocument doc;
    const RtfReadResult r = readRtf(rtf, doc);
    ASSERT_TRUE(r.complete) << r.error.toStdString();
    EXPECT_EQ(doc.toPlainText(), "plain bolditalicunderstruckredbluedefaultcomicnocolour");
    const auto runs = runsOf(doc);

    // The trailing space belongs to the run, since the following brace starts a new group and a
    // new style.
    const QTextCharFormat plain = runWith(runs, "plain ").format;
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{"Liberation Sans"});
    EXPECT_EQ(plain.property(QTextFormat::FontPixelSize).toInt(), 16);  // 12 pt at 96 dpi
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_FALSE(plain.fontUnderline());
    // With no \cf the format holds no foreground brush at all, so the view's own text colour
    // applies.
    EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush));

    EXPECT_EQ(runWith(runs, "bold").format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(runWith(runs, "italic").format.fontItalic());
    EXPECT_TRUE(runWith(runs, "under").format.fontUnderline());
    EXPECT_TRUE(runWith(runs, "struck").format.fontStrikeOut());
    // Each style group ends before the next one starts, so bold must not carry over into the runs
    // after it.
    for (const char* t : {"italic", "under", "struck"}) EXPECT_EQ(runWith(runs, t).format.fontWeight(), QFont::Normal) << t;

    // \f3 came from the entry declared without a group; Courier New is shown as Liberation Mono.
    const QTextCharFormat red = runWith(runs, "red").format;
    EXPECT_EQ(red.fontFamilies().toStringList(), QStringList{"Liberation Mono"});
    EXPECT_EQ(red.property(QTextFormat::FontPixelSize).toInt(), 24);  // 18 pt
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(runWith(runs, "blue").format.foreground().color(), QColor(0, 0, 255));

    // \plain goes back to the default font (\deff1) at 12 pt with the automatic colour.
    const QTextCharFormat def = runWith(runs, "default").format;
    EXPECT_EQ(def.fontFamilies().toStringList(), QStringList{"Liberation Serif"});
    EXPECT_EQ(def.property(QTextFormat::FontPixelSize).toInt(), 16);
    EXPECT_FALSE(def.hasProperty(QTextFormat::ForegroundBrush));

    // \fs23 is 23 half-points, 11.5 pt; at 96 dpi that is 11.5 × 96 / 72 = 15.33, stored as 15
    // pixels.
    const QTextCharFormat comic = runWith(runs, "comic").format;
    EXPECT_EQ(comic.fontFamilies().toStringList(), QStringList{"Comic Sans MS"});
    EXPECT_EQ(comic.property(QTextFormat::FontPixelSize).toInt(), 15);  // 11.5 pt
    // \cf9 points past the three entries of the colour table, so the run gets no foreground, as
    // with the automatic colour.
    EXPECT_FALSE(runWith(runs, "nocolour").format.hasProperty(QTextFormat::ForegroundBrush));
}

// Each closing brace brings back the style of its enclosing group: c is bold from its outer group
// and italic and underlined from its own, d is bold again, and the \plain inside f's group ends
// with that group.
TEST(RtfReaderTest, NestedGroupsRestoreFormatting) {
    QTextDocument doc;
    ASSERT_TRUE(readRtf("{\\rtf1 a{\\b b{\\i\\ul c}d}e{\\b\\plain f}g}", doc).complete);
    const auto runs = runsOf(doc);
    struct Expect {
        const char* text;
        bool bold, italic, underline;
    };
    for (const Expect& e : {Expect{"a", false, false, false}, Expect{"b", true, false, false}, Expect{"c", true, true, true},
                            Expect{"d", true, false, false}, Expect{"e", false, false, false},
                            Expect{"f", false, false, false}}) {
        SCOPED_TRACE(e.text);
        bool found = false;
        for (const TextRun& r : runs) {
            // A letter may lie inside a longer merged run, so the search is by position; every run
            // that holds it must have the expected style.
            const qsizetype at = r.text.indexOf(QLatin1String(e.text));
            if (at < 0) continue;
            found = true;
            EXPECT_EQ(r.format.fontWeight() == QFont::Bold, e.bold);
            EXPECT_EQ(r.format.fontItalic(), e.italic);
            EXPECT_EQ(r.format.fontUnderline(), e.underline);
        }
        EXPECT_TRUE(found);
    }
    // Runs of equal formatting are merged: "e", "f" and "g" share one.
    EXPECT_EQ(runs.back().text, "efg");
}

// Alignment words act on the paragraph as it stands at its \par; \pard goes back to left, and a
// \line keeps the text in the same paragraph.
TEST(RtfReaderTest, ParagraphAlignmentAndLineBreaks) {
    QTextDocument doc;
    const QByteArray rtf = "{\\rtf1 left\\par\\qc centre\\par\\qr right\\line still right\\par\\pard\\qj just\\par"
                           "\\pard plain\\qc\\par\\pard{\\qr lost}\\par\\qc last}";
    ASSERT_TRUE(readRtf(rtf, doc).complete);
    struct Expect {
        QString text;
        Qt::Alignment alignment;
    };
    const Expect expected[] = {{"left", Qt::AlignLeft},
                               {"centre", Qt::AlignHCenter},
                               {u(u"right\u2028still right"), Qt::AlignRight},
                               {"just", Qt::AlignJustify},
                               {"plain", Qt::AlignHCenter},  // the alignment at the paragraph mark counts
                               {"lost", Qt::AlignLeft},      // the group ended before the mark
                               {"last", Qt::AlignHCenter}};
    // Seven blocks, not eight: \line does not end a block but is held in it as U+2028.
    ASSERT_EQ(doc.blockCount(), 7);
    int i = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.text(), expected[i].text);
        // Only the horizontal bits are compared, so any vertical flag in the block format cannot
        // fail the check.
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, expected[i].alignment);
    }
    // In plain text \line and \par both give '\r'; "last" has no \par after it, so the text ends
    // without one.
    EXPECT_EQ(rtfToPlainText(rtf), "left\rcentre\rright\rstill right\rjust\rplain\rlost\rlast");
}

// readRtf replaces what the document held, keeps what was read of a damaged file, and leaves the
// document empty when the input is not rich text.
TEST(RtfReaderTest, DocumentIsReplacedAndKeepsWhatWasReadOfADamagedFile) {
    QTextDocument doc;
    doc.setPlainText("old text");
    const RtfReadResult r = readRtf("{\\rtf1 first\\par{\\b second", doc);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.error, "Il documento RTF è incompleto: mancano 2 chiusure di gruppo.");
    // QTextDocument::toPlainText separates blocks with '\n', unlike the '\r' of rtfToPlainText.
    EXPECT_EQ(doc.toPlainText(), "first\nsecond");

    EXPECT_FALSE(readRtf("not rich text", doc).complete);
    // The earlier "first\nsecond" is gone, although nothing new was read.
    EXPECT_TRUE(doc.isEmpty());
}

// Only the three families with metric twins are swapped, whatever their case; any other name comes
// back as it was.
TEST(RtfReaderTest, ScreenFontFamilies) {
    EXPECT_EQ(rtfScreenFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(rtfScreenFontFamily("times new roman"), "Liberation Serif");
    EXPECT_EQ(rtfScreenFontFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(rtfScreenFontFamily("Verdana"), "Verdana");
}

// readRtfFile returns the file's bytes unchanged; each failure must throw VbError with the given
// number and a description that names the path.
TEST(RtfReaderTest, FileReadsFilesAndRaisesClassicErrors) {
    test::TempDir dir;
    const QString ok = dir.qpath() + "/info.rtf";
    {
        QFile f(ok);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 Ciao}");
    }
    EXPECT_EQ(readRtfFile(ok), QByteArray("{\\rtf1 Ciao}"));

    const QString big = dir.qpath() + "/big.rtf";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing grows the file to one byte past the limit without writing its content.
        ASSERT_TRUE(f.resize(RtfMaxBytes + 1));
    }
    const QString locked = dir.qpath() + "/locked.rtf";
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Mode 0 takes every permission away, so opening the file for reading fails for a non-root
    // user.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);

    struct Case {
        const char* name;
        QString path;
        int number;
    };
    std::vector<Case> cases = {
        {"missing file", dir.qpath() + "/missing.rtf", err::FileNotFound},
        {"missing folder", dir.qpath() + "/nowhere/info.rtf", err::PathNotFound},
        {"a folder", dir.qpath(), err::DeviceIO},
        {"too large", big, err::DeviceIO},
    };
    // root can read the file despite mode 0, so the permission case runs only for other users.
    if (::geteuid() != 0) cases.push_back({"permission denied", locked, err::PermissionDenied});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readRtfFile(c.path);
            // Reached only when readRtfFile returned normally for a path that must fail.
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.description().contains(c.path)) << e.what();
        }
    }
}

// The reader by its tables.
// The rich-text reader's tables written out whole: every byte in each code page, every control
// word and symbol that stands for a character, every destination that is skipped, the words that
// underline, end a paragraph or toggle a style, and the exact texts of its errors and its limits.
namespace tables {

namespace {

// The same conversion as u(), for the table tests.
QString u16(const char16_t* s) { return QString::fromUtf16(s); }

// One call of RtfSink::text as the sink received it.
struct Run {
    QString text;
    RtfCharStyle style;
    RtfAlignment alignment;
};
struct Mark {
    // Lets a test tell where the paragraph mark fell, e.g. 1 for a mark right after the first run.
    qsizetype afterRuns;  // how many runs came before it
    RtfCharStyle style;
    RtfAlignment alignment;
};

// Records what the reader hands on, in order.
class RecordingSink : public RtfSink {
public:
    std::vector<Run> runs;
    std::vector<Mark> marks;
    // Keeps the run together with the style and alignment in effect for it.
    void text(const QString& run, const RtfCharStyle& style, RtfAlignment alignment) override {
        runs.push_back({run, style, alignment});
    }
    // Records the count of runs so far, which places the mark among the runs.
    void paragraphEnd(const RtfCharStyle& style, RtfAlignment alignment) override {
        marks.push_back({qsizetype(runs.size()), style, alignment});
    }
    // Joins the runs only; paragraph marks add no character here, unlike the '\r' of
    // rtfToPlainText.
    QString allText() const {
        QString t;
        for (const Run& r : runs) t += r.text;
        return t;
    }
    // The style of the run holding `piece`.
    RtfCharStyle styleOf(const QString& piece) const {
        // The first run whose text contains `piece` wins; if none does, the failure is recorded
        // and a default style is returned so the caller can keep comparing.
        for (const Run& r : runs)
            if (r.text.contains(piece)) return r.style;
        ADD_FAILURE() << "no run holds " << piece.toStdString();
        return {};
    }
};

// Writes \' and two lower-case hex digits, e.g. 0xE0 gives "\'e0"; the buffer holds those four
// characters and the terminating zero.
QByteArray hexEscape(int byte) {
    char b[8];
    std::snprintf(b, sizeof b, "\\'%02x", byte);
    return QByteArray(b);
}

// What each byte shows in code page 1252; 0 where it shows nothing.
char16_t cp1252(int byte) {
    // Indexed by byte minus 0x80: entry 0 is byte 0x80 and entry 31 byte 0x9F; a 0 entry makes the
    // byte show nothing.
    static const char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
    };
    // Tab is the only control character that is kept; every other byte below 0x20 and 0x7F show
    // nothing, and 0xA0..0xFF keep their own value as code point.
    if (byte == 0x09) return u'\t';
    if (byte < 0x20 || byte == 0x7F) return 0;
    if (byte >= 0x80 && byte <= 0x9F) return high[byte - 0x80];
    return char16_t(byte);
}

// Latin-1: the bytes 0x80..0x9F are control characters there and show nothing.
char16_t latin1(int byte) {
    // Latin-1 differs from code page 1252 only in 0x80..0x9F; every other byte gives the same
    // result.
    if (byte >= 0x80 && byte <= 0x9F) return 0;
    return cp1252(byte);
}

// A byte that shows nothing gives an empty string, so "[" + shown(c) + "]" expects "[]".
QString shown(char16_t c) { return c ? QString(QChar(c)) : QString(); }

}  // namespace

// All 256 escapes are read with \ansi given, and again in upper case with no code page given; both
// must show the code page 1252 character.
TEST(RtfReaderTest, EveryEscapedByteInCodePage1252) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
        RtfReadResult r;
        // The brackets show any character lost or added next to the escape; the space after \ansi
        // only ends the word.
        const QString text = rtfToPlainText("{\\rtf1\\ansi [" + hexEscape(byte) + "]}", &r);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(text, "[" + shown(cp1252(byte)) + "]");
        // Upper-case digits say the same.
        EXPECT_EQ(rtfToPlainText("{\\rtf1 [" + hexEscape(byte).toUpper() + "]}"),
                  "[" + shown(cp1252(byte)) + "]");
    }
}

// Starts at 0x80: the bytes below are ASCII or rich-text syntax such as braces and backslash.
TEST(RtfReaderTest, EveryRawByteAboveAsciiInCodePage1252) {
    for (int byte = 0x80; byte < 256; ++byte) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
        QByteArray rtf = "{\\rtf1 [";
        rtf += char(byte);
        rtf += "]}";
        EXPECT_EQ(rtfToPlainText(rtf), "[" + shown(cp1252(byte)) + "]");
    }
}

// \ansi and \ansicpg1252 choose code page 1252; \mac, \pc, \pca and any other \ansicpgN choose
// Latin-1; when two are given the later one wins, e.g. "\mac\ansi" gives code page 1252, and with
// none given code page 1252 applies.
TEST(RtfReaderTest, OtherCodePagesReadBytesAsLatin1) {
    struct Case {
        const char* header;
        bool cp1252;
    };
    const Case cases[] = {
        {"\\ansi", true},         {"\\ansicpg1252", true},  {"\\mac", false},
        {"\\pc", false},          {"\\pca", false},         {"\\ansicpg1250", false},
        {"\\ansicpg1251", false}, {"\\mac\\ansi", true},    {"\\pc\\ansicpg1252", true},
        {"", true},  // the default
    };
    for (const Case& c : cases) {
        for (int byte = 0x80; byte < 256; ++byte) {
            SCOPED_TRACE(testing::Message() << c.header << " byte 0x" << std::hex << byte);
            const char16_t want = c.cp1252 ? cp1252(byte) : latin1(byte);
            EXPECT_EQ(rtfToPlainText("{\\rtf1" + QByteArray(c.header) + " [" + hexEscape(byte) + "]}"),
                      "[" + shown(want) + "]");
            QByteArray raw = "{\\rtf1" + QByteArray(c.header) + " [";
            raw += char(byte);
            raw += "]}";
            EXPECT_EQ(rtfToPlainText(raw), "[" + shown(want) + "]");
        }
    }
    // The code page holds for the rest of the document, also past the group that set it.
    EXPECT_EQ(rtfToPlainText("{\\rtf1{\\mac}\\'80\\'e0}"), u16(u"\u00E0"));
}

// Every word or symbol sits between brackets: \-, \|, \: and \! show nothing, a backslash before a
// tab gives a tab and before a line end a paragraph, a raw CR LF is no text, and words such as
// \paragraph or \tabx that only begin like known words are unknown and show nothing.
TEST(RtfReaderTest, ControlWordsAndSymbolsThatStandForCharacters) {
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {"\\tab ", "\t"},           {"\\cell ", "\t"},          {"\\nestcell ", "\t"},
        {"\\emdash ", u16(u"\u2014")}, {"\\endash ", u16(u"\u2013")}, {"\\emspace ", u16(u"\u2003")},
        {"\\enspace ", u16(u"\u2002")}, {"\\qmspace ", u16(u"\u2005")}, {"\\bullet ", u16(u"\u2022")},
        {"\\lquote ", u16(u"\u2018")}, {"\\rquote ", u16(u"\u2019")}, {"\\ldblquote ", u16(u"\u201C")},
        {"\\rdblquote ", u16(u"\u201D")}, {"\\zwj ", u16(u"\u200D")}, {"\\zwnj ", u16(u"\u200C")},
        {"\\\\", "\\"},             {"\\{", "{"},               {"\\}", "}"},
        {"\\~", u16(u"\u00A0")},    {"\\_", u16(u"\u2011")},    {"\\-", ""},
        {"\\|", ""},                {"\\:", ""},                {"\\!", ""},
        {"\\\t", "\t"},             {"\\\n", "\r"},             {"\\\r", "\r"},
        {"\\par ", "\r"},           {"\\sect ", "\r"},          {"\\page ", "\r"},
        {"\\row ", "\r"},           {"\\nestrow ", "\r"},       {"\\line ", "\r"},
        {"\\paragraph ", ""},       {"\\tabx ", ""},            {"\\lines ", ""},
        {"\t", "\t"},               {"\r\n", ""},               {"\x7f", ""},
        // A control word is its letters, a to z and A to Z: the characters just outside end it.
        {"\\fooa ", ""},           {"\\fooz ", ""},           {"\\fooA ", ""},
        {"\\fooZ ", ""},           {"\\foo@", "@"},           {"\\foo`", "`"},
        {"\\foo^", "^"},           {"\\foo{}", ""},           {"\\foo0x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        RtfReadResult r;
        // The brackets make sure the word's delimiter space is not taken as text on either side.
        EXPECT_EQ(rtfToPlainText("{\\rtf1 [" + QByteArray(c.rtf) + "]}", &r), "[" + c.text + "]");
        EXPECT_TRUE(r.complete);
    }
    // In the document a line break is U+2028 inside its paragraph; the paragraph words end it.
    QTextDocument doc;
    // \par, \sect, \page, \row and \nestrow each end a block, giving six; \line does not, so "a"
    // and "b" share the first block.
    ASSERT_TRUE(readRtf("{\\rtf1 a\\line b\\par c\\sect d\\page e\\row f\\nestrow g}", doc).complete);
    EXPECT_EQ(doc.blockCount(), 6);
    EXPECT_EQ(doc.begin().text(), u16(u"a\u2028b"));
    EXPECT_EQ(doc.lastBlock().text(), "g");
}

// Each of these words, opening a group of its own, makes the whole group skipped; the same word in
// the outer group, or with extra letters, is not.
TEST(RtfReaderTest, EveryDestinationThatIsNotTextIsSkipped) {
    const char* words[] = {"author", "buptim", "colorschememapping", "comment", "creatim", "datastore",
                           "doccomm", "docvar", "fldinst", "footer", "footerf", "footerl", "footerr",
                           "footnote", "ftncn", "ftnsep", "ftnsepc", "generator", "header", "headerf",
                           "headerl", "headerr", "info", "keywords", "latentstyles", "listoverridetable",
                           "listtable", "nonshppict", "objdata", "object", "operator", "pict", "pn",
                           "pntxta", "pntxtb", "printim", "private", "revtbl", "revtim", "rsidtbl", "rxe",
                           "shp", "shpinst", "shppict", "stylesheet", "subject", "tc", "themedata",
                           "title", "txe", "userprops", "xe", "xmlnstbl"};
    for (const char* w : words) {
        SCOPED_TRACE(w);
        const QByteArray word(w);
        RtfReadResult r;
        // Inside a group of its own the destination hides everything to the group's end, also
        // characters, escapes, paragraphs and nested groups.
        EXPECT_EQ(rtfToPlainText("{\\rtf1 a{\\" + word + " x\\'e0\\u233?\\par\\tab{\\b y}}b}", &r), "ab");
        EXPECT_TRUE(r.complete);
        // In the outer group it would hide the whole document: there it is not a destination.
        EXPECT_EQ(rtfToPlainText("{\\rtf1\\" + word + " a}"), "a");
        // A longer word is another word, unknown and ignored.
        EXPECT_EQ(rtfToPlainText("{\\rtf1 a{\\" + word + "zz x}b}"), "axb");
    }
    // \* makes any destination skipped, known or not, but not the outer group.
    EXPECT_EQ(rtfToPlainText("{\\rtf1 a{\\*\\b x}b}"), "ab");
    // \* in the outer group is ignored too, so the document is still read.
    EXPECT_EQ(rtfToPlainText("{\\rtf1\\*\\foo a}"), "a");
    // The table words as bare words in the outer group do not hide the text that follows them.
    EXPECT_EQ(rtfToPlainText("{\\rtf1\\fonttbl a\\colortbl b}"), "ab");
}

TEST(RtfReaderTest, StyleWordsAndTheirParameters) {
    struct Case {
        const char* rtf;  // the words before the text "x"
        bool bold, italic, underline, strikeOut;
    };
    const Case cases[] = {
        {"", false, false, false, false},
        {"\\b", true, false, false, false},       {"\\b1", true, false, false, false},
        {"\\b2", true, false, false, false},      {"\\b-1", true, false, false, false},
        {"\\b\\b0", false, false, false, false},
        {"\\i", false, true, false, false},       {"\\i\\i0", false, false, false, false},
        {"\\strike", false, false, false, true},  {"\\striked1", false, false, false, true},
        {"\\strike\\strike0", false, false, false, false}, {"\\striked\\striked0", false, false, false, false},
        {"\\ul", false, false, true, false},      {"\\ul0", false, false, false, false},
        {"\\ul\\ulnone", false, false, false, false}, {"\\uld\\ulnone1", false, false, false, false},
        {"\\b\\i\\ul\\strike\\plain", false, false, false, false},
        {"\\pard\\b", true, false, false, false},  // \pard keeps the character style
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        RecordingSink sink;
        // parseRtf is used so the style is read straight from the sink, before any mapping to a
        // document format.
        ASSERT_TRUE(parseRtf("{\\rtf1" + QByteArray(c.rtf) + " x}", sink).complete);
        ASSERT_EQ(sink.allText(), "x");
        const RtfCharStyle s = sink.styleOf("x");
        EXPECT_EQ(s.bold, c.bold);
        EXPECT_EQ(s.italic, c.italic);
        EXPECT_EQ(s.underline, c.underline);
        EXPECT_EQ(s.strikeOut, c.strikeOut);
    }
    // Every kind of underline underlines.
    for (const char* w : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                          "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                          "ulwave"}) {
        SCOPED_TRACE(w);
        RecordingSink sink;
        // Underline must be off in "a" before the word, on in "x", and off again in "y" after the
        // same word with parameter 0.
        ASSERT_TRUE(parseRtf("{\\rtf1 a\\" + QByteArray(w) + " x\\" + QByteArray(w) + "0 y}", sink).complete);
        EXPECT_FALSE(sink.styleOf("a").underline);
        EXPECT_TRUE(sink.styleOf("x").underline);
        EXPECT_FALSE(sink.styleOf("y").underline);
    }
    // Hidden text: \v, \v1 hide; \v0 and \plain show again.
    for (const auto& [rtf, text] : std::vector<std::pair<QByteArray, QString>>{
             {"a\\v b\\v0 c", "ac"}, {"a\\v1 b\\v0 c", "ac"}, {"a\\v2 b\\plain c", "ac"}, {"a\\v0 b", "ab"},
             {"a{\\v b}c", "ac"}, {"a\\v b\\par c", "a\r"}}) {
        SCOPED_TRACE(rtf.constData());
        EXPECT_EQ(rtfToPlainText("{\\rtf1 " + rtf + "}"), text);
    }
}

TEST(RtfReaderTest, PlainResetsEveryCharacterPropertyButNotTheAlignment) {
    RecordingSink sink;
    // \deff1 makes font One the default; colour entry 1 is given as red 1, green 2, blue 3.
    ASSERT_TRUE(parseRtf("{\\rtf1\\deff1{\\fonttbl{\\f0 Zero;}{\\f1 One;}{\\f2 Two;}}{\\colortbl;\\red1\\green2\\blue3;}"
                         "\\qr\\f2\\fs40\\cf1\\b\\i\\ul\\strike x\\plain y\\par}",
                         sink)
                    .complete);
    ASSERT_EQ(sink.runs.size(), 2u);
    // The style of "x": font Two, 40 half-points, all four flags, and entry 1 packed as 0xRRGGBB,
    // here 0x010203.
    RtfCharStyle x;
    x.fontFamily = "Two";
    x.halfPoints = 40;
    x.bold = x.italic = x.underline = x.strikeOut = true;
    x.hasColour = true;
    x.colour = 0x010203;
    EXPECT_EQ(sink.runs[0].style, x);
    RtfCharStyle y;
    y.fontFamily = "One";  // the default font again
    EXPECT_EQ(sink.runs[1].style, y);
    // \plain leaves \qr in force, so both the run after it and the paragraph mark stay
    // right-aligned.
    EXPECT_EQ(sink.runs[1].alignment, RtfAlignment::Right);
    ASSERT_EQ(sink.marks.size(), 1u);
    EXPECT_EQ(sink.marks[0].alignment, RtfAlignment::Right);
    EXPECT_EQ(sink.marks[0].style, y);
}

// Without an alignment word a paragraph is left-aligned; the later word wins, \pard goes back to
// left and \plain leaves alignment alone; run and mark must agree.
TEST(RtfReaderTest, AlignmentWordsAndTheParagraphMark) {
    struct Case {
        const char* words;
        RtfAlignment alignment;
    };
    const Case cases[] = {
        {"", RtfAlignment::Left},           {"\\ql", RtfAlignment::Left},       {"\\qc", RtfAlignment::Centre},
        {"\\qr", RtfAlignment::Right},      {"\\qj", RtfAlignment::Justified}, {"\\qc\\pard", RtfAlignment::Left},
        {"\\qr\\ql", RtfAlignment::Left},   {"\\qj\\plain", RtfAlignment::Justified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        RecordingSink sink;
        ASSERT_TRUE(parseRtf("{\\rtf1" + QByteArray(c.words) + " x\\par}", sink).complete);
        ASSERT_EQ(sink.runs.size(), 1u);
        EXPECT_EQ(sink.runs[0].alignment, c.alignment);
        ASSERT_EQ(sink.marks.size(), 1u);
        EXPECT_EQ(sink.marks[0].alignment, c.alignment);
    }
    // The mark carries the style in effect where it stands.
    RecordingSink sink;
    ASSERT_TRUE(parseRtf("{\\rtf1 a\\b\\fs40\\qc\\par}", sink).complete);
    ASSERT_EQ(sink.marks.size(), 1u);
    // The mark comes after the one run "a" yet carries the bold and \fs40 set after it, since
    // those were in effect at the \par.
    EXPECT_EQ(sink.marks[0].afterRuns, 1);
    EXPECT_TRUE(sink.marks[0].style.bold);
    EXPECT_EQ(sink.marks[0].style.halfPoints, 40);
    EXPECT_EQ(sink.marks[0].alignment, RtfAlignment::Centre);
}

// A missing, zero or negative \fs keeps 24 half-points; values above 3200 are held at 3200, also
// one too large for an int. Pixels follow halfPoints × 2 / 3 rounded to the nearest: 25 gives
// 16.67, so 17; 1 gives 0.67, so 1; 3200 gives 2133.
TEST(RtfReaderTest, FontSizesAndTheirLimits) {
    struct Case {
        const char* word;
        int halfPoints;
        int pixels;  // in the document, at 96 dots per inch
    };
    const Case cases[] = {
        {"", 24, 16},        {"\\fs", 24, 16},       {"\\fs0", 24, 16},         {"\\fs-4", 24, 16},
        {"\\fs1", 1, 1},     {"\\fs2", 2, 1},        {"\\fs3", 3, 2},           {"\\fs4", 4, 3},
        {"\\fs23", 23, 15},  {"\\fs24", 24, 16},     {"\\fs25", 25, 17},        {"\\fs36", 36, 24},
        {"\\fs3199", 3199, 2133}, {"\\fs3200", 3200, 2133}, {"\\fs3201", 3200, 2133},
        {"\\fs99999999999999", 3200, 2133},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        RecordingSink sink;
        ASSERT_TRUE(parseRtf("{\\rtf1" + QByteArray(c.word) + " x}", sink).complete);
        EXPECT_EQ(sink.styleOf("x").halfPoints, c.halfPoints);
        QTextDocument doc;
        ASSERT_TRUE(readRtf("{\\rtf1" + QByteArray(c.word) + " x}", doc).complete);
        // The first fragment of the first block is the run "x".
        const QTextCharFormat f = doc.begin().begin().fragment().charFormat();
        EXPECT_EQ(f.property(QTextFormat::FontPixelSize).toInt(), c.pixels);
    }
}

// Entry 0 is empty before the first semicolon; entry 2 gives red 300 held at 255 and green -5 held
// at 0, so 0xFF0080; entry 3 has only green, the rest 0; entry 4 is empty; in entry 5 the later
// \red7 wins; entry 6 shows the order of components does not matter.
TEST(RtfReaderTest, ColourTableEntries) {
    const QByteArray table = "{\\colortbl;\\red1\\green2\\blue3;\\red300\\green-5\\blue128;\\green128;;"
                             "\\red5\\red7;\\blue255\\red255;}";
    struct Case {
        int index;
        bool hasColour;
        quint32 colour;
    };
    const Case cases[] = {
        {0, false, 0},         // the automatic colour
        {1, true, 0x010203},   {2, true, 0xFF0080},  // components kept within 0..255
        {3, true, 0x008000},   {4, false, 0},        // an entry with no component is automatic
        {5, true, 0x070000},   {6, true, 0xFF00FF},  {7, false, 0},  // past the table
        {-1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        RecordingSink sink;
        ASSERT_TRUE(parseRtf("{\\rtf1" + table + "\\cf" + QByteArray::number(c.index) + " x}", sink).complete);
        EXPECT_EQ(sink.allText(), "x");
        const RtfCharStyle s = sink.styleOf("x");
        EXPECT_EQ(s.hasColour, c.hasColour);
        EXPECT_EQ(s.colour, c.colour);
    }
    // Entry 0 is always the automatic colour, even where the table gives it components.
    RecordingSink first;
    // Components written before the first semicolon do not make entry 0 a colour; entry 1 here is
    // \red8, 0x080000.
    ASSERT_TRUE(parseRtf("{\\rtf1{\\colortbl\\red9;\\red8;}\\cf0 x\\cf1 y}", first).complete);
    EXPECT_FALSE(first.styleOf("x").hasColour);
    EXPECT_TRUE(first.styleOf("y").hasColour);
    EXPECT_EQ(first.styleOf("y").colour, 0x080000u);
    // In the document the colour becomes the text's foreground.
    QTextDocument doc;
    ASSERT_TRUE(readRtf("{\\rtf1" + table + "\\cf1 x}", doc).complete);
    EXPECT_EQ(doc.begin().begin().fragment().charFormat().foreground().color(), QColor(1, 2, 3));
    // A skipped group inside the table adds no entry.
    RecordingSink skipped;
    // The skipped group and its semicolon add no entry, so entry 1 is the \red8 that follows it.
    ASSERT_TRUE(parseRtf("{\\rtf1{\\colortbl;{\\*\\foo\\red9;}\\red8;}\\cf1 x}", skipped).complete);
    EXPECT_EQ(skipped.styleOf("x").colour, 0x080000u);
}

TEST(RtfReaderTest, ColourTableHolds65536Entries) {
    // 65535 semicolons close entries 0..65534 empty; \red255; is entry 65535, the last one kept,
    // and \green255; would be entry 65536, which is refused.
    QByteArray table = "{\\colortbl" + QByteArray(65535, ';') + "\\red255;\\green255;}";
    for (const auto& [index, has] : std::vector<std::pair<int, bool>>{{65534, false}, {65535, true}, {65536, false}}) {
        SCOPED_TRACE(index);
        RecordingSink sink;
        ASSERT_TRUE(parseRtf("{\\rtf1" + table + "\\cf" + QByteArray::number(index) + " x}", sink).complete);
        EXPECT_EQ(sink.styleOf("x").hasColour, has);
        if (has) {
            EXPECT_EQ(sink.styleOf("x").colour, 0xFF0000u);
        }
    }
}

// The name runs from after the font's words to its semicolon, is trimmed, and reads escapes; a
// nested skipped group adds nothing. With no semicolon the group's end or the next \f ends the
// name, a negative number defines no font, a number never defined gives an empty family, and a
// later definition of a number replaces the earlier.
TEST(RtfReaderTest, FontTableEntries) {
    struct Case {
        const char* rtf;
        QString family;
    };
    const Case cases[] = {
        {"{\\fonttbl{\\f0 Arial;}}\\f0 x", "Arial"},
        {"{\\fonttbl{\\f0\\fswiss\\fcharset0   Arial  ;}}\\f0 x", "Arial"},     // trimmed
        {"{\\fonttbl{\\f0 Caf\\'e9 \\u8364?;}}\\f0 x", u16(u"Caf\u00E9 \u20AC")},  // escapes read
        {"{\\fonttbl{\\f0 Ar{\\*\\falt Other}ial;}}\\f0 x", "Arial"},
        {"{\\fonttbl\\f0 One;\\f1 Two;}\\f1 x", "Two"},                         // without groups
        {"{\\fonttbl{\\f0 One}{\\f1 Two}}\\f0 x", "One"},                       // no semicolon
        {"{\\fonttbl\\f0 One\\f1 Two;}\\f0 x", "One"},                          // the next \f ends it
        {"{\\fonttbl{\\f0 ;}}\\f0 x", ""},                                       // an empty name
        {"{\\fonttbl{\\f-1 Minus;}}\\f-1 x", ""},                                // no number
        {"{\\fonttbl{\\f0 Zero;}{\\f1 One;}}\\f5 x", ""},                        // unknown number
        {"\\deff1{\\fonttbl{\\f0 Zero;}{\\f1 One;}}x", "One"},
        {"{\\fonttbl{\\f0 Zero;}{\\f1 One;}}x", "Zero"},                          // \deff0 by default
        {"\\deff1{\\fonttbl{\\f0 Zero;}{\\f1 One;}}\\f0\\f-1 x", "One"},
        {"{\\fonttbl{\\f0 Zero;}{\\f0 Again;}}\\f0 x", "Again"},
        {"{\\fonttbl{\\f0 Ar\\\nial;}}\\f0 x", "Arial"},                        // no paragraph in a table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        RecordingSink sink;
        const RtfReadResult r = parseRtf("{\\rtf1" + QByteArray(c.rtf) + "}", sink);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(sink.allText(), "x");
        EXPECT_TRUE(sink.marks.empty());
        EXPECT_EQ(sink.styleOf("x").fontFamily, c.family);
    }
    // A font name keeps at most 256 characters.
    for (int length : {255, 256, 257, 300}) {
        SCOPED_TRACE(length);
        RecordingSink sink;
        ASSERT_TRUE(parseRtf("{\\rtf1{\\fonttbl{\\f0 " + QByteArray(length, 'n') + ";}}\\f0 x}", sink).complete);
        EXPECT_EQ(sink.styleOf("x").fontFamily, QString(std::min(length, 256), 'n'));
    }
}

TEST(RtfReaderTest, FontTableHolds65536Fonts) {
    QByteArray table = "{\\fonttbl";
    // Entries \f0 to \f65535, each a few bytes, come to under 1 MB, well inside RtfMaxBytes.
    for (int i = 0; i < 65536; ++i) table += "\\f" + QByteArray::number(i) + " F" + QByteArray::number(i) + ";";
    // \f65536 lies past the 65536 numbers 0..65535 and is refused; \f0 Renamed replaces entry 0.
    table += "\\f65536 Extra;\\f0 Renamed;}";
    struct Case {
        int font;
        QString family;
    };
    RecordingSink sink;
    ASSERT_TRUE(parseRtf("{\\rtf1" + table + "\\f65535 a\\f65536 b\\f0 c\\f1 d}", sink).complete);
    EXPECT_EQ(sink.styleOf("a").fontFamily, "F65535");
    EXPECT_EQ(sink.styleOf("b").fontFamily, "");  // refused: no such font
    EXPECT_EQ(sink.styleOf("c").fontFamily, "Renamed");
    EXPECT_EQ(sink.styleOf("d").fontFamily, "F1");
}

TEST(RtfReaderTest, UnicodeCharactersAndTheirSkipCount) {
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {"\\u9 ", "\t"},                  {"\\u31 ", ""},                   {"\\u32 ", " "},
        {"\\u127 ", ""},                  {"\\u159 ", ""},                  {"\\u160 ", u16(u"\u00A0")},
        {"\\u8233 ", "\r"},               {"\\u8232 ", "\r"},               {"\\u64975 ", u16(u"\uFDCF")},
        {"\\u64976 ", ""},                {"\\u64977 ", ""},                {"\\u64978 ", u16(u"\uFDD2")},
        {"\\u65533 ", u16(u"\uFFFD")},    {"\\u65534 ", ""},                {"\\u65535 ", ""},
        {"\\u65536 ", u16(u"\uFFFD")},    {"\\u-1 ", ""},                   {"\\u-3 ", u16(u"\uFFFD")},
        {"\\u-65536 ", ""},               {"\\u-65535 ", ""},               {"\\u-65537 ", u16(u"\uFFFD")},
        {"\\u-65503 ", "!"},              {"\\u99999999999999 ", u16(u"\uFFFD")},
        {"\\u233", u16(u"\u00E9")},
        // The skip count.
        {"\\u233 ?x", u16(u"\u00E9x")},   {"\\uc1\\u233 ?x", u16(u"\u00E9x")},
        {"\\uc16\\u233 abcdefghijklmnopq", u16(u"\u00E9q")},
        {"\\uc17\\u233 abcdefghijklmnopq", u16(u"\u00E9q")},  // at most 16
        {"\\uc-1\\u233 ab", u16(u"\u00E9ab")},                 // at least none
        {"\\uc2\\u233\\b\\'e0yz", u16(u"\u00E9yz")},        // a control word counts as one
        {"\\uc2\\u233\\~\\{yz", u16(u"\u00E9yz")},             // so does a control symbol
        {"\\u233\r\n?x", u16(u"\u00E9x")},                     // line ends do not count
        {"\\uc3\\u233{abcd}", u16(u"\u00E9abcd")},             // an opening brace ends it too
        {"\\u-10179?\\u-10179?\\u-8704?", u16(u"\uFFFD\U0001F600")},
        {"\\u-10179?", u16(u"\uFFFD")},
        {"\\u-10179?\\par x", u16(u"\uFFFD\rx")},
        {"\\u-10179?\\'e0", u16(u"\uFFFD\u00E0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        RtfReadResult r;
        EXPECT_EQ(rtfToPlainText("{\\rtf1 " + QByteArray(c.rtf) + "}", &r), c.text);
        EXPECT_TRUE(r.complete);
    }
    // The skipped control word has no effect.
    RecordingSink sink;
    ASSERT_TRUE(parseRtf("{\\rtf1\\u233\\b x}", sink).complete);
    EXPECT_FALSE(sink.styleOf("x").bold);
    // Within the font table \uN and \ucN count as in the text.
    RecordingSink font;
    ASSERT_TRUE(parseRtf("{\\rtf1{\\fonttbl{\\f0\\uc2 A\\u233 xyB;}}\\f0 x}", font).complete);
    EXPECT_EQ(font.styleOf("x").fontFamily, u16(u"A\u00E9B"));
}

// A space ending a word is swallowed, but only one; a minus with no digit, a damaged \' escape and
// digits after a number's end are text; \binN data is never text, with N of 0 or below taking no
// bytes; a word of 36 letters with a parameter is still one unknown word.
TEST(RtfReaderTest, ControlWordSyntax) {
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {"\\b x", "x"},                  // the space ends the word and is not text
        {"\\b  x", " x"},                // only one space
        {"\\b-x", "-x"},                 // a minus without digits is text
        {"\\b0x", "x"},                  // digits end at a letter
        {"\\'g1", "g1"},                 // a damaged escape: its characters are text
        {"\\'1g", "1g"},
        {"\\'e", "e"},
        {"a\\bin3 xyzb", "ab"},          // binary data is never text
        {"a\\bin0 b", "ab"},
        {"a\\bin-3 b", "ab"},
        {"\\abcdefghijklmnopqrstuvwxyzabcdefghij1 x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        RtfReadResult r;
        EXPECT_EQ(rtfToPlainText("{\\rtf1 " + QByteArray(c.rtf) + "}", &r), c.text);
        EXPECT_TRUE(r.complete);
    }
}

// "{\rtf" alone is accepted as the header, so its error is the missing group close, while
// upper-case "\RTF1" is not rich text; \bin1 takes only x so the brace closes the group, \bin2
// also takes the brace, and \bin3 runs past the end.
TEST(RtfReaderTest, ErrorTextsAndTheLimitsTheyStandFor) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
        bool complete;
        QString error;
    };
    const QString incomplete = QString::fromUtf8("Il documento RTF è incompleto.");
    const Case cases[] = {
        {"not rich text", "{\\rt", "", false, QString::fromUtf8("Il file non è un documento RTF.")},
        {"the header word alone", "{\\rtf", "", false,
         QString::fromUtf8("Il documento RTF è incompleto: mancano 1 chiusure di gruppo.")},
        {"not rich text either", "{\\RTF1 A}", "", false, QString::fromUtf8("Il file non è un documento RTF.")},
        {"only the header word", "{\\rtf}", "", true, ""},
        {"one group left open", "{\\rtf1 A", "A", false,
         QString::fromUtf8("Il documento RTF è incompleto: mancano 1 chiusure di gruppo.")},
        {"three groups left open", "{\\rtf1 A{{", "A", false,
         QString::fromUtf8("Il documento RTF è incompleto: mancano 3 chiusure di gruppo.")},
        {"a backslash at the end", "{\\rtf1 A\\", "A", false, incomplete},
        {"an escape cut short", "{\\rtf1 A\\'8", "A", false, incomplete},
        {"an escape with no digit", "{\\rtf1 A\\'", "A", false, incomplete},
        {"binary data before the brace", "{\\rtf1 A\\bin1 x}", "A", true, ""},
        {"binary data to the end", "{\\rtf1 A\\bin2 x}", "A", false,
         QString::fromUtf8("Il documento RTF è incompleto: mancano 1 chiusure di gruppo.")},
        {"binary data past the end", "{\\rtf1 A\\bin3 x}", "A", false, incomplete},
        {"nesting too deep", "{\\rtf1 A" + QByteArray(RtfMaxDepth, '{') + "B" + QByteArray(RtfMaxDepth + 1, '}'), "A",
         false, QString::fromUtf8("Il documento RTF ha troppi gruppi annidati (oltre 256).")},
        {"nesting as deep as allowed",
         "{\\rtf1 A" + QByteArray(RtfMaxDepth - 1, '{') + "B" + QByteArray(RtfMaxDepth, '}'), "AB", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtfReadResult r;
        EXPECT_EQ(rtfToPlainText(c.rtf, &r), c.text);
        EXPECT_EQ(r.complete, c.complete);
        EXPECT_EQ(r.error, c.error);
    }
    // The limits the error texts name: 256 nested groups and 8 MB.
    EXPECT_EQ(RtfMaxDepth, 256);
    EXPECT_EQ(RtfMaxBytes, 8 * 1024 * 1024);
    // The size limit: as large as allowed is read, a byte more is refused whole.
    QByteArray largest = "{\\rtf1 " + QByteArray(RtfMaxBytes - 8, 'x') + "}";
    ASSERT_EQ(largest.size(), RtfMaxBytes);
    RtfReadResult r;
    EXPECT_EQ(rtfToPlainText(largest, &r).size(), RtfMaxBytes - 8);
    EXPECT_TRUE(r.complete);
    // Inserting after the header makes the input one byte over the limit, and it is then refused
    // whole with no text read.
    largest.insert(7, 'x');
    EXPECT_EQ(rtfToPlainText(largest, &r), "");
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.error, QString::fromUtf8("Il documento RTF è troppo grande (oltre 8 MB)."));
}

// The exact descriptions of each file error; a file of exactly RtfMaxBytes is read whole, an empty
// file gives an empty array without error, and an empty name fails like a missing file.
TEST(RtfReaderTest, FileErrorTexts) {
    test::TempDir dir;
    const QString big = dir.qpath() + "/big.rtf";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(RtfMaxBytes + 1));
    }
    const QString largest = dir.qpath() + "/largest.rtf";
    {
        QFile f(largest);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(RtfMaxBytes));
    }
    EXPECT_EQ(readRtfFile(largest).size(), RtfMaxBytes);
    const QString empty = dir.qpath() + "/empty.rtf";
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(readRtfFile(empty), QByteArray());

    struct Case {
        const char* name;
        QString path;
        int number;
        QString description;
    };
    const QString missing = dir.qpath() + "/missing.rtf", nowhere = dir.qpath() + "/nowhere/info.rtf";
    const Case cases[] = {
        {"missing file", missing, err::FileNotFound,
         "Impossibile leggere il documento " + missing + ": No such file or directory"},
        {"missing folder", nowhere, err::PathNotFound, "Percorso non trovato: " + nowhere},
        {"a folder", dir.qpath(), err::DeviceIO, QString::fromUtf8("Il documento non è un file: ") + dir.qpath()},
        {"too large", big, err::DeviceIO, QString::fromUtf8("Il documento è troppo grande (oltre 8 MB): ") + big},
        {"empty name", "", err::FileNotFound, "Impossibile leggere il documento : No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readRtfFile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.description);
        }
    }
}

// Only the exact three family names are swapped, in any case; "Arial Black", "Times" and "Courier"
// are kept as given, and an empty name stays empty.
TEST(RtfReaderTest, ScreenFontsForTheMetricTwins) {
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},          {"ARIAL", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"TIMES NEW ROMAN", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},    {"courier new", "Liberation Mono"},
        {"Arial Black", "Arial Black"},        {"Times", "Times"},
        {"Courier", "Courier"},                {"", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(rtfScreenFontFamily(in), out);
        QTextDocument doc;
        // The empty name is checked only through rtfScreenFontFamily; no document is read for it.
        if (!*in) continue;
        ASSERT_TRUE(readRtf("{\\rtf1{\\fonttbl{\\f0 " + QByteArray(in) + ";}}\\f0 x}", doc).complete);
        EXPECT_EQ(doc.begin().begin().fragment().charFormat().fontFamilies().toStringList(), QStringList{out});
    }
}

// Reading must not leave an undo step or a modified flag, and must keep the document's undo
// setting as it found it.
TEST(RtfReaderTest, DocumentTakesTheStylesOfEveryRunAndTheHeightOfEmptyLines) {
    QTextDocument doc;
    doc.setUndoRedoEnabled(true);
    // The blocks are: empty at \fs48, "a", empty at \fs20, empty at \fs60, then "bc". An empty
    // block takes the size of its mark: 48 gives 32 pixels, 20 gives 13.33 so 13, 60 gives 40;
    // blocks with text give -1.
    ASSERT_TRUE(readRtf("{\\rtf1\\fs48\\par\\fs20 a\\par\\par\\fs60\\par b\\b\\i\\ul\\strike c}", doc).complete);
    EXPECT_TRUE(doc.isUndoRedoEnabled());
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
    std::vector<int> heights;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        heights.push_back(b.text().isEmpty() ? b.charFormat().property(QTextFormat::FontPixelSize).toInt() : -1);
    // An empty line is as high as its mark's text.
    EXPECT_EQ(heights, (std::vector<int>{32, -1, 13, 40, -1}));
    // The last block holds "b" plain and "c" with the four styles, so the second fragment is
    // checked.
    QTextBlock last = doc.lastBlock();
    auto it = last.begin();
    ASSERT_FALSE(it.atEnd());
    ++it;
    ASSERT_FALSE(it.atEnd());
    const QTextCharFormat c = it.fragment().charFormat();
    EXPECT_EQ(it.fragment().text(), "c");
    EXPECT_EQ(c.fontWeight(), QFont::Bold);
    EXPECT_TRUE(c.fontItalic());
    EXPECT_TRUE(c.fontUnderline());
    EXPECT_TRUE(c.fontStrikeOut());
    // \fs60 is 30 pt, which at 96 dpi is 40 pixels.
    EXPECT_EQ(c.property(QTextFormat::FontPixelSize).toInt(), 40);
    // A document read with undo off keeps it off.
    QTextDocument plain;
    plain.setUndoRedoEnabled(false);
    // The result is not checked; only the undo setting after reading matters here.
    readRtf("{\\rtf1 x}", plain);
    EXPECT_FALSE(plain.isUndoRedoEnabled());
}

}  // namespace tables
