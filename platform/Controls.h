#pragma once
// The controls the windows are made of: picture push buttons (picture above the caption, a back
// colour, never focused), the highlight frames behind them, labels, the black focus strip,
// and a read-only rich-text box. Places and sizes are given in twips.
#include "platform/Colour.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <map>

namespace velpo {

// A font by its classic name and point size; the metric twins of Arial and Times New Roman
// stand in for them. Sizes are set in pixels at 96 dpi, so layouts do not depend on the screen.
QFont classicFont(const QString& name, double points, bool bold = false, bool italic = false);

void placeTwips(QWidget* w, double left, double top, double width, double height);

// The name by which the window's code knows a control, with its index where the control is a
// member of a control array: kept as the control's object name ("ScrittaNomeDisegno",
// "TastoDisegno(103)") for whoever looks into a window from outside, such as the tests'
// inventories. It changes nothing of what the control does or shows.
void setControlName(QWidget* control, const QString& name, int index = -1);
template <class W>
W* named(W* control, const char* name, int index = -1) {
    setControlName(control, QString::fromUtf8(name), index);
    return control;
}

class PictureButton : public QWidget {
    Q_OBJECT
public:
    PictureButton(QWidget* parent, int index);
    int index() const { return index_; }
    void setCaption(const QString& c);
    QString caption() const { return caption_; }
    void setPicture(const QString& resourcePath);  // an SVG or bitmap; empty for none
    QString picturePath() const { return picturePath_; }
    void setBackColour(VbColour c);
    VbColour backColour() const { return back_; }
    void setForeColour(VbColour c);
    void setDefaultMark(bool on);
    bool hasDefaultMark() const { return defaultMark_; }
    // Acts as a press would: raises clicked(index) unless hidden or disabled.
    void click();

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int index_;
    QString caption_;
    QString picturePath_;
    VbColour back_ = 0xC0C0C0;
    VbColour fore_ = 0x000000;
    bool defaultMark_ = false;
    bool pressed_ = false;
};

class HighlightFrame : public QWidget {
public:
    explicit HighlightFrame(QWidget* parent, VbColour c = 0x00FF00);
    void setColour(VbColour c);
    VbColour colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    VbColour colour_;
};

class Label : public QLabel {
public:
    explicit Label(QWidget* parent, const QString& text = {});
    void setColours(VbColour fore, VbColour back, bool transparentBack = false);
    void setBorder(bool single);
};

// A flat coloured strip (the focus strip) or a plain picture box showing a picture stretched.
class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent, VbColour back = 0);
    void setPicture(const QString& resourcePath);
    QString picturePath() const { return path_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    VbColour back_;
    QString path_;
};

// Read-only text that never takes the focus. Plain text keeps carriage returns as line breaks.
class RichTextBox : public QTextEdit {
public:
    explicit RichTextBox(QWidget* parent);
    void setPlainTextCr(const QString& text);
    QString plainTextCr() const;
};

// A control array: controls by index.
template <class T>
class ControlArray {
public:
    T*& operator[](int index) { return items_[index]; }
    T* at(int index) const {
        auto it = items_.find(index);
        return it == items_.end() ? nullptr : it->second;
    }
    bool contains(int index) const { return items_.count(index) != 0; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::map<int, T*> items_;
};

// Renders a picture from the resources (SVG or bitmap) at a size; a null pixmap when missing.
// At a device pixel ratio above 1 the picture has that many more pixels (its logical size is
// the same), drawn sharp.
QPixmap renderPicture(const QString& resourcePath, QSize size, qreal devicePixelRatio = 1);

}  // namespace velpo
