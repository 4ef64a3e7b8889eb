/*
 * Drives a ScanController over positions 1..4 with a TestClock, checking when the highlight is
 * shown and how the step moves. Each Probe installs its own clock as the global one and removes it
 * when destroyed. Its hooks record each highlight with its tick, wrap forward 4 to 1 and backward
 * 1 to 4, and report a 500 ms pace. invertScan is checked separately against a table of before and
 * after states.
 */
#include "platform/ScanEngine.h"

#include <gtest/gtest.h>
#include <vector>

using namespace velpo;

namespace {

// A scan over indexes 1..4 that records where the highlight was shown and when.
struct Probe {
    TestClock clock;
    ScanState st;
    std::uint32_t pace = 500;
    std::vector<std::pair<std::uint32_t, int>> shown;
    // The hooks in order show the highlight, step forward, step backward and give the dwell in ms;
    // they capture this and read clock, st and pace when called.
    ScanController scan{st, ScanController::Hooks{
                                [this] { shown.emplace_back(clock.tickCount(), st.ScanPosition); },
                                [this] { st.ScanPosition = st.ScanPosition == 4 ? 1 : st.ScanPosition + 1; },
                                [this] { st.ScanPosition = st.ScanPosition == 1 ? 4 : st.ScanPosition - 1; },
                                [this] { return pace; }}};
    explicit Probe(std::uint32_t start = 1000) : clock(start) {
        setClock(&clock);
        st.ScanPosition = 1;
    }
    ~Probe() { setClock(nullptr); }
};

}  // namespace

TEST(ScanEngineTest, ShowsAtOnceThenStepsAfterEachFullDwellWithWrap) {
    Probe p;
    p.scan.start();
    EXPECT_EQ(p.st.ScanPhase, 1);
    EXPECT_EQ(p.st.ScanStep, 1);
    // One tick short of the pace, so only the showing made at once by start is recorded.
    p.clock.advance(499);
    ASSERT_EQ(p.shown.size(), 1u);
    p.clock.advance(1);
    // Three more dwells give positions 3, 4 and then 1 after the forward wrap.
    p.clock.advance(1500);
    std::vector<int> positions;
    for (auto& s : p.shown) positions.push_back(s.second);
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 1}));
    EXPECT_EQ(p.shown[4].first - p.shown[3].first, 500u);
}

TEST(ScanEngineTest, DwellLastsTheFullPaceAcrossTheTickCounterWrap) {
    // 0xFFFFFF00 is 256 ticks below the 32-bit wrap, so a 500 ms dwell ends at tick 244; the other
    // start crosses the sign bit instead.
    for (std::uint32_t start : {0x7FFFFF00u, 0xFFFFFF00u}) {
        Probe p(start);
        p.scan.start();
        p.clock.advance(499);
        EXPECT_EQ(p.shown.size(), 1u) << start;
        p.clock.advance(1);
        EXPECT_EQ(p.shown.size(), 2u) << start;
    }
}

TEST(ScanEngineTest, StopHoldsTheHighlightAndRestartKeepsDirectionWithAFullDwell) {
    Probe p;
    p.scan.start();
    p.st.ScanStep = -1;
    p.clock.advance(500);  // 1 -> 4
    p.scan.stop();
    // Stopped for ten dwells, nothing is shown and the position stays at 4.
    p.clock.advance(5000);
    EXPECT_EQ(p.shown.size(), 2u);
    EXPECT_EQ(p.st.ScanPosition, 4);
    p.clock.advance(100);
    p.scan.start();  // shown at once, then a full dwell from now
    EXPECT_EQ(p.shown.size(), 3u);
    EXPECT_EQ(p.st.ScanStep, -1);
    p.clock.advance(499);
    EXPECT_EQ(p.shown.size(), 3u);
    p.clock.advance(1);
    EXPECT_EQ(p.st.ScanPosition, 3);
}

TEST(ScanEngineTest, PausedStepKeepsTheHighlightInPlace) {
    Probe p;
    p.scan.start();
    // With step 0 each dwell shows position 1 again, so 2000 ms adds four showings to the one from
    // start.
    p.st.ScanStep = 0;
    p.clock.advance(2000);
    for (auto& s : p.shown) EXPECT_EQ(s.second, 1);
    EXPECT_EQ(p.shown.size(), 5u);
}

TEST(ScanEngineTest, InversionTables) {
    struct Case {
        int mode, phaseBefore, stepBefore, phaseAfter, stepAfter;
    };
    // Mode 1 flips the step's sign, and a stopped step goes to 1. Mode 2 passes through a stop: at
    // step 0 the phase says which way it resumes, 1 forward and 2 backward, and leaving a
    // direction sets the phase of the other.
    const Case cases[] = {
        {1, 1, 1, 1, -1}, {1, 1, -1, 1, 1}, {1, 2, 0, 2, 1},                     // simple reversal
        {2, 1, -1, 1, 0}, {2, 1, 0, 1, 1}, {2, 1, 1, 2, 0},                       // with a stop
        {2, 2, 1, 2, 0},  {2, 2, 0, 2, -1}, {2, 2, -1, 1, 0},
    };
    for (const Case& c : cases) {
        ScanState st;
        st.ScanPhase = std::int16_t(c.phaseBefore);
        st.ScanStep = std::int16_t(c.stepBefore);
        invertScan(st, c.mode);
        EXPECT_EQ(st.ScanPhase, c.phaseAfter) << c.mode << " " << c.phaseBefore << " " << c.stepBefore;
        EXPECT_EQ(st.ScanStep, c.stepAfter) << c.mode << " " << c.phaseBefore << " " << c.stepBefore;
    }
}

TEST(ScanEngineTest, ManyRestartsLeaveTheStackDepthUnchanged) {
    // Each cycle is what a select switch does: stop, act, restart. The highlight hook runs from
    // the restart and from the timer; its frame address must not move deeper with the cycles.
    TestClock clock;
    setClock(&clock);
    ScanState st;
    st.ScanPosition = 1;
    std::vector<std::uintptr_t> depths;
    ScanController* self = nullptr;
    ScanController scan(st, ScanController::Hooks{[&] {
                                                     depths.push_back(std::uintptr_t(__builtin_frame_address(0)));
                                                 },
                                                 [&] { st.ScanPosition = 1; }, [&] { st.ScanPosition = 1; },
                                                 [] { return 500u; }});
    self = &scan;
    for (int i = 0; i < 10000; ++i) {
        self->stop();
        self->start();
        clock.advance(500);
    }
    // Each cycle shows once from start and once from the timer 500 ms later, so even entries come
    // from start and odd ones from the timer.
    ASSERT_EQ(depths.size(), 20000u);
    EXPECT_EQ(depths[0], depths[19998]);
    EXPECT_EQ(depths[1], depths[19999]);
    setClock(nullptr);
}
