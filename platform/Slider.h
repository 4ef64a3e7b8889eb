#pragma once
// A horizontal slider that shows a value on a scale: a sunken track, a tick mark every
// tickFrequency() steps from minimum to maximum and a thumb at the current value. It only
// shows; it never takes the keyboard focus and ignores the mouse, the window that owns it
// sets the value.
#include "platform/Colour.h"

#include <QWidget>

namespace velpo {

class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    // A maximum below the minimum is taken as the minimum. The value is kept inside the range.
    void setRange(int minimum, int maximum);
    void setMinimum(int v) { setRange(v, max_); }
    void setMaximum(int v) { setRange(min_, v); }
    int value() const { return value_; }
    void setValue(int v);
    int smallChange() const { return small_; }
    void setSmallChange(int v) { small_ = v; }
    int largeChange() const { return large_; }
    void setLargeChange(int v) { large_ = v; }
    // One tick every `steps` values (0 or less: ticks at the two ends only).
    int tickFrequency() const { return tickFrequency_; }
    void setTickFrequency(int steps);

    // Where the track's first and last value lie, in pixels from the left and right edges.
    void setTrackMargins(int leftPx, int rightPx);
    // The pixel column of a value's tick (and of the thumb's middle at that value).
    int columnOf(int value) const;

    void setBackColour(VbColour c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int min_ = 0, max_ = 10, value_ = 0;
    int small_ = 1, large_ = 1;
    int tickFrequency_ = 1;
    int marginLeft_ = 11, marginRight_ = 11;
    VbColour back_ = 0xC0C0C0;
};

}  // namespace velpo
