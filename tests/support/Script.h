#pragma once
// Scripted input: a test queues key presses, clock advances and checks; run() plays them from
// the event loop one by one, so a step also reaches a modal window opened by an earlier step.
#include "platform/Clock.h"

#include <QEventLoop>
#include <QString>
#include <Qt>
#include <deque>
#include <functional>

namespace velpo::test {

class Script {
public:
    explicit Script(TestClock& clock) : clock_(clock) {}
    // A key press (and release) sent to the window on top.
    Script& key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
    Script& enter() { return key(Qt::Key_Return); }
    Script& space() { return key(Qt::Key_Space); }
    Script& advance(std::uint32_t ms);
    Script& call(std::function<void()> f);
    // A step run as it is, also after the program has ended (call() skips those, as every
    // entry point of the program does).
    Script& raw(std::function<void()> f);
    // Plays the queued steps. Then every modal window still open is closed, round after round,
    // until none remains: a window open when the steps ran out is a failure (unless allowed),
    // and one that opens after the script closed windows always is. Failures name the window.
    void run();
    Script& allowModalAtEnd() {
        modalAllowed_ = true;
        return *this;
    }

private:
    void next();
    void closeWhatIsLeft();
    TestClock& clock_;
    std::deque<std::function<void()>> steps_;
    QEventLoop* loop_ = nullptr;
    bool modalAllowed_ = false;
    bool closedAtEnd_ = false;
    int runLevel_ = 0;  // the event loop level of run()'s own loop
};

// Sends one key press and release to the window on top, as a user's key would arrive.
void pressKey(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);

}  // namespace velpo::test
