#include "frame/VideaAvanzamento.h"

#include "frame/State.h"

#include <QCoreApplication>

namespace velpo {

VideaAvanzamento::VideaAvanzamento() {
    setWindowTitle(QStringLiteral(" Programma «VELPO» - Visualizzazione avanzamento procedura"));
    setClientSizeTwips(10425, 1305);
    setBackColour(colours::LightGrey);
    setFont(classicFont(QStringLiteral("Arial"), 12, true));

    message_ = named(new Label(this, QStringLiteral("ATTENDERE !")), "ScrittaAttendereAvanzamento");
    placeTwips(message_, 240, 345, 8415, 360);
    message_->setAlignment(Qt::AlignCenter);
    message_->setFont(classicFont(QStringLiteral("Times New Roman"), 15, true));
    message_->setColours(colours::Black, colours::LightGrey);
    message_->setBorder(true);

    progressBox_ = named(new PictureBox(this, colours::White), "BoxLineaAvanzamento");
    placeTwips(progressBox_, 240, 720, 8412, 420);

    cancel_ = named(new PictureButton(this, 1), "TastoAnnullaProcesso");
    placeTwips(cancel_, 8835, 135, 1440, 1005);
    cancel_->setCaption(QStringLiteral("Annulla"));
    cancel_->setPicture(QStringLiteral(":/pictures/progress-cancel.svg"));
    cancel_->setFont(font());
    setFocusPolicy(Qt::StrongFocus);
}

void VideaAvanzamento::AvanzamentoProcesso() {
    // Only the text form is used; the bar form would show ProgressStep in the box.
    if (S.ProgressTextOnly == 1) {
        message_->setColours(colours::Black, colours::Yellow);
        message_->setBorder(true);
        message_->setText(S.ProgressText);
        progressBox_->hide();
    }
    message_->repaint();
    repaint();
    QCoreApplication::processEvents();
}

void VideaAvanzamento::showOver() {
    // Application-modal without a loop of its own: the caller goes on with its work, while
    // clicks on the windows beneath are held back by the platform and keys by the key preview,
    // which hands every key to the window on top.
    setWindowModality(Qt::ApplicationModal);
    showModeless();
    setFocus();
    repaint();
}

void VideaAvanzamento::KeyDown(int& keyCode, int) { keyCode = 0; }
void VideaAvanzamento::KeyPress(int& ascii) { ascii = 0; }

ProgressNotice::ProgressNotice(const QString& text) : window_(new VideaAvanzamento) {
    S.ProgressTextOnly = 1;
    S.ProgressText = text;
    window_->cancelButton()->hide();
    window_->showOver();
    S.ProgressStep = 0;
    window_->AvanzamentoProcesso();
}

ProgressNotice::~ProgressNotice() {
    if (window_) window_->unload();
}

}  // namespace velpo
