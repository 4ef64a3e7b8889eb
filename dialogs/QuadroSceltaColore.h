#pragma once
// The colour chooser: a small modal scanning window with 22 coloured buttons in three rows of
// eight, an information button and a cancel button. The caller puts its current colour into
// S.ChosenColour (the cursor starts on that colour's button); after the window has closed
// S.ChosenColour holds the chosen colour, or -1 when the user left with the cancel button.
#include "frame/ScanningWindow.h"

namespace velpo {

class QuadroSceltaColore1 : public ScanningWindow {
    Q_OBJECT
public:
    static constexpr int First = 101, Last = 124;
    static constexpr int LastColour = 122, InfoButton = 123, CancelButton = 124;
    static constexpr int Columns = 8;

    QuadroSceltaColore1();

    // Prepares the window for one opening: pointer picture, button colours, frames, and the
    // cursor on the button of S.ChosenColour (on the first button when it is not in the palette).
    // Errors are reported under 1700.
    void AttivaQuadroSceltaColore1();
    // A colour button chooses its colour, the cancel button chooses -1; both close the window.
    // The information button shows its notice and the window stays open.
    void Click(int index) override;
    void KeyDown(int& keyCode, int shift) override;
    // PaintColourHighlight: the green frame at the cursor; the default mark in modes 3 and 4.
    void HighlightCurrentButton() override;
    // Enter presses the marked button, except where it is the scan switch of mode 3: there it
    // moves the cursor, so that both switches keep their meaning.

    // The palette colour of button `index` (101..122); -1 for any other index.
    static VbColour paletteColour(int index);

private:
    void PaintColourHighlight();
};

// The calling protocol in one call: loads the chooser, prepares it from S.ChosenColour, shows it
// modally and returns S.ChosenColour once it has closed. The caller parks the pointer first
// where its own rules say so.
int ChooseColour();

}  // namespace velpo
