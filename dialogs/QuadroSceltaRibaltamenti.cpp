/*
 * Builds and runs the flip chooser. The constructor lays out five picture buttons with red frames
 * from the Buttons table. AttivaQuadroSceltaRibaltamenti then, inside an error trap, hides the
 * frames, puts the cursor on the first button, paints the highlight and moves the window to
 * placement(). Each repaint of the highlight also writes the button's description into the
 * caption. Click stores index − 100 in S.ChosenFlip, stops the scan and unloads the window, and
 * ChooseFlip chains these steps and reads S.ChosenFlip once the modal show returns.
 */
#include "dialogs/QuadroSceltaRibaltamenti.h"

#include "drawing/AmbienteDisegno.h"
#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "platform/DisplayScale.h"
#include "platform/PictureSurface.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace velpo {

namespace {

// One row of the button table: the description, the picture resource, and the tops of the button
// and of its frame, in twips.
struct FlipButton {
    const char* description;
    const char* picture;
    double top;
    double frameTop;
};

// In index order, 101 to 105.
constexpr FlipButton Buttons[] = {
    {"Ribalta per Asse Destro", ":/pictures/flip-right-axis.svg", 75, 30},
    {"Ribalta per Asse Sinistro", ":/pictures/flip-left-axis.svg", 825, 780},
    {"Ribalta per Asse Inferiore", ":/pictures/flip-bottom-axis.svg", 1575, 1530},
    {"Ribalta per Asse Superiore", ":/pictures/flip-top-axis.svg", 2325, 2280},
    {"Chiudi", ":/pictures/flip-close.svg", 3060, 3030},
};

constexpr double WindowWidth = 795, WindowHeight = 3780;
constexpr double ButtonLeft = 45, ButtonWidth = 705, ButtonHeight = 660;
// FrameWidth equals WindowWidth, so each frame spans the whole window from left 0; placement()
// also uses FrameWidth as the window's width.
constexpr double FrameWidth = 795, FrameHeight = 750;
// The layout's figures: the canvas is 14144 twips wide, the frame of button 121 stands at 1395.
constexpr double LayoutCanvasWidth = 14144, LayoutFrame121Top = 1395, BelowFrame121 = 260;

}  // namespace

QuadroSceltaRibaltamenti::QuadroSceltaRibaltamenti() : ScanningWindow(First, Last) {
    setWindowTitle(QString());
    setCaptionBar(false);
    setClientSizeTwips(int(WindowWidth), int(WindowHeight));
    setBackColour(colours::LightGrey);
    addFocusStrip(0, 0, WindowWidth, 30);
    setButtonNames("TastoDisegno", "CoronaTastoDisegno");
    for (int i = First; i <= Last; ++i) {
        const FlipButton& d = Buttons[i - First];
        auto* b = addButton(i, ButtonLeft, d.top, ButtonWidth, ButtonHeight, 45);
        // The frame gets its rectangle from the table: for example, button 102's frame spans 780
        // to 1530 twips down, around the button's 825 to 1485.
        placeTwips(frames_.at(i), 0, d.frameTop, FrameWidth, FrameHeight);
        b->setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
        b->setPicture(QString::fromLatin1(d.picture));
        frames_.at(i)->setColour(colours::Red);  // the opening turns them green
    }
}

QString QuadroSceltaRibaltamenti::description(int index) {
    if (index < First || index > Last) return {};
    return QString::fromUtf8(Buttons[index - First].description);
}

// Without an environment the layout's fixed figures apply: 14144 − 795 = 13349 twips across and
// 1395 + 260 = 1655 twips down, measured from the layout area's corner.
QPoint QuadroSceltaRibaltamenti::placement() {
    if (AmbienteDisegno* env = AmbienteDisegno::instance()) {
        const int left = env->canvas()->width() - twipsToPx(FrameWidth);
        const int top = env->frame(121)->y() + twipsToPx(BelowFrame121);
        // On the environment's layout, wherever the layout stands on the screen.
        return env->mapToGlobal(env->layoutRect().topLeft() + QPoint(left, top));
    }
    QPoint origin;
    // The layout area is read only when a primary screen exists; otherwise the origin stays at
    // (0,0).
    if (QGuiApplication::primaryScreen()) origin = layoutArea().topLeft();
    return origin + QPoint(twipsToPx(LayoutCanvasWidth - FrameWidth), twipsToPx(LayoutFrame121Top + BelowFrame121));
}

void QuadroSceltaRibaltamenti::AttivaQuadroSceltaRibaltamenti() {
    // trap.end() is reached only when run reports that every step inside succeeded.
    ErrorTrap trap(3000);
    if (!trap.run([&] {
            setCursor(AmbienteDisegno::pointer());
            hideFramesTurnedGreen();
            st_.ScanPosition = i16(First);
            PaintCommandHighlight();
            move(placement());
        }))
        return;
    trap.end();
}

void QuadroSceltaRibaltamenti::HighlightCurrentButton() { PaintCommandHighlight(); }

void QuadroSceltaRibaltamenti::PaintCommandHighlight() {
    // When paintGreenHighlight reports failure, the caption keeps its previous text.
    if (!paintGreenHighlight(true)) return;
    showToolCommandDescription(description(st_.ScanPosition));
}

void QuadroSceltaRibaltamenti::Click(int index) {
    // Calls after unload, or with indexes outside 101..105, are ignored, so a late click cannot
    // overwrite S.ChosenFlip; 103, for example, stores 3.
    if (isUnloaded() || index < First || index > Last) return;
    S.ChosenFlip = i16(index - 100);
    StopScanning();
    unload();
}

int ChooseFlip() {
    auto* w = new QuadroSceltaRibaltamenti;
    w->AttivaQuadroSceltaRibaltamenti();
    // The lambda gives the modal show the description of the current scan position, read again on
    // each call.
    showCaptionToolModal(*w, [w] { return QuadroSceltaRibaltamenti::description(w->scanState().ScanPosition); });
    return S.ChosenFlip;
}

}  // namespace velpo
