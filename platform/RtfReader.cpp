/*
 * Reads RTF bytes and turns them into text with character styles and paragraph alignment, which it
 * hands to a sink. Parser walks the bytes once. Braces push and pop copies of GroupState, and each
 * control word is routed by the current destination: shown text, the font table, the colour table,
 * or a skipped group. Shown text gathers into a run that goes to the sink when the resolved style
 * changes or a paragraph ends. DocumentSink writes those runs into a QTextDocument inside one edit
 * block, and PlainTextSink joins them into a string; readRtfFile loads a file within the size
 * limit first.
 */
#include "platform/RtfReader.h"

#include "platform/Error.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace velpo {

namespace {

// Stands for a line break inside a paragraph; the plain-text sink turns it into a carriage return.
constexpr char16_t LineBreak = 0x2028;
constexpr char16_t Replacement = 0xFFFD;
constexpr int MaxWordLength = 32;           // longer control words are read and ignored
// Name characters that would take a font name past this length are dropped.
constexpr qsizetype MaxFontNameLength = 256;
constexpr size_t MaxTableEntries = 65536;   // fonts and colours
constexpr int MaxHalfPoints = 3200;         // 1600 pt

// Bytes 0x80..0x9F of code page 1252; 0 where the code page leaves the byte undefined.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The meaning of a known control word; several RTF words share one value, such as every underline
// style for Underline and par, sect, page, row and nestrow for Par.
enum class Kw : quint8 {
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff,
    FontTable, ColourTable, SkipDestination,
    Font, FontSize, Bold, Italic, Underline, UnderlineNone, Strike, Hidden, Colour, Plain, Pard,
    AlignLeft, AlignCentre, AlignRight, AlignJustify,
    Par, Line, Char, Unicode, UnicodeSkip, Bin, Red, Green, Blue,
};

// A table entry: what the word means and, for Kw::Char only, the character it writes.
struct KwEntry {
    Kw kw;
    char16_t ch = 0;  // the character that Kw::Char stands for
};

// Looks up the letters of a control word and returns null for unknown words, which the callers
// then ignore. The table is built once, on first use; its string_view keys point at string
// literals, so they stay valid for the life of the program.
const KwEntry* findKeyword(std::string_view word) {
    static const std::unordered_map<std::string_view, KwEntry> table = [] {
        std::unordered_map<std::string_view, KwEntry> t;
        t.emplace("ansi", KwEntry{Kw::Ansi});
        t.emplace("mac", KwEntry{Kw::Mac});
        t.emplace("pc", KwEntry{Kw::Pc});
        t.emplace("pca", KwEntry{Kw::Pca});
        t.emplace("ansicpg", KwEntry{Kw::AnsiCpg});
        t.emplace("deff", KwEntry{Kw::Deff});
        t.emplace("fonttbl", KwEntry{Kw::FontTable});
        t.emplace("colortbl", KwEntry{Kw::ColourTable});
        // Destinations whose content is not text to show.
        for (const char* d : {"author", "buptim", "colorschememapping", "comment", "creatim", "datastore",
                              "doccomm", "docvar", "fldinst", "footer", "footerf", "footerl", "footerr",
                              "footnote", "ftncn", "ftnsep", "ftnsepc", "generator", "header", "headerf",
                              "headerl", "headerr", "info", "keywords", "latentstyles", "listoverridetable",
                              "listtable", "nonshppict", "objdata", "object", "operator", "pict", "pn",
                              "pntxta", "pntxtb", "printim", "private", "revtbl", "revtim", "rsidtbl", "rxe",
                              "shp", "shpinst", "shppict", "stylesheet", "subject", "tc", "themedata",
                              "title", "txe", "userprops", "xe", "xmlnstbl"})
            t.emplace(d, KwEntry{Kw::SkipDestination});
        t.emplace("f", KwEntry{Kw::Font});
        t.emplace("fs", KwEntry{Kw::FontSize});
        t.emplace("b", KwEntry{Kw::Bold});
        t.emplace("i", KwEntry{Kw::Italic});
        for (const char* u : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                              "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                              "ulwave"})
            t.emplace(u, KwEntry{Kw::Underline});
        t.emplace("ulnone", KwEntry{Kw::UnderlineNone});
        t.emplace("strike", KwEntry{Kw::Strike});
        t.emplace("striked", KwEntry{Kw::Strike});
        t.emplace("v", KwEntry{Kw::Hidden});
        t.emplace("cf", KwEntry{Kw::Colour});
        t.emplace("plain", KwEntry{Kw::Plain});
        t.emplace("pard", KwEntry{Kw::Pard});
        t.emplace("ql", KwEntry{Kw::AlignLeft});
        t.emplace("qc", KwEntry{Kw::AlignCentre});
        t.emplace("qr", KwEntry{Kw::AlignRight});
        t.emplace("qj", KwEntry{Kw::AlignJustify});
        // Section, page and row ends all end a paragraph here.
        for (const char* p : {"par", "sect", "page", "row", "nestrow"}) t.emplace(p, KwEntry{Kw::Par});
        t.emplace("line", KwEntry{Kw::Line});
        // Tabs and table cells both become a tab character, so table rows read as tab-separated
        // lines.
        t.emplace("tab", KwEntry{Kw::Char, u'\t'});
        t.emplace("cell", KwEntry{Kw::Char, u'\t'});
        t.emplace("nestcell", KwEntry{Kw::Char, u'\t'});
        t.emplace("emdash", KwEntry{Kw::Char, 0x2014});
        t.emplace("endash", KwEntry{Kw::Char, 0x2013});
        t.emplace("emspace", KwEntry{Kw::Char, 0x2003});
        t.emplace("enspace", KwEntry{Kw::Char, 0x2002});
        t.emplace("qmspace", KwEntry{Kw::Char, 0x2005});
        t.emplace("bullet", KwEntry{Kw::Char, 0x2022});
        t.emplace("lquote", KwEntry{Kw::Char, 0x2018});
        t.emplace("rquote", KwEntry{Kw::Char, 0x2019});
        t.emplace("ldblquote", KwEntry{Kw::Char, 0x201C});
        t.emplace("rdblquote", KwEntry{Kw::Char, 0x201D});
        t.emplace("zwj", KwEntry{Kw::Char, 0x200D});
        t.emplace("zwnj", KwEntry{Kw::Char, 0x200C});
        t.emplace("u", KwEntry{Kw::Unicode});
        t.emplace("uc", KwEntry{Kw::UnicodeSkip});
        t.emplace("bin", KwEntry{Kw::Bin});
        t.emplace("red", KwEntry{Kw::Red});
        t.emplace("green", KwEntry{Kw::Green});
        t.emplace("blue", KwEntry{Kw::Blue});
        return t;
    }();
    const auto it = table.find(word);
    return it == table.end() ? nullptr : &it->second;
}

// Where the content of the current group goes: shown text, font table entries, colour table
// entries, or nowhere.
enum class Destination : quint8 { Text, FontTable, ColourTable, Skip };

// Everything a group saves and its closing brace restores.
struct GroupState {
    Destination destination = Destination::Text;
    RtfAlignment alignment = RtfAlignment::Left;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool hidden = false;
    int font = -1;  // -1: the default font (\deff)
    // 24 half-points is 12 pt, the size that \plain and a \fs without a usable parameter fall back
    // to.
    int halfPoints = 24;
    // An index into the colour table; 0, an index past the table and an automatic entry all give
    // no colour of its own (see resolvedStyle).
    int colour = 0;
    int unicodeSkip = 1;  // \ucN
};

// A colour table entry stays automatic until \red, \green or \blue sets a component, so an empty
// entry such as a leading ';' means the default colour.
struct Colour {
    bool automatic = true;
    quint32 rgb = 0;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a byte that is not a hex digit, so that a damaged \' escape can be recognised.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// All reading state lives in the members below and starts from their initial values; run() walks
// the data from position 0 to the end.
class Parser {
public:
    // Keeps a pointer into data, so data must outlive the Parser.
    Parser(const QByteArray& data, RtfSink& sink) : p_(data.constData()), size_(data.size()), sink_(sink) {}

    // Checks the size limit and the {\rtf start after leading white space, then dispatches each
    // byte: braces, backslashes, line ends and NULs (which are ignored), and text. Reading stops
    // at the first error or when the outer group closes.
    RtfReadResult run() {
        if (size_ > RtfMaxBytes)
            return {false, QStringLiteral("Il documento RTF è troppo grande (oltre %1 MB).").arg(RtfMaxBytes >> 20)};
        while (pos_ < size_ && (p_[pos_] == ' ' || p_[pos_] == '\t' || p_[pos_] == '\r' || p_[pos_] == '\n')) ++pos_;
        // For example, "  \r\n{\rtf1" passes once the four white-space bytes are skipped, while
        // data that starts with anything other than {\rtf is refused.
        if (!std::string_view(p_ + pos_, size_ - pos_).starts_with("{\\rtf"))
            return {false, QStringLiteral("Il file non è un documento RTF.")};

        while (pos_ < size_ && error_.isEmpty() && !ended_) {
            const char c = p_[pos_++];
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': controlSequence(); break;
            case '\r':
            case '\n':
            case '\0': break;
            default:
                if (unicodeSkipLeft_ > 0) {
                    --unicodeSkipLeft_;
                    break;
                }
                // Steps back so that textBytes sees this byte as the start of its stretch.
                --pos_;
                textBytes();
            }
        }
        // Reaching the end with groups still open is an error, and stack_.size() counts the
        // closing braces that are missing.
        if (error_.isEmpty() && !ended_)
            error_ = QStringLiteral("Il documento RTF è incompleto: mancano %1 chiusure di gruppo.").arg(stack_.size());
        // Text read before an error still reaches the sink.
        finish();
        return {error_.isEmpty(), error_};
    }

private:
    // ---- Groups
    int depth() const { return static_cast<int>(stack_.size()); }

    void openGroup() {
        unicodeSkipLeft_ = 0;
        // On this error the group is not pushed, and run() stops on its next turn.
        if (depth() >= RtfMaxDepth) {
            error_ = QStringLiteral("Il documento RTF ha troppi gruppi annidati (oltre %1).").arg(RtfMaxDepth);
            return;
        }
        // The stack keeps the state of the enclosing group; state_ carries on unchanged into the
        // new group until a keyword changes it.
        stack_.push_back(state_);
        styleChanged_ = true;
    }

    void closeGroup() {
        unicodeSkipLeft_ = 0;
        // A font entry whose name was not closed by ';' is stored when its group closes.
        if (state_.destination == Destination::FontTable) commitFont();
        state_ = stack_.back();  // never empty here: the outer group ends the reading
        stack_.pop_back();
        styleChanged_ = true;
        if (stack_.empty()) ended_ = true;  // anything after the outer group is not read
    }

    // A destination keyword opens a destination only inside a group of its own: in the outer
    // group it would hide the whole document.
    void enterDestination(Destination d) {
        // depth() counts the outer group too, so 1 means the outer group alone.
        if (depth() > 1) state_.destination = d;
    }

    // ---- Control words and symbols
    void controlSequence() {
        if (pos_ >= size_) {
            error_ = QStringLiteral("Il documento RTF è incompleto.");
            return;
        }
        if (isLetter(p_[pos_])) {
            controlWord();
            return;
        }
        const char c = p_[pos_++];
        // \'hh is one byte of the code page written as two hex digits; for example, \'e9 gives hi
        // 14 and lo 9, so the byte is 233.
        if (c == '\'') {
            // Fewer than two bytes remain, so the document ends inside the escape.
            if (pos_ + 2 > size_) {
                pos_ = size_;
                error_ = QStringLiteral("Il documento RTF è incompleto.");
                return;
            }
            const int hi = hexValue(p_[pos_]);
            const int lo = hexValue(p_[pos_ + 1]);
            if (hi < 0 || lo < 0) return;  // a damaged escape: its characters are read as text
            pos_ += 2;
            if (unicodeSkipLeft_ > 0) {
                --unicodeSkipLeft_;
                return;
            }
            decodedChar(static_cast<uchar>(hi * 16 + lo));
            return;
        }
        if (unicodeSkipLeft_ > 0) {
            --unicodeSkipLeft_;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}': emitUnit(static_cast<char16_t>(c)); break;
        case '~': emitUnit(0x00A0); break;
        case '_': emitUnit(0x2011); break;
        // \* marks an optional destination, and its group is skipped unless it is the outer group.
        case '*': enterDestination(Destination::Skip); break;
        // A backslash before a line end acts as \par.
        case '\r':
        case '\n': paragraph(); break;
        case '\t': putChar(u'\t'); break;
        default: break;  // \- (optional hyphen), \| and \: show nothing
        }
    }

    // Reads the letters, an optional signed number and the single space that ends a control word,
    // then acts on the word according to the destination. Letters beyond MaxWordLength are
    // consumed, but the word is then treated as unknown.
    void controlWord() {
        char word[MaxWordLength + 1];
        int length = 0;
        bool overlong = false;
        while (pos_ < size_ && isLetter(p_[pos_])) {
            if (length < MaxWordLength) word[length++] = p_[pos_];
            else overlong = true;
            ++pos_;
        }
        bool negative = false;
        // A '-' counts as a sign only when a digit follows it; otherwise it stays in the data as
        // text.
        if (pos_ + 1 < size_ && p_[pos_] == '-' && isDigit(p_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        bool hasParam = false;
        qint64 value = 0;
        while (pos_ < size_ && isDigit(p_[pos_])) {
            hasParam = true;
            // Digits stop adding up once the value passes 10^10, which is already beyond int, so
            // the value stays inside qint64 until it is clamped. For example, \fs99999999999
            // clamps to INT_MAX and then to MaxHalfPoints.
            if (value < 10000000000LL) value = value * 10 + (p_[pos_] - '0');
            ++pos_;
        }
        if (negative) value = -value;
        const int param = static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
        // The space that ends the word belongs to the word and is not text.
        if (pos_ < size_ && p_[pos_] == ' ') ++pos_;

        const KwEntry* entry = overlong ? nullptr : findKeyword(std::string_view(word, length));
        // \binN skips N raw bytes whatever the destination, even inside skipped groups, so those
        // bytes are never read as braces or text. A negative N skips nothing.
        if (entry && entry->kw == Kw::Bin) {  // binary data: never read as text
            const qint64 n = std::max(0, param);
            if (n > size_ - pos_) {
                pos_ = size_;
                error_ = QStringLiteral("Il documento RTF è incompleto.");
                return;
            }
            pos_ += n;
        }
        if (unicodeSkipLeft_ > 0) {
            --unicodeSkipLeft_;
            return;
        }
        // Unknown words are ignored everywhere, and inside a skipped group known words do nothing
        // either, including destination keywords.
        if (!entry || state_.destination == Destination::Skip) return;
        switch (state_.destination) {
        case Destination::Text: textKeyword(*entry, hasParam, param); break;
        case Destination::FontTable: fontTableKeyword(*entry, param); break;
        case Destination::ColourTable: colourTableKeyword(*entry, param); break;
        case Destination::Skip: break;
        }
    }

    // \b and \b1 switch a style on and \b0 switches it off; any nonzero parameter counts as on.
    static bool toggle(bool hasParam, int param) { return !hasParam || param != 0; }

    // Applies a control word found in shown text. Code-page and \deff settings hold for the whole
    // document and survive group ends, while the style fields in state_ are undone by the closing
    // brace. Every word marks the style as changed, but startText ends the run only if the
    // resolved style differs.
    void textKeyword(const KwEntry& e, bool hasParam, int param) {
        GroupState& s = state_;
        switch (e.kw) {
        case Kw::Ansi: codePage_ = 1252; break;
        case Kw::Mac: codePage_ = 10000; break;
        case Kw::Pc: codePage_ = 437; break;
        case Kw::Pca: codePage_ = 850; break;
        // Only 1252 changes how bytes are decoded (for 0x80..0x9F); under any other code page a
        // byte keeps its own value as the character code.
        case Kw::AnsiCpg: codePage_ = param; break;
        case Kw::Deff:
            defaultFont_ = param;
            styleChanged_ = true;
            break;
        case Kw::FontTable:
            enterDestination(Destination::FontTable);
            // Starts a fresh entry; once the destination is entered, fontTableKeyword handles the
            // rest of this group.
            fontNumber_ = -1;
            fontName_.clear();
            break;
        case Kw::ColourTable:
            enterDestination(Destination::ColourTable);
            pendingColour_ = Colour{};
            break;
        case Kw::SkipDestination: enterDestination(Destination::Skip); break;
        case Kw::Font: s.font = param; break;
        // For example, \fs20 gives 20 half-points (10 pt), while \fs0, \fs-4 and a bare \fs give
        // 24.
        case Kw::FontSize: s.halfPoints = hasParam && param > 0 ? std::min(param, MaxHalfPoints) : 24; break;
        case Kw::Bold: s.bold = toggle(hasParam, param); break;
        case Kw::Italic: s.italic = toggle(hasParam, param); break;
        case Kw::Underline: s.underline = toggle(hasParam, param); break;
        case Kw::UnderlineNone: s.underline = false; break;
        case Kw::Strike: s.strikeOut = toggle(hasParam, param); break;
        case Kw::Hidden: s.hidden = toggle(hasParam, param); break;
        case Kw::Colour: s.colour = param; break;
        case Kw::Plain:
            s.bold = s.italic = s.underline = s.strikeOut = s.hidden = false;
            s.font = -1;
            s.halfPoints = 24;
            s.colour = 0;
            break;
        case Kw::Pard: s.alignment = RtfAlignment::Left; break;
        case Kw::AlignLeft: s.alignment = RtfAlignment::Left; break;
        case Kw::AlignCentre: s.alignment = RtfAlignment::Centre; break;
        case Kw::AlignRight: s.alignment = RtfAlignment::Right; break;
        case Kw::AlignJustify: s.alignment = RtfAlignment::Justified; break;
        case Kw::Par: paragraph(); break;
        case Kw::Line: putChar(LineBreak); break;
        case Kw::Char: putChar(e.ch); break;
        case Kw::Unicode: unicode(param); break;
        case Kw::UnicodeSkip: s.unicodeSkip = std::clamp(param, 0, 16); break;
        case Kw::Bin:
        case Kw::Red:
        case Kw::Green:
        case Kw::Blue: break;
        }
        styleChanged_ = true;
    }

    // Inside the font table, \fN stores the entry before it and starts a new one, while putUnits
    // gathers the name as text. Style words are ignored here.
    void fontTableKeyword(const KwEntry& e, int param) {
        switch (e.kw) {
        case Kw::Font:
            commitFont();
            fontNumber_ = param;
            break;
        case Kw::SkipDestination: enterDestination(Destination::Skip); break;
        case Kw::Unicode: unicode(param); break;
        case Kw::UnicodeSkip: state_.unicodeSkip = std::clamp(param, 0, 16); break;
        default: break;
        }
    }

    // Each of \red, \green and \blue sets one byte of the pending colour, clamped to 0..255, and
    // the ';' in putUnits appends the entry. For example, \red255\green128\blue0; stores rgb
    // 0xFF8000.
    void colourTableKeyword(const KwEntry& e, int param) {
        const quint32 component = static_cast<quint32>(std::clamp(param, 0, 255));
        switch (e.kw) {
        case Kw::Red: setComponent(component << 16, 0xFF0000); break;
        case Kw::Green: setComponent(component << 8, 0x00FF00); break;
        case Kw::Blue: setComponent(component, 0x0000FF); break;
        case Kw::SkipDestination: enterDestination(Destination::Skip); break;
        default: break;
        }
    }

    // Clears the masked byte and ORs in the new value, so a repeated component replaces the
    // earlier one.
    void setComponent(quint32 value, quint32 mask) {
        pendingColour_.automatic = false;
        pendingColour_.rgb = (pendingColour_.rgb & ~mask) | value;
    }

    // ---- Characters
    void unicode(int param) {
        int code = param < 0 ? param + 65536 : param;
        emitUnit(code >= 0 && code <= 0xFFFF ? static_cast<char16_t>(code) : Replacement);
        unicodeSkipLeft_ = state_.unicodeSkip;
    }

    // Bytes that can be appended as Latin-1 directly: printable ASCII apart from the three RTF
    // special characters.
    static bool isPlainText(char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}'; }

    // Text bytes from pos_: a stretch of plain ASCII in the text goes to the run in one piece.
    void textBytes() {
        const qsizetype start = pos_;
        while (pos_ < size_ && isPlainText(p_[pos_])) ++pos_;
        // A byte outside printable ASCII (a high byte, a control byte or a tab) is decoded on its
        // own, one per call.
        if (pos_ == start) {
            decodedChar(static_cast<uchar>(p_[pos_++]));
            return;
        }
        // Plain ASCII in shown text with no surrogate waiting goes straight into the run.
        // Otherwise each byte takes the full route, so font names, colour table separators and
        // hidden text are handled one character at a time.
        if (state_.destination == Destination::Text && !state_.hidden && !pendingHigh_) {
            startText();
            run_.append(QLatin1StringView(p_ + start, pos_ - start));
            return;
        }
        for (qsizetype i = start; i < pos_; ++i) decodedChar(static_cast<uchar>(p_[i]));
    }

    // Maps one code-page byte to a character. A tab passes straight through. In code page 1252,
    // bytes 0x80..0x9F use the table, and the undefined ones give 0, which emitUnit drops as a
    // control character. Every other byte keeps its own value.
    void decodedChar(uchar byte) {
        if (byte == '\t') {
            putChar(u'\t');
            return;
        }
        char16_t u = byte;
        if (byte >= 0x80 && byte <= 0x9F && codePage_ == 1252) u = Cp1252High[byte - 0x80];
        emitUnit(u);
    }

    // One UTF-16 code unit from the document: pairs surrogates, drops control characters.
    void emitUnit(char16_t u) {
        // Nothing is collected in skipped groups or hidden text, so a surrogate half found there
        // never waits.
        if (state_.destination == Destination::Skip || (state_.destination == Destination::Text && state_.hidden))
            return;
        // A high surrogate waits for its partner; a second high surrogate in a row turns the first
        // into U+FFFD.
        if (QChar::isHighSurrogate(u)) {
            if (pendingHigh_) putChar(Replacement);
            pendingHigh_ = u;
            return;
        }
        if (QChar::isLowSurrogate(u)) {
            if (pendingHigh_) {
                const char16_t pair[2] = {pendingHigh_, u};
                pendingHigh_ = 0;
                putUnits(pair, 2);
            } else {
                putChar(Replacement);
            }
            return;
        }
        // Any other character that follows a lone high surrogate first puts U+FFFD in place of the
        // surrogate.
        flushPendingHigh();
        if (u == u'\t') {
            putChar(u);
            return;
        }
        // C0 and C1 control characters are dropped; the tab was let through above.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return;
        if (u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFE || u == 0xFFFF) return;  // not characters
        // A paragraph separator character becomes a line break, not a new paragraph.
        putChar(u == 0x2029 ? LineBreak : u);
    }

    void flushPendingHigh() {
        if (!pendingHigh_) return;
        pendingHigh_ = 0;
        putChar(Replacement);
    }

    void putChar(char16_t u) { putUnits(&u, 1); }

    // Routes characters by destination. Shown text joins the run, font-table text builds the name
    // up to ';', and in the colour table only ';' matters, because it closes the pending entry.
    void putUnits(const char16_t* u, int n) {
        switch (state_.destination) {
        case Destination::Text:
            if (state_.hidden) return;
            startText();
            run_.append(reinterpret_cast<const QChar*>(u), n);
            break;
        case Destination::FontTable:
            if (n == 1 && u[0] == u';') commitFont();
            else if (fontName_.size() + n <= MaxFontNameLength) fontName_.append(reinterpret_cast<const QChar*>(u), n);
            break;
        case Destination::ColourTable:
            if (n == 1 && u[0] == u';') {
                // Entries beyond MaxTableEntries are not stored, so later \cfN indices past the
                // table give no colour.
                if (colours_.size() < MaxTableEntries) colours_.push_back(pendingColour_);
                pendingColour_ = Colour{};
            }
            break;
        case Destination::Skip: break;
        }
    }

    // Text is about to join the run: a change of style first ends the run.
    void startText() {
        if (styleChanged_) {
            styleChanged_ = false;
            RtfCharStyle s = resolvedStyle();
            // A change that resolves to the same style, such as \b1 when the text is already bold,
            // keeps the run going.
            if (!(s == runStyle_)) {
                flushRun();
                runStyle_ = std::move(s);
            }
        }
        runAlignment_ = state_.alignment;
    }

    // Ends the current paragraph: the run goes out first, then the paragraph mark with the style
    // and alignment in force at that point. Outside shown text it does nothing.
    void paragraph() {
        if (state_.destination != Destination::Text) return;
        flushPendingHigh();
        flushRun();
        sink_.paragraphEnd(resolvedStyle(), state_.alignment);
    }

    void finish() {
        flushPendingHigh();
        flushRun();
    }

    // An empty run sends nothing, so style changes or paragraph marks one after another produce no
    // empty text calls.
    void flushRun() {
        if (run_.isEmpty()) return;
        sink_.text(run_, runStyle_, runAlignment_);
        run_.resize(0);
    }

    // ---- Tables
    void commitFont() {
        const QString name = fontName_.trimmed();
        if (fontNumber_ >= 0 && !name.isEmpty() && (fonts_.size() < MaxTableEntries || fonts_.contains(fontNumber_)))
            fonts_[fontNumber_] = name;
        fontName_.clear();
        styleChanged_ = true;
    }

    // Builds the style sent to the sink. The \fN number, or \deff when none is set, looks up the
    // font family, which stays empty for an unknown number. A colour is set only for an index
    // above 0, inside the table, whose entry is not automatic.
    RtfCharStyle resolvedStyle() const {
        RtfCharStyle s;
        const auto font = fonts_.find(state_.font < 0 ? defaultFont_ : state_.font);
        if (font != fonts_.end()) s.fontFamily = font->second;
        s.halfPoints = state_.halfPoints;
        s.bold = state_.bold;
        s.italic = state_.italic;
        s.underline = state_.underline;
        s.strikeOut = state_.strikeOut;
        if (state_.colour > 0 && static_cast<size_t>(state_.colour) < colours_.size() &&
            !colours_[state_.colour].automatic) {
            s.hasColour = true;
            s.colour = colours_[state_.colour].rgb;
        }
        return s;
    }

    const char* p_;
    qsizetype size_;
    qsizetype pos_ = 0;
    RtfSink& sink_;
    QString error_;
    bool ended_ = false;

    GroupState state_;
    // The saved states of the enclosing groups; its size is the nesting depth.
    std::vector<GroupState> stack_;
    int unicodeSkipLeft_ = 0;  // characters still to drop after \uN
    char16_t pendingHigh_ = 0; // a high surrogate waiting for its low half
    int codePage_ = 1252;
    // Set by \deff and used where no \fN is in force.
    int defaultFont_ = 0;

    std::unordered_map<int, QString> fonts_;
    int fontNumber_ = -1;
    QString fontName_;
    std::vector<Colour> colours_;
    Colour pendingColour_;

    QString run_;
    RtfCharStyle runStyle_;
    RtfAlignment runAlignment_ = RtfAlignment::Left;
    // Starts true so that the first text resolves a style before it joins the run.
    bool styleChanged_ = true;
};

// Maps the reader's alignment to Qt's; Left and any other value give Qt::AlignLeft.
Qt::Alignment qtAlignment(RtfAlignment a) {
    switch (a) {
    case RtfAlignment::Centre: return Qt::AlignHCenter;
    case RtfAlignment::Right: return Qt::AlignRight;
    case RtfAlignment::Justified: return Qt::AlignJustify;
    case RtfAlignment::Left: break;
    }
    return Qt::AlignLeft;
}

// Writes into a QTextDocument through one cursor. The constructor opens an edit block, which end()
// closes once parsing is over.
class DocumentSink : public RtfSink {
public:
    explicit DocumentSink(QTextDocument& doc) : cursor_(&doc) { cursor_.beginEditBlock(); }
    void end() { cursor_.endEditBlock(); }

    // The alignment is applied to the current block before inserting, so a block ends up with the
    // alignment of its last run.
    void text(const QString& run, const RtfCharStyle& style, RtfAlignment alignment) override {
        align(alignment);
        cursor_.insertText(run, charFormat(style));
        blockEmpty_ = false;
    }

    // Closes the block and opens the next one with the same block format and the mark's character
    // format. blockEmpty_ and blockStyle_ let an empty paragraph take the mark's format, without
    // setting it again when the block was already opened with that style.
    void paragraphEnd(const RtfCharStyle& style, RtfAlignment alignment) override {
        align(alignment);
        const QTextCharFormat& f = charFormat(style);
        // An empty line takes its height from its mark.
        if (blockEmpty_ && !(blockStyleKnown_ && style == blockStyle_)) cursor_.setBlockCharFormat(f);
        // The new block copies blockFormat_, so the alignment carries on until align() receives
        // another one.
        cursor_.insertBlock(blockFormat_, f);
        blockEmpty_ = true;
        blockStyle_ = style;
        blockStyleKnown_ = true;
    }

private:
    // Skips the cursor call when this alignment is already applied.
    void align(RtfAlignment a) {
        if (aligned_ && a == alignment_) return;
        blockFormat_.setAlignment(qtAlignment(a));
        cursor_.setBlockFormat(blockFormat_);
        alignment_ = a;
        aligned_ = true;
    }

    // The format of the last style asked for is kept: runs and marks mostly repeat it.
    const QTextCharFormat& charFormat(const RtfCharStyle& s) {
        if (formatValid_ && s == formatStyle_) return format_;
        QTextCharFormat f;
        if (!s.fontFamily.isEmpty()) f.setFontFamilies(QStringList{rtfScreenFontFamily(s.fontFamily)});
        // (h*2+1)/3 rounds to the nearest pixel; for example, \fs24 gives 16 px and \fs21 gives 14
        // px.
        f.setProperty(QTextFormat::FontPixelSize, std::max(1, (s.halfPoints * 2 + 1) / 3));  // half-points * 96 / 144
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strikeOut);
        // Without a colour of its own, the format sets no foreground.
        if (s.hasColour) f.setForeground(QColor((s.colour >> 16) & 0xFF, (s.colour >> 8) & 0xFF, s.colour & 0xFF));
        format_ = f;
        formatStyle_ = s;
        formatValid_ = true;
        return format_;
    }

    QTextCursor cursor_;
    QTextBlockFormat blockFormat_;
    RtfAlignment alignment_ = RtfAlignment::Left;
    bool aligned_ = false;
    bool blockEmpty_ = true;
    RtfCharStyle blockStyle_;  // the style the current block was opened with
    bool blockStyleKnown_ = false;
    QTextCharFormat format_;
    RtfCharStyle formatStyle_;
    bool formatValid_ = false;
};

// Keeps only the characters and ignores styles and alignment; paragraph ends and line breaks both
// become '\r'.
class PlainTextSink : public RtfSink {
public:
    QString out;
    void text(const QString& run, const RtfCharStyle&, RtfAlignment) override {
        const qsizetype from = out.size();
        out += run;
        QChar* const d = out.data();
        for (qsizetype i = from; i < out.size(); ++i)
            if (d[i] == QChar(LineBreak)) d[i] = QChar(u'\r');
    }
    void paragraphEnd(const RtfCharStyle&, RtfAlignment) override { out += QChar(u'\r'); }
};

}  // namespace

// Parses data into any sink; the result carries the first error message, or none.
RtfReadResult parseRtf(const QByteArray& data, RtfSink& sink) { return Parser(data, sink).run(); }

// Replaces the document's content with the parsed text. Undo is switched off during the load, so
// the load leaves no undo steps, and the earlier setting is restored afterwards. The document is
// marked unmodified even when the result reports an error, and it keeps whatever was read.
RtfReadResult readRtf(const QByteArray& data, QTextDocument& out) {
    const bool undo = out.isUndoRedoEnabled();
    out.setUndoRedoEnabled(false);
    out.clear();
    DocumentSink sink(out);
    const RtfReadResult result = parseRtf(data, sink);
    sink.end();
    out.setUndoRedoEnabled(undo);
    out.setModified(false);
    return result;
}

// result may be null; either way, the text read before any error is returned.
QString rtfToPlainText(const QByteArray& data, RtfReadResult* result) {
    PlainTextSink sink;
    const RtfReadResult r = parseRtf(data, sink);
    if (result) *result = r;
    return sink.out;
}

// Reads a whole file into memory, raising an error on failure. O_NONBLOCK keeps the open from
// waiting on a FIFO, which the regular-file check below then refuses.
QByteArray readRtfFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        // A missing file whose folder is also missing is reported as a path error rather than
        // through its errno.
        if (e == ENOENT && !path.isEmpty() && !QFileInfo(path).absoluteDir().exists())
            raise(err::PathNotFound, QStringLiteral("Percorso non trovato: ") + path);
        raiseErrno(e, QStringLiteral("Impossibile leggere il documento ") + path);
    }
    // Closes the descriptor on every way out, the raises below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) raiseErrno(errno, QStringLiteral("Impossibile leggere il documento ") + path);
    if (!S_ISREG(st.st_mode)) raise(err::DeviceIO, QStringLiteral("Il documento non è un file: ") + path);
    const QString tooLarge =
        QStringLiteral("Il documento è troppo grande (oltre %1 MB): ").arg(RtfMaxBytes >> 20) + path;
    if (st.st_size > RtfMaxBytes) raise(err::DeviceIO, tooLarge);

    QByteArray data;
    data.resize(static_cast<qsizetype>(st.st_size) + 1);  // one more byte tells a file that grew
    qsizetype got = 0;
    for (;;) {
        // The buffer is full, so the file is at least as long as planned. The buffer then doubles
        // plus 4096, capped at RtfMaxBytes + 1, so one byte read past the limit is enough to tell
        // that the file is too large. For example, a file stated as 10 bytes starts with 11, and
        // if all 11 fill, the buffer grows to 4118.
        if (got == data.size()) {
            if (got > RtfMaxBytes) raise(err::DeviceIO, tooLarge);
            data.resize(std::min<qsizetype>(data.size() * 2 + 4096, RtfMaxBytes + 1));
        }
        const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            raiseErrno(errno, QStringLiteral("Impossibile leggere il documento ") + path);
        }
        if (n == 0) break;
        got += n;
    }
    // Catches a file that grew past the limit and was read up to the cap.
    if (got > RtfMaxBytes) raise(err::DeviceIO, tooLarge);
    // Trims the spare byte and any unused growth to what was read; a file that shrank simply gives
    // fewer bytes.
    data.resize(got);
    return data;
}

// Replaces three common document fonts, compared without regard to case, with their Liberation
// metric twins; any other name is returned unchanged.
QString rtfScreenFontFamily(const QString& documentFamily) {
    if (documentFamily.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Sans");
    if (documentFamily.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (documentFamily.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return documentFamily;
}

}  // namespace velpo
