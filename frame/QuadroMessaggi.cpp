#include "frame/QuadroMessaggi.h"

#include "frame/State.h"
#include "platform/System.h"

namespace velpo {

namespace {
struct ButtonLook {
    const char* caption;
    VbColour back;
};
constexpr ButtonLook OkLook{"OK", colours::Green};
constexpr ButtonLook YesLook{"S I", colours::Green};
constexpr ButtonLook NoLook{"NO", colours::Red};
constexpr ButtonLook CancelLook{"Annulla", colours::Yellow};
}  // namespace

QuadroMessaggi::QuadroMessaggi() : ScanningWindow(101, 103) {
    setWindowTitle(QStringLiteral(" Programma «VELPO»  -  INFORMAZIONI  E  SCELTE"));
    setClientSizeTwips(4755, 5055);
    setBackColour(colours::LightGrey);
    setFont(classicFont(QStringLiteral("Times New Roman"), 12, true));
    text_ = new RichTextBox(this);
    placeTwips(text_, -30, 15, 4800, 4335);
    text_->setFont(classicFont(QStringLiteral("Times New Roman"), 11.25, true));
    const double lefts[] = {330, 1710, 3090};
    for (int i = 0; i < 3; ++i) {
        auto* b = addButton(101 + i, lefts[i], 4410, 1260, 570, 60);
        b->setFont(i < 2 ? classicFont(QStringLiteral("Arial"), 12.75, true) : font());
    }
    addFocusStrip(0, -15, 4740, 60);
}

void QuadroMessaggi::AttivaQuadroMessaggi() {
    for (int i = 101; i <= 103; ++i) {
        frames_.at(i)->hide();
        buttons_.at(i)->hide();
    }
    setDefaultButton(nullptr);
    auto show = [this](int index, const ButtonLook& look) {
        auto* b = buttons_.at(index);
        b->setCaption(QString::fromUtf8(look.caption));
        b->setBackColour(look.back);
        b->show();
    };
    switch (S.MessageKind) {
    case 1:
        show(102, OkLook);
        st_.ScanPosition = 102;
        break;
    case 2:
        show(101, OkLook);
        show(103, CancelLook);
        st_.ScanPosition = S.MessageDefaultButton == 3 ? 103 : 101;
        break;
    case 3:
        show(101, YesLook);
        show(103, NoLook);
        st_.ScanPosition = S.MessageDefaultButton == 2 ? 103 : 101;
        break;
    default:
        show(101, YesLook);
        show(102, NoLook);
        show(103, CancelLook);
        st_.ScanPosition = i16(100 + std::clamp<int>(S.MessageDefaultButton, 1, 3));
        break;
    }
    setDefaultButton(buttons_.at(st_.ScanPosition));
    frames_.at(st_.ScanPosition)->setColour(colours::Green);
    frames_.at(st_.ScanPosition)->show();
    text_->setPlainTextCr(S.MessageText);
    S.MessageAnswer = 0;
}

bool QuadroMessaggi::scansAutomatically() const {
    return S.MessageKind != 1 && ScanningWindow::scansAutomatically();
}

void QuadroMessaggi::firstActivation() { beep(); }

void QuadroMessaggi::forward() {
    do {
        st_.ScanPosition += 1;
        if (st_.ScanPosition > 103) st_.ScanPosition = 101;
    } while (buttons_.at(st_.ScanPosition)->isHidden());
}

void QuadroMessaggi::backward() {
    do {
        st_.ScanPosition -= 1;
        if (st_.ScanPosition < 101) st_.ScanPosition = 103;
    } while (buttons_.at(st_.ScanPosition)->isHidden());
}

void QuadroMessaggi::Click(int index) {
    if (isUnloaded()) return;
    switch (S.MessageKind) {
    case 1: S.MessageAnswer = 1; break;
    case 2: S.MessageAnswer = index == 103 ? 3 : 1; break;
    case 3: S.MessageAnswer = index == 103 ? 2 : 1; break;
    default: S.MessageAnswer = i16(index - 100); break;
    }
    StopScanning();
    unload();
}

int ShowMessageBox() {
    auto* box = new QuadroMessaggi;
    box->AttivaQuadroMessaggi();
    box->showModal();
    return S.MessageAnswer;
}

int ShowMessage(const QString& text, int kind, int defaultButton) {
    S.MessageText = text;
    S.MessageKind = i16(kind);
    S.MessageDefaultButton = i16(defaultButton);
    return ShowMessageBox();
}

}  // namespace velpo
