/*
 * Runs the main menu window and keeps the active drawing folder between runs in a small text file.
 * At activation the folder code is read from that file and checked against the drawing folders
 * table, and the folder is made active only if its row is found. While the program runs, the
 * Cartelle button changes the folder through the list chooser. On exit the code is written back
 * before the databases are closed. Each handler runs its work inside an ErrorTrap; when a run
 * fails, scanning is restarted and trap.end is skipped.
 */
#include "frame/MenuGenerale.h"

#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/System.h"

#include <QFile>
#include <QMouseEvent>
#include <cerrno>

namespace velpo {

namespace {
// Joins message lines: the message box splits its text on this same character.
const QChar CR(13);
struct MenuButton {
    int index;
    double left;
    const char* caption;
    const char* picture;
};
// The five buttons share one row and one size and differ only in their left edges, about 3090
// apart.
const MenuButton Buttons[] = {
    {101, 405, "Disegno", ":/pictures/menu-draw.svg"},
    {102, 3495, "Cartelle", ":/pictures/menu-folders.svg"},
    {103, 6585, "Informazioni", ":/pictures/menu-info.svg"},
    {104, 9690, "Configurazioni", ":/pictures/menu-settings.svg"},
    {105, 12780, "Esci", ":/pictures/menu-exit.svg"},
};
}  // namespace

QString activeFolderCaption(const QString& name, int code) {
    // Example: name "Casa", code 7 gives "Casa   [ 0007 ] "; a code of five digits is shown whole.
    // The Cartelle handler below reads the code back from the last '['.
    return name + QStringLiteral("   [ ") + QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0')) + QStringLiteral(" ] ");
}

QString activeFolderFilePath() { return S.DataDrive + S.StateFolder + QStringLiteral("/CartellaVelpo.Crt"); }

std::optional<int> readActiveFolderFile(const QString& path) {
    QFile f(path);
    // A missing file is reported as FileNotFound; any other failed open raises errno, or EACCES
    // when errno is 0.
    if (!f.open(QIODevice::ReadOnly)) {
        if (!FileExists(path)) throw VbError(err::FileNotFound, QStringLiteral("File non trovato: ") + path);
        raiseErrno(errno ? errno : EACCES, QStringLiteral("Impossibile leggere ") + path);
    }
    // Only the first number counts, however long the file is: the blanks before it are
    // skipped and the reading stops at the blank after it.
    QByteArray token;
    char c = 0;
    while (f.getChar(&c)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            if (token.isEmpty()) continue;
            break;
        }
        token += c;
        // Stops after 17 bytes; parseActiveFolderFile then rejects a token with more than 9
        // digits.
        if (token.size() > 16) break;  // longer than any number
    }
    // Example: the exit handler writes " 7 \r\n"; the blanks are skipped, the token is "7", and
    // the result is 7.
    return parseActiveFolderFile(token);
}

std::optional<int> parseActiveFolderFile(const QByteArray& content) {
    const QByteArray t = content.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const qsizetype digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    // One to nine digits after an optional sign, so the value always fits in an int. Characters
    // after the digits are ignored: "12abc" gives 12, while "+" or "abc" give nullopt.
    if (i == digits || i - digits > 9) return std::nullopt;
    bool ok = false;
    const int v = t.left(i).toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

MenuGenerale::MenuGenerale() : ScanningWindow(101, 105) {
    setWindowTitle(QStringLiteral("VELPO - Menù Generale"));
    setClientSizeTwips(15270, 11145);
    setBackColour(colours::Teal);
    setFont(classicFont(QStringLiteral("Times New Roman"), 12));
    setButtonNames("TastoMenùVelpo", "CoronaTastoMenùVLP");
    for (const MenuButton& m : Buttons) {
        auto* b = addButton(m.index, m.left, 270, 2070, 1050, 45);
        b->setCaption(QString::fromUtf8(m.caption));
        b->setPicture(QString::fromUtf8(m.picture));
        b->setFont(classicFont(QStringLiteral("Arial"), 12.75, true));
    }
    auto* label = named(new Label(this, QStringLiteral("CARTELLA ATTIVA:")), "ScrittaMenu", 0);
    placeTwips(label, 375, 1575, 3075, 375);
    label->setColours(colours::Yellow, colours::Teal, true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(classicFont(QStringLiteral("Times New Roman"), 15.75, true));
    activeFolder_ = named(new Label(this), "ScrittaCartellaAttiva");
    placeTwips(activeFolder_, 3480, 1575, 11430, 375);
    activeFolder_->setColours(colours::Black, colours::White);
    activeFolder_->setBorder(true);
    activeFolder_->setFont(classicFont(QStringLiteral("Times New Roman"), 12.75, true));
    auto* title = named(new PictureBox(this, colours::Teal), "ImmagineMenu", 101);
    placeTwips(title, 3525, 3075, 8220, 2040);
    title->setPicture(QStringLiteral(":/pictures/title-velpo.svg"));
    addFocusStrip(0, 0, 15360, 75);
}

// Presses on the window itself only beep; the buttons carry the actions.
void MenuGenerale::mousePressEvent(QMouseEvent*) { beep(); }

void MenuGenerale::showActiveFolderCaption() {
    // Code 0 means no folder is active and the caption is empty.
    activeFolder_->setText(S.ActiveFolderCode == 0 ? QString()
                                                   : velpo::activeFolderCaption(S.ActiveFolderName, S.ActiveFolderCode));
}

void MenuGenerale::AttivaMenùGenerale() {
    ErrorTrap trap(2700);
    // Resets the scan to the first button: every frame is hidden and only button 101's frame is
    // shown, in green.
    for (int i = 101; i <= 105; ++i) frames_.at(i)->hide();
    setDefaultButton(nullptr);
    st_.ScanPosition = 101;
    frames_.at(101)->setColour(colours::Green);
    frames_.at(101)->show();
    // Button 101 becomes the default button only in operating mode 4.
    if (S.OperatingMode == 4) setDefaultButton(buttons_.at(101));
    trap.section(2710);
    // The file is consulted only when no folder is already active in S, so returning to the menu
    // keeps the folder chosen during this run.
    if (S.ActiveFolderCode == 0) {
        const QString path = activeFolderFilePath();
        if (FileExists(path)) {
            // Anything but a number means no folder is active.
            int code = 0;
            // A failed read returns at once and skips trap.end; a missing number or a code of 0 or
            // less leaves no folder active.
            if (!trap.run([&] { code = readActiveFolderFile(path).value_or(0); })) return;
            if (code > 0 && !trap.run([&] {
                    Recordset rs = Recordset::query(*S.DrawingsDatabase, S.DrawingFoldersTable,
                                                    QStringLiteral("WHERE CodiceCartella = ?"), {code});
                    if (!rs.Eof()) {
                        // The code becomes active only when its row exists; the name shown is the
                        // one stored in that row.
                        S.ActiveFolderCode = code;
                        S.ActiveFolderName = rs.fieldText(QStringLiteral("NomeCartella"));
                        showActiveFolderCaption();
                    }
                    rs.Close();
                }))
                return;
        }
    } else {
        showActiveFolderCaption();
    }
    trap.end();
}

void MenuGenerale::restartAfterFailure() {
    // Automatic scanning is restarted only in operating modes 1 and 2, and never on a window
    // already unloaded.
    if (!isUnloaded() && (S.OperatingMode == 1 || S.OperatingMode == 2)) StartScanning();
}

void MenuGenerale::afterSelect(int index) {
    if (index == 102 && (S.OperatingMode == 1 || S.OperatingMode == 2)) StartScanning();
}

void MenuGenerale::TastoMenùVelpo_Click(int index) {
    ErrorTrap trap(2400);
    bool ok = true;
    switch (index) {
    case 101:
        if (S.ActiveFolderCode == 0) {
            ok = trap.runWhole([&] {
                beep();
                parkPointer();
                // Kind 1 shows an OK button only, with button 1 as the default.
                ShowMessage(QStringList{QStringLiteral("ATTENZIONE!"), QStringLiteral("Non esiste alcuna Cartella Attiva!"),
                                        QStringLiteral("E' impossibile disegnare!"),
                                        QStringLiteral("E' necessario scegliere prima una Cartella!"),
                                        QStringLiteral("Premere «OK» per proseguire!")}
                                .join(CR),
                            1, 1);
                if (S.OperatingMode == 1 || S.OperatingMode == 2) StartScanning();
            });
        } else {
            ok = trap.runWhole([&] { switchScreen(this, ScreenKind::DrawingEnvironment); });
        }
        break;
    case 102:
        ok = trap.runWhole([&] {
            S.ListKind = 2;
            S.ListSubMode = 2;
            const bool shown = chooseFromList();
            // The list may have deleted the active folder: the caption shows what is active now.
            showActiveFolderCaption();
            if (!shown) return;
            if (S.ChosenListItem.isEmpty()) return;
            // Example: "Casa   [ 0007 ] " has its last '[' at index 7; the text after it loses its
            // ']' and is trimmed to "0007", giving code 7.
            const qsizetype bracket = S.ChosenListItem.lastIndexOf(QLatin1Char('['));
            const QString number = S.ChosenListItem.mid(bracket + 1).remove(QLatin1Char(']')).trimmed();
            bool numeric = false;
            const int code = number.toInt(&numeric);
            // With no '[', the whole item is parsed instead, so the bracket is checked as well as
            // the number.
            if (bracket < 0 || !numeric) throw VbError(err::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
            // The folder's name as its row stores it: it names the folder's directory of bitmaps.
            Recordset rs = Recordset::query(*S.DrawingsDatabase, S.DrawingFoldersTable,
                                            QStringLiteral("WHERE CodiceCartella = ?"), {code});
            // When the row is missing, the text before the bracket stands in as the name.
            const QString stored = rs.Eof() ? S.ChosenListItem.left(bracket).trimmed()
                                            : rs.fieldText(QStringLiteral("NomeCartella"));
            rs.Close();
            S.ActiveFolderCode = code;
            S.ActiveFolderName = stored;
            showActiveFolderCaption();
        });
        break;
    case 103: ok = trap.runWhole([&] { switchScreen(this, ScreenKind::Information); }); break;
    case 104: ok = trap.runWhole([&] { switchScreen(this, ScreenKind::Settings); }); break;
    case 105:
        ok = trap.runWhole([&] {
            // The file first: if it cannot be written the program stays open with its databases.
            writeFileAtomically(activeFolderFilePath(),
                                QByteArray(" ") + QByteArray::number(S.ActiveFolderCode) + QByteArray(" \r\n"));
            if (S.DrawingsDatabase) S.DrawingsDatabase->close();
            if (S.ObjectsDatabase) S.ObjectsDatabase->close();
            if (S.ConfigDatabase) S.ConfigDatabase->close();
            endProgram();
        });
        break;
    default: break;
    }
    // A failed handler skips trap.end, as in AttivaMenùGenerale.
    if (!ok) {
        restartAfterFailure();
        return;
    }
    trap.end();
}

}  // namespace velpo
