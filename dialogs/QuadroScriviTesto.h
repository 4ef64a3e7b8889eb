#pragma once
// The text writer: the on-screen keyboard through which a switch user types every text of the
// program, the lines of a text element as well as the names of drawings, objects and folders.
// It shows 70 keyboard keys (101..170, rows of 10) and 12 function keys (101..112, rows of 6)
// and a rich-text box that holds the text with a visible cursor mark "_". The scan walks over
// one key group at a time: "Fn" goes from the keyboard to the function keys, function key 102
// goes back. In five-key mode the physical keyboard types too.
//
// Call protocol: S.TextLineCount / S.TextLines in (0 lines for a new text, or the lines to edit,
// each but the last ending with a carriage return), S.TextMaxLength (0 no limit, 40 for names);
// out S.TextLineCount / S.TextLines: the confirmed lines, 0 when closed without a text.
//
// The text is kept as the bare text and the cursor's position in it; the box shows the bare
// text with the mark inserted at the cursor. An underscore inside the text (a preset line or
// an imported document may hold one) is therefore never taken for the cursor.
#include "frame/ScanningWindow.h"

#include <QString>
#include <vector>

namespace velpo {

class QuadroScriviTesto : public ScanningWindow {
    Q_OBJECT
public:
    static constexpr int FirstKey = 101, LastKey = 170;
    static constexpr int FirstFunctionKey = 101, LastFunctionKey = 112;
    // The keyboard keys that do not insert their caption.
    static constexpr int KeyDelete = 134, KeyBlank = 135, KeyReturn = 136, KeyBackspace = 137, KeyFn = 166;
    // The function keys.
    static constexpr int FnConfirm = 101, FnKeyboard = 102, FnLeft = 103, FnRight = 104, FnStart = 105, FnEnd = 106,
                         FnClose = 107, FnCase = 108, FnFont = 109, FnImport = 110, FnUp = 111, FnDown = 112;
    // The longest text the writer holds, whatever the caller's limit: positions and line counts
    // of texts are 16-bit throughout the program.
    static constexpr int HardMaxLength = 32766;

    QuadroScriviTesto();

    // Prepares the window for one opening from S.TextLineCount and S.TextLines. Errors are
    // reported under 1800.
    void AttivaQuadroScriviTesto();

    void TastoScriviTesto_Click(int index);  // a keyboard key, 101..170
    void TastoFunzTesto_Click(int index);    // a function key, 101..112
    void Click(int index) override;          // the keyboard keys' handler

    void KeyDown(int& keyCode, int shift) override;
    void KeyPress(int& ascii) override;
    bool enterActivatesDefault() const override;

    // The highlight of the active group.
    void HighlightCurrentButton() override;
    void PaintKeyHighlight();
    void PaintFunctionKeyHighlight();

    // What the window holds.
    QString boxText() const;  // the text with the mark, as the box shows it
    const QString& bareText() const { return bare_; }
    int cursorPosition() const { return cursor_; }  // characters in front of the mark
    int activeKeyGroup() const { return ActiveKeyGroup; }
    int keyCursor() const { return KeyCursor; }
    int functionKeyCursor() const { return FunctionKeyCursor; }
    int letterCase() const { return LetterCase; }

    PictureButton* key(int index) const { return buttons_.at(index); }
    HighlightFrame* keyFrame(int index) const { return frames_.at(index); }
    PictureButton* functionKey(int index) const { return functionKeys_.at(index); }
    HighlightFrame* functionKeyFrame(int index) const { return functionFrames_.at(index); }
    RichTextBox* textBox() const { return box_; }

    static QString keyCaption(int index);             // empty outside 101..170
    static QString functionKeyDescription(int index);  // empty outside 101..112 and for 101

protected:
    // One scan step of the active group's cursor, wrapping at the group's ends.
    void forward() override;
    void backward() override;

private:
    // The keyboard keys' work, without the restart of the scan.
    void pressKey(int index);
    void pressActiveKey();
    void gridMove(int keyCode);
    void insertText(const QString& s);
    bool atLimit() const;  // a character key may insert nothing more
    void deleteBehind();
    void deleteInFront();
    void rebuildLineTable();
    int cursorLine() const;
    void confirm();
    void closeWithoutText();
    void openFontPanel();
    void switchCase();
    void importText();
    void importFile(const QString& path);
    void showImportMessage(const QString& reason);
    void restartScan();
    void showText();

    PictureBox* panel_ = nullptr;  // QuadroTastiFunzioneTesto
    ControlArray<PictureButton> functionKeys_;
    ControlArray<HighlightFrame> functionFrames_;
    RichTextBox* box_ = nullptr;  // ImmiTesto

    QString bare_;    // the text without the mark
    int cursor_ = 0;  // the mark stands in front of bare_[cursor_]

    std::int16_t ActiveKeyGroup = 1;
    std::int16_t KeyCursor = 0;
    std::int16_t FunctionKeyCursor = 0;
    std::int16_t LetterCase = 1;
    std::int16_t LineStartCount = 0;
    std::vector<int> LineStarts;  // 0..LineStartCount, 1-based positions in the bare text

    bool keyDownBeeped_ = false;  // the key-down handler has beeped for the character to come
};

// The calling protocol in one call: loads the writer, prepares it, parks the pointer and shows
// it modally; the answer is in S.TextLineCount / S.TextLines once it has closed.
void ShowTextWriter();

// Makes the writer the one that frameDialogs().showTextWriter opens.
void registerTextWriter();

}  // namespace velpo
