#pragma once
// The undo timeline: a modal window that lets the user pick one of the stored undo snapshots
// of the drawing on a time line, seeing each candidate in a full-size preview. Its scan moves
// the time position itself, S.UndoStep: 0 is the empty drawing, N (UndoCode - UndoCodeBase)
// the newest snapshot, and every step reads that snapshot from the drawings database and
// draws it. The select switch (Enter in five-key mode) closes the window and leaves the
// chosen step in S.UndoStep; there is no cancel.
#include "frame/DrawingAction.h"
#include "frame/ScanningWindow.h"

#include <cstdint>

namespace velpo {

class PictureSurface;
class Slider;

class QuadroUndo : public ScanningWindow {
    Q_OBJECT
public:
    QuadroUndo();

    // Prepares the window for one opening from UndoCode: the slider's range, the step width,
    // UndoStep = N, and the first time line and preview. Errors are reported under 1100.
    void AttivaQuadroUndo();

    // The time line: the slider at UndoStep and the step number printed under its tick.
    void DrawUndoTimeline();
    // The preview: empty for step 0, else the actions of snapshot UndoCodeBase + UndoStep,
    // read from the database and drawn in order.
    void DrawUndoPreview();

    // Closes the window; UndoStep is the answer. The index plays no part.
    void Click(int index) override;
    void KeyDown(int& keyCode, int shift) override;
    // One pass of the scan: the time line and the preview at UndoStep.
    void HighlightCurrentButton() override;

    PictureSurface* preview() const { return preview_; }
    PictureSurface* timeline() const { return timeline_; }
    Slider* slider() const { return slider_; }
    Label* caption(int index) const { return captions_.at(index); }
    std::int32_t snapshotCount() const { return SnapshotCount; }
    std::int16_t timelineWidth() const { return TimelineWidth; }
    std::int16_t timelineStepWidth() const { return TimelineStepWidth; }
    std::int32_t previewActionCount() const { return PreviewActionCount; }

protected:
    // UndoStep one on, past N back to 0; one back, below 0 to N.
    void forward() override;
    void backward() override;
    void firstActivation() override;

private:
    // The time line and the preview after a scan step or a key. A snapshot that cannot be
    // read leaves the preview empty: the scan goes on, the program does not end.
    void redrawAtStep();
    void clearPreview();

    PictureSurface* preview_ = nullptr;   // QuadroDisegnoUndo
    Slider* slider_ = nullptr;            // ScalaUndo
    PictureSurface* timeline_ = nullptr;  // LineaTempoUndo
    ControlArray<Label> captions_;        // ScrittaUndo 101..103

    std::int32_t SnapshotCount = 0;
    std::int16_t TimelineWidth = 0;
    std::int16_t TimelineStepWidth = 0;
    std::int32_t PreviewActionCount = 0;
    ActionArray PreviewActions;
};

// The calling protocol in one call: loads the timeline, prepares it, shows it modally and
// returns S.UndoStep once it has closed. Open it only when UndoCode is above UndoCodeBase.
int ShowUndoTimeline();

}  // namespace velpo
