#pragma once
// System services: sound, the mouse pointer, the system message box, the screen, single
// instance, and file and folder tests. Tests can observe and replace the parts that would
// otherwise need a person at the machine.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace velpo {

// ---- Sound
void beep();
int beepCount();  // beeps since the program (or the test) started
void resetBeepCount();

// ---- Mouse pointer
enum class MousePointer { Default, Arrow, Hourglass };
void setMousePointer(MousePointer p);
MousePointer mousePointer();
// Moves the pointer to a screen position; (10000, 10000) parks it beyond any screen edge.
void setCursorPos(int x, int y);
void parkPointer();

// ---- System message box (the one with an icon and an OK button)
enum class SystemIcon { Exclamation, Critical };
struct SystemMessage {
    SystemIcon icon;
    QString title;
    QString text;  // lines joined by carriage returns
};
void showSystemMessage(const SystemMessage& m);
// Tests route the system message box here instead of showing it; nullptr restores it.
void setSystemMessageHook(std::function<void(const SystemMessage&)> hook);
// Tests see every system message here, whether the real box shows it or the hook takes it.
void setSystemMessageObserver(std::function<void(const SystemMessage&)> observer);

// ---- Screen
struct ScreenMetrics {
    int widthTwips = 0;
    int heightTwips = 0;
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
};
ScreenMetrics screenMetrics();
void setScreenMetricsOverride(const ScreenMetrics* m);  // tests; nullptr restores the real screen

// ---- Single instance
// An advisory lock (flock) on an open file, held while the object lives. The system lets it go
// when the process ends, however it ends, so a program that crashed or was killed never blocks
// the next start; the descriptor is closed on exec, so a program started meanwhile does not
// keep it. The file stays where it is when the lock goes: removing it would let two starts lock
// two different files.
class SingleInstance {
public:
    // Locks lockFile, created when missing (an existing one that is only readable serves as
    // well). Where lockFile cannot be opened as a file or cannot be locked (a read-only medium,
    // no permission, a missing folder, another kind of entry in its place), the lock is taken
    // on a file named after key in the temporary folder instead.
    SingleInstance(const QString& lockFile, const QString& key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    bool acquired() const;

private:
    int fd_ = -1;
    bool acquired_ = false;
};

// ---- Files and folders
bool fileExists(const QString& path);    // a file, not a folder
bool folderExists(const QString& path);  // a folder, not a file
// Names of the entries of a folder, files or subfolders, sorted by name without regard to case.
// A folder that does not exist raises error 76.
QStringList listFiles(const QString& folder);
QStringList listSubfolders(const QString& folder);
// Writes a whole file atomically (written aside, then renamed over the old one).
void writeFileAtomically(const QString& path, const QByteArray& data);
QByteArray readWholeFile(const QString& path, qint64 maxBytes = 64 * 1024 * 1024);

// ---- Memory
// Large blocks (pictures, window buffers) are taken straight from the system and go back to it
// when freed, so that over long use the resident size follows the windows that are open, not
// the highest use so far. Called once, first thing in main.
void returnLargeBlocksToTheSystem();

}  // namespace velpo
