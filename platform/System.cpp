#include "platform/System.h"

#include "platform/Error.h"
#include "platform/Form.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velpo {

namespace {
int g_beeps = 0;
MousePointer g_pointer = MousePointer::Default;
std::function<void(const SystemMessage&)> g_messageHook;
std::function<void(const SystemMessage&)> g_messageObserver;
bool g_hasScreenOverride = false;
ScreenMetrics g_screenOverride;
}  // namespace

void beep() {
    ++g_beeps;
    QApplication::beep();
}
int beepCount() { return g_beeps; }
void resetBeepCount() { g_beeps = 0; }

void setMousePointer(MousePointer p) {
    if (p == g_pointer) return;
    if (qGuiApp) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        if (p == MousePointer::Hourglass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else if (p == MousePointer::Arrow) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    g_pointer = p;
}
MousePointer mousePointer() { return g_pointer; }

void setCursorPos(int x, int y) {
    if (qGuiApp) QCursor::setPos(x, y);
}
void parkPointer() { setCursorPos(10000, 10000); }

namespace {
// The system message box wears the frame of every other window, drawn by itself (the border
// and the caption strip with its title), and stands centred on the screen.
class FramedMessageBox : public QMessageBox {
public:
    FramedMessageBox(Icon icon, const QString& title, const QString& text)
        : QMessageBox(icon, title, text, QMessageBox::Ok) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        // The box lays itself out inside the frame.
        setContentsMargins(Form::frameMargins(true));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        Form::paintFrame(p, rect(),
                         Form::captionImage(windowTitle(), Form::captionStrip(rect()).size(), 0, 0, devicePixelRatioF()));
    }
    void showEvent(QShowEvent* e) override {
        // The box takes its size as it is shown; then it is centred.
        QMessageBox::showEvent(e);
        move(Form::centredOnScreen(size()));
    }
};
}  // namespace

void setSystemMessageHook(std::function<void(const SystemMessage&)> hook) { g_messageHook = std::move(hook); }

void setSystemMessageObserver(std::function<void(const SystemMessage&)> observer) {
    g_messageObserver = std::move(observer);
}

void showSystemMessage(const SystemMessage& m) {
    if (g_messageObserver) g_messageObserver(m);
    if (g_messageHook) {
        g_messageHook(m);
        return;
    }
    QString text = m.text;
    text.replace(QChar(13), QChar(10));
    FramedMessageBox box(m.icon == SystemIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning, m.title, text);
    // Enter and Space both press OK, so either switch closes the box.
    box.setDefaultButton(QMessageBox::Ok);
    // The box takes the keyboard, also where no window manager gives it the focus; the key
    // preview hands it both switches while it is open.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
    box.exec();
    // Without a window manager the keyboard would fall back to the screen's root window: the
    // window in front takes it back.
    Form::topFormTakesKeyboard();
}

void setScreenMetricsOverride(const ScreenMetrics* m) {
    g_hasScreenOverride = m != nullptr;
    if (m) g_screenOverride = *m;
}

ScreenMetrics screenMetrics() {
    if (g_hasScreenOverride) return g_screenOverride;
    ScreenMetrics r;
    QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!s) return r;
    const double dpiX = s->logicalDotsPerInchX(), dpiY = s->logicalDotsPerInchY();
    r.twipsPerPixelX = dpiX > 0 ? int(std::lround(1440.0 / dpiX)) : 15;
    r.twipsPerPixelY = dpiY > 0 ? int(std::lround(1440.0 / dpiY)) : 15;
    r.widthTwips = s->geometry().width() * r.twipsPerPixelX;
    r.heightTwips = s->geometry().height() * r.twipsPerPixelY;
    return r;
}

namespace {
enum class LockTry { Held, HeldElsewhere, Unusable };

// Opens path as a regular file and locks it, neither of them waiting (a pipe in the file's place
// does not hold the start). On Held, fd is the open descriptor.
LockTry lockFile(const QString& path, int& fd) {
    const QByteArray name = QFile::encodeName(path);
    fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
    // A lock file that another user made, or one on a medium that became read-only, locks as
    // well when it is only readable.
    if (fd < 0) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return LockTry::Unusable;
    LockTry result = LockTry::Unusable;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        int r;
        while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (r == 0) return LockTry::Held;
        if (errno == EWOULDBLOCK) result = LockTry::HeldElsewhere;
    }
    ::close(fd);
    fd = -1;
    return result;
}
}  // namespace

SingleInstance::SingleInstance(const QString& lockFilePath, const QString& key) {
    LockTry t = lockFile(lockFilePath, fd_);
    if (t == LockTry::Unusable) {
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        t = lockFile(QDir::tempPath() + QStringLiteral("/velpo-") + QString::fromLatin1(hash) + QStringLiteral(".lock"),
                     fd_);
    }
    acquired_ = t == LockTry::Held;
}
SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}
bool SingleInstance::acquired() const { return acquired_; }

namespace {
bool statKind(const QString& path, bool wantDir) {
    if (path.isEmpty()) return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return wantDir ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

QStringList listEntries(const QString& folder, bool wantDirs) {
    DIR* d = ::opendir(QFile::encodeName(folder).constData());
    if (!d) {
        const int e = errno;
        throw VbError(e == ENOENT || e == ENOTDIR ? err::PathNotFound : errorNumberForErrno(e),
                      QStringLiteral("Cartella non trovata: ") + folder);
    }
    QStringList names;
    while (dirent* ent = ::readdir(d)) {
        const QString name = QFile::decodeName(ent->d_name);
        if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
        if (statKind(folder + QLatin1Char('/') + name, wantDirs)) names << name;
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}
}  // namespace

bool fileExists(const QString& path) { return statKind(path, false); }
bool folderExists(const QString& path) { return statKind(path, true); }
QStringList listFiles(const QString& folder) { return listEntries(folder, false); }
QStringList listSubfolders(const QString& folder) { return listEntries(folder, true); }

void writeFileAtomically(const QString& path, const QByteArray& data) {
    errno = {}; QSaveFile f(path);  // an open refused without an errno (a folder there) reports no older one
    if (!f.open(QIODevice::WriteOnly)) {
        const int e = errno ? errno : EIO;
        // A file is being made: what is missing is the directory it goes into.
        if (e == ENOENT || !statKind(QFileInfo(path).absolutePath(), true))
            throw VbError(err::PathNotFound, QStringLiteral("Cartella non trovata: ") + QFileInfo(path).absolutePath());
        raiseErrno(e, QStringLiteral("Impossibile scrivere ") + path);
    }
    // The data may wait in the file's buffer: a write that fails (a full disk) shows only at the
    // flush, which commit() would pass over, putting a short file in place of the old one.
    if (f.write(data) != data.size() || !f.flush()) {
        const int e = errno ? errno : EIO;
        f.cancelWriting();
        raiseErrno(e, QStringLiteral("Impossibile scrivere ") + path);
    }
    if (!f.commit()) {
        const int e = errno ? errno : EIO;
        raiseErrno(e, QStringLiteral("Impossibile scrivere ") + path);
    }
}

QByteArray readWholeFile(const QString& path, qint64 maxBytes) {
    errno = {}; QFile f(path);  // likewise: a folder there is refused without an errno
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path)) throw VbError(err::FileNotFound, QStringLiteral("File non trovato: ") + path);
        raiseErrno(errno ? errno : EACCES, QStringLiteral("Impossibile leggere ") + path);
    }
    if (f.size() > maxBytes) throw VbError(err::DeviceIO, QStringLiteral("File troppo grande: ") + path);
    return f.readAll();
}

void returnLargeBlocksToTheSystem() {
#ifdef __GLIBC__
    // A fixed threshold: the allocator would otherwise raise it to the largest block freed so
    // far and serve later pictures from its heap, which it keeps.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace velpo
