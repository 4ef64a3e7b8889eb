/*
 * Turns caught exceptions into VbError values, then classifies each by its number and by the
 * current ErrorSection. An error either passes silently, counts as an expected missing record
 * (setting RecordMissing), or is shown. The verdict goes into ErrorOutcome: Continue for the two
 * passing kinds and Leave for shown errors. ErrorTrap keeps ErrorSection current, and a Leave
 * during start-up ends the program with a failure status.
 */
#include "frame/ErrorReporting.h"

#include "frame/State.h"
#include "platform/Application.h"
#include "platform/System.h"

#include <new>

namespace velpo {

namespace {
const QChar CR(13);

// Formats as "number/section", for example "70/1030".
QString numbers(int n, int s) { return QStringLiteral("%1/%2").arg(n).arg(s); }

// Exactly two number and section pairs pass without any trace.
bool isSilent(int n, int s) {
    if (s == 2290 && n == err::Overflow) return true;
    if (s == 2010 && n == err::FileNotFound) return true;
    return false;
}

// A missing current record is expected only in the listed sections; elsewhere it is shown like any
// other error.
bool isExpectedMissingRecord(int n, int s) {
    if (n != err::NoCurrentRecord) return false;
    switch (s) {
    case 1030: case 1272: case 1354: case 2000: case 2300: case 2400: case 2800: case 2900: return true;
    default: return false;
    }
}
}  // namespace

QString errorReportText(int n, int s, const QString& description, bool startingUp) {
    // Both passing kinds give an empty text, which is how a caller can recognise them.
    if (isSilent(n, s) || isExpectedMissingRecord(n, s)) return {};
    const QString tail = QStringLiteral(" (") + numbers(n, s) + QStringLiteral(")");
    // Each listed number gets a fixed sentence followed by " (n/s)"; for example, 70 in section
    // 1030 ends with " (70/1030)".
    switch (n) {
    case 53: return QStringLiteral("ERRORE: Assenza di un FILE necessario sul DISCO  in USO!") + tail;
    case 68:
    case 57: return QStringLiteral("ERRORE: Dispositivo NON ACCESSIBILE o DISPONIBILE!") + tail;
    case 67:
    case 61: return QStringLiteral("ERRORE:  Il Dischetto in uso e` TROPPO PIENO: SOSTITUIRLO!") + tail;
    case 70: return QStringLiteral("ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA!") + tail;
    case 71: return QStringLiteral("ERRORE: Il Drive da usare e` APERTO o VUOTO!") + tail;
    case 76: return QStringLiteral("ERRORE: Assenza di una Directory necessaria sul DISCO in USO!") + tail;
    default: break;
    }
    // Numbers 482 to 486 inclusive share one multi-line printing message, and the description is
    // not shown.
    if (n >= 482 && n <= 486) {
        const QStringList lines{
            QStringLiteral("ERRORE! La STAMPA è impossibile per uno dei seguenti problemi:"),
            QStringLiteral("1) Si è cercato di stampare su una stampante che accetta solo testo."),
            QStringLiteral("2) Nessuna stampante è installata nel Pannello di controllo di Windows."),
            QStringLiteral("3) La stampante non è in linea."),
            QStringLiteral("4) La stampante non riesce a comunicare con il Computer."),
            QStringLiteral("5) La stampante è inceppata oppure la carta è esaurita."),
            QStringLiteral("6) Il Driver della stampante è inadatto o incompatibile."),
            QStringLiteral("(Errore: ") + numbers(n, s) + QStringLiteral(")"),
        };
        return lines.join(CR);
    }
    // Every other error shows number and section, the description, a blank line, and then either
    // the start-up instruction or the one to continue.
    return QStringLiteral("ERRORE ") + numbers(n, s) + QStringLiteral(": ") + CR + description + CR + CR +
           (startingUp ? QStringLiteral("Registrare la situazione e CHIAMARE L'ASSISTENZA!")
                       : QStringLiteral("Premere il Tasto «OK» per CONTINUARE! "));
}

void ReportError(const VbError& e) {
    const int n = e.number();
    const int s = S.ErrorSection;
    // Files are opened and closed within one procedure, so none is left open to close here.
    if (isSilent(n, s)) {
        S.ErrorOutcome = OutcomeContinue;
        return;
    }
    if (isExpectedMissingRecord(n, s)) {
        S.RecordMissing = 1;
        S.ErrorOutcome = OutcomeContinue;
        return;
    }
    // The pointer is set back to the default before the message box shows.
    beep();
    const QString text = errorReportText(n, s, e.description(), S.StartingUp != 0);
    setMousePointer(MousePointer::Default);
    showSystemMessage({SystemIcon::Critical, QStringLiteral("VELPO"), text});
    // Every shown error leaves the procedure, whatever its number.
    S.ErrorOutcome = OutcomeLeave;
}

// A VbError is returned as it is, bad_alloc becomes error 7, and any other std::exception becomes
// error 51 carrying what(). Anything else rethrown here leaves the function unchanged.
VbError currentError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const VbError& v) {
        return v;
    } catch (const std::bad_alloc&) {
        return VbError(7, QStringLiteral("Memoria esaurita"));
    } catch (const std::exception& x) {
        return VbError(51, QString::fromLocal8Bit(x.what()));
    }
}

ErrorTrap::ErrorTrap(int base) : base_(base) { S.ErrorSection = i16(base); }
void ErrorTrap::section(int s) { S.ErrorSection = i16(s); }
// For example, an ErrorTrap built with base 2000 ends at section 2090.
void ErrorTrap::end() { S.ErrorSection = i16(base_ + 90); }

// Returns true only for Continue. A Leave during start-up ends the program; otherwise it returns
// false.
bool ErrorTrap::handle(std::exception_ptr ex) {
    ReportError(currentError(ex));
    if (S.ErrorOutcome == OutcomeContinue) return true;
    // During start-up a reported error ends the program, as a failure.
    if (S.StartingUp == 1) endProgram(FailureExitStatus);
    return false;
}

}  // namespace velpo
