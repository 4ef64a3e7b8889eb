/*
 * Draws on a fixed-size pixel surface with two image layers: an opaque persistent layer filled
 * with the back colour, and a transparent temporary layer made only when first drawn on. target()
 * picks the layer each drawing goes into, depending on persistentOn_. Every drawing method turns
 * its scale coordinates into pixels through pixelColumn and pixelRow, draws with antialiasing off,
 * moves the current position and schedules a repaint. paintEvent and composedImage lay the
 * temporary layer over the persistent one. The Twips and Pixels scale modes are worked out again
 * whenever the pixel size changes, and any single scale setter switches to the User mode.
 * Out-of-range settings raise error 380.
 */
#include "platform/PictureSurface.h"

#include "platform/Error.h"
#include "platform/Twips.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace velpo {

namespace {

// Error number raised by every setter below that rejects a value (draw width, font size, zero or
// non-finite scale extents).
constexpr int InvalidPropertyValue = 380;
constexpr int DotsPerMeter96 = 3780;  // 96 dpi
constexpr double TwoPi = 2 * std::numbers::pi;
// Never returns, so a rejecting setter stops before it stores the bad value.
[[noreturn]] void invalidPropertyValue() {
    velpo::raise(InvalidPropertyValue, QStringLiteral("Invalid property value"));
}

// Pixel positions far outside any surface are clamped so that they stay integers.
constexpr double PixelLimit = 1 << 24;

// Layers carry 96 dpi so that font metrics measured against them (textWidth, lineHeightPx, print)
// see the same device resolution.
QImage makeLayer(QSize size, QImage::Format format) {
    QImage image(size, format);
    image.setDotsPerMeterX(DotsPerMeter96);
    image.setDotsPerMeterY(DotsPerMeter96);
    return image;
}

// NaN becomes -2^24, which is off every surface. Clamping keeps the int conversion defined: 1e30
// becomes 16777216. nearbyint rounds halves to even under the default rounding mode, so 2.5 gives
// 2.
int roundPixel(double p) {
    if (std::isnan(p)) return int(-PixelLimit);
    return int(std::nearbyint(std::clamp(p, -PixelLimit, PixelLimit)));
}

// The same limits without rounding, for radii in pixels, which stay fractional.
double clampPixel(double p) {
    if (std::isnan(p)) return -PixelLimit;
    return std::clamp(p, -PixelLimit, PixelLimit);
}

// Splits at carriage returns, line feeds and CR LF pairs; "" is one empty line.
QStringList textLines(const QString& text) {
    // Example: "a\r\nb\n" gives "a", "b", "". The CR LF pair counts as one break, and a trailing
    // break leaves an empty last line.
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar('\r') || c == QChar('\n')) {
            lines << current;
            current.clear();
            if (c == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n')) ++i;
        } else {
            current += c;
        }
    }
    lines << current;
    return lines;
}

// Whether the arc of angles start .. start + sweep (0 < sweep <= 2 pi) passes angle a.
bool arcPasses(double start, double sweep, double a) {
    // fmod keeps the sign of a - start, so a negative result is moved into [0, 2 pi). Example:
    // start 3 pi/2, sweep pi, a = 0 gives d = -3 pi/2 + 2 pi = pi/2, which is at most pi, so the
    // arc passes.
    double d = std::fmod(a - start, TwoPi);
    if (d < 0) d += TwoPi;
    return d <= sweep;
}

// A round dot of the pen's width centred on pixel (col, row): the pixels whose centres lie
// within half the width of that pixel's centre.
void stampDot(QImage& image, int col, int row, int width, VbColour colour) {
    // Width 1 gives reach 0, so only the centre pixel is set. Width 3 gives limit 2.25, so all 9
    // pixels are set. Width 4 gives limit 4, so 13 pixels are set and the corners at distance 5
    // are left out. Pixels outside the image are skipped one by one.
    const QRgb pixel = toArgb32(colour);
    const int reach = width / 2;
    const double limit = width * width / 4.0;
    for (int dy = -reach; dy <= reach; ++dy) {
        const int y = row + dy;
        if (y < 0 || y >= image.height()) continue;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int dx = -reach; dx <= reach; ++dx) {
            const int x = col + dx;
            if (x >= 0 && x < image.width() && dx * dx + dy * dy <= limit) line[x] = pixel;
        }
    }
}

}  // namespace

PictureSurface::PictureSurface(int widthPx, int heightPx, QWidget* parent)
    : PictureSurface(QSize(widthPx, heightPx), parent) {}

// The surface is opaque because paintEvent covers every pixel with the RGB32 persistent layer,
// which setPixelSize keeps at the widget's fixed size.
PictureSurface::PictureSurface(QSize pixels, QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPixelSize(pixels);
}

void PictureSurface::setPixelSize(QSize pixels) {
    // A zero size becomes 1 so that the layer is never a null image. The old picture is copied at
    // the top-left, cropped or padded with the back colour. The temporary layer is dropped
    // together with its drawings.
    pixels = pixels.expandedTo(QSize(1, 1));
    QImage fresh = makeLayer(pixels, QImage::Format_RGB32);
    fresh.fill(toArgb32(backColour_));
    if (!persistent_.isNull()) {
        QPainter p(&fresh);
        p.drawImage(0, 0, persistent_);
    }
    persistent_ = std::move(fresh);
    temporary_ = QImage();
    temporaryUsed_ = false;
    // Twips and Pixels scales follow the new size; a User scale is kept, so the same units now map
    // to different pixels.
    if (scaleMode_ != ScaleMode::User) setScaleMode(scaleMode_);
    setFixedSize(pixels);
    update();
}

// --- layers -----------------------------------------------------------------------------------

void PictureSurface::refresh() {
    clearTemporary();
    update();
}

void PictureSurface::clearTemporary() {
    // Only a used layer is wiped; an unused one is already transparent or has yet to be made.
    if (temporaryUsed_) {
        temporary_.fill(Qt::transparent);
        temporaryUsed_ = false;
        update();
    }
}

void PictureSurface::cls() {
    // With persistent drawing off, the persistent picture survives cls and only the temporary
    // layer is cleared.
    if (persistentOn_) persistent_.fill(toArgb32(backColour_));
    clearTemporary();
    currentX_ = 0;
    currentY_ = 0;
    update();
}

void PictureSurface::clearPicture() {
    // Unlike cls, this clears the persistent layer whatever persistentOn_ is, and it leaves the
    // current position as it was.
    persistent_.fill(toArgb32(backColour_));
    clearTemporary();
    update();
}

void PictureSurface::setPicture(const QImage& picture) {
    // The picture is stretched over the whole surface without smoothing, on top of the back
    // colour, which shows through any transparent parts.
    persistent_.fill(toArgb32(backColour_));
    if (!picture.isNull()) {
        QPainter p(&persistent_);
        prepare(p);
        p.drawImage(QRect(QPoint(0, 0), persistent_.size()), picture);
    }
    clearTemporary();
    update();
}

QImage PictureSurface::composedImage() const {
    QImage out = persistent_.copy();
    if (temporaryUsed_) {
        QPainter p(&out);
        p.drawImage(0, 0, temporary_);
    }
    return out;
}

void PictureSurface::ensureTemporary() {
    // The layer is made anew whenever its size no longer matches, as after setPixelSize nulls it.
    // Premultiplied ARGB filled transparent lets the persistent layer show through wherever
    // nothing has been drawn.
    if (temporary_.size() != persistent_.size()) {
        temporary_ = makeLayer(persistent_.size(), QImage::Format_ARGB32_Premultiplied);
        temporary_.fill(Qt::transparent);
    }
}

QImage& PictureSurface::target() {
    if (persistentOn_) return persistent_;
    ensureTemporary();
    // Marking the layer used makes paintEvent and composedImage include it and lets clearTemporary
    // know there is something to wipe.
    temporaryUsed_ = true;
    return temporary_;
}

void PictureSurface::changed() { update(); }

void PictureSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawImage(0, 0, persistent_);
    if (temporaryUsed_) p.drawImage(0, 0, temporary_);
}

// --- settings ---------------------------------------------------------------------------------

void PictureSurface::setBackColour(VbColour colour) {
    // Only the RGB bits are kept: 0x80FF0000 becomes 0xFF0000. Changing the back colour wipes both
    // layers.
    backColour_ = colour & 0xFFFFFF;
    clearPicture();
}

void PictureSurface::setDrawWidth(int pixels) {
    // Accepted range is 1 to 32767 pixels.
    if (pixels < 1 || pixels > 32767) invalidPropertyValue();
    drawWidth_ = pixels;
}

void PictureSurface::setFontName(const QString& name) { fontName_ = name; }

void PictureSurface::setFontSize(double points) {
    // The negated test also rejects NaN. The accepted range is above 0 and up to 2160 points.
    if (!(points > 0) || points > 2160) invalidPropertyValue();
    fontSize_ = points;
}

void PictureSurface::setFontBold(bool on) { fontBold_ = on; }
void PictureSurface::setFontItalic(bool on) { fontItalic_ = on; }

QFont PictureSurface::textFont() const {
    QFont f(fontName_);
    // Points become pixels at 96/72: 12 pt gives 16 px. Sizes that round to 0, such as 0.1 pt, are
    // held at 1 px.
    f.setPixelSize(std::max(1, int(std::lround(fontSize_ * 96.0 / 72.0))));
    f.setBold(fontBold_);
    f.setItalic(fontItalic_);
    // Unantialiased text uses only the fore colour, matching the hard-edged shapes drawn
    // elsewhere.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

int PictureSurface::lineHeightPx() const {
    return QFontMetrics(textFont(), &persistent_).height();
}

// --- scale ------------------------------------------------------------------------------------

void PictureSurface::setScaleMode(ScaleMode mode) {
    scaleMode_ = mode;
    switch (mode) {
    case ScaleMode::User:
        return;
    // Example: a surface 320 pixels wide gets a scale width of 320 × TwipsPerPixel in this mode
    // and 320 in Pixels mode.
    case ScaleMode::Twips:
        scaleLeft_ = scaleTop_ = 0;
        scaleWidth_ = double(persistent_.width()) * TwipsPerPixel;
        scaleHeight_ = double(persistent_.height()) * TwipsPerPixel;
        return;
    case ScaleMode::Pixels:
        scaleLeft_ = scaleTop_ = 0;
        scaleWidth_ = persistent_.width();
        scaleHeight_ = persistent_.height();
        return;
    }
}

void PictureSurface::setScaleLeft(double v) {
    // Each single scale setter switches to User, so a later resize leaves the scale alone.
    scaleLeft_ = v;
    scaleMode_ = ScaleMode::User;
}

void PictureSurface::setScaleTop(double v) {
    scaleTop_ = v;
    scaleMode_ = ScaleMode::User;
}

void PictureSurface::setScaleWidth(double v) {
    // Zero and non-finite widths are rejected; a negative width is accepted.
    if (v == 0 || !std::isfinite(v)) invalidPropertyValue();
    scaleWidth_ = v;
    scaleMode_ = ScaleMode::User;
}

void PictureSurface::setScaleHeight(double v) {
    if (v == 0 || !std::isfinite(v)) invalidPropertyValue();
    scaleHeight_ = v;
    scaleMode_ = ScaleMode::User;
}

void PictureSurface::setScale(double left, double top, double right, double bottom) {
    // The extents may be negative. Example: setScale(0, 100, 200, 0) gives width 200 and height
    // -100.
    const double w = right - left, h = bottom - top;
    if (w == 0 || h == 0 || !std::isfinite(w) || !std::isfinite(h))
        invalidPropertyValue();
    scaleLeft_ = left;
    scaleTop_ = top;
    scaleWidth_ = w;
    scaleHeight_ = h;
    scaleMode_ = ScaleMode::User;
}

int PictureSurface::pixelColumn(double x) const { return roundPixel(toPixelX(x)); }
int PictureSurface::pixelRow(double y) const { return roundPixel(toPixelY(y)); }

double PictureSurface::scaleX(double width, ScaleMode from, ScaleMode to) const {
    // The value goes through pixels: first from the source mode, then into the target. Any mode
    // other than User or Twips counts as pixels, so Pixels to Pixels returns the width unchanged.
    double px = width;
    if (from == ScaleMode::User) px = width * pixelsPerUnitX();
    else if (from == ScaleMode::Twips) px = width / TwipsPerPixel;
    if (to == ScaleMode::User) return px / pixelsPerUnitX();
    if (to == ScaleMode::Twips) return px * TwipsPerPixel;
    return px;
}

double PictureSurface::scaleY(double height, ScaleMode from, ScaleMode to) const {
    double px = height;
    if (from == ScaleMode::User) px = height * pixelsPerUnitY();
    else if (from == ScaleMode::Twips) px = height / TwipsPerPixel;
    if (to == ScaleMode::User) return px / pixelsPerUnitY();
    if (to == ScaleMode::Twips) return px * TwipsPerPixel;
    return px;
}

// --- drawing ----------------------------------------------------------------------------------

void PictureSurface::prepare(QPainter& p) const {
    // Antialiasing, text antialiasing and smooth image scaling are all turned off, so every drawn
    // pixel takes a whole colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// One-pixel pens are drawn through integer pixel positions with both end points included; a
// wider pen is stroked around the pixel centres with round ends. The dotted style exists for
// one-pixel pens only, as three pixels on and three off; a wider pen is always solid.
QPen PictureSurface::outlinePen(VbColour colour) const {
    QPen pen(toQColor(colour));
    if (drawWidth_ <= 1) {
        pen.setWidth(1);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (drawStyle_ == DrawStyle::Dot) pen.setDashPattern({3, 3});
    } else {
        pen.setWidth(drawWidth_);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

void PictureSurface::line(double x1, double y1, double x2, double y2, std::optional<VbColour> colour) {
    const VbColour c = pick(colour);
    const int c1 = pixelColumn(x1), r1 = pixelRow(y1), c2 = pixelColumn(x2), r2 = pixelRow(y2);
    // A line whose two ends round to the same pixel is stamped as a round dot of the pen width, as
    // pset does.
    if (c1 == c2 && r1 == r2) {
        stampDot(target(), c1, r1, drawWidth_, c);
    } else {
        QPainter p(&target());
        prepare(p);
        p.setPen(outlinePen(c));
        if (drawWidth_ <= 1) p.drawLine(QPoint(c1, r1), QPoint(c2, r2));
        else p.drawLine(QPointF(c1 + 0.5, r1 + 0.5), QPointF(c2 + 0.5, r2 + 0.5));
    }
    // The current position moves to the unrounded end point in scale units.
    currentX_ = x2;
    currentY_ = y2;
    changed();
}

namespace {

// Draws a rectangle of pixel corners (l, t) - (r, b), l <= r, t <= b: inside filled with
// `inside` when given, then the outline with the pen.
void drawBox(QImage& image, int l, int t, int r, int b, const QPen& pen, std::optional<QColor> inside) {
    // Corners on the same pixel give a dot, and corners on one row or column give a line. The fill
    // covers both corners inclusively: l = 2 and r = 5 fill 4 columns.
    if (l == r && t == b) {
        stampDot(image, l, t, pen.width(), fromQColor(pen.color()));
        return;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (inside) p.fillRect(QRect(l, t, r - l + 1, b - t + 1), *inside);
    p.setBrush(Qt::NoBrush);
    if (pen.width() <= 1) {
        p.setPen(pen);
        if (l == r || t == b) p.drawLine(QPoint(l, t), QPoint(r, b));
        else p.drawRect(QRect(l, t, r - l, b - t));
    } else {
        // Wide outlines get mitred joins and square caps so that box corners stay square instead
        // of rounded.
        QPen square = pen;
        square.setJoinStyle(Qt::MiterJoin);
        square.setCapStyle(Qt::SquareCap);
        p.setPen(square);
        if (l == r || t == b) p.drawLine(QPointF(l + 0.5, t + 0.5), QPointF(r + 0.5, b + 0.5));
        else p.drawRect(QRectF(l + 0.5, t + 0.5, r - l, b - t));
    }
}

}  // namespace

void PictureSurface::box(double x1, double y1, double x2, double y2, std::optional<VbColour> colour) {
    const VbColour c = pick(colour);
    int l = pixelColumn(x1), r = pixelColumn(x2), t = pixelRow(y1), b = pixelRow(y2);
    // Corners are put in order, so any two opposite corners work; the current position still takes
    // the second corner as given.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    std::optional<QColor> inside;
    // The inside is filled, in the fill colour, only with the solid fill style; otherwise only the
    // outline is drawn.
    if (fillStyle_ == FillStyle::Solid) inside = toQColor(fillColour_);
    drawBox(target(), l, t, r, b, outlinePen(c), inside);
    currentX_ = x2;
    currentY_ = y2;
    changed();
}

void PictureSurface::filledBox(double x1, double y1, double x2, double y2, std::optional<VbColour> colour) {
    const VbColour c = pick(colour);
    int l = pixelColumn(x1), r = pixelColumn(x2), t = pixelRow(y1), b = pixelRow(y2);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    QPen pen = outlinePen(c);
    // The dotted style is turned off here, so the outline and the inside are both solid in the
    // drawing colour.
    pen.setStyle(Qt::SolidLine);
    drawBox(target(), l, t, r, b, pen, toQColor(c));
    currentX_ = x2;
    currentY_ = y2;
    changed();
}

void PictureSurface::circle(double cx, double cy, double radius, std::optional<VbColour> colour,
                            std::optional<double> start, std::optional<double> end, double aspect) {
    const VbColour c = pick(colour);
    // The current position moves to the centre even when nothing is drawn below.
    currentX_ = cx;
    currentY_ = cy;
    if (std::isnan(aspect) || std::isnan(radius)) return;
    // The given radius is the longer axis. Example: radius 100 with aspect 2 gives rx 50 and ry
    // 100. An infinite aspect flattens the ellipse to a vertical segment.
    const double r = std::abs(radius), a = std::abs(aspect);
    double rx, ry;  // in scale units
    if (a <= 1) {
        rx = r;
        ry = r * a;
    } else {
        ry = r;
        rx = std::isinf(a) ? 0 : r / a;
    }
    const double rxp = clampPixel(std::abs(rx * pixelsPerUnitX()));
    const double ryp = clampPixel(std::abs(ry * pixelsPerUnitY()));
    if (rxp == 0 && ryp == 0) return;

    // The ellipse is whole only when neither angle is given; a single angle gives an arc from 0 or
    // up to 2 pi. Example: start 3 pi/2 and end pi/2 give fmod(-pi) = -pi, which wraps to a sweep
    // of pi. Equal angles give a sweep of 2 pi.
    const bool full = !start && !end;
    double s = 0, sweep = TwoPi;
    if (!full) {
        s = start.value_or(0);
        const double e = end.value_or(TwoPi);
        if (!std::isfinite(s) || !std::isfinite(e)) return;
        sweep = std::fmod(e - s, TwoPi);
        if (sweep <= 0) sweep += TwoPi;
    }

    const QPen pen = outlinePen(c);
    const double o = drawWidth_ <= 1 ? 0.0 : 0.5;  // wide pens are stroked around pixel centres
    // Both offsets here are in pixels, so the centre sits on a pixel centre for wide pens.
    const double pcx = pixelColumn(cx) + o, pcy = pixelRow(cy) + o;
    {
        QPainter p(&target());
        prepare(p);
        if (rxp == 0 || ryp == 0) {
            // Flat: the segment the ellipse (or the arc) collapses to.
            double lo = -1, hi = 1;  // range of cos (flat vertically) or of -sin (flat horizontally)
            if (ryp == 0) {
                // With a flat vertical radius, x follows cos along the arc. It reaches -1 or 1
                // only when the arc passes pi or 0; otherwise its extremes are at the arc's ends.
                // Example: an arc from 0 to pi/2 gives lo = 0 and hi = 1, from the centre to rxp
                // on the right.
                lo = arcPasses(s, sweep, std::numbers::pi) ? -1 : std::min(std::cos(s), std::cos(s + sweep));
                hi = arcPasses(s, sweep, 0) ? 1 : std::max(std::cos(s), std::cos(s + sweep));
            } else {
                // Rows grow downwards, so y follows -sin, and the top end is reached at pi/2.
                lo = arcPasses(s, sweep, std::numbers::pi / 2) ? -1 : std::min(-std::sin(s), -std::sin(s + sweep));
                hi = arcPasses(s, sweep, 3 * std::numbers::pi / 2) ? 1 : std::max(-std::sin(s), -std::sin(s + sweep));
            }
            p.setPen(pen);
            QPointF from, to;
            if (ryp == 0) {
                from = QPointF(pcx + rxp * lo, pcy);
                to = QPointF(pcx + rxp * hi, pcy);
            } else {
                from = QPointF(pcx, pcy + ryp * lo);
                to = QPointF(pcx, pcy + ryp * hi);
            }
            if (o == 0) {
                // A one-pixel pen is rounded to whole pixels, and a segment shorter than a pixel
                // becomes one point.
                const QPoint f(roundPixel(from.x()), roundPixel(from.y())), t(roundPixel(to.x()), roundPixel(to.y()));
                if (f == t) p.drawPoint(f);
                else p.drawLine(f, t);
            } else {
                p.drawLine(from, to);
            }
        } else {
            const QRectF rect(pcx - rxp, pcy - ryp, 2 * rxp, 2 * ryp);
            QPainterPath path;
            if (full) {
                path.addEllipse(rect);
                if (fillStyle_ == FillStyle::Solid) {
                    // The inside is painted up to the middle of the outline, so that no pixel
                    // is left between the two. A solid outline covers exactly the pixels that
                    // stroke would, so then the inside alone is enough.
                    if (pen.style() == Qt::SolidLine) {
                        p.setPen(Qt::NoPen);
                    } else {
                        QPen under = pen;
                        under.setStyle(Qt::SolidLine);
                        under.setColor(toQColor(fillColour_));
                        p.setPen(under);
                    }
                    p.setBrush(toQColor(fillColour_));
                    p.drawPath(path);
                }
            } else {
                const double degrees = 180.0 / std::numbers::pi;
                // Angles are passed to Qt in degrees. arcMoveTo starts the path on the ellipse, so
                // no line joins the arc to the centre.
                path.arcMoveTo(rect, s * degrees);
                path.arcTo(rect, s * degrees, sweep * degrees);
            }
            // The outline is stroked last, over any inside painted above.
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
    }
    changed();
}

void PictureSurface::pset(double x, double y, std::optional<VbColour> colour) {
    const VbColour c = pick(colour);
    const int col = pixelColumn(x), row = pixelRow(y);
    stampDot(target(), col, row, drawWidth_, c);
    currentX_ = x;
    currentY_ = y;
    changed();
}

void PictureSurface::print(const QString& text) {
    const QStringList lines = textLines(text);
    const QFont font = textFont();
    QImage& image = target();
    const QFontMetrics fm(font, &image);
    // The line height is turned into scale units so that currentY_ advances in the surface's own
    // units.
    const double lineHeight = fm.height() / pixelsPerUnitY();
    {
        QPainter p(&image);
        prepare(p);
        p.setFont(font);
        p.setPen(toQColor(foreColour_));
        double x = currentX_;
        for (const QString& line : lines) {
            // The baseline goes one ascent below the current row, so currentY_ marks the top of
            // the line. Empty lines draw nothing but still advance. Example: "a\n" advances two
            // lines.
            if (!line.isEmpty()) p.drawText(QPoint(pixelColumn(x), pixelRow(currentY_) + fm.ascent()), line);
            currentY_ += lineHeight;
            // Lines after the first start at scaleLeft_, and so does the text that follows the
            // print.
            x = scaleLeft_;
        }
    }
    currentX_ = scaleLeft_;
    changed();
}

double PictureSurface::textWidth(const QString& text) const {
    // Returns the widest line's advance, converted to scale units.
    const QFontMetrics fm(textFont(), &persistent_);
    int widest = 0;
    for (const QString& line : textLines(text)) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest / pixelsPerUnitX();
}

double PictureSurface::textHeight(const QString& text) const {
    // "" still counts as one line, so textHeight("") is one line high.
    return double(textLines(text).size()) * lineHeightPx() / pixelsPerUnitY();
}

void PictureSurface::paintPicture(const QImage& picture, double x, double y, double width, double height) {
    if (picture.isNull()) return;
    const int l = pixelColumn(x), r = pixelColumn(x + width), t = pixelRow(y), b = pixelRow(y + height);
    // A picture whose width or height rounds to zero pixels draws nothing.
    if (l == r || t == b) return;
    // A negative extent mirrors the picture. Example: on a pixel scale, x = 100 and width = -50
    // draw a horizontally mirrored image over columns 50 to 100.
    const QImage source = (r < l || b < t) ? picture.mirrored(r < l, b < t) : picture;
    {
        QPainter p(&target());
        prepare(p);
        p.drawImage(QRect(std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t)), source);
    }
    changed();
}

VbColour PictureSurface::point(double x, double y) const {
    const int col = pixelColumn(x), row = pixelRow(y);
    // Only the persistent layer is read, so temporary drawings are not seen. A point outside the
    // surface gives -1.
    if (!persistent_.rect().contains(col, row)) return -1;
    return fromArgb32(reinterpret_cast<const QRgb*>(persistent_.constScanLine(row))[col]);
}

}  // namespace velpo
