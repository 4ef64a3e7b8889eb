#pragma once
// The direction chooser: a small modal scanning window with five picture buttons in one row
// (left, right, up, down and "Chiudi") through which the drawing environment asks in which
// direction an edit step is to repeat, or whether the edit ends. The answer is left in
// S.ChosenDirection (1 left, 2 right, 3 up, 4 down, 5 close); button indexes are the value + 100.
#include "frame/ScanningWindow.h"

#include <QString>

namespace velpo {

class QuadroSceltaDirezione : public ScanningWindow {
    Q_OBJECT
public:
    static constexpr int First = 101, Last = 105;
    static constexpr int CloseButton = 105;  // "Chiudi": the edit ends

    QuadroSceltaDirezione();

    // Prepares the window for one opening: pointer picture, frames, first highlight.
    void AttivaQuadroSceltaDirezione();
    // The click of any of the five buttons: stores the choice and closes the window.
    void Click(int index) override;
    void KeyDown(int& keyCode, int shift) override;

    // The description that the highlight of button `index` (101..105) shows; empty outside.
    static QString description(int index);
    // The button of the last chosen direction (101..104), 0 when there is none.
    static int valueMark();
    // The window's highlight: the scan cursor and the mark of the last chosen direction.
    void HighlightCurrentButton() override;

private:
    void PaintCommandHighlight();
};

// The calling protocol in one call: loads the chooser, prepares it, shows it modally and
// returns S.ChosenDirection once it has closed.
int ChooseDirection();

}  // namespace velpo
