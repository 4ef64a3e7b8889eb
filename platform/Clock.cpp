/*
 * Provides the process-wide clock and its two implementations. clock() returns whatever setClock
 * installed, or else a RealClock created on first use. RealClock keeps each pending QTimer in a
 * map by id; firing and cancel both remove the entry, so a timer runs at most once. TestClock
 * keeps due times on its own 64-bit counter, which never wraps, and fires them only inside
 * advance.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <limits>

namespace velpo {

namespace {
Clock* g_clock = nullptr;
}

Clock& clock() {
    if (!g_clock) {
        static RealClock real;
        return real;
    }
    return *g_clock;
}

void setClock(Clock* c) { g_clock = c; }

struct RealClock::Impl {
    QElapsedTimer started;
    TimerId next = 1;
    std::map<TimerId, QTimer*> timers;
};

RealClock::RealClock() : d(std::make_unique<Impl>()) { d->started.start(); }

RealClock::~RealClock() {
    for (auto& [id, t] : d->timers) delete t;
}

// elapsed() is 64-bit; the cast keeps the low 32 bits, so the count wraps at 2^32 ms.
std::uint32_t RealClock::tickCount() const { return std::uint32_t(d->started.elapsed()); }

Clock::TimerId RealClock::singleShot(std::uint32_t ms, std::function<void()> fn) {
    const TimerId id = d->next++;
    auto* t = new QTimer(this);
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, this, [this, id, fn = std::move(fn)]() {
        auto it = d->timers.find(id);
        // A timeout already queued when cancel ran finds no entry and does nothing.
        if (it == d->timers.end()) return;
        // deleteLater rather than delete, because this code runs inside the timer's own signal.
        it->second->deleteLater();
        // The entry is erased before fn runs, so fn may schedule or cancel timers freely.
        d->timers.erase(it);
        fn();
    });
    d->timers[id] = t;
    // Delays are clamped to the largest int, about 24.8 days.
    t->start(int(std::min<std::uint32_t>(ms, std::numeric_limits<int>::max())));
    return id;
}

void RealClock::cancel(TimerId id) {
    auto it = d->timers.find(id);
    if (it == d->timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    d->timers.erase(it);
}

Clock::TimerId TestClock::singleShot(std::uint32_t ms, std::function<void()> fn) {
    const TimerId id = next_++;
    timers_[id] = Pending{elapsed_ + ms, std::move(fn)};
    return id;
}

void TestClock::cancel(TimerId id) { timers_.erase(id); }

std::uint64_t TestClock::untilNext() const {
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    // An overdue timer counts as 0.
    for (const auto& [id, p] : timers_) best = std::min(best, p.due > elapsed_ ? p.due - elapsed_ : 0);
    return best;
}

void TestClock::advance(std::uint32_t ms) {
    const std::uint64_t target = elapsed_ + ms;
    for (;;) {
        // Earliest due timer within the target; ties go by creation order.
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= target && (best == timers_.end() || it->second.due < best->second.due)) best = it;
        if (best == timers_.end()) break;
        if (best->second.due > elapsed_) {
            now_ += std::uint32_t(best->second.due - elapsed_);
            elapsed_ = best->second.due;
        }
        auto fn = std::move(best->second.fn);
        timers_.erase(best);
        // fn may add timers; the loop scans again, so one it adds that falls due by target fires
        // in this same call.
        fn();
    }
    // For example, advance(100) with a timer due in 30 moves now_ by 30, fires the timer, then
    // moves it by the remaining 70.
    now_ += std::uint32_t(target - elapsed_);
    elapsed_ = target;
}

}  // namespace velpo
