#include "platform/DisplayScale.h"

#include "platform/InstallationPaths.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace velpo {

namespace {
double g_scale = 1.0;
bool g_centred = false;
QSize g_screenPixels;  // the screen read before the factor was chosen, when it was

// The connection the screen was read through, open until the application has made its own (see
// releaseScreenProbe): on a server with no other client, its close would reset the server and
// make the application's connection wait tens of milliseconds, a third of the whole start-up.
Display* g_probe = nullptr;

// The size in pixels of the screen Qt will take for its primary one (see fittedOutputSize), else
// the whole root window.
std::optional<QSize> primaryScreenPixels() {
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) return std::nullopt;
    releaseScreenProbe();
    Display* dpy = XOpenDisplay(name.constData());
    if (!dpy) return std::nullopt;
    g_probe = dpy;
    // A server that refuses a request of the extension leaves the size of its root window; the
    // default handler would end the program.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window root = DefaultRootWindow(dpy);
    QSize size(DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy)));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(dpy, &eventBase, &errorBase) && XRRQueryVersion(dpy, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 3))) {
        if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root)) {
            const RROutput primary = XRRGetOutputPrimary(dpy, root);
            std::vector<ScreenOutput> outputs;
            for (int i = 0; i < res->noutput; ++i) {
                XRROutputInfo* out = XRRGetOutputInfo(dpy, res, res->outputs[i]);
                if (!out) continue;
                ScreenOutput o;
                o.connected = out->connection == RR_Connected;
                o.primary = res->outputs[i] == primary;
                if (out->crtc) {
                    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, out->crtc)) {
                        o.crtc = QSize(int(crtc->width), int(crtc->height));
                        XRRFreeCrtcInfo(crtc);
                    }
                }
                XRRFreeOutputInfo(out);
                outputs.push_back(o);
            }
            XRRFreeScreenResources(res);
            if (const std::optional<QSize> fitted = fittedOutputSize(outputs)) size = *fitted;
        }
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    if (size.isEmpty()) return std::nullopt;
    return size;
}

// Whether Qt will draw on an X server: the platform it will load is xcb.
bool drawsOnX() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
}

// The factor written in the installation's settings file; "auto" where the file or the key is
// missing.
QString settingsScale(QString* source) {
    const QString path = settingsFilePath(installationRoot());
    *source = QStringLiteral("in ") + path + QStringLiteral(" (key ") + QString::fromLatin1(DisplayScaleKey) +
              QLatin1Char(')');
    if (!QFile::exists(path)) return QString::fromLatin1(DisplayScaleAuto);
    const QSettings ini(path, QSettings::IniFormat);
    const QVariant v = ini.value(QString::fromLatin1(DisplayScaleKey));
    if (!v.isValid()) return QString::fromLatin1(DisplayScaleAuto);
    // A comma splits an unquoted value of the file into a list: "1,5" is read back whole.
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}
}  // namespace

std::optional<QSize> fittedOutputSize(const std::vector<ScreenOutput>& outputs) {
    std::optional<QSize> first;
    for (const ScreenOutput& o : outputs) {
        if (!o.connected || o.crtc.isEmpty()) continue;
        if (o.primary) return o.crtc;
        if (!first) first = o.crtc;
    }
    return first;
}

void releaseScreenProbe() {
    if (!g_probe) return;
    XCloseDisplay(g_probe);
    g_probe = nullptr;
}

QByteArray chosenQtPlatform(const QByteArray& named, const QByteArray& display) {
    if (!named.isEmpty()) return named;
    return display.isEmpty() ? QByteArray() : QByteArrayLiteral("xcb");
}

double fittingDisplayScale(QSize screen) {
    if (screen.isEmpty()) return 1.0;
    const double f = std::min(double(screen.width()) / LayoutWidthPx, double(screen.height()) / LayoutHeightPx);
    return std::max(1.0, f);
}

std::optional<DisplayScaleChoice> parseDisplayScale(const QString& text, const QString& source, QString* error) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String(DisplayScaleAuto), Qt::CaseInsensitive) == 0) return DisplayScaleChoice{};
    QString number = t;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double f = number.toDouble(&ok);
    // Only plain decimals: no exponents, no signs, no infinities or NaN.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+(\\.[0-9]*)?$|^\\.[0-9]+$"));
    if (ok && decimal.match(number).hasMatch() && std::isfinite(f) && f >= SmallestDisplayScale &&
        f <= LargestDisplayScale)
        return DisplayScaleChoice{false, f};
    if (error)
        *error = QStringLiteral("invalid scale \"%1\" %2: use auto or a number from %3 to %4")
                     .arg(text, source, QString::number(SmallestDisplayScale), QString::number(LargestDisplayScale));
    return std::nullopt;
}

bool prepareDisplayScale(const QString& requested, QString* error) {
    QString source = QStringLiteral("given with --scale");
    const QString text = requested.isEmpty() ? settingsScale(&source) : requested;
    const std::optional<DisplayScaleChoice> choice = parseDisplayScale(text, source, error);
    if (!choice) return false;
    double factor = choice->factor;
    if (choice->automatic) {
        factor = 1.0;
        if (drawsOnX())
            if (const std::optional<QSize> screen = primaryScreenPixels()) {
                g_screenPixels = *screen;
                factor = fittingDisplayScale(*screen);
            }
    } else if (factor != 1.0 && drawsOnX()) {
        g_screenPixels = primaryScreenPixels().value_or(QSize());
    }
    g_scale = factor;
    g_centred = factor != 1.0;
    if (factor == 1.0) return true;  // drawn as laid out: Qt's own settings stay as they are
    // One factor for the whole program, whatever scale the desktop asks of Qt: the layouts are
    // fixed for 1024 x 768 logical pixels, and this factor is the one that fits them to the screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_USE_PHYSICAL_DPI");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'g', 17));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    return true;
}

double displayScale() { return g_scale; }

QSize screenCoveringSize(QSize logicalScreen) {
    if (g_scale == 1.0 || g_screenPixels.isEmpty()) return logicalScreen;
    // The smallest whole size that the factor makes at least as large as the screen.
    auto covering = [](int pixels, int logical) {
        return std::max(logical, int(std::ceil(pixels / g_scale - 1e-9)));
    };
    return QSize(covering(g_screenPixels.width(), logicalScreen.width()),
                 covering(g_screenPixels.height(), logicalScreen.height()));
}
bool layoutCentred() { return g_centred; }
void setLayoutCentred(bool centred) { g_centred = centred; }

QPoint centredIn(const QRect& area, QSize size) {
    return area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

QRect layoutArea() {
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const QRect screen = s ? s->geometry() : QRect(0, 0, LayoutWidthPx, LayoutHeightPx);
    if (!g_centred) return screen;
    const QSize layout(std::min(LayoutWidthPx, screen.width()), std::min(LayoutHeightPx, screen.height()));
    return QRect(centredIn(screen, layout), layout);
}

}  // namespace velpo
