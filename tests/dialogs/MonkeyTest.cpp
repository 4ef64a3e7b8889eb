// Thousands of keys at random, the way a user who cannot see well might press them: the program
// must never crash, never end by an error, and always leave a window that takes the keys.
#include "frame/ScanningWindow.h"
#include "frame/Startup.h"
#include "platform/Application.h"
#include "frame/State.h"
#include "platform/Form.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <set>

using namespace velpo;

class MonkeyTest : public velpo::test::AppFixture, public ::testing::WithParamInterface<quint32> {};

TEST_P(MonkeyTest, RandomKeysInEveryModeLeaveTheProgramWorking) {
    install();
    const int keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                        Qt::Key_Return, Qt::Key_Space, Qt::Key_F4,  Qt::Key_F5,    Qt::Key_F8, Qt::Key_F9};
    QRandomGenerator rng(GetParam());
    int lastMode = 0, delivered = 0, starts = 1;
    std::set<QString> windows;
    auto s = script();
    s.call([] { Main(); });
    for (int i = 0; i < 3000; ++i) {
        const int k = keys[rng.bounded(int(std::size(keys)))];
        const std::uint32_t wait = rng.bounded(3) == 0 ? 1500 : 0;
        const int mode = 1 + (i / 750);  // each operating mode in turn
        s.raw([this, &lastMode, &starts] {
            if (!ended_ && Form::topForm()) return;
            // Esci was chosen: start the program again, as the user would.
            Form::unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            releaseSingleInstance();
            resetProgramEnding();
            ended_ = false;
            ++starts;
            lastMode = 0;
            runEntryPoint([] { Main(); });
        });
        s.call([this, k, wait, mode, &lastMode, &delivered, &windows] {
            if (ended_ || !Form::topForm()) return;
            windows.insert(QString::fromLatin1(Form::topForm()->metaObject()->className()));
            ++delivered;
            if (mode != lastMode) {
                lastMode = mode;
                const int f[] = {0, Qt::Key_F6, Qt::Key_F7, Qt::Key_F11, Qt::Key_F12};
                test::pressKey(f[mode]);
            }
            test::pressKey(k);
            if (wait) clock_.advance(wait);
        });
    }
    s.allowModalAtEnd();
    s.run();
    // Whatever happened, nothing was reported as a failure of the program itself.
    for (const auto& m : systemMessages_) EXPECT_FALSE(m.text.startsWith("Errore di run-time")) << m.text.toStdString();
    if (!ended_) {
        EXPECT_TRUE(Form::topForm());
    }
    EXPECT_GT(delivered, 2500);
    // The keys reached many windows, not just the main menu.
    EXPECT_GE(windows.size(), 4u) << starts << " starts";
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Values(20261214u, 7u, 99u));
