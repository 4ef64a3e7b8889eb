#pragma once
// The base of every window: a fixed client area laid out in twips inside a frame the window
// draws itself (a thin border and a caption bar), key preview with the classic key codes, a default-button mark of our own, modal and modeless showing, and an
// unload that never destroys a window while its own code is on the stack.
#include "platform/Colour.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <vector>

class QEventLoop;
class QKeyEvent;
class QPainter;

namespace velpo {

class PictureButton;

namespace key {
constexpr int Backspace = 8, Tab = 9, Enter = 13, Escape = 27, Space = 32;
constexpr int Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46;
constexpr int F1 = 112, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;
}  // namespace key

// Classic key code of a Qt key (0 when it has none).
int classicKeyCode(int qtKey);
int classicShiftMask(Qt::KeyboardModifiers m);

// Marks window code on the stack for as long as it lives. Windows unloaded meanwhile are
// deleted only once no window code runs any more, whatever event loop runs in between (a modal
// box, a search that lets events run); a modal window goes sooner, once its modal show has
// returned.
class WindowCodeScope {
public:
    WindowCodeScope();
    ~WindowCodeScope();
    WindowCodeScope(const WindowCodeScope&) = delete;
    WindowCodeScope& operator=(const WindowCodeScope&) = delete;
};

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // The window is its client area plus its frame. Controls made with the form as their parent
    // move into the client area before the form is first shown, keeping their client places.
    void setClientSizeTwips(int widthTwips, int heightTwips);
    // A window with no caption shows only a thin border; the others show the caption bar, whose
    // text is windowTitle().
    void setCaptionBar(bool shown);
    bool hasCaptionBar() const { return captionBar_; }
    // A caption whose middle part varies in length (a folder's name, a window's own title) and
    // whose tail must be read whole (the highlighted command): the title becomes
    // head + middle + tail, and where it is too long for its strip the middle alone loses
    // letters to an ellipsis, for as long as the title stays that text. A plain caption is cut
    // short at its end.
    void setCaption(const QString& head, const QString& middle, const QString& tail);
    QWidget* clientArea() const { return client_; }
    // Places in window coordinates: the window's layout (its frame and client area; in the
    // middle of a full-screen window whose layouts are centred, else the whole window), the
    // client area, and the caption's title strip (empty without a caption bar).
    QRect layoutRect() const;
    QRect clientRect() const;
    QRect captionRect() const;
    // The title strip as every window draws it: white bold text on the dark blue of the active
    // caption. A title too long for it is cut short with an ellipsis: within the part of
    // `shortenLength` characters from `shortenFrom` when there is one, else at its end.
    // At a device pixel ratio above 1 the image has that many more pixels, drawn sharp.
    static QImage captionImage(const QString& title, QSize size, qsizetype shortenFrom = 0, qsizetype shortenLength = 0,
                               qreal devicePixelRatio = 1);
    // The strip of this window's caption as it draws it.
    QImage captionImage(qreal devicePixelRatio = 1) const;

    // The frame of a captioned window, for any top-level window that wears it: the margins
    // between the window's edge and its client area, and the drawing of the border and of the
    // caption strip (a null caption: the thin border of a window without a caption bar).
    static QMargins frameMargins(bool captionBar);
    static QRect captionStrip(const QRect& window);
    static void paintFrame(QPainter& p, const QRect& window, const QImage& caption);
    // The top-left corner of a window of the given size centred on the screen (on the layout
    // where layouts are centred, which is the same place give or take a pixel): the space left
    // over is shared equally, the odd pixel going below and to the right.
    static QPoint centredOnScreen(QSize size);
    void setBackColour(VbColour c);
    VbColour backColour() const { return back_; }

    // Key preview: the form sees every key before its controls. Setting keyCode (or ascii) to 0
    // swallows the key.
    virtual void KeyDown(int& keyCode, int shift);
    virtual void KeyPress(int& ascii);
    // Raised when the form is first shown.
    virtual void Activate() {}

    // Enter activates the button carrying the default mark, if one does and this returns true.
    virtual bool enterActivatesDefault() const { return true; }
    void setDefaultButton(PictureButton* b);  // nullptr clears the mark
    PictureButton* defaultButton() const;

    // Full-screen, maximised, not movable.
    void showFullScreenFixed();
    // Shown without blocking: centred unless placed by the code.
    void showModeless();
    // Shown modally: returns when the form unloads. Rethrows the program's end. The form is
    // deleted at the next turn of an event loop after this returns: the code that opened it
    // reads what it needs before it lets events run; the form's own code never calls this.
    void showModal();
    bool isModal() const { return modalLoop_ != nullptr; }

    // Hides the form, ends its modal show, and deletes it once none of its code runs: a modal
    // form soon after its modal show has returned, any other once no window code runs at all.
    void unload();
    bool isUnloaded() const { return unloaded_; }

    // The form that receives keys: the most recently shown form that is still loaded.
    static Form* topForm();
    // The form in front takes the keyboard back, as after a box of the system has closed.
    static void topFormTakesKeyboard();
    static std::vector<Form*> loadedForms();
    static void unloadAll();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void registerShown();
    void releaseAfterModalShow();
    void activateOnce();
    void takeKeyboard();
    bool previewKey(QKeyEvent* ke);  // true: let the key through to the focused control
    QMargins frameMargins() const { return frameMargins(captionBar_); }
    void adoptControls();
    // Draws the strip of a title over the whole of img (of the strip's size at its pixel ratio).
    static void drawCaption(QImage& img, const QString& title, QSize size, qsizetype shortenFrom, qsizetype shortenLength);
    QWidget* client_ = nullptr;
    QSize clientPx_;
    bool captionBar_ = true;
    bool fullScreen_ = false;
    // The caption set by setCaption, and its middle part; used while it is the window's title.
    QString shortenedTitle_;
    qsizetype shortenFrom_ = 0, shortenLength_ = 0;
    // The strip as last drawn, kept while its title, size and pixel ratio stay: a paint of the
    // frames or of the client area beside it draws it again without making it anew.
    QImage captionCache_;
    QString captionCacheTitle_;
    QSize captionCacheSize_;
    qsizetype captionCacheFrom_ = -1, captionCacheLength_ = -1;
    bool adoptPending_ = false;
    VbColour back_ = 0xC0C0C0;
    QPointer<PictureButton> default_;
    QEventLoop* modalLoop_ = nullptr;
    bool unloaded_ = false;
    bool activated_ = false;
    friend class KeyPreviewFilter;
};

}  // namespace velpo
