/*
 * The undo panel lets the user walk through saved drawing snapshots. A slider and a time line show
 * the current step, and a preview draws that step's snapshot. AttivaQuadroUndo derives the
 * snapshot count from S.UndoCode, sizes the time line's steps and starts on the newest step.
 * forward and backward wrap around, while mode 4's arrow keys stop at the ends with a beep. Each
 * move redraws through redrawAtStep. S.UndoStep is the shared state: 0 is the empty drawing, and
 * step k reads snapshot UndoCodeBase + k. Closing leaves the chosen step in S.UndoStep, which
 * ShowUndoTimeline returns.
 */
#include "dialogs/QuadroUndo.h"

#include "archive/ActionStore.h"
#include "drawing/Rendering.h"
#include "frame/ErrorReporting.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/State.h"
#include "platform/Error.h"
#include "platform/PictureSurface.h"
#include "platform/Slider.h"
#include "platform/System.h"
#include "platform/Twips.h"

#include <QCursor>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velpo {

namespace {

constexpr VbColour ScrollBarColour = vbRgb(212, 208, 200);  // the system's scroll-bar colour

// Layout, in twips.
constexpr double PreviewLeft = 563, PreviewTop = 0, PreviewWidth = 14144, PreviewHeight = 10000;
constexpr double SliderLeft = 375, SliderTop = 10005, SliderWidth = 14535, SliderHeight = 510;
constexpr double TimelineLeft = 480, TimelineTop = 10485, TimelineBoxWidth = 14475, TimelineHeight = 270;
// Step k's number is centred this far right of the time line's left edge plus k steps.
constexpr int TimelineTextOffset = 60;
// Taken off the time line's width so that the last step's number, printed past its step position,
// still fits in the box.
constexpr int TimelineMargin = 300;

}  // namespace

// The only index is 0, the single "button" that Click(0) presses.
QuadroUndo::QuadroUndo() : ScanningWindow(0, 0) {
    setWindowTitle(QStringLiteral("Programma «VELPO»  -  Annullamento Azioni"));
    setClientSizeTwips(15270, 11145);
    setBackColour(ScrollBarColour);
    setFont(classicFont(QStringLiteral("Times New Roman"), 11.25, true));

    // The preview has the drawing environment's canvas size and units.
    const QRect previewPlace = twipsRect(PreviewLeft, PreviewTop, PreviewWidth, PreviewHeight);
    preview_ = named(new PictureSurface(previewPlace.size(), this), "QuadroDisegnoUndo");
    preview_->setGeometry(previewPlace);
    preview_->setScale(0, 0, PreviewWidth, PreviewHeight);
    preview_->setBackColour(colours::LightGrey);

    slider_ = named(new Slider(this), "ScalaUndo");
    placeTwips(slider_, SliderLeft, SliderTop, SliderWidth, SliderHeight);
    slider_->setBackColour(ScrollBarColour);
    // Tick k lies over the middle of step k's number on the time line.
    const int firstTick = twipsToPx(TimelineLeft + TimelineTextOffset) - slider_->x();
    const int lastTick = twipsToPx(TimelineLeft + TimelineBoxWidth - TimelineMargin + TimelineTextOffset) - slider_->x();
    slider_->setTrackMargins(firstTick, slider_->width() - 1 - lastTick);

    const QRect timelinePlace = twipsRect(TimelineLeft, TimelineTop, TimelineBoxWidth, TimelineHeight);
    timeline_ = named(new PictureSurface(timelinePlace.size(), this), "LineaTempoUndo");
    timeline_->setGeometry(timelinePlace);
    timeline_->setBackColour(colours::LightGrey);
    timeline_->setForeColour(colours::Black);
    timeline_->setFontName(QStringLiteral("Times New Roman"));
    timeline_->setFontBold(true);
    timeline_->setPersistent(true);

    auto addCaption = [this](int index, const QString& text, double left, double top, double width, double height) {
        auto* l = named(new Label(this, text), "ScrittaUndo", index);
        placeTwips(l, left, top, width, height);
        l->setAlignment(Qt::AlignCenter);
        l->setBorder(true);
        captions_[index] = l;
        return l;
    };
    // 102 lies under the other two.
    Label* line = addCaption(102, QStringLiteral("L I N E A    D E L    T E M P O"), 465, 10755, 14490, 315);
    line->setColours(colours::White, colours::Teal);
    const QFont small = classicFont(QStringLiteral("Times New Roman"), 9, true);
    Label* before = addCaption(101, QStringLiteral("PRIMA"), 495, 10770, 885, 270);
    Label* now = addCaption(103, QStringLiteral("ADESSO"), 14040, 10770, 885, 270);
    for (Label* l : {before, now}) {
        l->setColours(colours::Black, colours::Yellow);
        l->setFont(small);
        l->raise();
    }
}

// The steps are chained with &&, so the first failing step stops every later one and skips
// trap.end.
void QuadroUndo::AttivaQuadroUndo() {
    ErrorTrap trap(1100);
    const std::int64_t n = std::int64_t(S.UndoCode) - UndoCodeBase;
    const bool done = trap.run([&] {
        const QCursor pointer = AmbienteDisegno::pointer();
        setCursor(pointer);
        slider_->setCursor(pointer);
    }) && trap.run([&] {
        timeline_->hide();
        slider_->hide();
        for (int i = 101; i <= 103; ++i) captions_.at(i)->hide();
    }) && trap.run([&] {
        // A negative count gives the range 0..0.
        slider_->setRange(0, int(std::clamp<std::int64_t>(n, 0, std::numeric_limits<std::int32_t>::max())));
        slider_->setSmallChange(1);
        slider_->setLargeChange(1);
        slider_->setTickFrequency(1);
    }) && trap.run([&] {
        timeline_->show();
        slider_->show();
        for (int i = 101; i <= 103; ++i) captions_.at(i)->show();
        timeline_->cls();
        timeline_->setFontSize(9);
    }) && trap.run([&] {
        SnapshotCount = std::int32_t(n);
        if (n > 32767 || n < -32768) velpo::raise(err::Overflow, QStringLiteral("Overflow"));
        // The panel opens on the newest snapshot, the "ADESSO" end.
        S.UndoStep = i16(n);
    }) && trap.run([&] {
        TimelineWidth = i16(std::lround(timeline_->scaleWidth() - TimelineMargin));
        // With no snapshots the chain stops here, so the slider is not set and nothing is drawn.
        if (SnapshotCount == 0) velpo::raise(11, QStringLiteral("Division by zero"));
        // To the nearest integer, a half to the even one.
        TimelineStepWidth = i16(std::nearbyint(double(TimelineWidth) / SnapshotCount));
    }) && trap.run([&] { slider_->setValue(S.UndoStep); })
        && trap.run([&] { DrawUndoTimeline(); }) && trap.run([&] { DrawUndoPreview(); });
    if (done) trap.end();
}

void QuadroUndo::DrawUndoTimeline() {
    slider_->setValue(S.UndoStep);
    slider_->repaint();
    timeline_->cls();
    const QString number = QString::number(S.UndoStep);
    const int half = int(std::floor(timeline_->textWidth(number) / 2));
    // Only the current step's number is printed, centred on its step. Example: step width 166,
    // step 3, number 10 px wide gives x = 498 + 60 - 5 = 553.
    timeline_->setCurrentX(int(TimelineStepWidth) * S.UndoStep + TimelineTextOffset - half);
    timeline_->setCurrentY(0);
    timeline_->print(number);
    timeline_->refresh();
}

void QuadroUndo::clearPreview() {
    preview_->setPersistent(false);
    preview_->clearPicture();
    preview_->refresh();
}

void QuadroUndo::DrawUndoPreview() {
    clearPreview();
    if (S.UndoStep == 0) return;  // the empty drawing: nothing to read
    // LoadDrawingActions reads the code from S.DrawingCodeToLoad and fills S.LoadedActions and
    // S.LoadedActionCount.
    S.DrawingCodeToLoad = UndoCodeBase + S.UndoStep;
    LoadDrawingActions();
    // A snapshot with no action rows reads as an empty list and shows an empty preview.
    PreviewActionCount = S.LoadedActionCount;
    PreviewActions = S.LoadedActions;
    // Actions are read from index 1, so the count is capped at size - 1 and then at 0. A count of
    // 10 with 6 entries draws 5; an empty list draws none.
    PreviewActionCount = std::min<std::int32_t>(PreviewActionCount, std::int32_t(PreviewActions.size()) - 1);
    PreviewActionCount = std::max<std::int32_t>(PreviewActionCount, 0);
    {
        PersistentDrawing on(*preview_);
        preview_->setDrawStyle(DrawStyle::Solid);
        for (std::int32_t i = 1; i <= PreviewActionCount; ++i) {
            // Reset before each action so that each one starts from a transparent fill.
            preview_->setFillStyle(FillStyle::Transparent);
            // A picture that cannot be read shows as its frame.
            drawAction(*preview_, PreviewActions[std::size_t(i)]);
            // A refresh after each action shows the drawing as it builds up.
            preview_->refresh();
        }
    }
    preview_->refresh();
}

void QuadroUndo::redrawAtStep() {
    DrawUndoTimeline();
    try {
        DrawUndoPreview();
    } catch (const ProgramEnding&) {
        // Program ending must pass through. Any other failure leaves an empty preview and drops
        // the stale copy of actions.
        throw;
    } catch (...) {
        PreviewActionCount = 0;
        PreviewActions.clear();
        clearPreview();
    }
}

void QuadroUndo::HighlightCurrentButton() { redrawAtStep(); }

void QuadroUndo::forward() {
    S.UndoStep = i16(S.UndoStep + 1);
    // Wraps past the last snapshot to the empty drawing. With SnapshotCount 4, the step goes 4,
    // then 0.
    if (S.UndoStep > SnapshotCount || S.UndoStep < 0) S.UndoStep = 0;
}

void QuadroUndo::backward() {
    S.UndoStep = i16(S.UndoStep - 1);
    // From 0 it wraps to the newest snapshot, kept within 0..32767.
    if (S.UndoStep < 0) S.UndoStep = i16(std::clamp<std::int32_t>(SnapshotCount, 0, 32767));
}

void QuadroUndo::firstActivation() { setFocus(); }

void QuadroUndo::KeyDown(int& keyCode, int shift) {
    if (S.OperatingMode != 4) {
        ScanningWindow::KeyDown(keyCode, shift);
        return;
    }
    recordShiftState(shift);
    const int code = keyCode;
    // Zeroing keyCode consumes the key.
    keyCode = 0;
    switch (code) {
    case key::Left:
    case key::Up:
        if (S.UndoStep > 0) S.UndoStep = i16(S.UndoStep - 1);
        else beep();
        // Redraws even after a beep, so the view always matches S.UndoStep.
        redrawAtStep();
        break;
    case key::Right:
    case key::Down:
        if (S.UndoStep < SnapshotCount) S.UndoStep = i16(S.UndoStep + 1);
        else beep();
        redrawAtStep();
        break;
    case key::Enter: Click(0); break;
    default: break;
    }
}

// Any index closes the panel. The chosen step stays in S.UndoStep.
void QuadroUndo::Click(int) {
    if (isUnloaded()) return;
    StopScanning();
    unload();
}

int ShowUndoTimeline() {
    auto* w = new QuadroUndo;
    w->AttivaQuadroUndo();
    w->showModal();
    // The step chosen when the modal panel closes; 0 stands for the empty drawing.
    return S.UndoStep;
}

}  // namespace velpo
