#include "archive/Installer.h"
#include "frame/Installation.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/RtfReader.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace velpo;

TEST(Installer, CreatesACompleteRootAndNeverTouchesAnExistingOne) {
    test::TempDir dir;
    const QString root = dir.qpath() + "/velpo";
    ASSERT_TRUE(installVelpo(root));
    const InstallationSettings s = readInstallationSettings(root);
    EXPECT_EQ(s.password.size(), 13);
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
    EXPECT_THROW(Database::open(root + "/Dati/Disegni.vdb", "altro"), VbError);

    // A second installation changes nothing, not even the password.
    EXPECT_FALSE(installVelpo(root));
    EXPECT_EQ(readInstallationSettings(root).password, s.password);
}

TEST(Installer, InformationDocumentReadsAsItsText) {
    RtfReadResult result;
    const QString text = rtfToPlainText(informationDocumentRtf(), &result);
    EXPECT_TRUE(result.complete) << result.error.toStdString();
    const QChar CR(13);
    EXPECT_TRUE(text.contains(QString("Come si usa") + CR + "Una cornice"));
    EXPECT_TRUE(text.contains("Nel Menù Generale"));
    EXPECT_TRUE(text.contains("VELPO – disegnare"));
}
