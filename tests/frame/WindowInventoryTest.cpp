// The frame's windows control by control, each in the states a user meets it in: every place,
// text, font, colour, picture and mark, held against the inventories kept in tests/golden.
#include "frame/MenuGenerale.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

using namespace velpo;
using velpo::test::matchesGolden;

class FrameWindowInventoryTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.ScanLatencyMs = 1000;
        S.SelectKey = 1;
        S.ScanKey = 2;
        S.ScanInversionMode = 1;
    }
};

TEST_F(FrameWindowInventoryTest, TheMainMenuInEachModeAndAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        S.OperatingMode = std::int16_t(mode);
        auto* m = static_cast<MenuGenerale*>(openMainMenu());
        m->showFullScreenFixed();
        auto s = script();
        for (int step = 0; step < 5; ++step) {
            s.call([m, mode, step] {
                EXPECT_TRUE(matchesGolden(m, QStringLiteral("frame/main-menu-mode%1-%2").arg(mode).arg(step)));
            });
            s.key(mode <= 2 ? Qt::Key_Space : Qt::Key_Right);
            s.advance(1000);
        }
        s.run();
        startAnotherRun();
        openDatabases();
    }
}
