// What a window does once it has closed (nothing), the main menu's restart after a failed
// command by mode, and start-up's places, loading screen and failure exit as the user meets them.
#include "frame/BaseVuoto.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/System.h"
#include "support/AppFixture.h"

#include <QFile>

using namespace velpo;
using velpo::test::findForm;

class FrameGuardsTest : public velpo::test::AppFixture {
protected:
    // Each test starts from an installed program with its databases open and the select switch on
    // 1 at 1000 ms; the tests set OperatingMode themselves.
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        useSwitches({.select = 1, .latencyMs = 1000});
    }
};

TEST_F(FrameGuardsTest, AClosedMessageBoxKeepsItsFirstAnswer) {
    S.OperatingMode = 3;
    int answer = -1;
    // The first step's ShowMessage returns only once the box is answered in the second step, so
    // answer is read after run.
    script()
        .call([&] { answer = ShowMessage("x", 4, 1); })
        .call([] {
            QuadroMessaggi* b = findForm<QuadroMessaggi>();
            ASSERT_TRUE(b);
            // Button 102 gives answer 2 and closes the box; the later click on 103 must not change
            // it.
            b->Click(102);
            b->Click(103);  // the box has gone: nothing
            EXPECT_EQ(S.MessageAnswer, 2);
        })
        .run();
    EXPECT_EQ(answer, 2);
}

TEST_F(FrameGuardsTest, AClosedSettingsScreenStoresNothing) {
    S.OperatingMode = 1;
    // The stored mode starts at 1, so the 4 that Registra writes shows.
    storeConfig("ModalitàFunzionamento", 1);
    int beeps = 0;
    script()
        .call([&] {
            auto* w = new ConfigurazioniGenerali;
            w->AttivaConfigurazioniGenerali();
            w->showFullScreenFixed();
            beeps = beepCount();
            w->Click(3);  // no such button
            EXPECT_FALSE(w->isUnloaded());
            EXPECT_EQ(beepCount(), beeps);
            // Option 104 picks mode 4, which Registra stores and confirms with a message box.
            w->OpzioneModalitàFunzionamento_Click(104);
            S.SettingsFilling = 0;
            w->Click(1);  // Registra
        })
        .call([&] {
            ASSERT_TRUE(findForm<QuadroMessaggi>());
            findForm<QuadroMessaggi>()->Click(102);
        })
        .call([&] {
            auto* w = findForm<ConfigurazioniGenerali>();
            ASSERT_TRUE(w);
            w->Click(2);  // Chiudi: nothing changed since, straight back
            EXPECT_TRUE(w->isUnloaded());
            beeps = beepCount();
            // Once the window is unloaded, a click on option 102 and on Registra must store
            // nothing, beep nothing and open no box, so the stored mode stays 4 rather than 2.
            w->OpzioneModalitàFunzionamento_Click(102);
            w->Click(1);  // gone: no store, no message
            EXPECT_EQ(beepCount(), beeps);
        })
        .run();
    EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 4);
    EXPECT_EQ(S.OperatingMode, 4);
    EXPECT_TRUE(findForm<MenuGenerale>());
}

TEST_F(FrameGuardsTest, AClosedInformationScreenOpensNoSecondMenu) {
    S.OperatingMode = 3;
    script()
        .call([] {
            auto* menu = static_cast<MenuGenerale*>(openMainMenu());
            menu->showFullScreenFixed();
            menu->TastoMenùVelpo_Click(103);
        })
        .call([] {
            auto* w = findForm<VisualizzaInformazioni>();
            ASSERT_TRUE(w);
            // Button 2 is ignored: the screen stays and no menu opens yet.
            w->Click(2);  // no such button
            EXPECT_FALSE(w->isUnloaded());
            EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
            w->Click(1);
            EXPECT_TRUE(w->isUnloaded());
            MenuGenerale* first = findForm<MenuGenerale>();
            ASSERT_TRUE(first);
            // A second click after unloading must not open a second menu.
            w->Click(1);  // gone: nothing
            EXPECT_EQ(Form::topForm(), first);
            int menus = 0;
            for (Form* f : Form::loadedForms()) menus += qobject_cast<MenuGenerale*>(f) && !f->isUnloaded();
            EXPECT_EQ(menus, 1);
        })
        .run();
}

TEST_F(FrameGuardsTest, AFailedCommandOfTheMenuRestartsOnlyTheAutomaticScan) {
    for (int mode = 1; mode <= 4; ++mode)
        for (bool fails : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (fails ? " failing" : " succeeding"));
            Form::unloadAll();
            systemMessages_.clear();
            registerListChooser([fails] {
                // A failing choice has no bracketed number; the succeeding one ends in "[0001]".
                S.ChosenListItem = fails ? "Senza numero" : "Generale                                [0001]";
            });
            S.OperatingMode = std::int16_t(mode);
            auto* menu = static_cast<MenuGenerale*>(openMainMenu());
            script()
                .call([&] {
                    menu->showFullScreenFixed();
                    menu->StopScanning();  // as the select switch does before the click
                    menu->TastoMenùVelpo_Click(102);
                    // Only a failure in modes 1 and 2 restarts the automatic scan; modes 3 and 4,
                    // and any success, leave it stopped. A failure also reports one message.
                    EXPECT_EQ(menu->scanState().ScanRunning, fails && mode <= 2 ? 1 : 0);
                    EXPECT_EQ(systemMessages_.size(), fails ? 1u : 0u);
                })
                .run();
        }
}

TEST_F(FrameGuardsTest, StartUpTakesItsPlacesFromTheRootAndShowsTheLoadingScreen) {
    startAnotherRun();
    setScreen(800, 600, 15);
    script()
        .call([] { Main(); })
        .call([this] {
            BaseVuoto* loading = findForm<BaseVuoto>();
            ASSERT_TRUE(loading);
            EXPECT_TRUE(loading->isVisible());
            // The places come from the test root: WindowsDir with a trailing slash, both drives
            // the root itself, the system folder as "/Sistema" to be added to a drive.
            EXPECT_EQ(S.WindowsDir, root() + "/");
            EXPECT_EQ(S.SystemDrive, root());
            EXPECT_EQ(S.DataDrive, root());
            EXPECT_EQ(S.SystemFolder, "/Sistema");
            EXPECT_EQ(S.ConfigDatabaseFile, "Configurazione.vdb");
            // The message table has 13 entries, entry 2 being the start-up failure text.
            ASSERT_EQ(S.MessageTable.size(), 13u);
            EXPECT_EQ(S.MessageTable[2], startupFailureText());
            // Answering the box lets start-up finish: the loading screen goes, the data folder is
            // set and all three databases open.
            findForm<QuadroMessaggi>()->Click(101);
        })
        .run();
    EXPECT_EQ(findForm<BaseVuoto>(), nullptr);
    EXPECT_EQ(S.DataFolder, root() + "/Dati");
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_TRUE(S.ConfigDatabase && S.ConfigDatabase->isOpen());
    EXPECT_TRUE(S.DrawingsDatabase && S.DrawingsDatabase->isOpen());
    EXPECT_TRUE(S.ObjectsDatabase && S.ObjectsDatabase->isOpen());
}

TEST_F(FrameGuardsTest, TheFailureExitBeepsWithTheArrowPointer) {
    startAnotherRun();
    // Without the configuration database start-up fails with code 20 in section 164.
    QFile::remove(root() + "/Sistema/Configurazione.vdb");
    script()
        .call([] {
            setMousePointer(MousePointer::Hourglass);
            Main();
        })
        .run();
    EXPECT_TRUE(ended_);
    // The failure exit beeps once and puts the pointer back from the hourglass to the arrow.
    EXPECT_EQ(beepCount(), 1);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
    EXPECT_EQ(S.StartupFailureCode, 20);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.endsWith(QString(QChar(13)) + QChar(13) +
                                                 "Codice Errore: «20»  -  Sezione Errore: «164»"));
}
