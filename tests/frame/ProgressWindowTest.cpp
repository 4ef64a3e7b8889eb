#include "frame/MenuGenerale.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/VideaAvanzamento.h"
#include "platform/System.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

using namespace velpo;

class ProgressWindowTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        // Manual scanning: Space moves the highlight, Enter selects.
        useSwitches({.mode = 3, .select = 1});
    }
    QPointer<MenuGenerale> menu;
    std::unique_ptr<ProgressNotice> notice;
};

TEST_F(ProgressWindowTest, ShowsOnlyItsMessageInBlackOnYellow) {
    auto s = script();
    s.call([this] {
        notice = std::make_unique<ProgressNotice>("ATTENDERE: Ricerca delle immagini in corso...");
        VideaAvanzamento* w = notice->window();
        EXPECT_EQ(w->windowTitle(), " Programma «VELPO» - Visualizzazione avanzamento procedura");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->message()->text(), "ATTENDERE: Ricerca delle immagini in corso...");
        EXPECT_FALSE(w->cancelButton()->isVisible());
        EXPECT_FALSE(w->progressBox()->isVisible());
        EXPECT_EQ(S.ProgressTextOnly, 1);
        EXPECT_EQ(S.ProgressStep, 0);
        const QImage img = snapshot(w, "progress-window");
        const QRect label = test::placeInWindow(w->message());
        EXPECT_EQ(img.pixelColor(label.left() + 3, label.center().y()), QColor(255, 255, 0));
        EXPECT_EQ(img.pixelColor(label.left(), label.center().y()), QColor(0, 0, 0));  // the single border
        EXPECT_TRUE(test::captionShows(img, w, " Programma «VELPO» - Visualizzazione avanzamento procedura"));
        notice.reset();
        EXPECT_EQ(Form::topForm(), nullptr);
    });
    s.run();
}

TEST_F(ProgressWindowTest, WhileShownNoKeyOrClickReachesTheWindowBeneath) {
    int beeps = 0;
    script()
        .call([&] {
            menu = static_cast<MenuGenerale*>(openMainMenu());
            menu->showFullScreenFixed();
            notice = std::make_unique<ProgressNotice>("ATTENDERE !");
            beeps = beepCount();
        })
        .space()
        .enter()  // would beep and show the no-folder message on Disegno
        .call([&] {
            // A click as the window system delivers it, on Configurazioni. The last step of its
            // script: the click lets events run, and no later step may run inside it.
            const QPoint at = menu->button(104)->mapTo(menu, menu->button(104)->rect().center());
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            EXPECT_EQ(Form::topForm(), notice->window());
            ASSERT_TRUE(menu);
            EXPECT_FALSE(menu->isUnloaded());
            EXPECT_EQ(menu->scanState().ScanPosition, 101);
            EXPECT_EQ(beepCount(), beeps);
            notice.reset();
            EXPECT_EQ(Form::topForm(), menu);
        })
        .run();
    // The menu takes its keys and clicks again.
    script()
        .space()
        .call([&] {
            ASSERT_TRUE(menu);
            EXPECT_EQ(menu->scanState().ScanPosition, 102);
        })
        .run();
}
