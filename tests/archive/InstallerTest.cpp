// What an installation leaves, entry by entry: its folders and files, the active-folder file,
// the samples (pictures and rich texts), the information document, the databases' first rows,
// and what it does where something is already there or the root cannot be made.
#include "archive/Installer.h"
#include "frame/Installation.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/RtfReader.h"
#include "support/TempRoot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using namespace velpo;

namespace {

// Gives "(manca)" for a file that cannot be opened, so a missing file never equals an expected
// empty content.
QByteArray content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(manca)");
}

// Every entry, hidden and system ones too, without . and ..; sorted so that the order the file
// system lists them in does not matter.
QStringList entries(const QString& dir) {
    QStringList l = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    l.sort();
    return l;
}

// The picture's pixels, as a digest.
QByteArray pixelDigest(const QImage& image) {
    // Converting to RGB32 makes every source format hash as 4 bytes a pixel.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int y = 0; y < rgb.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4));
    return h.result().toHex();
}

bool near(QColor a, QColor b) {
    // Each channel may differ by up to 12, since the JPEG samples are not read back exactly;
    // (135,206,250) against (140,200,255) passes with 5, 6 and 5; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 && std::abs(a.blue() - b.blue()) <= 12;
}

// Each test gets its own temporary directory and a root inside it that does not exist yet, so
// installVelpo has to make it.
class InstallerTest : public ::testing::Test {
protected:
    test::TempDir dir;
    QString root = dir.qpath() + "/velpo";
};

}  // namespace

TEST_F(InstallerTest, EveryFolderAndFileItMakes) {
    // installVelpo returns true when it installs; a second run over a complete root returns false
    // (see the last-but-one test).
    ASSERT_TRUE(installVelpo(root));
    // Exact, sorted listings: an extra or missing entry fails as surely as a wrong name.
    EXPECT_EQ(entries(root), (QStringList{"Bitmaps", "Dati", "Sistema", "Stato"}));
    EXPECT_EQ(entries(root + "/Sistema"), (QStringList{"Configurazione.vdb", "Impostazioni.ini", "Informazioni.rtf"}));
    EXPECT_EQ(entries(root + "/Stato"), (QStringList{"CartellaVelpo.Crt"}));
    EXPECT_EQ(entries(root + "/Dati"), (QStringList{"Disegni.vdb", "Oggetti.vdb"}));
    EXPECT_EQ(entries(root + "/Bitmaps"), (QStringList{"\u00B7Disegni Generale", "\u00B7Media"}));
    EXPECT_EQ(entries(root + "/Bitmaps/\u00B7Disegni Generale"), QStringList());
    EXPECT_EQ(entries(root + "/Bitmaps/\u00B7Media"),
              (QStringList{"Albero.jpg", "Auguri.rtf", "Casa.bmp", "Filastrocca.rtf", "Sole.jpg"}));

    // The system drawing folder is the active one.
    EXPECT_EQ(content(root + "/Stato/CartellaVelpo.Crt"), QByteArray(" 1 \r\n"));

    // The settings: the installation's names and a new password.
    const InstallationSettings s = readInstallationSettings(root);
    // A default-constructed settings object gives the values the installer is expected to leave as
    // they are: support email, phone and PDF file.
    const InstallationSettings defaults;
    EXPECT_EQ(s.stateFolder, "/Stato");
    EXPECT_EQ(s.bitmapsFolder, "/Bitmaps");
    EXPECT_EQ(s.mediaName, "Media");
    EXPECT_EQ(s.dataFolder, "/Dati");
    EXPECT_EQ(s.configDatabaseFile, "Configurazione.vdb");
    EXPECT_EQ(s.drawingsDatabaseFile, "Disegni.vdb");
    EXPECT_EQ(s.objectsDatabaseFile, "Oggetti.vdb");
    EXPECT_EQ(s.drawingFoldersTable, "CartelleDisegni");
    EXPECT_EQ(s.drawingsTable, "Disegni");
    EXPECT_EQ(s.drawingActionsTable, "AzioniDisegni");
    EXPECT_EQ(s.objectFoldersTable, "CartelleOggetti");
    EXPECT_EQ(s.objectsTable, "Oggetti");
    EXPECT_EQ(s.objectActionsTable, "AzioniOggetti");
    EXPECT_EQ(s.informationDocument, "Informazioni.rtf");
    EXPECT_EQ(s.supportEmail, defaults.supportEmail);
    EXPECT_EQ(s.supportPhone, defaults.supportPhone);
    EXPECT_EQ(s.printPdfFile, defaults.printPdfFile);
    // Only the length of the generated password is fixed, not its characters.
    EXPECT_EQ(s.password.size(), 13);

    // The databases, each with its first rows, every column.
    struct Db {
        const char* file;
        const char* query;
        std::vector<QVariantList> rows;
    };
    // Each query's whole result is compared, every column of every row; the sqlite_master counts
    // mean no table beyond these is made: one entry in the configuration database, three tables in
    // each data database.
    const Db dbs[] = {
        {"/Sistema/Configurazione.vdb", "SELECT * FROM ConfigurazioniGenerali", {{1, 1, 2, 1, 1500}}},
        {"/Dati/Disegni.vdb", "SELECT * FROM CartelleDisegni", {{1, "\u00B7Disegni Generale"}}},
        {"/Dati/Disegni.vdb", "SELECT count(*) FROM Disegni", {{0}}},
        {"/Dati/Disegni.vdb", "SELECT count(*) FROM AzioniDisegni", {{0}}},
        {"/Dati/Oggetti.vdb", "SELECT * FROM CartelleOggetti", {{1, "\u00B7Oggetti Generale"}}},
        {"/Dati/Oggetti.vdb", "SELECT count(*) FROM Oggetti", {{0}}},
        {"/Dati/Oggetti.vdb", "SELECT count(*) FROM AzioniOggetti", {{0}}},
        {"/Sistema/Configurazione.vdb", "SELECT count(*) FROM sqlite_master", {{1}}},
        {"/Dati/Disegni.vdb", "SELECT count(*) FROM sqlite_master WHERE type = 'table'", {{3}}},
        {"/Dati/Oggetti.vdb", "SELECT count(*) FROM sqlite_master WHERE type = 'table'", {{3}}},
    };
    for (const Db& d : dbs) {
        SCOPED_TRACE(d.query);
        // Opening needs the password read from the installation's settings.
        auto db = Database::open(root + d.file, s.password);
        EXPECT_EQ(db->query(QString::fromUtf8(d.query)).rows, d.rows);
    }
}

TEST_F(InstallerTest, TheSamplesAreTheirPicturesAndTexts) {
    ASSERT_TRUE(installVelpo(root));
    const QString media = root + "/Bitmaps/\u00B7Media";
    struct Picture {
        const char* file;
        QByteArray head;  // the file's first bytes: its format
        QSize size;
        std::vector<std::pair<QPoint, QColor>> samples;
    };
    // Sample points lie inside flat areas of each picture, plus one on the wall's black outline,
    // and are checked with near.
    const Picture pictures[] = {
        {"/Casa.bmp", "BM", QSize(320, 240),
         {{{5, 5}, QColor(135, 206, 250)},   // sky
          {{5, 230}, QColor(60, 170, 60)},   // grass
          {{150, 100}, QColor(200, 40, 40)},  // roof
          {{100, 190}, QColor(230, 190, 120)},  // wall
          {{160, 190}, QColor(120, 70, 30)},  // door
          {{118, 143}, QColor(170, 220, 255)},  // left window
          {{200, 143}, QColor(170, 220, 255)},  // right window
          {{90, 150}, QColor(0, 0, 0)}}},  // the wall's outline
        {"/Sole.jpg", QByteArray("\xFF\xD8\xFF", 3), QSize(300, 300),
         {{{5, 5}, QColor(90, 160, 240)}, {{150, 150}, QColor(255, 220, 0)}, {{150, 252}, QColor(255, 200, 0)}}},
        {"/Albero.jpg", QByteArray("\xFF\xD8\xFF", 3), QSize(240, 320),
         {{{5, 5}, QColor(250, 250, 235)}, {{120, 260}, QColor(120, 72, 30)}, {{120, 90}, QColor(40, 150, 50)},
          {{80, 120}, QColor(220, 30, 30)}, {{150, 100}, QColor(220, 30, 30)}}},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.file);
        // The format is checked by the file's first bytes, since QImage would read the picture by
        // its content whatever the extension.
        EXPECT_TRUE(content(media + p.file).startsWith(p.head));
        const QImage image(media + p.file);
        // ASSERT stops the case on a wrong size before it samples points that could fall outside
        // the picture.
        ASSERT_EQ(image.size(), p.size);
        for (const auto& [at, colour] : p.samples)
            EXPECT_TRUE(near(image.pixelColor(at), colour)) << at.x() << "," << at.y() << " "
                                                            << image.pixelColor(at).name().toStdString();
    }
    // The house is stored without loss: every pixel.
    EXPECT_EQ(pixelDigest(QImage(media + "/Casa.bmp")), QByteArray("6e8ec3df2a339b6ad852fd4bd0bfae5e44461483"));
    // The two photographs, as this build's encoder writes them at quality 90 and reads them back.
    EXPECT_EQ(pixelDigest(QImage(media + "/Sole.jpg")), QByteArray("be4b56f524242d14a58a2e1abca3cbda41049f02"));
    EXPECT_EQ(pixelDigest(QImage(media + "/Albero.jpg")), QByteArray("78e7f8f0bfe88684df73277ec9d585bd83a165ff"));

    // The rich texts are compared byte for byte; accented letters are written as \'ec escapes of
    // code page 1252.
    EXPECT_EQ(content(media + "/Filastrocca.rtf"),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
                         "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
                         "\\pard\\qc\\f1\\fs32\\b\\cf1 La casetta\\b0\\cf0\\par"
                         "\\pard\\f0\\fs28 C'era una casetta\\line piccola cos\\'ec,\\line con tante finestrelle\\line e un "
                         "prato l\\'ec.\\par}"));
    EXPECT_EQ(content(media + "/Auguri.rtf"),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green120\\blue0;}"
                         "\\pard\\qc\\f0\\fs36\\b\\cf2 Tanti auguri!\\b0\\par"
                         "\\fs28\\cf0 Un disegno fatto da me,\\line con tanto affetto, per te.\\par}"));
    const QChar CR(13);
    // rtfToPlainText turns each \par and \line into a CR, so the closing \par gives the final CR.
    EXPECT_EQ(rtfToPlainText(content(media + "/Filastrocca.rtf")),
              QString("La casetta") + CR + "C'era una casetta" + CR + "piccola così," + CR + "con tante finestrelle" + CR +
                  "e un prato lì." + CR);
    EXPECT_EQ(rtfToPlainText(content(media + "/Auguri.rtf")),
              QString("Tanti auguri!") + CR + "Un disegno fatto da me," + CR + "con tanto affetto, per te." + CR);
}

TEST_F(InstallerTest, TheInformationDocumentWordForWord) {
    ASSERT_TRUE(installVelpo(root));
    // The installed file is exactly the text informationDocumentRtf() returns.
    EXPECT_EQ(content(root + "/Sistema/Informazioni.rtf"), informationDocumentRtf());
    const QChar CR(13);
    RtfReadResult result;
    const QString text = rtfToPlainText(informationDocumentRtf(), &result);
    // complete says the reader went through the whole document, so the text below is all of it.
    EXPECT_TRUE(result.complete);
    const QString tab(QChar(9));
    // Paragraphs joined by CR: each empty string is an empty paragraph, the last one gives the
    // trailing CR, and the four mode lines begin with a tab.
    EXPECT_EQ(text,
              QStringList({"VELPO – disegnare con uno o due sensori", "",
                           "VELPO è un programma di disegno pensato per chi usa il computer con uno o due sensori (i tasti "
                           "Invio e Spazio) oppure con cinque tasti (le quattro frecce e Invio). Non serve il mouse.",
                           "", "Come si usa",
                           "Una cornice colorata passa da un tasto all'altro con il ritmo scelto nelle Configurazioni: "
                           "quando la cornice è sul tasto voluto, si preme il sensore di scelta.",
                           "", "I modi di funzionamento",
                           tab + "1 – scansione automatica con un sensore: la cornice si muove da sola, il sensore sceglie.",
                           tab + "2 – scansione automatica con due sensori: un sensore sceglie, l'altro inverte il verso "
                                 "(oppure ferma e inverte).",
                           tab + "3 – scansione manuale con due sensori: un sensore fa avanzare la cornice, l'altro sceglie.",
                           tab + "4 – quattro frecce e Invio: le frecce muovono la cornice, Invio sceglie.", "",
                           "Tasti rapidi",
                           "F6, F7, F11 e F12 scelgono i modi 1, 2, 3 e 4. F4 e F5 scambiano il sensore di scelta (Invio o "
                           "Spazio) nei modi 2 e 3. F8 e F9 scelgono, nel modo 2, l'inversione semplice o con pausa.",
                           "", "Disegnare",
                           "Nel Menù Generale si sceglie prima una Cartella, poi Disegno. Linee, archi, rettangoli, ellissi, "
                           "colori, testi e immagini si posizionano con la scansione delle direzioni; ogni modifica fissata "
                           "si può annullare.",
                           "", "Premere Invio oppure Chiudi per tornare al Menù Generale.", ""})
                  .join(CR));
    // Its rich text whole, faces, sizes and colours included.
    EXPECT_EQ(QCryptographicHash::hash(informationDocumentRtf(), QCryptographicHash::Sha1).toHex(), QByteArray("abb3889fa60f38118c549ecf9b60a4858d9483d2"));
}

TEST_F(InstallerTest, WhatIsThereAlreadyIsKept) {
    // Files of an earlier, unfinished installation stay as they are.
    ASSERT_TRUE(QDir().mkpath(root + "/Stato"));
    ASSERT_TRUE(QDir().mkpath(root + "/Bitmaps/\u00B7Media"));
    ASSERT_TRUE(QDir().mkpath(root + "/Sistema"));
    const std::pair<const char*, QByteArray> kept[] = {
        {"/Stato/CartellaVelpo.Crt", " 7 \r\n"},
        {"/Sistema/Informazioni.rtf", "mio"},
        {"/Bitmaps/\u00B7Media/Casa.bmp", "mia casa"},
        {"/Bitmaps/\u00B7Media/Sole.jpg", "mio sole"},
        {"/Bitmaps/\u00B7Media/Albero.jpg", "mio albero"},
        {"/Bitmaps/\u00B7Media/Filastrocca.rtf", "mia"},
        {"/Bitmaps/\u00B7Media/Auguri.rtf", "miei"},
    };
    for (const auto& [file, data] : kept) {
        QFile f(root + QString::fromUtf8(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Still true, because the databases, settings and sample folder it lacks are made around the
    // kept files.
    ASSERT_TRUE(installVelpo(root));
    for (const auto& [file, data] : kept) EXPECT_EQ(content(root + QString::fromUtf8(file)), data) << file;
    EXPECT_TRUE(QFile::exists(settingsFilePath(root)));
}

TEST_F(InstallerTest, ADatabaseAlreadyThereStopsTheInstallationBeforeAnyIsMade) {
    // Each database in turn is the one already there, and none of the others may be made.
    for (const char* existing : {"/Sistema/Configurazione.vdb", "/Dati/Disegni.vdb", "/Dati/Oggetti.vdb"}) {
        SCOPED_TRACE(existing);
        // The root is cleared every time, so nothing the earlier case left counts.
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root + "/Sistema"));
        ASSERT_TRUE(QDir().mkpath(root + "/Dati"));
        const QString path = root + QString::fromUtf8(existing);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio");
        f.close();
        try {
            // The call must throw VbError; if it returns instead, ADD_FAILURE records it.
            installVelpo(root);
            ADD_FAILURE() << "no failure";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), dberr::FileAlreadyExists);
            EXPECT_EQ(e.description(), "Esiste gi\u00E0 un database che l'installazione non sovrascrive: " + path);
        }
        // The old file keeps its bytes: it is neither overwritten nor deleted.
        EXPECT_EQ(content(path), QByteArray("vecchio"));
        for (const char* other : {"/Sistema/Configurazione.vdb", "/Dati/Disegni.vdb", "/Dati/Oggetti.vdb"})
            if (QByteArray(other) != existing) {
                EXPECT_FALSE(QFile::exists(root + other)) << other;
            }
        // Neither the settings nor the active-folder file is written once a database is found.
        EXPECT_FALSE(QFile::exists(settingsFilePath(root)));
        EXPECT_FALSE(QFile::exists(root + "/Stato/CartellaVelpo.Crt"));
    }
}

// A plain file stands where the root's parent directory should be, so no folder under it can be
// made.
TEST_F(InstallerTest, ARootThatCannotBeMadeIsReported) {
    QFile f(dir.qpath() + "/unfile");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString blocked = dir.qpath() + "/unfile/velpo";
    try {
        installVelpo(blocked);
        ADD_FAILURE() << "no failure";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), err::PathNotFound);
        // The error names the first folder it tries to make, Sistema.
        EXPECT_EQ(e.description(), "Impossibile creare la cartella " + blocked + "/Sistema");
    }
}

TEST_F(InstallerTest, CreatesACompleteRootAndNeverTouchesAnExistingOne) {
    // Its own directory and root, hiding the fixture's.
    test::TempDir dir;
    const QString root = dir.qpath() + "/velpo";
    ASSERT_TRUE(installVelpo(root));
    const InstallationSettings s = readInstallationSettings(root);
    EXPECT_EQ(s.password.size(), 13);
    // No group or other read bit is set on the settings file, which holds the password.
    EXPECT_EQ(QFileInfo(settingsFilePath(root)).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    for (const QString& p : {QString("/Sistema/Configurazione.vdb"), QString("/Dati/Disegni.vdb"), QString("/Dati/Oggetti.vdb"),
                             QString("/Sistema/Informazioni.rtf"), QString("/Stato/CartellaVelpo.Crt"),
                             QString("/Bitmaps/·Media/Casa.bmp"), QString("/Bitmaps/·Media/Sole.jpg"),
                             QString("/Bitmaps/·Media/Filastrocca.rtf")})
        EXPECT_TRUE(QFile::exists(root + p)) << p.toStdString();
    EXPECT_TRUE(QDir(root + "/Bitmaps/·Disegni Generale").exists());
    // The databases open with the generated password only.
    auto db = Database::open(root + "/Dati/Disegni.vdb", s.password);
    EXPECT_EQ(db->scalar("SELECT NomeCartella FROM CartelleDisegni WHERE CodiceCartella = 1").toString(), "·Disegni Generale");
    // Any other password is refused with VbError.
    EXPECT_THROW(Database::open(root + "/Dati/Disegni.vdb", "altro"), VbError);

    // A second installation changes nothing, not even the password.
    EXPECT_FALSE(installVelpo(root));
    EXPECT_EQ(readInstallationSettings(root).password, s.password);
}

TEST_F(InstallerTest, InformationDocumentReadsAsItsText) {
    RtfReadResult result;
    const QString text = rtfToPlainText(informationDocumentRtf(), &result);
    EXPECT_TRUE(result.complete) << result.error.toStdString();
    const QChar CR(13);
    // The heading and its paragraph are separated by a single CR.
    EXPECT_TRUE(text.contains(QString("Come si usa") + CR + "Una cornice"));
    EXPECT_TRUE(text.contains("Nel Menù Generale"));
    EXPECT_TRUE(text.contains("VELPO – disegnare"));
}
