// The real system message box, closed by a switch like a user closes it: while it is open it
// takes every key, and the window beneath acts on none.
#include "frame/ErrorReporting.h"
#include "frame/MenuGenerale.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

using namespace velpo;
using velpo::test::findForm;

namespace {
QMessageBox* systemBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

struct SwitchSetting {
    int mode, selectKey;
};
// Every operating mode with either switch assignment.
std::vector<SwitchSetting> everySwitchSetting() {
    std::vector<SwitchSetting> r;
    for (int mode = 1; mode <= 4; ++mode)
        for (int select : {1, 2}) r.push_back({mode, select});
    return r;
}
void apply(const SwitchSetting& s) {
    velpo::test::AppFixture::useSwitches({.mode = s.mode, .select = s.selectKey});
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
    for (const SwitchSetting& sw : everySwitchSetting())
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
        for (const SwitchSetting& sw : everySwitchSetting())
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

// The box wears the frame of every captioned window: the three-pixel border, the caption strip
// with its title "VELPO" and the line under it, its icon, text and OK button inside; it stands
// centred on the screen, over the drawing environment's grey.
TEST_F(SystemMessageBoxTest, WearsTheFrameWithItsTitleCentredOnTheScreen) {
    install();
    openDatabases();
    openEnvironment();
    struct Case {
        const char* name;
        int number;
        const char* textStart;
    } cases[] = {
        {"system-message-box", 70, "ERRORE: Il Disco"},
        {"system-message-box-printer", 484, "ERRORE! La STAMPA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRect place, ok, text, icon;
        QImage img;
        script()
            .call([&] {
                S.ErrorSection = 1200;
                ReportError(VbError(c.number, "x"));
            })
            .call([&] {
                QMessageBox* box = systemBox();
                ASSERT_TRUE(box);
                EXPECT_TRUE(box->text().startsWith(c.textStart));
                place = box->geometry();
                img = snapshot(box, c.name);
                ok = test::placeInWindow(box->button(QMessageBox::Ok));
                for (QLabel* l : box->findChildren<QLabel*>())
                    (l->pixmap().isNull() ? text : icon) = test::placeInWindow(l);
            })
            .key(Qt::Key_Space)
            .run();
        ASSERT_FALSE(img.isNull());
        EXPECT_FALSE(systemBox());
        // Centred: the space left over is shared equally, an odd pixel going right or below.
        const QSize screen(1024, 768);
        EXPECT_EQ(screen.width() - place.right() - 1 - place.left(), (screen.width() - place.width()) % 2) << place.x();
        EXPECT_EQ(screen.height() - place.bottom() - 1 - place.top(), (screen.height() - place.height()) % 2) << place.y();
        // The border: light above and left, dark below and right, ring by ring.
        const int w = img.width(), h = img.height();
        const struct {
            int inset;
            VbColour topLeft, bottomRight;
        } rings[] = {{0, 0xC0C0C0, 0x404040}, {1, 0xFFFFFF, 0x808080}, {2, 0xC0C0C0, 0xC0C0C0}};
        for (const auto& r : rings) {
            SCOPED_TRACE(r.inset);
            EXPECT_EQ(test::pixelAt(img, w / 2, r.inset), r.topLeft);
            EXPECT_EQ(test::pixelAt(img, r.inset, h / 2), r.topLeft);
            EXPECT_EQ(test::pixelAt(img, w / 2, h - 1 - r.inset), r.bottomRight);
            EXPECT_EQ(test::pixelAt(img, w - 1 - r.inset, h / 2), r.bottomRight);
        }
        // The caption strip and the line under it.
        EXPECT_TRUE(test::captionShows(img, QRect(3, 3, w - 6, 18), QStringLiteral("VELPO")));
        EXPECT_EQ(test::pixelAt(img, w / 2, 21), VbColour(0xC0C0C0));
        // What the box shows lies within its client area.
        const QRect client(3, 22, w - 6, h - 25);
        for (const QRect& part : {ok, text, icon}) {
            EXPECT_FALSE(part.isEmpty());
            EXPECT_TRUE(client.contains(part)) << part.x() << ", " << part.y() << " " << part.width() << " x " << part.height();
        }
    }
}
