/*
 * Tests the progress window VideaAvanzamento, both alone and through ProgressNotice. On
 * construction the notice sets S.ProgressTextOnly to 1, S.ProgressText to its message and
 * S.ProgressStep to 0, then shows the window application-modal with its cancel button hidden. On
 * destruction it takes the window away, so Form::topForm() returns to what lay beneath. The tests
 * check the layout in twips and the yellow text-only look that AvanzamentoProcesso gives when
 * ProgressTextOnly is 1. They also check that the window swallows every key and that, while it is
 * shown, no key or click reaches the main menu. Pictures are compared against stored golden
 * images.
 */
#include "frame/BaseVuoto.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/Resources.h"
#include "frame/ScreenSwitch.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "frame/VideaAvanzamento.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <memory>

using namespace velpo;
using velpo::test::matchesGolden;

namespace {
// Converts a VbColour to QColor, so palette colours can be compared with the colours constants
// directly.
QColor colour(VbColour c) { return toQColor(c); }
}  // namespace

class ProgressWindowTest : public velpo::test::AppFixture {
protected:
    // An installation with its databases open, scanning by hand: Space moves the highlight,
    // Enter selects.
    void installScanningByHand() {
        install();
        openDatabases();
        // In mode 3 the highlight moves only when Space is pressed, so the menu's scan position
        // stays predictable from step to step.
        useSwitches({.mode = 3, .select = 1});
    }
    // A QPointer goes null if the menu is destroyed, so ASSERT_TRUE(menu) fails cleanly instead of
    // the test using a dangling pointer.
    QPointer<MenuGenerale> menu;
    // Held by unique_ptr so that reset() ends the notice, and its window with it, at a chosen
    // point inside a script step.
    std::unique_ptr<ProgressNotice> notice;
};

TEST_F(ProgressWindowTest, ShowsOnlyItsMessageInBlackOnYellow) {
    installScanningByHand();
    // The checks run as a step of the script, so they happen during s.run().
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
        // The snapshot is named for the stored image. Three pixels in from the label's left edge
        // must be yellow, while the edge pixel itself is the black box border.
        const QImage img = snapshot(w, "progress-window");
        const QRect label = test::placeInWindow(w->message());
        EXPECT_EQ(img.pixelColor(label.left() + 3, label.center().y()), QColor(255, 255, 0));
        EXPECT_EQ(img.pixelColor(label.left(), label.center().y()), QColor(0, 0, 0));  // the single border
        EXPECT_TRUE(test::captionShows(img, w, " Programma «VELPO» - Visualizzazione avanzamento procedura"));
        // Ending the notice removes its window; since nothing else was opened, no form is left on
        // top.
        notice.reset();
        EXPECT_EQ(Form::topForm(), nullptr);
    });
    s.run();
}

TEST_F(ProgressWindowTest, WhileShownNoKeyOrClickReachesTheWindowBeneath) {
    installScanningByHand();
    int beeps = 0;
    script()
        .call([&] {
            // openMainMenu returns a base pointer; the cast gives access to button() and
            // scanState().
            menu = static_cast<MenuGenerale*>(openMainMenu());
            menu->showFullScreenFixed();
            notice = std::make_unique<ProgressNotice>("ATTENDERE !");
            // The count is taken after the notice is up, so any later beep would show that a key
            // got through to the menu.
            beeps = beepCount();
        })
        .space()
        .enter()  // would beep and show the no-folder message on Disegno
        .call([&] {
            // A click as the window system delivers it, on Configurazioni. The last step of its
            // script: the click lets events run, and no later step may run inside it.
            const QPoint at = menu->button(104)->mapTo(menu, menu->button(104)->rect().center());
            // The click is sent to the menu's own window handle at the centre of button 104. The
            // modal notice must keep it from the menu.
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            EXPECT_EQ(Form::topForm(), notice->window());
            ASSERT_TRUE(menu);
            EXPECT_FALSE(menu->isUnloaded());
            // The position is still 101, so the Space pressed earlier did not move the highlight
            // either.
            EXPECT_EQ(menu->scanState().ScanPosition, 101);
            EXPECT_EQ(beepCount(), beeps);
            // Ending the notice makes the menu the top form again.
            notice.reset();
            EXPECT_EQ(Form::topForm(), menu);
        })
        .run();
    // The menu takes its keys and clicks again.
    script()
        .space()
        .call([&] {
            ASSERT_TRUE(menu);
            // One Space now moves the highlight from 101 to 102, proving that keys reach the menu
            // again.
            EXPECT_EQ(menu->scanState().ScanPosition, 102);
        })
        .run();
}

TEST_F(ProgressWindowTest, TheProgressWindowAsLaidOutAndFilled) {
    // Made directly rather than through a notice, so its state as loaded can be checked before
    // AvanzamentoProcesso changes anything.
    auto* w = new VideaAvanzamento;
    EXPECT_EQ(w->windowTitle(), " Programma «VELPO» - Visualizzazione avanzamento procedura");
    EXPECT_EQ(w->backColour(), colours::LightGrey);
    EXPECT_EQ(w->font(), classicFont("Arial", 12, true));
    Label* m = w->message();
    EXPECT_EQ(m->text(), "ATTENDERE !");
    EXPECT_EQ(m->geometry(), twipsRect(240, 345, 8415, 360));
    EXPECT_EQ(m->alignment(), Qt::AlignCenter);
    EXPECT_EQ(m->font(), classicFont("Times New Roman", 15, true));
    EXPECT_EQ(m->palette().color(QPalette::WindowText), colour(colours::Black));
    EXPECT_EQ(m->palette().color(QPalette::Window), colour(colours::LightGrey));
    EXPECT_EQ(m->frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_EQ(w->progressBox()->geometry(), twipsRect(240, 720, 8412, 420));
    EXPECT_EQ(w->cancelButton()->caption(), "Annulla");
    EXPECT_EQ(w->cancelButton()->picturePath(), ":/pictures/progress-cancel.svg");
    EXPECT_EQ(w->cancelButton()->geometry(), twipsRect(8835, 135, 1440, 1005));
    EXPECT_EQ(w->cancelButton()->font(), classicFont("Arial", 12, true));
    // Only the text form fills the window; any other leaves it as loaded.
    w->showModeless();
    // At 15 twips to a pixel, the 10425 by 1305 twip client area is 695 by 87 pixels.
    EXPECT_EQ(w->clientArea()->size(), QSize(10425 / 15, 1305 / 15));
    S.ProgressTextOnly = 0;
    S.ProgressText = "Ricerca";
    // With ProgressTextOnly 0, the call leaves the loaded text "ATTENDERE !" even though
    // ProgressText holds "Ricerca", and it keeps the progress box showing.
    w->AvanzamentoProcesso();
    EXPECT_EQ(m->text(), "ATTENDERE !");
    EXPECT_TRUE(w->progressBox()->isVisible());
    EXPECT_EQ(m->palette().color(QPalette::Window), colour(colours::LightGrey));
    S.ProgressTextOnly = 1;
    // With ProgressTextOnly 1, the label takes ProgressText, the progress box hides, and the label
    // turns black on yellow. autoFillBackground is set so that the yellow is actually painted.
    w->AvanzamentoProcesso();
    EXPECT_EQ(m->text(), "Ricerca");
    EXPECT_FALSE(w->progressBox()->isVisible());
    EXPECT_EQ(m->palette().color(QPalette::Window), colour(colours::Yellow));
    EXPECT_EQ(m->palette().color(QPalette::WindowText), colour(colours::Black));
    EXPECT_TRUE(m->autoFillBackground());
    EXPECT_EQ(m->frameStyle(), QFrame::Box | QFrame::Plain);
    w->unload();
    // The notice sets the call variables and takes the window away at its end.
    S.ProgressStep = 9;
    S.ProgressTextOnly = 0;
    {
        ProgressNotice n("ATTENDERE: prova");
        EXPECT_EQ(S.ProgressTextOnly, 1);
        EXPECT_EQ(S.ProgressText, "ATTENDERE: prova");
        EXPECT_EQ(S.ProgressStep, 0);
        EXPECT_EQ(Form::topForm(), n.window());
        EXPECT_EQ(n.window()->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(n.window()->isVisible());
        EXPECT_TRUE(n.window()->cancelButton()->isHidden());
        // Focus sits on the window itself rather than on the hidden cancel button.
        EXPECT_EQ(n.window()->focusWidget(), n.window());  // the keys go to the window, which takes them all
    }
    EXPECT_EQ(Form::topForm(), nullptr);
}

TEST_F(ProgressWindowTest, TheProgressWindowTakesEveryKey) {
    auto* w = new VideaAvanzamento;
    // The list covers the two switch keys, a quick key, Escape, an arrow and the letter A.
    for (int code : {key::Enter, key::Space, key::F6, key::Escape, key::Right, 65}) {
        int k = code;
        // KeyDown and KeyPress take the code by reference; the window swallows a key by setting it
        // to 0, so the test checks the value afterwards.
        w->KeyDown(k, 0);
        EXPECT_EQ(k, 0) << code;
        int a = code;
        w->KeyPress(a);
        EXPECT_EQ(a, 0) << code;
    }
    w->unload();
}

TEST_F(ProgressWindowTest, TheProgressWindowAtStartMiddleAndEnd) {
    installWithTestSwitches();
    auto s = script();
    s.call([] {
        // As made and shown, before anything is written into it.
        auto* w = new VideaAvanzamento;
        // Shown before AvanzamentoProcesso has ever run, so the image is the window exactly as
        // loaded.
        w->showOver();
        EXPECT_TRUE(matchesGolden(w, "frame/progress-start"));
        w->unload();
    });
    s.call([] {
        ProgressNotice notice(QStringLiteral("ATTENDERE! Ricerca Files in corso!"));
        // The middle image is taken as the notice shows it; the end image is taken after
        // AvanzamentoProcesso has been run by hand with the same text.
        EXPECT_TRUE(matchesGolden(notice.window(), "frame/progress-middle"));
        S.ProgressText = QStringLiteral("ATTENDERE! Ricerca Files in corso!");
        notice.window()->AvanzamentoProcesso();
        EXPECT_TRUE(matchesGolden(notice.window(), "frame/progress-end"));
    });
    s.run();
}
