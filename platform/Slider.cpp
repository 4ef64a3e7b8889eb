/*
 * Draws a read-only horizontal scale. The setters clamp and store the range, value, tick spacing,
 * margins and back colour, then request a repaint, and paintEvent draws the track, the ticks and
 * the thumb. columnOf maps a value to a pixel column between the left margin and width minus one
 * minus the right margin. Both the ticks and the thumb use it, so the thumb's point sits on the
 * column of its value's tick.
 */
#include "platform/Slider.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace velpo {

Slider::Slider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Mouse events pass through to whatever lies beneath, so only calls from the owning window
    // change the value.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Slider::setRange(int minimum, int maximum) {
    min_ = minimum;
    // Example: setRange(5, 2) gives minimum 5 and maximum 5, and any value becomes 5.
    max_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, min_, max_);
    update();
}

void Slider::setValue(int v) {
    v = std::clamp(v, min_, max_);
    // An unchanged value returns before update(), so setting the same value again does not
    // repaint.
    if (v == value_) return;
    value_ = v;
    update();
}

void Slider::setTickFrequency(int steps) {
    tickFrequency_ = steps;
    update();
}

void Slider::setTrackMargins(int leftPx, int rightPx) {
    marginLeft_ = std::max(0, leftPx);
    marginRight_ = std::max(0, rightPx);
    update();
}

void Slider::setBackColour(VbColour c) {
    back_ = c;
    update();
}

int Slider::columnOf(int v) const {
    const int x0 = marginLeft_;
    // On a widget narrower than its two margins the right end is held at the left one, so every
    // value maps to x0.
    const int x1 = std::max(x0, width() - 1 - marginRight_);
    if (max_ == min_) return x0;
    // Example: range 0 to 10, margins 11, width 123: x0 is 11, x1 is 111, and value 3 gives 11 +
    // lround(0.3 * 100) = 41.
    const double t = double(std::clamp(v, min_, max_) - min_) / double(max_ - min_);
    return x0 + int(std::lround(t * (x1 - x0)));
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), toQColor(back_));
    const int h = height();
    const QColor dark(128, 128, 128), shadow(64, 64, 64), light(255, 255, 255), face = toQColor(back_);

    // The track: a sunken groove across the whole value range.
    const int trackTop = std::max(2, h / 3 - 2);
    // The groove reaches two pixels past the first and last value columns on each side.
    const int xa = marginLeft_ - 2, xb = width() - 1 - marginRight_ + 2;
    p.setPen(dark);
    p.drawLine(xa, trackTop, xb, trackTop);
    p.drawLine(xa, trackTop, xa, trackTop + 3);
    p.setPen(shadow);
    p.drawLine(xa + 1, trackTop + 1, xb - 1, trackTop + 1);
    p.setPen(light);
    p.drawLine(xa, trackTop + 4, xb, trackTop + 4);
    p.drawLine(xb, trackTop, xb, trackTop + 4);

    // Ticks along the bottom edge.
    const int tickTop = h - 7, tickBottom = h - 4;
    p.setPen(Qt::black);
    auto tick = [&](int v) {
        const int x = columnOf(v);
        p.drawLine(x, tickTop, x, tickBottom);
    };
    if (tickFrequency_ > 0) {
        // The counter is long long so that adding tickFrequency_ near the int maximum cannot wrap
        // and loop forever; the ends are drawn afterwards because the step need not land on max_.
        for (long long v = min_; v <= max_; v += tickFrequency_) tick(int(v));
    }
    tick(min_);
    tick(max_);

    // The thumb at the value: a raised block pointing down at its tick.
    const int cx = columnOf(value_);
    const int half = 5;
    // The body ends 8 pixels above the ticks and its point 3 pixels above them.
    const int top = 3, bodyBottom = tickTop - 8, tip = tickTop - 3;
    const QPolygon thumb({QPoint(cx - half, top), QPoint(cx + half, top), QPoint(cx + half, bodyBottom),
                          QPoint(cx, tip), QPoint(cx - half, bodyBottom)});
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawPolygon(thumb);
    p.setBrush(Qt::NoBrush);
    // Light on the top and left edges, shadow and dark on the right give the raised look.
    p.setPen(light);
    p.drawLine(cx - half, top, cx + half - 1, top);
    p.drawLine(cx - half, top, cx - half, bodyBottom);
    p.drawLine(cx - half, bodyBottom, cx - 1, tip - 1);
    p.setPen(shadow);
    p.drawLine(cx + half, top, cx + half, bodyBottom);
    p.drawLine(cx + half, bodyBottom, cx, tip);
    p.setPen(dark);
    p.drawLine(cx + half - 1, top + 1, cx + half - 1, bodyBottom);
}

}  // namespace velpo
