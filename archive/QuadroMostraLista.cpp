/*
 * Runs the scanning list window: it shows the rows of S.ListRows, lets the user scroll, select a
 * row, create a folder or delete an entry, and hands the choice back in S.ChosenListItem. The
 * constructor builds the row buttons and the six control buttons once; AttivaQuadroMostraLista
 * resets captions, highlight and scroll position each time the list is shown or changed, and
 * FillListLines copies the visible slice of rows onto the buttons. Clicks go through
 * TastoLista_Click to clickRow, newFolder or deleteSelected. Steps that open dialogs or refill the
 * list re-check a QPointer, because the window may be unloaded meanwhile.
 */
#include "archive/QuadroMostraLista.h"

#include "archive/ChoiceLists.h"
#include "archive/FolderCreation.h"
#include "frame/DialogRegistry.h"
#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/System.h"

#include <QCursor>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <filesystem>

namespace velpo {

namespace {

constexpr VbColour Idle = 0xC0C0C0;
constexpr VbColour SelectedRow = 0x00FFFF;
constexpr VbColour Cursor = 0xFFFFC0;
constexpr VbColour WindowBack = 0x808080;
// Width in twips, shared by every button, so each spans the whole window.
constexpr double Width = 6405;
const QChar CR(13);

// A control button: its index among the window's buttons, its top and height in twips, and the
// resource picture drawn on it.
struct ControlButton {
    int index;
    double top, height;
    const char* picture;
};
// The up button sits above the rows at 90; the rest follow the rows, each top the previous top
// plus height: 6705 + 315 = 7020, then 7575, 8130, 8685, and 8685 + 555 = 9240, the window's
// height.
constexpr ControlButton ControlButtons[] = {
    {100, 90, 315, ":/pictures/list-up.svg"},       {121, 6705, 315, ":/pictures/list-down.svg"},
    {122, 7020, 555, ":/pictures/list-ok.svg"},     {123, 7575, 555, ":/pictures/list-new-folder.svg"},
    {124, 8130, 555, ":/pictures/list-delete.svg"}, {125, 8685, 555, ":/pictures/list-exit.svg"},
};

// Joins UTF-8 literals with carriage returns, the line separator of every message in this window.
QString lines(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return out.join(CR);
}

QFont listFont(double points, bool bold) {
    QFont f = classicFont(QStringLiteral("Lucida Console"), points, bold);
    // Where Lucida Console is missing, another fixed-pitch face keeps the brackets in a column.
    f.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    // The hint lets the font system fall back to any fixed-pitch face when none of the listed
    // families is installed.
    f.setStyleHint(QFont::Monospace);
    return f;
}

QCursor listPointer() {
    // Renders the pointer picture at 32 by 32 with its hotspot at (5, 3); a picture that fails to
    // render gives the standard arrow.
    const QPixmap p = renderPicture(QStringLiteral(":/pictures/pointer.svg"), QSize(32, 32));
    if (p.isNull()) return QCursor(Qt::ArrowCursor);
    return QCursor(p, 5, 3);
}

Database& connection(const std::shared_ptr<Database>& db) {
    // Null and closed connections are refused alike with the closed-object error.
    if (!db || !db->isOpen()) raise(dberr::ObjectClosed, QStringLiteral("Il database non \u00E8 aperto."));
    return *db;
}

void deleteByCode(Database& db, const QString& table, const char* codeColumn, int code) {
    // The code is a bound parameter; only the table and column names are written into the
    // statement.
    db.exec(QStringLiteral("DELETE FROM ") + quotedIdentifier(table) + QStringLiteral(" WHERE ") +
                quotedIdentifier(QString::fromLatin1(codeColumn)) + QStringLiteral(" = ?"),
            {code});
}

// The media file a picture or text row stands for: the file found at the row's position when
// it still carries the row's name, else the row's name in the media folder. Only a file that
// lies directly in the media folder is ever named.
QString mediaFileOf(const ListEntryParts& parts) {
    // Cleaned once, so the parent comparison below sees a single spelling of the media folder.
    const QString media = QDir::cleanPath(S.DataDrive + S.MediaFolder);
    QString name;
    // parts.number indexes S.FoundFiles only when it lies within both the found count and the
    // vector's size; index 0 is never used.
    if (parts.number >= 1 && parts.number <= S.FoundFileCount && std::size_t(parts.number) < S.FoundFiles.size()) {
        const QString found = QFileInfo(S.FoundFiles[std::size_t(parts.number)]).fileName();
        // Both names are trimmed for the comparison, since the row text may be padded; the found
        // name keeps its own spelling.
        if (found.trimmed() == parts.name.trimmed()) name = found;
    }
    if (name.isEmpty()) name = parts.name;
    // A name with a separator, or a dot name, gives an empty path and nothing is deleted.
    if (!isSinglePathComponent(name)) return {};
    const QString path = media + QLatin1Char('/') + name;
    // Second guard: the file's cleaned parent must be the media folder itself.
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != media) return {};
    return path;
}

void removeFile(const QString& path) {
    std::error_code ec;
    // Removing a file that is already gone sets no error, so only a real failure is reported.
    std::filesystem::remove(std::filesystem::path(path.toStdString()), ec);
    if (ec) raiseFs(ec, QStringLiteral("Impossibile eliminare ") + path);
}

}  // namespace

// The constructor only builds the buttons; rows and captions come later from
// AttivaQuadroMostraLista.
QuadroMostraLista::QuadroMostraLista() : ScanningWindow(First, Last), kind_(S.ListKind), subMode_(S.ListSubMode) {
    setWindowTitle(QString());
    setClientSizeTwips(int(Width), 9240);
    setBackColour(WindowBack);
    addFocusStrip(0, 0, Width, 75);
    // Every button is stored in buttons_ under its index and forwards its click with that index.
    auto make = [this](int index, double top, double height) {
        auto* b = named(new PictureButton(this, index), "TastoLista", index);
        placeTwips(b, 0, top, Width, height);
        b->setBackColour(Idle);
        connect(b, &PictureButton::clicked, this, [this](int i) { Click(i); });
        buttons_[index] = b;
        return b;
    };
    // Row buttons start at 405 twips and are 315 high: the first row at 405, the second at 720,
    // and so on down to the down button.
    for (int i = FirstRow; i <= LastRow; ++i) make(i, 405 + 315.0 * (i - FirstRow), 315)->setFont(listFont(9, true));
    for (const ControlButton& c : ControlButtons) make(c.index, c.top, c.height)->setPicture(QString::fromLatin1(c.picture));
}

void QuadroMostraLista::AttivaQuadroMostraLista() {
    ErrorTrap trap(2200);
    setCursor(listPointer());
    setWindowTitle(S.ListTitle);
    setDefaultButton(nullptr);
    // Every button from First to Last loses its caption and returns to the idle colour before the
    // rows are filled again.
    for (int i = First; i <= Last; ++i) {
        buttons_.at(i)->setCaption(QString());
        buttons_.at(i)->setBackColour(Idle);
    }
    // No row is selected and the scan cursor starts on the first row.
    selected_ = 0;
    st_.ScanPosition = FirstRow;
    PaintListHighlight();
    // firstShown_ returns to 1 only when there are rows; with an empty list FillListLines shows
    // nothing anyway.
    if (S.ListRowCount > 0) firstShown_ = 1;
    FillListLines();
    // Flag 1 drives the new-folder button and flag 2 the delete button; only the value 1 enables
    // them.
    buttons_.at(NewFolderButton)->setEnabled(S.ListButtonFlags[1] == 1);
    buttons_.at(DeleteButton)->setEnabled(S.ListButtonFlags[2] == 1);
    trap.end();
}

QFont QuadroMostraLista::rowFont(const QString& row) const {
    // Font lists draw each row in the font it names (the parsed name, or the whole row when it
    // does not parse); size lists use a larger fixed-pitch face.
    switch (S.ListKind) {
    case ListFonts: {
        const auto parts = readListEntry(row);
        return classicFont(parts ? parts->name : row, 11, false);
    }
    case ListFontSizes: return listFont(15, true);
    default: return listFont(9, true);
    }
}

void QuadroMostraLista::FillListLines() {
    // Shows at most RowsShown rows, from firstShown_ on; S.ListRows is read from index 1, so with
    // firstShown_ 3 the first button gets entry 3. An index past the vector's end shows an empty
    // caption.
    for (int k = 1; k <= RowsShown && k <= S.ListRowCount; ++k) {
        const std::size_t entry = std::size_t(firstShown_ + k - 1);
        const QString row = entry < S.ListRows.size() ? S.ListRows[entry] : QString();
        PictureButton* b = buttons_.at(100 + k);
        b->setFont(rowFont(row));
        b->setCaption(row);
    }
}

void QuadroMostraLista::PaintListHighlight() {
    setDefaultButton(nullptr);
    // The selected row gets its colour and every other button the idle one; the cursor is painted
    // last, so on the selected row the cursor colour shows.
    for (int i = First; i <= Last; ++i) buttons_.at(i)->setBackColour(i == selected_ ? SelectedRow : Idle);
    PictureButton* cursor = buttons_.at(st_.ScanPosition);
    if (!cursor) return;
    cursor->setBackColour(Cursor);
    // In modes 3 and 4 the cursor's button also becomes the default button.
    if (S.OperatingMode == 3 || S.OperatingMode == 4) setDefaultButton(cursor);
}

void QuadroMostraLista::resumeScanning() {
    // Scanning restarts only while the window is loaded and the mode scans by itself.
    if (!isUnloaded() && scansAutomatically()) StartScanning();
}

void QuadroMostraLista::afterSelect(int index) {
    (void)index;
    // OK and Exit unload the window, so scanning resumes only after the other choices.
    if (st_.ScanPosition != OkButton && st_.ScanPosition != ExitButton) resumeScanning();
}

void QuadroMostraLista::TastoLista_Click(int index) {
    if (isUnloaded()) return;
    // Dialogs and the file search let events run; the window must not be used once it is gone.
    const QPointer<QuadroMostraLista> self(this);
    ErrorTrap trap(2200);
    const bool ok = trap.runWhole([&] {
        switch (index) {
        case UpButton:
            if (firstShown_ > 1) {
                --firstShown_;
                FillListLines();
            } else {
                beep();
            }
            resumeScanning();
            break;
        case DownButton:
            // Down is refused when every row fits or the last row is already shown: were RowsShown
            // 20 with 25 rows, firstShown_ can rise to 6 (rows 6 to 25) and then stops, since 6 +
            // 20 > 25.
            if (S.ListRowCount < RowsShown + 1 || firstShown_ + RowsShown > S.ListRowCount) {
                beep();
            } else {
                ++firstShown_;
                FillListLines();
            }
            resumeScanning();
            break;
        case OkButton:
            // OK with no row selected only beeps; the return leaves the lambda, not the method.
            if (selected_ == 0) {
                beep();
                resumeScanning();
                return;
            }
            // The choice is the selected button's caption, the row text as shown.
            S.ChosenListItem = buttons_.at(selected_)->caption();
            StopScanning();
            unload();
            break;
        case ExitButton:
            // An empty choice tells the caller that nothing was chosen.
            S.ChosenListItem.clear();
            StopScanning();
            unload();
            break;
        case NewFolderButton:
            // The enabled state is checked here as well, so a click on a disabled button does
            // nothing.
            if (buttons_.at(NewFolderButton)->isEnabled()) newFolder();
            break;
        case DeleteButton:
            if (buttons_.at(DeleteButton)->isEnabled()) deleteSelected();
            break;
        default:
            if (index >= FirstRow && index <= LastRow) clickRow(index);
            break;
        }
    });
    if (!ok) {
        // Cut short by a failure, reported or passed silently. What was changed before it may
        // have changed the list: show it as it is now, and scan on.
        if (!self || isUnloaded()) return;
        // The refill runs in the trap again; if it fails as well, the window still reactivates
        // with the rows it has.
        trap.run([] { FillListOfKind(); });
        if (!self || isUnloaded()) return;
        AttivaQuadroMostraLista();
        resumeScanning();
        return;
    }
    trap.end();
}

void QuadroMostraLista::clickRow(int index) {
    PictureButton* b = buttons_.at(index);
    // A blank row cannot be selected.
    if (b->caption().trimmed().isEmpty()) {
        beep();
        return;
    }
    // Clicking the selected row again clears the selection; in modes 3 and 4 a new selection moves
    // the cursor straight to OK.
    if (selected_ != index) {
        selected_ = index;
        b->setBackColour(SelectedRow);
        if (S.OperatingMode == 3 || S.OperatingMode == 4) {
            st_.ScanPosition = OkButton;
            PaintListHighlight();
        }
    } else {
        selected_ = 0;
        b->setBackColour(Idle);
    }
}

void QuadroMostraLista::newFolder() {
    // An empty writer means no text dialog is registered: the button then only beeps.
    auto& writer = frameDialogs().showTextWriter;
    if (!writer) {
        beep();
        resumeScanning();
        return;
    }
    // Cleared once, before the loop, so an earlier text is not taken as the name; retries keep
    // what the user typed.
    S.TextLineCount = 0;
    redim(S.TextLines, 0);
    const QPointer<QuadroMostraLista> self(this);
    // The name is taken without its outer blanks, once, here: the row stores it so and the
    // folder's directory is named after the row.
    QString name;
    for (;;) {
        // The 40-character limit is set again before each opening of the writer.
        S.TextMaxLength = 40;
        parkPointer();
        writer();
        if (!self || isUnloaded()) return;
        // The first typed line is element 1, read only when the writer reports at least one line.
        QString typed = S.TextLineCount > 0 && S.TextLines.size() > 1 ? S.TextLines[1] : QString();
        // Line breaks are removed so the name is one line.
        typed.remove(CR);
        typed.remove(QChar(10));
        name = typed.trimmed();
        // A name made only of blanks is no name: as if the writer had been closed without one.
        if (name.isEmpty()) {
            AttivaQuadroMostraLista();
            update();
            resumeScanning();
            return;
        }
        // Otherwise the writer again, with the text as the user left it.
        if (!refuseUnusableName(name)) break;
        if (!self || isUnloaded()) return;
    }
    bool taken = false;
    // Compared case-insensitively with every parsed row, so typing a name that differs from an
    // existing row only in case counts as taken.
    for (int i = 1; i <= S.ListRowCount && std::size_t(i) < S.ListRows.size(); ++i) {
        const auto parts = readListEntry(S.ListRows[std::size_t(i)]);
        if (parts && parts->name.compare(name, Qt::CaseInsensitive) == 0) taken = true;
    }
    if (!taken) {
        S.NewFolderName = name;
        // Only the two folder lists create anything; for other kinds the name is not used.
        if (S.ListKind == ListDrawingFolders) {
            CreateDrawingFolder();
            FillDrawingFolderList();
        } else if (S.ListKind == ListObjectFolders) {
            CreateObjectFolder();
            FillObjectFolderList();
        }
    } else {
        beep();
        // Other kinds of list only beep.
        if (S.ListKind == ListDrawingFolders || S.ListKind == ListObjectFolders) {
            parkPointer();
            ShowMessage(lines({"ATTENZIONE!", "Il nome prescelto per la nuova Cartella è", "già esistente.",
                               "E' necessario scegliere una nome diverso!", "Premere «OK» per continuare!"}),
                        1, 1);
        }
    }
    // The creation and the list refill may have let events run, so the window is checked again
    // before it is touched.
    if (!self || isUnloaded()) return;
    AttivaQuadroMostraLista();
    update();
    resumeScanning();
}

void QuadroMostraLista::deleteSelected() {
    if (selected_ == 0) {
        beep();
        resumeScanning();
        return;
    }
    // The number and name come from parsing the selected caption.
    const ListEntryParts parts = listEntryParts(buttons_.at(selected_)->caption());
    const int kind = S.ListKind;
    // Code SystemFolderCode is refused in both folder lists before any confirmation is asked.
    if ((kind == ListDrawingFolders || kind == ListObjectFolders) && parts.number == SystemFolderCode) {
        beep();
        parkPointer();
        ShowMessage(QStringList{QStringLiteral("ATTENZIONE!"), QStringLiteral("E' impossibile eliminare la Cartella di Sistema"),
                                kind == ListDrawingFolders ? QStringLiteral("denominata «·Disegni Generale».")
                                                           : QStringLiteral("denominata «·Oggetti Generale»."),
                                QStringLiteral("Premere «OK» per continuare!")}
                        .join(CR),
                    1, 1);
        resumeScanning();
        return;
    }

    QString first, second;
    switch (kind) {
    case ListDrawings:
        first = lines({"ELIMINARE il Disegno Selezionato?", "ATTENZIONE!", "Il Disegno verrà definitivamente cancellato!"});
        second = lines({"ATTENZIONE!", "Conferma definitiva di cancellazione", "del Disegno selezionato.",
                        "Premere «OK» per cancellare o", "«Annulla» per abbandonare!"});
        break;
    case ListDrawingFolders:
        first = lines({"ELIMINARE la Cartella Selezionata?", "ATTENZIONE!", "Tutti i Disegni in essa contenuti verranno",
                       "definitivamente cancellati!"});
        second = lines({"ATTENZIONE!", "Conferma definitiva di cancellazione", "della Cartella selezionata.",
                        "TUTTI i Disegni in essa contenuti", "verranno totalmente eliminati!", "Premere «OK» per cancellare o",
                        "«Annulla» per abbandonare!"});
        break;
    case ListObjects:
        first = lines({"ELIMINARE l'Oggetto selezionato?", "ATTENZIONE!", "L'Oggetto verrà definitivamente cancellato!"});
        second = lines({"ATTENZIONE!", "Conferma definitiva di cancellazione", "dell'Oggetto selezionato.",
                        "Premere «OK» per cancellare o", "«Annulla» per abbandonare!"});
        break;
    case ListObjectFolders:
        first = lines({"ELIMINARE la Cartella Selezionata?", "ATTENZIONE!", "Tutti gli Oggetti in essa contenuti verranno",
                       "definitivamente cancellati!"});
        second = lines({"ATTENZIONE!", "Conferma definitiva di cancellazione", "della Cartella selezionata.",
                        "TUTTI gli Oggetti in essa contenuti", "verranno totalmente eliminati!",
                        "Premere «OK» per cancellare o", "«Annulla» per abbandonare!"});
        break;
    case ListPictures:
        first = lines({"ELIMINARE il File Immagine selezionato?", "ATTENZIONE!",
                       "Il File Immagine verrà definitivamente cancellato!"});
        second = lines({"ATTENZIONE!", "Conferma definitiva di cancellazione", "del File Immagine selezionato.",
                        "Premere «OK» per cancellare o", "«Annulla» per abbandonare!"});
        break;
    case ListTextFiles:
        first = lines({"ELIMINARE il File di Testo selezionato?", "ATTENZIONE!",
                       "Il File di Testo verrà definitivamente cancellato!"});
        second = lines({"ATTENZIONE!", "Conferma definitiva di cancellazione", "del File di Testo selezionato.",
                        "Premere «OK» per cancellare o", "«Annulla» per abbandonare!"});
        break;
    default: return;  // fonts and sizes keep the delete button disabled
    }
    const QPointer<QuadroMostraLista> self(this);
    parkPointer();
    // Two confirmations; answering 3 to either cancels the deletion.
    if (ShowMessage(first, 2, 3) == 3 || !self || isUnloaded()) return;
    parkPointer();
    if (ShowMessage(second, 2, 3) == 3 || !self || isUnloaded()) {
        resumeScanning();
        return;
    }

    switch (kind) {
    case ListDrawings:
        // Only the drawing's row is deleted, by its code.
        deleteByCode(connection(S.DrawingsDatabase), S.DrawingsTable, "CodiceDisegno", parts.number);
        FillDrawingList();
        break;
    case ListDrawingFolders: {
        Database& db = connection(S.DrawingsDatabase);
        // The directory is the one the folder was made with: its stored name, not the row's
        // trimmed text.
        const QVariant stored = db.scalar(QStringLiteral("SELECT NomeCartella FROM ") +
                                              quotedIdentifier(S.DrawingFoldersTable) +
                                              QStringLiteral(" WHERE CodiceCartella = ?"),
                                          {parts.number});
        // The name is read before the row goes, and the directory is removed after it.
        deleteByCode(db, S.DrawingFoldersTable, "CodiceCartella", parts.number);
        if (parts.number == S.ActiveFolderCode) {
            // The active folder is gone: no folder is active until another is chosen.
            S.ActiveFolderCode = 0;
            S.ActiveFolderName.clear();
        }
        // An invalid value means no row had this code, and then no directory is touched.
        if (stored.isValid()) RemoveDrawingFolderDirectory(stored.toString());
        FillDrawingFolderList();
        break;
    }
    case ListObjects:
        deleteByCode(connection(S.ObjectsDatabase), S.ObjectsTable, "CodiceOggetto", parts.number);
        FillObjectList();
        break;
    case ListObjectFolders:
        // Only the object folder's row is deleted; no directory exists for object folders.
        deleteByCode(connection(S.ObjectsDatabase), S.ObjectFoldersTable, "CodiceCartellaObj", parts.number);
        FillObjectFolderList();
        break;
    case ListPictures:
    case ListTextFiles: {
        const QString path = mediaFileOf(parts);
        // An empty path, from a name that failed mediaFileOf's checks, or a file already gone,
        // removes nothing.
        if (!path.isEmpty() && FileExists(path)) removeFile(path);
        if (kind == ListPictures) FillImageFileList();
        else FillTextFileList();
        break;
    }
    default: break;
    }
    // The deletion and the refill may have let events run, so the window is checked again first.
    if (!self || isUnloaded()) return;
    AttivaQuadroMostraLista();
    update();
    resumeScanning();
}

// Registers ShowChoiceList as the list chooser.
void registerListChooserWindow() { registerListChooser([] { ShowChoiceList(); }); }

// The list chooser is the one window this part registers.
void registerArchiveWindows() { registerListChooserWindow(); }

}  // namespace velpo
