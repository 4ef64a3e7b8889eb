// The bitmap export of "Salva Disegno": the file written into the folder's directory, read back
// and held as a picture, for a drawing of each kind of element.
#include "drawing/AmbienteDisegno.h"
#include "frame/DialogRegistry.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/ElementSamples.h"
#include "support/NameWriter.h"
#include "support/PictureGolden.h"
#include "support/QStringPrinting.h"

#include <QFile>
#include <QImage>

using namespace velpo;

namespace {
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }
}  // namespace

class BitmapExportTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithTheGeneralFolderActive();
        S.OperatingMode = 4;
        S.ScanLatencyMs = 1000;
        // Each time the text writer would open, it answers with the next entry of names, so
        // saveAsNew loads exactly one.
        frameDialogs().showTextWriter = [this] { velpo::test::answerWithNextName(names); };
        openEnvironment();
        ASSERT_TRUE(env());
    }
    // Salva Disegno for a new drawing: S I, the name on the writer, OK to the confirmation.
    void saveAsNew(const QString& name) {
        // Clearing the active name and code marks the drawing as a new one, so the save goes
        // through the path that asks for a name.
        S.DrawingState = 2;
        S.ActiveDrawingName.clear();
        S.ActiveDrawingCode = 0;
        names = {name};
        script().call([] { env()->TastoDisegno_Click(131); }).enter().enter().run();
    }
    QString bitmapOf(const QString& name) const {
        // The file sits in a subfolder named after the active folder, as
        // <DataDrive><BitmapsFolder>/<folder>/<name>.bmp.
        return S.DataDrive + S.BitmapsFolder + "/" + S.ActiveFolderName + "/" + name + ".bmp";
    }
    QStringList names;
};

TEST_F(BitmapExportTest, TheSavedBitmapHeldAsAPictureForEachKindOfElement) {
    const QString sixteen = velpo::test::samples::writeSixteenColours(root() + "/Sedici.bmp");
    for (const QString& state : velpo::test::samples::states()) {
        SCOPED_TRACE(state.toStdString());
        const std::vector<DrawingAction> actions = velpo::test::samples::drawing(state, sixteen);
        // ActionList is read from index 1, so action i goes to slot i + 1, and ActionCount holds
        // the count as i16.
        redim(S.ActionList, actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) S.ActionList[i + 1] = actions[i];
        S.ActionCount = i16(actions.size());
        env()->redrawWholeDrawing();
        const QString name = QStringLiteral("Disegno ") + state;
        saveAsNew(name);
        // A save that succeeded raises no system message, keeps the given name and leaves
        // DrawingState at 1.
        ASSERT_TRUE(systemMessages_.empty());
        ASSERT_EQ(S.ActiveDrawingName, name);
        ASSERT_EQ(S.DrawingState, 1);

        QFile file(bitmapOf(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // Every BMP file starts with the two bytes "BM".
        EXPECT_EQ(file.read(2), "BM");
        file.close();
        QImage saved;
        ASSERT_TRUE(saved.load(file.fileName(), "BMP"));
        // The bitmap has the size of the persistent layer, the committed drawing without the
        // active object over it.
        EXPECT_EQ(saved.size(), env()->canvas()->persistentImage().size());
        EXPECT_TRUE(velpo::test::matchesPicture(saved, QStringLiteral("drawing/bitmap/") + state));
    }
}
