#pragma once
// The font panel: a small modal scanning window with a column of five picture buttons that set
// the font of the texts drawn next: the font name and the size (chosen in the list chooser),
// bold and italic (switched on the panel, whose buttons show the current state), and "Chiudi".
// Every change takes effect at once in S.FontName, S.FontSize, S.FontBold and S.FontItalic
// (1 on, 2 off) and stays when the panel closes. The window that opens the panel places it.
#include "frame/ScanningWindow.h"

#include <QPoint>
#include <QString>

namespace velpo {

class QuadroSettaggiFont : public ScanningWindow {
    Q_OBJECT
public:
    static constexpr int First = 101, Last = 105;
    static constexpr int FontButton = 101, SizeButton = 102, BoldButton = 103, ItalicButton = 104, CloseButton = 105;

    QuadroSettaggiFont();

    // Prepares the panel for one opening: pointer picture, frames, the cursor on "Scelta Font",
    // and the faces of the bold and italic buttons. Errors are reported under 3000.
    void AttivaQuadroSettaggiFont();
    // Places the panel's top-left corner, in twips from the top-left corner of the screen;
    // a place beyond the screen's edges is moved in so that the whole panel shows.
    void placeAtTwips(double left, double top);
    QPoint placedAtTwips() const { return placedAt_; }

    void TastoSettaFont_Click(int index);
    void Click(int index) override { TastoSettaFont_Click(index); }
    void HighlightCurrentButton() override { PaintCommandHighlight(); }
    // Enter presses the highlighted button in mode 4 and wherever Enter is the select switch;
    // in mode 3 with Enter as the scan switch it moves the cursor, as the scan switch does.

    static QString description(int index);
    // The picture of a two-state button for a setting's value: the "on" face for 1, the "off"
    // face for any other value.
    static QString boldFace(int value);
    static QString italicFace(int value);

private:
    void PaintCommandHighlight();
    void restart();

    QPoint placedAt_;
};

// The number at the start of a text, as the classic Val reads it: blanks are skipped, the
// reading stops at the first character that cannot continue the number; no number gives 0.
double leadingNumber(const QString& text);

// The calling protocol in one call: loads the panel, prepares it, places it at (left, top)
// twips from the screen's top-left corner and shows it modally until "Chiudi".
void ShowFontSettings(double leftTwips, double topTwips);

}  // namespace velpo
