/*
 * Runs the settings screen, whose controls are laid out in twips and whose option buttons sit in
 * three groups keyed 101 and up. AttivaConfigurazioniGenerali copies the program-wide settings in
 * S into the Pending working copies while S.SettingsFilling is 1, so that the change handlers
 * ignore the fill. Option clicks and the function-key shortcuts edit only the Pending copies and
 * set SettingsChanged. Registra checks the pace, copies every Pending value into S at once and
 * calls SaveGeneralConfiguration. Chiudi asks before it drops unsaved changes, and
 * registerSettingsScreen supplies a factory that builds and fills a fresh screen.
 */
#include "frame/ConfigurazioniGenerali.h"

#include "frame/ConfigStorage.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "platform/Application.h"
#include "platform/System.h"

#include <QKeyEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

namespace velpo {

namespace {
// Every message built here separates its lines with a lone carriage return, character 13.
const QChar CR(13);
const QString TimesNewRoman = QStringLiteral("Times New Roman");

// Converts each UTF-8 literal and joins them with CR, with no separator after the last, so
// {"A","B"} becomes "A", CR, "B".
QString lines(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) l << QString::fromUtf8(p);
    return l.join(CR);
}

// Creates a label placed in twips in the screen's bold Times New Roman, black on light grey. The
// alignment given is always combined with vertical centring, which a caller may replace
// afterwards, as the hint boxes do.
Label* addLabel(QWidget* parent, const char* text, double left, double top, double width, double height,
                double points, Qt::Alignment align, bool border) {
    auto* l = new Label(parent, QString::fromUtf8(text));
    placeTwips(l, left, top, width, height);
    l->setColours(colours::Black, colours::LightGrey, true);
    l->setFont(classicFont(TimesNewRoman, points, true));
    l->setAlignment(align | Qt::AlignVCenter);
    l->setBorder(border);
    return l;
}

// A sunken box frame placed in twips; controls created with it as parent take coordinates relative
// to it.
QFrame* addFrame(QWidget* parent, double left, double top, double width, double height) {
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    placeTwips(f, left, top, width, height);
    return f;
}

// Which frames show, by the mode chosen on the screen.
bool keyFrameShown(int mode) { return mode == 2 || mode == 3; }
bool inversionFrameShown(int mode) { return mode == 2; }
// Taken together, mode 1 shows only the latency frame, mode 2 all three frames, mode 3 only the
// key frame, and mode 4 none of them.
bool latencyFrameShown(int mode) { return mode == 1 || mode == 2; }
}  // namespace

// ---- OptionButton

namespace {
// The captions pad with a run of blanks where they want their second line to begin: a caption
// that does not fit on one line breaks there when both halves fit, otherwise it wraps as usual.
QString captionLines(const QString& caption, const QFontMetrics& fm, int width) {
    // A caption that already fits the width is drawn unchanged, blanks and all.
    if (fm.horizontalAdvance(caption) <= width) return caption;
    // Only the first run of three or more blanks that is followed by a non-blank counts as the
    // break point; the expression is static, so it is compiled once.
    static const QRegularExpression gap(QStringLiteral(" {3,}(?=\\S)"));
    const QRegularExpressionMatch m = gap.match(caption);
    if (!m.hasMatch()) return caption;
    // For example, "Inversione semplice    (F8)" splits into "Inversione semplice" and "(F8)",
    // with the trailing blanks of the second half trimmed.
    const QString first = caption.left(m.capturedStart()), second = caption.mid(m.capturedEnd()).trimmed();
    // If either half is still too wide, the original caption is returned, and drawText then
    // word-wraps it with its blanks intact.
    if (fm.horizontalAdvance(first) > width || fm.horizontalAdvance(second) > width) return caption;
    return first + QLatin1Char('\n') + second;
}
}  // namespace

// Auto-exclusivity acts among sibling buttons of the same parent, so each frame's options form one
// group; index_ is the key the button has in its ControlArray.
OptionButton::OptionButton(QWidget* parent, int index, const QString& caption) : QAbstractButton(parent), index_(index) {
    setText(caption);
    setCheckable(true);
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The colour is read only by paintEvent, so a repaint is requested for the change to show.
void OptionButton::setForeColour(VbColour c) {
    fore_ = c;
    update();
}

// Draws a 13-pixel circle near the left edge, vertically centred, and fills a dot inset by 4
// pixels when checked. The caption goes to the right of the circle, and a dotted rectangle around
// the text marks focus.
void OptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int d = 13;
    const QRect dot(3, (height() - d) / 2, d, d);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawEllipse(dot.adjusted(0, 0, -1, -1));
    if (isChecked()) {
        p.setBrush(Qt::black);
        p.setPen(Qt::black);
        p.drawEllipse(dot.adjusted(4, 4, -5, -5));
    }
    const QRect textArea = rect().adjusted(dot.right() + 6, 1, -5, -1);
    p.setPen(toQColor(fore_));
    p.setFont(font());
    // captionLines gets the width of the text area itself, so the decision to split matches the
    // space the text is drawn in.
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               captionLines(text(), QFontMetrics(font()), textArea.width()));
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(textArea.adjusted(-2, 0, 0, -1));
    }
}

// ---- LatencyBox

LatencyBox::LatencyBox(QWidget* parent) : QLineEdit(parent) {
    // Four characters, blanks included, so the box never holds more than four digits, which is at
    // most 9999.
    setMaxLength(4);
    // Pasted and dropped text passes through the validator as typed text does.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,4}")), this));
    setFocusPolicy(Qt::StrongFocus);
}

void LatencyBox::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Return ||
        e->key() == Qt::Key_Enter)
        return;  // dropped silently
    // Keys that produce no text, such as arrows and Home, go to QLineEdit's own editing together
    // with Backspace and Delete.
    if (e->key() == Qt::Key_Backspace || t.isEmpty() || e->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(e);  // editing and moving keys type nothing
        return;
    }
    // The text is not empty at this point, so its first character exists; the whole text is then
    // passed on only when that first character is a blank or a digit.
    const QChar c = t.at(0);
    if (c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Letters, punctuation and other printable characters never reach QLineEdit.
    beep();
}

// Collects the digits in order and ignores everything else, so "1 5 0" gives 150, while an empty
// or all-blank text gives -1.
int latencyValue(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    if (digits.isEmpty()) return -1;
    // At most nine digits are kept, so the number stays below 1,000,000,000 and fits an int.
    return digits.left(9).toInt();
}

// ---- ConfigurazioniGenerali

ConfigurazioniGenerali::ConfigurazioniGenerali() : ScanningWindow(0, -1) {
    setWindowTitle(QStringLiteral(" Programma «VELPO» - CONFIGURAZIONI GENERALI"));
    setClientSizeTwips(15270, 11145);
    setBackColour(colours::LightGrey);
    setFont(classicFont(TimesNewRoman, 12, true));

    // The PictureButton indices 1 and 2 identify Registra and Chiudi; their clicked(int) signal
    // carries that index to Click, which dispatches on it.
    registra_ = named(new PictureButton(this, 1), "TastoRegistraConfigurazioniGenerali");
    placeTwips(registra_, 105, 120, 1365, 1080);
    registra_->setCaption(QStringLiteral("Registra"));
    registra_->setPicture(QStringLiteral(":/pictures/settings-save.svg"));
    registra_->setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
    named(addLabel(this, "CONFIGURAZIONI   GENERALI", 1890, 360, 11505, 660, 26.25, Qt::AlignHCenter, false), "Label1");
    chiudi_ = named(new PictureButton(this, 2), "TastoChiudiConfigurazioniGenerali");
    placeTwips(chiudi_, 13830, 120, 1245, 1080);
    chiudi_->setCaption(QStringLiteral("Chiudi"));
    chiudi_->setPicture(QStringLiteral(":/pictures/settings-close.svg"));
    chiudi_->setFont(classicFont(QStringLiteral("Arial"), 12, true));
    for (PictureButton* b : {registra_, chiudi_})
        connect(b, &PictureButton::clicked, this, [this](int i) { Click(i); });

    // Everything below the title row lives in frame1; the child placements that follow are
    // relative to it.
    QFrame* frame1 = named(addFrame(this, 105, 1320, 14970, 4155), "Frame1");
    named(addLabel(frame1, "MODALITA'  DI  FUNZIONAMENTO", 75, 90, 14805, 390, 14.25, Qt::AlignHCenter, true), "Scritta", 0);

    // The bordered boxes around the mode options, with the quick key at their foot.
    struct HintBox {
        int index;
        double left, top, width;
        const char* hint;
    };
    // Each hint box is 1020 twips tall and lies behind one mode option; for example, the box at
    // top 600 holds the option placed at top 645. The index order 0, 3, 2, 1 follows the boxes'
    // positions, not the mode numbers.
    const HintBox hints[] = {{0, 90, 600, 4755, "Scelta rapida: « F6 »"},
                             {3, 90, 1770, 4755, "Scelta rapida « F7 »"},
                             {2, 4980, 600, 4995, "Scelta rapida: « F11 »"},
                             {1, 4980, 1770, 4995, "Scelta rapida: « F12 »"}};
    for (const HintBox& h : hints) {
        Label* l = named(addLabel(frame1, h.hint, h.left, h.top, h.width, 1020, 9.75, Qt::AlignHCenter, true),
                         "ScrittaModFunz", h.index);
        // Bottom alignment replaces the vertical centring set by addLabel, so the hint shows at
        // the box's foot, below the option caption.
        l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }
    struct Option {
        int index;
        double left, top, width, height;
        const char* caption;
    };
    // Indices 101 to 104 become operating modes 1 to 4 when the click handler subtracts 100. The
    // runs of blanks inside the captions are the break points captionLines looks for.
    const Option modeOptions[] = {
        {101, 135, 645, 4680, 570, "SCANSIONE AUTOMATICA ad 1 Tasto    (Solo Tasto Scelta = Invio) "},
        {102, 135, 1815, 4680, 570, "SCANSIONE AUTOMATICA  a  2 Tasti     (Tasto Inversione Scansione + Tasto Scelta) "},
        {103, 5010, 630, 4935, 570,
         "SCANSIONE MANUALE a  2 Tasti              (Tasto Avanzamento Scansione + Tasto Scelta) "},
        {104, 5010, 1815, 4935, 570,
         "PRESSIONE  a  5  Tasti                             (Tasti delle 4 Frecce + Tasto Invio) "},
    };
    // Creates, names, places and styles an option, routes its click through runEntryPoint to the
    // given member handler with the option's own index, and stores it in the group under that
    // index, where markChosen and at() find it.
    auto addOption = [this](QWidget* parent, ControlArray<OptionButton>& group, const Option& o,
                            void (ConfigurazioniGenerali::*handler)(int), const char* name) {
        auto* b = named(new OptionButton(parent, o.index, QString::fromUtf8(o.caption)), name, o.index);
        placeTwips(b, o.left, o.top, o.width, o.height);
        b->setFont(classicFont(TimesNewRoman, 11.25, true));
        connect(b, &QAbstractButton::clicked, this,
                [this, handler, i = o.index] { runEntryPoint([&] { (this->*handler)(i); }); });
        group[o.index] = b;
    };
    for (const Option& o : modeOptions)
        addOption(frame1, modes_, o, &ConfigurazioniGenerali::OpzioneModalitàFunzionamento_Click,
                  "OpzioneModalitàFunzionamento");

    latencyFrame_ = named(addFrame(frame1, 10185, 585, 4680, 1035), "QuadroTempoLatenzaScans");
    named(addLabel(latencyFrame_, "TEMPO  LATENZA  SCANSIONE", 75, 90, 4515, 345, 12.75, Qt::AlignHCenter, true), "Scritta", 2);
    named(addLabel(latencyFrame_, "Tempo in millisecondi:", 465, 585, 2610, 345, 12, Qt::AlignRight, false), "Scritta", 4);
    latency_ = named(new LatencyBox(latencyFrame_), "ImmiTempoLatenzaScans");
    placeTwips(latency_, 3105, 480, 1005, 480);
    latency_->setFont(classicFont(TimesNewRoman, 15.75, true));
    {
        QPalette pal = latency_->palette();
        pal.setColor(QPalette::Text, toQColor(colours::Green));
        pal.setColor(QPalette::Base, toQColor(colours::Black));
        latency_->setPalette(pal);
    }
    // setText during the fill also emits textChanged; the SettingsFilling guard keeps that fill
    // from marking the screen as changed.
    connect(latency_, &QLineEdit::textChanged, this, [this] {
        if (S.SettingsFilling == 1) return;
        SettingsChanged = 1;
    });

    inversionFrame_ = named(addFrame(frame1, 10185, 1755, 4680, 1050), "QuadroModalitàInversioneScansione");
    named(addLabel(inversionFrame_, "MODALITA' INVERSIONE SCANSIONE", 30, 75, 4650, 255, 12, Qt::AlignHCenter, false), "Scritta", 5);
    // Index 101 becomes inversion mode 1 and index 102 mode 2 in OpzioneInversioneScan_Click.
    const Option inversionOptions[] = {{101, 120, 405, 1860, 540, "Inversione semplice    (F8)"},
                                       {102, 2115, 405, 2460, 540, "Inversione con fermo intermedio          (F9)"}};
    for (const Option& o : inversionOptions)
        addOption(inversionFrame_, inversions_, o, &ConfigurazioniGenerali::OpzioneInversioneScan_Click, "OpzioneInversioneScan");

    keyFrame_ = named(addFrame(frame1, 90, 2970, 14775, 1035), "QuadroTastiSceltaScansione");
    named(addLabel(keyFrame_, "CONFIGURAZIONE TASTI «SCELTA» E «SCANSIONE»:", 60, 360, 6450, 315, 12, Qt::AlignRight, false),
          "Scritta", 1);
    // Option 101 sets select key 1 and scan key 2; option 102 swaps them.
    const Option keyOptions[] = {
        {101, 6600, 135, 8070, 345,
         "Tasto «Scelta» = Invio   ||  Tasto «Scansione» = Barra           (Scelta rapida: F4)"},
        {102, 6600, 570, 8070, 345,
         "Tasto «Scelta» = Barra  ||  Tasto «Scansione» = Invio            (Scelta rapida: F5)"},
    };
    for (const Option& o : keyOptions)
        addOption(keyFrame_, keys_, o, &ConfigurazioniGenerali::OpzioneTastiSceltaScansione_Click,
                  "OpzioneTastiSceltaScansione");
}

// Turns every button in the group black, then checks the chosen one and turns it red. An index
// with no button leaves all of them black and leaves the check marks as they were.
void ConfigurazioniGenerali::markChosen(const ControlArray<OptionButton>& group, int index) {
    for (auto& [i, b] : group) b->setForeColour(colours::Black);
    if (OptionButton* b = group.at(index)) {
        b->setChecked(true);
        b->setForeColour(colours::Red);
    }
}

void ConfigurazioniGenerali::showFramesForMode(int mode) {
    keyFrame_->setVisible(keyFrameShown(mode));
    inversionFrame_->setVisible(inversionFrameShown(mode));
    latencyFrame_->setVisible(latencyFrameShown(mode));
}

void ConfigurazioniGenerali::AttivaConfigurazioniGenerali() {
    // A freshly filled screen counts as unchanged.
    SettingsChanged = 0;
    // The pointer to the middle of the screen that the window fills.
    const ScreenMetrics m = screenMetrics();
    // The guard avoids dividing by zero when the metrics are missing; for example, 28800 twips
    // wide at 15 twips per pixel puts the pointer at x = 960.
    if (m.twipsPerPixelX > 0 && m.twipsPerPixelY > 0)
        setCursorPos(int(std::lround(m.widthTwips / 2.0 / m.twipsPerPixelX)),
                     int(std::lround(m.heightTwips / 2.0 / m.twipsPerPixelY)));
    // S.SettingsFilling stays 1 until the end of the fill, and every change handler returns at
    // once while it is 1.
    S.SettingsFilling = 1;
    PendingOperatingMode = S.OperatingMode;
    PendingSelectKey = S.SelectKey;
    PendingScanKey = S.ScanKey;
    PendingInversionMode = S.ScanInversionMode;
    PendingLatencyMs = S.ScanLatencyMs;
    keyFrame_->setVisible(keyFrameShown(PendingOperatingMode));
    inversionFrame_->setVisible(inversionFrameShown(PendingOperatingMode));
    // Stored mode m selects option 100 + m; stored mode 3, for example, selects option 103.
    markChosen(modes_, 100 + PendingOperatingMode);
    // Only the select key picks the option: select key 1 gives 101, and any other value gives 100
    // plus that value.
    markChosen(keys_, 100 + PendingSelectKey);
    markChosen(inversions_, 100 + PendingInversionMode);
    latencyFrame_->hide();
    // The stored pace is shown as plain digits; 1500, for example, appears as "1500".
    latency_->setText(QString::number(PendingLatencyMs));
    latencyFrame_->setVisible(latencyFrameShown(PendingOperatingMode));
    S.SettingsFilling = 0;
}

// The focus goes to the latency box when its frame shows, otherwise to the option of the pending
// mode. If that mode has no option, the window itself takes the focus.
void ConfigurazioniGenerali::firstActivation() {
    // The assistant usually comes to change the pace: the box takes the keys when it shows.
    if (!latencyFrame_->isHidden()) latency_->setFocus();
    else if (OptionButton* b = modes_.at(100 + PendingOperatingMode)) b->setFocus();
    else setFocus();
}

void ConfigurazioniGenerali::OpzioneModalitàFunzionamento_Click(int index) {
    if (S.SettingsFilling == 1) return;
    markChosen(modes_, index);
    SettingsChanged = 1;
    // Index 101 gives mode 1, and so on; the frames follow the new mode at once.
    PendingOperatingMode = i16(index - 100);
    showFramesForMode(PendingOperatingMode);
}

void ConfigurazioniGenerali::OpzioneTastiSceltaScansione_Click(int index) {
    if (S.SettingsFilling == 1) return;
    markChosen(keys_, index);
    // The two keys always stay complementary: 101 gives select 1 and scan 2, and any other index
    // gives select 2 and scan 1.
    PendingSelectKey = index == 101 ? 1 : 2;
    PendingScanKey = index == 101 ? 2 : 1;
    SettingsChanged = 1;
}

void ConfigurazioniGenerali::OpzioneInversioneScan_Click(int index) {
    if (S.SettingsFilling == 1) return;
    markChosen(inversions_, index);
    SettingsChanged = 1;
    PendingInversionMode = i16(index - 100);
}

void ConfigurazioniGenerali::TastoRegistraConfigurazioniGenerali_Click() {
    // The pace is checked only while its frame shows (modes 1 and 2). In modes 3 and 4 nothing
    // paces the highlight: a valid pace in the hidden box is stored, anything else keeps the
    // stored pace without a word.
    bool refused = false;
    if (!latencyFrame_->isHidden()) {
        const QString text = latency_->text();
        const int value = latencyValue(text);
        QString refusal;
        // Emptiness is tested first, so a text of blanks only, whose value is -1, gets the "empty"
        // message and not the "below 500" one. For example, "  80" is refused as below 500, while
        // "5 0 0" passes as 500.
        if (text.trimmed().isEmpty())
            refusal = lines({"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON", "può essere vuoto!",
                             "Premere «OK» per continuare!"});
        else if (value < 500)
            refusal = lines({"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON può",
                             "essere inferiore a 500 millisecondi!", "Premere «OK» per continuare!"});
        else if (value > 5000)
            refusal = lines({"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON può",
                             "essere maggiore di 5000 millisecondi!", "Premere «OK» per continuare!"});
        if (!refusal.isEmpty()) {
            refused = true;
            // On a refusal nothing is copied into S and nothing is saved; the Pending values and
            // SettingsChanged keep what they were.
            ShowMessage(refusal, 1, 1);
            // The focus returns to the box only if the window is still loaded after the message.
            if (!isUnloaded()) latency_->setFocus();
        } else {
            PendingLatencyMs = value;
        }
    } else if (const int value = latencyValue(latency_->text()); value >= 500 && value <= 5000) {
        // A valid pace typed before the frame was hidden is kept, not dropped.
        PendingLatencyMs = value;
    }
    // All five Pending values go into S together before the save. SettingsChanged is cleared once
    // SaveGeneralConfiguration returns.
    if (!refused) {
        S.OperatingMode = PendingOperatingMode;
        S.SelectKey = PendingSelectKey;
        S.ScanKey = PendingScanKey;
        S.ScanLatencyMs = PendingLatencyMs;
        S.ScanInversionMode = PendingInversionMode;
        SaveGeneralConfiguration();
        SettingsChanged = 0;
        // QuietSave is 1 only for saves started by a KeyDown shortcut, which therefore show no
        // confirmation.
        if (QuietSave != 1)
            ShowMessage(lines({"La registrazione delle Configurazioni Generali", "è avvenuta correttamente!",
                               "Premere «OK» per continuare!"}),
                        1, 1);
    }
    // QuietSave is cleared on every path, refusal included, so a later press of Registra shows its
    // confirmation again.
    QuietSave = 0;
}

void ConfigurazioniGenerali::TastoChiudiConfigurazioniGenerali_Click() {
    if (SettingsChanged == 1) {
        const int answer = ShowMessage(
            lines({"ATTENZIONE!", "Sono state modificate le Configurazioni Gene-",
                   "rali ma NON è stata effettuata la loro registra-", "zione!",
                   "Se si prosegue TUTTI i cambiamenti apportati", "verranno PERSI DEFINITIVAMENTE!",
                   "Premere «OK» per proseguire ugualmente", "oppure «Annulla» per Abbandonare!"}),
            2, 3);
        // An answer of 3 keeps the screen open. Any other answer switches to the main menu, and
        // the Pending copies are dropped while S stays as it was.
        if (answer == 3) return;
    }
    switchScreen(this, ScreenKind::MainMenu);
}

void ConfigurazioniGenerali::Click(int index) {
    // Nothing runs on an unloaded window; indices other than 1 and 2 do nothing.
    if (isUnloaded()) return;
    if (index == 1) TastoRegistraConfigurazioniGenerali_Click();
    else if (index == 2) TastoChiudiConfigurazioniGenerali_Click();
}

void ConfigurazioniGenerali::KeyDown(int& keyCode, int shift) {
    (void)shift;
    int modeOption = 0, keyOption = 0, inversionOption = 0;
    // Whoever lands here by switch can leave: Enter, and the select switch of the scanning
    // modes, act on Chiudi.
    if (keyCode == key::Enter || (S.OperatingMode != 4 && isSelectSwitch(keyCode))) {
        // Clearing keyCode consumes the key, so the focused control never receives it.
        keyCode = 0;
        TastoChiudiConfigurazioniGenerali_Click();
        return;
    }
    switch (keyCode) {
    // Tab is consumed, so it never moves the focus on this screen.
    case key::Tab: keyCode = 0; return;
    case key::F6: modeOption = 101; break;
    case key::F7: modeOption = 102; break;
    case key::F11: modeOption = 103; break;
    case key::F12: modeOption = 104; break;
    case key::F4:
    case key::F5:
        // F4 and F5 act only while the pending mode is 1 to 3. In mode 4, or in an unknown mode,
        // the key passes on unchanged to the focused control.
        if (PendingOperatingMode < 1 || PendingOperatingMode > 3) return;
        keyOption = keyCode == key::F4 ? 101 : 102;
        break;
    case key::F8:
    case key::F9:
        // F8 and F9 act only in pending mode 2, the one mode whose inversion frame shows.
        if (PendingOperatingMode != 2) return;
        inversionOption = keyCode == key::F8 ? 101 : 102;
        break;
    default: return;  // on to the control that has the focus
    }
    // Each shortcut is an option click followed at once by a quiet Registra. For example, F7 picks
    // mode 2, shows its frames, then saves; if the pace is invalid, the refusal shows, nothing is
    // stored, and the pending mode stays 2 with SettingsChanged set.
    keyCode = 0;
    QuietSave = 1;
    if (modeOption) OpzioneModalitàFunzionamento_Click(modeOption);
    if (keyOption) OpzioneTastiSceltaScansione_Click(keyOption);
    if (inversionOption) OpzioneInversioneScan_Click(inversionOption);
    TastoRegistraConfigurazioniGenerali_Click();
}

// Typed characters are left untouched here.
void ConfigurazioniGenerali::KeyPress(int& ascii) { (void)ascii; }  // characters go on to the focused control

// If filling the new screen throws, the window is unloaded and the exception is thrown on, so the
// switch never receives a half-filled screen.
void registerSettingsScreen() {
    registerScreen(ScreenKind::Settings, [] {
        auto* w = new ConfigurazioniGenerali;
        try {
            w->AttivaConfigurazioniGenerali();
        } catch (...) {
            w->unload();
            throw;
        }
        return static_cast<Form*>(w);
    });
}

}  // namespace velpo
