#pragma once
// The scanning frame that every switch-worked window follows: a range of picture buttons with
// their highlight frames, the per-window scan state, the switches and keys of the four
// operating modes, and (where a window accepts them) the quick function keys.
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/ScanEngine.h"

namespace velpo {

class ScanningWindow : public Form {
    Q_OBJECT
public:
    ScanningWindow(int firstIndex, int lastIndex, QWidget* parent = nullptr);

    ScanState& scanState() { return st_; }
    const ScanState& scanState() const { return st_; }
    int firstIndex() const { return first_; }
    int lastIndex() const { return last_; }
    PictureButton* button(int index) const { return buttons_.at(index); }
    HighlightFrame* frame(int index) const { return frames_.at(index); }

    // Marks the scan started, sets it running and shows the highlight; returns at once.
    void StartScanning();
    // ScanRunning = 0: stepping stops, the highlight stays.
    void StopScanning();
    virtual void HighlightCurrentButton();

    // The window's click handler; the key handler calls it with ScanPosition.
    virtual void Click(int index) = 0;

    void KeyDown(int& keyCode, int shift) override;
    void KeyPress(int& ascii) override;
    void Activate() override;
    // Enter acts on the marked button in mode 4, and wherever Enter is the select switch (the
    // same as selecting); where Enter is the scan switch it stays the scan switch, so that a
    // user of mode 3 can always move the highlight on.
    bool enterActivatesDefault() const override;

protected:
    // The names of the window's scanned buttons and of their highlight frames, given to the
    // controls that addButton makes from then on.
    void setButtonNames(const char* buttons, const char* frames);
    // Creates button `index` and its highlight frame; places in twips.
    PictureButton* addButton(int index, double left, double top, double width, double height, double frameMargin);
    PictureBox* addFocusStrip(double left, double top, double width, double height);

    // Hides every frame of the range and clears the default mark, then shows the green frame at
    // ScanPosition; the highlighted button takes the default mark in mode 4, and also in mode 3
    // when markInModeThree. Returns false when ScanPosition has no frame.
    bool paintGreenHighlight(bool markInModeThree);
    // The opening of a window: every frame of the range hidden and turned green.
    void hideFramesTurnedGreen();

    // ScanPosition to the next / previous button, wrapping at the ends of the range.
    virtual void forward();
    virtual void backward();
    // The quick function keys: accepted only where the window says so.
    virtual bool acceptsQuickKeys() const { return false; }
    // Called by the key handler after the select switch's click in modes 1 and 2, when the
    // window is still loaded: the window restarts its scan here if its rules say so.
    virtual void afterSelect(int index) { (void)index; }
    // First activation, before the scan starts (the message box beeps here).
    virtual void firstActivation() {}
    virtual bool scansAutomatically() const;

    bool handleQuickKey(int keyCode);
    // The switches and keys of the operating mode: select, scan, arrows. True when the key was
    // one of them and has acted.
    bool handleScanKeys(int keyCode);
    void recordShiftState(int shift);
    void clickFromKeys(int index);

    ScanState st_;
    int first_, last_;
    ControlArray<PictureButton> buttons_;
    ControlArray<HighlightFrame> frames_;
    PictureBox* focusFix_ = nullptr;
    const char* buttonName_ = nullptr;
    const char* frameName_ = nullptr;
    ScanController scan_;
};

bool isSelectSwitch(int keyCode);
bool isScanSwitch(int keyCode);

}  // namespace velpo
