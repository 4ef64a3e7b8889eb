#pragma once
// The settings screen: operating mode, switch keys, inversion behaviour and scan pace, edited on
// working copies by an assistant with mouse and keyboard and stored by Registra. It has no
// highlight and no scan; it derives from the scanning base only so that the screen switch can
// replace it.
#include "frame/ScanningWindow.h"
#include "frame/State.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLineEdit>

namespace velpo {

// A round option button whose caption wraps inside its box: white back, a text colour of its own.
class OptionButton : public QAbstractButton {
    Q_OBJECT
public:
    OptionButton(QWidget* parent, int index, const QString& caption);
    int index() const { return index_; }
    void setForeColour(VbColour c);
    VbColour foreColour() const { return fore_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int index_;
    VbColour fore_ = 0x000000;
};

// The latency box: holds digits and blanks only, at most four, whether typed, pasted or dropped.
// Typed characters: Backspace, blank and digits pass; Tab and Enter are dropped silently; every
// other character is dropped with a beep.
class LatencyBox : public QLineEdit {
    Q_OBJECT
public:
    explicit LatencyBox(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The number formed by the digits of the text in their order, blanks ignored; -1 without digits.
int latencyValue(const QString& text);

class ConfigurazioniGenerali : public ScanningWindow {
    Q_OBJECT
public:
    ConfigurazioniGenerali();

    // Fills the screen from the program-wide settings.
    void AttivaConfigurazioniGenerali();

    void OpzioneModalitàFunzionamento_Click(int index);  // 101 to 104
    void OpzioneTastiSceltaScansione_Click(int index);   // 101 Enter selects, 102 Space selects
    void OpzioneInversioneScan_Click(int index);          // 101 simple, 102 with a stop
    void TastoRegistraConfigurazioniGenerali_Click();
    void TastoChiudiConfigurazioniGenerali_Click();
    void Click(int index) override;  // 1 Registra, 2 Chiudi

    void KeyDown(int& keyCode, int shift) override;
    void KeyPress(int& ascii) override;

    OptionButton* modeOption(int index) const { return modes_.at(index); }
    OptionButton* keyOption(int index) const { return keys_.at(index); }
    OptionButton* inversionOption(int index) const { return inversions_.at(index); }
    QFrame* keyFrame() const { return keyFrame_; }
    QFrame* inversionFrame() const { return inversionFrame_; }
    QFrame* latencyFrame() const { return latencyFrame_; }
    LatencyBox* latencyBox() const { return latency_; }
    PictureButton* registraButton() const { return registra_; }
    PictureButton* chiudiButton() const { return chiudi_; }
    bool settingsChanged() const { return SettingsChanged == 1; }
    int pendingOperatingMode() const { return PendingOperatingMode; }

protected:
    void firstActivation() override;
    bool scansAutomatically() const override { return false; }

private:
    void showFramesForMode(int mode);
    static void markChosen(const ControlArray<OptionButton>& group, int index);

    i16 SettingsChanged = 0;
    i16 PendingOperatingMode = 0;
    i16 PendingInversionMode = 0;
    i16 PendingSelectKey = 0;
    i16 PendingScanKey = 0;
    i32 PendingLatencyMs = 0;
    i16 QuietSave = 0;

    ControlArray<OptionButton> modes_, keys_, inversions_;
    QFrame* keyFrame_;
    QFrame* inversionFrame_;
    QFrame* latencyFrame_;
    LatencyBox* latency_;
    PictureButton* registra_;
    PictureButton* chiudi_;
};

// Makes the settings screen available to the main menu's screen switch.
void registerSettingsScreen();

}  // namespace velpo
