/*
 * Runs the text writer: a modal scanning window with a 70-key on-screen keyboard, a panel of
 * twelve function keys, and a rich-text box that shows the text with a mark at the insertion
 * point. The text lives in bare_ with the insertion index cursor_; every edit changes these two
 * and then calls showText, which rebuilds the box. ActiveKeyGroup selects which grid the scan, the
 * arrows and Enter act on, with KeyCursor and FunctionKeyCursor kept apart. Opening loads
 * S.TextLines into bare_; confirming splits bare_ at carriage returns back into S.TextLines, and
 * closing empties them.
 */
#include "dialogs/QuadroScriviTesto.h"

#include "dialogs/QuadroSettaggiFont.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/DialogRegistry.h"
#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/DisplayScale.h"
#include "platform/Error.h"
#include "platform/RtfReader.h"
#include "platform/System.h"
#include "platform/Twips.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>

namespace velpo {

namespace {

// The mark is drawn into the box at cursor_ but is never stored in bare_.
constexpr QChar Mark = u'_';
constexpr QChar CarriageReturn = QChar(13);
constexpr QChar LineFeed = QChar(10);

constexpr VbColour WindowBack = 0x808080;

// The captions of the keyboard keys, row by row.
constexpr const char16_t* KeyCaptions[70] = {
    u"A", u"B", u"C", u"D",   u"E",  u"F",   u"G",  u"H",  u"I", u"J",  //
    u"K", u"L", u"M", u"N",   u"O",  u"P",   u"Q",  u"R",  u"S", u"T",  //
    u"U", u"V", u"W", u"X",   u"Y",  u"Z",   u"@",  u"€",  u"«", u"»",  //
    u"!", u"?", u"'", u"Del", u"__", u"Ret", u"BS", u"%",  u"(", u")",  //
    u"à", u"è", u"ì", u"ò",   u"ù",  u".",   u",",  u";",  u":", u"°",  //
    u"1", u"2", u"3", u"4",   u"5",  u"6",   u"7",  u"8",  u"9", u"0",  //
    u"+", u"-", u"*", u"/",   u"=",  u"Fn",  u">",  u"<",  u"[", u"]",
};

// The look of one function key: its tooltip description and its picture resource.
struct FunctionKeyLook {
    const char16_t* description;
    const char* picture;
};

// Entries 0..5 make up the upper row and 6..11 the lower, by (i − FirstFunctionKey) / 6 in the
// constructor.
constexpr FunctionKeyLook FunctionKeys[12] = {
    {u"", ":/pictures/text-confirm.svg"},
    {u"Accesso alla Scrittura Testi", ":/pictures/text-keyboard.svg"},
    {u"Sposta Cursore a Sinistra", ":/pictures/text-cursor-left.svg"},
    {u"Sposta Cursore a Destra ", ":/pictures/text-cursor-right.svg"},
    {u"Sposta Cursore ad Inizio Testo", ":/pictures/text-cursor-start.svg"},
    {u"Sposta Cursore a Fine Testo", ":/pictures/text-cursor-end.svg"},
    {u"Chiudi", ":/pictures/text-close.svg"},
    {u"Maiuscolo / Minuscolo", ":/pictures/text-case-upper.svg"},
    {u"Settaggio Font, Dimensioni, Corsivo, Grassetto.", ":/pictures/text-font.svg"},
    {u"Importa Testo Da File", ":/pictures/text-import.svg"},
    {u"Sposta Cursore in Alto", ":/pictures/text-cursor-up.svg"},
    {u"Sposta Cursore in Basso", ":/pictures/text-cursor-down.svg"},
};

// The two faces of the case key: IconaSwap(102) upper case (the key's own picture), 101 lower.
const QString UpperCaseFace = QStringLiteral(":/pictures/text-case-upper.svg");
const QString LowerCaseFace = QStringLiteral(":/pictures/text-case-lower.svg");

// Layout, in twips.
constexpr double KeyLefts[10] = {45, 600, 1155, 1710, 2265, 2820, 3375, 3930, 4485, 5040};
// Seven tops for the seven rows of ten keys, indexed by (i − FirstKey) / 10.
constexpr double KeyTops[7] = {45, 600, 1140, 1695, 2250, 2805, 3360};
constexpr double KeySize = 465, KeyFrameMargin = 45;
constexpr double FunctionLefts[6] = {90, 1035, 1980, 2925, 3870, 4815};
constexpr double FunctionTops[2] = {105, 900};
constexpr double FunctionWidth = 705, FunctionHeight = 660, FunctionFrameMargin = 45;

// The characters that the physical keyboard types in five-key mode (by Unicode code point;
// "€" is U+20AC).
bool typeable(int c) {
    // KeyPress ignores, in five-key mode, every code that is neither listed here nor within
    // 39..91.
    switch (c) {
    case 8:
    case 32:
    case 33:
    case 37:
    case 93:
    case 0x20AC:
    case 171:
    case 187:
    case 224:
    case 232:
    case 236:
    case 242:
    case 249: return true;
    default: return c >= 39 && c <= 91;
    }
}

// Keys whose press also brings a character: the physical keyboard may type them in five-key
// mode, so the key-down handler lets them on to the character handler there.
bool bringsCharacter(int keyCode) {
    return keyCode == key::Backspace || keyCode == key::Space || (keyCode >= 'A' && keyCode <= 'Z') ||
           (keyCode >= '0' && keyCode <= '9');
}

// Only blanks are trimmed, so carriage returns and line feeds at the ends stay: "  ab\r " becomes
// "ab\r".
QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == u' ') ++from;
    while (to > from && s.at(to - 1) == u' ') --to;
    return s.mid(from, to - from);
}

// A line that begins with a line feed loses it, unless the line feed is all there is.
QString withoutLeadingLineFeed(const QString& line) {
    // For example, "\nAB\r" becomes "AB\r", while a line that is a lone line feed stays as it is.
    return line.size() >= 2 && line.at(0) == LineFeed ? line.mid(1) : line;
}

// The position of a list row's number: the digits between the row's last "[" and its "]".
int listEntryNumber(const QString& row) {
    // For example, "doc [12]" gives 12. A row with no "[", or with no number inside, gives 0,
    // which importText treats as naming no file.
    const qsizetype open = row.lastIndexOf(u'[');
    if (open < 0) return 0;
    QString digits = row.mid(open + 1);
    const qsizetype close = digits.indexOf(u']');
    if (close >= 0) digits.truncate(close);
    bool ok = false;
    const int n = digits.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The list chooser's call variables. The writer may be open on top of a list chooser (the name
// of a new folder): its own choice of a document must not change the list underneath.
struct ListCall {
    i16 kind, subMode;
    QString chosen, title;
    OneBased<QString> rows;
    i16 rowCount;
    std::array<i16, 4> buttonFlags;
    OneBased<QString> foundFiles;
    i16 foundFileCount;

    // save and restore cover the same nine list variables, so the state beneath comes back whole.
    static ListCall save() {
        return {S.ListKind, S.ListSubMode, S.ChosenListItem, S.ListTitle,      S.ListRows,
                S.ListRowCount, S.ListButtonFlags, S.FoundFiles, S.FoundFileCount};
    }
    void restore() const {
        S.ListKind = kind;
        S.ListSubMode = subMode;
        S.ChosenListItem = chosen;
        S.ListTitle = title;
        S.ListRows = rows;
        S.ListRowCount = rowCount;
        S.ListButtonFlags = buttonFlags;
        S.FoundFiles = foundFiles;
        S.FoundFileCount = foundFileCount;
    }
};

}  // namespace

// Keys fill a grid ten wide: index FirstKey + 23 lands on row 2, column 3.
QuadroScriviTesto::QuadroScriviTesto() : ScanningWindow(FirstKey, LastKey) {
    setWindowTitle(QStringLiteral("Programma «VELPO»  -  Scrittura Testi"));
    setClientSizeTwips(5565, 8640);
    setBackColour(WindowBack);
    setFont(classicFont(QStringLiteral("Times New Roman"), 11.25, true));

    setButtonNames("TastoScriviTesto", "CoronaTastoScriviTesto");
    for (int i = FirstKey; i <= LastKey; ++i) {
        const int row = (i - FirstKey) / 10, column = (i - FirstKey) % 10;
        auto* b = addButton(i, KeyLefts[column], KeyTops[row], KeySize, KeySize, KeyFrameMargin);
        const QString caption = keyCaption(i);
        b->setCaption(caption);
        // The font size follows the caption: "?" gets 14.25, multi-letter captions such as "Del"
        // or "Ret" get 9.75, and all others 12.75.
        if (caption == QLatin1String("?")) b->setFont(classicFont(QStringLiteral("Arial"), 14.25, true));
        else if (caption.size() > 1) b->setFont(classicFont(QStringLiteral("Arial"), 9.75, true));
        else b->setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
    }
    buttons_.at(KeyFn)->setToolTip(QStringLiteral("Accesso a Tasti Funzione"));

    addFocusStrip(0, 3870, 5550, 75);

    // The function keys sit on their own panel, with their frames kept in functionFrames_ rather
    // than in frames_; their clicks go straight to TastoFunzTesto_Click.
    panel_ = named(new PictureBox(this, colours::LightGrey), "QuadroTastiFunzioneTesto");
    placeTwips(panel_, -30, 3930, 5610, 1635);
    for (int i = FirstFunctionKey; i <= LastFunctionKey; ++i) {
        const int row = (i - FirstFunctionKey) / 6, column = (i - FirstFunctionKey) % 6;
        const double left = FunctionLefts[column], top = FunctionTops[row];
        auto* f = named(new HighlightFrame(panel_, colours::Green), "CoronaTastoFunzTesto", i);
        placeTwips(f, left - FunctionFrameMargin, top - FunctionFrameMargin, FunctionWidth + 2 * FunctionFrameMargin,
                   FunctionHeight + 2 * FunctionFrameMargin);
        f->hide();
        functionFrames_[i] = f;
        auto* b = named(new PictureButton(panel_, i), "TastoFunzTesto", i);
        placeTwips(b, left, top, FunctionWidth, FunctionHeight);
        // The button is raised above its frame, which is created first and overlaps it by 45 twips
        // on each side.
        b->raise();
        b->setPicture(QString::fromLatin1(FunctionKeys[i - FirstFunctionKey].picture));
        b->setToolTip(functionKeyDescription(i));
        connect(b, &PictureButton::clicked, this, [this](int index) { TastoFunzTesto_Click(index); });
        functionKeys_[i] = b;
    }

    box_ = named(new RichTextBox(this), "ImmiTesto");
    placeTwips(box_, 15, 5565, 5520, 3075);
    box_->setFont(classicFont(QStringLiteral("Arial"), 12, true));
    box_->setLineWrapMode(QTextEdit::WidgetWidth);
}

QString QuadroScriviTesto::keyCaption(int index) {
    if (index < FirstKey || index > LastKey) return {};
    return QString::fromUtf16(KeyCaptions[index - FirstKey]);
}

QString QuadroScriviTesto::functionKeyDescription(int index) {
    if (index < FirstFunctionKey || index > LastFunctionKey) return {};
    return QString::fromUtf16(FunctionKeys[index - FirstFunctionKey].description);
}

// ---- Opening

void QuadroScriviTesto::AttivaQuadroScriviTesto() {
    // Errors during preparation are reported under 1800, and end is called only when run succeeds.
    ErrorTrap trap(1800);
    const bool prepared = trap.run([&] {
        setCursor(AmbienteDisegno::pointer());
        box_->setCursor(AmbienteDisegno::pointer());
        box_->viewport()->setCursor(AmbienteDisegno::pointer());
        // Each opening starts in upper case, with the key face to match.
        LetterCase = 1;
        functionKeys_.at(FnCase)->setPicture(UpperCaseFace);
        setDefaultButton(nullptr);
        for (int i = FirstKey; i <= LastKey; ++i) frames_.at(i)->hide();
        for (int i = FirstFunctionKey; i <= LastFunctionKey; ++i) functionFrames_.at(i)->hide();
        // S.TextLines is 1-based, so the count is clamped to 0..size − 1. For example, a count of
        // 3 with an array of size 3 gives 2.
        const int count = std::clamp<int>(S.TextLineCount, 0, std::max<int>(0, int(S.TextLines.size()) - 1));
        bare_.clear();
        // Lines are joined with nothing between them, since each line stored by confirm keeps its
        // own carriage return; the line breaks therefore come back.
        for (int i = 1; i <= count; ++i) bare_ += S.TextLines[std::size_t(i)];
        // The insertion point starts at the end of the text.
        cursor_ = int(bare_.size());
        showText();
        if (count == 0) {
            // A new text: the keyboard, from "A".
            ActiveKeyGroup = 1;
            KeyCursor = FirstKey;
            PaintKeyHighlight();
        } else {
            // A preset text (the current name of a drawing) can be confirmed at once.
            ActiveKeyGroup = 2;
            FunctionKeyCursor = FnConfirm;
            PaintFunctionKeyHighlight();
        }
    });
    if (prepared) trap.end();
}

// ---- Highlight and scan

void QuadroScriviTesto::HighlightCurrentButton() {
    if (ActiveKeyGroup == 1) PaintKeyHighlight();
    else PaintFunctionKeyHighlight();
}

// Both paint methods hide every frame of their group, clear the default button and give it back to
// the key under the cursor only in modes 3 and 4. They also copy the cursor into st_.ScanPosition,
// so the base scan goes on from there.
void QuadroScriviTesto::PaintKeyHighlight() {
    for (int i = FirstKey; i <= LastKey; ++i) frames_.at(i)->hide();
    setDefaultButton(nullptr);
    // A cursor of 0 is taken as the first key.
    if (KeyCursor == 0) KeyCursor = FirstKey;
    HighlightFrame* f = frames_.at(KeyCursor);
    f->setColour(colours::Green);
    f->show();
    if (S.OperatingMode == 3 || S.OperatingMode == 4) setDefaultButton(buttons_.at(KeyCursor));
    st_.ScanPosition = KeyCursor;
}

void QuadroScriviTesto::PaintFunctionKeyHighlight() {
    for (int i = FirstFunctionKey; i <= LastFunctionKey; ++i) functionFrames_.at(i)->hide();
    setDefaultButton(nullptr);
    if (FunctionKeyCursor == 0) FunctionKeyCursor = FirstFunctionKey;
    HighlightFrame* f = functionFrames_.at(FunctionKeyCursor);
    f->setColour(colours::Green);
    f->show();
    if (S.OperatingMode == 3 || S.OperatingMode == 4) setDefaultButton(functionKeys_.at(FunctionKeyCursor));
    st_.ScanPosition = FunctionKeyCursor;
}

// forward and backward wrap within the active group: after LastKey comes FirstKey, and before
// FirstFunctionKey comes LastFunctionKey.
void QuadroScriviTesto::forward() {
    if (ActiveKeyGroup == 1) {
        if (++KeyCursor > LastKey) KeyCursor = FirstKey;
    } else {
        if (++FunctionKeyCursor > LastFunctionKey) FunctionKeyCursor = FirstFunctionKey;
    }
}

void QuadroScriviTesto::backward() {
    if (ActiveKeyGroup == 1) {
        if (--KeyCursor < FirstKey) KeyCursor = LastKey;
    } else {
        if (--FunctionKeyCursor < FirstFunctionKey) FunctionKeyCursor = LastFunctionKey;
    }
}

// The scan restarts only in modes 1 and 2, the modes where KeyDown stops it before a press.
void QuadroScriviTesto::restartScan() {
    if (!isUnloaded() && (S.OperatingMode == 1 || S.OperatingMode == 2)) StartScanning();
}

// ---- Keys

bool QuadroScriviTesto::enterActivatesDefault() const {
    // The mark is given in modes 3 and 4. Where Enter is the scan switch of mode 3 it must stay
    // the scan switch, or a user could never move past the highlighted key.
    return S.OperatingMode == 4 || (S.OperatingMode == 3 && S.SelectKey == 1);
}

// A cursor still at 0 presses the first key of the group.
void QuadroScriviTesto::pressActiveKey() {
    if (ActiveKeyGroup == 1) TastoScriviTesto_Click(KeyCursor == 0 ? FirstKey : KeyCursor);
    else TastoFunzTesto_Click(FunctionKeyCursor == 0 ? FirstFunctionKey : FunctionKeyCursor);
}

// Right and Left wrap within the current row; Down and Up move by a whole row and wrap by the
// group's size. For example, on the keyboard (width 10, 70 keys), Down from FirstKey + 65 gives +
// 75, which is past the last key, so 70 is taken off, giving FirstKey + 5. Right from FirstKey +
// 19 wraps to FirstKey + 10.
void QuadroScriviTesto::gridMove(int keyCode) {
    const bool keys = ActiveKeyGroup == 1;
    const int first = keys ? FirstKey : FirstFunctionKey;
    const int last = keys ? LastKey : LastFunctionKey;
    const int width = keys ? 10 : 6;
    const int count = last - first + 1;
    std::int16_t& cursor = keys ? KeyCursor : FunctionKeyCursor;
    int c = cursor == 0 ? first : cursor;
    const int rowFirst = first + width * ((c - first) / width);
    switch (keyCode) {
    case key::Right:
        if (++c > rowFirst + width - 1) c = rowFirst;
        break;
    case key::Left:
        if (--c < rowFirst) c = rowFirst + width - 1;
        break;
    case key::Down:
        c += width;
        if (c > last) c -= count;
        break;
    case key::Up:
        c -= width;
        if (c < first) c += count;
        break;
    // Any other key leaves the cursor and the highlight unchanged.
    default: return;
    }
    cursor = std::int16_t(c);
    HighlightCurrentButton();
}

// Only the switches and arrows handled in each mode return early; every other key beeps once.
// Delete then acts as the on-screen Del key. In mode 4, a key that brings a character is handed
// back with its code restored, and keyDownBeeped_ is set.
void QuadroScriviTesto::KeyDown(int& keyCode, int shift) {
    recordShiftState(shift);
    const int code = keyCode;
    keyCode = 0;  // no control ever acts on a key
    // Cleared on every key-down, so that only this key's own character can skip the beep in
    // KeyPress.
    keyDownBeeped_ = false;
    switch (S.OperatingMode) {
    case 1:
    case 2:
        if (isSelectSwitch(code)) {
            StopScanning();
            pressActiveKey();
            return;
        }
        // In mode 2 the scan switch reverses the scan direction through invertScan.
        if (S.OperatingMode == 2 && isScanSwitch(code)) {
            invertScan(st_, S.ScanInversionMode);
            return;
        }
        break;
    case 3:
        if (isSelectSwitch(code)) {
            pressActiveKey();
            return;
        }
        // In mode 3 the scan switch steps the cursor one key forward and repaints.
        if (isScanSwitch(code)) {
            forward();
            HighlightCurrentButton();
            return;
        }
        break;
    case 4:
        if (code == key::Right || code == key::Left || code == key::Up || code == key::Down) {
            gridMove(code);
            return;
        }
        break;
    default: break;
    }
    beep();
    if (code == key::Delete) {
        TastoScriviTesto_Click(KeyDelete);
        return;
    }
    if (S.OperatingMode == 4 && bringsCharacter(code)) {
        // The character handler types it; it must not beep a second time for the same key.
        keyDownBeeped_ = true;
        keyCode = code;
    }
}

// Only mode 4 with a typeable code edits the text. Backspace deletes even at the length limit,
// while space and letters are refused there with a beep. Letters take the case in force through
// LetterCase.
void QuadroScriviTesto::KeyPress(int& ascii) {
    const int c = ascii;
    ascii = 0;  // every character is swallowed
    // A key that the key-down handler never saw (a sign without a key code) beeps here, so
    // that every key the writer does not use beeps once.
    if (!keyDownBeeped_) beep();
    keyDownBeeped_ = false;
    if (S.OperatingMode != 4 || !typeable(c)) return;
    if (c == key::Backspace) {
        deleteInFront();
        return;
    }
    if (atLimit()) {
        beep();
        return;
    }
    if (c == key::Space) {
        insertText(QStringLiteral(" "));
        return;
    }
    const QString ch = QString(QChar(c));
    insertText(LetterCase == 1 ? ch.toUpper() : ch.toLower());
}

// ---- Keyboard keys

void QuadroScriviTesto::Click(int index) { TastoScriviTesto_Click(index); }

// Ignored after unload or outside the keyboard range; after the press the scan resumes in modes 1
// and 2.
void QuadroScriviTesto::TastoScriviTesto_Click(int index) {
    if (isUnloaded() || index < FirstKey || index > LastKey) return;
    pressKey(index);
    restartScan();
}

// Blank and Return check only HardMaxLength, while captioned keys check S.TextMaxLength as well,
// through atLimit.
void QuadroScriviTesto::pressKey(int index) {
    switch (index) {
    case KeyDelete: deleteBehind(); return;
    case KeyBlank:
        if (int(bare_.size()) >= HardMaxLength) beep();
        else insertText(QStringLiteral(" "));
        return;
    case KeyReturn:
        if (int(bare_.size()) >= HardMaxLength) beep();
        else insertText(QString(CarriageReturn));
        return;
    case KeyBackspace: deleteInFront(); return;
    // Fn hands the scan to the function panel, starting at its first key.
    case KeyFn:
        for (int i = FirstKey; i <= LastKey; ++i) frames_.at(i)->hide();
        setDefaultButton(nullptr);
        ActiveKeyGroup = 2;
        FunctionKeyCursor = FirstFunctionKey;
        PaintFunctionKeyHighlight();
        return;
    default: break;
    }
    if (atLimit()) {
        beep();
        return;
    }
    const QString caption = keyCaption(index);
    // The caption goes in through the case in force: with LetterCase 2, "A" goes in as "a", and
    // signs such as "@" are unchanged.
    insertText(LetterCase == 1 ? caption.toUpper() : caption.toLower());
}

// An S.TextMaxLength of 0 or less leaves only HardMaxLength. For example, with a limit of 20 and
// 20 characters written, the next letter is refused.
bool QuadroScriviTesto::atLimit() const {
    const int length = int(bare_.size());
    return (S.TextMaxLength > 0 && length >= S.TextMaxLength) || length >= HardMaxLength;
}

// Moving cursor_ past the inserted text keeps the mark behind it.
void QuadroScriviTesto::insertText(const QString& s) {
    bare_.insert(cursor_, s);
    cursor_ += int(s.size());
    showText();
}

// deleteBehind removes the character after the mark and beeps at the end of the text;
// deleteInFront removes the one before the mark and beeps at the start.
void QuadroScriviTesto::deleteBehind() {
    if (cursor_ >= int(bare_.size())) {
        beep();
        return;
    }
    bare_.remove(cursor_, 1);
    showText();
}

void QuadroScriviTesto::deleteInFront() {
    if (cursor_ <= 0) {
        beep();
        return;
    }
    bare_.remove(cursor_ - 1, 1);
    --cursor_;
    showText();
}

// ---- Function keys

void QuadroScriviTesto::rebuildLineTable() {
    // LineStarts is 1-based: entry 1 is position 1, and a carriage return at 0-based index i
    // starts a line at position i + 2. For example, "AB\rCD" gives starts {1, 4} and a
    // LineStartCount of 2.
    LineStarts.assign(2, 0);
    LineStarts[1] = 1;
    for (qsizetype i = 0; i < bare_.size(); ++i)
        if (bare_.at(i) == CarriageReturn) LineStarts.push_back(int(i) + 2);
    LineStartCount = std::int16_t(std::min<std::size_t>(LineStarts.size() - 1, 32767));
}

// A p at or past the last start falls on the last line. For example, with starts {1, 4} and
// cursor_ 3, p is 4, so the line is 2.
int QuadroScriviTesto::cursorLine() const {
    const int p = cursor_ + 1;  // the 1-based position of the character behind the mark
    for (int i = 1; i < LineStartCount; ++i)
        if (LineStarts[std::size_t(i)] <= p && p < LineStarts[std::size_t(i) + 1]) return i;
    return LineStartCount;
}

void QuadroScriviTesto::TastoFunzTesto_Click(int index) {
    if (isUnloaded() || index < FirstFunctionKey || index > LastFunctionKey) return;
    // The table is rebuilt for every function key, so that Up and Down see the text as it stands.
    rebuildLineTable();
    switch (index) {
    case FnConfirm: confirm(); return;
    case FnClose: closeWithoutText(); return;
    case FnKeyboard:
        for (int i = FirstFunctionKey; i <= LastFunctionKey; ++i) functionFrames_.at(i)->hide();
        setDefaultButton(nullptr);
        ActiveKeyGroup = 1;
        PaintKeyHighlight();
        break;
    case FnLeft:
        if (cursor_ <= 0) {
            beep();
        } else {
            --cursor_;
            showText();
        }
        break;
    case FnRight:
        if (cursor_ >= int(bare_.size())) {
            beep();
        } else {
            ++cursor_;
            showText();
        }
        break;
    case FnStart:
        cursor_ = 0;
        showText();
        break;
    case FnEnd:
        cursor_ = int(bare_.size());
        showText();
        break;
    case FnCase: switchCase(); break;
    case FnFont: openFontPanel(); break;
    case FnImport: importText(); break;
    case FnUp:
        // Up moves to the 0-based start of the previous line (LineStarts[line − 1] − 1); from the
        // first line it goes to the start of the text and beeps. Down works the same way toward
        // the next line and the end of the text.
        if (LineStartCount == 1) {
            beep();
        } else if (const int line = cursorLine(); line == 1) {
            cursor_ = 0;
            showText();
            beep();
        } else {
            cursor_ = LineStarts[std::size_t(line) - 1] - 1;
            showText();
        }
        break;
    case FnDown:
        if (LineStartCount == 1) {
            beep();
        } else if (const int line = cursorLine(); line == LineStartCount) {
            cursor_ = int(bare_.size());
            showText();
            beep();
        } else {
            cursor_ = LineStarts[std::size_t(line) + 1] - 1;
            showText();
        }
        break;
    default: break;
    }
    // The scan resumes for every function key except Confirm and Close, which return after
    // unloading.
    restartScan();
}

// The trimmed text is split after each carriage return, and each piece keeps its return. A last
// piece without a return is kept only when it holds a non-blank character. For example, " AB\rCD "
// becomes "AB\r" and "CD".
void QuadroScriviTesto::confirm() {
    // Outer blanks of the whole text go; blanks at the ends of inner lines stay.
    const QString text = trimBlanks(bare_);
    QStringList lines;
    qsizetype cut = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != CarriageReturn) continue;
        lines.push_back(withoutLeadingLineFeed(text.mid(cut, i - cut + 1)));
        cut = i + 1;
    }
    const QString rest = text.mid(cut);
    if (std::any_of(rest.begin(), rest.end(), [](QChar c) { return c != u' '; }))
        lines.push_back(withoutLeadingLineFeed(rest));
    // The count is capped at 32767 to fit the 16-bit TextLineCount.
    const int count = int(std::min<qsizetype>(lines.size(), 32767));
    redim(S.TextLines, std::size_t(count));
    for (int i = 1; i <= count; ++i) S.TextLines[std::size_t(i)] = lines.at(i - 1);
    S.TextLineCount = std::int16_t(count);
    StopScanning();
    unload();
}

// Closing leaves no text: a count of 0 and an empty line array.
void QuadroScriviTesto::closeWithoutText() {
    S.TextLineCount = 0;
    redim(S.TextLines, 0);
    StopScanning();
    unload();
}

// The window's position relative to the layout area is converted to twips through TwipsPerPixel,
// and x is moved 820 twips to the left.
void QuadroScriviTesto::openFontPanel() {
    // The panel sets the font of the text elements drawn next; this box keeps its own look.
    StopScanning();
    QPoint origin;
    if (QGuiApplication::primaryScreen()) origin = layoutArea().topLeft();
    const QPoint at = pos() - origin;
    ShowFontSettings(at.x() * double(TwipsPerPixel) - 820, at.y() * double(TwipsPerPixel));
}

void QuadroScriviTesto::switchCase() {
    // The key shows the face of the case now in force; the text itself stays as it is.
    if (LetterCase == 1) {
        functionKeys_.at(FnCase)->setPicture(LowerCaseFace);
        LetterCase = 2;
    } else {
        functionKeys_.at(FnCase)->setPicture(UpperCaseFace);
        LetterCase = 1;
    }
}

// The list state beneath is saved, a file is chosen with list kind 6, and the number in the chosen
// row's brackets is used as a 1-based index into S.FoundFiles. The list state is restored before
// any early return, so both early returns leave it as it was. For example, a row "... [3]" with 5
// found files imports S.FoundFiles[3].
void QuadroScriviTesto::importText() {
    // The chooser and any message run their own scans; this one waits meanwhile.
    StopScanning();
    const ListCall underneath = ListCall::save();
    S.ListKind = 6;
    S.ChosenListItem.clear();
    parkPointer();
    const bool shown = chooseFromList();
    // A show that fails counts as no choice.
    const QString chosen = shown ? S.ChosenListItem : QString();
    const int number = chosen.isEmpty() ? 0 : listEntryNumber(chosen);
    QString path;
    if (number >= 1 && number <= S.FoundFileCount && std::size_t(number) < S.FoundFiles.size())
        path = S.FoundFiles[std::size_t(number)];
    underneath.restore();
    if (chosen.isEmpty()) return;  // no choice: the text stays
    if (path.isEmpty()) {
        beep();  // a row that names no found file
        return;
    }
    importFile(path);
}

// A VbError thrown while reading, and an incomplete RTF conversion, both show the import message
// and leave bare_ and cursor_ untouched.
void QuadroScriviTesto::importFile(const QString& path) {
    QString text;
    try {
        const QByteArray data = readRtfFile(path);
        RtfReadResult result;
        text = rtfToPlainText(data, &result);
        if (!result.complete) {
            showImportMessage(result.error);
            return;
        }
    } catch (const VbError& e) {
        showImportMessage(e.description());
        return;
    }
    // Tabs become blanks: the keyboard has no tab, and a text element does not draw one.
    text.replace(QChar(9), QChar(32));
    // The limit is the smaller of S.TextMaxLength and HardMaxLength, or HardMaxLength alone when
    // no positive limit is set.
    const int limit = S.TextMaxLength > 0 ? std::min<int>(S.TextMaxLength, HardMaxLength) : HardMaxLength;
    if (text.size() > limit) {
        showImportMessage(QStringLiteral("Il testo del documento ha %1 caratteri: ne sono ammessi al massimo %2.")
                              .arg(text.size())
                              .arg(limit));
        return;
    }
    // An accepted import replaces the whole text and puts the mark at its end.
    bare_ = text;
    cursor_ = int(bare_.size());
    showText();
}

// The message lines are joined with carriage returns before being shown.
void QuadroScriviTesto::showImportMessage(const QString& reason) {
    parkPointer();
    ShowMessage(QStringList{QStringLiteral("ATTENZIONE!"), QStringLiteral("Il File di Testo non può essere importato!"),
                            reason, QStringLiteral("Il Testo scritto resta invariato."),
                            QStringLiteral("Premere «OK» per proseguire!")}
                    .join(CarriageReturn),
                1, 1);
}

// ---- The box

QString QuadroScriviTesto::boxText() const { return bare_.left(cursor_) + Mark + bare_.mid(cursor_); }

// The box shows bare_ with the mark inserted. The mark's place in the box is its index in bare_
// less one for each CR-LF pair before it: for example, before = "AB\r\nC" (5 characters) gives 4.
// The mark is coloured red on yellow, and the box's cursor is set just before it.
void QuadroScriviTesto::showText() {
    const QString before = bare_.left(cursor_);
    box_->setCurrentCharFormat(QTextCharFormat());  // the text in the box's own colour
    box_->setPlainTextCr(boxText());
    // The box joins a carriage return and a line feed into one line break.
    const int markAt = int(before.size() - before.count(QStringLiteral("\r\n")));
    QTextCursor c(box_->document());
    c.setPosition(markAt);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTextCharFormat markLook;
    markLook.setForeground(QColor(Qt::red));
    markLook.setBackground(QColor(Qt::yellow));
    c.mergeCharFormat(markLook);
    c.setPosition(markAt);
    box_->setTextCursor(c);
    box_->ensureCursorVisible();
}

// ---- The call

void ShowTextWriter() {
    // The writer is prepared before the pointer is parked and the window shown modally; confirm or
    // closeWithoutText leaves the result in S.TextLines and S.TextLineCount.
    auto* w = new QuadroScriviTesto;
    w->AttivaQuadroScriviTesto();
    parkPointer();
    w->showModal();
}

// Puts the writer into the frame's dialog table, so that frameDialogs().showTextWriter opens it.
void registerTextWriter() { frameDialogs().showTextWriter = [] { ShowTextWriter(); }; }

}  // namespace velpo
