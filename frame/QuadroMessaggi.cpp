/*
 * Shows a modal message with up to three buttons (101 to 103) and returns which one was chosen.
 * ShowMessage puts the text, kind and default button into S, and ShowMessageBox builds a box,
 * configures it and shows it modally. The box reads those values in AttivaQuadroMessaggi, and
 * Click stores the answer back in S before unloading. The answer codes are 1 for OK or yes, 2 for
 * no and 3 for cancel, whatever the kind. The box grows to fit its text, and scanning moves only
 * across visible buttons.
 */
#include "frame/QuadroMessaggi.h"

#include "frame/State.h"
#include "platform/System.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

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

// The layout in twips; a long message widens and lengthens it (see fitToText).
constexpr double ClientWidth = 4755, ClientHeight = 5055;
// The text box starts 30 left of the client area and is wider than it.
constexpr double TextLeft = -30, TextTop = 15, TextWidth = 4800, TextHeight = 4335;
constexpr double ButtonLefts[] = {330, 1710, 3090};
constexpr double ButtonTop = 4410, ButtonWidth = 1260, ButtonHeight = 570, FrameMargin = 60;
constexpr double StripLeft = 0, StripTop = -15, StripWidth = 4740, StripHeight = 60;
// The smallest screen on which the box is shown (the screen warning's) holds it whole.
constexpr int SmallestScreenWidth = 800, SmallestScreenHeight = 600;
}  // namespace

QuadroMessaggi::QuadroMessaggi() : ScanningWindow(101, 103) {
    setWindowTitle(QStringLiteral(" Programma «VELPO»  -  INFORMAZIONI  E  SCELTE"));
    setClientSizeTwips(int(ClientWidth), int(ClientHeight));
    setBackColour(colours::LightGrey);
    setFont(classicFont(QStringLiteral("Times New Roman"), 12, true));
    text_ = named(new RichTextBox(this), "ImmiTestoMessaggio");
    placeTwips(text_, TextLeft, TextTop, TextWidth, TextHeight);
    text_->setFont(classicFont(QStringLiteral("Times New Roman"), 11.25, true));
    setButtonNames("TastoQuadroMsg", "CoronaTastoQuadroMsg");
    for (int i = 0; i < 3; ++i) {
        auto* b = addButton(101 + i, ButtonLefts[i], ButtonTop, ButtonWidth, ButtonHeight, FrameMargin);
        // The first two buttons get bold Arial; the third keeps the window's own font.
        b->setFont(i < 2 ? classicFont(QStringLiteral("Arial"), 12.75, true) : font());
    }
    addFocusStrip(StripLeft, StripTop, StripWidth, StripHeight);
}

void QuadroMessaggi::fitToText() {
    // The message's lines are written to fit the box; where the box's font needs more room the
    // box grows, as wide as the widest line and as tall as all of them, since a switch user
    // cannot scroll the text. The window stays within the smallest screen it is shown on.
    const QFontMetrics fm(text_->font());
    int widest = 0;
    for (const QString& line : text_->plainTextCr().split(QChar(13)))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Space the text box takes beyond its text on both sides: the frame and the document margin
    // each count twice, plus 2 pixels.
    const int chrome = 2 * (text_->frameWidth() + int(std::ceil(text_->document()->documentMargin()))) + 2;
    QSize room(SmallestScreenWidth, SmallestScreenHeight);
    if (QScreen* s = QGuiApplication::primaryScreen()) room = room.boundedTo(s->availableGeometry().size());
    // Example: on a 1920x1040 screen room starts at 800x600, and a box of 320x340 may then grow by
    // 480x260 at most.
    room -= size();  // what the box may still grow by
    const int dx = std::clamp(widest + chrome - text_->width(), 0, std::max(0, room.width()));
    QTextDocument measure;
    measure.setDefaultFont(text_->font());
    measure.setDocumentMargin(text_->document()->documentMargin());
    measure.setPlainText(text_->toPlainText());
    // The height is measured at the widened width, so wrapping matches the box as it will be.
    measure.setTextWidth(text_->width() + dx - 2 * text_->frameWidth());
    const int textHeight = int(std::ceil(measure.size().height())) + 2 * text_->frameWidth();
    const int dy = std::clamp(textHeight - text_->height(), 0, std::max(0, room.height()));
    if (dx == 0 && dy == 0) return;
    const double wx = dx * TwipsPerPixel, wy = dy * TwipsPerPixel;
    setClientSizeTwips(int(ClientWidth + wx), int(ClientHeight + wy));
    placeTwips(text_, TextLeft, TextTop, TextWidth + wx, TextHeight + wy);
    for (int i = 0; i < 3; ++i) {
        // Moving each button by half the added width keeps the row centred, and the added height
        // moves the row down below the taller text.
        const double left = ButtonLefts[i] + wx / 2, top = ButtonTop + wy;
        placeTwips(buttons_.at(101 + i), left, top, ButtonWidth, ButtonHeight);
        placeTwips(frames_.at(101 + i), left - FrameMargin, top - FrameMargin, ButtonWidth + 2 * FrameMargin,
                   ButtonHeight + 2 * FrameMargin);
    }
    placeTwips(focusFix_, StripLeft, StripTop, StripWidth + wx, StripHeight);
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
    // Kind 1 shows OK in the middle slot; kind 2 OK/Annulla and kind 3 SI/NO use the outer slots;
    // any other kind shows all three. The default button picks the starting scan position.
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
        // Example: a default of 5 is clamped to 3, giving position 103.
        st_.ScanPosition = i16(100 + std::clamp<int>(S.MessageDefaultButton, 1, 3));
        break;
    }
    setDefaultButton(buttons_.at(st_.ScanPosition));
    frames_.at(st_.ScanPosition)->setColour(colours::Green);
    frames_.at(st_.ScanPosition)->show();
    // The text must be set before fitToText, which measures it.
    text_->setPlainTextCr(S.MessageText);
    fitToText();
    // Stays 0 until Click records a choice.
    S.MessageAnswer = 0;
}

bool QuadroMessaggi::scansAutomatically() const {
    // A box with a single OK button does not scan automatically.
    return S.MessageKind != 1 && ScanningWindow::scansAutomatically();
}

void QuadroMessaggi::firstActivation() { beep(); }

void QuadroMessaggi::forward() {
    // Every kind shows at least one button, so this wrap-around search always ends. Example for
    // kind 3: from 101 the search skips the hidden 102 and stops at 103.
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
    // Guards against a second click after the box is gone.
    if (isUnloaded()) return;
    switch (S.MessageKind) {
    case 1: S.MessageAnswer = 1; break;
    case 2: S.MessageAnswer = index == 103 ? 3 : 1; break;
    case 3: S.MessageAnswer = index == 103 ? 2 : 1; break;
    // Kind 4 and above map slots 101, 102 and 103 straight to answers 1, 2 and 3.
    default: S.MessageAnswer = i16(index - 100); break;
    }
    StopScanning();
    unload();
}

int ShowMessageBox() {
    auto* box = new QuadroMessaggi;
    box->AttivaQuadroMessaggi();
    box->showModal();
    // Read after showModal returns, when Click has stored the answer.
    return S.MessageAnswer;
}

int ShowMessage(const QString& text, int kind, int defaultButton) {
    S.MessageText = text;
    S.MessageKind = i16(kind);
    S.MessageDefaultButton = i16(defaultButton);
    return ShowMessageBox();
}

}  // namespace velpo
