/*
 * Runs the drawing environment: a canvas with a bar of command buttons 101 to 133, each with a
 * coloured frame, driven by a scan. The scan moves st_.ScanPosition and HighlightCurrentButton
 * frames it. A click goes through TastoDisegno_Click to the handler of the command's row, which
 * calls newShape, newFill, editCommand, commit, cancelOrUndo and the like. They share state in S
 * and f_: S.ElementButton is the element being placed, S.ModifyButton the edit command running,
 * and S.ObjectMode the selected object. Edit keys reach them through KeyDown and applyEditKey, and
 * TracciaElementoAttivo draws the result over the picture.
 */
#include "drawing/AmbienteDisegno.h"

#include "drawing/EditSteps.h"
#include "drawing/Rendering.h"
#include "drawing/ToolDialogs.h"
#include "drawing/UndoSnapshots.h"
#include "archive/ActionStore.h"
#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <cmath>

namespace velpo {

namespace {
// Carriage return: the end a text line may carry, chopped before the line is written, and the
// separator of a message box's lines.
const QChar CR(13);
// Set by the constructor. Being a QPointer, it turns null when the window is destroyed.
QPointer<AmbienteDisegno> g_instance;

// Modes 1 and 2 are those in which restartScan resumes the command scan. In these modes the select
// switch, during a direction repeat, opens the chooser again.
bool automaticMode() { return S.OperatingMode == 1 || S.OperatingMode == 2; }

// Markers that folderTitle writes around the folder's name and that showToolDescription searches
// for. The two must stay identical, or the folder part is no longer found.
const QString FolderLead = QStringLiteral("  #  Cartella Attiva: « ");
const QString FolderCodeLead = QStringLiteral("   [ ");
}  // namespace

// With folder " Casa " and code 7 the tail reads "Cartella Attiva: « Casa   [ 0007 ] » ". The name
// is trimmed, and the code is padded with zeros to at least four digits.
QString AmbienteDisegno::folderTitle(bool withProgramma) {
    return QString(withProgramma ? QStringLiteral("Programma ") : QString()) +
           QStringLiteral("«VELPO»  -  AMBIENTE  DI  DISEGNO") + FolderLead + S.ActiveFolderName.trimmed() +
           FolderCodeLead + QStringLiteral("%1").arg(S.ActiveFolderCode, 4, 10, QLatin1Char('0')) +
           QStringLiteral(" ] » ");
}

// Gives null both after destruction and once the window is unloaded but still alive, so every
// caller must check the result.
AmbienteDisegno* AmbienteDisegno::instance() { return g_instance && !g_instance->isUnloaded() ? g_instance.data() : nullptr; }

// The scan covers command indices FirstDrawingCommand to LastDrawingCommand. The registered pair
// lets the shared caption code show a description here and ask for the one under the scan.
// AttivaAmbienteDisegno must still run before the window is used, as registerDrawingEnvironment
// does.
AmbienteDisegno::AmbienteDisegno() : ScanningWindow(FirstDrawingCommand, LastDrawingCommand) {
    g_instance = this;
    setWindowTitle(QStringLiteral("|"));
    setClientSizeTwips(15270, 11145);
    setBackColour(0x808080);
    setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
    buildLayout();
    setToolCommandDescriptionHandler([this](const QString& d) { showToolDescription(d); },
                                     [this] { return description(st_.ScanPosition); });
}

// A pending repeat is cancelled so it cannot fire into a dying window. The description handler is
// cleared only while this is still the registered instance, so a newer environment keeps its own.
AmbienteDisegno::~AmbienteDisegno() {
    if (repeatTimer_) clock().cancel(repeatTimer_);
    if (g_instance == this) setToolCommandDescriptionHandler(nullptr);
}

void AmbienteDisegno::buildLayout() {
    // The canvas works in 14144 by 10000 scale units. placeCrosshair and the defaults computed in
    // AttivaAmbienteDisegno rely on this scale.
    const QRect canvasPlace = twipsRect(15, 780, 14144, 10000);
    canvas_ = new PictureSurface(canvasPlace.size(), this);
    canvas_->setGeometry(canvasPlace);
    canvas_->setScale(0, 0, 14144, 10000);
    canvas_->setBackColour(colours::LightGrey);

    auto* strip = new Label(this);
    placeTwips(strip, 14160, 780, 285, 10005);
    strip->setColours(colours::Black, colours::LightGrey);
    strip->setBorder(true);
    auto* divider = new Label(this);
    placeTwips(divider, 3255, 0, 45, 795);
    divider->setColours(colours::White, colours::White);

    // Places each command button by index. 101 to 104 form a row at the top left and 105 to 118 a
    // row after the divider. 119 stands alone at the top right with a lower button, and 120 onward
    // form a column down the right edge. For example, 107 lands at left 3375 + 795·2 = 4965, and
    // 125 at top 690 + 750·5 = 4440. Button 128 sits 15 twips further right, and its frame is
    // placed by hand.
    for (const DrawingCommand& c : drawingCommands()) {
        const int i = c.index;
        double left = 0, top = 0, width = 705, height = 660;
        if (i <= 104) {
            left = 90 + 795 * (i - 101);
            top = 75;
        } else if (i <= 118) {
            left = 3375 + 795 * (i - 105);
            top = 75;
        } else if (i == 119) {
            left = 14505;
            top = 75;
            height = 525;
        } else {
            left = i == 128 ? 14520 : 14505;
            top = 690 + 750 * (i - 120);
        }
        auto* b = addButton(i, left, top, width, height, 45);
        b->setPicture(c.picturePath());
        if (i == 119) b->setFont(classicFont(QStringLiteral("Arial"), 11.25, true));
        if (i == 128) placeTwips(frames_.at(i), 14460, top - 45, 795, 750);
        frames_.at(i)->setColour(colours::Red);
    }

    auto swatch = [this](double left, VbColour colour) {
        auto* l = new Label(this);
        placeTwips(l, left, 10800, 2520, 345);
        l->setColours(colour, colour);
        return l;
    };
    auto caption = [this](const char* text, double left, double width) {
        auto* l = new Label(this, QString::fromUtf8(text));
        placeTwips(l, left, 10800, width, 225);
        l->setColours(colours::Black, colours::White);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(classicFont(QStringLiteral("Times New Roman"), 8.25, true));
        return l;
    };
    lineSwatch_ = swatch(30, colours::Black);
    caption("Colore Linea", 720, 1080);
    zoneSwatch_ = swatch(2790, colours::White);
    caption("Colore Zona", 3405, 1320);
    drawingName_ = new Label(this);
    placeTwips(drawingName_, 5445, 10800, 4770, 345);
    drawingName_->setColours(colours::Black, colours::LightGrey);
    drawingName_->setBorder(true);
    drawingName_->setAlignment(Qt::AlignCenter);
    drawingName_->setFont(classicFont(QStringLiteral("Times New Roman"), 8.25, true));
    info_ = new Label(this);
    placeTwips(info_, 10350, 10800, 4095, 345);
    info_->setColours(colours::Black, 0xC0FFFF);
    info_->setBorder(true);
    info_->setFont(classicFont(QStringLiteral("Times New Roman"), 11.25, true));

    // The crosshair is a child of the canvas that lets mouse events pass through it. It stays
    // hidden until a fill is being placed.
    crosshairPicture_ = new PictureBox(canvas_, colours::LightGrey);
    crosshairPicture_->setPicture(QStringLiteral(":/pictures/crosshair.svg"));
    crosshairPicture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    crosshairPicture_->hide();
    // placeCrosshair takes CrosshairOffset off again, so the picture's corner lands at 10575, 45.
    placeCrosshair(10575 + CrosshairOffset, 45 + CrosshairOffset);
}

// Empty when the index has no command row.
QString AmbienteDisegno::description(int index) const {
    const DrawingCommand* c = drawingCommand(index);
    return c ? c->descriptionText() : QString();
}

// Falls back to the standard arrow when the picture cannot be rendered. The hot spot 5,3 is
// measured in the 32-pixel picture.
QCursor AmbienteDisegno::pointer() {
    const QPixmap p = renderPicture(QStringLiteral(":/pictures/pointer.svg"), QSize(32, 32));
    if (p.isNull()) return QCursor(Qt::ArrowCursor);
    return QCursor(p, 5, 3);  // the arrow's tip
}

bool AmbienteDisegno::crosshairVisible() const { return crosshairPicture_ && !crosshairPicture_->isHidden(); }

// x and y name the target point; the picture's top-left corner lies CrosshairOffset before it in
// both directions. crosshair_ keeps that corner, and commit adds the offset back to recover the
// point. The size is 480 scale units turned into pixels: on a canvas 1414 pixels wide,
// 480·1414/14144 rounds to 48.
void AmbienteDisegno::placeCrosshair(float x, float y) {
    crosshair_ = QPointF(x - CrosshairOffset, y - CrosshairOffset);
    const int l = int(std::lround(canvas_->toPixelX(crosshair_.x())));
    const int t = int(std::lround(canvas_->toPixelY(crosshair_.y())));
    const int w = int(std::lround(480 * canvas_->pixelSize().width() / 14144.0));
    const int h = int(std::lround(480 * canvas_->pixelSize().height() / 10000.0));
    crosshairPicture_->setGeometry(l, t, w, h);
}

void AmbienteDisegno::showCrosshair(bool on) { crosshairPicture_->setVisible(on); }

// A mouse press on the window itself only beeps.
void AmbienteDisegno::mousePressEvent(QMouseEvent*) { beep(); }

// ---- Opening

void AmbienteDisegno::AttivaAmbienteDisegno() {
    // Each block runs under the error trap with its own section code, from 1000 to 1040, for
    // reports. When a run fails the method returns at once, so the lists below keep their old
    // contents.
    ErrorTrap trap(1000);
    if (!trap.run([&] {
            S.EnvironmentTitle = AmbienteDisegno::folderTitle(false);
            // Radians are rounded to whole numbers when stored. The default arc therefore runs
            // from 0 to lrint(135·π/180) = lrint(2.356) = 2 radians, about 115 degrees.
            f_.DegreeToRadian = 3.14159265 / 180;
            parkPointer();
            // With the canvas scale of 14144 by 10000 the centre is 7072, 5000. The default box,
            // 3000 units square around it, spans 5572 to 8572 across and 3500 to 6500 down.
            f_.CanvasCentreX = i16(int(canvas_->scaleWidth() / 2));
            f_.CanvasCentreY = i16(int(canvas_->scaleHeight() / 2));
            f_.DefaultBoxLeft = i16(f_.CanvasCentreX - 1500);
            f_.DefaultBoxTop = i16(f_.CanvasCentreY - 1500);
            f_.DefaultBoxRight = i16(f_.CanvasCentreX + 1500);
            f_.DefaultBoxBottom = i16(f_.CanvasCentreY + 1500);
            f_.DefaultRadius = 2000;
            f_.DefaultArcStart = i16(std::lrint(0 * f_.DegreeToRadian));
            f_.DefaultArcEnd = i16(std::lrint(135 * f_.DegreeToRadian));
            S.ResizeFactorStep = 0.025f;
            S.AngleStep = 0.02f;
            f_.FillPointX = f_.CanvasCentreX;
            f_.FillPointY = f_.CanvasCentreY;
            hideFramesTurnedGreen();
            // Mode 4 starts on button 119 and every other mode on 101. The highlight is drawn
            // before the settings below are reset.
            st_.ScanPosition = S.OperatingMode == 4 ? 119 : 101;
            HighlightCurrentButton();
            setCursor(pointer());
            canvas_->setCursor(pointer());
            f_.ShapeFillFlag = 1;
            // The pictures of 116 and 126 are reset here to match ShapeFillFlag = 1 and
            // ObjectCopyOrMove = 1, which are set beside them.
            buttons_.at(116)->setPicture(drawingCommand(116)->picturePath());  // empty shapes
            S.ObjectCopyOrMove = 1;
            buttons_.at(126)->setPicture(drawingCommand(126)->picturePath());  // copy
            S.PaperFormat = 1;
            S.MoveStepLevel = 2;
            S.MoveStep = 50;
            S.LineWidthLevel = 2;
            S.LineWidth = 2;
            S.LineColour = colours::Black;
            lineSwatch_->setColours(S.LineColour, S.LineColour);
            S.ZoneColour = colours::White;
            zoneSwatch_->setColours(S.ZoneColour, S.ZoneColour);
            S.BackgroundColour = colours::LightGrey;
            S.FontName = QStringLiteral("Times New Roman");
            S.FontSize = 12;
            S.FontItalic = 2;
            S.FontBold = 2;
            S.TextLineSpacing = 18;
            S.ObjectMode = 0;
            S.ModifyButton = 0;
            S.ElementButton = 0;
            f_.ReEditedAction = 0;
        }))
        return;
    // The drawing, the selection and the active object start empty. Each list is cut back to
    // element 0, and the code uses them from index 1.
    trap.section(1010);
    S.ActionCount = 0;
    redim(S.ActionList, 0);
    trap.section(1020);
    f_.Selection.SelectedActionCount = 0;
    redim(f_.Selection.SelectedActionNumbers, 0);
    S.ActiveObjectActionCount = 0;
    redim(S.ActiveObjectActions, 0);
    trap.section(1030);
    if (!trap.run([&] {
            // The newest stored snapshot: the largest code, so that gaps in the codes never
            // make the next snapshot collide with one that is stored.
            S.UndoCode = NewestUndoSnapshotCode();
        }))
        return;
    trap.section(1040);
    trap.end();
}

// ---- Scanning and highlight

void AmbienteDisegno::setCaptionFor(int index) { showToolDescription(description(index)); }

void AmbienteDisegno::showToolDescription(const QString& d) {
    // The folder's name, as folderTitle() places it in the title, is the part of the caption
    // that gives way where the caption is too long for its strip: the command stays whole.
    const QString& title = S.EnvironmentTitle;
    // The title is cut in three: up to the end of FolderLead, the folder's name, and from
    // FolderCodeLead on, with the command appended to the last part. Without FolderLead, from is
    // the title's length and the whole title is the first part. When FolderCodeLead is missing or
    // lies before the name, to equals from and the middle is empty.
    const qsizetype lead = title.indexOf(FolderLead);
    const qsizetype from = lead < 0 ? title.size() : lead + FolderLead.size();
    const qsizetype to = std::max(from, title.lastIndexOf(FolderCodeLead));
    setCaption(title.left(from), title.mid(from, to - from),
               title.mid(to) + QStringLiteral("  #  COMANDO: « ") + d + QStringLiteral(" »"));
    // The info strip shows the description alone, in a larger font.
    info_->setFont(classicFont(QStringLiteral("Times New Roman"), 13, true));
    info_->setText(d);
}

// Hides every frame from 101 to 133 except the element's, then shows the scanned one. The scan
// frame is green; the element's frame is blue, or magenta when the scan is on the element's own
// button. A running edit command's red frame is hidden here unless it is the element's or the
// scanned one, which is why newSelectionRectangle paints its red frame after this call. In modes 3
// and 4 the scanned button becomes the default button.
void AmbienteDisegno::HighlightCurrentButton() {
    for (int i = 101; i <= 133; ++i)
        if (i != S.ElementButton) frames_.at(i)->hide();
    setDefaultButton(nullptr);
    const int pos = st_.ScanPosition;
    if (auto* fr = frames_.at(pos)) fr->setColour(colours::Green);
    if (S.ElementButton > 0)
        if (auto* fr = frames_.at(S.ElementButton))
            fr->setColour(S.ElementButton == pos ? colours::Magenta : colours::Blue);
    if (auto* fr = frames_.at(pos)) fr->show();
    if (S.OperatingMode == 3 || S.OperatingMode == 4) setDefaultButton(buttons_.at(pos));
    setCaptionFor(pos);
}

void AmbienteDisegno::paintFrame(int index, VbColour colour) {
    if (auto* fr = frames_.at(index)) {
        fr->setColour(colour);
        fr->show();
    }
}

// Resumes the command scan only in modes 1 and 2, and only while the window is loaded.
void AmbienteDisegno::restartScan() {
    if (!isUnloaded() && automaticMode()) StartScanning();
}

// Every rejected command ends here: a beep, then the scan goes on.
void AmbienteDisegno::refuse() {
    beep();
    restartScan();
}

// Closes whatever edit command is running. The repeat stops, and the command's frame turns green
// again and hides unless it is the element's. The direction stepping and the work record's kind
// are cleared before the highlight is redrawn.
void AmbienteDisegno::endEditInProgress() {
    stopDirectionRepeat();
    if (S.ModifyButton > 0) {
        if (auto* fr = frames_.at(S.ModifyButton)) {
            fr->setColour(colours::Green);
            if (S.ModifyButton != S.ElementButton) fr->hide();
        }
        S.ModifyButton = 0;
    }
    f_.DirectionStepping = 0;
    f_.WorkRecord.TipoAzione = 0;
    if (!isUnloaded()) HighlightCurrentButton();
}

// ---- Edit steps

void AmbienteDisegno::copyEditFields(const DrawingAction& from, DrawingAction& to) {
    // Copies through the work record, so only the fields a WorkRecord carries reach the target.
    // This is why applyEditKey restores the element's kind afterwards.
    storeWorkRecord(toWorkRecord(from), to);
}

void AmbienteDisegno::applyEditStepTo(DrawingAction& work, bool objectRule) {
    WorkRecord record = toWorkRecord(work);
    EditContext context{S.ModifyButton,
                        f_.EditKeyCode,
                        objectRule,
                        float(canvas_->scaleWidth()),
                        float(canvas_->scaleHeight()),
                        f_.RefusedKeyCode,
                        f_.Selection.ObjectStepX,
                        f_.Selection.ObjectStepY};
    ApplyEditStep(record, context);
    f_.WorkRecord = work;
    storeWorkRecord(record, work);
}

// ---- Keys

int AmbienteDisegno::arrowOf(int direction) {
    // Directions 1 to 4 are left, right, up and down. Any other value, the chooser's 5 included,
    // gives 0, which directionRepeatDue never sends.
    switch (direction) {
    case 1: return key::Left;
    case 2: return key::Right;
    case 3: return key::Up;
    case 4: return key::Down;
    default: return 0;
    }
}

// The caller's key code is zeroed and the local copy is handled. The order decides who gets the
// key: quick keys only when nothing is in progress, then the scan keys when no edit command runs,
// then the mode 3 select switch, then the direction stepping; anything left is an edit key. In
// mode 3 with direction 2, for example, a scan switch press becomes key::Right.
void AmbienteDisegno::KeyDown(int& keyCode, int shift) {
    recordShiftState(shift);
    int code = keyCode;
    keyCode = 0;
    const bool idle = S.ModifyButton == 0 && S.ElementButton == 0 && S.ObjectMode == 0;
    if (idle && handleQuickKey(code)) return;

    if (S.ModifyButton == 0) {
        if (handleScanKeys(code)) return;
    } else if (S.OperatingMode == 3 && isSelectSwitch(code)) {
        // Mode 3: the select switch, whichever key it is, acts on the command's own highlighted
        // button, which asks for a new direction or ends the command.
        clickFromKeys(st_.ScanPosition);
        return;
    } else if (S.OperatingMode >= 1 && S.OperatingMode <= 3 && f_.DirectionStepping == 1) {
        if (isSelectSwitch(code)) {
            f_.DirectionStepping = 0;
            // Modes 1 and 2: the repetition pauses and the chooser asks again.
            if (automaticMode()) askDirectionAgain();
            return;
        }
        // Mode 3: each press of the scan switch, whichever key it is, is one step.
        if (S.OperatingMode == 3 && isScanSwitch(code) && S.ChosenDirection >= 1 && S.ChosenDirection <= 4)
            code = arrowOf(S.ChosenDirection);
    }
    applyEditKey(code);
}

// The element being placed and the active object each take the key, and when both exist both
// change. The element's kind is kept across copyEditFields.
void AmbienteDisegno::applyEditKey(int code) {
    f_.EditKeyCode = i16(code);
    if (S.ElementButton > 0) {
        DrawingAction work = f_.NewElement;
        applyEditStepTo(work, false);
        const i32 kind = f_.NewElement.TipoAzione;
        copyEditFields(work, f_.NewElement);
        f_.NewElement.TipoAzione = kind;
        TracciaElementoAttivo();
        f_.EditKeyCode = 0;
    }
    // The edit keys of a fill move only the fill point, never the active object.
    if (S.ObjectMode > 0 && S.ModifyButton != 114) {
        // The object is backed up first. If any one action refuses the key, the whole object
        // returns to the backup, so it changes as one or not at all.
        S.ActiveObjectBackup = S.ActiveObjectActions;
        for (int i = 1; i <= S.ActiveObjectActionCount; ++i) {
            DrawingAction work = S.ActiveObjectActions[i];
            applyEditStepTo(work, true);
            if (f_.RefusedKeyCode > 0) break;
            copyEditFields(work, S.ActiveObjectActions[i]);
        }
        if (f_.RefusedKeyCode > 0) S.ActiveObjectActions = S.ActiveObjectBackup;
        else TracciaElementoAttivo();
        f_.EditKeyCode = 0;
    }
}

// ---- Display

void AmbienteDisegno::TracciaAzioni() { replayActions(*canvas_); }

namespace {
// The pen for outlines and frames: dotted, one pixel wide, with transparent fill.
void dottedOutline(PictureSurface& c, VbColour colour) {
    c.setDrawStyle(DrawStyle::Dot);
    c.setDrawWidth(1);
    c.setFillStyle(FillStyle::Transparent);
    c.setForeColour(colour);
}

// An outline shape as the element display draws it.
void drawOutline(PictureSurface& c, const DrawingAction& a) {
    dottedOutline(c, a.ColLinea);
    // The selection rectangle is outlined like a rectangle. A fill, a text or a picture draws
    // nothing here.
    switch (a.TipoAzione) {
    case KindLine: c.line(a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea); break;
    case KindArc: drawEllipseShape(c, a, true); break;
    case KindRectangle:
    case KindSelectionRectangle: c.box(a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea); break;
    case KindEllipse: drawEllipseShape(c, a, false); break;
    default: break;
    }
}

// The dotted black box drawn around a text or picture that is being placed.
void blackFrame(PictureSurface& c, double x1, double y1, double x2, double y2) {
    dottedOutline(c, colours::Black);
    c.box(x1, y1, x2, y2, colours::Black);
}

// A handle: a small circle of FillMarkerRadius. The caller sets the fill to solid black first and
// back to transparent afterwards.
void handleDot(PictureSurface& c, double x, double y) {
    c.setDrawStyle(DrawStyle::Solid);
    c.setDrawWidth(1);
    c.circle(x, y, FillMarkerRadius, colours::Black);
}
}  // namespace

// Draws the element being placed and the active object over the drawing. The canvas is refreshed
// first, and persistence is turned off before anything is drawn. A fill element shows only as the
// crosshair moved to its point.
void AmbienteDisegno::TracciaElementoAttivo() {
    PictureSurface& c = *canvas_;
    c.refresh();
    c.setPersistent(false);
    if (S.ElementButton > 0) {
        const DrawingAction& a = f_.NewElement;
        switch (a.TipoAzione) {
        case KindFill: placeCrosshair(a.XCentro, a.YCentro); break;
        case KindText: {
            applyTextFont(c, a);
            QStringList lines;
            // Text lines run from 1 to TextLineCount, bounded by the list's size, and a trailing
            // CR is dropped. The frame stops one line spacing above YFine: with YFine 3000 and
            // spacing 18 it ends at 2982.
            for (int k = 1; k <= S.TextLineCount && k < int(S.TextLines.size()); ++k) {
                QString l = S.TextLines[k];
                if (l.endsWith(CR)) l.chop(1);
                lines << l;
            }
            writeTextLines(c, lines, a.XInizio, a.YInizio, S.TextLineSpacing);
            blackFrame(c, a.XInizio, a.YInizio, a.XFine, a.YFine - S.TextLineSpacing);
            break;
        }
        case KindImage:
            drawAction(c, a);
            blackFrame(c, a.XInizio, a.YInizio, a.XFine, a.YFine);
            break;
        default: drawOutline(c, a); break;
        }
    }
    if (S.ObjectMode > 0) {
        // Each action of the active object is drawn and then given its handles. A fill shows as a
        // marker in its zone colour, texts and pictures are drawn whole, and other kinds as dotted
        // outlines. The loop also stops at the list's size.
        for (int i = 1; i <= S.ActiveObjectActionCount && i < int(S.ActiveObjectActions.size()); ++i) {
            const DrawingAction& r = S.ActiveObjectActions[i];
            switch (r.TipoAzione) {
            case KindFill:
                c.setDrawStyle(DrawStyle::Solid);
                c.setDrawWidth(1);
                c.setFillStyle(FillStyle::Solid);
                c.setFillColour(r.ColZona);
                c.setForeColour(r.ColLinea);
                c.circle(r.XCentro, r.YCentro, FillMarkerRadius, r.ColLinea);
                c.setFillStyle(FillStyle::Transparent);
                break;
            case KindText:
            case KindImage: drawAction(c, r); break;
            default: drawOutline(c, r); break;
            }
            c.setFillStyle(FillStyle::Solid);
            c.setFillColour(colours::Black);
            c.setForeColour(colours::Black);
            switch (r.TipoAzione) {
            case KindLine:
                handleDot(c, r.XInizio, r.YInizio);
                handleDot(c, r.XFine, r.YFine);
                break;
            case KindRectangle:
            case KindText:
            case KindImage:
                handleDot(c, r.XInizio, r.YInizio);
                handleDot(c, r.XFine, r.YFine);
                handleDot(c, r.XInizio, r.YFine);
                handleDot(c, r.XFine, r.YInizio);
                break;
            case KindArc:
                // Arc handles sit at the start and end angles, with the sine term taken away from
                // the centre's y. For example, centre 5000, 5000, both radii 2000 and angle 2 give
                // a dot at 4168, 3181, rounded to 16-bit whole numbers.
                for (float t : {r.RadIniz, r.RadFine})
                    handleDot(c, double(i16(std::lrint(r.XCentro + r.RaggioOriz * std::cos(t)))),
                              double(i16(std::lrint(r.YCentro - r.RaggioVert * std::sin(t)))));
                break;
            case KindEllipse: handleDot(c, r.XCentro, r.YCentro); break;
            default: break;
            }
            c.setFillStyle(FillStyle::Transparent);
        }
    }
}

// ---- The dispatcher

void AmbienteDisegno::TastoDisegno_Click(int index) {
    // There are two paths. Pressing the running edit command's own button ends it: the object's
    // bounds are saved first. In mode 3 while stepping, the chooser opens again and the edit goes
    // on unless it answers 5. Any other index runs its command row's handler under that row's
    // error section.
    if (isUnloaded()) return;
    ErrorTrap trap(1200);
    bool ok = true;
    if (S.ModifyButton > 0 && index == S.ModifyButton) {
        ok = trap.runWhole([&] {
            endObjectEdit();
            if (S.OperatingMode == 3 && f_.DirectionStepping == 1) {
                // The chooser opens again where the pointer is: no parking here.
                if (!toolDialogs().chooseDirection) throw VbError(err::FileNotFound, QStringLiteral("Scelta della direzione non disponibile"));
                if (toolDialogs().chooseDirection() != 5) return;
            }
            endEditInProgress();
            restartScan();
        });
    } else {
        const DrawingCommand* command = drawingCommand(index);
        // Indices without a row report under NoCommandSection.
        trap.section(command ? command->section : NoCommandSection);
        ok = trap.runWhole([&] {
            // A copy: the row's handler may be replaced while this one runs.
            const CommandHandler handler = command ? command->handler : CommandHandler();
            if (handler) return handler(*this);
            // No command, or a row a test left without a handler: it only beeps.
            refuse();
        });
    }
    if (!ok) {
        // A command cut short by a failure, reported or passed silently, ends the edit in
        // progress and the scan goes on, so a switch user is never left without a highlight.
        if (!isUnloaded()) {
            endEditInProgress();
            restartScan();
        }
        return;
    }
}

// Starts a new shape for buttons 101 to 104; the kind is index - 100. 101 and 103 start on the
// default box; 102 and 104 start on the canvas centre with the default radius, and only 102 takes
// the default angles. Only 103 and 104 take the fill flag; the others get 0. No direction scan
// starts: the element waits for an edit command while the scan goes on.
void AmbienteDisegno::newShape(int index) {
    if (busy()) return refuse();
    S.ElementButton = i16(index);
    DrawingAction e;
    e.TipoAzione = index - 100;
    if (index == 101 || index == 103) {
        e.XInizio = f_.DefaultBoxLeft;
        e.YInizio = f_.DefaultBoxTop;
        e.XFine = f_.DefaultBoxRight;
        e.YFine = f_.DefaultBoxBottom;
    }
    e.ColLinea = S.LineColour;
    e.ColZona = S.ZoneColour;
    e.FlagPienoVuoto = (index == 103 || index == 104) ? f_.ShapeFillFlag : 0;
    e.SpessLinea = 1;
    if (index == 102 || index == 104) {
        e.XCentro = f_.CanvasCentreX;
        e.YCentro = f_.CanvasCentreY;
        e.RaggioVert = f_.DefaultRadius;
        e.RaggioOriz = f_.DefaultRadius;
    }
    if (index == 102) {
        e.RadIniz = f_.DefaultArcStart;
        e.RadFine = f_.DefaultArcEnd;
    }
    f_.NewElement = e;
    TracciaElementoAttivo();
    paintFrame(index, colours::Blue);
    restartScan();
}

// A fill needs a drawing and no edit in progress. Button 114 is both the element and the edit
// command, so the edit keys move its point, and applyEditKey leaves any active object alone. The
// point starts where the last fill was committed, which is the canvas centre at first.
void AmbienteDisegno::newFill() {
    if (S.ActionCount == 0) return refuse();
    if (editInProgress()) return refuse();
    S.ElementButton = 114;
    S.ModifyButton = 114;
    DrawingAction e;
    e.TipoAzione = KindFill;
    e.ColLinea = S.LineColour;
    e.ColZona = S.ZoneColour;
    e.FlagPienoVuoto = 2;
    e.XCentro = f_.FillPointX;
    e.YCentro = f_.FillPointY;
    f_.NewElement = e;
    canvas_->setForeColour(S.LineColour);
    canvas_->setFillStyle(FillStyle::Transparent);
    paintFrame(114, colours::Blue);
    placeCrosshair(e.XCentro, e.YCentro);
    showCrosshair(true);
    RunDirectionScanCommand();
}

// A selection needs a drawing. The rectangle is element 120 but is edited through command 113; its
// red frame is painted after HighlightCurrentButton so that it stays shown, and the scan moves to
// 113.
void AmbienteDisegno::newSelectionRectangle() {
    if (S.ActionCount == 0) return refuse();
    if (busy()) return refuse();
    S.ElementButton = 120;
    DrawingAction e;
    e.TipoAzione = KindSelectionRectangle;
    e.XInizio = f_.DefaultBoxLeft;
    e.YInizio = f_.DefaultBoxTop;
    e.XFine = f_.DefaultBoxRight;
    e.YFine = f_.DefaultBoxBottom;
    e.FlagPienoVuoto = 2;
    e.SpessLinea = 1;
    f_.NewElement = e;
    TracciaElementoAttivo();
    paintFrame(120, colours::Blue);
    S.ModifyButton = 113;
    st_.ScanPosition = 113;
    HighlightCurrentButton();
    paintFrame(113, colours::Red);
    RunDirectionScanCommand();
}

// Matches each edit command to the elements it fits. 105 and 106 need element 101, and 107 to 109
// need element 102. 110 needs 102 or 104, and 111 and 112 an object or element 102, 103, 104 or
// 120. 113 accepts any element or object. Any other index, or a command without a fitting element,
// is refused.
void AmbienteDisegno::editCommand(int index) {
    const int e = S.ElementButton;
    bool accepted = false;
    switch (index) {
    case 105:
    case 106: accepted = e == 101; break;
    case 107:
    case 108:
    case 109: accepted = e == 102; break;
    case 110: accepted = e == 102 || e == 104; break;
    case 111:
    case 112: accepted = S.ObjectMode != 0 || e == 102 || e == 103 || e == 104 || e == 120; break;
    case 113: accepted = S.ObjectMode != 0 || e != 0; break;
    default: break;
    }
    if (!accepted) return refuse();
    S.ModifyButton = i16(index);
    paintFrame(index, colours::Red);
    RunDirectionScanCommand();
}

// Asks before leaving, with the pointer parked, because anything unsaved is lost.
void AmbienteDisegno::closeEnvironment() {
    parkPointer();
    const int answer = ShowMessage(QStringList{QStringLiteral("E' stata richiesta l'USCITA dal Disegno Attivo."),
                                               QStringLiteral("ATTENZIONE!"),
                                               QStringLiteral("Tutte le modifiche finora effettuate saranno"),
                                               QStringLiteral("PERSE se non sono state salvate!"),
                                               QStringLiteral("Premere «OK» per continuare o «Annulla»"),
                                               QStringLiteral("per abbandonare!")}
                                       .join(CR),
                                   2, 3);
    // Answer 3 leaves the drawing as it is and resumes the scan.
    if (answer == 3) return restartScan();
    try {
        DiscardUndoSnapshots();
    } catch (const ProgramEnding&) {
        throw;
    } catch (...) {
        // The snapshots that stay behind are discarded with the next new drawing or load; the
        // user is never kept in the environment by them.
        ReportError(currentError(std::current_exception()));
    }
    // The drawing's codes and name are cleared, and both the direction repeat and the scan stop
    // before the switch to the main menu.
    S.SaveDrawingCode = 0;
    S.DrawingCodeToLoad = 0;
    S.ActiveDrawingCode = 0;
    S.ActiveDrawingName.clear();
    S.DrawingState = 2;
    stopDirectionRepeat();
    StopScanning();
    switchScreen(this, ScreenKind::MainMenu);
}

void AmbienteDisegno::redrawWholeDrawing() {
    canvas_->setDrawStyle(DrawStyle::Solid);
    canvas_->clearPicture();
    S.ReplayFrom = 1;
    // ReplayTo is 16-bit, so the count is capped at 32767, the same limit commit keeps on the
    // action list.
    S.ReplayTo = i16(std::min<i32>(S.ActionCount, 32767));
    TracciaAzioni();
}

// Leaves an empty drawing with no codes or name; the undo timeline's step 0 asks for this.
void AmbienteDisegno::startEmptyDrawing() {
    S.DrawingState = 2;
    S.ObjectMode = 0;
    S.ActionCount = 0;
    redim(S.ActionList, 0);
    S.ReplayFrom = 0;
    S.ReplayTo = 0;
    S.SaveDrawingCode = 0;
    S.DrawingCodeToLoad = 0;
    S.ActiveDrawingCode = 0;
    S.ActiveDrawingName.clear();
    drawingName_->clear();
    canvas_->clearPicture();
}

// Commits what is in progress, or refuses when nothing is. A move still running ends first. A fill
// stores its point, and a selection rectangle becomes the active object and returns. Any other
// element is drawn for good and either replaces the re-edited action or is appended. An object is
// appended after its originals are deleted when ObjectCopyOrMove is 2. Each stored change is
// followed by an undo snapshot and the scan at 117.
void AmbienteDisegno::commit() {
    if (S.ElementButton == 0 && S.ObjectMode == 0) return refuse();
    if (S.ElementButton > 0 && S.ElementButton != 114 && S.ElementButton != 120 && S.ModifyButton > 0) {
        // A move still running on a text or picture ends with the commit.
        stopDirectionRepeat();
        frames_.at(S.ModifyButton)->setColour(colours::Green);
        frames_.at(S.ModifyButton)->hide();
        S.ModifyButton = 0;
    }
    if (S.ElementButton > 0) {
        if (S.ElementButton == 114) {
            stopDirectionRepeat();
            S.ModifyButton = 0;
            showCrosshair(false);
            // The crosshair keeps its top-left corner, so the offset is added back to get the
            // point. That point becomes the start of the next fill.
            f_.FillPointX = float(crosshair_.x() + CrosshairOffset);
            f_.FillPointY = float(crosshair_.y() + CrosshairOffset);
            canvas_->refresh();
        }
        if (S.ElementButton == 120) {
            // The rectangle becomes the active object; nothing is stored.
            stopDirectionRepeat();
            if (S.ModifyButton > 0) {
                frames_.at(S.ModifyButton)->setColour(colours::Green);
                S.ModifyButton = 0;
            }
            const DrawingAction& r = f_.NewElement;
            f_.SelectionLeft = i16(r.XInizio);
            f_.SelectionTop = i16(r.YInizio);
            f_.SelectionRight = i16(r.XFine);
            f_.SelectionBottom = i16(r.YFine);
            S.ElementButton = 0;
            st_.ScanPosition = 117;
            HighlightCurrentButton();
            SelectionDisplay display;
            display.showObject = [this] { TracciaElementoAttivo(); };
            SelectByRectangle(f_.Selection, f_.SelectionLeft, f_.SelectionTop, f_.SelectionRight, f_.SelectionBottom,
                              display);
            if (S.ActiveObjectActionCount == 0 || S.ObjectMode == 0) canvas_->refresh();
            return restartScan();
        }
        commitNewElementDrawing(*canvas_, f_.NewElement, f_.ShapeFillFlag);
        // A re-edited action is replaced in place only while its number is still within the list.
        // Otherwise the element is appended, up to 32767 actions.
        if (f_.ReEditedAction != 0 && f_.ReEditedAction <= S.ActionCount) {
            S.ActionList[f_.ReEditedAction] = f_.NewElement;
            f_.ReEditedAction = 0;
            S.ReEditFlag = 0;
        } else {
            if (S.ActionCount >= 32767) throw VbError(err::Overflow, QStringLiteral("Overflow"));
            ++S.ActionCount;
            redimPreserve(S.ActionList, S.ActionCount);
            S.ActionList[S.ActionCount] = f_.NewElement;
        }
        S.ElementButton = 0;
        // The element is on the screen before its snapshot is written: writing waits for the disk.
        canvas_->refresh();
        canvas_->repaint();
        WriteUndoSnapshot();
        st_.ScanPosition = 117;
        HighlightCurrentButton();
        canvas_->refresh();
    }
    // The object part runs in the same command, before the scan restarts.
    if (S.ObjectMode == 1) {
        if (S.ObjectCopyOrMove == 2) DeleteSelectedActions(f_.Selection);
        // The whole object is checked against the 32767 limit before any action is added, so none
        // of it is appended when it would not all fit.
        if (S.ActionCount + S.ActiveObjectActionCount > 32767) throw VbError(err::Overflow, QStringLiteral("Overflow"));
        for (int i = 1; i <= S.ActiveObjectActionCount; ++i) {
            ++S.ActionCount;
            redimPreserve(S.ActionList, S.ActionCount);
            S.ActionList[S.ActionCount] = S.ActiveObjectActions[i];
        }
        redrawWholeDrawing();
        S.ObjectMode = 0;
        canvas_->repaint();  // on the screen before the snapshot, as an element is
        WriteUndoSnapshot();
        st_.ScanPosition = 117;
        HighlightCurrentButton();
    }
    restartScan();
}

// Applies the first of three levels that fits. A selected object is dropped. An edit in progress
// is cancelled and the scan returns to its button. Otherwise the undo timeline opens; it is
// refused while UndoCode is still UndoCodeBase, or when no timeline is registered.
void AmbienteDisegno::cancelOrUndo() {
    if (S.ObjectMode == 1) {
        S.ObjectMode = 0;
        canvas_->refresh();
        return restartScan();
    }
    if (editInProgress()) {
        stopDirectionRepeat();
        if (S.ElementButton == 114) {
            showCrosshair(false);
            S.ModifyButton = 0;
        }
        frames_.at(st_.ScanPosition)->hide();
        // The scan goes back to the element's button, then to the edit command's button if one was
        // running, with its frame green and the button as default.
        if (S.ElementButton > 0) {
            st_.ScanPosition = S.ElementButton;
            paintFrame(S.ElementButton, colours::Green);
            setDefaultButton(buttons_.at(S.ElementButton));
            S.ElementButton = 0;
        }
        if (S.ModifyButton > 0) {
            if (st_.ScanPosition != S.ModifyButton) frames_.at(st_.ScanPosition)->hide();
            st_.ScanPosition = S.ModifyButton;
            paintFrame(S.ModifyButton, colours::Green);
            setDefaultButton(buttons_.at(S.ModifyButton));
            S.ModifyButton = 0;
        }
        S.ReEditFlag = 0;
        f_.ReEditedAction = 0;
        redrawWholeDrawing();
        canvas_->refresh();
        return restartScan();
    }
    if (S.UndoCode == UndoCodeBase) return refuse();
    if (!toolDialogs().showUndoTimeline) return refuse();
    S.UndoStep = i16(toolDialogs().showUndoTimeline());
    // The window may have been unloaded while the timeline was open.
    if (isUnloaded()) return;
    parkPointer();
    // The chosen step is confirmed first; answer 3 keeps the current drawing.
    if (ShowMessage(QStringLiteral("Recupero precedente Disegno?"), 2, 3) == 3) return restartScan();
    if (S.UndoStep == 0) {
        startEmptyDrawing();
        return restartScan();
    }
    // Step n loads the snapshot stored under UndoCodeBase + n, so step 3 reads code UndoCodeBase +
    // 3. Its actions then replace the drawing's.
    S.DrawingCodeToLoad = UndoCodeBase + S.UndoStep;
    LoadDrawingActions();
    S.ActionCount = S.LoadedActionCount;
    S.ActionList = S.LoadedActions;
    redim(S.ActionList, 0);
    S.ActionList = S.LoadedActions;
    redimPreserve(S.ActionList, S.ActionCount);
    redrawWholeDrawing();
    restartScan();
}

// ---- Direction scanning

void AmbienteDisegno::RunDirectionScanCommand() {
    // Starts the direction phase of an edit command, which mode 4 skips. The command scan stops
    // and the chooser opens with the pointer parked. Outside mode 3 a timer then repeats the
    // chosen arrow; in mode 3, KeyDown turns each scan switch press into one step instead. A
    // missing chooser raises an error to the caller.
    if (S.OperatingMode == 4) return;
    // While the steps repeat the command scan rests: only one thing moves at a time.
    StopScanning();
    f_.DirectionStepping = 1;
    if (!toolDialogs().chooseDirection) throw VbError(err::FileNotFound, QStringLiteral("Scelta della direzione non disponibile"));
    parkPointer();
    toolDialogs().chooseDirection();
    if (isUnloaded() || S.OperatingMode == 3) return;
    startDirectionRepeat();
}

// A one-shot timer that directionRepeatDue re-arms after each step, so the repetition stops as
// soon as the stepping ends. The pace is S.ScanLatencyMs, at least 1 ms: at 500 the arrow repeats
// twice a second. The QPointer drops the call if the window has been destroyed.
void AmbienteDisegno::startDirectionRepeat() {
    stopDirectionRepeat();
    f_.DirectionStepping = 1;
    repeatShownAt_ = clock().tickCount();
    const std::uint32_t pace = std::uint32_t(std::max<i32>(1, S.ScanLatencyMs));
    QPointer<AmbienteDisegno> self(this);
    repeatTimer_ = clock().singleShot(pace, [self] {
        if (self) runEntryPoint([&] { self->directionRepeatDue(); });
    });
}

void AmbienteDisegno::stopDirectionRepeat() {
    if (repeatTimer_) clock().cancel(repeatTimer_);
    repeatTimer_ = 0;
}

// Sends the chosen arrow through KeyDown as if it were pressed. It then re-arms while the window
// is loaded, the stepping goes on and an edit command still runs. A direction without an arrow
// sends nothing but still re-arms.
void AmbienteDisegno::directionRepeatDue() {
    repeatTimer_ = 0;
    if (isUnloaded() || f_.DirectionStepping != 1 || S.ModifyButton == 0) return;
    const int arrow = arrowOf(S.ChosenDirection);
    if (arrow != 0) {
        int code = arrow;
        KeyDown(code, 0);
    }
    if (!isUnloaded() && f_.DirectionStepping == 1 && S.ModifyButton != 0) startDirectionRepeat();
}

// Asks for a direction again; KeyDown calls it after the select switch in modes 1 and 2. An answer
// of 5, or a missing chooser, ends the command; any other answer resumes the repeat.
void AmbienteDisegno::askDirectionAgain() {
    stopDirectionRepeat();
    if (!toolDialogs().chooseDirection) return endDirectionCommand();
    parkPointer();
    const int d = toolDialogs().chooseDirection();
    if (isUnloaded()) return;
    f_.DirectionStepping = 1;
    if (d == 5) return endDirectionCommand();
    startDirectionRepeat();
}

void AmbienteDisegno::endObjectEdit() {
    // Every end of an object edit takes the object's box as it now is as the anchor of the next
    // resize. The object steps stay those of the selection: the smallest size a resize keeps is
    // a tenth of the object as it was selected, however many edits follow.
    if (S.ObjectMode == 1 && (S.ModifyButton == 111 || S.ModifyButton == 112 || S.ModifyButton == 113))
        SaveActiveObjectBounds();
}

// Ends a direction command. The object's bounds are kept, the command's frame turns green again
// and the scan starts. Unlike restartScan, it does not look at the mode.
void AmbienteDisegno::endDirectionCommand() {
    stopDirectionRepeat();
    endObjectEdit();
    if (S.ModifyButton > 0) {
        if (auto* fr = frames_.at(S.ModifyButton)) fr->setColour(colours::Green);
        S.ModifyButton = 0;
    }
    StartScanning();
}

// ---- Registration

void registerDrawingEnvironment() {
    // Each window the factory makes is prepared by AttivaAmbienteDisegno before the screen switch
    // receives it.
    registerScreen(ScreenKind::DrawingEnvironment, [] {
        auto* w = new AmbienteDisegno;
        w->AttivaAmbienteDisegno();
        return static_cast<Form*>(w);
    });
}

}  // namespace velpo
