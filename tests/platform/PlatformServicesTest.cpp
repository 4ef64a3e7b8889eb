// The small services under every window: error numbers and their texts, colours, twips, the end
// of the program and the report of an error no trap caught, files and folders, the single
// instance lock, the pointer, beeps, the screen, the slider, the test clock, the scan, and the
// scan's pace on the real clock.
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Colour.h"
#include "platform/Error.h"
#include "platform/ScanEngine.h"
#include "platform/Slider.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/TempRoot.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <set>
#include <system_error>
#include <typeinfo>
#include <vector>

using namespace velpo;

namespace {

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Runs f and gives the error it raised (number 0 when none).
template <class F>
std::pair<int, QString> errorOf(F f) {
    try {
        f();
    } catch (const VbError& e) {
        return {e.number(), e.description()};
    }
    return {0, {}};
}

QString strerr(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

}  // namespace

// ---- Errors

TEST(PlatformServicesTest, ErrorsClassicNumbers) {
    const std::pair<int, int> numbers[] = {
        {err::Overflow, 6},          {err::SubscriptOutOfRange, 9}, {err::TypeMismatch, 13},
        {err::FileNotFound, 53},     {err::FileAlreadyOpen, 55},    {err::DeviceIO, 57},
        {err::DiskFull, 61},         {err::TooManyFiles, 67},       {err::DeviceUnavailable, 68},
        {err::PermissionDenied, 70}, {err::DiskNotReady, 71},       {err::PathNotFound, 76},
        {err::InvalidPicture, 481},  {err::PrinterError, 482},      {err::NoCurrentRecord, 3021},
        {err::DatabaseNotOpened, 3024}, {err::NotADatabase, 3031},  {err::DatabaseError, 3146},
    };
    for (const auto& [constant, number] : numbers) EXPECT_EQ(constant, number);
}

TEST(PlatformServicesTest, ErrorsErrnoValuesMapOntoClassicNumbers) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70},  {EROFS, 70},  {ENOSPC, 61},
        {EDQUOT, 61}, {EMFILE, 67},  {ENFILE, 67}, {EIO, 57},    {ENXIO, 68},  {ENODEV, 68},
        {EINVAL, 57}, {EEXIST, 57},  {EISDIR, 57}, {EBUSY, 57},  {0, 57},      {ENOTEMPTY, 57},
    };
    for (const auto& [e, number] : cases) {
        SCOPED_TRACE(e);
        EXPECT_EQ(errorNumberForErrno(e), number);
        const auto [n, text] = errorOf([&] { raiseErrno(e, "Impossibile fare"); });
        EXPECT_EQ(n, number);
        EXPECT_EQ(text, "Impossibile fare: " + strerr(e));
    }
}

TEST(PlatformServicesTest, ErrorsFileSystemErrorsMapOntoClassicNumbers) {
    struct Case {
        std::error_code ec;
        int number;
    };
    const Case cases[] = {
        {std::make_error_code(std::errc::no_such_file_or_directory), 53},
        {std::error_code(ENOSPC, std::system_category()), 61},
        {std::error_code(EACCES, std::generic_category()), 70},
        {std::error_code(ENOTDIR, std::system_category()), 76},
        // Another category's value is no errno: an input/output error.
        {std::make_error_code(std::future_errc::no_state), 57},
        {std::error_code(ENOENT, std::future_category()), 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ec.message());
        const auto [n, text] = errorOf([&] { raiseFs(c.ec, "Copia"); });
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(text, "Copia: " + QString::fromStdString(c.ec.message()));
    }
    const auto [n, text] = errorOf([] { raise(71, "Disco non pronto"); });
    EXPECT_EQ(n, 71);
    EXPECT_EQ(text, "Disco non pronto");
    const VbError e(55, QString::fromUtf8("già aperto"));
    EXPECT_STREQ(e.what(), "già aperto");
}

// ---- Colours and twips

TEST(PlatformServicesTest, ColoursConversionsAndTheNamedColours) {
    EXPECT_EQ(vbRgb(1, 2, 3), 0x030201);
    EXPECT_EQ(vbRgb(255, 0, 0), 0x0000FF);
    EXPECT_EQ(vbRgb(0, 0, 255), 0xFF0000);
    EXPECT_EQ(toQColor(0x030201), QColor(1, 2, 3));
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x030201);
    EXPECT_EQ(toArgb32(0x030201), 0xFF010203u);
    EXPECT_EQ(toArgb32(0xFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(toArgb32(0), 0xFF000000u);
    EXPECT_EQ(fromArgb32(0xFF010203u), 0x030201);
    EXPECT_EQ(fromArgb32(0x00FFFFFFu), 0xFFFFFF);
    for (VbColour c : {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x808000, 0x123456, 0xFEDCBA})
        EXPECT_EQ(fromArgb32(toArgb32(c)), c) << c;
    const std::pair<VbColour, QColor> named[] = {
        {colours::Black, QColor(0, 0, 0)},       {colours::White, QColor(255, 255, 255)},
        {colours::Green, QColor(0, 255, 0)},     {colours::Blue, QColor(0, 0, 255)},
        {colours::Red, QColor(255, 0, 0)},       {colours::Magenta, QColor(255, 0, 255)},
        {colours::Yellow, QColor(255, 255, 0)},  {colours::Teal, QColor(0, 128, 128)},
        {colours::LightGrey, QColor(192, 192, 192)},
    };
    for (const auto& [c, q] : named) EXPECT_EQ(toQColor(c), q) << c;
}

TEST(PlatformServicesTest, TwipsFifteenTwipsToAPixelRoundedToTheNearest) {
    EXPECT_EQ(TwipsPerPixel, 15);
    const std::pair<double, int> cases[] = {{0, 0},   {7, 0},   {7.5, 1}, {8, 1},     {15, 1},   {22, 1},
                                            {22.5, 2}, {23, 2}, {30, 2},  {4755, 317}, {-7, 0}, {-8, -1}};
    for (const auto& [t, px] : cases) EXPECT_EQ(twipsToPx(t), px) << t;
    // A rectangle keeps its edges where they round to, so neighbours meet without a gap.
    EXPECT_EQ(twipsRect(15, 30, 150, 150), QRect(1, 2, 10, 10));
    EXPECT_EQ(twipsRect(7, 0, 15, 15), QRect(0, 0, 1, 1));
    EXPECT_EQ(twipsRect(8, 8, 15, 15), QRect(1, 1, 1, 1));
    EXPECT_EQ(twipsRect(100, 200, 1000, 500), QRect(7, 13, 66, 34));
}

// ---- The end of the program

namespace {
struct EndProbe {
    int ends = 0;
    std::vector<SystemMessage> messages;
    EndProbe() {
        resetProgramEnding();
        setProgramEndHandler([this] { ++ends; });
        setSystemMessageHook([this](const SystemMessage& m) { messages.push_back(m); });
    }
    ~EndProbe() {
        setProgramEndHandler(nullptr);
        setSystemMessageHook(nullptr);
        resetProgramEnding();
    }
};
}  // namespace

TEST(PlatformServicesTest, EndAnErrorNoTrapCaughtIsReportedAndEndsTheProgramAsAFailure) {
    struct Case {
        const char* name;
        std::function<void()> body;
        bool reported;
        QString text;
        int status;
    };
    const std::vector<Case> cases = {
        {"a classic error", [] { raise(53, "File non trovato: a.dat"); }, true,
         "Errore di run-time 53:\rFile non trovato: a.dat", 1},
        {"another number", [] { raise(3146, QString::fromUtf8("Errore è grave")); }, true,
         QString::fromUtf8("Errore di run-time 3146:\rErrore è grave"), 1},
        {"any other exception", [] { throw std::runtime_error("guasto"); }, true, "guasto", 1},
        {"the program's end", [] { endProgram(); }, false, "", 0},
        {"the program's end with a status", [] { endProgram(7); }, false, "", 7},
        {"an end asked twice keeps the first status", [] {
             try {
                 endProgram(3);
             } catch (const ProgramEnding&) {
             }
             endProgram(9);
         }, false, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndProbe probe;
        EXPECT_FALSE(programEnding());
        runEntryPoint(c.body);
        EXPECT_TRUE(programEnding());
        EXPECT_EQ(programExitStatus(), c.status);
        EXPECT_EQ(probe.ends, 1);
        ASSERT_EQ(probe.messages.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(probe.messages[0].icon, SystemIcon::Critical);
            EXPECT_EQ(probe.messages[0].title, "VELPO");
            EXPECT_EQ(probe.messages[0].text, c.text);
        }
        // Once ending, no entry point runs any more, and the end is not done again.
        bool ran = false;
        runEntryPoint([&] { ran = true; });
        EXPECT_FALSE(ran);
        EXPECT_EQ(probe.ends, 1);
    }
}

TEST(PlatformServicesTest, EndAnEntryPointThatEndsNormallyEndsNothing) {
    EndProbe probe;
    bool ran = false;
    runEntryPoint([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(programEnding());
    EXPECT_EQ(programExitStatus(), 0);
    EXPECT_EQ(probe.ends, 0);
    EXPECT_TRUE(probe.messages.empty());
    // A nested entry point that fails ends the program once; the outer one only unwinds.
    int outerAfter = 0;
    runEntryPoint([&] {
        runEntryPoint([] { raise(61, "Disco pieno"); });
        ++outerAfter;
    });
    EXPECT_EQ(outerAfter, 1);
    EXPECT_EQ(probe.ends, 1);
    EXPECT_EQ(probe.messages.size(), 1u);
    EXPECT_EQ(programExitStatus(), 1);
    EXPECT_EQ(FailureExitStatus, 1);
    // An outer entry point that the end unwinds (as a modal loop rethrows it) ends nothing again.
    resetProgramEnding();
    runEntryPoint([] {
        runEntryPoint([] { raise(61, "Disco pieno"); });
        throw ProgramEnding{};
    });
    EXPECT_EQ(probe.ends, 2);
    EXPECT_EQ(probe.messages.size(), 2u);
    // Forgetting the end lets entry points run again.
    resetProgramEnding();
    EXPECT_FALSE(programEnding());
    EXPECT_EQ(programExitStatus(), 0);
    runEntryPoint([&] { ran = false; });
    EXPECT_FALSE(ran);
}

// ---- Files and folders

TEST(PlatformServicesTest, FilesListsAreSortedWithoutRegardToCaseAndHoldOnlyTheirKind) {
    test::TempDir dir;
    const QString d = dir.qpath();
    for (const char* f : {"b.txt", "a.txt", "A.txt", "C", "_x", "10", "9"}) writeFile(d + "/" + f, "x");
    for (const char* s : {"sub", "Sub2", "aaa", "Zeta"}) ASSERT_TRUE(QDir(d).mkdir(s));
    ASSERT_EQ(::symlink("b.txt", QFile::encodeName(d + "/link").constData()), 0);
    ASSERT_EQ(::symlink("sub", QFile::encodeName(d + "/linkdir").constData()), 0);
    ASSERT_EQ(::symlink("missing", QFile::encodeName(d + "/dangling").constData()), 0);
    EXPECT_EQ(listFiles(d), (QStringList{"10", "9", "_x", "A.txt", "a.txt", "b.txt", "C", "link"}));
    EXPECT_EQ(listSubfolders(d), (QStringList{"aaa", "linkdir", "sub", "Sub2", "Zeta"}));
    EXPECT_EQ(listFiles(d + "/aaa"), QStringList{});
    EXPECT_EQ(listSubfolders(d + "/aaa"), QStringList{});

    struct Case {
        const char* name;
        QString path;
        bool file, folder;
    };
    const Case cases[] = {
        {"a file", d + "/a.txt", true, false},     {"a folder", d + "/sub", false, true},
        {"a link to a file", d + "/link", true, false}, {"a link to a folder", d + "/linkdir", false, true},
        {"a dangling link", d + "/dangling", false, false}, {"missing", d + "/none", false, false},
        {"no name", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileExists(c.path), c.file);
        EXPECT_EQ(folderExists(c.path), c.folder);
    }
    for (const QString& missing : {d + "/none", d + "/a.txt"}) {
        SCOPED_TRACE(missing.toStdString());
        for (auto list : {&listFiles, &listSubfolders}) {
            const auto [n, text] = errorOf([&] { list(missing); });
            EXPECT_EQ(n, 76);
            EXPECT_EQ(text, "Cartella non trovata: " + missing);
        }
    }
}

TEST(PlatformServicesTest, FilesWholeFilesAreWrittenAndReadWithTheirErrors) {
    test::TempDir dir;
    const QString d = dir.qpath();
    const QString f = d + "/data.bin";
    writeFileAtomically(f, "first");
    EXPECT_EQ(readWholeFile(f), "first");
    writeFileAtomically(f, QByteArray("second\0x", 8));
    EXPECT_EQ(readWholeFile(f), QByteArray("second\0x", 8));
    EXPECT_EQ(QDir(d).entryList(QDir::Files), QStringList{"data.bin"});  // nothing left aside
    EXPECT_EQ(readWholeFile(f, 8), QByteArray("second\0x", 8));

    struct Case {
        const char* name;
        std::function<void()> f;
        int number;
        QString text;
    };
    const std::vector<Case> cases = {
        {"a folder that is missing", [&] { writeFileAtomically(d + "/none/x.bin", "x"); }, 76,
         "Cartella non trovata: " + d + "/none"},
        {"a file that is missing", [&] { readWholeFile(d + "/none.bin"); }, 53, "File non trovato: " + d + "/none.bin"},
        {"a file a byte too large", [&] { readWholeFile(f, 7); }, 57, "File troppo grande: " + f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [n, text] = errorOf(c.f);
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(text, c.text);
    }
}

TEST(PlatformServicesTest, FilesOneInstanceHoldsTheLock) {
    test::TempDir dir;
    const QString lock = dir.qpath() + "/velpo.lock";
    {
        SingleInstance first(lock, "key-one");
        EXPECT_TRUE(first.acquired());
        EXPECT_TRUE(QFile::exists(lock));
        SingleInstance second(lock, "key-one");
        EXPECT_FALSE(second.acquired());
        // Another key does not matter while the file can be locked.
        SingleInstance third(lock, "key-two");
        EXPECT_FALSE(third.acquired());
    }
    // The lock goes with the instance; the file stays.
    EXPECT_TRUE(QFile::exists(lock));
    {
        SingleInstance again(lock, "key-one");
        EXPECT_TRUE(again.acquired());
    }
    // Where the file cannot be used, the key's file in the temporary folder is locked.
    const QString unusable = dir.qpath() + "/missing/velpo.lock";
    const QString key = "velpo-test-" + dir.qpath();
    const QString keyFile = QDir::tempPath() + "/velpo-" +
                            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16) + ".lock";
    QFile::remove(keyFile);
    SingleInstance a(unusable, key);
    EXPECT_TRUE(a.acquired());
    EXPECT_TRUE(QFile::exists(keyFile)) << keyFile.toStdString();
    SingleInstance b(dir.qpath() + "/also/missing.lock", key);
    EXPECT_FALSE(b.acquired());
    SingleInstance c(unusable, key + "-other");
    EXPECT_TRUE(c.acquired());
    // A folder in the lock file's place is unusable too.
    SingleInstance folder(dir.qpath(), key);
    EXPECT_FALSE(folder.acquired());
}

// ---- Pointer, beeps, messages, screen

TEST(PlatformServicesTest, SystemPointerBeepsMessagesAndScreen) {
    resetBeepCount();
    EXPECT_EQ(beepCount(), 0);
    beep();
    beep();
    EXPECT_EQ(beepCount(), 2);
    resetBeepCount();
    EXPECT_EQ(beepCount(), 0);

    struct Case {
        MousePointer pointer;
        bool overridden;
        Qt::CursorShape shape;
    };
    const Case cases[] = {{MousePointer::Hourglass, true, Qt::WaitCursor},
                          {MousePointer::Arrow, true, Qt::ArrowCursor},
                          {MousePointer::Hourglass, true, Qt::WaitCursor},
                          {MousePointer::Default, false, Qt::ArrowCursor}};
    for (const Case& c : cases) {
        setMousePointer(c.pointer);
        EXPECT_EQ(mousePointer(), c.pointer);
        const QCursor* over = QGuiApplication::overrideCursor();
        ASSERT_EQ(over != nullptr, c.overridden);
        if (over) {
            EXPECT_EQ(over->shape(), c.shape);
        }
    }

    std::vector<QString> seen, taken;
    setSystemMessageObserver([&](const SystemMessage& m) { seen.push_back(m.title + "|" + m.text); });
    setSystemMessageHook([&](const SystemMessage& m) { taken.push_back(m.title + "|" + m.text); });
    showSystemMessage({SystemIcon::Exclamation, "Titolo", "riga 1\rriga 2"});
    EXPECT_EQ(seen, std::vector<QString>{"Titolo|riga 1\rriga 2"});
    EXPECT_EQ(taken, seen);
    setSystemMessageObserver(nullptr);
    setSystemMessageHook(nullptr);

    const ScreenMetrics real = screenMetrics();
    EXPECT_EQ(real.twipsPerPixelX, 15);
    EXPECT_EQ(real.twipsPerPixelY, 15);
    EXPECT_EQ(real.widthTwips, 1024 * 15);
    EXPECT_EQ(real.heightTwips, 768 * 15);
    const ScreenMetrics small{9600, 7200, 12, 20};
    setScreenMetricsOverride(&small);
    const ScreenMetrics got = screenMetrics();
    EXPECT_EQ(got.widthTwips, 9600);
    EXPECT_EQ(got.heightTwips, 7200);
    EXPECT_EQ(got.twipsPerPixelX, 12);
    EXPECT_EQ(got.twipsPerPixelY, 20);
    setScreenMetricsOverride(nullptr);
    EXPECT_EQ(screenMetrics().widthTwips, 1024 * 15);
}

// ---- Slider

TEST(PlatformServicesTest, SliderRangeValueAndColumns) {
    Slider s;
    EXPECT_EQ(s.minimum(), 0);
    EXPECT_EQ(s.maximum(), 10);
    EXPECT_EQ(s.value(), 0);
    EXPECT_EQ(s.smallChange(), 1);
    EXPECT_EQ(s.largeChange(), 1);
    EXPECT_EQ(s.tickFrequency(), 1);
    EXPECT_EQ(s.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(s.testAttribute(Qt::WA_TransparentForMouseEvents));
    s.resize(200, 40);
    struct Col {
        int value, column;
    };
    // Margins of 11 pixels: values 0..10 lie on columns 11..188.
    for (const Col& c : {Col{0, 11}, Col{10, 188}, Col{5, 100}, Col{1, 29}, Col{-3, 11}, Col{15, 188}})
        EXPECT_EQ(s.columnOf(c.value), c.column) << c.value;
    s.setTrackMargins(-5, 3);
    EXPECT_EQ(s.columnOf(0), 0);
    EXPECT_EQ(s.columnOf(10), 196);
    s.setTrackMargins(20, 0);
    EXPECT_EQ(s.columnOf(0), 20);
    EXPECT_EQ(s.columnOf(10), 199);
    s.setTrackMargins(11, 11);

    struct Step {
        const char* what;
        std::function<void()> act;
        int min, max, value;
    };
    const std::vector<Step> steps = {
        {"a value in range", [&] { s.setValue(7); }, 0, 10, 7},
        {"above the maximum", [&] { s.setValue(11); }, 0, 10, 10},
        {"below the minimum", [&] { s.setValue(-1); }, 0, 10, 0},
        {"the maximum", [&] { s.setValue(10); }, 0, 10, 10},
        {"a smaller range keeps the value inside", [&] { s.setRange(2, 6); }, 2, 6, 6},
        {"a maximum below the minimum", [&] { s.setRange(5, 3); }, 5, 5, 5},
        {"a new minimum", [&] { s.setMinimum(1); }, 1, 5, 5},
        {"a new maximum", [&] { s.setMaximum(4); }, 1, 4, 4},
        {"the minimum", [&] { s.setValue(1); }, 1, 4, 1},
        {"a larger range keeps the value", [&] { s.setRange(-10, 100); }, -10, 100, 1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        EXPECT_EQ(s.minimum(), st.min);
        EXPECT_EQ(s.maximum(), st.max);
        EXPECT_EQ(s.value(), st.value);
    }
    s.setRange(4, 4);
    EXPECT_EQ(s.columnOf(4), 11);
    EXPECT_EQ(s.columnOf(100), 11);
    s.resize(15, 40);  // narrower than its margins: everything on the first column
    s.setRange(0, 10);
    EXPECT_EQ(s.columnOf(10), 11);
    s.setSmallChange(3);
    s.setLargeChange(9);
    s.setTickFrequency(5);
    EXPECT_EQ(s.smallChange(), 3);
    EXPECT_EQ(s.largeChange(), 9);
    EXPECT_EQ(s.tickFrequency(), 5);
}

TEST(PlatformServicesTest, SliderTicksAndThumbAsDrawn) {
    struct Case {
        int min, max, frequency, value;
        std::vector<int> tickValues;
    };
    const Case cases[] = {
        {0, 10, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, 10, 2, 4, {0, 2, 4, 6, 8, 10}},
        {0, 10, 3, 10, {0, 3, 6, 9, 10}},
        {0, 10, 0, 5, {0, 10}},
        {0, 10, -1, 5, {0, 10}},
        {2, 6, 4, 3, {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " every " << c.frequency);
        Slider s;
        s.resize(200, 40);
        s.setBackColour(0x808000);
        s.setRange(c.min, c.max);
        s.setTickFrequency(c.frequency);
        s.setValue(c.value);
        const QImage img = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::set<int> want;
        for (int v : c.tickValues) want.insert(s.columnOf(v));
        for (int row : {33, 34, 35, 36}) {  // the ticks: from 7 to 4 pixels above the bottom
            std::set<int> black;
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, row) == qRgb(0, 0, 0)) black.insert(x);
            EXPECT_EQ(black, want) << "row " << row;
        }
        // Above and below the ticks, the back colour.
        for (int row : {32, 37}) EXPECT_EQ(img.pixel(s.columnOf(c.min), row), qRgb(0, 128, 128)) << row;
        EXPECT_EQ(img.pixel(0, 0), qRgb(0, 128, 128));  // the back colour
        // The thumb's top edge is lit from its left side to one before its right side.
        const int cx = s.columnOf(c.value);
        EXPECT_EQ(img.pixel(cx - 5, 3), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(cx + 4, 3), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(cx - 6, 3), qRgb(0, 128, 128));  // left of the thumb: the back colour
        EXPECT_EQ(img.pixel(cx, 15), qRgb(0, 128, 128));  // the thumb's face
        EXPECT_EQ(img.pixel(cx + 5, 15), qRgb(64, 64, 64));  // its shadowed right side
        EXPECT_EQ(img.pixel(cx + 4, 15), qRgb(128, 128, 128));
        EXPECT_EQ(img.pixel(cx - 5, 15), qRgb(255, 255, 255));
        // Its straight sides end 8 pixels above the ticks (row 25), where its point begins, which
        // reaches down to 3 pixels above them (row 30).
        const struct {
            int dx, y;
            QRgb colour;
        } edges[] = {
            {-5, 25, qRgb(255, 255, 255)}, {-5, 26, qRgb(0, 128, 128)}, {5, 25, qRgb(64, 64, 64)},
            {5, 26, qRgb(0, 128, 128)},    {4, 25, qRgb(128, 128, 128)}, {4, 26, qRgb(64, 64, 64)},
            {0, 30, qRgb(64, 64, 64)},     {0, 31, qRgb(0, 128, 128)},   {-1, 29, qRgb(255, 255, 255)},
        };
        for (const auto& e : edges) EXPECT_EQ(img.pixel(cx + e.dx, e.y), e.colour) << e.dx << ", " << e.y;
    }
}

// ---- The test clock

TEST(PlatformServicesTest, ClockTimersFireInOrderOfDueTimeThenOfCreation) {
    TestClock c;
    EXPECT_EQ(c.tickCount(), 1000u);
    EXPECT_EQ(c.untilNext(), std::numeric_limits<std::uint64_t>::max());
    std::vector<std::pair<char, std::uint32_t>> fired;
    auto at = [&](char name) { return [&fired, &c, name] { fired.emplace_back(name, c.tickCount()); }; };
    const auto idA = c.singleShot(30, at('a'));
    const auto idB = c.singleShot(10, at('b'));
    c.singleShot(30, at('c'));
    const auto idD = c.singleShot(20, at('d'));
    EXPECT_EQ(idA, 1u);
    EXPECT_EQ(idB, 2u);
    EXPECT_EQ(c.pendingTimers(), 4u);
    EXPECT_EQ(c.untilNext(), 10u);
    c.cancel(idD);
    c.cancel(999);  // unknown: ignored
    EXPECT_EQ(c.pendingTimers(), 3u);
    c.advance(9);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(c.untilNext(), 1u);
    c.advance(1);
    EXPECT_EQ(fired, (std::vector<std::pair<char, std::uint32_t>>{{'b', 1010}}));
    // A timer made while firing falls due within the same advance.
    c.singleShot(5, [&] { c.singleShot(5, at('e')); });
    c.advance(100);
    EXPECT_EQ(fired, (std::vector<std::pair<char, std::uint32_t>>{{'b', 1010}, {'e', 1020}, {'a', 1030}, {'c', 1030}}));
    EXPECT_EQ(c.tickCount(), 1110u);
    EXPECT_EQ(c.pendingTimers(), 0u);
    c.cancel(idA);  // fired: ignored

    // The tick counter wraps at 2^32.
    TestClock w(0xFFFFFFF0u);
    bool due = false;
    w.singleShot(20, [&] { due = true; });
    w.advance(19);
    EXPECT_FALSE(due);
    EXPECT_EQ(w.tickCount(), 3u);
    w.advance(1);
    EXPECT_TRUE(due);
    EXPECT_EQ(w.tickCount(), 4u);

    // The installed clock is the one windows use.
    setClock(&c);
    EXPECT_EQ(&velpo::clock(), static_cast<Clock*>(&c));
    setClock(nullptr);
    EXPECT_EQ(typeid(velpo::clock()), typeid(RealClock));
}

// ---- The scan

namespace {
struct ScanProbe {
    TestClock clock;
    ScanState st;
    std::uint32_t pace = 100;
    std::vector<int> shown;
    int paceReads = 0;
    bool stopOnStep = false;
    ScanController* self = nullptr;
    ScanController scan{st, ScanController::Hooks{[this] { shown.push_back(st.ScanPosition); },
                                                  [this] {
                                                      ++st.ScanPosition;
                                                      if (stopOnStep) self->stop();
                                                  },
                                                  [this] { --st.ScanPosition; },
                                                  [this] {
                                                      ++paceReads;
                                                      return pace;
                                                  }}};
    ScanProbe() {
        setClock(&clock);
        st.ScanPosition = 10;
        self = &scan;
    }
    ~ScanProbe() { setClock(nullptr); }
};
}  // namespace

TEST(PlatformServicesTest, ScanStartKeepsARestartedScansPhaseAndStepAndReadsThePaceAtEachShow) {
    struct Case {
        std::int16_t phase, step;
        std::int16_t phaseAfter, stepAfter;
        int positionAfterOneDwell;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 11},    // never started: forward
        {0, -1, 1, 1, 11},
        {1, -1, 1, -1, 9},   // restarted: as it was
        {2, 0, 2, 0, 10},
        {2, 1, 2, 1, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phase << " " << c.step);
        ScanProbe p;
        p.st.ScanPhase = c.phase;
        p.st.ScanStep = c.step;
        EXPECT_FALSE(p.scan.running());
        p.scan.start();
        EXPECT_TRUE(p.scan.running());
        EXPECT_EQ(p.st.ScanRunning, 1);
        EXPECT_EQ(p.st.ScanPhase, c.phaseAfter);
        EXPECT_EQ(p.st.ScanStep, c.stepAfter);
        EXPECT_EQ(p.shown, std::vector<int>{10});
        p.clock.advance(100);
        EXPECT_EQ(p.st.ScanPosition, c.positionAfterOneDwell);
        EXPECT_EQ(p.shown.size(), 2u);
        p.scan.stop();
        EXPECT_FALSE(p.scan.running());
        EXPECT_EQ(p.st.ScanRunning, 0);
        EXPECT_EQ(p.clock.pendingTimers(), 0u);
    }
    // A pace of 0 steps every millisecond; a new pace counts from the next show.
    ScanProbe p;
    p.pace = 0;
    p.scan.start();
    p.clock.advance(3);
    EXPECT_EQ(p.st.ScanPosition, 13);
    p.pace = 50;
    p.clock.advance(1);  // the dwell of 1 ms shown before the change
    EXPECT_EQ(p.st.ScanPosition, 14);
    p.clock.advance(49);
    EXPECT_EQ(p.st.ScanPosition, 14);
    p.clock.advance(1);
    EXPECT_EQ(p.st.ScanPosition, 15);
    EXPECT_EQ(p.paceReads, 6);
}

// The pace set on the settings screen, kept on the real clock: the highlight rests as long as the
// system's steady clock says. Not a timed test: each reading of the real clock is bracketed by
// readings of the steady clock, so the real clock's interval is bounded on both sides and no
// delay of a busy machine can break a bound, while a clock running at half or double speed
// always does. The highlight's rest is held on the tick counter by the scan (a step only once
// the full pace has passed on it), and from above by the timer, armed for no more than the pace.
TEST(PlatformServicesTest, ScanThePaceOnTheRealClockIsThePaceOfTheSystemsSteadyClock) {
    ASSERT_EQ(typeid(velpo::clock()), typeid(RealClock));
    using Steady = std::chrono::steady_clock;
    struct Show {
        Steady::time_point before;
        std::uint32_t tick;
        Steady::time_point after;
    };
    constexpr std::uint32_t pace = 300;
    std::vector<Show> shows;
    ScanState st;
    st.ScanPosition = 1;
    QEventLoop loop;
    ScanController* self = nullptr;
    ScanController scan{st, ScanController::Hooks{[&] {
                                                      Show s;
                                                      s.before = Steady::now();
                                                      s.tick = velpo::clock().tickCount();
                                                      s.after = Steady::now();
                                                      shows.push_back(s);
                                                      if (shows.size() == 2) {
                                                          self->stop();
                                                          loop.quit();
                                                      }
                                                  },
                                                  [&] { ++st.ScanPosition; }, [&] { --st.ScanPosition; },
                                                  [] { return pace; }}};
    self = &scan;
    scan.start();
    // The first rest's timer is due within the pace, never later.
    std::vector<int> armed;
    for (const QTimer* t : dynamic_cast<QObject&>(velpo::clock()).findChildren<QTimer*>())
        if (t->isActive()) armed.push_back(t->remainingTime());
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_GE(armed[0], 0);
    EXPECT_LE(armed[0], int(pace));
    loop.exec();
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(st.ScanPosition, 2);
    const std::uint32_t rested = shows[1].tick - shows[0].tick;
    EXPECT_GE(rested, pace);
    // The tick counter counts whole milliseconds, so each of its two readings may lag its true
    // time by up to one.
    const auto ms = [](Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    EXPECT_GE(double(rested), ms(shows[1].before - shows[0].after) - 1);
    EXPECT_LE(double(rested), ms(shows[1].after - shows[0].before) + 1);
}

TEST(PlatformServicesTest, ScanAStepThatStopsTheScanShowsNothingMore) {
    ScanProbe p;
    p.stopOnStep = true;
    p.scan.start();
    p.clock.advance(1000);
    EXPECT_EQ(p.st.ScanPosition, 11);
    EXPECT_EQ(p.shown, std::vector<int>{10});
    EXPECT_EQ(p.clock.pendingTimers(), 0u);
    // Stopped from outside between two dwells, nothing steps.
    ScanProbe q;
    q.scan.start();
    q.clock.advance(50);
    q.st.ScanRunning = 0;  // as a window's code does when it takes the scan over
    q.clock.advance(1000);
    EXPECT_EQ(q.st.ScanPosition, 10);
    // The controller's end cancels its timer.
    {
        TestClock c;
        setClock(&c);
        ScanState st;
        {
            ScanController sc(st, ScanController::Hooks{[] {}, [] {}, [] {}, [] { return 100u; }});
            sc.start();
            EXPECT_EQ(c.pendingTimers(), 1u);
        }
        EXPECT_EQ(c.pendingTimers(), 0u);
        setClock(nullptr);
    }
}

TEST(PlatformServicesTest, ScanInversionModesOtherThanOneAndTwoChangeNothing) {
    for (int mode : {0, 3, -1}) {
        for (std::int16_t step : {-1, 0, 1}) {
            ScanState st;
            st.ScanPhase = 1;
            st.ScanStep = step;
            invertScan(st, mode);
            EXPECT_EQ(st.ScanStep, step) << mode;
            EXPECT_EQ(st.ScanPhase, 1) << mode;
        }
    }
    // Simple reversal: anything but forward becomes forward.
    ScanState st;
    st.ScanPhase = 1;
    st.ScanStep = 0;
    invertScan(st, 1);
    EXPECT_EQ(st.ScanStep, 1);
    // With a stop, phase 1 counts up and phase 2 down, through the stop.
    std::vector<std::pair<int, int>> seen;
    ScanState s2;
    s2.ScanPhase = 1;
    s2.ScanStep = 1;
    for (int i = 0; i < 6; ++i) {
        invertScan(s2, 2);
        seen.emplace_back(s2.ScanPhase, s2.ScanStep);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 0}, {2, -1}, {1, 0}, {1, 1}, {2, 0}, {2, -1}}));
}

TEST(PlatformServicesTest, SliderTheTrackIsASunkenGrooveAcrossTheRange) {
    struct Case {
        int value;  // the thumb stands away from the end looked at
        int x, y;
        QRgb colour;
    };
    const QRgb dark = qRgb(128, 128, 128), shadow = qRgb(64, 64, 64), light = qRgb(255, 255, 255),
               back = qRgb(0, 128, 128);
    // 200 x 40 with margins of 11: the groove runs from column 9 to 190, rows 11 to 15.
    const Case cases[] = {
        {10, 9, 11, dark},    {10, 9, 14, dark},    {10, 9, 15, light},   {10, 8, 11, back},
        {10, 10, 12, shadow}, {10, 100, 11, dark},  {10, 100, 12, shadow}, {10, 100, 13, back},
        {10, 100, 14, back},  {10, 100, 15, light}, {10, 100, 10, back},  {10, 100, 16, back},
        {0, 190, 11, light},  {0, 190, 13, light},  {0, 190, 15, light},  {0, 189, 12, shadow},
        {0, 189, 11, dark},   {0, 191, 11, back},   {0, 190, 12, light},  {0, 190, 16, back},
        {10, 9, 16, back},    {0, 191, 15, back},   {10, 8, 15, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Slider s;
        s.resize(200, 40);
        s.setBackColour(0x808000);
        s.setValue(c.value);
        const QImage img = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(img.pixel(c.x, c.y), c.colour);
    }
    // A low slider keeps its groove two pixels from the top.
    Slider low;
    low.resize(200, 9);
    low.setBackColour(0x808000);
    low.setValue(10);
    const QImage img = low.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.pixel(105, 2), dark);
    EXPECT_EQ(img.pixel(105, 1), back);
}

TEST(PlatformServicesTest, FilesAFolderInAFilesPlaceIsReportedWithTheCause) {
    test::TempDir dir;
    const QString folder = dir.qpath() + "/cartella";
    ASSERT_TRUE(QDir(dir.qpath()).mkdir("cartella"));
    const auto [wn, wtext] = errorOf([&] { writeFileAtomically(folder, "x"); });
    EXPECT_EQ(wn, 57);  // a device error, not 76 (path not found)
    EXPECT_TRUE(wtext.startsWith("Impossibile scrivere " + folder + ": ")) << wtext.toStdString();
    const auto [rn, rtext] = errorOf([&] { readWholeFile(folder); });
    EXPECT_EQ(rn, 70);  // permission denied, not 53 (file not found)
    EXPECT_TRUE(rtext.startsWith("Impossibile leggere " + folder + ": ")) << rtext.toStdString();
    EXPECT_TRUE(folderExists(folder));  // nothing was put in its place
}
