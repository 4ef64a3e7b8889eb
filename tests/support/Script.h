#pragma once
// Scripted input: a test queues key presses, clock advances and checks; run() plays them from
// the event loop one by one, so a step also reaches a modal window opened by an earlier step.
#include "platform/Clock.h"

#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <Qt>
#include <deque>
#include <functional>
#include <vector>

namespace velpo::test {

class Script {
public:
    explicit Script(TestClock& clock) : clock_(clock) {}
    // A script with queued steps that was never run fails its test.
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    // A key press (and release) sent to the window on top.
    Script& key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
    Script& enter() { return key(Qt::Key_Return); }
    Script& space() { return key(Qt::Key_Space); }
    Script& advance(std::uint32_t ms);
    Script& call(std::function<void()> f);
    // A step run as it is, also after the program has ended (call() skips those, as every
    // entry point of the program does).
    Script& raw(std::function<void()> f);
    // Plays the queued steps. Then the windows still open are closed as a user would leave
    // them, one round for the window in front, round after round until none remains: each by
    // its own exit, a question by the answer that means "don't". A window open when the steps
    // ran out is a failure (unless allowed); one that opens after the closing began always is,
    // except the question that the undo timeline's close leads to, and so is a window that its
    // exit leaves open or that the script knows no exit for. Failures name the window.
    // Every queued step runs, or the test fails: a step reached after the program has ended
    // (other than a raw() one) is not run and fails it, and so does a step still queued when
    // run() returns.
    void run();
    Script& allowModalAtEnd() {
        modalAllowed_ = true;
        return *this;
    }

private:
    enum class Kind { Key, Advance, Call, Raw };
    struct Step {
        Kind kind;
        std::function<void()> run;
    };
    void next();
    void closeWhatIsLeft();
    void giveUp(const std::vector<QWidget*>& open);
    TestClock& clock_;
    std::deque<Step> steps_;
    int queued_ = 0;      // steps queued so far
    int skipped_ = 0;     // steps reached after the program had ended, not run
    int firstSkipped_ = 0;  // the number of the first of them, counted from 1
    Kind firstSkippedKind_ = Kind::Call;
    bool ran_ = false;
    QEventLoop* loop_ = nullptr;
    bool modalAllowed_ = false;
    bool closing_ = false;                // the steps ran out and the closing has begun
    int rounds_ = 0;                      // exits pressed by the closing
    std::vector<QPointer<QWidget>> known_;  // windows open when the closing began, or let open since
    QPointer<QWidget> pressed_;           // the window whose exit the last round pressed
    bool followUpAllowed_ = false;        // that exit leads on to a question of its own
    bool givenUp_ = false;                // the test has failed; the closing ends the program
    int runLevel_ = 0;  // the event loop level of run()'s own loop
};

// Sends one key press and release to the window on top, as a user's key would arrive.
void pressKey(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);

}  // namespace velpo::test
