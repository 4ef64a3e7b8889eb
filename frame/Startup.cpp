#include "frame/Startup.h"

#include "frame/BaseVuoto.h"
#include "frame/ConfigStorage.h"
#include "frame/ErrorReporting.h"
#include "frame/Installation.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QPointer>
#include <cmath>
#include <future>
#include <system_error>

namespace velpo {

namespace {
const QChar CR(13);
std::unique_ptr<SingleInstance> g_instance;

QString lines(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return out.join(CR);
}

// Main's own trap: a reported error never stops start-up, it goes on with the next step.
template <class F>
void mainStep(int section, F&& f) {
    S.ErrorSection = i16(section);
    try {
        f();
    } catch (const ProgramEnding&) {
        throw;
    } catch (...) {
        ReportError(currentError(std::current_exception()));
        S.ErrorOutcome = OutcomeContinue;
    }
}

[[noreturn]] void failureExit(int entry, int code) {
    S.StartupFailureCode = i16(code);
    setMousePointer(MousePointer::Default);
    beep();
    showSystemMessage({SystemIcon::Exclamation, QStringLiteral("VELPO"),
                       S.MessageTable[entry] + CR + CR + QStringLiteral("Codice Errore: «") +
                           QString::number(S.StartupFailureCode) + QStringLiteral("»  -  Sezione Errore: «") +
                           QString::number(S.ErrorSection) + QStringLiteral("»")});
    endProgram(code);
}

QString configDatabasePath() {
    return S.SystemDrive + S.SystemFolder + QLatin1Char('/') + S.ConfigDatabaseFile;
}
QString dataDatabasePath(const QString& dataFolder, const QString& file) {
    return dataFolder + QLatin1Char('/') + file;
}

// Deriving a database's key takes most of an opening, so the three databases open side by side
// on worker threads, begun once nothing can end start-up before it needs them: the program is
// the only instance, the screen passes (or its warning was answered OK) and the configuration
// database exists. The rest of start-up goes on meanwhile; it takes each database in its turn,
// where it always did, with the same failure code and section. A connection is used only from
// the UI thread once taken.
class Opening {
public:
    void begin(const QString& path, const QString& key) {
        path_ = path;
        key_ = key;
        try {
            result_ = std::async(std::launch::async, [path, key] { return Database::open(path, key); });
        } catch (const std::system_error&) {
            // No thread to be had: take() opens it.
        }
    }
    // The database opened on its thread, or opened now; any failure raises as the opening's own.
    std::unique_ptr<Database> take() {
        if (result_.valid()) return result_.get();
        return Database::open(path_, key_);
    }

private:
    QString path_, key_;
    std::future<std::unique_ptr<Database>> result_;  // its destructor waits for the thread
};

struct Openings {
    Opening config, drawings, objects;
};

// Whether the screen passes the check of section 160.
bool screenPasses() {
    S.MinScreenWidthPx = 1024;
    S.MinScreenHeightPx = 768;
    const ScreenMetrics m = screenMetrics();
    return screenAccepted(m.widthTwips, m.heightTwips, m.twipsPerPixelX, m.twipsPerPixelY);
}

// Takes one of the program's databases; any failure is the failure exit with its own code.
std::shared_ptr<Database> openOrFail(Opening& opening, int code) {
    try {
        return std::shared_ptr<Database>(opening.take());
    } catch (const ProgramEnding&) {
        throw;
    } catch (...) {
        failureExit(2, code);
    }
}

}  // namespace

QString startupFailureText() {
    return lines({"ATTENZIONE!", "Per eseguire il Programma «VELPO» è necessario",
                  "possedere i privilegi di «Amministratore»!", "",
                  "Da Windows «Vista» in poi è possibile lanciare il Programma",
                  "«VELPO» facendo click col tasto destro del Mouse sulla sua",
                  "icona e cliccando, poi, su «Esegui come Amministratore!", "", "Premere «OK» per proseguire!"});
}

QString inactiveButtonText(const QString& email, const QString& phone) {
    return QStringList{QStringLiteral("ATTENZIONE!"), QStringLiteral("Il presente Tasto NON è attualmente operativo!"),
                       QStringLiteral("E' stato inserito per compatibilità con future"),
                       QStringLiteral("versioni del Programma VELPO."),
                       QStringLiteral("E' possibile richiedere informazioni al Centro"),
                       QStringLiteral("Assistenza scrivendo al seguente indirizzo E-Mail:"), email, phone,
                       QStringLiteral("Premere «OK» per proseguire!")}
        .join(CR);
}

QString screenWarningText() {
    return lines({"ATTENZIONE!", "L'Utente sta utilizzando una risoluzione video inadatta",
                  "al funzionamento del presente Programma!",
                  "La risoluzione corretta è 1024 x 768 pixel con Caratteri",
                  "Piccoli (96 dpi) in Video con proporzione 4:3 (no 16:9).",
                  "L'Utente può modificare le suddette impostazioni acce-",
                  "dendo alle «Proprietà dello Schermo» ed  inserendo la", "corretta risoluzione video.",
                  "E' possibile proseguire comunque  ma  il Programma,",
                  "oppure alcune sue parti, potrebbero non funzionare re-", "golarmente!",
                  "Premere «OK» per proseguire oppure «Abbandona»", "per chiudere il presente Programma!"});
}

bool screenAccepted(int widthTwips, int heightTwips, int tppX, int tppY) {
    if (tppX != 15 || tppY != 15) return false;
    if (tppX <= 0 || tppY <= 0) return false;
    // Nearest integer, halves to the even neighbour.
    const long w = std::lrint(double(widthTwips) / tppX);
    const long h = std::lrint(double(heightTwips) / tppY);
    return w >= S.MinScreenWidthPx && h >= S.MinScreenHeightPx;
}

void releaseSingleInstance() { g_instance.reset(); }

void Main() {
    const QString root = installationRoot();
    setMousePointer(MousePointer::Hourglass);
    S.StartingUp = 1;

    mainStep(100, [&] {
        redim(S.MessageTable, 12);
        const InstallationSettings settings = readInstallationSettings(root);
        S.MessageTable[2] = startupFailureText();
        S.MessageTable[4] = inactiveButtonText(settings.supportEmail, settings.supportPhone);
        S.MessageTable[5] = screenWarningText();
    });
    mainStep(101, [&] {
        // The installation root stands in for the system drive.
        S.WindowsDir = root + QLatin1Char('/');
        S.SystemDrive = root;
        S.DataDrive = S.SystemDrive;
    });
    S.ErrorSection = 104;
    g_instance = std::make_unique<SingleInstance>(instanceLockPath(root), root);
    if (!g_instance->acquired()) {
        g_instance.reset();
        endProgram();
    }
    mainStep(106, [&] { SetFolderSettings(root); });
    mainStep(107, [&] { SetDatabaseFileSettings(root); });

    // The databases begin to open here when neither the screen warning nor a missing
    // configuration database can end start-up; else once both have been passed, at section 164.
    std::unique_ptr<Openings> openings;
    const auto beginOpenings = [&] {
        if (openings) return;
        openings = std::make_unique<Openings>();
        const QString dataFolder = S.DataDrive + S.DataFolder;
        openings->config.begin(configDatabasePath(), S.DatabasePassword);
        openings->drawings.begin(dataDatabasePath(dataFolder, S.DrawingsDatabaseFile), S.DatabasePassword);
        openings->objects.begin(dataDatabasePath(dataFolder, S.ObjectsDatabaseFile), S.DatabasePassword);
    };
    try {
        if (screenPasses() && FileExists(configDatabasePath())) beginOpenings();
    } catch (...) {
        // The checks below meet the same failure and report it in their sections.
    }

    QPointer<BaseVuoto> loading;
    mainStep(112, [&] {
        loading = new BaseVuoto;
        loading->showFullScreenFixed();
        loading->repaint();
    });
    // While the keys are derived the main menu's first paint is prepared, off the screen.
    if (openings) mainStep(112, [] { prepareMainMenuPaint(); });

    mainStep(160, [&] {
        if (!screenPasses()) {
            setMousePointer(MousePointer::Default);
            beep();
            S.MessageText = S.MessageTable[5];
            S.MessageKind = 2;
            S.MessageDefaultButton = 1;
            // The stored settings are read only later: the warning scans with the installation
            // defaults, so that both of its answers can be reached by switch.
            const GeneralConfiguration d = InstallationDefaults;
            S.OperatingMode = i16(d.operatingMode);
            S.SelectKey = i16(d.selectKey);
            S.ScanKey = i16(d.scanKey);
            S.ScanInversionMode = i16(d.inversionMode);
            S.ScanLatencyMs = d.latencyMs;
            const int answer = ShowMessageBox();
            S.OperatingMode = S.SelectKey = S.ScanKey = S.ScanInversionMode = 0;
            S.ScanLatencyMs = 0;
            if (answer == 3) endProgram();
        }
    });

    S.ErrorSection = 164;
    const QString configPath = configDatabasePath();
    if (!FileExists(configPath)) failureExit(2, ConfigMissing);
    beginOpenings();
    S.ConfigDatabase = openOrFail(openings->config, ConfigUnopenable);
    try {
        ReadGeneralConfiguration();
    } catch (const ProgramEnding&) {
        throw;
    } catch (...) {
        failureExit(2, ConfigRecordUnreadable);
    }

    S.ErrorSection = 170;
    S.DataFolder = S.DataDrive + S.DataFolder;
    S.DrawingsDatabase = openOrFail(openings->drawings, DrawingsUnopenable);
    S.DrawingState = 2;
    S.ErrorSection = 171;
    S.ObjectsDatabase = openOrFail(openings->objects, ObjectsUnopenable);

    Form* menu = nullptr;
    mainStep(176, [&] { menu = openMainMenu(); });
    mainStep(180, [&] {
        S.StartingUp = 0;
        if (menu) menu->showFullScreenFixed();
        if (loading) loading->unload();
        setMousePointer(MousePointer::Default);
    });
    S.ErrorSection = 194;
}

}  // namespace velpo
