#pragma once
// A picture box: the drawing canvas and the small previews.
//
// Two layers, both the surface's size in pixels:
//  - the persistent layer, an opaque 96 dpi image that keeps everything drawn while
//    persistent drawing is on; it is what point() reads and what a flood fill works on;
//  - the temporary layer, drawn over it while persistent drawing is off, dropped by
//    refresh().
// Coordinates go through the surface's scale (user scale, twips or pixels). Drawing is never
// antialiased, so every pixel has exactly one of the colours asked for. Colours are the
// program's 0x00BBGGRR values.
//
// The widget can be used without ever being shown (tests, previews drawn off screen, the
// bitmap export); it never takes the keyboard focus.
#include "platform/Colour.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace velpo {

enum class ScaleMode { User = 0, Twips = 1, Pixels = 3 };
enum class FillStyle { Solid = 0, Transparent = 1 };
enum class DrawStyle { Solid = 0, Dot = 2 };

class PictureSurface : public QWidget {
    Q_OBJECT

public:
    // A surface of width x height pixels, scale in twips, back colour light grey, fore colour
    // black, transparent fill, solid 1-pixel pen, persistent drawing off.
    PictureSurface(int widthPx, int heightPx, QWidget* parent = nullptr);
    explicit PictureSurface(QSize pixels, QWidget* parent = nullptr);

    QSize pixelSize() const { return persistent_.size(); }
    // Resizes both layers; what fits of the persistent picture stays at the top left, the
    // rest takes the back colour. A user scale keeps its corners; twips and pixels follow.
    void setPixelSize(QSize pixels);

    // --- layers ---------------------------------------------------------------------------
    // While on, drawing goes to the persistent layer; while off, to the temporary layer.
    void setPersistent(bool on) { persistentOn_ = on; }
    bool persistent() const { return persistentOn_; }
    // Repaints: the temporary layer is dropped and the persistent picture shows alone.
    void refresh();
    void clearTemporary();
    // Clears what is being drawn to: with persistent drawing on, both layers are erased to
    // the back colour; with it off, the temporary layer is dropped and the persistent picture
    // shows. The current position goes back to 0, 0.
    void cls();
    // Gives the surface an empty picture: the persistent layer takes the back colour and the
    // temporary layer is dropped.
    void clearPicture();
    // Replaces the persistent picture (scaled to the surface if its size differs).
    void setPicture(const QImage& picture);
    const QImage& persistentImage() const { return persistent_; }
    // The persistent layer for pixel work (the flood fill); call update() after changing it.
    QImage& persistentImageForWriting() { return persistent_; }
    // What the widget shows: the persistent picture with the temporary layer over it.
    QImage composedImage() const;
    bool hasTemporary() const { return temporaryUsed_; }

    // --- settings ---------------------------------------------------------------------------
    VbColour backColour() const { return backColour_; }
    // Setting the back colour erases both layers to it.
    void setBackColour(VbColour colour);
    VbColour foreColour() const { return foreColour_; }
    void setForeColour(VbColour colour) { foreColour_ = colour & 0xFFFFFF; }
    VbColour fillColour() const { return fillColour_; }
    void setFillColour(VbColour colour) { fillColour_ = colour & 0xFFFFFF; }
    FillStyle fillStyle() const { return fillStyle_; }
    void setFillStyle(FillStyle style) { fillStyle_ = style; }
    DrawStyle drawStyle() const { return drawStyle_; }
    void setDrawStyle(DrawStyle style) { drawStyle_ = style; }
    int drawWidth() const { return drawWidth_; }
    // Width in pixels, 1 to 32767; anything else is an invalid property value (380).
    void setDrawWidth(int pixels);

    double currentX() const { return currentX_; }
    double currentY() const { return currentY_; }
    void setCurrentX(double x) { currentX_ = x; }
    void setCurrentY(double y) { currentY_ = y; }

    QString fontName() const { return fontName_; }
    void setFontName(const QString& name);
    double fontSize() const { return fontSize_; }
    // Points at 96 dpi; the glyphs get the nearest whole pixel height. Not above 0: 380.
    void setFontSize(double points);
    bool fontBold() const { return fontBold_; }
    void setFontBold(bool on);
    bool fontItalic() const { return fontItalic_; }
    void setFontItalic(bool on);
    // The font text is written and measured with.
    QFont textFont() const;

    // --- scale ------------------------------------------------------------------------------
    ScaleMode scaleMode() const { return scaleMode_; }
    // Twips and pixels put the origin at the top left; User keeps the current corners.
    void setScaleMode(ScaleMode mode);
    double scaleLeft() const { return scaleLeft_; }
    double scaleTop() const { return scaleTop_; }
    double scaleWidth() const { return scaleWidth_; }
    double scaleHeight() const { return scaleHeight_; }
    // Setting any of the four makes the scale a user scale. A width or height of 0 is an
    // invalid property value (380).
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void setScaleWidth(double v);
    void setScaleHeight(double v);
    // A user scale: (left, top) is the top-left corner of the surface, (right, bottom) the
    // bottom-right one. Equal coordinates on an axis: 380.
    void setScale(double left, double top, double right, double bottom);

    // Positions in the current scale to pixel positions (not rounded) and back: the left
    // edge of the scale is pixel position 0, the right edge the width in pixels.
    double toPixelX(double x) const { return (x - scaleLeft_) * persistent_.width() / scaleWidth_; }
    double toPixelY(double y) const { return (y - scaleTop_) * persistent_.height() / scaleHeight_; }
    double fromPixelX(double px) const { return scaleLeft_ + px * scaleWidth_ / persistent_.width(); }
    double fromPixelY(double py) const { return scaleTop_ + py * scaleHeight_ / persistent_.height(); }
    // The pixel a position falls on: the pixel position rounded, halves to even.
    int pixelColumn(double x) const;
    int pixelRow(double y) const;
    // A width or height converted between units; ScaleMode::User is this surface's scale.
    double scaleX(double width, ScaleMode from, ScaleMode to) const;
    double scaleY(double height, ScaleMode from, ScaleMode to) const;

    // --- drawing ----------------------------------------------------------------------------
    // An omitted colour is the fore colour. Every call draws on the layer that persistent
    // drawing selects.

    // A line with both end points drawn; the current position moves to (x2, y2).
    void line(double x1, double y1, double x2, double y2, std::optional<VbColour> colour = {});
    // The rectangle with corners (x1, y1) and (x2, y2), in either order: outline in the
    // colour, inside by the fill style and fill colour. The current position moves to
    // (x2, y2).
    void box(double x1, double y1, double x2, double y2, std::optional<VbColour> colour = {});
    // The same rectangle filled solid with the colour, outline included.
    void filledBox(double x1, double y1, double x2, double y2, std::optional<VbColour> colour = {});
    // An ellipse, or an arc of it when a start or an end angle is given (the missing one is
    // 0 or 2 pi). aspect is the vertical radius over the horizontal one: when it is at most
    // 1 the radius is the horizontal radius, else the vertical one. Angles are radians,
    // counter-clockwise on the screen, 0 pointing right; the arc runs from start to end
    // and passes through 0 when end < start (start = end gives the whole ellipse). A full
    // ellipse is filled by the fill settings; an arc never is. A zero radius draws nothing;
    // a flat ellipse (one radius 0, or an infinite or zero aspect) draws the line it
    // collapses to. The current position moves to the centre.
    void circle(double cx, double cy, double radius, std::optional<VbColour> colour = {},
                std::optional<double> start = {}, std::optional<double> end = {}, double aspect = 1.0);
    // Sets one pixel (a dot of the pen's width when it is wider than 1); the current
    // position moves there.
    void pset(double x, double y, std::optional<VbColour> colour = {});
    // Writes text in the fore colour with its top left at the current position, on a
    // transparent background. A carriage return (or line feed, or both) starts a new line
    // at the left edge. Afterwards the current position is at the left edge, one line lower
    // than the last line written.
    void print(const QString& text);
    // Width of the widest line and height of all lines (as many as carriage returns + 1),
    // in the current scale.
    double textWidth(const QString& text) const;
    double textHeight(const QString& text) const;
    // Draws a picture stretched over the box at (x, y) with the given width and height (a
    // negative width or height mirrors it), without smoothing.
    void paintPicture(const QImage& picture, double x, double y, double width, double height);
    // The colour of the persistent layer at a position, or -1 outside the surface.
    VbColour point(double x, double y) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pixelsPerUnitX() const { return persistent_.width() / scaleWidth_; }
    double pixelsPerUnitY() const { return persistent_.height() / scaleHeight_; }
    QImage& target();
    void prepare(QPainter& p) const;
    QPen outlinePen(VbColour colour) const;
    void ensureTemporary();
    void changed();
    VbColour pick(std::optional<VbColour> colour) const { return colour ? (*colour & 0xFFFFFF) : foreColour_; }
    int lineHeightPx() const;

    QImage persistent_;
    QImage temporary_;
    bool temporaryUsed_ = false;
    bool persistentOn_ = false;

    VbColour backColour_ = colours::LightGrey;
    VbColour foreColour_ = colours::Black;
    VbColour fillColour_ = colours::Black;
    FillStyle fillStyle_ = FillStyle::Transparent;
    DrawStyle drawStyle_ = DrawStyle::Solid;
    int drawWidth_ = 1;
    double currentX_ = 0;
    double currentY_ = 0;

    QString fontName_ = QStringLiteral("Times New Roman");
    double fontSize_ = 12;
    bool fontBold_ = false;
    bool fontItalic_ = false;

    ScaleMode scaleMode_ = ScaleMode::Twips;
    double scaleLeft_ = 0;
    double scaleTop_ = 0;
    double scaleWidth_ = 1;
    double scaleHeight_ = 1;
};

// Persistent drawing on for the life of the guard, off afterwards whatever happens.
class PersistentDrawing {
public:
    explicit PersistentDrawing(PictureSurface& surface) : s_(surface) { s_.setPersistent(true); }
    ~PersistentDrawing() { s_.setPersistent(false); }
    PersistentDrawing(const PersistentDrawing&) = delete;
    PersistentDrawing& operator=(const PersistentDrawing&) = delete;

private:
    PictureSurface& s_;
};

}  // namespace velpo
