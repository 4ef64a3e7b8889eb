#pragma once
// The please-wait window shown over the current window while a long operation runs on the
// user-interface thread. It takes the place of no window, is not scanned, and while it shows
// no key or click reaches any other window.
#include "platform/Controls.h"
#include "platform/Form.h"

#include <QPointer>

namespace velpo {

class VideaAvanzamento : public Form {
    Q_OBJECT
public:
    VideaAvanzamento();

    // Brings the display up to date from ProgressTextOnly, ProgressText and ProgressStep, and
    // lets pending window messages run once so that the window is drawn before the work goes on.
    void AvanzamentoProcesso();
    // Shows the window centred over the others without blocking; input to every other window is
    // held back until the window is unloaded.
    void showOver();

    // Every key and character stops here.
    void KeyDown(int& keyCode, int shift) override;
    void KeyPress(int& ascii) override;

    Label* message() const { return message_; }
    PictureBox* progressBox() const { return progressBox_; }
    PictureButton* cancelButton() const { return cancel_; }

private:
    Label* message_;
    PictureBox* progressBox_;
    PictureButton* cancel_;
};

// The calling protocol in one object: the window shows `text` (text only, no cancel button) from
// construction until destruction.
class ProgressNotice {
public:
    explicit ProgressNotice(const QString& text);
    ~ProgressNotice();
    ProgressNotice(const ProgressNotice&) = delete;
    ProgressNotice& operator=(const ProgressNotice&) = delete;
    VideaAvanzamento* window() const { return window_; }

private:
    QPointer<VideaAvanzamento> window_;
};

}  // namespace velpo
