#include "dialogs/QuadroSettaggi.h"

#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/FolderCreation.h"
#include "archive/Saving.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/DrawingCommands.h"
#include "drawing/Rendering.h"
#include "drawing/Selection.h"
#include "drawing/ToolDialogs.h"
#include "frame/DialogRegistry.h"
#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "frame/Utility.h"
#include "platform/DisplayScale.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <iterator>
#include <limits>

namespace velpo {

namespace {

const QChar CR(13);

struct PanelButtonLook {
    const char16_t* description;
    const char* picture;
    double top;
    double frameTop;
};

// In index order, 134 to 146.
constexpr PanelButtonLook Buttons[] = {
    {u"Selezione Cartelle", "panel-object-folders", 75, 30},
    {u"Scelta Passo Spostamento", "panel-step-2", 810, 780},
    {u"Scelta Spessore Linea", "panel-width-2", 1560, 1530},
    {u"Scelta caratteristice del Testo", "panel-font", 2310, 2280},
    {u"Scelta Colore Linea", "panel-line-colour", 3060, 3030},
    {u"Scelta Colore Sfondo", "panel-background-colour", 3810, 3780},
    {u"Chiudi", "panel-close", 4560, 4515},
    {u"Da Tondini a Colorazione", "panel-fills-real", 5295, 5265},
    {u"Da Colorazione a Tondini", "panel-fills-discs", 6045, 6015},
    {u"Leggi Oggetto", "panel-object-read", 6795, 6765},
    {u"Salva Oggetto", "panel-object-save", 7545, 7515},
    {u"Importa Disegno", "panel-import-drawing", 8295, 8265},
    {u"Esporta Disegno", "panel-export-drawing", 9045, 9015},
};
static_assert(std::size(Buttons) == QuadroSettaggi::Last - QuadroSettaggi::First + 1);

constexpr double ButtonLeft = 45, ButtonWidth = 705, ButtonHeight = 660;
constexpr double FrameWidth = 795, FrameHeight = 750;
constexpr double PanelWidth = 795, PanelHeight = 9765;

// The drawing environment's layout: the canvas's width and the top of the frame of button 120.
constexpr double CanvasWidth = 14144, Frame120Top = 645;

// The four levels of the movement step and of the line width.
constexpr i32 StepOfLevel[] = {15, 50, 150, 300};
constexpr i16 WidthOfLevel[] = {1, 2, 4, 6};

QString picture(const char* name) { return QStringLiteral(":/pictures/%1.svg").arg(QString::fromLatin1(name)); }

int sectionOf(int index) {
    switch (index) {
    case QuadroSettaggi::FoldersButton: return 1300;
    case QuadroSettaggi::StepButton:
    case QuadroSettaggi::WidthButton: return 1310;
    case QuadroSettaggi::FontButton: return 1315;
    case QuadroSettaggi::LineColourButton: return 1320;
    case QuadroSettaggi::BackgroundButton: return 1325;
    case QuadroSettaggi::CloseButton: return 1330;
    case QuadroSettaggi::RealFillsButton: return 1335;
    case QuadroSettaggi::DiscFillsButton: return 1340;
    case QuadroSettaggi::ReadObjectButton: return 1345;
    case QuadroSettaggi::SaveObjectButton: return 1350;
    case QuadroSettaggi::ImportButton: return 1360;
    default: return 1370;
    }
}

// The top-left corner of the layout the panel is placed on.
QPoint screenOrigin() { return layoutArea().topLeft(); }

// The colour chooser on S.ChosenColour; the answer is left in S.ChosenColour (-1: none).
void chooseColour() {
    const int chosen = toolDialogs().chooseColour ? toolDialogs().chooseColour() : ChooseColour();
    S.ChosenColour = chosen;
}

Database& objectsDatabase() {
    if (!S.ObjectsDatabase || !S.ObjectsDatabase->isOpen())
        throw VbError(err::DatabaseNotOpened, QStringLiteral("L'archivio degli oggetti non è aperto."));
    return *S.ObjectsDatabase;
}

// A chosen row's name and code, as the list chooser's rows are read back.
ListEntryParts chosenRow() { return listEntryParts(S.ChosenListItem); }

// The code of the object of that name (as the database compares names) in the folder, or 0.
i32 namesakeCode(const QString& name, i32 folder) {
    Recordset rs = Recordset::query(objectsDatabase(), S.ObjectsTable,
                                    QStringLiteral("WHERE NomeOggetto = ? AND CodiceCartellaObj = ?"), {name, folder});
    if (rs.RecordCount() == 0) return 0;
    const i32 code = rs.fieldShort(QStringLiteral("CodiceOggetto"));
    rs.Close();
    return code;
}

QString alreadyExistsText() {
    return QStringList{QStringLiteral("ATTENZIONE! L'Oggetto è già esistente!"),
                       QStringLiteral("Se si prosegue,  il vecchio Oggetto verrà"),
                       QStringLiteral("cancellato e sovrapposto con il presente."),
                       QStringLiteral("Premere «OK» per proseguire o «Annulla»"),
                       QStringLiteral("per modificare il nome dell'Oggetto.")}
        .join(CR);
}

QString savedText() {
    return QStringLiteral("L'Oggetto è stato correttamente salvato nella") + CR + QStringLiteral("Cartella denominata:") +
           CR + QStringLiteral("« ") + S.ObjectFolderName + QStringLiteral(" ».") + CR +
           QStringLiteral("Premere «OK» per continuare!");
}

}  // namespace

QuadroSettaggi::QuadroSettaggi() : ScanningWindow(First, Last) {
    setWindowTitle(QString());
    setCaptionBar(false);
    setClientSizeTwips(int(PanelWidth), int(PanelHeight));
    setBackColour(colours::LightGrey);
    addFocusStrip(0, 0, PanelWidth, 30);
    setButtonNames("TastoDisegno", "CoronaTastoDisegno");
    for (int i = First; i <= Last; ++i) {
        const PanelButtonLook& look = Buttons[i - First];
        auto* b = addButton(i, ButtonLeft, look.top, ButtonWidth, ButtonHeight, 45);
        velpo::placeTwips(frames_.at(i), 0, look.frameTop, FrameWidth, i == BackgroundButton ? 735 : FrameHeight);
        b->setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
        b->setPicture(picture(look.picture));
        frames_.at(i)->setColour(colours::Red);  // the opening turns them green
    }
}

QString QuadroSettaggi::description(int index) {
    if (index < First || index > Last) return {};
    return QString::fromUtf16(Buttons[index - First].description);
}

QString QuadroSettaggi::stepPicture(int level) {
    if (level < 1 || level > 4) return {};
    return QStringLiteral(":/pictures/panel-step-%1.svg").arg(level);
}

QString QuadroSettaggi::widthPicture(int level) {
    if (level < 1 || level > 4) return {};
    return QStringLiteral(":/pictures/panel-width-%1.svg").arg(level);
}

void QuadroSettaggi::AttivaQuadroSettaggi() {
    ErrorTrap trap(1900);
    if (!trap.run([&] {
            setCursor(AmbienteDisegno::pointer());
            hideFramesTurnedGreen();
            st_.ScanPosition = i16(First);
            PaintCommandHighlight();
            // At the canvas's right end, beside the buttons 120 and 121 of the environment.
            const double left = CanvasWidth - (FrameWidth - 220);
            const double top = Frame120Top + 520;
            placedAt_ = QPoint(int(left), int(top));
            move(screenOrigin() + QPoint(twipsToPx(left), twipsToPx(top)));
            if (const QString p = stepPicture(S.MoveStepLevel); !p.isEmpty()) buttons_.at(StepButton)->setPicture(p);
            if (const QString p = widthPicture(S.LineWidthLevel); !p.isEmpty()) buttons_.at(WidthButton)->setPicture(p);
        }))
        return;
    trap.end();
}

void QuadroSettaggi::PaintCommandHighlight() {
    if (!paintGreenHighlight(true)) return;
    showToolCommandDescription(description(st_.ScanPosition));
}

void QuadroSettaggi::restart() {
    if (!isUnloaded() && (S.OperatingMode == 1 || S.OperatingMode == 2)) StartScanning();
}

void QuadroSettaggi::refuse() {
    beep();
    restart();
}

void QuadroSettaggi::TastoDisegno_Click(int index) {
    if (isUnloaded() || index < First || index > Last) return;
    ErrorTrap trap(sectionOf(index));
    const bool done = trap.runWhole([&] {
        switch (index) {
        case FoldersButton: chooseFolders(); break;
        case StepButton: nextStepLevel(); break;
        case WidthButton: nextWidthLevel(); break;
        case FontButton: openFontPanel(); break;
        case LineColourButton: chooseLineColour(); break;
        case BackgroundButton: chooseBackgroundColour(); break;
        case CloseButton:
            StopScanning();
            unload();
            break;
        case RealFillsButton: showFillsAs(2); break;
        case DiscFillsButton: showFillsAs(1); break;
        case ReadObjectButton: readObject(); break;
        case SaveObjectButton: saveObject(); break;
        default: notOperative(); break;
        }
    });
    // A command cut short by a failure, reported or passed silently, leaves the panel scanning,
    // so that a switch user can go on or close it.
    if (!done) restart();
}

void QuadroSettaggi::chooseFolders() {
    if (busy()) return refuse();
    S.ListSubMode = 2;
    S.ListKind = ListObjectFolders;
    S.ChosenListItem.clear();
    chooseFromList();  // folders are looked through, made and deleted there; the row is not used
    restart();
}

void QuadroSettaggi::nextStepLevel() {
    S.MoveStepLevel = i16(S.MoveStepLevel + 1);
    if (S.MoveStepLevel > 4 || S.MoveStepLevel < 1) S.MoveStepLevel = 1;
    S.MoveStep = StepOfLevel[S.MoveStepLevel - 1];
    S.ResizeFactorStep = float(double(S.MoveStep) / 2000);
    S.AngleStep = float(double(S.MoveStep) / 2500);
    buttons_.at(StepButton)->setPicture(stepPicture(S.MoveStepLevel));
    restart();
}

void QuadroSettaggi::nextWidthLevel() {
    S.LineWidthLevel = i16(S.LineWidthLevel + 1);
    if (S.LineWidthLevel > 4 || S.LineWidthLevel < 1) S.LineWidthLevel = 1;
    S.LineWidth = WidthOfLevel[S.LineWidthLevel - 1];
    buttons_.at(WidthButton)->setPicture(widthPicture(S.LineWidthLevel));
    restart();
}

void QuadroSettaggi::openFontPanel() {
    ShowFontSettings(placedAt_.x() - 820, placedAt_.y() + 740);
    restart();
}

void QuadroSettaggi::chooseLineColour() {
    S.ChosenColour = S.LineColour;
    chooseColour();
    if (S.ChosenColour >= 0) {
        S.LineColour = S.ChosenColour;
        if (AmbienteDisegno* env = AmbienteDisegno::instance())
            env->lineColourSwatch()->setColours(S.LineColour, S.LineColour);
    }
    restart();
}

void QuadroSettaggi::chooseBackgroundColour() {
    if (S.ObjectMode == 1) return refuse();
    if (editInProgress()) return refuse();
    S.ChosenColour = S.BackgroundColour;
    chooseColour();
    if (S.ChosenColour >= 0) {
        S.BackgroundColour = S.ChosenColour;
        if (AmbienteDisegno* env = AmbienteDisegno::instance()) repaintWorkingDrawing(*env->canvas());
    }
    restart();
}

void QuadroSettaggi::showFillsAs(int flag) {
    if (S.ActionCount == 0) return refuse();
    if (S.ObjectMode == 1) return refuse();
    const i32 count = std::min<i32>(S.ActionCount, i32(S.ActionList.size()) - 1);
    for (i32 i = 1; i <= count; ++i) {
        DrawingAction& a = S.ActionList[std::size_t(i)];
        if (a.TipoAzione == KindFill) a.FlagPienoVuoto = flag;
    }
    if (AmbienteDisegno* env = AmbienteDisegno::instance()) env->redrawWholeDrawing();
    restart();
}

void QuadroSettaggi::notOperative() {
    beep();
    parkPointer();
    ShowMessage(S.MessageTable.size() > 4 ? S.MessageTable[4] : QString(), 1, 1);
    restart();
}

// ---- The object library

void QuadroSettaggi::readObject() {
    S.ErrorSection = 1345;
    if (busy()) return refuse();

    S.ErrorSection = 1346;
    S.ListSubMode = 1;
    S.ListKind = ListObjectFolders;
    S.ChosenListItem.clear();
    if (!chooseFromList()) return restart();

    S.ErrorSection = 1348;
    if (S.ChosenListItem.isEmpty()) return restart();
    const ListEntryParts folder = chosenRow();
    S.ObjectFolderCode = folder.number;
    S.ObjectFolderName = folder.name;

    S.ListKind = ListObjects;
    S.ChosenListItem.clear();
    if (!chooseFromList()) return restart();
    // The list chooser left its own section behind: an object that cannot be read is reported
    // as this command's failure.
    S.ErrorSection = 1348;
    if (S.ChosenListItem.isEmpty()) return restart();
    const ListEntryParts object = chosenRow();
    if (object.number < 1 || object.number > std::numeric_limits<i16>::max())
        throw VbError(err::Overflow, QStringLiteral("Overflow"));
    S.ObjectName = object.name;
    S.ObjectCodeToLoad = i16(object.number);
    LoadObjectActions();
    // An object without actions would be an active object that nothing shows.
    if (S.LoadedObjectActionCount <= 0) return refuse();

    AmbienteDisegno* env = AmbienteDisegno::instance();
    const ActionArray before = S.ActiveObjectActions;
    const i16 beforeCount = S.ActiveObjectActionCount;
    S.ActiveObjectActionCount = i16(S.LoadedObjectActionCount);
    S.ActiveObjectActions = S.LoadedObjectActions;
    if (env) {
        // Not taken from the drawing: a commit in move mode removes nothing from it. The box
        // of the object is the anchor of its resizes.
        ObjectSelection& selection = env->fields().Selection;
        selection.SelectedActionCount = 0;
        redim(selection.SelectedActionNumbers, 0);
        try {
            SaveActiveObjectBounds(&selection);
        } catch (...) {
            S.ActiveObjectActions = before;
            S.ActiveObjectActionCount = beforeCount;
            throw;
        }
    }
    S.ObjectMode = 1;
    StopScanning();
    unload();
}

void QuadroSettaggi::saveObject() {
    S.ErrorSection = 1350;
    if (S.ObjectMode == 0) return refuse();
    if (S.ActionCount == 0) return refuse();
    if (editInProgress()) return refuse();
    parkPointer();
    if (ShowMessage(QStringLiteral("Salvare l'Oggetto Attivo?"), 2, 1) == 3) return restart();

    S.ErrorSection = 1352;
    S.ListSubMode = 1;
    S.ListKind = ListObjectFolders;
    S.ChosenListItem.clear();
    if (!chooseFromList()) return restart();

    S.ErrorSection = 1353;
    if (S.ChosenListItem.isEmpty()) return restart();
    const ListEntryParts folder = chosenRow();
    S.ObjectFolderCode = folder.number;
    S.ObjectFolderName = folder.name;

    S.TextLineCount = 0;
    redim(S.TextLines, 0);
    QString name;
    i32 replaced = 0;
    for (;;) {
        S.ErrorSection = 1353;
        if (!frameDialogs().showTextWriter) return refuse();
        S.TextMaxLength = 40;
        parkPointer();
        frameDialogs().showTextWriter();
        if (S.TextLineCount == 0) return restart();

        S.ErrorSection = 1354;
        name = S.TextLines.size() > 1 ? NormalizeText(S.TextLines[1]) : QString();
        if (name.isEmpty() || name.size() > ListNameWidth) {
            // Blanks alone are no name, and a longer one could not be listed: ask again.
            beep();
            S.TextLineCount = 0;
            redim(S.TextLines, 0);
            continue;
        }
        // Names follow one rule for drawings, objects and folders: one file name.
        if (refuseUnusableName(name)) continue;
        const i32 found = namesakeCode(name, S.ObjectFolderCode);
        if (found == 0) break;
        parkPointer();
        if (ShowMessage(alreadyExistsText(), 2, 3) == 1) {
            replaced = found;
            break;
        }
        // Any other answer: the writer again, with the name just typed ready to be corrected.
    }

    S.ErrorSection = 1355;
    {
        // The old object goes only together with the new one's storing: a failed save leaves
        // the library as it was.
        Database& db = objectsDatabase();
        Transaction tx(db);
        if (replaced != 0)
            db.exec(QStringLiteral("DELETE FROM ") + quotedIdentifier(S.ObjectsTable) +
                        QStringLiteral(" WHERE CodiceOggetto = ?"),
                    {replaced});
        const QString previousName = S.ObjectName;
        S.ObjectName = name;
        if (!SaveActiveObject()) {
            // Reported by the save itself.
            S.ObjectName = previousName;
            tx.rollback();
            return restart();
        }
        tx.commit();
    }

    S.ErrorSection = 1356;
    parkPointer();
    ShowMessage(savedText(), 1, 1);
    restart();
}

// ---- The environment's side

QString settingsPanelEnvironmentTitle() { return AmbienteDisegno::folderTitle(true); }

void ShowSettingsPanel() {
    auto* panel = new QuadroSettaggi;
    panel->AttivaQuadroSettaggi();
    showCaptionToolModal(*panel, [panel] { return QuadroSettaggi::description(panel->scanState().ScanPosition); });
    // From here on the title carries "Programma": the caption is written again with it.
    S.EnvironmentTitle = settingsPanelEnvironmentTitle();
    if (AmbienteDisegno* env = AmbienteDisegno::instance()) env->setCaptionFor(env->scanState().ScanPosition);
}

namespace {
// 124: the settings panel; then what it changed is shown on the element in progress or the
// active object.
void openSettingsPanel(AmbienteDisegno& w) {
    ErrorTrap trap(1254);
    if (!trap.run([] { ShowSettingsPanel(); })) return w.restartScan();
    if (w.isUnloaded()) return;
    if (S.ObjectMode == 1) {
        trap.section(1255);
        if (!trap.run([&] {
                PictureSurface& c = *w.canvas();
                c.setDrawWidth(1);
                c.setDrawStyle(DrawStyle::Dot);
                w.TracciaElementoAttivo();
            })) {
            // An object that cannot be shown does not stay in hand unseen.
            S.ObjectMode = 0;
            w.canvas()->refresh();
            return w.restartScan();
        }
    } else {
        trap.section(1256);
        if (!trap.run([&] {
                DrawingAction& e = w.fields().NewElement;
                if (S.LineColour != e.ColLinea && e.TipoAzione > 0) e.ColLinea = S.LineColour;
                // The element in progress is shown again also when a redraw of the whole
                // drawing on the panel wiped its preview.
                if (S.ElementButton > 0) w.TracciaElementoAttivo();
            }))
            return w.restartScan();
        trap.section(1257);
    }
    w.restartScan();
}
}  // namespace

void registerSettingsPanelCommand() {
    provideCommandHandlers(CommandProvider::SettingsPanel, {{124, openSettingsPanel}});
}

}  // namespace velpo
