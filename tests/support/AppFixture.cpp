/*
 * Sets up and tears down each test and provides the helpers tests call in between. SetUp saves the
 * dialog registries and points VELPO_ROOT at the test's temporary root. It also resets program
 * state and installs the test clock, screen metrics and recording hooks; TearDown undoes each of
 * these and restores the registries. The installation, database and configuration helpers work on
 * files under that root. The caption checks compare a window picture, pixel by pixel, with what
 * Form draws for a caption.
 */
#include "support/AppFixture.h"

#include "archive/Installer.h"
#include "archive/Schema.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/ConfigStorage.h"
#include "frame/Installation.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Form.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace velpo::test {

// Saved first, so TearDown can restore the registries even when a test replaced entries with
// fakes.
void AppFixture::SetUp() {
    savedTools_ = toolDialogs();
    savedFrame_ = frameDialogs();
    qputenv("VELPO_ROOT", dir_.qpath().toUtf8());
    resetProgramState();
    resetProgramEnding();
    resetBeepCount();
    setClock(&clock_);
    setScreenMetricsOverride(&screen_);
    // The observer records each message, and the empty hook stands in for the real message box, so
    // no test waits on one until useRealSystemMessageBox clears it.
    setSystemMessageObserver([this](const SystemMessage& m) { systemMessages_.push_back(m); });
    setSystemMessageHook([](const SystemMessage&) {});
    // Ending the program only records ended_ and unloads the forms; the test process carries on.
    setProgramEndHandler([this] {
        ended_ = true;
        Form::unloadAll();
    });
}

void AppFixture::TearDown() {
    Form::unloadAll();
    // Delivers pending deferred deletions, so no object queued with deleteLater outlives the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseSingleInstance();
    resetProgramState();
    resetProgramEnding();
    setClock(nullptr);
    setScreenMetricsOverride(nullptr);
    setSystemMessageHook(nullptr);
    setSystemMessageObserver(nullptr);
    setProgramEndHandler(nullptr);
    qunsetenv("VELPO_ROOT");
    // Whatever fakes the test registered, the program's own windows come back.
    toolDialogs() = savedTools_;
    frameDialogs() = savedFrame_;
    registerWindows();
}

void AppFixture::openEnvironment() {
    script()
        .call([] {
            auto* w = new AmbienteDisegno;
            w->AttivaAmbienteDisegno();
            w->showFullScreenFixed();
        })
        .run();
}

void AppFixture::startAnotherRun() {
    // Unlike TearDown, this keeps the clock, screen, hooks, VELPO_ROOT and the installed files for
    // the next run.
    Form::unloadAll();
    releaseSingleInstance();
    resetProgramState();
    resetProgramEnding();
    systemMessages_.clear();
    ended_ = false;
}

void AppFixture::install() { ASSERT_TRUE(installVelpo(root())); }

void AppFixture::installWithTheGeneralFolderActive() {
    install();
    openDatabases();
    S.ActiveFolderCode = 1;
    S.ActiveFolderName = systemDrawingFolderName();
}

void AppFixture::useSwitches(const Switches& s) {
    if (s.mode) S.OperatingMode = std::int16_t(*s.mode);
    if (s.select) S.SelectKey = std::int16_t(*s.select);
    if (s.scan) S.ScanKey = std::int16_t(*s.scan);
    else if (s.select) S.ScanKey = std::int16_t(3 - *s.select);
    if (s.inversion) S.ScanInversionMode = std::int16_t(*s.inversion);
    if (s.latencyMs) S.ScanLatencyMs = *s.latencyMs;
}

void AppFixture::installWithTestSwitches() {
    install();
    openDatabases();
    useTestSwitches();
}

void AppFixture::openDatabases() {
    SetFolderSettings(root());
    SetDatabaseFileSettings(root());
    // Both drives become the root, and DataFolder gets the root put in front. The drawings and
    // objects databases then open under it, while the configuration database opens under root plus
    // SystemFolder.
    S.SystemDrive = S.DataDrive = root();
    S.DataFolder = root() + S.DataFolder;
    S.ConfigDatabase = Database::open(root() + S.SystemFolder + "/" + S.ConfigDatabaseFile, S.DatabasePassword);
    S.DrawingsDatabase = Database::open(S.DataFolder + "/" + S.DrawingsDatabaseFile, S.DatabasePassword);
    S.ObjectsDatabase = Database::open(S.DataFolder + "/" + S.ObjectsDatabaseFile, S.DatabasePassword);
    ReadGeneralConfiguration();
}

void AppFixture::storeConfig(const char* column, int value) {
    // File name and password come from the installation itself on a connection of its own, so this
    // works without openDatabases.
    const InstallationSettings s = readInstallationSettings(root());
    auto db = Database::open(root() + QString::fromUtf8(SystemFolderName) + "/" + s.configDatabaseFile, s.password);
    // With no WHERE clause every row gets the value; the column name goes into the SQL quoted, and
    // the value is bound as a parameter.
    db->exec(QStringLiteral("UPDATE ConfigurazioniGenerali SET \"%1\" = ?").arg(QString::fromUtf8(column)), {value});
}

int AppFixture::storedConfig(const char* column) {
    const InstallationSettings s = readInstallationSettings(root());
    auto db = Database::open(root() + QString::fromUtf8(SystemFolderName) + "/" + s.configDatabaseFile, s.password);
    // A value that is not a number reads as 0 through toInt.
    return db->scalar(QStringLiteral("SELECT \"%1\" FROM ConfigurazioniGenerali").arg(QString::fromUtf8(column))).toInt();
}

::testing::AssertionResult captionShows(const QImage& picture, const Form* form, const QString& title) {
    const QRect strip = form->captionRect();
    // A form without a caption bar fails at once rather than comparing an empty strip.
    if (strip.isEmpty()) return ::testing::AssertionFailure() << "the window has no caption bar";
    return captionShows(picture, strip, title);
}

::testing::AssertionResult captionShows(const QImage& picture, const QRect& strip, const QString& title) {
    const QImage drawn = picture.copy(strip).convertToFormat(QImage::Format_RGB32);
    const QImage expected = Form::captionImage(title, strip.size()).convertToFormat(QImage::Format_RGB32);
    int white = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb c = drawn.pixel(x, y);
            if (c != expected.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "the caption differs from \"" << title.toStdString() << "\" at " << x << ", " << y;
            // Besides matching, each pixel must be white text or the navy background; any other
            // colour, such as a smoothed letter edge, fails.
            if (c == qRgb(255, 255, 255)) ++white;
            else if (c != qRgb(0, 0, 128))
                return ::testing::AssertionFailure() << "the caption has a colour of its own at " << x << ", " << y;
        }
    // A strip of pure background would match a blank title, so at least one white pixel is
    // required.
    if (white == 0) return ::testing::AssertionFailure() << "the caption shows no text";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult captionHoldsWhole(const QImage& picture, const Form* form, const QString& part) {
    const QImage strip = picture.copy(form->captionRect()).convertToFormat(QImage::Format_RGB32);
    // The part alone, white on the caption's blue, cut to its letters.
    const QFont font = classicFont(QStringLiteral("Arial"), 9, true);
    // Eight pixels wider than the text's advance, so the part fits after the 2-pixel left inset.
    QImage alone(QFontMetrics(font).horizontalAdvance(part) + 8, strip.height(), QImage::Format_RGB32);
    alone.fill(qRgb(0, 0, 128));
    {
        QPainter p(&alone);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(alone.rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, part);
    }
    // Bounding box of the white pixels: letters spanning x 3..40 and y 4..14 give a 38 x 11
    // pattern, and the navy inside that box must match too.
    QRect letters;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if (alone.pixel(x, y) == qRgb(255, 255, 255)) letters |= QRect(x, y, 1, 1);
    // An empty part, or one of spaces only, draws no white pixel.
    if (letters.isEmpty()) return ::testing::AssertionFailure() << "nothing to look for";
    const QImage wanted = alone.copy(letters);
    // Every offset is tried, so the part may sit anywhere in the strip; the first exact match
    // succeeds.
    for (int top = 0; top + wanted.height() <= strip.height(); ++top)
        for (int left = 0; left + wanted.width() <= strip.width(); ++left) {
            bool same = true;
            for (int y = 0; y < wanted.height() && same; ++y) {
                const QRgb* a = reinterpret_cast<const QRgb*>(strip.constScanLine(top + y)) + left;
                const QRgb* b = reinterpret_cast<const QRgb*>(wanted.constScanLine(y));
                for (int x = 0; x < wanted.width() && same; ++x) same = a[x] == b[x];
            }
            if (same) return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << "the caption does not show \"" << part.toStdString() << "\" whole";
}

QImage AppFixture::snapshot(QWidget* w, const QString& name) {
    QImage img = w->grab().toImage();
    // The result of save is not checked; the picture is returned either way.
    img.save(QString::fromStdString((outputDir() / (name.toStdString() + ".png")).string()));
    return img;
}

}  // namespace velpo::test
