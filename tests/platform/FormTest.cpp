// The window base: a window unloaded by its own code is never deleted while that code runs,
// whatever event loop runs meanwhile.
#include "platform/Application.h"
#include "platform/Form.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

using namespace velpo;

namespace {
// A modal window whose Enter lets events run, as a file search or a message box shown by its
// handler does; one of those events unloads the window (here a timer, as a later step would).
class UnloadingWindow : public Form {
public:
    std::function<void()> letEventsRun;
    bool* aliveAfterEvents = nullptr;
    void KeyDown(int& keyCode, int) override {
        if (keyCode != key::Enter) return;
        keyCode = 0;
        const QPointer<UnloadingWindow> self(this);
        QTimer::singleShot(0, [self] { runEntryPoint([&] { self->unload(); }); });
        letEventsRun();
        *aliveAfterEvents = !self.isNull();
    }
};
}  // namespace

class FormTest : public velpo::test::AppFixture {};

TEST_F(FormTest, AWindowUnloadedByItsOwnCodeOutlivesEveryEventLoopThatCodeRuns) {
    struct Case {
        const char* name;
        std::function<void()> letEventsRun;
    };
    // Each lets events run more than once, as a search over several folders does.
    const Case cases[] = {
        {"events processed",
         [] {
             for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
         }},
        {"events processed without input",
         [] {
             for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
         }},
        {"a nested loop",
         [] {
             QEventLoop nested;
             QTimer::singleShot(0, &nested, [&nested] {
                 QTimer::singleShot(0, &nested, [&nested] { nested.exit(0); });
             });
             nested.exec();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<UnloadingWindow> w = new UnloadingWindow;
        w->letEventsRun = c.letEventsRun;
        bool aliveAfterEvents = false, aliveAfterModalShow = false;
        w->aliveAfterEvents = &aliveAfterEvents;
        QEventLoop outer;
        QTimer::singleShot(0, [&] {
            // Enter arrives once the window shows modally.
            QTimer::singleShot(0, [] { velpo::test::pressKey(Qt::Key_Return); });
            runEntryPoint([&] {
                w->showModal();  // returns once the window is unloaded
                aliveAfterModalShow = !w.isNull();
            });
            outer.exit(0);
        });
        outer.exec();
        EXPECT_TRUE(aliveAfterEvents);
        EXPECT_TRUE(aliveAfterModalShow);
        // Back where no window code runs, the window goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
    }
}
