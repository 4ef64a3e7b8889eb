#pragma once
// Time for the scanning: a millisecond tick counter that wraps at 2^32 like the classic one,
// and one-shot timers. The real clock runs on QTimer; the test clock moves only when a test
// advances it, and fires what falls due in order.
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace velpo {

class Clock {
public:
    using TimerId = std::uint64_t;
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary origin, modulo 2^32.
    virtual std::uint32_t tickCount() const = 0;
    // Calls fn once after ms milliseconds, from the event loop. Returns an id for cancel().
    virtual TimerId singleShot(std::uint32_t ms, std::function<void()> fn) = 0;
    // Cancels a pending timer; an unknown or fired id is ignored.
    virtual void cancel(TimerId id) = 0;
};

// The clock every window uses; the real clock unless a test installs its own.
Clock& clock();
void setClock(Clock* c);  // nullptr restores the real clock

class RealClock final : public QObject, public Clock {
public:
    RealClock();
    ~RealClock() override;
    std::uint32_t tickCount() const override;
    TimerId singleShot(std::uint32_t ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class TestClock final : public Clock {
public:
    explicit TestClock(std::uint32_t start = 1000) : now_(start) {}
    std::uint32_t tickCount() const override { return now_; }
    TimerId singleShot(std::uint32_t ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    // Moves time on by ms, firing every timer that falls due, in order of due time.
    void advance(std::uint32_t ms);
    std::size_t pendingTimers() const { return timers_.size(); }
    // Time until the earliest pending timer, or UINT64_MAX when none is pending.
    std::uint64_t untilNext() const;

private:
    struct Pending {
        std::uint64_t due;
        std::function<void()> fn;
    };
    std::uint32_t now_;
    std::uint64_t elapsed_ = 0;  // monotonic time of this clock, never wraps
    TimerId next_ = 1;
    std::map<TimerId, Pending> timers_;
};

}  // namespace velpo
