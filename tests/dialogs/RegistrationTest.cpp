#include "archive/QuadroMostraLista.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroUndo.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"
#include "frame/DialogRegistry.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "support/AppFixture.h"

using namespace velpo;
using velpo::test::findForm;

namespace {

// The commands that other modules give the drawing environment.
const int Commands[] = {115, 116, 119, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132};

}  // namespace

class RegistrationTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        useSwitches({.mode = 3, .select = 1, .latencyMs = 1000});
    }
};

TEST_F(RegistrationTest, EveryWindowThatALowerLayerOpensIsRegistered) {
    // Stand-ins everywhere, then the program's own registration.
    std::vector<int> standInsRun;
    // Nulling the hooks first lets the ASSERT_TRUE checks below show that registerWindows filled
    // them, not the fixture.
    toolDialogs().chooseDirection = nullptr;
    toolDialogs().showUndoTimeline = nullptr;
    frameDialogs().showTextWriter = nullptr;
    registerListChooser(nullptr);
    registerScreen(ScreenKind::DrawingEnvironment, [&standInsRun]() -> Form* {
        standInsRun.push_back(0);
        return nullptr;
    });
    for (int c : Commands)
        AmbienteDisegno::registerCommandBlock(c, [&standInsRun, c](AmbienteDisegno&) { standInsRun.push_back(c); });
    registerWindows();

    ASSERT_TRUE(toolDialogs().chooseDirection);
    ASSERT_TRUE(toolDialogs().showUndoTimeline);
    ASSERT_TRUE(frameDialogs().showTextWriter);
    ASSERT_TRUE(screenAvailable(ScreenKind::DrawingEnvironment));

    // The environment as the screen switch opens it.
    script().call([] { switchScreen(nullptr, ScreenKind::DrawingEnvironment); }).run();
    AmbienteDisegno* env = AmbienteDisegno::instance();
    ASSERT_TRUE(env);
    EXPECT_EQ(findForm<AmbienteDisegno>(), env);

    // Each registered window opens as itself.
    {
        bool seen = false;
        auto s = script();
        s.call([] { toolDialogs().chooseDirection(); }).call([&] { seen = findForm<QuadroSceltaDirezione>() != nullptr; });
        s.allowModalAtEnd().run();
        EXPECT_TRUE(seen);
    }
    {
        bool seen = false;
        auto s = script();
        s.call([] { toolDialogs().showUndoTimeline(); }).call([&] { seen = findForm<QuadroUndo>() != nullptr; });
        s.allowModalAtEnd().run();
        EXPECT_TRUE(seen);
    }
    {
        bool seen = false;
        // An empty text with a 40-character limit; the writer is then closed by its own FnClose,
        // so this script needs no allowModalAtEnd.
        S.TextLineCount = 0;
        S.TextMaxLength = 40;
        auto s = script();
        s.call([] { frameDialogs().showTextWriter(); }).call([&] {
            seen = findForm<QuadroScriviTesto>() != nullptr;
            if (seen) findForm<QuadroScriviTesto>()->TastoFunzTesto_Click(QuadroScriviTesto::FnClose);
        });
        s.run();
        EXPECT_TRUE(seen);
    }
    {
        bool seen = false;
        S.ListKind = 8;
        auto s = script();
        s.call([] { EXPECT_TRUE(chooseFromList()); }).call([&] { seen = findForm<QuadroMostraLista>() != nullptr; });
        s.allowModalAtEnd().run();
        EXPECT_TRUE(seen);
    }
    // The settings panel is command 124.
    {
        bool seen = false;
        auto s = script();
        s.call([env] {
            env->StopScanning();
            // The scan is stopped and put on the command before the click, the same way the loop
            // below does it for each command.
            env->scanState().ScanPosition = 124;
            env->TastoDisegno_Click(124);
        });
        s.call([&] {
            seen = findForm<QuadroSettaggi>() != nullptr;
            if (seen) findForm<QuadroSettaggi>()->Click(QuadroSettaggi::CloseButton);
        });
        s.run();
        EXPECT_TRUE(seen);
    }
    // No stand-in was left in place: each command runs the program's own block (lists are
    // left at once from here on).
    registerListChooser([] { S.ChosenListItem.clear(); });
    for (int c : Commands) {
        SCOPED_TRACE(c);
        // Once a command has closed the environment, the later commands have nothing to click, so
        // the loop stops.
        if (!AmbienteDisegno::instance()) break;
        auto s = script();
        s.call([c] {
            AmbienteDisegno* e = AmbienteDisegno::instance();
            e->StopScanning();
            e->scanState().ScanPosition = i16(c);
            e->TastoDisegno_Click(c);
        });
        s.call([] {
            // A text writer that a command opened is left by its own close, so that command
            // finishes as it does for a user.
            if (auto* w = findForm<QuadroScriviTesto>()) w->TastoFunzTesto_Click(QuadroScriviTesto::FnClose);
        });
        s.allowModalAtEnd().run();
    }
    EXPECT_EQ(standInsRun, std::vector<int>{});
}
