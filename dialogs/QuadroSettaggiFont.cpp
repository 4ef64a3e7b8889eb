/*
 * Builds the font panel's five picture buttons from a table, prepares them for each opening and
 * places the panel within the screen. Clicks change the shared settings S.FontName, S.FontSize,
 * S.FontBold and S.FontItalic. ShowFontSettings sets the order of calls: construct,
 * AttivaQuadroSettaggiFont, placeAtTwips, then the modal show. Each click goes through
 * TastoSettaFont_Click. Every command but "Chiudi" ends in restart, which scans again in modes 1
 * and 2. leadingNumber turns a chosen size row into a number.
 */
#include "dialogs/QuadroSettaggiFont.h"

#include "archive/ChoiceLists.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/ErrorReporting.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "platform/DisplayScale.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velpo {

namespace {

// One row per button: caption text, picture resource, and the tops in twips of the button and of
// the frame that rings it.
struct FontButtonLook {
    const char16_t* description;
    const char* picture;
    double top;
    double frameTop;
};

// In index order, 101 to 105.
constexpr FontButtonLook Buttons[] = {
    {u"Scelta Font", ":/pictures/font-name.svg", 75, 30},
    {u"Dimensione Font", ":/pictures/font-size.svg", 825, 780},
    {u"Grassetto", ":/pictures/font-bold-off.svg", 1575, 1530},
    {u"Corsivo", ":/pictures/font-italic-off.svg", 2325, 2280},
    {u"Chiudi", ":/pictures/font-close.svg", 3060, 3030},
};

// Each frame is 90 twips wider and taller than its button. With the frame at left 0 and the button
// at left 45, that leaves a 45-twip ring on each side.
constexpr double ButtonLeft = 45, ButtonWidth = 705, ButtonHeight = 660;
constexpr double FrameWidth = 795, FrameHeight = 750;

}  // namespace

// The client height is the last frame's top plus its height: 3030 + 750 = 3780.
QuadroSettaggiFont::QuadroSettaggiFont() : ScanningWindow(First, Last) {
    setWindowTitle(QString());
    setCaptionBar(false);
    setClientSizeTwips(795, 3780);
    setBackColour(colours::LightGrey);
    addFocusStrip(0, 0, 795, 30);
    setButtonNames("TastoSettaFont", "CoronaTastoSettaFont");
    for (int i = First; i <= Last; ++i) {
        // The table is indexed by i - First, so it must hold Last - First + 1 = 5 rows in index
        // order.
        const FontButtonLook& look = Buttons[i - First];
        auto* b = addButton(i, ButtonLeft, look.top, ButtonWidth, ButtonHeight, 45);
        velpo::placeTwips(frames_.at(i), 0, look.frameTop, FrameWidth, FrameHeight);
        b->setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
        b->setPicture(QString::fromLatin1(look.picture));
        frames_.at(i)->setColour(colours::Red);  // the opening turns them green
    }
}

QString QuadroSettaggiFont::description(int index) {
    if (index < First || index > Last) return {};
    return QString::fromUtf16(Buttons[index - First].description);
}

// Only 1 counts as on. The toggles in TastoSettaFont_Click store 1 or 2.
QString QuadroSettaggiFont::boldFace(int value) {
    return value == 1 ? QStringLiteral(":/pictures/font-bold-on.svg") : QStringLiteral(":/pictures/font-bold-off.svg");
}

QString QuadroSettaggiFont::italicFace(int value) {
    return value == 1 ? QStringLiteral(":/pictures/font-italic-on.svg")
                      : QStringLiteral(":/pictures/font-italic-off.svg");
}

void QuadroSettaggiFont::AttivaQuadroSettaggiFont() {
    // When a block fails, trap.run returns false. The remaining steps and trap.end are then
    // skipped.
    ErrorTrap trap(3000);
    if (!trap.run([&] {
            setCursor(AmbienteDisegno::pointer());
            hideFramesTurnedGreen();
            st_.ScanPosition = i16(First);
            PaintCommandHighlight();
            // The faces are taken from S, so a reopened panel shows the state left by an earlier
            // opening.
            buttons_.at(BoldButton)->setPicture(boldFace(S.FontBold));
            buttons_.at(ItalicButton)->setPicture(italicFace(S.FontItalic));
        }))
        return;
    trap.end();
}

void QuadroSettaggiFont::placeAtTwips(double left, double top) {
    // This keeps the requested place, rounded to whole twips, before any clamping. placedAtTwips
    // therefore reports the request, not where the panel ended up.
    placedAt_ = QPoint(int(std::lround(left)), int(std::lround(top)));
    // Placed on the layout, within it.
    const QRect area = QGuiApplication::primaryScreen() ? layoutArea() : QRect();
    QPoint at = area.topLeft() + QPoint(twipsToPx(left), twipsToPx(top));
    // An opener near the screen's edge must not push the panel out of sight: a switch user
    // could not follow its highlight.
    if (area.isValid()) {
        // std::max keeps the upper bound from falling below the lower one when the panel is larger
        // than the area, which std::clamp requires. Example: area 0..1919, panel 53 px wide,
        // requested x 1900 gives min(1900, 1867) = 1867.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    move(at);
}

void QuadroSettaggiFont::PaintCommandHighlight() {
    // If no highlight is painted, the caption keeps its previous text.
    if (!paintGreenHighlight(true)) return;
    showToolCommandDescription(description(st_.ScanPosition));
}

void QuadroSettaggiFont::restart() {
    if (!isUnloaded() && (S.OperatingMode == 1 || S.OperatingMode == 2)) StartScanning();
}

void QuadroSettaggiFont::TastoSettaFont_Click(int index) {
    if (isUnloaded() || index < First || index > Last) return;
    switch (index) {
    case FontButton:
        // The list chooser reads its kind from S. ChosenListItem is cleared first so that a
        // cancelled choice cannot reuse an old row.
        S.ListSubMode = 0;
        S.ListKind = ListFonts;
        S.ChosenListItem.clear();
        if (chooseFromList() && !S.ChosenListItem.isEmpty())
            if (auto parts = readListEntry(S.ChosenListItem); parts && !parts->name.isEmpty())
                S.FontName = parts->name;
        break;
    case SizeButton:
        S.ListSubMode = 0;
        S.ListKind = ListFontSizes;
        S.ChosenListItem.clear();
        if (chooseFromList() && !S.ChosenListItem.isEmpty()) {
            // A row that holds no usable size keeps the size: a text drawn at size 0 or at an
            // absurd size would be invisible or fill the canvas.
            const double n = std::nearbyint(leadingNumber(S.ChosenListItem));
            // nearbyint rounds half to even under the default rounding. "12.5 pt" gives 12; "0" or
            // "abc" gives 0, which is refused.
            if (n >= 1 && n <= 1000) S.FontSize = i32(n);
        }
        break;
    case BoldButton:
        // Any value other than 1, such as 0, becomes 1 (on).
        S.FontBold = S.FontBold == 1 ? 2 : 1;
        buttons_.at(BoldButton)->setPicture(boldFace(S.FontBold));
        break;
    case ItalicButton:
        S.FontItalic = S.FontItalic == 1 ? 2 : 1;
        buttons_.at(ItalicButton)->setPicture(italicFace(S.FontItalic));
        break;
    case CloseButton:
        // Returns without restart so that scanning does not start on an unloaded window.
        StopScanning();
        unload();
        return;
    default: break;
    }
    restart();
}

// Blanks are skipped even inside the number, so "1 2" reads 12. The sign is taken only before any
// digit or point, only ASCII digits count, and a second point ends the reading. " -3.5kg" gives
// -3.5, "1.2.3" gives 1.2, and "-" or "." gives 0.
double leadingNumber(const QString& text) {
    QString digits;
    bool sign = false, point = false, any = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) continue;
        if (!sign && !any && !point && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            sign = true;
            digits += c;
            continue;
        }
        if (c.isDigit() && c.unicode() < 128) {
            any = true;
            digits += c;
            continue;
        }
        if (c == QLatin1Char('.') && !point) {
            point = true;
            digits += c;
            continue;
        }
        break;
    }
    if (!any) return 0;
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0;
}

void ShowFontSettings(double leftTwips, double topTwips) {
    auto* w = new QuadroSettaggiFont;
    w->AttivaQuadroSettaggiFont();
    w->placeAtTwips(leftTwips, topTwips);
    // The caption callback reads the scan position at each call, so it follows the cursor while
    // the panel is open.
    showCaptionToolModal(*w, [w] { return QuadroSettaggiFont::description(w->scanState().ScanPosition); });
}

}  // namespace velpo
