/*
 * Builds the information screen: a fixed layout of the Chiudi button, the title picture, the
 * heading and a read-only rich-text box, which is filled from the information document on disk.
 * The screen switch receives a factory that constructs the window and loads the document, and
 * unloads the window again if loading throws. Every key and click that acts leads to the same
 * result, switchScreen back to the main menu. Which keys act depends on whether the document box
 * holds the focus.
 */
#include "frame/VisualizzaInformazioni.h"

#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Error.h"
#include "platform/RtfReader.h"
#include "platform/System.h"

#include <QTextDocument>

namespace velpo {

namespace {
// The number of the VbError raised when the reader does not get through the whole document; the
// message carries the path and any error the reader reports.
constexpr int InvalidFileFormat = 321;
}

QString informationDocumentPath() {
    // Drive and folder are joined with no separator; only the document name is preceded by "/".
    return S.SystemDrive + S.SystemFolder + QStringLiteral("/") + S.InformationDocument;
}

VisualizzaInformazioni::VisualizzaInformazioni() : ScanningWindow(0, -1) {
    setWindowTitle(QStringLiteral(" Progetto «VELPO» - Informazioni Programma"));
    setClientSizeTwips(15270, 11145);
    setBackColour(colours::Teal);
    setFont(classicFont(QStringLiteral("Times New Roman"), 12, true));

    chiudi_ = named(new PictureButton(this, 1), "TastoRitornoMenùGenerale");
    placeTwips(chiudi_, 13830, 120, 1245, 1080);
    chiudi_->setCaption(QStringLiteral("Chiudi"));
    chiudi_->setPicture(QStringLiteral(":/pictures/info-close.svg"));
    chiudi_->setFont(classicFont(QStringLiteral("Arial"), 12, true));
    connect(chiudi_, &PictureButton::clicked, this, [this](int i) { Click(i); });

    auto* title = named(new PictureBox(this, colours::Teal), "ImmagineMenu", 101);
    placeTwips(title, 4020, 285, 8220, 2040);
    title->setPicture(QStringLiteral(":/pictures/title-velpo.svg"));

    auto* heading = named(new Label(this, QStringLiteral("I N F O R M A Z I O N I    G E N E R A L I")), "ScrittaInformazioni", 104);
    placeTwips(heading, 1620, 4080, 12075, 450);
    heading->setColours(colours::Black, colours::Yellow);
    heading->setBorder(true);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(classicFont(QStringLiteral("Times New Roman"), 15.75, true));

    box_ = named(new RichTextBox(this), "CasellaInformazioni");
    placeTwips(box_, 1620, 4530, 12075, 6390);
    box_->setFont(classicFont(QStringLiteral("Times New Roman"), 12, true));
    // A click puts the focus into the document, where the arrows move through it.
    box_->setFocusPolicy(Qt::ClickFocus);
    box_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void VisualizzaInformazioni::AttivaVisualizzaInformazioni() {
    const QString path = informationDocumentPath();
    const QByteArray data = readRtfFile(path);
    QTextDocument* doc = box_->document();
    const RtfReadResult r = readRtf(data, *doc);
    // An incomplete read throws even though the reader may already have filled part of the
    // document; the factory then unloads the window.
    if (!r.complete)
        throw VbError(InvalidFileFormat, QStringLiteral("Formato di file non valido: ") + path +
                                             (r.error.isEmpty() ? QString() : QStringLiteral(" (") + r.error + QStringLiteral(")")));
    // The view opens at the top of the document rather than wherever the reader left the cursor.
    box_->moveCursor(QTextCursor::Start);
}

void VisualizzaInformazioni::firstActivation() {
    // The focus rests on the window: Chiudi is the one thing Enter or Space can act on.
    setFocus();
}

// Both checks must hold: the box is the window's focus widget and also has the focus at that
// moment.
bool VisualizzaInformazioni::boxHasFocus() const { return focusWidget() == box_ && box_->hasFocus(); }

void VisualizzaInformazioni::TastoRitornoMenùGenerale_Click() { switchScreen(this, ScreenKind::MainMenu); }

void VisualizzaInformazioni::Click(int index) {
    // A click that arrives after the window was unloaded is ignored.
    if (isUnloaded()) return;
    if (index == 1) TastoRitornoMenùGenerale_Click();
}

void VisualizzaInformazioni::KeyDown(int& keyCode, int shift) {
    (void)shift;
    if (boxHasFocus()) {
        // Tab is swallowed so the focus cannot leave the box that way. Every other key passes
        // through unchanged, so the arrows reach the box.
        if (keyCode == key::Tab) keyCode = 0;
        return;  // Enter and characters are handled as typed characters, moving keys by the box
    }
    // The code is saved before keyCode is zeroed, so the key is consumed whether or not it acts.
    const int code = keyCode;
    keyCode = 0;
    if (code == key::Enter || code == key::Space || code == key::Escape) TastoRitornoMenùGenerale_Click();
}

void VisualizzaInformazioni::KeyPress(int& ascii) {
    if (!boxHasFocus()) {
        ascii = 0;
        return;
    }
    const int c = ascii;
    // The character is cleared before the action, so nothing reaches the box, even Enter, which
    // leaves the screen.
    ascii = 0;  // the document cannot be changed by typing
    if (c == key::Enter) TastoRitornoMenùGenerale_Click();
    else beep();
}

void registerInformationScreen() {
    // The factory returns the loaded window as a Form. On failure the window is unloaded and the
    // exception continues to the switch's caller.
    registerScreen(ScreenKind::Information, [] {
        auto* w = new VisualizzaInformazioni;
        try {
            w->AttivaVisualizzaInformazioni();
        } catch (...) {
            w->unload();  // the half-loaded screen goes; the main menu stays on show
            throw;
        }
        return static_cast<Form*>(w);
    });
}

}  // namespace velpo
