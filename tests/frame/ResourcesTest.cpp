// The pictures that the frame shows, each one there to be drawn.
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

// Adds nothing to AppFixture; the fixture supplies the application that the picture rendering
// needs.
class ResourcesTest : public velpo::test::AppFixture {};

TEST_F(ResourcesTest, EveryPictureOfTheFrameIsThere) {
    initResources();
    initResources();  // a second call changes nothing
    // Each path is rendered at 64 by 64 pixels. A null image means the resource cannot be drawn,
    // and the failure message names the path.
    for (const char* path : {":/pictures/menu-draw.svg", ":/pictures/menu-folders.svg", ":/pictures/menu-info.svg",
                             ":/pictures/menu-settings.svg", ":/pictures/menu-exit.svg", ":/pictures/title-velpo.svg",
                             ":/pictures/title-velpo-2.svg", ":/pictures/hourglass.svg", ":/pictures/settings-save.svg",
                             ":/pictures/settings-close.svg", ":/pictures/info-close.svg",
                             ":/pictures/progress-cancel.svg"})
        EXPECT_FALSE(renderPicture(QString::fromLatin1(path), QSize(64, 64)).isNull()) << path;
}
