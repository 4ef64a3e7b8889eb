// The caption that the tool dialogs write: the command of the window in front, and nothing
// once the program has ended.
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

namespace {
// A tool dialog that closes when told.
class ToolProbe : public Form {
public:
    // Gives each probe a fixed client area so it can be shown modally; it has no behaviour of its
    // own, and the tests close it with unload().
    ToolProbe() { setClientSizeTwips(1500, 1500); }
};
}  // namespace

class ToolCaptionTest : public velpo::test::AppFixture {};

TEST_F(ToolCaptionTest, TheCaptionNamesTheCommandOfTheWindowInFront) {
    std::vector<QString> shown;
    setToolCommandDescriptionHandler(nullptr);
    showToolCommandDescription("nessuno");  // no environment: nothing happens
    // The second function supplies the environment's own command, which the test expects to be
    // written once the last tool dialog has closed.
    setToolCommandDescriptionHandler([&](const QString& d) { shown.push_back(d); }, [] { return QString("Ambiente"); });
    showToolCommandDescription("Primitiva Linea");
    EXPECT_EQ(shown, std::vector<QString>{"Primitiva Linea"});
    shown.clear();
    auto* outer = new ToolProbe;
    auto* inner = new ToolProbe;
    script()
        .call([&] { showCaptionToolModal(*outer, [] { return QString("Esterno"); }); })
        .call([&] { showCaptionToolModal(*inner, [] { return QString("Interno"); }); })
        .call([&] {
            // Opening dialogs writes nothing; only closing one writes the command of the window
            // then in front.
            EXPECT_TRUE(shown.empty());
            inner->unload();
        })
        .call([&] {
            // Closing the inner dialog leaves the outer one in front, so its command is written.
            EXPECT_EQ(shown, std::vector<QString>{"Esterno"});
            outer->unload();
        })
        .run();
    // With no tool dialog left, the environment's command follows, giving two entries in this
    // order.
    EXPECT_EQ(shown, (std::vector<QString>{"Esterno", "Ambiente"}));
    // Without an environment's own command the caption keeps what it shows.
    shown.clear();
    // Registered without an environment function, so closing the only dialog has nothing to write.
    setToolCommandDescriptionHandler([&](const QString& d) { shown.push_back(d); });
    auto* alone = new ToolProbe;
    script().call([&] { showCaptionToolModal(*alone, [] { return QString("Solo"); }); }).call([&] { alone->unload(); }).run();
    EXPECT_TRUE(shown.empty());
    // Clears the handler so that later tests start without one.
    setToolCommandDescriptionHandler(nullptr);
}

TEST_F(ToolCaptionTest, AToolDialogOpenWhenTheProgramEndsNamesNothingAfterwards) {
    std::vector<QString> shown;
    setToolCommandDescriptionHandler([&](const QString& d) { shown.push_back(d); }, [] { return QString("Ambiente"); });
    auto* first = new ToolProbe;
    script()
        .call([&] { showCaptionToolModal(*first, [] { return QString("Primo"); }); })
        .call([] { endProgram(); })
        .run();
    EXPECT_TRUE(ended_);
    // Ending the program while a dialog is open writes no caption at all.
    EXPECT_TRUE(shown.empty());
    // Both the program's ending state and the fixture's flag are cleared so the next run starts
    // fresh; the handler stays registered.
    resetProgramEnding();
    ended_ = false;
    auto* second = new ToolProbe;
    script()
        .call([&] { showCaptionToolModal(*second, [] { return QString("Secondo"); }); })
        .call([&] { second->unload(); })
        .run();
    // After the reset, closing a single dialog writes the environment's command again.
    EXPECT_EQ(shown, std::vector<QString>{"Ambiente"});
    setToolCommandDescriptionHandler(nullptr);
}
