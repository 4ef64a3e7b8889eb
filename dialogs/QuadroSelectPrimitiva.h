#pragma once
// The element selector: a modal scanning window through which the user walks through the
// actions of the drawing one at a time, seeing the current one marked in a full-size preview,
// and then makes it the active element, deletes it, or moves it earlier or later in the drawing
// order. It edits ActionList in place, redraws the drawing environment's canvas after every
// change and leaves the chosen action's number in S.ActiveAction (0: no choice).
#include "frame/DrawingAction.h"
#include "frame/ScanningWindow.h"

#include <QString>

namespace velpo {

class PictureSurface;

class QuadroSelectPrimitiva : public ScanningWindow {
    Q_OBJECT
public:
    static constexpr int First = 101, Last = 109;
    static constexpr int NoChoiceButton = 109;  // leaves with no element chosen

    QuadroSelectPrimitiva();

    // Prepares the window for one opening: pointer picture, caption, cursor on "previous",
    // ActiveAction = ActionCount and the first preview. Errors are reported under 2100.
    void AttivaQuadroSelectPrimitiva();
    // TastoSelectAzione_Click: the nine buttons.
    void Click(int index) override;
    void HighlightCurrentButton() override { PaintCommandHighlight(); }

    // The scan cursor's frame, the default mark (modes 3 and 4) and the caption.
    void PaintCommandHighlight();
    // Draws every action on the preview, the active one dotted, and shows its number.
    void DrawActionsPreview();

    // The description of button `index` (101..109); empty outside.
    static QString description(int index);

    PictureSurface* preview() const { return preview_; }
    Label* activeNumberLabel() const { return activeNumber_; }
    QString selectorTitle() const { return SelectorTitle; }

protected:
    void firstActivation() override;

private:
    // Every fill becomes a marker, so that a canvas drawn without some action never floods.
    static void fillsAsMarkers();
    // The environment's canvas drawn again from the edited list.
    static void redrawEnvironmentCanvas();
    void restartInAutomaticModes();
    void deleteActive();
    void moveActive(int offset);

    PictureSurface* preview_ = nullptr;  // QuadroDisegnoPrimitive
    Label* caption_ = nullptr;           // Label1
    Label* activeNumber_ = nullptr;      // ScrittaNumAzioneAttiva
    QString SelectorTitle;
};

// The calling protocol in one call: loads the selector, prepares it, shows it modally and
// returns S.ActiveAction once it has closed. Open it only while the drawing has an action.
int ChooseElement();

}  // namespace velpo
