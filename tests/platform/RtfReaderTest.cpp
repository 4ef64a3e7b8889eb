#include "platform/Error.h"
#include "platform/RtfReader.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace velpo;

namespace {

struct PlainCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

QString u(const char16_t* s) { return QString::fromUtf16(s); }

// One run of formatted text as the document holds it.
struct TextRun {
    QString text;
    QTextCharFormat format;
    Qt::Alignment alignment;
};

std::vector<TextRun> runsOf(const QTextDocument& doc) {
    std::vector<TextRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs.push_back({it.fragment().text(), it.fragment().charFormat(), b.blockFormat().alignment()});
    return runs;
}

const TextRun& runWith(const std::vector<TextRun>& runs, const QString& text) {
    for (const TextRun& r : runs)
        if (r.text == text) return r;
    ADD_FAILURE() << "no run " << text.toStdString();
    static const TextRun none;
    return none;
}

}  // namespace

TEST(RtfReader, PlainTextOfWellFormedDocuments) {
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
        RtfReadResult r;
        const QString text = rtfToPlainText(c.rtf, &r);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(r.complete) << r.error.toStdString();
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_FALSE(text.contains(QChar(u'\n')));
    }
}

TEST(RtfReader, DamagedInputGivesWhatWasReadAndAnError) {
    const QByteArray deep = "{\\rtf1 A" + QByteArray(RtfMaxDepth, '{') + "B" + QByteArray(RtfMaxDepth + 1, '}');
    const QByteArray deepest = "{\\rtf1 A" + QByteArray(RtfMaxDepth - 1, '{') + "B" + QByteArray(RtfMaxDepth, '}');
    const PlainCase cases[] = {
        {"empty input", "", ""},
        {"not a rich-text file", "Hello {\\rtf1 A}", ""},
        {"only the start of the header", "{\\rt", ""},
        {"groups not closed", "{\\rtf1 A\\par{\\b B", "A\rB"},
        {"a backslash at the end", "{\\rtf1 A\\", "A"},
        {"an escape cut short", "{\\rtf1 A\\'8", "A"},
        {"binary data longer than the file", "{\\rtf1 A{\\pict\\bin100 xx}}", "A"},
        {"too deep nesting stops at the limit", deep, "A"},
        {"too large", "{\\rtf1 " + QByteArray(RtfMaxBytes, 'x') + "}", ""},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        RtfReadResult r;
        r.complete = true;
        EXPECT_EQ(rtfToPlainText(c.rtf, &r), c.text);
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.error.isEmpty());
    }
    RtfReadResult r;
    EXPECT_EQ(rtfToPlainText(deepest, &r), "AB");
    EXPECT_TRUE(r.complete) << r.error.toStdString();
}

TEST(RtfReader, FormattingRunsFontsSizesAndColours) {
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

    const QTextCharFormat plain = runWith(runs, "plain ").format;
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{"Liberation Sans"});
    EXPECT_EQ(plain.property(QTextFormat::FontPixelSize).toInt(), 16);  // 12 pt at 96 dpi
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_FALSE(plain.fontUnderline());
    EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush));

    EXPECT_EQ(runWith(runs, "bold").format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(runWith(runs, "italic").format.fontItalic());
    EXPECT_TRUE(runWith(runs, "under").format.fontUnderline());
    EXPECT_TRUE(runWith(runs, "struck").format.fontStrikeOut());
    for (const char* t : {"italic", "under", "struck"}) EXPECT_EQ(runWith(runs, t).format.fontWeight(), QFont::Normal) << t;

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

    const QTextCharFormat comic = runWith(runs, "comic").format;
    EXPECT_EQ(comic.fontFamilies().toStringList(), QStringList{"Comic Sans MS"});
    EXPECT_EQ(comic.property(QTextFormat::FontPixelSize).toInt(), 15);  // 11.5 pt
    EXPECT_FALSE(runWith(runs, "nocolour").format.hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfReader, NestedGroupsRestoreFormatting) {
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

TEST(RtfReader, ParagraphAlignmentAndLineBreaks) {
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
    ASSERT_EQ(doc.blockCount(), 7);
    int i = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.text(), expected[i].text);
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, expected[i].alignment);
    }
    EXPECT_EQ(rtfToPlainText(rtf), "left\rcentre\rright\rstill right\rjust\rplain\rlost\rlast");
}

TEST(RtfReader, DocumentIsReplacedAndKeepsWhatWasReadOfADamagedFile) {
    QTextDocument doc;
    doc.setPlainText("old text");
    const RtfReadResult r = readRtf("{\\rtf1 first\\par{\\b second", doc);
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), "first\nsecond");

    EXPECT_FALSE(readRtf("not rich text", doc).complete);
    EXPECT_TRUE(doc.isEmpty());
}

TEST(RtfReader, ScreenFontFamilies) {
    EXPECT_EQ(rtfScreenFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(rtfScreenFontFamily("times new roman"), "Liberation Serif");
    EXPECT_EQ(rtfScreenFontFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(rtfScreenFontFamily("Verdana"), "Verdana");
}

TEST(RtfReaderFile, ReadsFilesAndRaisesClassicErrors) {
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
        ASSERT_TRUE(f.resize(RtfMaxBytes + 1));
    }
    const QString locked = dir.qpath() + "/locked.rtf";
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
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
    if (::geteuid() != 0) cases.push_back({"permission denied", locked, err::PermissionDenied});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readRtfFile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.description().contains(c.path)) << e.what();
        }
    }
}
