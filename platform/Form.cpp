#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/DisplayScale.h"
#include "platform/Error.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace velpo {

namespace {
std::vector<Form*> g_shown;  // in showing order; the last one is on top
int g_windowCodeDepth = 0;
std::vector<QPointer<Form>> g_unloadedWhileBusy;
// Modal windows whose modal show has returned, deleted at the next turn of an event loop.
std::vector<QPointer<Form>> g_released;
bool g_releasePosted = false;

// The frame of a window with a caption: a three-pixel border, the title strip and a one-pixel
// line of the border's face colour under it. A window with no caption has a one-pixel border.
constexpr int FrameBorder = 3, CaptionStrip = 18;
const QColor CaptionBlue(0, 0, 128), FrameFace(192, 192, 192), FrameLight(255, 255, 255),
    FrameShadow(128, 128, 128), FrameDarkShadow(64, 64, 64);

}  // namespace

WindowCodeScope::WindowCodeScope() { ++g_windowCodeDepth; }

WindowCodeScope::~WindowCodeScope() {
    if (--g_windowCodeDepth > 0) return;
    auto forms = std::move(g_unloadedWhileBusy);
    g_unloadedWhileBusy.clear();
    forms.insert(forms.end(), g_released.begin(), g_released.end());
    g_released.clear();
    for (const QPointer<Form>& f : forms)
        if (f) f->deleteLater();
}

int classicKeyCode(int k) {
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Enter;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_Backspace: return key::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return key::Tab;  // Shift+Tab is Tab with the Shift bit
    case Qt::Key_Escape: return key::Escape;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Delete: return key::Delete;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: break;
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return key::F1 + (k - Qt::Key_F1);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    return 0;
}

int classicShiftMask(Qt::KeyboardModifiers m) {
    int r = 0;
    if (m & Qt::ShiftModifier) r |= key::ShiftMask;
    if (m & Qt::ControlModifier) r |= key::CtrlMask;
    if (m & Qt::AltModifier) r |= key::AltMask;
    return r;
}

namespace {
bool isSwitchKey(int qtKey) { return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Space; }

// A modal box that is not one of our windows (the system message box, any dialog of the
// toolkit), if one is open.
QWidget* foreignModalBox() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && !qobject_cast<Form*>(modal) ? modal : nullptr;
}

// Either switch presses the box's default button, so that any switch user can close it.
void pressDefaultOf(QWidget* box) {
    QAbstractButton* b = nullptr;
    if (auto* mb = qobject_cast<QMessageBox*>(box)) {
        b = mb->defaultButton();
        if (!b) b = mb->escapeButton();
    }
    if (!b)
        for (auto* pb : box->findChildren<QPushButton*>())
            if (pb->isDefault() && pb->isVisible() && pb->isEnabled()) b = pb;
    if (b) b->click();
}
}  // namespace

// Hands every key of the application to the window in front: a modal box of the toolkit while
// one is open, else the top form. Nothing beneath ever sees a key.
class KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress || forwarding_) return false;
        if (!watched->isWidgetType()) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (QWidget* box = foreignModalBox()) {
            if (isSwitchKey(ke->key())) {
                if (!ke->isAutoRepeat()) pressDefaultOf(box);
                return true;
            }
            // The box's own keys stay its own; a key meant for a window beneath is dropped.
            return static_cast<QWidget*>(watched)->window() != box;
        }
        Form* form = Form::topForm();
        if (!form) return false;
        bool passOn = false;
        runEntryPoint([&] { passOn = form->previewKey(ke); });
        // A key the form let through goes to the focused control of the form (a text box).
        QWidget* target = passOn && !form->isUnloaded() ? form->focusWidget() : nullptr;
        if (target && target->window() == form) {
            QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
            forwarding_ = true;
            QCoreApplication::sendEvent(target, &copy);
            forwarding_ = false;
        }
        return true;
    }
    bool forwarding_ = false;
};

namespace {
KeyPreviewFilter* g_filter = nullptr;
void ensureFilter() {
    if (!g_filter && qApp) {
        g_filter = new KeyPreviewFilter;
        qApp->installEventFilter(g_filter);
    }
}
}  // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    ensureFilter();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    client_ = new QWidget(this);
    client_->setGeometry(clientRect());
}

Form::~Form() { g_shown.erase(std::remove(g_shown.begin(), g_shown.end(), this), g_shown.end()); }

QMargins Form::frameMargins(bool captionBar) {
    if (!captionBar) return QMargins(1, 1, 1, 1);
    return QMargins(FrameBorder, FrameBorder + CaptionStrip + 1, FrameBorder, FrameBorder);
}

QRect Form::layoutRect() const {
    if (!fullScreen_ || !layoutCentred() || !clientPx_.isValid()) return rect();
    const QSize laidOut = clientPx_.grownBy(frameMargins()).boundedTo(size());
    // In the middle of the screen (the window may reach a little beyond its edge).
    const QScreen* s = screen();
    const QSize area = s ? s->geometry().size().boundedTo(size()) : size();
    return QRect(centredIn(QRect(QPoint(0, 0), area), laidOut), laidOut);
}

QRect Form::clientRect() const { return layoutRect().marginsRemoved(frameMargins()); }

QRect Form::captionStrip(const QRect& window) {
    return QRect(window.left() + FrameBorder, window.top() + FrameBorder, std::max(0, window.width() - 2 * FrameBorder),
                 CaptionStrip);
}

QRect Form::captionRect() const {
    if (!captionBar_) return {};
    return captionStrip(layoutRect());
}

void Form::setClientSizeTwips(int w, int h) {
    clientPx_ = QSize(twipsToPx(w), twipsToPx(h));
    const QMargins m = frameMargins();
    setFixedSize(clientPx_.grownBy(m));
}

void Form::setCaptionBar(bool shown) {
    if (captionBar_ == shown) return;
    captionBar_ = shown;
    if (clientPx_.isValid()) setFixedSize(clientPx_.grownBy(frameMargins()));
    client_->setGeometry(clientRect());
    update();
}

void Form::setCaption(const QString& head, const QString& middle, const QString& tail) {
    shortenedTitle_ = head + middle + tail;
    shortenFrom_ = head.size();
    shortenLength_ = middle.size();
    setWindowTitle(shortenedTitle_);
    // The same title with another middle part changes no title: the strip is drawn anew anyway.
    update(captionRect());
}

QImage Form::captionImage(const QString& title, QSize size, qsizetype shortenFrom, qsizetype shortenLength,
                          qreal devicePixelRatio) {
    QImage img(devicePixelRatio == 1 ? size : (QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(devicePixelRatio);
    drawCaption(img, title, size, shortenFrom, shortenLength);
    return img;
}

void Form::drawCaption(QImage& img, const QString& title, QSize size, qsizetype shortenFrom, qsizetype shortenLength) {
    img.fill(CaptionBlue);
    QPainter p(&img);
    // Twelve pixels: the smallest size at which the bold face shows bold without antialiasing.
    const QFont f = classicFont(QStringLiteral("Arial"), 9, true);
    const QFontMetrics fm(f);
    p.setFont(f);
    p.setPen(Qt::white);
    const QRect text = QRect(QPoint(0, 0), size).adjusted(2, 0, -2, 0);
    QString shown = title;
    if (shortenLength > 0 && fm.horizontalAdvance(title) > text.width()) {
        // The middle part gives up the width that is missing, and no more; what stays of it is
        // its beginning and its end.
        const QString head = title.left(shortenFrom), middle = title.mid(shortenFrom, shortenLength),
                      tail = title.mid(shortenFrom + shortenLength);
        int room = text.width() - fm.horizontalAdvance(head + tail);
        do {
            shown = head + fm.elidedText(middle, Qt::ElideMiddle, std::max(room, 0)) + tail;
        } while (fm.horizontalAdvance(shown) > text.width() && --room > 0);
    }
    // Only a strip too narrow even for the whole head and tail cuts the end short.
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(shown, Qt::ElideRight, text.width()));
}

QImage Form::captionImage(qreal devicePixelRatio) const {
    const QRect strip = captionRect();
    if (strip.isEmpty()) return {};
    const bool shortened = shortenLength_ > 0 && windowTitle() == shortenedTitle_;
    return captionImage(windowTitle(), strip.size(), shortened ? shortenFrom_ : 0, shortened ? shortenLength_ : 0,
                        devicePixelRatio);
}

void Form::paintFrame(QPainter& p, const QRect& r, const QImage& caption) {
    if (caption.isNull()) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    const QRect c = r.marginsRemoved(frameMargins(true));
    auto edge = [&](const QRect& b, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    };
    edge(r, FrameFace, FrameDarkShadow);
    edge(r.adjusted(1, 1, -1, -1), FrameLight, FrameShadow);
    edge(r.adjusted(2, 2, -2, -2), FrameFace, FrameFace);
    p.fillRect(QRect(c.left(), c.top() - 1, c.width(), 1), FrameFace);
    p.drawImage(captionStrip(r).topLeft(), caption);
}

QPoint Form::centredOnScreen(QSize size) {
    if (!QGuiApplication::primaryScreen()) return {};
    // Where the layouts are centred, a window centred by the code keeps its place on them.
    return centredIn(layoutArea(), size);
}

void Form::adoptControls() {
    adoptPending_ = false;
    const QObjectList kids = children();
    for (QObject* o : kids) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == client_ || w->isWindow()) continue;
        const QRect place = w->geometry();
        const bool shown = !w->isHidden();
        w->setParent(client_);
        w->setGeometry(place);
        if (shown) w->show();
    }
}

bool Form::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::ChildAdded:
        // A control is being made: it moves into the client area once it is whole.
        if (!adoptPending_ && static_cast<QChildEvent*>(e)->child()->isWidgetType()) {
            adoptPending_ = true;
            QMetaObject::invokeMethod(this, [this] { if (adoptPending_) adoptControls(); }, Qt::QueuedConnection);
        }
        break;
    case QEvent::Polish: adoptControls(); break;
    case QEvent::WindowTitleChange: update(captionRect()); break;
    default: break;
    }
    return QWidget::event(e);
}

void Form::resizeEvent(QResizeEvent*) { client_->setGeometry(clientRect()); }

void Form::setBackColour(VbColour c) {
    back_ = c;
    update();
}

void Form::paintEvent(QPaintEvent*) {
    // The frame is the window's own drawing, so it looks the same with or without a window
    // manager.
    QPainter p(this);
    p.fillRect(rect(), toQColor(back_));
    const QRect strip = captionRect();
    if (strip.isEmpty()) {
        paintFrame(p, layoutRect(), QImage());
        return;
    }
    const bool shortened = shortenLength_ > 0 && windowTitle() == shortenedTitle_;
    const qsizetype from = shortened ? shortenFrom_ : 0, length = shortened ? shortenLength_ : 0;
    const qreal ratio = devicePixelRatioF();
    if (captionCache_.isNull() || captionCache_.devicePixelRatio() != ratio || captionCacheSize_ != strip.size()) {
        captionCache_ = captionImage(windowTitle(), strip.size(), from, length, ratio);
        captionCacheTitle_ = windowTitle();
        captionCacheFrom_ = from;
        captionCacheLength_ = length;
        captionCacheSize_ = strip.size();
    } else if (captionCacheTitle_ != windowTitle() || captionCacheFrom_ != from || captionCacheLength_ != length) {
        // Another title on the same strip: drawn over the old one, in its pixels. (At a factor
        // the strip is large, and a new one for every press would cost a page fault a page.)
        drawCaption(captionCache_, windowTitle(), strip.size(), from, length);
        captionCacheTitle_ = windowTitle();
        captionCacheFrom_ = from;
        captionCacheLength_ = length;
        captionCacheSize_ = strip.size();
    }
    paintFrame(p, layoutRect(), captionCache_);
}

void Form::closeEvent(QCloseEvent* e) {
    // Windows are closed only by the program, never by the window manager.
    if (!unloaded_) e->ignore();
}

void Form::KeyDown(int&, int) {}
void Form::KeyPress(int&) {}

void Form::setDefaultButton(PictureButton* b) {
    if (default_ == b) return;
    if (default_) default_->setDefaultMark(false);
    default_ = b;
    if (b) b->setDefaultMark(true);
}
PictureButton* Form::defaultButton() const { return default_; }

bool Form::previewKey(QKeyEvent* ke) {
    if (unloaded_) return false;
    int code = classicKeyCode(ke->key());
    // A switch held down acts once: its repeats are dropped.
    if (ke->isAutoRepeat() && (code == key::Enter || code == key::Space)) return false;
    const bool known = code != 0;
    const int shift = classicShiftMask(ke->modifiers());
    if (code == key::Enter && default_ && default_->isVisible() && default_->isEnabled() && enterActivatesDefault()) {
        default_->click();
        return false;
    }
    if (known) KeyDown(code, shift);
    if (unloaded_ || (known && code == 0)) return false;
    const QString text = ke->text();
    int ascii = text.isEmpty() ? 0 : text.at(0).unicode();
    if (ascii != 0) {
        KeyPress(ascii);
        if (ascii == 0) return false;
    }
    return !unloaded_;
}

void Form::registerShown() {
    g_shown.erase(std::remove(g_shown.begin(), g_shown.end(), this), g_shown.end());
    g_shown.push_back(this);
}

void Form::activateOnce() {
    if (activated_ || unloaded_) return;
    activated_ = true;
    Activate();
}

void Form::showFullScreenFixed() {
    // The layout stays where it is laid out (in the middle of the screen where layouts are
    // centred); the window's colour fills the whole screen.
    fullScreen_ = true;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) setGeometry(QRect(s->geometry().topLeft(), screenCoveringSize(s->geometry().size())));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    registerShown();
    showFullScreen();
    takeKeyboard();
    activateOnce();
}

void Form::showModeless() {
    if (!testAttribute(Qt::WA_Moved)) move(centredOnScreen(size()));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    registerShown();
    show();
    takeKeyboard();
    activateOnce();
}

void Form::showModal() {
    if (!testAttribute(Qt::WA_Moved)) move(centredOnScreen(size()));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    const WindowCodeScope busy;
    QEventLoop loop;
    modalLoop_ = &loop;
    registerShown();
    show();
    takeKeyboard();
    activateOnce();
    if (!unloaded_) loop.exec();
    modalLoop_ = nullptr;
    if (unloaded_) releaseAfterModalShow();
    if (programEnding()) throw ProgramEnding{};
}

void Form::releaseAfterModalShow() {
    // The modal loop returns only once every frame above it has returned, and the window's own
    // code runs only inside that loop: none of it is on the stack any more. The window goes at
    // the next turn of whatever event loop runs next, also one nested in the handler that
    // opened it, so that a handler opening boxes one after the other keeps no closed ones.
    g_unloadedWhileBusy.erase(std::remove(g_unloadedWhileBusy.begin(), g_unloadedWhileBusy.end(), this),
                              g_unloadedWhileBusy.end());
    g_released.emplace_back(this);
    if (g_releasePosted) return;
    g_releasePosted = true;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            g_releasePosted = false;
            const auto forms = std::move(g_released);
            g_released.clear();
            for (const QPointer<Form>& f : forms) delete f.data();
        },
        Qt::QueuedConnection);
}

void Form::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    g_shown.erase(std::remove(g_shown.begin(), g_shown.end(), this), g_shown.end());
    hide();
    if (modalLoop_) modalLoop_->exit(0);
    topFormTakesKeyboard();
    // Deleted once control is back where no window code runs.
    if (g_windowCodeDepth > 0) g_unloadedWhileBusy.emplace_back(this);
    else deleteLater();
}

void Form::takeKeyboard() {
    // The window on top takes the keyboard, also where no window manager gives it the focus.
    // (The offscreen platform of the tests has no windows to raise.)
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    raise();
    activateWindow();
}

void Form::topFormTakesKeyboard() {
    if (Form* f = topForm()) f->takeKeyboard();
}

Form* Form::topForm() {
    for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it)
        if (!(*it)->unloaded_) return *it;
    return nullptr;
}

std::vector<Form*> Form::loadedForms() { return g_shown; }

void Form::unloadAll() {
    const auto forms = g_shown;
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) (*it)->unload();
}

}  // namespace velpo
