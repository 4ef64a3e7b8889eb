#pragma once
// A fresh installation and a clean program state for each test: its own installation root,
// the test clock, a 1024 x 768 screen at 96 dpi, and the system message box and the end of the
// program recorded instead of acted on (a test may ask for the real system message box).
#include "drawing/ToolDialogs.h"
#include "frame/DialogRegistry.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/System.h"
#include "support/Script.h"
#include "support/TempRoot.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace velpo::test {

// The loaded form of a kind, or nullptr.
template <class T>
T* findForm() {
    for (Form* f : Form::loadedForms())
        if (auto* t = qobject_cast<T*>(f); t && !t->isUnloaded()) return t;
    return nullptr;
}

// A control's place in the picture of its whole window, caption bar and border included.
inline QRect placeInWindow(const QWidget* control) {
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// The window's picture shows `title` on its caption bar: the title strip holds exactly what a
// caption with that text looks like, and the text is not blank.
::testing::AssertionResult captionShows(const QImage& windowPicture, const Form* form, const QString& title);
// The same for a title strip at `strip` in the picture of a window that is not one of ours.
::testing::AssertionResult captionShows(const QImage& windowPicture, const QRect& strip, const QString& title);
// The window's caption bar, in its picture, holds `part` drawn whole in the caption's letters
// (anywhere along the strip, wherever the caption was shortened).
::testing::AssertionResult captionHoldsWhole(const QImage& windowPicture, const Form* form, const QString& part);

class AppFixture : public ::testing::Test {
public:
    // The switches as a test sets them: each one given is set, each one left out stays as it
    // is. The operating mode; the select switch (1 Enter, 2 Space), with the scan switch on the
    // other key unless given; the scan inversion mode; the scan latency in ms. The tests set
    // these settings only here.
    struct Switches {
        std::optional<int> mode{}, select{}, scan{}, inversion{}, latencyMs{};
    };
    static void useSwitches(const Switches& s);
    // The switches the tests work with: scan latency 1000 ms, Enter selects, Space scans,
    // inversion mode 1.
    static void useTestSwitches() { useSwitches({.select = 1, .inversion = 1, .latencyMs = 1000}); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the drawing environment, as Disegno does, in the current operating mode.
    void openEnvironment();
    // From here on the real system message box shows each message, and waits for its OK like
    // a user's; the messages are still recorded.
    void useRealSystemMessageBox() { setSystemMessageHook(nullptr); }
    // Installs Velpo into the test's root.
    void install();
    // Clears what the last run of the program left (its windows, state, end and messages), for
    // the next run in the same test.
    void startAnotherRun();
    // Opens the databases and reads the configuration as start-up does, without windows.
    void openDatabases();
    // Installs, opens the databases and makes the system drawing folder the active one.
    void installWithTheGeneralFolderActive();
    // Installs, opens the databases and sets the test switches.
    void installWithTestSwitches();
    // Writes one setting into the stored configuration record.
    void storeConfig(const char* column, int value);
    int storedConfig(const char* column);
    void setScreen(int widthPx, int heightPx, int twipsPerPixel) {
        screen_ = {widthPx * twipsPerPixel, heightPx * twipsPerPixel, twipsPerPixel, twipsPerPixel};
        setScreenMetricsOverride(&screen_);
    }
    QString root() const { return dir_.qpath(); }
    Script script() { return Script(clock_); }

    // Renders a window into a PNG under the test output folder, for people to look at.
    QImage snapshot(QWidget* w, const QString& name);

    TempDir dir_;
    // The dialog registries as the program set them; a test may replace entries with fakes.
    ToolDialogs savedTools_;
    FrameDialogs savedFrame_;
    TestClock clock_{5000};
    std::vector<SystemMessage> systemMessages_;
    bool ended_ = false;
    ScreenMetrics screen_{1024 * 15, 768 * 15, 15, 15};
};

}  // namespace velpo::test
