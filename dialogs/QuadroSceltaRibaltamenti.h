#pragma once
// The flip chooser: a small modal scanning window, a column of five picture buttons placed at
// the right end of the drawing environment's canvas beside the command that opened it. It asks
// about which side of the active object's bounding box the object is to be flipped: the answer
// is left in S.ChosenFlip (1 right, 2 left, 3 lower, 4 upper side, 5 "Chiudi": no flip); button
// indexes are the value + 100. There is no way out without a choice.
#include "frame/ScanningWindow.h"

#include <QPoint>
#include <QString>

namespace velpo {

class QuadroSceltaRibaltamenti : public ScanningWindow {
    Q_OBJECT
public:
    static constexpr int First = 101, Last = 105;
    static constexpr int NoFlipButton = 105;  // "Chiudi": no flip

    QuadroSceltaRibaltamenti();

    // Prepares and places the window for one opening: pointer picture, frames, the cursor on
    // the first button (never on the last choice). Errors are reported under 3000.
    void AttivaQuadroSceltaRibaltamenti();
    // The click of any of the five buttons: stores the choice and closes the window.
    void Click(int index) override;
    // PaintCommandHighlight: the green frame at the cursor, the default mark in modes 3 and 4,
    // and the button's description in the drawing environment's caption.
    void HighlightCurrentButton() override;
    // Enter presses the marked button, except where it is the scan switch of mode 3: there it
    // moves the cursor, so that every choice stays within reach.

    // The description that the highlight of button `index` (101..105) shows; empty outside.
    static QString description(int index);
    // Where the window stands on the screen, in pixels: the canvas's width less the window's
    // width across, 260 twips below the top of the frame of the environment's button 121 down,
    // both within the drawing environment (the layout's own figures when none is open).
    static QPoint placement();

private:
    void PaintCommandHighlight();
};

// The calling protocol in one call: loads the chooser, prepares and places it, shows it modally
// and returns S.ChosenFlip once it has closed.
int ChooseFlip();

}  // namespace velpo
