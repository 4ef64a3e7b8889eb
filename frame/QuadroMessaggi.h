#pragma once
// The program's one message and question box: a small modal scanning window with the message
// and up to three answer buttons, worked through MessageText, MessageKind,
// MessageDefaultButton and MessageAnswer.
#include "frame/ScanningWindow.h"

namespace velpo {

class QuadroMessaggi : public ScanningWindow {
    Q_OBJECT
public:
    QuadroMessaggi();
    void AttivaQuadroMessaggi();
    void Click(int index) override;
    RichTextBox* textBox() const { return text_; }

protected:
    void forward() override;   // NextVisibleButton
    void backward() override;  // PreviousVisibleButton
    void firstActivation() override;
    bool scansAutomatically() const override;

private:
    void fitToText();
    RichTextBox* text_;
};

// The calling protocol in one call: loads the box, prepares it from the call variables, shows it
// modally and returns MessageAnswer once it has closed.
int ShowMessageBox();
// Sets the call variables and shows the box.
int ShowMessage(const QString& text, int kind, int defaultButton);

}  // namespace velpo
