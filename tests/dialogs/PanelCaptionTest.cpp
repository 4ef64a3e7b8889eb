// One rule for the panels that have no caption bar of their own (the direction chooser, the flip
// chooser, the font panel and the settings panel), held over all of them in one table: while
// one is open, the drawing environment's caption and information label name the panel's
// highlighted button; once it closes they name the environment's own command again.
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroUndo.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/Selection.h"
#include "drawing/ToolDialogs.h"
#include "archive/ChoiceLists.h"
#include "frame/ScreenSwitch.h"
#include "drawing/UndoSnapshots.h"
#include "frame/State.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/System.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

using namespace velpo;
using velpo::test::findForm;
using velpo::test::twoPoint;

namespace {

AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

}  // namespace

class PanelCaptionTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        registerWindows();
        installWithTestSwitches();
    }
};

// In every tool dialog and every mode: the mode's own switches move the highlight (the scan
// switch of mode 2 turns the automatic scan back, the arrows of mode 4 go both ways), and every

// While a panel without a caption bar of its own is open, the environment's caption and its
// information label name the panel's highlighted button, at each button of its ring; once the
// panel closes they name the environment's own highlighted command again.
TEST_F(PanelCaptionTest, TheEnvironmentsCaptionNamesThePanelsHighlightedButton) {
    struct Panel {
        const char* name;
        std::function<void()> open;
        int first, last;
        std::function<QString(int)> description;
    };
    const Panel panels[] = {
        {"direction", [] { toolDialogs().chooseDirection(); }, 101, 105, &QuadroSceltaDirezione::description},
        {"flip", [] { ChooseFlip(); }, 101, 105, &QuadroSceltaRibaltamenti::description},
        {"font", [] { ShowFontSettings(3000, 2000); }, 101, 105, &QuadroSettaggiFont::description},
        {"settings", [] { env()->TastoDisegno_Click(124); }, 134, 146, &QuadroSettaggi::description},
    };
    for (int mode : {1, 3}) {
        for (const Panel& p : panels) {
            SCOPED_TRACE(testing::Message() << p.name << " in mode " << mode);
            startAnotherRun();
            openDatabases();
            useTestSwitches();
            S.OperatingMode = i16(mode);
            openEnvironment();
            ASSERT_TRUE(env());
            env()->StopScanning();
            env()->scanState().ScanPosition = 124;
            env()->HighlightCurrentButton();
            const QString before = env()->windowTitle();
            const QString infoBefore = env()->infoLabel()->text();
            ASSERT_TRUE(before.endsWith(QStringLiteral("»")));
            auto s = script();
            s.call(p.open);
            for (int b = p.first; b <= p.last; ++b) {
                s.call([&p, b] {
                    const QString d = p.description(b);
                    ASSERT_FALSE(d.isEmpty());
                    EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « " + d + " »");
                    EXPECT_EQ(env()->infoLabel()->text(), d);
                });
                if (mode == 1) s.advance(1000);
                else s.space();
            }
            s.call([] { qobject_cast<ScanningWindow*>(Form::topForm())->StopScanning(); });
            s.call([&p] {
                auto* w = qobject_cast<ScanningWindow*>(Form::topForm());
                ASSERT_TRUE(w);
                EXPECT_EQ(w->scanState().ScanPosition, p.first);
                w->Click(p.last == 146 ? QuadroSettaggi::CloseButton : 105);
            });
            s.call([&, before, infoBefore] {
                EXPECT_EQ(Form::topForm(), env());
                // The settings panel leaves the environment's caption under the program's name.
                EXPECT_EQ(env()->windowTitle(), (p.last == 146 ? QStringLiteral("Programma ") : QString()) + before);
                EXPECT_EQ(env()->infoLabel()->text(), infoBefore);
            });
            s.run();
        }
    }
}
