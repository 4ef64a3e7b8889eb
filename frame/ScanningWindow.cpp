/*
 * Implements the shared scanning behaviour of switch-worked windows. Buttons and their highlight
 * frames are created by index, and ScanPosition in the scan state names the current one within
 * first_..last_. The scan controller calls back into HighlightCurrentButton, forward and backward,
 * so a subclass that overrides them changes both timed and key-driven stepping. KeyDown routes
 * each key first to the quick function keys, where the window accepts them, then to the switches
 * of the operating mode read from S.
 */
#include "frame/ScanningWindow.h"

#include "frame/ConfigStorage.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Tracing.h"

namespace velpo {

namespace {
// Switch setting 1 means Enter and 2 means Space; any other setting gives -1, which the select and
// scan tests compare against.
int switchCode(int switchKey) { return switchKey == 1 ? key::Enter : switchKey == 2 ? key::Space : -1; }
}  // namespace

bool isSelectSwitch(int keyCode) { return keyCode == switchCode(S.SelectKey); }
bool isScanSwitch(int keyCode) { return keyCode == switchCode(S.ScanKey); }

// The scan controller gets four hooks: repaint the highlight, step forward, step backward, and a
// latency of ScanLatencyMs raised to at least 1, so a stored 0 yields 1.
ScanningWindow::ScanningWindow(int firstIndex, int lastIndex, QWidget* parent)
    : Form(parent),
      first_(firstIndex),
      last_(lastIndex),
      scan_(st_, ScanController::Hooks{[this] { HighlightCurrentButton(); }, [this] { forward(); },
                                       [this] { backward(); },
                                       [] { return std::uint32_t(std::max<i32>(1, S.ScanLatencyMs)); }}) {}

// The frame is outset by frameMargin on every side: margin 30 around a 600 by 400 button at (100,
// 100) gives a 660 by 460 frame at (70, 70). It starts hidden, and the button is raised above it.
PictureButton* ScanningWindow::addButton(int index, double left, double top, double width, double height,
                                         double frameMargin) {
    auto* f = new HighlightFrame(this, colours::Green);
    placeTwips(f, left - frameMargin, top - frameMargin, width + 2 * frameMargin, height + 2 * frameMargin);
    f->hide();
    frames_[index] = f;
    auto* b = new PictureButton(this, index);
    placeTwips(b, left, top, width, height);
    b->raise();
    connect(b, &PictureButton::clicked, this, [this](int i) { Click(i); });
    buttons_[index] = b;
    return b;
}

PictureBox* ScanningWindow::addFocusStrip(double left, double top, double width, double height) {
    focusFix_ = new PictureBox(this, colours::Black);
    focusFix_->setFocusPolicy(Qt::StrongFocus);
    placeTwips(focusFix_, left, top, width, height);
    return focusFix_;
}

void ScanningWindow::StartScanning() { scan_.start(); }
void ScanningWindow::StopScanning() { scan_.stop(); }

void ScanningWindow::hideFramesTurnedGreen() {
    for (int i = first_; i <= last_; ++i)
        if (auto* f = frames_.at(i)) {
            f->hide();
            f->setColour(colours::Green);
        }
}

bool ScanningWindow::paintGreenHighlight(bool markInModeThree) {
    for (int i = first_; i <= last_; ++i)
        if (auto* f = frames_.at(i)) f->hide();
    // The default mark is cleared before the position is checked, so a position with no frame
    // leaves every frame hidden and no button marked.
    setDefaultButton(nullptr);
    HighlightFrame* f = frames_.at(st_.ScanPosition);
    if (!f) return false;
    f->setColour(colours::Green);
    f->show();
    if (S.OperatingMode == 4 || (markInModeThree && S.OperatingMode == 3)) setDefaultButton(buttons_.at(st_.ScanPosition));
    return true;
}

void ScanningWindow::HighlightCurrentButton() { paintGreenHighlight(false); }

// With first 1 and last 3, stepping forward from 3 goes to 4 and wraps to 1; backward from 1 wraps
// to 3.
void ScanningWindow::forward() {
    st_.ScanPosition += 1;
    if (st_.ScanPosition > last_) st_.ScanPosition = i16(first_);
}

void ScanningWindow::backward() {
    st_.ScanPosition -= 1;
    if (st_.ScanPosition < first_) st_.ScanPosition = i16(last_);
}

bool ScanningWindow::enterActivatesDefault() const { return S.OperatingMode == 4 || S.SelectKey == 1; }

bool ScanningWindow::scansAutomatically() const { return S.OperatingMode == 1 || S.OperatingMode == 2; }

void ScanningWindow::Activate() {
    // Only the first activation acts: later calls return at once, so firstActivation and the scan
    // start happen once per window.
    if (st_.ActivatedOnce == 1) return;
    st_.ActivatedOnce = 1;
    if (focusFix_) focusFix_->setFocus();
    firstActivation();
    if (scansAutomatically()) StartScanning();
}

void ScanningWindow::clickFromKeys(int index) {
    // The end-to-end tests ask, through the category velpo.select, which button each select
    // switch acted on: in the automatic modes that is the button highlighted when the program
    // took the key.
    qCDebug(traceSelect, "velpo-select %s %d", metaObject()->className(), index);
    Click(index);
}

bool ScanningWindow::handleQuickKey(int keyCode) {
    const int mode = S.OperatingMode;
    switch (keyCode) {
    case key::F6:
        S.OperatingMode = 1;
        // Mode 1 has no scan switch to move a paused or reversed scan on: it scans forward.
        st_.ScanPhase = 1;
        st_.ScanStep = 1;
        break;
    case key::F7: S.OperatingMode = 2; break;
    case key::F11: S.OperatingMode = 3; break;
    case key::F12: S.OperatingMode = 4; break;
    case key::F4:
        // F4 makes Enter the select switch and Space the scan switch, F5 swaps them; both act only
        // in modes 2 and 3.
        if (mode == 2 || mode == 3) S.SelectKey = 1, S.ScanKey = 2;
        break;
    case key::F5:
        if (mode == 2 || mode == 3) S.SelectKey = 2, S.ScanKey = 1;
        break;
    case key::F8:
        if (mode == 2) S.ScanInversionMode = 1;
        break;
    case key::F9:
        if (mode == 2) S.ScanInversionMode = 2;
        break;
    default: return false;
    }
    // Every accepted quick key saves the configuration and sets the scan running or stopped to
    // match the mode now in force.
    SaveGeneralConfiguration();
    if (S.OperatingMode == 1 || S.OperatingMode == 2) StartScanning();
    else StopScanning();
    return true;
}

void ScanningWindow::recordShiftState(int shift) {
    st_.ShiftDown = (shift & key::ShiftMask) ? -1 : 0;
    st_.AltDown = (shift & key::AltMask) ? -1 : 0;
    st_.CtrlDown = (shift & key::CtrlMask) ? -1 : 0;
}

void ScanningWindow::KeyDown(int& keyCode, int shift) {
    recordShiftState(shift);
    const int code = keyCode;
    keyCode = 0;  // no control ever acts on a key
    // A key the quick keys do not take falls through to the operating mode's switches.
    if (acceptsQuickKeys() && handleQuickKey(code)) return;
    handleScanKeys(code);
}

bool ScanningWindow::handleScanKeys(int code) {
    switch (S.OperatingMode) {
    case 1:
    case 2:
        if (isSelectSwitch(code)) {
            // The scan stops and the position is read before Click, which may close the window;
            // afterSelect then runs only while the window is still loaded.
            StopScanning();
            const int index = st_.ScanPosition;
            clickFromKeys(index);
            if (!isUnloaded()) afterSelect(index);
            return true;
        }
        if (S.OperatingMode == 2 && isScanSwitch(code)) {
            invertScan(st_, S.ScanInversionMode);
            return true;
        }
        return false;
    case 3:
        if (isSelectSwitch(code)) {
            clickFromKeys(st_.ScanPosition);
            return true;
        }
        if (isScanSwitch(code)) {
            forward();
            HighlightCurrentButton();
            return true;
        }
        return false;
    case 4:
        if (code == key::Right || code == key::Down) {
            forward();
            HighlightCurrentButton();
            return true;
        }
        if (code == key::Left || code == key::Up) {
            backward();
            HighlightCurrentButton();
            return true;
        }
        return false;
    default: return false;
    }
}

void ScanningWindow::KeyPress(int& ascii) { ascii = 0; }

}  // namespace velpo
