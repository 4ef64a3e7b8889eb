#pragma once
// The factor at which the whole program is drawn on a screen larger than the 1024 x 768 its
// layouts are fixed for.
//
// The factor is Qt's own scale factor: geometry, fonts, pictures and frames grow together and
// are drawn at the screen's resolution, while every layout keeps its logical pixels (15 twips
// each). Where the enlarged layout leaves room on the screen, it stands in the middle of it.
#include <QRect>
#include <QSize>
#include <QString>
#include <QByteArray>
#include <optional>
#include <vector>

namespace velpo {

// The size every layout is made for, in logical pixels.
inline constexpr int LayoutWidthPx = 1024, LayoutHeightPx = 768;
// The key of the installation's settings file that fixes the factor: "auto" or a number.
inline constexpr const char* DisplayScaleKey = "Schermo/Scala";
inline constexpr const char* DisplayScaleAuto = "auto";
// The factors a person may fix.
inline constexpr double SmallestDisplayScale = 0.5, LargestDisplayScale = 10.0;

// The largest factor at which 1024 x 768 fits a screen of that many pixels, never below 1.
double fittingDisplayScale(QSize screenPixels);

// One output of the X server as the factor sees it.
struct ScreenOutput {
    bool connected = false;  // a monitor is plugged in
    QSize crtc;              // the size it shows, empty while it is not lit
    bool primary = false;    // the output the server names primary
};
// The size the factor fits, the screen Qt takes for its primary one: the primary output when it
// is lit, else the first lit output in the server's order; none when no output is lit.
std::optional<QSize> fittedOutputSize(const std::vector<ScreenOutput>& outputs);

// The Qt platform the program asks for, given the platform named in QT_QPA_PLATFORM and the X
// display named in DISPLAY: the one named, if any; else xcb wherever an X display is named, even
// on a desktop that also names a Wayland display, since the program places its own windows and
// parks the pointer, which a Wayland client cannot do; else none, Qt's own choice.
QByteArray chosenQtPlatform(const QByteArray& named, const QByteArray& display);

// A factor as written on the command line or in the settings file: "auto" (any case, blanks
// around it ignored), or a number with a point or a comma from the smallest to the largest
// factor. Anything else is refused: an error line names the value and where it came from
// (`source`: "given with --scale", "in <file> (key ...)").
struct DisplayScaleChoice {
    bool automatic = true;
    double factor = 1.0;  // when not automatic
};
std::optional<DisplayScaleChoice> parseDisplayScale(const QString& text, const QString& source, QString* error);

// Chooses the factor before the application object exists. `requested` is the text given with
// --scale on the command line, empty when none was given; then the installation's settings file
// decides ("auto", the default, or a number). Returns false, with one line in `error` that names
// the refused value, when a value is not a factor the program can use.
bool prepareDisplayScale(const QString& requested, QString* error);

// Closes the X connection through which prepareDisplayScale read the screen. It is kept open
// until the application object has made its own connection: closed before, it may be the
// server's last client, and an X server that loses its last client resets itself and makes the
// next connection wait for the reset.
void releaseScreenProbe();

// The factor chosen, 1 when the program is drawn as it is laid out.
double displayScale();
// The logical size of a window that covers every pixel of a screen of the given logical size.
// At most factors the screen's pixels are not a whole number of logical pixels (3840 / 2.8125 =
// 1365.33): the window takes the next whole number, its last part beyond the screen's edge.
QSize screenCoveringSize(QSize logicalScreen);
// Whether the layouts stand in the middle of a larger screen: while the program is drawn at a
// factor other than 1. Tests turn it on and off.
bool layoutCentred();
void setLayoutCentred(bool centred);
// Where the 1024 x 768 layout stands on the screen, in logical pixels: the whole screen when
// layouts are not centred.
QRect layoutArea();
// The top-left corner of a rectangle of the given size centred in area: the space left over is
// shared equally, the odd pixel going below and to the right.
QPoint centredIn(const QRect& area, QSize size);

}  // namespace velpo
