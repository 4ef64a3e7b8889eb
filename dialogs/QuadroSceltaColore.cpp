#include "dialogs/QuadroSceltaColore.h"

#include "drawing/AmbienteDisegno.h"
#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/System.h"

namespace velpo {

namespace {

// The colours of buttons 101 to 122, in index order: the sixteen console colours from bright
// white down to black without the light grey of the window itself, then seven extra shades.
constexpr VbColour Palette[] = {
    vbRgb(255, 255, 255), vbRgb(255, 255, 0), vbRgb(255, 0, 255), vbRgb(255, 0, 0),
    vbRgb(0, 255, 255),   vbRgb(0, 255, 0),   vbRgb(0, 0, 255),   vbRgb(128, 128, 128),
    vbRgb(128, 128, 0),   vbRgb(128, 0, 128), vbRgb(128, 0, 0),   vbRgb(0, 128, 128),
    vbRgb(0, 128, 0),     vbRgb(0, 0, 128),   vbRgb(0, 0, 0),     vbRgb(128, 64, 0),
    vbRgb(64, 0, 0),      vbRgb(255, 128, 0), vbRgb(255, 128, 64), vbRgb(255, 166, 166),
    vbRgb(255, 136, 136), vbRgb(91, 242, 167),
};
static_assert(std::size(Palette) == QuadroSceltaColore1::LastColour - QuadroSceltaColore1::First + 1);

constexpr double ColumnLefts[] = {75, 810, 1545, 2280, 3015, 3750, 4485, 5220};
constexpr double RowTops[] = {75, 795, 1515};
constexpr double ButtonSize = 630, FrameWidth = 735, FrameHeight = 720, FrameMargin = 45;
constexpr int Rows = 3;

}  // namespace

VbColour QuadroSceltaColore1::paletteColour(int index) {
    if (index < First || index > LastColour) return -1;
    return Palette[index - First];
}

QuadroSceltaColore1::QuadroSceltaColore1() : ScanningWindow(First, Last) {
    setWindowTitle(QStringLiteral("Programma «VELPO»  -  Scelta Colore"));
    setClientSizeTwips(5925, 2190);
    setBackColour(colours::LightGrey);
    setFont(classicFont(QStringLiteral("Times New Roman"), 11.25, true));
    addFocusStrip(15, 0, 5895, 30);
    setButtonNames("TastoScelta", "CoronaTastoScelta");
    for (int i = First; i <= Last; ++i) {
        const int k = i - First;
        const double left = ColumnLefts[k % Columns], top = RowTops[k / Columns];
        auto* b = addButton(i, left, top, ButtonSize, ButtonSize, FrameMargin);
        placeTwips(frames_.at(i), left - FrameMargin, top - FrameMargin, FrameWidth, FrameHeight);
        if (i == InfoButton) b->setPicture(QStringLiteral(":/pictures/colour-info.svg"));
        if (i == CancelButton) b->setPicture(QStringLiteral(":/pictures/colour-cancel.svg"));
    }
}

void QuadroSceltaColore1::AttivaQuadroSceltaColore1() {
    ErrorTrap trap(1700);
    if (!trap.run([&] {
            setCursor(AmbienteDisegno::pointer());
            for (int i = First; i <= LastColour; ++i) buttons_.at(i)->setBackColour(paletteColour(i));
            for (int i = First; i <= Last; ++i) {
                buttons_.at(i)->setDefaultMark(false);
                frames_.at(i)->hide();
            }
            setDefaultButton(nullptr);
            st_.ScanPosition = i16(First);
            // Only the colour buttons are searched: the information and cancel buttons show no
            // colour of the palette, so a current colour equal to their face (the light grey
            // background of a new drawing) still starts the cursor on the first button.
            if (S.ChosenColour > 0)
                for (int i = First; i <= LastColour; ++i)
                    if (paletteColour(i) == S.ChosenColour) {
                        st_.ScanPosition = i16(i);
                        break;
                    }
            PaintColourHighlight();
        }))
        return;
    trap.end();
}

void QuadroSceltaColore1::HighlightCurrentButton() { PaintColourHighlight(); }

void QuadroSceltaColore1::PaintColourHighlight() {
    if (!paintGreenHighlight(true)) return;
}

void QuadroSceltaColore1::KeyDown(int& keyCode, int shift) {
    if (S.OperatingMode != 4) return ScanningWindow::KeyDown(keyCode, shift);
    recordShiftState(shift);
    const int code = keyCode;
    keyCode = 0;
    // The arrows move on the grid of three rows of eight, wrapping within a row or a column.
    const int k = st_.ScanPosition - First;
    const int row = k / Columns, column = k % Columns;
    int next = -1;
    switch (code) {
    case key::Right: next = row * Columns + (column + 1) % Columns; break;
    case key::Left: next = row * Columns + (column + Columns - 1) % Columns; break;
    case key::Down: next = ((row + 1) % Rows) * Columns + column; break;
    case key::Up: next = ((row + Rows - 1) % Rows) * Columns + column; break;
    default: return;
    }
    st_.ScanPosition = i16(First + next);
    PaintColourHighlight();
}

void QuadroSceltaColore1::Click(int index) {
    if (isUnloaded() || index < First || index > Last) return;
    if (index == InfoButton) {
        beep();
        const QString notice = S.MessageTable.size() > 4 ? S.MessageTable[4] : QString();
        ShowMessage(notice, 1, 1);
        if (isUnloaded()) return;
        if (S.OperatingMode == 1 || S.OperatingMode == 2) StartScanning();
        return;
    }
    S.ChosenColour = index == CancelButton ? -1 : paletteColour(index);
    StopScanning();
    unload();
}

int ChooseColour() {
    auto* w = new QuadroSceltaColore1;
    w->AttivaQuadroSceltaColore1();
    w->showModal();
    return S.ChosenColour;
}

}  // namespace velpo
