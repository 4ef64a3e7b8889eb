// Thousands of keys at random, the way a user who cannot see well might press them: the program
// must never crash, never end by an error, and always leave a window that takes the keys.
#include "dialogs/QuadroScriviTesto.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/ScanningWindow.h"
#include "frame/Startup.h"
#include "platform/Application.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Form.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QRandomGenerator>
#include <set>

using namespace velpo;

class MonkeyTest : public velpo::test::AppFixture, public ::testing::WithParamInterface<quint32> {};

TEST_P(MonkeyTest, RandomKeysInEveryModeLeaveTheProgramWorking) {
    install();
    // A message of the program shows in the real system message box, which the keys must close.
    useRealSystemMessageBox();
    const int keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                        Qt::Key_Return, Qt::Key_Space, Qt::Key_F4,  Qt::Key_F5,    Qt::Key_F8, Qt::Key_F9};
    QRandomGenerator rng(GetParam());
    int lastMode = 0, delivered = 0, starts = 1;
    int keysIntoOneBox = 0, mostKeysIntoOneBox = 0;  // keys pressed while one system box stays open
    std::set<QString> windows;
    auto s = script();
    s.call([] { Main(); });
    for (int i = 0; i < 3000; ++i) {
        const int k = keys[rng.bounded(int(std::size(keys)))];
        const std::uint32_t wait = rng.bounded(3) == 0 ? 1500 : 0;
        const int mode = 1 + (i / 750);  // each operating mode in turn
        // Now and then the disk refuses every write, so that failures are reported as they come.
        const bool disksRefuseWrites = (i / 125) % 2 == 1;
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
        s.call([this, k, wait, mode, disksRefuseWrites, &lastMode, &delivered, &windows, &keysIntoOneBox,
                &mostKeysIntoOneBox] {
            if (ended_ || !Form::topForm()) return;
            for (const auto& db : {S.DrawingsDatabase, S.ConfigDatabase, S.ObjectsDatabase})
                if (db && db->isOpen())
                    db->exec(disksRefuseWrites ? "PRAGMA query_only = ON" : "PRAGMA query_only = OFF");
            windows.insert(QString::fromLatin1(Form::topForm()->metaObject()->className()));
            ++delivered;
            // The quick keys of the next mode wait while a system message box takes the keys.
            if (mode != lastMode && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                lastMode = mode;
                const int f[] = {0, Qt::Key_F6, Qt::Key_F7, Qt::Key_F11, Qt::Key_F12};
                test::pressKey(f[mode]);
            }
            const bool boxOpen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
            keysIntoOneBox = boxOpen ? keysIntoOneBox + 1 : 0;
            mostKeysIntoOneBox = std::max(mostKeysIntoOneBox, keysIntoOneBox);
            test::pressKey(k);
            if (wait) clock_.advance(wait);
        });
    }
    s.allowModalAtEnd();
    s.run();
    // The refused writes were reported in the real box, and the switches closed it every time.
    EXPECT_FALSE(systemMessages_.empty());
    EXPECT_LT(mostKeysIntoOneBox, 25);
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

// When the keys run out, the script leaves whatever modal window is open by its own exit, as a
// user would. Code that then goes on and opens another window must fail the test at once, naming
// it, and not leave that window waiting for keys that never come: the text writer of "Scrittura
// Testi" closed by its Chiudi, with no text written, must not lead on to placing a text.
TEST_F(MonkeyTest, KeysRunOutTextWriterOpenWhenTheKeysRunOutClosesWithoutATextAndNothingOpensAfterIt) {
    install();
    openDatabases();
    S.OperatingMode = 1;
    openEnvironment();
    ASSERT_TRUE(AmbienteDisegno::instance());
    auto s = script();
    s.call([] { AmbienteDisegno::instance()->TastoDisegno_Click(128); }).call([] {
        ASSERT_TRUE(test::findForm<QuadroScriviTesto>());
    });
    s.allowModalAtEnd();
    s.run();
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(Form::topForm(), AmbienteDisegno::instance());
}
