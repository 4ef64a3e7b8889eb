#include "drawing/LoadSaveCommands.h"

#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/FolderCreation.h"
#include "archive/Saving.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/DrawingCommands.h"
#include "drawing/UndoSnapshots.h"
#include "frame/DialogRegistry.h"
#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"

namespace velpo {

namespace {
const QChar CR(13);

QString lines(std::initializer_list<QString> l) { return QStringList(l).join(CR); }

int ask(const QString& text, int kind, int defaultButton) {
    parkPointer();
    return ShowMessage(text, kind, defaultButton);
}

void showName(AmbienteDisegno& w) {
    w.drawingNameLabel()->setText(QStringLiteral("« ") + S.ActiveDrawingName + QStringLiteral(" »"));
}

void loadDrawing(AmbienteDisegno& w) {
    if (busy()) return w.refuse();
    if (!S.ActiveDrawingName.trimmed().isEmpty() &&
        ask(lines({QStringLiteral("E' stato richiesto il Caricamento di un"), QStringLiteral("Nuovo Disegno."),
                   QStringLiteral("ATTENZIONE!"), QStringLiteral("Tutte le modifiche finora effettuate sul"),
                   QStringLiteral("Disegno Attivo verranno perse se non"), QStringLiteral("sono state salvate!"),
                   QStringLiteral("Premere «OK» per continuare"), QStringLiteral("o «Annulla» per abbandonare!")}),
            2, 3) == 3) {
        S.ModifyButton = 0;
        return w.restartScan();
    }
    S.ModifyButton = 130;
    S.ListKind = 1;
    S.ChosenListItem.clear();
    if (!chooseFromList() || S.ChosenListItem.isEmpty()) {
        S.ModifyButton = 0;
        return w.restartScan();
    }
    const std::optional<ListEntryParts> row = readListEntry(S.ChosenListItem);
    if (!row) {
        S.ModifyButton = 0;
        throw VbError(err::TypeMismatch, QStringLiteral("Riga dell'elenco non valida."));
    }
    const QString name = row->name;
    const int code = row->number;
    // The list chooser left its own section behind: a drawing that cannot be read or drawn is
    // reported as this command's failure.
    S.ErrorSection = 1268;
    // A drawing that cannot be read or drawn leaves the one on the canvas as it was.
    PictureSurface& canvas = *w.canvas();
    const QImage picture = canvas.persistentImage();
    const VbColour background = S.BackgroundColour, canvasBackground = canvas.backColour();
    const QString previousName = S.ActiveDrawingName, previousLabel = w.drawingNameLabel()->text();
    const auto previousCode = S.ActiveDrawingCode;
    const auto previousState = S.DrawingState;
    const auto previousCount = S.ActionCount;
    ActionArray previousActions = S.ActionList;
    try {
        S.DrawingCodeToLoad = code;
        LoadDrawingActions();
        S.ActiveDrawingCode = code;
        S.ActiveDrawingName = name;
        showName(w);
        S.DrawingState = 1;
        S.ActionCount = S.LoadedActionCount;
        S.ActionList = S.LoadedActions;
        redimPreserve(S.ActionList, S.ActionCount);
        S.BackgroundColour = colours::LightGrey;
        {
            PersistentDrawing on(canvas);
            canvas.setBackColour(S.BackgroundColour);
        }
        w.redrawWholeDrawing();
    } catch (...) {
        S.ActiveDrawingCode = previousCode;
        S.ActiveDrawingName = previousName;
        w.drawingNameLabel()->setText(previousLabel);
        S.DrawingState = previousState;
        S.ActionCount = previousCount;
        S.ActionList = std::move(previousActions);
        S.BackgroundColour = background;
        canvas.setBackColour(canvasBackground);
        canvas.setPicture(picture);
        S.ModifyButton = 0;
        throw;
    }
    DiscardUndoSnapshots();
    WriteUndoSnapshot();
    S.ModifyButton = 0;
    w.restartScan();
}

void saveDrawing(AmbienteDisegno& w) {
    if (S.ActionCount == 0) return w.refuse();
    if (busy()) return w.refuse();
    const QString current = S.ActiveDrawingName.trimmed();
    const QString question = current.isEmpty()
                                 ? QStringLiteral("Salvare il Disegno?")
                                 : lines({QStringLiteral("Salvare il Disegno "), QStringLiteral("« ") + current + QStringLiteral(" »?")});
    if (ask(question, 3, 1) == 2) return w.restartScan();
    if (!frameDialogs().showTextWriter) return w.refuse();

    S.ErrorSection = 1271;
    S.ModifyButton = 131;
    if (S.DrawingState == 1) {
        redim(S.TextLines, 1);
        S.TextLines[1] = S.ActiveDrawingName;
        S.TextLineCount = 1;
    } else {
        redim(S.TextLines, 0);
        S.TextLineCount = 0;
    }
    QString name;
    for (;;) {
        S.TextMaxLength = 40;
        parkPointer();
        frameDialogs().showTextWriter();
        if (S.TextLineCount == 0) {
            S.ModifyButton = 0;
            return w.restartScan();
        }
        S.ErrorSection = 1272;
        name = NormalizeText(S.TextLines[1]);
        if (name.isEmpty()) continue;  // a name of blanks alone names nothing: ask again
        if (refuseUnusableName(name)) continue;  // its bitmap could not be named after it
        if (S.DrawingState == 1 && name == S.ActiveDrawingName) {
            if (ask(lines({QStringLiteral("ATTENZIONE! Il Disegno è già esistente!"),
                           QStringLiteral("Se si prosegue,  il vecchio Disegno verrà"),
                           QStringLiteral("cancellato e sovrapposto con il presente."),
                           QStringLiteral("Premere «OK» per proseguire o «Annulla»"),
                           QStringLiteral("per non registrare e tornare a disegnare.")}),
                    2, 3) == 3) {
                S.ModifyButton = 0;
                return w.restartScan();
            }
            S.SaveAsNewFlag = 0;
            break;
        }
        // A new row: the folder must not hold the name yet (names compare without regard to case).
        const bool taken = S.DrawingsDatabase
                               ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NomeDisegno = ? COLLATE VNOCASE "
                                                       "AND CodiceCartella = ? AND CodiceDisegno < ?")
                                            .arg(quotedIdentifier(S.DrawingsTable)),
                                        {name, S.ActiveFolderCode, UndoCodeBase})
                               .toInt() > 0;
        if (taken) {
            ask(lines({QStringLiteral("ATTENZIONE!"), QStringLiteral("Il Nome del Disegno è già esistente!"),
                       QStringLiteral("La registrazione è impossibile!"),
                       QStringLiteral("Si prega di cambiare il Nome scelto."),
                       QStringLiteral("Premere «OK» per proseguire!")}),
                1, 1);
            continue;
        }
        if (S.DrawingState == 1) S.SaveAsNewFlag = 1;
        break;
    }
    S.ErrorSection = 1273;
    // The drawing's identity changes only once its rows are stored: a failed save leaves it as
    // it was before the command (a new drawing stays new and unnamed, a loaded one keeps its
    // name and row).
    const QString previousName = S.ActiveDrawingName;
    const auto previousCode = S.ActiveDrawingCode;
    const auto previousState = S.DrawingState;
    const auto restoreIdentity = [&] {
        S.ActiveDrawingName = previousName;
        S.ActiveDrawingCode = previousCode;
        S.DrawingState = previousState;
    };
    S.ActiveDrawingName = name;  // the name SaveDrawing stores
    DrawingSave saved;
    try {
        saved = SaveDrawing(w.canvas()->persistentImage());
    } catch (...) {
        restoreIdentity();
        S.ModifyButton = 0;
        throw;
    }
    S.ModifyButton = 0;
    if (!saved.rowsStored) {
        // Reported by the save: nothing was stored.
        restoreIdentity();
        return w.restartScan();
    }
    // The rows are stored: the drawing is a stored drawing now, also when its bitmap export
    // failed, so that the next save overwrites it under its own name.
    S.DrawingState = 1;
    showName(w);
    if (!saved.bitmapWritten) return w.restartScan();  // the failure was reported; no success shown
    S.ErrorSection = 1274;
    ask(lines({QStringLiteral("Il Disegno è stato correttamente salvato"), QStringLiteral("nella Cartella denominata:"),
               QStringLiteral("« ") + S.ActiveFolderName + QStringLiteral(" »."), QStringLiteral("Premere «OK» per continuare!")}),
        1, 1);
    w.restartScan();
}
}  // namespace

void registerLoadSaveCommands() {
    provideCommandHandlers(CommandProvider::LoadSaveCommands, {{130, loadDrawing}, {131, saveDrawing}});
}

}  // namespace velpo
