/*
 * Builds a fresh installation under a root folder: the folder tree, three databases with their
 * schemas, the active-folder file, the information document, drawn sample pictures and rich-text
 * samples, and last the settings file. installVelpo drives every step. makeFolder accepts folders
 * already present, and writeNew and saveNew skip files already present. An existing database file
 * stops the run before any database is made. The settings file is both the first thing checked and
 * the last thing written, so only a run that completed counts as an installation.
 */
#include "archive/Installer.h"

#include "archive/Schema.h"
#include "frame/Installation.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/System.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace velpo {

namespace {

void makeFolder(const QString& path) {
    // QDir::mkpath also creates missing parents and succeeds when the folder already exists, so
    // only a real failure throws.
    if (!QDir().mkpath(path)) throw VbError(err::PathNotFound, QStringLiteral("Impossibile creare la cartella ") + path);
}

void writeNew(const QString& path, const QByteArray& data) {
    // Never overwrites: a file already at this path is kept as it is.
    if (QFile::exists(path)) return;
    writeFileAtomically(path, data);
}

void saveNew(const QImage& img, const QString& path, const char* format) {
    if (QFile::exists(path)) return;
    // The format is passed explicitly rather than taken from the extension; quality 90 applies to
    // lossy formats such as JPG.
    if (!img.save(path, format, 90)) throw VbError(err::DeviceIO, QStringLiteral("Impossibile scrivere ") + path);
}

// Paints a 320 by 240 picture: a sky fill, a green band over the bottom 60 pixels, an outlined
// rectangle body, a triangular roof, a door and two square windows.
QImage houseSample() {
    // Format_RGB32 has no alpha channel, which suits BMP and JPG files.
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor(135, 206, 250));
    QPainter p(&img);
    p.fillRect(0, 180, 320, 60, QColor(60, 170, 60));
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(QColor(230, 190, 120));
    p.drawRect(90, 110, 140, 100);
    p.setBrush(QColor(200, 40, 40));
    // The roof's base runs from x 75 to 245 at y 112, just overlapping the body's top edge at 110.
    p.drawPolygon(QPolygon({QPoint(75, 112), QPoint(160, 45), QPoint(245, 112)}));
    p.setBrush(QColor(120, 70, 30));
    p.drawRect(145, 150, 30, 60);
    p.setBrush(QColor(170, 220, 255));
    p.drawRect(105, 130, 28, 28);
    p.drawRect(187, 130, 28, 28);
    return img;
}

QImage sunSample() {
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(QColor(90, 160, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Round caps give the rays rounded ends.
    p.setPen(QPen(QColor(255, 200, 0), 10, Qt::SolidLine, Qt::RoundCap));
    // Twelve rays 30 degrees apart: each pass moves the origin to the centre (150, 150), rotates
    // by i * 30 and draws a segment from radius 80 to 125; save and restore keep the rotations
    // from piling up.
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(150, 150);
        p.rotate(i * 30);
        p.drawLine(0, 80, 0, 125);
        p.restore();
    }
    p.setPen(QPen(QColor(230, 140, 0), 4));
    p.setBrush(QColor(255, 220, 0));
    // The disc of radius 65 stops short of the rays, which start at radius 80, leaving a ring of
    // background between them.
    p.drawEllipse(QPoint(150, 150), 65, 65);
    return img;
}

QImage treeSample() {
    // Taller than wide, 240 by 320, unlike the other two samples.
    QImage img(240, 320, QImage::Format_RGB32);
    img.fill(QColor(250, 250, 235));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(QColor(120, 72, 30));
    p.drawRect(105, 200, 30, 100);
    p.setBrush(QColor(40, 150, 50));
    p.drawEllipse(QPoint(120, 140), 90, 85);
    p.setBrush(QColor(220, 30, 30));
    // Four red dots of radius 10 over the green crown centred at (120, 140).
    for (QPoint c : {QPoint(80, 120), QPoint(150, 100), QPoint(130, 170), QPoint(90, 180)}) p.drawEllipse(c, 10, 10);
    return img;
}

// Rich-text sample copied into the media folder; accented letters are written as \'xx escapes in
// the code page that \ansicpg1252 declares.
const char* RhymeRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
    "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
    "\\pard\\qc\\f1\\fs32\\b\\cf1 La casetta\\b0\\cf0\\par"
    "\\pard\\f0\\fs28 C'era una casetta\\line piccola cos\\'ec,\\line con tante finestrelle\\line e un prato l\\'ec.\\par}";
// A second rich-text sample for the media folder, with a single font and one extra colour.
const char* GreetingRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green120\\blue0;}"
    "\\pard\\qc\\f0\\fs36\\b\\cf2 Tanti auguri!\\b0\\par"
    "\\fs28\\cf0 Un disegno fatto da me,\\line con tanto affetto, per te.\\par}";

}  // namespace

// Returned as bytes, not as a QString: the text is plain ASCII with accented letters as \'xx
// escapes, so no encoding step touches it.
QByteArray informationDocumentRtf() {
    // Every control word ends with a blank, so that no word of the text is taken into it.
    return QByteArray(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
        "{\\colortbl;\\red0\\green0\\blue128;\\red160\\green0\\blue0;}\n"
        "\\pard\\qc\\f1\\fs32\\b\\cf1 VELPO \\'96 disegnare con uno o due sensori\\b0\\cf0 \\par \\par\n"
        "\\pard\\ql\\f0\\fs24 VELPO \\'e8 un programma di disegno pensato per chi usa il computer con uno o due "
        "sensori (i tasti Invio e Spazio) oppure con cinque tasti (le quattro frecce e Invio). Non serve il mouse.\\par \\par\n"
        "\\b Come si usa\\b0 \\par\n"
        "Una cornice colorata passa da un tasto all'altro con il ritmo scelto nelle Configurazioni: "
        "quando la cornice \\'e8 sul tasto voluto, si preme il sensore di scelta.\\par \\par\n"
        "\\b I modi di funzionamento\\b0 \\par\n"
        "\\tab 1 \\'96 scansione automatica con un sensore: la cornice si muove da sola, il sensore sceglie.\\line\n"
        "\\tab 2 \\'96 scansione automatica con due sensori: un sensore sceglie, l'altro inverte il verso "
        "(oppure ferma e inverte).\\line\n"
        "\\tab 3 \\'96 scansione manuale con due sensori: un sensore fa avanzare la cornice, l'altro sceglie.\\line\n"
        "\\tab 4 \\'96 quattro frecce e Invio: le frecce muovono la cornice, Invio sceglie.\\par \\par\n"
        "\\b Tasti rapidi\\b0 \\par\n"
        "F6, F7, F11 e F12 scelgono i modi 1, 2, 3 e 4. F4 e F5 scambiano il sensore di scelta (Invio o Spazio) "
        "nei modi 2 e 3. F8 e F9 scelgono, nel modo 2, l'inversione semplice o con pausa.\\par \\par\n"
        "\\b Disegnare\\b0 \\par\n"
        "Nel Men\\'f9 Generale si sceglie prima una Cartella, poi Disegno. Linee, archi, rettangoli, ellissi, "
        "colori, testi e immagini si posizionano con la scansione delle direzioni; ogni modifica fissata "
        "si pu\\'f2 annullare.\\par \\par\n"
        "\\pard\\qc\\i Premere Invio oppure Chiudi per tornare al Men\\'f9 Generale.\\i0 \\par }");
}

bool installVelpo(const QString& root) {
    // The settings file marks an installation; returning false here leaves every file untouched.
    if (QFile::exists(settingsFilePath(root))) return false;
    InstallationSettings s;
    // A new password for every installation, used for all three databases and saved with the
    // settings at the end.
    s.password = generateDatabasePassword();

    const QString system = root + QString::fromUtf8(SystemFolderName);
    const QString bitmaps = root + s.bitmapsFolder;
    // The media folder lies inside the bitmaps folder, beside the drawing-folder directories, its
    // name prefixed with a middle dot.
    const QString media = bitmaps + QStringLiteral("/·") + s.mediaName;
    const QString data = root + s.dataFolder;
    // The system drawing folder's directory is made here, so the folder made active below already
    // has its bitmaps directory.
    for (const QString& f : {system, root + s.stateFolder, bitmaps, media, data,
                             bitmaps + QLatin1Char('/') + systemDrawingFolderName()})
        makeFolder(f);

    const QString configPath = system + QLatin1Char('/') + s.configDatabaseFile;
    const QString drawingsPath = data + QLatin1Char('/') + s.drawingsDatabaseFile;
    const QString objectsPath = data + QLatin1Char('/') + s.objectsDatabaseFile;
    // Checked after the folders but before any database is created: if one database already
    // exists, none is created.
    for (const QString& p : {configPath, drawingsPath, objectsPath})
        if (QFile::exists(p))
            throw VbError(dberr::FileAlreadyExists,
                          QStringLiteral("Esiste già un database che l'installazione non sovrascrive: ") + p);

    // The same table names serve the drawings and the objects schemas.
    const TableNames names{s.drawingFoldersTable, s.drawingsTable, s.drawingActionsTable,
                           s.objectFoldersTable, s.objectsTable, s.objectActionsTable};
    {
        // Each database sits in its own block, so its handle goes out of scope before the next one
        // is made.
        auto db = Database::create(configPath, s.password);
        createConfigurationSchema(*db);
    }
    {
        auto db = Database::create(drawingsPath, s.password);
        createDrawingsSchema(*db, names);
    }
    {
        auto db = Database::create(objectsPath, s.password);
        createObjectsSchema(*db, names);
    }

    // The system drawing folder is active on a fresh installation, so Disegno works at once.
    writeNew(root + s.stateFolder + QStringLiteral("/CartellaVelpo.Crt"), " 1 \r\n");
    // The information document goes into the system folder, beside the configuration database.
    writeNew(system + QLatin1Char('/') + s.informationDocument, informationDocumentRtf());
    // Each sample is drawn in memory and written only when no file of that name exists yet.
    saveNew(houseSample(), media + QStringLiteral("/Casa.bmp"), "BMP");
    saveNew(sunSample(), media + QStringLiteral("/Sole.jpg"), "JPG");
    saveNew(treeSample(), media + QStringLiteral("/Albero.jpg"), "JPG");
    writeNew(media + QStringLiteral("/Filastrocca.rtf"), RhymeRtf);
    writeNew(media + QStringLiteral("/Auguri.rtf"), GreetingRtf);

    // The settings file last: its presence marks a complete installation.
    writeInstallationSettings(root, s);
    // True only after every step succeeded; a failure throws VbError and returns nothing.
    return true;
}

}  // namespace velpo
