// Start-up's screen check at and beside its limits, and the screen warning as it is shown: its
// kind, first answer, sound, pointer and the settings it scans with.
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/System.h"
#include "support/AppFixture.h"

using namespace velpo;
using velpo::test::findForm;

// Uses the application fixture unchanged; each test reaches the shared state S and the fixture's
// screen, script and installation helpers.
class StartupTablesTest : public velpo::test::AppFixture {};

TEST_F(StartupTablesTest, TheScreenCheckAtAndBesideItsLimits) {
    // Set first because screenAccepted is called here without a start-up to set them.
    S.MinScreenWidthPx = 1024;
    S.MinScreenHeightPx = 768;
    struct Case {
        int widthTwips, heightTwips, tppX, tppY;
        bool ok;
    };
    // Both axes must be exactly 15 twips per pixel and each size must round to at least 1024 x
    // 768. For example, 1023 * 15 + 8 = 15353 twips is 1023.53 px, rounded to 1024 and accepted,
    // while + 7 gives 1023.47, rounded to 1023 and refused. Zero twips per pixel is refused too.
    const Case cases[] = {
        {1024 * 15, 768 * 15, 15, 15, true},      {1023 * 15, 768 * 15, 15, 15, false},
        {1024 * 15, 767 * 15, 15, 15, false},     {1025 * 15, 769 * 15, 15, 15, true},
        {1024 * 15, 768 * 15, 15, 12, false},     {1024 * 15, 768 * 15, 12, 15, false},
        {1024 * 14, 768 * 14, 14, 14, false},     {1024 * 16, 768 * 16, 16, 16, false},
        {1024 * 15, 768 * 15, 15, 16, false},     {1024 * 15, 768 * 15, 14, 15, false},
        {1023 * 15 + 8, 768 * 15, 15, 15, true},  // 1023.53 pixels: the nearest is 1024
        {1023 * 15 + 7, 768 * 15, 15, 15, false},  // 1023.47: 1023
        {1024 * 15, 767 * 15 + 8, 15, 15, true},  {1024 * 15, 767 * 15 + 7, 15, 15, false},
        {0, 0, 0, 0, false},                      {1024 * 15, 768 * 15, 0, 15, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenAccepted(c.widthTwips, c.heightTwips, c.tppX, c.tppY), c.ok)
            << c.widthTwips << " x " << c.heightTwips << " at " << c.tppX << "/" << c.tppY;
}

TEST_F(StartupTablesTest, StartUpWarnsOnEveryScreenTheCheckRefuses) {
    struct Case {
        int w, h, tpp;
        bool warns;
    };
    const Case cases[] = {{1024, 768, 15, false}, {1280, 1024, 15, false}, {1023, 768, 15, true},
                          {1024, 767, 15, true},  {1024, 768, 14, true},   {1024, 768, 16, true}};
    // One installation serves every case, and each case then begins as another run of it.
    install();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.tpp);
        startAnotherRun();
        setScreen(c.w, c.h, c.tpp);
        bool warned = false;
        script()
            .call([] { Main(); })
            .call([&] {
                // This step runs while the warning, if one was raised, waits for an answer; button
                // 101 is OK and lets start-up reach the main menu.
                warned = findForm<QuadroMessaggi>() != nullptr;
                if (warned) findForm<QuadroMessaggi>()->Click(101);  // OK: go on
            })
            .run();
        EXPECT_EQ(warned, c.warns);
        // Whatever the screen, start-up ends on the main menu with the minimums it set and section
        // 194.
        EXPECT_FALSE(ended_);
        EXPECT_TRUE(findForm<MenuGenerale>());
        EXPECT_EQ(S.MinScreenWidthPx, 1024);
        EXPECT_EQ(S.MinScreenHeightPx, 768);
        EXPECT_EQ(S.ErrorSection, 194);
    }
}

TEST_F(StartupTablesTest, TheWarningScansWithTheDefaultsAndTheStoredSettingsComeAfter) {
    install();
    // The stored values differ from every default, so the settings the box scans with show which
    // set was in force.
    storeConfig("ModalitàFunzionamento", 3);
    storeConfig("TastoScelta", 2);
    storeConfig("TastoScansione", 1);
    storeConfig("TipoInversioneScansione", 2);
    storeConfig("TempoLatenzaScansione", 700);
    setScreen(800, 600, 15);
    int beeps = 0;
    script()
        .call([&] {
            beeps = beepCount();
            // The pointer is made an hourglass first, to show that the waiting box puts back the
            // default one.
            setMousePointer(MousePointer::Hourglass);
            Main();
        })
        .call([&] {
            auto* box = findForm<QuadroMessaggi>();
            ASSERT_TRUE(box);
            // The warning is entry 5 of the message table, shown as kind 2 with button 1 as the
            // default.
            EXPECT_EQ(S.MessageText, S.MessageTable[5]);
            EXPECT_EQ(S.MessageText, screenWarningText());
            EXPECT_EQ(S.MessageKind, 2);
            EXPECT_EQ(S.MessageDefaultButton, 1);
            EXPECT_EQ(S.ErrorSection, 160);
            EXPECT_EQ(S.StartingUp, 1);
            EXPECT_EQ(mousePointer(), MousePointer::Default);
            EXPECT_EQ(beepCount(), beeps + 2);  // start-up's own and the box's
            EXPECT_EQ(S.OperatingMode, 1);
            EXPECT_EQ(S.SelectKey, 1);
            EXPECT_EQ(S.ScanKey, 2);
            EXPECT_EQ(S.ScanInversionMode, 1);
            EXPECT_EQ(S.ScanLatencyMs, 1500);
            // Scanning starts on 101 and reaches 103 exactly when 1500 ms have passed, not after
            // 1499; another 1500 ms bring it back to OK for enter.
            EXPECT_EQ(box->scanState().ScanPosition, 101);
        })
        .advance(1499)
        .call([] { EXPECT_EQ(findForm<QuadroMessaggi>()->scanState().ScanPosition, 101); })
        .advance(1)
        .call([] { EXPECT_EQ(findForm<QuadroMessaggi>()->scanState().ScanPosition, 103); })
        .advance(1500)
        .enter()  // OK
        .run();
    EXPECT_FALSE(ended_);
    ASSERT_TRUE(findForm<MenuGenerale>());
    // The stored settings are read into S only after OK, and StartingUp returns to 0.
    EXPECT_EQ(S.OperatingMode, 3);
    EXPECT_EQ(S.SelectKey, 2);
    EXPECT_EQ(S.ScanKey, 1);
    EXPECT_EQ(S.ScanInversionMode, 2);
    EXPECT_EQ(S.ScanLatencyMs, 700);
    EXPECT_EQ(S.StartingUp, 0);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
}
