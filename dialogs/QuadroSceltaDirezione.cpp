#include "dialogs/QuadroSceltaDirezione.h"

#include "drawing/AmbienteDisegno.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"

#include <QCursor>
#include <QPixmap>

namespace velpo {

namespace {

struct DirectionButton {
    const char16_t* description;
    const char* picture;
    double left;
};

// In index order, 101 to 105.
constexpr DirectionButton Buttons[] = {
    {u"Direzione «Sinistra»", ":/pictures/dir-left.svg", 45},
    {u"Direzione «Destra»", ":/pictures/dir-right.svg", 840},
    {u"Direzione «Alto»", ":/pictures/dir-up.svg", 1635},
    {u"Direzione «Basso»", ":/pictures/dir-down.svg", 2430},
    {u"Chiudi", ":/pictures/dir-close.svg", 3225},
};

constexpr double ButtonTop = 75, ButtonWidth = 705, ButtonHeight = 660, FrameMargin = 45;

}  // namespace

QuadroSceltaDirezione::QuadroSceltaDirezione() : ScanningWindow(First, Last) {
    setWindowTitle(QString());
    setCaptionBar(false);
    setClientSizeTwips(3975, 780);
    setBackColour(colours::LightGrey);
    addFocusStrip(0, 0, 3975, 30);
    setButtonNames("TastoDirezione", "CoronaTastoDirezione");
    for (int i = First; i <= Last; ++i) {
        const DirectionButton& d = Buttons[i - First];
        auto* b = addButton(i, d.left, ButtonTop, ButtonWidth, ButtonHeight, FrameMargin);
        b->setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
        b->setPicture(QString::fromLatin1(d.picture));
        frames_.at(i)->setColour(colours::Red);  // the opening turns them green
    }
}

QString QuadroSceltaDirezione::description(int index) {
    if (index < First || index > Last) return {};
    return QString::fromUtf16(Buttons[index - First].description);
}

int QuadroSceltaDirezione::valueMark() {
    return S.ChosenDirection >= 1 && S.ChosenDirection <= 4 ? S.ChosenDirection + 100 : 0;
}

void QuadroSceltaDirezione::AttivaQuadroSceltaDirezione() {
    setCursor(AmbienteDisegno::pointer());
    hideFramesTurnedGreen();
    st_.ScanPosition = i16(First);
    // The cursor starts on the last choice: "Chiudi" included where the scan moves by itself,
    // only a direction in manual scanning.
    const int mode = S.OperatingMode;
    if ((mode == 1 || mode == 2) && S.ChosenDirection >= 1 && S.ChosenDirection <= 5)
        st_.ScanPosition = i16(S.ChosenDirection + 100);
    else if (mode == 3 && S.ChosenDirection >= 1 && S.ChosenDirection <= 4)
        st_.ScanPosition = i16(S.ChosenDirection + 100);
    PaintCommandHighlight();
}

void QuadroSceltaDirezione::HighlightCurrentButton() { PaintCommandHighlight(); }

// The scan cursor in green, and the last chosen direction in blue (magenta under the cursor).
// The blue frame is never hidden again once the cursor has shown it. No button is ever given
// the default mark.
void QuadroSceltaDirezione::PaintCommandHighlight() {
    const int mark = valueMark();
    for (int i = First; i <= Last; ++i)
        if (i != mark) frames_.at(i)->hide();
    HighlightFrame* cursorFrame = frames_.at(st_.ScanPosition);
    if (!cursorFrame) return;
    cursorFrame->setColour(colours::Green);
    if (mark != 0) frames_.at(mark)->setColour(mark == st_.ScanPosition ? colours::Magenta : colours::Blue);
    cursorFrame->show();
    showToolCommandDescription(description(st_.ScanPosition));
}

void QuadroSceltaDirezione::KeyDown(int& keyCode, int shift) {
    // The drawing environment opens the chooser only in modes 1 to 3. Should it ever be open in
    // mode 4, the arrows move the cursor and Enter chooses, so that a five-key user can leave it.
    if (S.OperatingMode == 4 && keyCode == key::Enter) {
        keyCode = 0;
        recordShiftState(shift);
        Click(st_.ScanPosition);
        return;
    }
    ScanningWindow::KeyDown(keyCode, shift);
}

void QuadroSceltaDirezione::Click(int index) {
    if (isUnloaded() || index < First || index > Last) return;
    S.ChosenDirection = i16(index - 100);
    StopScanning();
    unload();
}

int ChooseDirection() {
    auto* w = new QuadroSceltaDirezione;
    w->AttivaQuadroSceltaDirezione();
    showCaptionToolModal(*w, [w] { return QuadroSceltaDirezione::description(w->scanState().ScanPosition); });
    return S.ChosenDirection;
}

}  // namespace velpo
