/*
 * Drives a window's scan from one-shot clock timers, each callback run through runEntryPoint.
 * start marks the scan begun and running, then calls showAndArm. showAndArm cancels any pending
 * timer, shows the highlight and arms a timer for the pace read from the hooks. When the timer
 * fires, due waits out what is left of the dwell, steps in the direction of ScanStep and re-arms
 * while the scan still runs. invertScan changes only the shared ScanState, which the next due
 * reads.
 */
#include "platform/ScanEngine.h"

#include "platform/Application.h"

#include <algorithm>

namespace velpo {

ScanController::ScanController(ScanState& state, Hooks hooks) : state_(state), hooks_(std::move(hooks)) {}

ScanController::~ScanController() {
    if (timer_) clock().cancel(timer_);
}

void ScanController::start() {
    if (state_.ScanPhase == 0) {
        state_.ScanPhase = 1;
        state_.ScanStep = 1;
    }
    state_.ScanRunning = 1;
    showAndArm();
}

void ScanController::stop() {
    state_.ScanRunning = 0;
    if (timer_) clock().cancel(timer_);
    timer_ = 0;
}

void ScanController::showAndArm() {
    if (timer_) clock().cancel(timer_);
    timer_ = 0;
    hooks_.highlight();
    if (state_.ScanRunning != 1) return;
    // A pace of 0 from the hook becomes 1 ms, so the dwell is never zero.
    pace_ = std::max<std::uint32_t>(1, hooks_.pace());
    shownAt_ = clock().tickCount();
    timer_ = clock().singleShot(pace_, [this] { runEntryPoint([this] { due(); }); });
}

void ScanController::due() {
    timer_ = 0;
    if (state_.ScanRunning != 1) return;
    // The dwell is measured on the tick counter as an unsigned 32-bit difference, so it lasts
    // the full pace also across the counter's wrap.
    const std::uint32_t elapsed = clock().tickCount() - shownAt_;
    if (elapsed < pace_) {
        timer_ = clock().singleShot(pace_ - elapsed, [this] { runEntryPoint([this] { due(); }); });
        return;
    }
    // A ScanStep of 0 takes no step, but the highlight is shown again and the timer re-armed.
    if (state_.ScanStep < 0) hooks_.stepBackward();
    else if (state_.ScanStep > 0) hooks_.stepForward();
    // A step hook may stop the scan; re-arming only while ScanRunning is still 1 leaves it
    // stopped.
    if (state_.ScanRunning == 1) showAndArm();
}

void invertScan(ScanState& st, int inversionMode) {
    if (inversionMode == 1) {
        st.ScanStep = st.ScanStep == 1 ? -1 : 1;
        return;
    }
    if (inversionMode != 2) return;
    // From -1 in phase 1 the step goes to 0 and then to 1; the next press gives 2, which becomes 0
    // in phase 2; then -1, then -2, which becomes 0 in phase 1. So each reversal passes through a
    // pause.
    st.ScanStep += st.ScanPhase == 1 ? 1 : -1;
    if (st.ScanStep < -1) {
        st.ScanStep = 0;
        st.ScanPhase = 1;
    } else if (st.ScanStep > 1) {
        st.ScanStep = 0;
        st.ScanPhase = 2;
    }
}

}  // namespace velpo
