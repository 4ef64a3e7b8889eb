/*
 * Implements the program's widget set on Qt: a font mapper, twip placement, cached picture
 * rendering and the controls PictureButton, HighlightFrame, Label, PictureBox and RichTextBox.
 * Each control's constructor sets NoFocus, so keys stay with the form unless a window changes
 * that. Colours are kept as VbColour and converted to QColor only while painting. PictureButton
 * and PictureBox draw their pictures through renderPicture at paint time, passing their current
 * size and device pixel ratio.
 */
#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/Tracing.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <chrono>
#include <cmath>

namespace velpo {

QFont classicFont(const QString& name, double points, bool bold, bool italic) {
    QString family = name;
    // The three classic families are mapped to Liberation fonts; any other name is used as given.
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) family = QStringLiteral("Liberation Sans");
    else if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("Liberation Serif");
    else if (name.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("Liberation Mono");
    QFont f(family);
    // Points become pixels at 96 dpi, so 12 points gives 16 px and 15.75 gives 21. The floor of 1
    // keeps very small sizes from reaching 0.
    f.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::NoAntialias);
    // Text is drawn without antialiasing, one exact colour per pixel. Unhinted, such glyphs keep
    // fractional advances and each is snapped to the pixel grid on its own, so the gaps between
    // letters come out one or two pixels apart at random ("Z ona"); fully hinted, advances are
    // whole pixels and the spacing is even, as the canvas's text is.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void setControlName(QWidget* control, const QString& name, int index) {
    // A negative index gives the plain name; index 101 appends "(101)".
    control->setObjectName(index < 0 ? name : name + QStringLiteral("(%1)").arg(index));
}

void placeTwips(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(twipsRect(left, top, width, height));
}

namespace {
QPixmap renderPictureNow(const QString& path, QSize size, qreal devicePixelRatio);
}  // namespace

QPixmap renderPicture(const QString& path, QSize size, qreal devicePixelRatio) {
    // An empty path or size gives a null pixmap, and callers skip drawing it.
    if (path.isEmpty() || size.isEmpty()) return {};
    // The program's own pictures never change: each is drawn once at each size, and a button
    // repainted as the highlight passes (at a factor, many times the pixels) takes it from here.
    if (!path.startsWith(QLatin1Char(':'))) return renderPictureNow(path, size, devicePixelRatio);
    // The key holds path, size and ratio, so each combination is cached on its own.
    const QString key = QStringLiteral("velpo:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    pm = renderPictureNow(path, size, devicePixelRatio);
    // A null result is not cached, so a failed render is tried again on the next paint.
    if (!pm.isNull()) QPixmapCache::insert(key, pm);
    return pm;
}

namespace {
QPixmap renderPictureNow(const QString& path, QSize size, qreal devicePixelRatio) {
    const bool scaled = devicePixelRatio != 1;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer r(path);
        if (!r.isValid()) return {};
        // The SVG keeps its aspect ratio. A default size of 200x100 fitted into 80x80 becomes
        // 80x40; at ratio 2 the pixmap is 160x80 with ratio 2, which still shows as 80x40.
        const QSize target = r.defaultSize().scaled(size, Qt::KeepAspectRatio);
        QPixmap pm(scaled ? (QSizeF(target) * devicePixelRatio).toSize() : target);
        // The transparent fill lets the control's background show around the fitted picture.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        r.render(&p);
        p.end();
        pm.setDevicePixelRatio(devicePixelRatio);
        return pm;
    }
    QPixmap pm(path);
    if (pm.isNull()) return {};
    // Raster files are scaled smoothly with the same aspect-ratio fit, using device pixels only
    // when the ratio is not 1.
    if (!scaled) return pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pm = pm.scaled((QSizeF(size) * devicePixelRatio).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}
}  // namespace

// ---- PictureButton

PictureButton::PictureButton(QWidget* parent, int index) : QWidget(parent), index_(index) {
    setFocusPolicy(Qt::NoFocus);
}

void PictureButton::setCaption(const QString& c) {
    caption_ = c;
    update();
}
void PictureButton::setPicture(const QString& p) {
    picturePath_ = p;
    update();
}
void PictureButton::setBackColour(VbColour c) {
    back_ = c;
    update();
}
void PictureButton::setForeColour(VbColour c) {
    fore_ = c;
    update();
}
void PictureButton::setDefaultMark(bool on) {
    defaultMark_ = on;
    update();
}

void PictureButton::click() {
    // isVisibleTo(parentWidget()) lets a button inside a window not yet shown still click. A
    // button hidden on its own cannot, and neither can a disabled one.
    if (!isVisible() && !isVisibleTo(parentWidget())) return;
    if (!isEnabled()) return;
    emit clicked(index_);
}

void PictureButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
}

void PictureButton::mouseReleaseEvent(QMouseEvent* e) {
    // A release counts only if the press began on this button.
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    update();
    // Releasing outside the button cancels the press. The click runs inside runEntryPoint, so no
    // exception from a handler crosses Qt's event loop.
    if (rect().contains(e->position().toPoint())) runEntryPoint([this] { click(); });
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, toQColor(back_));
    // A raised three-dimensional edge; the default mark adds a black outline.
    const QColor light(255, 255, 255), dark(64, 64, 64);
    QRect edge = r;
    if (defaultMark_) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        edge = r.adjusted(1, 1, -1, -1);
    }
    // When pressed, light and dark swap so the edge looks sunken.
    p.setPen(pressed_ ? dark : light);
    p.drawLine(edge.topLeft(), edge.topRight());
    p.drawLine(edge.topLeft(), edge.bottomLeft());
    p.setPen(pressed_ ? light : dark);
    p.drawLine(edge.bottomLeft(), edge.bottomRight());
    p.drawLine(edge.topRight(), edge.bottomRight());

    const QFontMetrics fm(font());
    // With no caption the picture takes the whole inner area.
    const int captionH = caption_.isEmpty() ? 0 : fm.height();
    const QRect inner = edge.adjusted(3, 3, -3, -3);
    if (!picturePath_.isEmpty()) {
        const QRect picArea(inner.left(), inner.top(), inner.width(), inner.height() - captionH);
        const QPixmap pm = renderPicture(picturePath_, picArea.size(), devicePixelRatioF());
        // Centring uses the pixmap's logical size, not its device pixels.
        const QSize shown = pm.deviceIndependentSize().toSize();
        if (!pm.isNull())
            p.drawPixmap(picArea.left() + (picArea.width() - shown.width()) / 2,
                         picArea.top() + (picArea.height() - shown.height()) / 2, pm);
    }
    if (!caption_.isEmpty()) {
        p.setPen(toQColor(fore_));
        p.setFont(font());
        // With a picture, the caption sits in the bottom strip of captionH rows; without one, it
        // is centred in the whole inner area.
        const QRect capArea = picturePath_.isEmpty() ? inner : QRect(inner.left(), inner.bottom() - captionH + 1,
                                                                     inner.width(), captionH);
        p.drawText(capArea, Qt::AlignCenter | Qt::TextWordWrap, caption_);
    }
}

// ---- HighlightFrame

HighlightFrame::HighlightFrame(QWidget* parent, VbColour c) : QWidget(parent), colour_(c) {
    setFocusPolicy(Qt::NoFocus);
    // Mouse events pass through to the control underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
void HighlightFrame::setColour(VbColour c) {
    colour_ = c;
    update();
}
void HighlightFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(colour_));
    // The start-up benchmark asks, through the category velpo.firsthighlight, for the moment
    // the first highlight is painted (monotonic clock, nanoseconds).
    static bool traced = false;
    // The static flag means the trace is written for the first HighlightFrame painted in the
    // process only.
    if (!traced && traceFirstHighlight().isDebugEnabled()) {
        traced = true;
        const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch()).count();
        qCDebug(traceFirstHighlight, "velpo-first-highlight %lld", now);
    }
}

// ---- Label

Label::Label(QWidget* parent, const QString& text) : QLabel(text, parent) {
    setFocusPolicy(Qt::NoFocus);
    // Plain text, so a caption containing '<' is never read as markup.
    setTextFormat(Qt::PlainText);
}

void Label::setColours(VbColour fore, VbColour back, bool transparentBack) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(fore));
    pal.setColor(QPalette::Window, toQColor(back));
    setPalette(pal);
    // With transparentBack the background is not filled, and the parent shows through.
    setAutoFillBackground(!transparentBack);
}

void Label::setBorder(bool single) {
    setFrameStyle(single ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    setLineWidth(1);
}

// ---- PictureBox

PictureBox::PictureBox(QWidget* parent, VbColour back) : QWidget(parent), back_(back) { setFocusPolicy(Qt::NoFocus); }

void PictureBox::setPicture(const QString& p) {
    path_ = p;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (path_.isEmpty()) {
        p.fillRect(rect(), toQColor(back_));
        return;
    }
    const QPixmap pm = renderPicture(path_, size(), devicePixelRatioF());
    if (!pm.isNull()) p.drawPixmap(rect(), pm);
}

// ---- RichTextBox

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    // The box has no interaction until a window enables it.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::ArrowCursor);
}

void RichTextBox::setPlainTextCr(const QString& text) {
    QString t = text;
    // CRLF is replaced first, so it becomes a single break rather than two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QChar(13), QChar(10));
    setPlainText(t);
}

QString RichTextBox::plainTextCr() const {
    QString t = toPlainText();
    // Breaks come back as a lone CR, so "a\r\nb" set here is returned as "a\rb".
    t.replace(QChar(10), QChar(13));
    return t;
}

}  // namespace velpo
