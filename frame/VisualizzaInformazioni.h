#pragma once
// The information screen: the program's general information, a rich-text document installed with
// the program, under the title picture, and Chiudi back to the main menu. It has no highlight and
// no scan; it derives from the scanning base only so that the screen switch can replace it.
#include "frame/ScanningWindow.h"

namespace velpo {

class VisualizzaInformazioni : public ScanningWindow {
    Q_OBJECT
public:
    VisualizzaInformazioni();

    // Loads the information document into the box. Raises VbError when the file is missing,
    // unreadable or not a rich-text document.
    void AttivaVisualizzaInformazioni();
    void TastoRitornoMenùGenerale_Click();
    void Click(int index) override;  // 1 Chiudi

    // Enter, Space and Escape act on Chiudi while the document box does not hold the focus; in
    // the box Enter returns to the main menu and every other character beeps.
    void KeyDown(int& keyCode, int shift) override;
    void KeyPress(int& ascii) override;

    RichTextBox* documentBox() const { return box_; }
    PictureButton* chiudiButton() const { return chiudi_; }

protected:
    void firstActivation() override;
    bool scansAutomatically() const override { return false; }

private:
    bool boxHasFocus() const;
    RichTextBox* box_;
    PictureButton* chiudi_;
};

// Path of the information document.
QString informationDocumentPath();

// Makes the information screen available to the main menu's screen switch. A screen whose
// document cannot be loaded is unloaded again and the error passes on to the switch's caller.
void registerInformationScreen();

}  // namespace velpo
