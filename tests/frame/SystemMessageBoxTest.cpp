// The real system message box, closed by a switch like a user closes it: while it is open it
// takes every key, and the window beneath acts on none.
#include "frame/ErrorReporting.h"
#include "frame/MenuGenerale.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

using namespace velpo;
using velpo::test::findForm;

namespace {
QMessageBox* systemBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

struct Switches {
    int mode, selectKey;
};
// Every operating mode with either switch assignment.
std::vector<Switches> everySwitchSetting() {
    std::vector<Switches> r;
    for (int mode = 1; mode <= 4; ++mode)
        for (int select : {1, 2}) r.push_back({mode, select});
    return r;
}
void apply(const Switches& s) {
    S.OperatingMode = std::int16_t(s.mode);
    S.SelectKey = std::int16_t(s.selectKey);
    S.ScanKey = std::int16_t(3 - s.selectKey);
}
}  // namespace

class SystemMessageBoxTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        useRealSystemMessageBox();
    }
};

// A reported error over the scanning main menu: either switch presses OK, and neither the
// switches nor the other keys reach the menu while the box is open.
TEST_F(SystemMessageBoxTest, EitherSwitchClosesAReportedErrorAndTheWindowBeneathGetsNoKey) {
    install();
    script().call([] { Main(); }).run();
    MenuGenerale* menu = findForm<MenuGenerale>();
    ASSERT_TRUE(menu);
    for (const Switches& sw : everySwitchSetting())
        for (int closing : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
            SCOPED_TRACE(testing::Message() << "mode " << sw.mode << " select " << sw.selectKey << " key " << closing);
            apply(sw);
            menu->StopScanning();
            const int position = menu->scanState().ScanPosition;
            const std::size_t before = systemMessages_.size();
            bool closedByKey = false;
            script()
                .call([] {
                    S.ErrorSection = 2400;
                    ReportError(VbError(70, "x"));
                })
                .call([&] {
                    ASSERT_TRUE(systemBox());
                    EXPECT_EQ(systemBox()->text(), "ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA! (70/2400)");
                })
                // Keys that mean something to the menu, sent to the menu itself, are dropped.
                .raw([menu] {
                    for (int k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_F6, Qt::Key_F12}) {
                        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
                        QCoreApplication::sendEvent(menu, &press);
                    }
                })
                .call([] { EXPECT_TRUE(systemBox()); })
                .key(closing)
                .raw([&] { closedByKey = systemBox() == nullptr; })
                .run();
            EXPECT_TRUE(closedByKey);
            EXPECT_EQ(systemMessages_.size(), before + 1);
            EXPECT_EQ(Form::topForm(), menu);
            EXPECT_EQ(menu->scanState().ScanPosition, position);
            EXPECT_EQ(S.OperatingMode, sw.mode);  // F6 and F12 never reached the menu
            EXPECT_FALSE(ended_);
        }
}

// The start-up failure exit and an error that no trap caught end the program once the user
// has pressed OK with either switch.
TEST_F(SystemMessageBoxTest, EitherSwitchClosesTheFailureExitAndTheUntrappedError) {
    struct Source {
        const char* name;
        std::function<void()> run;
        const char* textStart;
        int exitStatus;
    };
    const Source sources[] = {
        {"failure exit", [] { Main(); }, "ATTENZIONE!", ConfigMissing},
        {"untrapped error", [] { throw VbError(5, "Chiamata di routine o argomento non validi"); },
         "Errore di run-time 5", 1},
    };
    int n = 0;
    for (const Source& src : sources)
        for (const Switches& sw : everySwitchSetting())
            for (int closing : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
                SCOPED_TRACE(testing::Message() << src.name << " mode " << sw.mode << " select " << sw.selectKey
                                                << " key " << closing);
                startAnotherRun();
                const QString caseRoot = root() + QString("/case%1").arg(++n);
                qputenv("VELPO_ROOT", caseRoot.toUtf8());
                bool open = false, closedByKey = false;
                script()
                    .raw([&] {
                        apply(sw);
                        runEntryPoint(src.run);
                    })
                    .raw([&] {
                        open = systemBox() != nullptr;
                        apply(sw);
                    })
                    .key(closing)
                    .raw([&] { closedByKey = systemBox() == nullptr; })
                    .run();
                EXPECT_TRUE(open);
                EXPECT_TRUE(closedByKey);
                EXPECT_TRUE(ended_);
                EXPECT_EQ(programExitStatus(), src.exitStatus);
                ASSERT_EQ(systemMessages_.size(), 1u);
                EXPECT_TRUE(systemMessages_[0].text.startsWith(src.textStart)) << systemMessages_[0].text.toStdString();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
}
