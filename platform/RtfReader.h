#pragma once
// Our own small reader for rich-text (RTF) files: the information document, the message box
// and the text writer's import.
//
// The reader understands groups, paragraphs and line breaks, tabs, bold, italic, underline,
// strike-out and hidden text, the font table and font sizes, the colour table, paragraph
// alignment, \'hh in code page 1252 (other code pages fall back to Latin-1) and \uN with \ucN.
// Destinations it does not know (\*, pictures, info, stylesheet, headers, ...) are skipped.
// It reads the input once from left to right without recursion, caps the input size and the
// group depth, and never throws: a damaged or truncated file yields what could be read plus an
// error text.
//
// The core (parseRtf, rtfToPlainText) needs only QtCore; readRtf builds a QTextDocument.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace velpo {

constexpr qsizetype RtfMaxBytes = 8 * 1024 * 1024;  // larger input is refused
constexpr int RtfMaxDepth = 256;                    // deepest group nesting, the outer group included

struct RtfReadResult {
    bool complete = false;  // the whole input was read
    QString error;          // why not; empty when complete
};

enum class RtfAlignment { Left, Centre, Right, Justified };

// Character formatting of one run of text, with the font table and colour table resolved.
struct RtfCharStyle {
    QString fontFamily;  // the name in the font table; empty when the text names no known font
    int halfPoints = 24; // size in half-points (24 = 12 pt)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool hasColour = false;  // false: the automatic (default) text colour
    quint32 colour = 0;      // 0xRRGGBB when hasColour
    bool operator==(const RtfCharStyle&) const = default;
};

// Receives what the reader finds, in document order.
class RtfSink {
public:
    virtual ~RtfSink() = default;
    // A run of text in one style. Tabs arrive as '\t', line breaks (\line) as U+2028; the text
    // holds no other control character. alignment: that of the paragraph as the run was read.
    virtual void text(const QString& run, const RtfCharStyle& style, RtfAlignment alignment) = 0;
    // The end of a paragraph (\par); alignment and style are those in effect at the mark.
    virtual void paragraphEnd(const RtfCharStyle& style, RtfAlignment alignment) = 0;
};

// Reads data into sink. Input that does not begin with "{\rtf" (after white space) or is larger
// than RtfMaxBytes gives an error and nothing at all.
RtfReadResult parseRtf(const QByteArray& data, RtfSink& sink);

// Replaces the content of out by the formatted text. Sizes are set in pixels at 96 dots per
// inch (1 pt = 4/3 px), so that the layout does not depend on the screen.
RtfReadResult readRtf(const QByteArray& data, QTextDocument& out);

// The text alone: paragraph ends and line breaks become carriage returns (13), tabs stay tabs,
// there are no line feeds.
QString rtfToPlainText(const QByteArray& data, RtfReadResult* result = nullptr);

// Reads a rich-text file whole. Raises VbError: 53 file not found, 76 path not found, 70
// permission denied, 57 for a file larger than RtfMaxBytes or not a regular file, and the
// numbers of the other read failures.
QByteArray readRtfFile(const QString& path);

// The font family to show for a family named in a document: the metric twins stand in for
// Arial, Times New Roman and Courier New; other names are kept.
QString rtfScreenFontFamily(const QString& documentFamily);

}  // namespace velpo
