// The screen switch: a screen that is not there, the new screen shown under the hourglass
// before the old one goes, and the list chooser where there is one.
#include "frame/BaseVuoto.h"
#include "frame/MenuGenerale.h"
#include "frame/Resources.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "frame/VideaAvanzamento.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include <QFile>

using namespace velpo;
using velpo::test::findForm;

class ScreenSwitchTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        useSwitches({.latencyMs = 1000});
    }
};

TEST_F(ScreenSwitchTest, AScreenThatIsNotThereBeepsAndTheAutomaticScanGoesOn) {
    // Kind 99 is never registered in this test, so screenAvailable reports it as missing, while
    // the main menu's kind is available.
    const auto missing = static_cast<ScreenKind>(99);
    EXPECT_FALSE(screenAvailable(missing));
    EXPECT_TRUE(screenAvailable(ScreenKind::MainMenu));
    // Each mode runs against a fresh menu. The switch to a missing screen must leave the menu
    // loaded in every mode, and must restart the scan only in modes 1 and 2.
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        // Forms left from the previous mode are unloaded so that openMainMenu builds a new menu
        // under the mode set next.
        Form::unloadAll();
        S.OperatingMode = std::int16_t(mode);
        auto* menu = static_cast<MenuGenerale*>(openMainMenu());
        script()
            .call([&] {
                menu->showFullScreenFixed();
                // The scan is stopped before the switch, so a ScanRunning of 1 afterwards can only
                // come from the failed switch starting it again.
                menu->StopScanning();
                const int beeps = beepCount();
                switchScreen(menu, missing);
                EXPECT_EQ(beepCount(), beeps + 1);
                EXPECT_FALSE(menu->isUnloaded());
                EXPECT_EQ(menu->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                switchScreen(nullptr, missing);  // from nowhere: the beep alone
                EXPECT_EQ(beepCount(), beeps + 2);
            })
            .run();
    }
}

TEST_F(ScreenSwitchTest, TheSwitchShowsTheNewScreenUnderTheHourglassThenUnloadsTheOld) {
    S.OperatingMode = 1;
    MousePointer during = MousePointer::Default;
    Form* made = nullptr;
    // The factory for kind 98 records the pointer at the moment it runs. That shows the new screen
    // is built while the hourglass is up, before the pointer is reset to the default.
    registerScreen(static_cast<ScreenKind>(98), [&] {
        during = mousePointer();
        made = openMainMenu();
        return made;
    });
    auto* menu = static_cast<MenuGenerale*>(openMainMenu());
    script()
        .call([&] {
            menu->showFullScreenFixed();
            switchScreen(menu, static_cast<ScreenKind>(98));
            EXPECT_EQ(during, MousePointer::Hourglass);
            EXPECT_EQ(mousePointer(), MousePointer::Default);
            // The old menu is unloaded and its scan stopped only after the new form exists. The
            // new form ends up on top and visible.
            EXPECT_TRUE(menu->isUnloaded());
            EXPECT_EQ(menu->scanState().ScanRunning, 0);
            EXPECT_EQ(Form::topForm(), made);
            EXPECT_TRUE(made->isVisible());
        })
        .run();
    // A screen that fails to open leaves the pointer as it was before and the old screen on show.
    registerScreen(static_cast<ScreenKind>(97), [] () -> Form* { throw VbError(53, "File non trovato"); });
    // A fresh menu is opened so the failing switch starts from a screen that is loaded and
    // showing.
    Form::unloadAll();
    auto* second = static_cast<MenuGenerale*>(openMainMenu());
    script()
        .call([&] {
            second->showFullScreenFixed();
            // The factory's error leaves switchScreen unchanged. The pointer is back to the
            // default, and the old screen stays loaded on top.
            EXPECT_THROW(switchScreen(second, static_cast<ScreenKind>(97)), VbError);
            EXPECT_EQ(mousePointer(), MousePointer::Default);
            EXPECT_FALSE(second->isUnloaded());
            EXPECT_EQ(Form::topForm(), second);
        })
        .run();
}

TEST_F(ScreenSwitchTest, TheListChooserIsCalledWhereThereIsOne) {
    // With no chooser registered, chooseFromList reports false and gives a single beep.
    registerListChooser(nullptr);
    const int beeps = beepCount();
    EXPECT_FALSE(chooseFromList());
    EXPECT_EQ(beepCount(), beeps + 1);
    int calls = 0;
    // With a chooser registered, it runs exactly once, the call reports true, and no further beep
    // is added to the count.
    registerListChooser([&] { ++calls; });
    EXPECT_TRUE(chooseFromList());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(beepCount(), beeps + 1);
}
