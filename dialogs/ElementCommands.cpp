#include "dialogs/ElementCommands.h"

#include "dialogs/QuadroSelectPrimitiva.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/CheckedArithmetic.h"
#include "drawing/DrawingCommands.h"
#include "drawing/Rendering.h"
#include "drawing/Selection.h"
#include "frame/DialogRegistry.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/Error.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace velpo {

namespace {

constexpr int Offset = 100;  // how far a duplicate or a redrawn object lands right and down
constexpr int PictureListKind = 5;

int actionCount() { return std::clamp<int>(S.ActionCount, 0, std::max<int>(0, int(S.ActionList.size()) - 1)); }

// The command that owns an element of this kind while it is in progress; 0 for none.
int elementButtonOf(std::int32_t kind) {
    switch (kind) {
    case KindLine: return 101;
    case KindArc: return 102;
    case KindRectangle: return 103;
    case KindEllipse: return 104;
    case KindFill: return 114;
    case KindText: return 128;
    case KindImage: return 129;
    default: return 0;
    }
}

// The text writer's lines (TextLines / TextLineCount) made from a text's Testo, so that the
// preview and the commit of a text in progress draw what the element holds.
void handTextToWriter(const QString& testo) {
    S.TextToSplit = testo;
    SplitTextLines();
    S.TextLineCount = S.SplitLineCount;
    redim(S.TextLines, std::size_t(std::max<int>(0, S.TextLineCount)));
    for (int i = 1; i <= S.TextLineCount; ++i) S.TextLines[std::size_t(i)] = S.SplitLines[std::size_t(i)];
}

// An action moved right and down by `by` units: the corners of the two-point kinds, the
// centre (or fill point) of the others.
DrawingAction movedBy(DrawingAction a, int by) {
    switch (a.TipoAzione) {
    case KindLine:
    case KindRectangle:
    case KindText:
    case KindImage:
        a.XInizio = checked::add(a.XInizio, by);
        a.YInizio = checked::add(a.YInizio, by);
        a.XFine = checked::add(a.XFine, by);
        a.YFine = checked::add(a.YFine, by);
        break;
    case KindArc:
    case KindEllipse:
    case KindFill:
        a.XCentro += float(by);
        a.YCentro += float(by);
        break;
    default: break;
    }
    return a;
}

void fillsAsMarkers() {
    const int count = actionCount();
    for (int i = 1; i <= count; ++i)
        if (S.ActionList[std::size_t(i)].TipoAzione == KindFill) S.ActionList[std::size_t(i)].FlagPienoVuoto = 1;
}

void dottedPreviewPen(PictureSurface& c) {
    c.setDrawStyle(DrawStyle::Dot);
    c.setDrawWidth(1);
}

void markEditCommand(AmbienteDisegno& w, int index) {
    S.ModifyButton = i16(index);
    w.scanState().ScanPosition = i16(index);
    w.HighlightCurrentButton();
    w.paintFrame(index, colours::Red);
}

// ---- 121: take an existing element for editing again

void takeElement(AmbienteDisegno& w) {
    if (S.ActionCount == 0) return w.refuse();
    if (busy()) return w.refuse();
    ChooseElement();
    S.ErrorSection = 1246;
    if (w.isUnloaded()) return;
    const int chosen = S.ActiveAction;
    // The selector may have deleted or moved actions; it has drawn the canvas again itself.
    if (chosen <= 0 || chosen > actionCount()) return w.restartScan();
    const std::int32_t kind = S.ActionList[std::size_t(chosen)].TipoAzione;
    const int button = elementButtonOf(kind);
    if (button == 0) return w.refuse();  // a kind no command edits

    fillsAsMarkers();
    EnvironmentFields& f = w.fields();
    f.ReEditedAction = i16(chosen);
    f.NewElement = S.ActionList[std::size_t(chosen)];

    // The committed drawing without the taken action.
    PictureSurface& c = *w.canvas();
    c.setDrawStyle(DrawStyle::Solid);
    c.clearPicture();
    S.ReplayFrom = 1;
    S.ReplayTo = i16(chosen - 1);
    w.TracciaAzioni();
    S.ReplayFrom = i16(chosen + 1);
    S.ReplayTo = i16(std::min(actionCount(), 32767));
    w.TracciaAzioni();

    S.ElementButton = i16(button);
    if (kind == KindFill) {
        S.ModifyButton = 114;
        w.showCrosshair(true);  // the display below places it on the fill point
    }
    if (kind == KindText) handTextToWriter(f.NewElement.Testo);
    w.scanState().ScanPosition = i16(button);
    w.HighlightCurrentButton();
    if (kind == KindText || kind == KindImage) markEditCommand(w, 113);

    // The element keeps its own width in the drawing; only the copy in progress is thin.
    f.NewElement.SpessLinea = 1;
    dottedPreviewPen(c);
    w.TracciaElementoAttivo();
    S.ReEditFlag = 1;
    if (kind == KindFill || kind == KindText || kind == KindImage) return w.RunDirectionScanCommand();
    w.restartScan();
}

// ---- 122: duplicate the last element

void duplicateLast(AmbienteDisegno& w) {
    if (S.ActionCount == 0) return w.refuse();
    if (S.ElementButton > 0 || S.ObjectMode == 1) return w.refuse();
    const int count = actionCount();
    if (count == 0) return w.refuse();
    const DrawingAction& last = S.ActionList[std::size_t(count)];
    if (last.TipoAzione == KindFill) return w.refuse();
    const int button = elementButtonOf(last.TipoAzione);
    if (button == 0) return w.refuse();

    DrawingAction copy = movedBy(last, Offset);
    copy.SpessLinea = 1;
    EnvironmentFields& f = w.fields();
    f.NewElement = copy;
    f.ReEditedAction = 0;  // the commit appends the copy
    S.ReEditFlag = 0;
    if (copy.TipoAzione == KindText) handTextToWriter(copy.Testo);
    dottedPreviewPen(*w.canvas());
    S.ElementButton = i16(button);
    w.scanState().ScanPosition = i16(button);
    w.HighlightCurrentButton();
    w.TracciaElementoAttivo();
    w.restartScan();
}

// ---- 125: draw the last active object again

void redrawLastObject(AmbienteDisegno& w) {
    if (S.ObjectMode == 1) return w.refuse();
    if (S.ActiveObjectActionCount <= 0) return w.refuse();
    const int count = std::min<int>(S.ActiveObjectActionCount, int(S.ActiveObjectActions.size()) - 1);
    if (count <= 0) return w.refuse();

    ActionArray moved = S.ActiveObjectActions;
    for (int i = 1; i <= count; ++i) moved[std::size_t(i)] = movedBy(moved[std::size_t(i)], Offset);
    const ActionArray before = S.ActiveObjectActions;
    S.ActiveObjectActions = std::move(moved);
    EnvironmentFields& f = w.fields();
    // Not taken from the drawing by a selection: a commit in move mode deletes nothing.
    f.Selection.SelectedActionCount = 0;
    redim(f.Selection.SelectedActionNumbers, 0);
    // The anchor of the object resizes moves with the object.
    try {
        SaveActiveObjectBounds(&f.Selection);
    } catch (...) {
        S.ActiveObjectActions = before;
        throw;
    }

    PictureSurface& c = *w.canvas();
    c.setDrawWidth(1);
    c.setDrawStyle(DrawStyle::Dot);
    S.ObjectMode = 1;
    w.TracciaElementoAttivo();
    w.restartScan();
}

// ---- 128: text

void writeText(AmbienteDisegno& w) {
    EnvironmentFields& f = w.fields();
    // A text taken by 121 waits for a new wording with the lines that 121 prepared.
    const bool rewording = S.ReEditFlag == 1 && f.NewElement.TipoAzione == KindText;
    if (!rewording && busy()) return w.refuse();
    if (!frameDialogs().showTextWriter) return w.refuse();

    const OneBased<QString> keptLines = S.TextLines;
    const i16 keptCount = S.TextLineCount;
    if (!rewording) {
        S.TextLineCount = 0;
        redim(S.TextLines, 0);
    }
    S.TextMaxLength = 0;
    parkPointer();
    frameDialogs().showTextWriter();
    S.ErrorSection = 1264;
    if (w.isUnloaded()) return;

    const int lineCount = std::min<int>(S.TextLineCount, int(S.TextLines.size()) - 1);
    if (lineCount <= 0) {
        // Closed without a text: a waiting text keeps the lines it is drawn from.
        if (rewording) {
            S.TextLines = keptLines;
            S.TextLineCount = keptCount;
        }
        return w.restartScan();
    }
    S.TextLineCount = i16(lineCount);

    // The box is measured in the text's own font, the one it will be drawn with.
    DrawingAction e;
    e.TipoAzione = KindText;
    e.ColLinea = colours::Black;
    e.NomeFont = S.FontName;
    e.SizeFont = S.FontSize;
    e.Corsivo = S.FontItalic;
    e.Grassetto = S.FontBold;
    PictureSurface& c = *w.canvas();
    applyTextFont(c, e);
    std::int32_t width = 0;
    QString joined;
    for (int i = 1; i <= lineCount; ++i) {
        const QString& line = S.TextLines[std::size_t(i)];
        width = std::max(width, checked::roundTo32(c.textWidth(line)));
        joined += line;
    }
    // One line height per line, whatever line breaks end the lines.
    const std::int32_t height = checked::roundTo32(c.textHeight(QString()) * lineCount);

    e.XInizio = checked::sub(f.CanvasCentreX, std::int32_t(std::floor(width / 2.0)));
    e.YInizio = checked::sub(f.CanvasCentreY, std::int32_t(std::floor(height / 2.0)));
    e.XFine = checked::add(e.XInizio, width);
    e.YFine = checked::add(e.YInizio, height);
    e.SpessLinea = 1;
    // Every text carries the spacing that its preview, its commit and its replay all use.
    e.InterlineaTesto = S.TextLineSpacing;
    e.Testo = joined;
    f.NewElement = e;

    S.ElementButton = 128;
    dottedPreviewPen(c);
    w.TracciaElementoAttivo();
    markEditCommand(w, 113);
    w.paintFrame(128, colours::Blue);
    if (S.ReEditFlag == 1) S.ReEditFlag = 0;  // ReEditedAction still names the action to replace
    w.RunDirectionScanCommand();
}

// ---- 129: picture

// The number of a chosen row: the digits after its last "[", 0 when there are none.
int rowNumber(const QString& row) {
    const qsizetype bracket = row.lastIndexOf(QLatin1Char('['));
    if (bracket < 0) return 0;
    QString digits = row.mid(bracket + 1);
    digits.remove(QLatin1Char(']'));
    bool ok = false;
    const int n = digits.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A picture file read whole, so that a damaged file is found before anything changes.
QImage readPictureFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!FileExists(path)) throw VbError(err::FileNotFound, QStringLiteral("File non trovato: ") + name);
    QImage picture = readActionPicture(path);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw VbError(err::InvalidPicture,
                      QStringLiteral("L'immagine «") + name + QStringLiteral("» non si può leggere: il file è danneggiato o di un formato sconosciuto."));
    return picture;
}

void importPicture(AmbienteDisegno& w) {
    if (busy()) return w.refuse();
    S.ListKind = PictureListKind;
    if (!chooseFromList()) return w.restartScan();  // no list chooser: it has beeped
    S.ErrorSection = 1266;
    if (w.isUnloaded()) return;
    if (S.ChosenListItem.isEmpty()) return w.restartScan();
    const int k = rowNumber(S.ChosenListItem);
    if (k <= 0) return w.restartScan();
    if (k > S.FoundFileCount || k >= int(S.FoundFiles.size()))
        throw VbError(err::SubscriptOutOfRange, QStringLiteral("La riga scelta non corrisponde ad alcun file"));
    const QString path = S.FoundFiles[std::size_t(k)];

    // Measured at its own size on the canvas, before anything changes.
    const QImage picture = readPictureFile(path);
    PictureSurface& c = *w.canvas();
    const std::int32_t width = checked::roundTo32(c.scaleX(picture.width(), ScaleMode::Pixels, ScaleMode::User));
    const std::int32_t height = checked::roundTo32(c.scaleY(picture.height(), ScaleMode::Pixels, ScaleMode::User));
    S.ImageFilePath = path;

    EnvironmentFields& f = w.fields();
    DrawingAction e;
    e.TipoAzione = KindImage;
    e.XInizio = checked::sub(f.CanvasCentreX, std::int32_t(std::floor(width / 2.0)));
    e.YInizio = checked::sub(f.CanvasCentreY, std::int32_t(std::floor(height / 2.0)));
    e.XFine = checked::add(e.XInizio, width);
    e.YFine = checked::add(e.YInizio, height);
    e.SpessLinea = 1;
    e.NomeFileImmagine = S.ImageFilePath;
    f.NewElement = e;

    S.ElementButton = 129;
    dottedPreviewPen(c);
    w.TracciaElementoAttivo();
    w.paintFrame(129, colours::Blue);
    markEditCommand(w, 113);
    if (S.ReEditFlag == 1) S.ReEditFlag = 0;
    w.RunDirectionScanCommand();
}

}  // namespace

void registerElementCommands() {
    provideCommandHandlers(CommandProvider::ElementCommands,
                           {{121, takeElement},
                            {122, duplicateLast},
                            {125, redrawLastObject},
                            {128, writeText},
                            {129, importPicture}});
}

}  // namespace velpo
