/*
 * Builds the element selector and runs its commands on the shared drawing state. The constructor
 * lays out a canvas-sized preview, the nine buttons taken from the Buttons table and two labels.
 * Activation sets the pointer and title, puts the scan on 103, makes the last action active and
 * draws the preview. Each button edits S.ActiveAction or S.ActionList in place. A delete or move
 * first turns every fill into a marker, then redraws the environment's canvas and the preview.
 * Commands 102 to 108 end by restarting the scan in modes 1 and 2; buttons 101 and 109 close the
 * window, and ChooseElement returns the number left behind.
 */
#include "dialogs/QuadroSelectPrimitiva.h"

#include "drawing/AmbienteDisegno.h"
#include "drawing/Rendering.h"
#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"
#include "platform/Twips.h"

#include <algorithm>
#include <utility>

namespace velpo {

namespace {

// One button's look: the text the caption shows when the button is highlighted, its picture
// resource and its left edge.
struct SelectorButton {
    const char16_t* description;
    const char* picture;
    double left;
};

// In index order, 101 to 109.
constexpr SelectorButton Buttons[] = {
    {u"Rende Attiva l'Azione evidenziata", ":/pictures/select-make-active.svg", 4980},
    {u"Elimina l'Azione evidenziata", ":/pictures/select-delete.svg", 5925},
    {u"Sposta all'Azione precedente", ":/pictures/select-previous.svg", 6870},
    {u"Sposta all'Azione successiva", ":/pictures/select-next.svg", 7815},
    {u"Sposta alla Prima Azione", ":/pictures/select-first.svg", 8760},
    {u"Sposta all'Ultima Azione", ":/pictures/select-last.svg", 9705},
    {u"Sposta l'Azione alla posizione precedente", ":/pictures/select-move-earlier.svg", 10635},
    {u"Sposta l'Azione alla posizione successiva", ":/pictures/select-move-later.svg", 11565},
    {u"Chiudi", ":/pictures/select-close.svg", 12495},
};

constexpr double ButtonTop = 10245, ButtonWidth = 705, ButtonHeight = 660, FrameMargin = 45;
constexpr double PreviewLeft = 563, PreviewTop = 0, PreviewWidth = 14144, PreviewHeight = 10000;
constexpr int ActiveDiscRadius = 150;

// The actions that exist: ActionCount, never past the end of the array.
int actionCount() { return std::clamp<int>(S.ActionCount, 0, std::max<int>(0, int(S.ActionList.size()) - 1)); }

}  // namespace

QuadroSelectPrimitiva::QuadroSelectPrimitiva() : ScanningWindow(First, Last) {
    setWindowTitle(QString());
    setClientSizeTwips(15270, 11145);
    setBackColour(colours::LightGrey);

    // The preview has the drawing environment's canvas size and units: the drawing shows at the
    // same place and size.
    const QRect previewPlace = twipsRect(PreviewLeft, PreviewTop, PreviewWidth, PreviewHeight);
    preview_ = named(new PictureSurface(previewPlace.size(), this), "QuadroDisegnoPrimitive");
    preview_->setGeometry(previewPlace);
    // With this scale, action coordinates map straight onto the preview: an action at (7072, 5000)
    // draws at the preview's centre.
    preview_->setScale(0, 0, PreviewWidth, PreviewHeight);
    preview_->setBackColour(colours::LightGrey);

    setButtonNames("TastoSelectAzione", "CoronaTastoSelectAzione");
    // Button i takes table row i - 101, so the table's order must follow the indices 101 to 109.
    for (int i = First; i <= Last; ++i) {
        const SelectorButton& b = Buttons[i - First];
        auto* button = addButton(i, b.left, ButtonTop, ButtonWidth, ButtonHeight, FrameMargin);
        button->setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
        button->setPicture(QString::fromLatin1(b.picture));
    }

    const QFont labelFont = classicFont(QStringLiteral("Times New Roman"), 15, true);
    caption_ = named(new Label(this, QStringLiteral("Numero Azione Attiva:")), "Label1");
    placeTwips(caption_, 570, 10395, 2985, 360);
    caption_->setColours(colours::Black, colours::LightGrey, true);
    caption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption_->setFont(labelFont);

    // DrawActionsPreview writes the active action's number here.
    activeNumber_ = named(new Label(this), "ScrittaNumAzioneAttiva");
    placeTwips(activeNumber_, 3585, 10395, 930, 405);
    activeNumber_->setColours(colours::Black, colours::Yellow);
    activeNumber_->setBorder(true);
    activeNumber_->setAlignment(Qt::AlignCenter);
    activeNumber_->setFont(labelFont);
}

QString QuadroSelectPrimitiva::description(int index) {
    if (index < First || index > Last) return {};
    return QString::fromUtf16(Buttons[index - First].description);
}

void QuadroSelectPrimitiva::AttivaQuadroSelectPrimitiva() {
    // The && stops the chain at the first run that returns false, so later steps are skipped, and
    // trap.end is reached only when every step returned true.
    ErrorTrap trap(2100);
    const bool done = trap.run([&] {
        const QCursor pointer = AmbienteDisegno::pointer();
        setCursor(pointer);
        preview_->setCursor(pointer);
    }) && trap.run([&] { SelectorTitle = QStringLiteral("Programma «VELPO»  -  Selezione Elemento"); })
        && trap.run([&] {
               // With the scan on 103 and the active action set to the last one, the first press
               // steps one action back.
               st_.ScanPosition = 103;
               PaintCommandHighlight();
           }) && trap.run([&] { S.ActiveAction = i16(actionCount()); })
        && trap.run([&] { DrawActionsPreview(); });
    if (done) trap.end();
}

void QuadroSelectPrimitiva::firstActivation() { setFocus(); }

void QuadroSelectPrimitiva::PaintCommandHighlight() {
    // When the highlight is not painted, the caption is left as it was.
    if (!paintGreenHighlight(true)) return;
    // The caption is the only place where the highlighted button is named: where it is too long
    // for its strip, the window's title gives way and the button's name stays whole.
    setCaption(QString(), SelectorTitle,
               QStringLiteral("  #  COMANDO: « ") + description(st_.ScanPosition) + QStringLiteral(" » "));
}

void QuadroSelectPrimitiva::DrawActionsPreview() {
    PictureSurface& p = *preview_;
    // The old preview is wiped with persistence off. Every action is then drawn inside the
    // PersistentDrawing scope, and a single refresh follows once the scope closes.
    p.setPersistent(false);
    p.clearPicture();
    p.refresh();
    {
        PersistentDrawing on(p);
        p.setDrawStyle(DrawStyle::Solid);
        // Both branches set the radius, so a larger disc never carries over from the active action
        // to the next one.
        int discRadius = FillMarkerRadius;
        const int count = actionCount();
        for (int i = 1; i <= count; ++i) {
            const DrawingAction& a = S.ActionList[std::size_t(i)];
            // The index is 1-based, as in ActionList; an ActiveAction of 0 marks nothing.
            const bool active = i == S.ActiveAction;
            // Reset for each action, so a filled shape's fill style never reaches the actions
            // drawn after it.
            p.setFillStyle(FillStyle::Transparent);
            if (active) {
                p.setDrawStyle(DrawStyle::Dot);
                p.setDrawWidth(1);
                discRadius = ActiveDiscRadius;
            } else {
                p.setDrawStyle(DrawStyle::Solid);
                // A width of 0 leaves the pen as the action before left it.
                if (a.SpessLinea > 0) p.setDrawWidth(std::min(a.SpessLinea, 32767));
                discRadius = FillMarkerRadius;
            }
            switch (a.TipoAzione) {
            case KindLine: p.line(a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea); break;
            case KindArc: drawEllipseShape(p, a, true); break;
            case KindRectangle:
            case KindEllipse:
                // Only a flag of 2 fills the shape; any other value draws its outline only.
                if (a.FlagPienoVuoto == 2) {
                    p.setFillStyle(FillStyle::Solid);
                    p.setFillColour(a.ColZona);
                    p.setForeColour(a.ColLinea);
                }
                if (a.TipoAzione == KindRectangle) p.box(a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea);
                else drawEllipseShape(p, a, false);
                break;
            case KindFill:
                // Never flooded here: a disc marks the fill point, larger for the active one.
                p.setFillStyle(FillStyle::Solid);
                p.setFillColour(a.ColZona);
                p.setForeColour(a.ColLinea);
                p.setDrawWidth(1);
                p.circle(a.XCentro, a.YCentro, discRadius, a.ColLinea);
                break;
            case KindText:
                applyTextFont(p, a);
                writeTextLines(p, textActionLines(a.Testo), a.XInizio, a.YInizio, a.InterlineaTesto);
                // The active text gets a black box, drawn over its area after the text.
                if (active) {
                    p.setFillStyle(FillStyle::Transparent);
                    p.box(a.XInizio, a.YInizio, a.XFine, a.YFine, colours::Black);
                }
                break;
            case KindImage: {
                // A missing or unreadable picture shows as its frame alone.
                if (const QImage picture = readActionPicture(a.NomeFileImmagine); !picture.isNull())
                    p.paintPicture(picture, a.XInizio, a.YInizio, a.XFine - a.XInizio, a.YFine - a.YInizio);
                p.setFillStyle(FillStyle::Transparent);
                p.box(a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea);
                break;
            }
            default: break;
            }
        }
    }
    p.refresh();
    // Zero-padded to four digits: action 7 shows as "0007".
    activeNumber_->setText(QStringLiteral("%1").arg(int(S.ActiveAction), 4, 10, QLatin1Char('0')));
}

void QuadroSelectPrimitiva::fillsAsMarkers() {
    const int count = actionCount();
    for (int i = 1; i <= count; ++i)
        if (S.ActionList[std::size_t(i)].TipoAzione == KindFill) S.ActionList[std::size_t(i)].FlagPienoVuoto = 1;
}

void QuadroSelectPrimitiva::redrawEnvironmentCanvas() {
    if (AmbienteDisegno* env = AmbienteDisegno::instance()) env->redrawWholeDrawing();
}

void QuadroSelectPrimitiva::restartInAutomaticModes() {
    // Only operating modes 1 and 2 start the scan again; in other modes the window waits.
    if (!isUnloaded() && (S.OperatingMode == 1 || S.OperatingMode == 2)) StartScanning();
}

void QuadroSelectPrimitiva::deleteActive() {
    const int count = actionCount();
    // With no action there is nothing to delete; the beep is the only effect.
    if (count == 0) {
        beep();
        return;
    }
    // Fills become markers before the list changes, so the canvas redrawn without the deleted
    // action cannot flood.
    fillsAsMarkers();
    // With count 5 and ActiveAction 2, actions 3 to 5 move down into places 2 to 4 and the count
    // drops to 4. An ActiveAction of 0 is clamped to 1, so the first action is deleted.
    const int from = std::clamp<int>(S.ActiveAction, 1, count);
    for (int i = from; i < count; ++i) S.ActionList[std::size_t(i)] = S.ActionList[std::size_t(i) + 1];
    S.ActionCount = count - 1;
    redimPreserve(S.ActionList, std::size_t(S.ActionCount));
    redrawEnvironmentCanvas();
    // The highlight moves to 104 before ActiveAction becomes 1 (0 when the list is empty). The
    // preview is drawn last, so it shows the new active action.
    st_.ScanPosition = 104;
    PaintCommandHighlight();
    S.ActiveAction = S.ActionCount > 0 ? 1 : 0;
    DrawActionsPreview();
}

void QuadroSelectPrimitiva::moveActive(int offset) {
    const int count = actionCount();
    const int other = S.ActiveAction + offset;
    // Both ends are checked: ActiveAction 1 with offset -1 gives other 0 and only beeps, and an
    // active number outside 1..count is refused the same way.
    if (other < 1 || other > count || S.ActiveAction < 1 || S.ActiveAction > count) {
        beep();
        return;
    }
    fillsAsMarkers();
    std::swap(S.ActionList[std::size_t(S.ActiveAction)], S.ActionList[std::size_t(other)]);
    redrawEnvironmentCanvas();
    S.ActiveAction = i16(other);  // the marked action follows the moved one
    DrawActionsPreview();
}

void QuadroSelectPrimitiva::Click(int index) {
    if (isUnloaded()) return;
    const int count = actionCount();
    switch (index) {
    // ActiveAction is left as it is, so ChooseElement returns it. The return skips the scan
    // restart for a window being unloaded.
    case 101:
        StopScanning();
        unload();
        return;
    case 102: deleteActive(); break;
    case 103:
        // At the first action the beep replaces the step, and the preview is not redrawn. An empty
        // list leaves ActiveAction at 0.
        if (S.ActiveAction - 1 < 1) {
            S.ActiveAction = count > 0 ? 1 : 0;
            beep();
        } else {
            S.ActiveAction = i16(S.ActiveAction - 1);
            DrawActionsPreview();
        }
        break;
    case 104:
        // At the last action ActiveAction is set to count, and only a real step redraws the
        // preview.
        if (S.ActiveAction + 1 > count) {
            S.ActiveAction = i16(count);
            beep();
        } else {
            S.ActiveAction = i16(S.ActiveAction + 1);
            DrawActionsPreview();
        }
        break;
    case 105:
        S.ActiveAction = count > 0 ? 1 : 0;
        DrawActionsPreview();
        break;
    case 106:
        S.ActiveAction = i16(count);
        DrawActionsPreview();
        break;
    case 107: moveActive(-1); break;
    case 108: moveActive(+1); break;
    // The window closes with ActiveAction at 0, which ChooseElement returns as no choice.
    case NoChoiceButton:
        S.ActiveAction = 0;
        StopScanning();
        unload();
        return;
    // Indices outside 101..109 do nothing, and the scan is not restarted.
    default: return;
    }
    restartInAutomaticModes();
}

// showModal returns only once the window has closed, so the value read afterwards is the one the
// clicks left.
int ChooseElement() {
    auto* w = new QuadroSelectPrimitiva;
    w->AttivaQuadroSelectPrimitiva();
    w->showModal();
    return S.ActiveAction;
}

}  // namespace velpo
