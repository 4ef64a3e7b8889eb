// The factor the whole program is drawn at: fitted to the screen, or fixed by --scale or by the
// installation's settings file; what is refused and how the refusal reads; where the layout
// stands on the screen.
#include "platform/DisplayScale.h"
#include "platform/InstallationPaths.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace velpo;

namespace {

// The environment variables the factor touches, and the installation root, restored when the
// test ends; and the layouts no longer centred.
class SavedEnvironment {
public:
    // Records each variable as set or unset along with its value, because a variable set to an
    // empty value is not the same as one that is absent, and the tests check
    // qEnvironmentVariableIsSet.
    SavedEnvironment() {
        for (const char* n : {"QT_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCREEN_SCALE_FACTORS",
                              "QT_USE_PHYSICAL_DPI", "VELPO_ROOT", "QT_QPA_PLATFORM"})
            saved_.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    }
    // Puts back exactly what the constructor found: a variable that was absent is removed rather
    // than left empty, so one test's setup never carries into the next.
    ~SavedEnvironment() {
        for (const auto& s : saved_) {
            if (s.set) qputenv(s.name, s.value);
            else qunsetenv(s.name);
        }
        // prepareDisplayScale can turn centring on (a factor of 1.5 does), and that setting
        // outlives the environment, so it is switched off here as well.
        setLayoutCentred(false);
    }

private:
    // The name points at the string literals listed in the constructor, which last for the whole
    // program.
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

// The system folder is made first because opening a QFile for writing does not create missing
// directories. The ASSERT_TRUE returns from this helper only, not from the calling test.
void writeScaleSetting(const QString& root, const QString& text) {
    QDir().mkpath(root + QString::fromUtf8(SystemFolderName));
    QFile f(settingsFilePath(root));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The value is written unquoted, so "1,5" reaches the settings format as it would from a
    // hand-edited file.
    f.write("[Schermo]\nScala=" + text.toUtf8() + "\n");
}

}  // namespace

// The expected factor is the smaller of width/1024 and height/768, never less than 1. For 1920 x
// 1080 that is min(1.875, 1.40625) = 1.40625; for 1080 x 1920 it is min(1.0546875, 2.5); 800 x 600
// and 0 x 0 both rise to 1.
TEST(DisplayScaleTest, TheFactorIsTheLargestAtWhich1024By768FitsNeverBelowOne) {
    const struct {
        QSize screen;
        double factor;
    } cases[] = {
        {{1024, 768}, 1.0},      {{800, 600}, 1.0},        {{1366, 768}, 1.0},      {{1024, 1280}, 1.0},
        {{1280, 1024}, 1.25},    {{1920, 1080}, 1.40625},  {{2560, 1440}, 1.875},   {{3840, 2160}, 2.8125},
        {{1600, 1200}, 1.5625},  {{2048, 1536}, 2.0},      {{5120, 1440}, 1.875},   {{1080, 1920}, 1.0546875},
        {{0, 0}, 1.0},           {{7680, 4320}, 5.625},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(fittingDisplayScale(c.screen), c.factor) << c.screen.width() << " x " << c.screen.height();
}

TEST(DisplayScaleTest, ValuesAreAutoOrAPlainNumberWithinTheLimits) {
    const struct {
        const char* text;
        bool accepted, automatic;
        double factor;
    } cases[] = {
        {"auto", true, true, 1},  {"AUTO", true, true, 1}, {" Auto ", true, true, 1}, {"1", true, false, 1},
        {"2", true, false, 2},    {"1.5", true, false, 1.5}, {"1,5", true, false, 1.5}, {"2.8125", true, false, 2.8125},
        {" 3 ", true, false, 3},  {"0.5", true, false, 0.5}, {"10", true, false, 10},   {".75", true, false, 0.75},
        {"2.", true, false, 2},   {"", false, false, 0},    {"abc", false, false, 0},  {"0", false, false, 0},
        {"-1", false, false, 0},  {"-0", false, false, 0},  {"0.49", false, false, 0}, {"10.01", false, false, 0},
        {"1e3", false, false, 0}, {"1e0", false, false, 0}, {"nan", false, false, 0},  {"NaN", false, false, 0},
        {"inf", false, false, 0}, {"+2", false, false, 0},  {"1.5x", false, false, 0}, {"1 5", false, false, 0},
        {"100000000000000000000", false, false, 0},          {"0x2", false, false, 0},  {"1..5", false, false, 0},
        {"1,5,2", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A value other than empty shows that an accepted value leaves the error string untouched.
        QString error = QStringLiteral("untouched");
        const auto choice = parseDisplayScale(QString::fromUtf8(c.text), QStringLiteral("given with --scale"), &error);
        // ASSERT rather than EXPECT: a wrong verdict ends the test, and SCOPED_TRACE names the
        // text that caused it.
        ASSERT_EQ(choice.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(choice->automatic, c.automatic);
            if (!c.automatic) {
                EXPECT_DOUBLE_EQ(choice->factor, c.factor);
            }
            EXPECT_EQ(error, QStringLiteral("untouched"));
        } else {
            // The phrase passed in as the second argument is placed after the quoted text, so the
            // message says where the value came from.
            EXPECT_EQ(error, QStringLiteral("invalid scale \"%1\" given with --scale: use auto or a number from "
                                            "0.5 to 10")
                                 .arg(QString::fromUtf8(c.text)));
        }
    }
}

// The file holds "abc", which would be refused, so success with "1" proves the file is skipped
// when a command-line value is given.
TEST(DisplayScaleTest, ACommandLineValueWinsOverTheSettingsFileAndABadOneIsRefusedByName) {
    const SavedEnvironment env;
    test::TempDir dir;
    const QString root = dir.qpath() + QStringLiteral("/root");
    qputenv("VELPO_ROOT", root.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    writeScaleSetting(root, QStringLiteral("abc"));
    QString error;
    // The file's value is not read when the command line gives one.
    ASSERT_TRUE(prepareDisplayScale(QStringLiteral("1"), &error)) << error.toStdString();
    EXPECT_EQ(displayScale(), 1.0);
    EXPECT_FALSE(layoutCentred());
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) << "a factor of 1 leaves Qt as it is";
    // Without one, the file decides.
    EXPECT_FALSE(prepareDisplayScale(QString(), &error));
    // A value from the file is reported with the file's path and its group/key instead of "given
    // with --scale".
    EXPECT_EQ(error, QStringLiteral("invalid scale \"abc\" in %1 (key Schermo/Scala): use auto or a number from "
                                    "0.5 to 10")
                         .arg(settingsFilePath(root)));
    EXPECT_FALSE(prepareDisplayScale(QStringLiteral("0"), &error));
    EXPECT_EQ(error, QStringLiteral("invalid scale \"0\" given with --scale: use auto or a number from 0.5 to 10"));
}

// Screen factors and physical DPI are preset so the test can see that a fixed factor removes them.
TEST(DisplayScaleTest, ANumberIsHandedToQtAndCentresTheLayouts) {
    const SavedEnvironment env;
    test::TempDir dir;
    const QString root = dir.qpath() + QStringLiteral("/root");
    qputenv("VELPO_ROOT", root.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCREEN_SCALE_FACTORS", "3");
    qputenv("QT_USE_PHYSICAL_DPI", "1");
    // An Italian decimal comma in the file, which the file's format reads as a list.
    writeScaleSetting(root, QStringLiteral("1,5"));
    QString error;
    ASSERT_TRUE(prepareDisplayScale(QString(), &error)) << error.toStdString();
    // The file's "1,5" comes back as 1.5, the same result parseDisplayScale gives for the comma
    // form.
    EXPECT_EQ(displayScale(), 1.5);
    // Any accepted factor other than 1 turns centring on; the factor of 1 in the previous test
    // left it off.
    EXPECT_TRUE(layoutCentred());
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.5"));
    // The desktop's own scaling does not multiply it.
    EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), QByteArray("0"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_USE_PHYSICAL_DPI"));
    // A second call overwrites QT_SCALE_FACTOR, and 2.8125 is written in full with no rounding.
    ASSERT_TRUE(prepareDisplayScale(QStringLiteral("2.8125"), &error));
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray("2.8125"));
}

// The root names a folder that does not exist, so there is no settings file; with none of these
// platforms drawing on an X screen, automatic gives 1.
TEST(DisplayScaleTest, AutomaticWithoutAnXScreenOrWithoutASettingsFileDrawsAsLaidOut) {
    const SavedEnvironment env;
    test::TempDir dir;
    qputenv("VELPO_ROOT", (dir.qpath() + QStringLiteral("/none")).toUtf8());
    qunsetenv("QT_SCALE_FACTOR");
    for (const char* platform : {"offscreen", "wayland", "minimal"}) {
        SCOPED_TRACE(platform);
        qputenv("QT_QPA_PLATFORM", platform);
        QString error;
        for (const QString& requested : {QString(), QStringLiteral("auto")}) {
            ASSERT_TRUE(prepareDisplayScale(requested, &error));
            EXPECT_EQ(displayScale(), 1.0);
            EXPECT_FALSE(layoutCentred());
            EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
        }
    }
}

// Centring puts the leftover space half on each side, rounded down on the left and top. For 3840 x
// 2160 at 2.8125 the area is 1365 wide: 341 spare gives 170 on the left and 171 on the right. In
// the offset area, 100 + (1024 - 300) / 2 = 462 and 50 + (768 - 201) / 2 = 333.
TEST(DisplayScaleTest, TheLayoutStandsInTheMiddleOfTheScreenOnlyWhenCentred) {
    // The test screen is 1024 x 768: the layout fills it either way.
    setLayoutCentred(false);
    EXPECT_EQ(layoutArea(), QRect(0, 0, 1024, 768));
    setLayoutCentred(true);
    EXPECT_EQ(layoutArea(), QRect(0, 0, 1024, 768));
    setLayoutCentred(false);
    const struct {
        QRect area;
        QSize size;
        QPoint at;
    } cases[] = {
        {{0, 0, 1365, 768}, {1024, 768}, {170, 0}},     // 3840 x 2160 at 2.8125: the odd pixel to the right
        {{0, 0, 1024, 819}, {1024, 768}, {0, 25}},      // 1280 x 1024 at 1.25
        {{100, 50, 1024, 768}, {300, 201}, {462, 333}},  // within an area that does not start at 0
        {{0, 0, 1024, 768}, {1024, 768}, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(centredIn(c.area, c.size), c.at);
}

// The rule shown: the primary output is used if it is plugged in and has a non-empty size,
// otherwise the first output that is. With none of either, the result is nullopt, and
// fittingDisplayScale is then left with nothing to fit.
TEST(DisplayScaleTest, TheFactorFitsThePrimaryOutputWhenItIsLitElseTheFirstLitOne) {
    // A default QSize is invalid and empty, so it stands for an output with no mode.
    const QSize none;
    const struct {
        const char* what;
        std::vector<ScreenOutput> outputs;
        std::optional<QSize> fitted;
    } cases[] = {
        {"no output", {}, std::nullopt},
        {"one lit output", {{true, {1920, 1080}, false}}, QSize(1920, 1080)},
        {"one lit primary output", {{true, {1920, 1080}, true}}, QSize(1920, 1080)},
        {"the primary second of two", {{true, {1280, 1024}, false}, {true, {3840, 2160}, true}}, QSize(3840, 2160)},
        {"the primary first of two", {{true, {3840, 2160}, true}, {true, {1280, 1024}, false}}, QSize(3840, 2160)},
        {"the primary third of three",
         {{true, {1280, 1024}, false}, {true, {1024, 768}, false}, {true, {2560, 1440}, true}},
         QSize(2560, 1440)},
        {"no primary: the first lit",
         {{true, {1280, 1024}, false}, {true, {3840, 2160}, false}},
         QSize(1280, 1024)},
        {"the primary not lit: the first lit",
         {{true, none, true}, {true, {1600, 1200}, false}, {true, {1920, 1080}, false}},
         QSize(1600, 1200)},
        {"the primary unplugged: the first lit",
         {{false, {3840, 2160}, true}, {true, {1920, 1080}, false}},
         QSize(1920, 1080)},
        {"an unplugged output first", {{false, {3840, 2160}, false}, {true, {1920, 1080}, false}}, QSize(1920, 1080)},
        {"an unlit output first", {{true, none, false}, {true, {1280, 1024}, false}}, QSize(1280, 1024)},
        {"an empty mode counts as unlit", {{true, {0, 1080}, true}, {true, {1024, 768}, false}}, QSize(1024, 768)},
        {"none lit", {{true, none, true}, {false, none, false}}, std::nullopt},
        {"only unplugged ones", {{false, {1920, 1080}, false}, {false, {1024, 768}, true}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fittedOutputSize(c.outputs), c.fitted) << c.what;
}

// A named platform is returned unchanged, options included. An empty name with an X display gives
// "xcb". Both empty give an empty name, so Qt makes its own choice.
TEST(DisplayScaleTest, AnXDisplayIsDrawnOnThroughXUnlessAnotherPlatformIsNamed) {
    const struct {
        const char *named, *display;
        const char* chosen;
    } cases[] = {
        // A desktop that names an X display, whether or not it also names a Wayland one.
        {"", ":0", "xcb"},
        {"", ":1.0", "xcb"},
        {"", "localhost:10", "xcb"},
        // A platform named is kept as it is.
        {"wayland", ":0", "wayland"},
        {"xcb", ":0", "xcb"},
        {"offscreen", ":0", "offscreen"},
        {"offscreen", "", "offscreen"},
        {"wayland", "", "wayland"},
        {"xcb:nograb", ":0", "xcb:nograb"},
        // No X display: Qt's own choice (a Wayland display alone, or nothing).
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosenQtPlatform(c.named, c.display), QByteArray(c.chosen)) << "'" << c.named << "', '" << c.display << "'";
}
