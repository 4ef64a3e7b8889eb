#pragma once
// The scan of one window, driven by the clock: show the highlight, wait the full pace from the
// moment it shows, step, repeat while running. Starting again re-arms the controller and
// returns at once, so scans never nest and the stack does not grow however long it runs.
#include "platform/Clock.h"

#include <cstdint>
#include <functional>

namespace velpo {

// The scanning fields of every scanning window, all 0 when the window is created.
struct ScanState {
    std::int16_t ShiftDown = 0, AltDown = 0, CtrlDown = 0;
    std::int16_t ActivatedOnce = 0;
    std::int16_t ScanPhase = 0;     // 0 never started; 1 / 2 the inversion phase of mode 2
    std::int16_t ScanStep = 0;      // +1 forward, -1 backward, 0 paused
    std::int16_t ScanRunning = 0;   // 1 while the scan runs
    std::int16_t ScanPosition = 0;  // the highlighted button's index
};

class ScanController {
public:
    struct Hooks {
        std::function<void()> highlight;    // show the highlight at ScanPosition
        std::function<void()> stepForward;  // ScanPosition to the next button
        std::function<void()> stepBackward; // ScanPosition to the previous button
        std::function<std::uint32_t()> pace;  // the dwell in milliseconds
    };
    ScanController(ScanState& state, Hooks hooks);
    ~ScanController();
    ScanController(const ScanController&) = delete;
    ScanController& operator=(const ScanController&) = delete;

    // Marks the scan started (keeping a restarted scan's direction), sets it running, shows the
    // highlight and begins a full dwell.
    void start();
    // Stops all stepping; the highlight stays where it is.
    void stop();
    bool running() const { return state_.ScanRunning == 1; }

private:
    void showAndArm();
    void due();
    ScanState& state_;
    Hooks hooks_;
    Clock::TimerId timer_ = 0;
    std::uint32_t shownAt_ = 0;
    std::uint32_t pace_ = 0;
};

// The scan switch's effect in mode 2: simple reversal (1) or reversal with a stop between (2).
void invertScan(ScanState& st, int inversionMode);

}  // namespace velpo
