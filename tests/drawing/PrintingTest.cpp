#include "drawing/AmbienteDisegno.h"
#include "drawing/FileCommands.h"
#include "drawing/Printing.h"
#include "drawing/ToolDialogs.h"
#include "frame/Installation.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/PictureSurface.h"
#include "platform/Printer.h"
#include "support/AppFixture.h"
#include "support/ElementSamples.h"
#include "support/Fixtures.h"
#include "support/PdfRaster.h"
#include "support/PictureGolden.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QThread>
#include <QTransform>
#include <QtEndian>
#include <tuple>

using namespace velpo;
using velpo::test::pixelAt;

namespace {
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }
PictureSurface& canvas() { return *env()->canvas(); }
VbColour canvasColour(double x, double y) {
    return pixelAt(canvas().persistentImage(), canvas().pixelColumn(x), canvas().pixelRow(y));
}
int snapshotCount() {
    return S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno >= 1000000").toInt();
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a PDF file holds, read from its uncompressed dictionaries.
struct PdfPage {
    bool isPdf = false;
    int pages = 0;
    double width = 0, height = 0;  // the media box, in points
    QImage picture;                // the one picture on the page, decoded
};

PdfPage readPdf(const QByteArray& pdf) {
    PdfPage p;
    p.isPdf = pdf.startsWith("%PDF-");
    const QString text = QString::fromLatin1(pdf);
    p.pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
    const auto box = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"))
                         .match(text);
    if (box.hasMatch()) {
        p.width = box.captured(1).toDouble();
        p.height = box.captured(2).toDouble();
    }
    const auto image = QRegularExpression(
                           QStringLiteral("/Subtype\\s*/Image\\s*/Width\\s+(\\d+)\\s*/Height\\s+(\\d+)"
                                          "\\s*/BitsPerComponent\\s+8\\s*/ColorSpace\\s*/DeviceRGB[^>]*"
                                          "/Filter\\s*/FlateDecode\\s*>>\\s*stream\\r?\\n"))
                           .match(text);
    if (!image.hasMatch()) return p;
    const int w = image.captured(1).toInt(), h = image.captured(2).toInt();
    const qsizetype start = image.capturedEnd();
    const qsizetype end = pdf.indexOf("endstream", start);
    QByteArray zipped(4, '\0');
    qToBigEndian<quint32>(quint32(w * h * 3), zipped.data());
    zipped += pdf.mid(start, end - start);
    const QByteArray rgb = qUncompress(zipped);
    if (rgb.size() != qsizetype(w) * h * 3) return p;
    p.picture = QImage(reinterpret_cast<const uchar*>(rgb.constData()), w, h, w * 3, QImage::Format_RGB888).copy();
    return p;
}

const QString PrinterTextStart = QStringLiteral("ERRORE! La STAMPA è impossibile per uno dei seguenti problemi:");
constexpr VbColour Grey = 0xC0C0C0;
constexpr VbColour Red = 0x0000FF;
}  // namespace

class PrintingTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Printer::setSystemPrintingEnabled(false);
        install();
        openDatabases();
        S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (7, 'Animali')");
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Animali";
        toolDialogs().chooseDirection = [] {
            S.ChosenDirection = 5;
            return 5;
        };
        registerNewDrawingAndPrintCommands();
    }
    void TearDown() override {
        Printer::setSystemPrintingEnabled(true);
        Printer::setPageHook(nullptr);
        AppFixture::TearDown();
    }
    void open() {
        S.OperatingMode = 3;
        openEnvironment();
        ASSERT_TRUE(env());
    }
    // An empty box with a red flood around it: the inside shows the background colour.
    void boxWithFloodAround() {
        DrawingAction box = velpo::test::twoPoint(KindRectangle, 2000, 2000, 12000, 8000);
        box.FlagPienoVuoto = 1;
        box.SpessLinea = 1;
        DrawingAction fill = velpo::test::shape(KindFill, 1000, 1000, 0, 0);
        fill.FlagPienoVuoto = 2;
        fill.ColZona = Red;
        redim(S.ActionList, 2);
        S.ActionList[1] = box;
        S.ActionList[2] = fill;
        S.ActionCount = 2;
        env()->redrawWholeDrawing();
    }
    // Command 132 with the answers given as keys: Enter on the first highlight, Space to move.
    void print(std::initializer_list<int> keys) {
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(132); });
        for (int k : keys) s.key(k);
        s.run();
    }
    QString pdfPath() const { return root() + "/Stampe/Disegno.pdf"; }

};

TEST_F(PrintingTest, HeaderNamesTheDrawingAndItsFolder) {
    struct Case {
        const char* name;
        const char* header;
    };
    const Case cases[] = {
        {"Casa", "NOME DISEGNO:  « Casa »  #   CARTELLA:  « Animali »."},
        {" Casa  al mare ", "NOME DISEGNO:  «  Casa  al mare  »  #   CARTELLA:  « Animali »."},
        {"", "NOME DISEGNO:  « Non Assegnato »  #   CARTELLA:  « Animali »."},
        {"   ", "NOME DISEGNO:  « Non Assegnato »  #   CARTELLA:  « Animali »."},
    };
    for (const Case& c : cases) EXPECT_EQ(printHeaderLine(QString::fromUtf8(c.name), "Animali"), QString::fromUtf8(c.header));
    EXPECT_EQ(printPdfFilePath(), pdfPath());
}

TEST_F(PrintingTest, NewDrawingAnsweredNoKeepsAllAndSIStartsAnEmptyUnnamedDrawing) {
    open();
    for (int i = 0; i < 2; ++i) {
        env()->TastoDisegno_Click(101);
        env()->TastoDisegno_Click(117);
    }
    ASSERT_EQ(S.UndoCode, 1000002);
    S.ActiveDrawingName = "Casa";
    S.ActiveDrawingCode = 4;
    S.DrawingState = 1;
    env()->drawingNameLabel()->setText("« Casa »");
    const QImage drawn = canvas().persistentImage();
    ASSERT_EQ(canvasColour(7072, 5000), colours::Black);

    script()
        .call([] { env()->TastoDisegno_Click(119); })
        .call([] {
            EXPECT_EQ(S.MessageText, "Iniziare un Nuovo Disegno?");
            EXPECT_EQ(S.MessageKind, 3);
            EXPECT_EQ(S.MessageDefaultButton, 2);
        })
        .enter()  // NO is highlighted first
        .run();
    EXPECT_EQ(S.ActionCount, 2);
    EXPECT_EQ(S.UndoCode, 1000002);
    EXPECT_EQ(snapshotCount(), 2);
    EXPECT_EQ(S.ActiveDrawingName, "Casa");
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(canvas().persistentImage(), drawn);

    script().call([] { env()->TastoDisegno_Click(119); }).space().enter().run();  // S I
    EXPECT_EQ(S.ActionCount, 0);
    EXPECT_EQ(S.UndoCode, 1000000);
    EXPECT_EQ(snapshotCount(), 0);
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_EQ(S.ActiveDrawingCode, 0);
    EXPECT_TRUE(S.ActiveDrawingName.isEmpty());
    EXPECT_TRUE(env()->drawingNameLabel()->text().isEmpty());
    EXPECT_EQ(canvasColour(7072, 5000), Grey);
    // The timeline is empty: undo beeps without opening anything.
    toolDialogs().showUndoTimeline = [] {
        ADD_FAILURE() << "the undo timeline opened";
        return 0;
    };
    const int beeps = beepCount();
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(beepCount(), beeps + 1);
}

// Nuovo Disegno, Leggi Disegno and Salva Disegno wait for the element, the edit or the active
// object in progress: each only beeps, asks nothing and stores nothing.
TEST_F(PrintingTest, NewLoadAndSaveAreRefusedWhileWorkIsInProgress) {
    open();
    boxWithFloodAround();
    const auto stored = [] { return S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni").toInt(); };
    const int storedBefore = stored();
    enum { Element, Edit, Object };
    for (int command : {119, 130, 131}) {
        for (int state : {Element, Edit, Object}) {
            SCOPED_TRACE(testing::Message() << command << " in state " << state);
            S.ElementButton = S.ModifyButton = S.ObjectMode = 0;
            if (state == Element) S.ElementButton = 103;
            if (state == Edit) S.ModifyButton = 113;
            if (state == Object) S.ObjectMode = 1;
            S.MessageText.clear();
            const int beeps = beepCount();
            script().call([command] { env()->TastoDisegno_Click(command); }).run();  // a question left open fails
            EXPECT_EQ(beepCount(), beeps + 1);
            EXPECT_TRUE(S.MessageText.isEmpty());
            EXPECT_EQ(S.ActionCount, 2);
            EXPECT_EQ(stored(), storedBefore);
        }
    }
}

TEST_F(PrintingTest, PrintingWithoutAPrinterWritesOnePdfPageOfTheDrawingOnWhite) {
    open();
    boxWithFloodAround();
    const QImage before = canvas().persistentImage();
    S.ActiveDrawingName = "Casa";
    env()->TastoDisegno_Click(101);  // a line in progress: shown, never printed
    ASSERT_TRUE(canvas().hasTemporary());

    auto s = script();
    s.call([] { env()->TastoDisegno_Click(132); })
        .call([] {
            EXPECT_EQ(S.MessageText, "E' stata richiesta la STAMPA\rdel Disegno Attivo.\rPremere «OK» per Stampare o\r"
                                     "«Annulla» per abbandonare!");
            EXPECT_EQ(S.MessageKind, 2);
        })
        .enter()  // OK
        .call([] {
            EXPECT_EQ(S.MessageText, "Stampare il Colore di Sfondo del Disegno?\rPremere «SI» per Stampare o\r"
                                     "«NO» per Sfondo Bianco!");
            EXPECT_EQ(S.MessageKind, 4);
        })
        .enter()  // NO: a white background
        .run();

    EXPECT_TRUE(systemMessages_.empty());
    EXPECT_EQ(S.ErrorSection, 1590);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
    const PdfPage page = readPdf(readFile(pdfPath()));
    EXPECT_TRUE(page.isPdf);
    EXPECT_EQ(page.pages, 1);
    EXPECT_NEAR(page.width, 842, 1);  // A4 landscape
    EXPECT_NEAR(page.height, 595, 1);
    ASSERT_EQ(page.picture.size(), before.size());
    page.picture.save(QString::fromStdString((velpo::test::outputDir() / "printed-page-picture.png").string()));
    // The page is the drawing replayed on white: the flood evaluated again, no preview line.
    int differing = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const VbColour shown = pixelAt(before, x, y);
            differing += pixelAt(page.picture, x, y) != (shown == Grey ? colours::White : shown);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(pixelAt(page.picture, canvas().pixelColumn(500), canvas().pixelRow(500)), Red);
    // The canvas is back on its own background, with the line in progress over it.
    EXPECT_EQ(canvas().backColour(), Grey);
    EXPECT_EQ(canvas().persistentImage(), before);
    EXPECT_TRUE(canvas().hasTemporary());
    EXPECT_EQ(S.ElementButton, 101);
}

TEST_F(PrintingTest, ThePageHasTheHeaderAboveTheDrawingAtItsOwnSize) {
    open();
    boxWithFloodAround();
    S.ActiveDrawingName = "Casa";
    QImage page;
    Printer::setPageHook([&page](const QImage& p) { page = p; });
    print({Qt::Key_Return, Qt::Key_Return});
    Printer::setPageHook(nullptr);
    ASSERT_FALSE(page.isNull());
    page.save(QString::fromStdString((velpo::test::outputDir() / "printed-page.png").string()));
    // 144 dpi: a twip is a tenth of a pixel. The header's top is at y 40, its left at x 120.
    auto darkIn = [&page](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_EQ(darkIn(QRect(0, 0, page.width(), 40)), 0);
    EXPECT_EQ(darkIn(QRect(0, 40, 120, 40)), 0);
    EXPECT_GT(darkIn(QRect(120, 40, 1400, 30)), 500);
    EXPECT_EQ(darkIn(QRect(120, 70, page.width() - 120, 10)), 0);
    // The picture: 943 x 667 pixels at 15 twips each, from (1200, 800) twips.
    auto pagePixel = [&page](double cx, double cy) {
        return fromArgb32(page.pixel(int(120 + cx / 14144 * 1414.5), int(80 + cy / 10000 * 1000.5)));
    };
    EXPECT_EQ(pagePixel(100, 100), Red);
    EXPECT_EQ(pagePixel(14000, 9900), Red);
    EXPECT_EQ(pagePixel(7072, 5000), colours::White);
    EXPECT_EQ(fromArgb32(page.pixel(118, 500)), colours::White);
    EXPECT_EQ(fromArgb32(page.pixel(1537, 500)), colours::White);
    EXPECT_EQ(fromArgb32(page.pixel(800, 1083)), colours::White);
    EXPECT_FALSE(QFile::exists(pdfPath()));
}

TEST_F(PrintingTest, AnnullaPrintsNothingAndSIPrintsTheCanvasAsItIs) {
    open();
    boxWithFloodAround();
    // A mark on the persistent layer that no replay draws: it tells whether the canvas was
    // redrawn.
    canvas().setPersistent(true);
    canvas().filledBox(6000, 4000, 7000, 5000, colours::Black);
    canvas().setPersistent(false);
    const QImage before = canvas().persistentImage();

    print({Qt::Key_Space, Qt::Key_Return});  // Annulla at the first question
    EXPECT_FALSE(QFile::exists(pdfPath()));
    print({Qt::Key_Return, Qt::Key_Space, Qt::Key_Return});  // Annulla at the second
    EXPECT_FALSE(QFile::exists(pdfPath()));
    EXPECT_EQ(canvas().persistentImage(), before);

    print({Qt::Key_Return, Qt::Key_Space, Qt::Key_Space, Qt::Key_Return});  // S I
    const PdfPage page = readPdf(readFile(pdfPath()));
    EXPECT_EQ(page.pages, 1);
    EXPECT_EQ(page.picture, before.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(canvas().persistentImage(), before);
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(PrintingTest, OnlyTheFirstPaperFormatTurnsThePageToA4Landscape) {
    open();
    boxWithFloodAround();
    struct Case {
        int format;
        bool landscape;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        S.PaperFormat = i16(c.format);
        QImage page;
        Printer::setPageHook([&page](const QImage& p) { page = p; });
        print({Qt::Key_Return, Qt::Key_Return});
        Printer::setPageHook(nullptr);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.width() > page.height(), c.landscape) << page.width() << " x " << page.height();
    }
}

TEST_F(PrintingTest, AnUnwritablePdfIsReportedAsAPrinterErrorAndChangesNothing) {
    // The PDF's folder is a file.
    InstallationSettings settings = readInstallationSettings(root());
    settings.printPdfFile = "/Blocco/Disegno.pdf";
    writeInstallationSettings(root(), settings);
    QFile block(root() + "/Blocco");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();

    open();
    boxWithFloodAround();
    const QImage before = canvas().persistentImage();
    print({Qt::Key_Return, Qt::Key_Return});

    ASSERT_EQ(systemMessages_.size(), 1u);
    const QString text = systemMessages_[0].text;
    EXPECT_TRUE(text.startsWith(PrinterTextStart)) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r(Errore: 482/1500)")) << text.toStdString();
    EXPECT_EQ(canvas().persistentImage(), before);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
    EXPECT_EQ(S.ActionCount, 2);
    EXPECT_FALSE(QFile::exists(root() + "/Blocco/Disegno.pdf"));
}

TEST_F(PrintingTest, AFailureWhileTheDrawingIsOnWhiteLeavesTheCanvasOnItsBackgroundAndTheOldPdf) {
    QDir().mkpath(root() + "/Stampe");
    QFile old(pdfPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the last page printed");
    old.close();

    open();
    boxWithFloodAround();
    // A text whose size no surface takes stops every replay at it.
    DrawingAction text = velpo::test::twoPoint(KindText, 3000, 3000, 4000, 4000);
    text.Testo = "Ciao";
    text.NomeFont = "Arial";
    text.SizeFont = 3000;
    redimPreserve(S.ActionList, 3);
    S.ActionList[3] = text;
    S.ActionCount = 3;
    print({Qt::Key_Return, Qt::Key_Return});

    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 380/1500")) << systemMessages_[0].text.toStdString();
    EXPECT_EQ(canvas().backColour(), Grey);
    EXPECT_EQ(canvasColour(7072, 5000), Grey);  // inside the box: the background, not white
    EXPECT_EQ(canvasColour(500, 500), Red);
    EXPECT_EQ(readFile(pdfPath()), QByteArray("the last page printed"));
    EXPECT_EQ(mousePointer(), MousePointer::Default);
}

TEST_F(PrintingTest, AnAbandonedDocumentKeepsTheOldFile) {
    const QString path = root() + "/Stampe/Prova.pdf";
    {
        Printer p(path);
        EXPECT_TRUE(p.toPdf());
        p.print(" ");
        p.endDoc();
    }
    const QByteArray first = readFile(path);
    ASSERT_TRUE(first.startsWith("%PDF-"));
    {
        Printer p(path);
        p.setPaperSize(paper::A4);
        p.setOrientation(orientation::Landscape);
        p.print("una pagina mai finita");
    }
    EXPECT_EQ(readFile(path), first);
    Printer p(path);
    try {
        p.setPaperSize(8);
        ADD_FAILURE() << "a paper that is not A4 was taken";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 483);
    }
}

// Printing onto a full disk: the PDF's folder is a small file system of its own, filled to the
// brim (see support/SmallDisk.h; run by velpo_disk_full_printing_tests, ctest -R DiskFull).
class DiskFullPrinting : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        if (!velpo::test::SmallDisks::available()) GTEST_SKIP() << velpo::test::SmallDisks::unavailableReason();
    }
    void TearDown() override {
        PrintingTest::TearDown();
        disks_.unmountAll();
    }
    // A drawing whose page is many times the size of an empty one's: lines of many colours
    // over the box and its flood.
    void busyDrawing() {
        boxWithFloodAround();
        const int n = 200;
        redimPreserve(S.ActionList, std::size_t(2 + n));
        for (int i = 1; i <= n; ++i) {
            DrawingAction line = velpo::test::twoPoint(KindLine, 70 * i, 0, 14144 - 70 * i, 10000);
            line.ColLinea = (i * 0x0F1D2B) & 0xFFFFFF;
            line.SpessLinea = 1 + i % 3;
            S.ActionList[std::size_t(2 + i)] = line;
        }
        S.ActionCount = i16(2 + n);
        env()->redrawWholeDrawing();
    }
    void emptyDrawing() {
        redim(S.ActionList, 0);
        S.ActionCount = 0;
        env()->redrawWholeDrawing();
    }
    // The files in the PDF's folder, apart from those that fill it.
    QStringList pdfFolder() const {
        return QDir(root() + "/Stampe")
            .entryList(QDir::Files | QDir::Hidden, QDir::Name)
            .filter(QRegularExpression("^(?!Riempitivo$|Segnaposto\\d+$)"));
    }
    velpo::test::SmallDisks disks_{root()};
};

TEST_F(DiskFullPrinting, APageOnAFullDiskIsReportedAsDiskFullAndTheOldPdfStays) {
    ASSERT_NO_FATAL_FAILURE(disks_.mount("/Stampe", "size=2m,nr_inodes=64"));
    open();
    S.ActiveDrawingName = "Casa";
    print({Qt::Key_Return, Qt::Key_Return});
    ASSERT_TRUE(systemMessages_.empty());
    const QByteArray first = readFile(pdfPath());
    ASSERT_EQ(readPdf(first).pages, 1);

    S.ActiveDrawingName = "Prato";
    // A small page waits whole in the file's buffer until the file is committed; a larger one
    // meets the full disk while it is being written.
    struct Case {
        const char* what;
        bool busy;         // the busy drawing, else an empty one
        bool noFileSlots;  // full of files rather than of data
    };
    const Case cases[] = {
        {"an empty drawing, no room for its page", false, false},
        {"a busy drawing, no room for its page", true, false},
        {"no room for another file", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.busy ? busyDrawing() : emptyDrawing();
        const QImage before = canvas().persistentImage();
        ASSERT_NO_FATAL_FAILURE(c.noFileSlots ? disks_.takeEveryInode("/Stampe") : disks_.fillUp("/Stampe"));
        print({Qt::Key_Return, Qt::Key_Return});
        velpo::test::expectDiskFullReport(systemMessages_, 1500);
        EXPECT_EQ(readFile(pdfPath()), first);
        EXPECT_EQ(pdfFolder(), QStringList{"Disegno.pdf"});  // no half-written page beside it
        EXPECT_EQ(canvas().persistentImage(), before);
        EXPECT_EQ(mousePointer(), MousePointer::Default);
        ASSERT_NO_FATAL_FAILURE(disks_.emptyOut("/Stampe"));
    }

    // With room made, the busy drawing's page replaces the old one.
    print({Qt::Key_Return, Qt::Key_Return});
    EXPECT_TRUE(systemMessages_.empty());
    const QByteArray second = readFile(pdfPath());
    EXPECT_GT(second.size(), 4 * first.size());  // the larger page the cases count on
    const PdfPage page = readPdf(second);
    EXPECT_EQ(page.pages, 1);
    EXPECT_EQ(page.picture.size(), canvas().persistentImage().size());
    EXPECT_EQ(pdfFolder(), QStringList{"Disegno.pdf"});
}

// The page the printer is given, rasterised: the header (its text, face, size and place) and the
// drawing below it, for each kind of element, on white (NO) and on the background colour (S I).
TEST_F(PrintingTest, ThePrintedPageHeldAsAPictureForEachKindOfElement) {
    open();
    const QString sixteen = velpo::test::samples::writeSixteenColours(root() + "/Sedici.bmp");
    struct Case {
        const char* state;  // the sample drawing printed, and the page's picture
        const char* name;   // the drawing's name in the header
        bool background;    // S I: the background colour printed too
        bool inProgress;    // a line in progress on the canvas, never printed
    };
    const Case cases[] = {
        {"empty", "", false, false},  // no name: « Non Assegnato »
        {"empty", "Vuoto", true, false},
        {"line", "Linee", false, false},
        {"line", "Linee", false, true},  // the same page as without the line in progress
        {"arc", "Arco", false, false},
        {"rectangle", "Rettangoli", false, false},
        {"ellipse", "Ellissi", false, false},
        {"fill", "Zone", false, false},
        {"text", "Testo", false, false},
        {"picture", "Immagine", false, false},
        {"all", "Tutto  insieme", false, false},
        {"all", "Tutto", true, false},
        {"all", "Tutto", true, true},  // S I leaves the canvas as it is: the line is on it still
    };
    for (const Case& c : cases) {
        const QString picture = QLatin1String(c.state) + (c.background ? QStringLiteral("-background") : QString());
        SCOPED_TRACE(picture.toStdString() + (c.inProgress ? " with a line in progress" : ""));
        const std::vector<DrawingAction> actions = velpo::test::samples::drawing(QLatin1String(c.state), sixteen);
        redim(S.ActionList, actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) S.ActionList[i + 1] = actions[i];
        S.ActionCount = i16(actions.size());
        env()->redrawWholeDrawing();
        if (c.inProgress) {
            env()->TastoDisegno_Click(101);
            ASSERT_TRUE(canvas().hasTemporary());
        }
        S.ActiveDrawingName = QString::fromUtf8(c.name);
        QFile::remove(pdfPath());
        if (c.background)
            print({Qt::Key_Return, Qt::Key_Space, Qt::Key_Space, Qt::Key_Return});
        else
            print({Qt::Key_Return, Qt::Key_Return});
        if (c.inProgress) env()->TastoDisegno_Click(118);  // the line dropped
        ASSERT_TRUE(systemMessages_.empty());
        QString failure;
        const QImage page = velpo::test::rasterisePdfPage(pdfPath(), velpo::test::PrintedPageDpi, &failure);
        ASSERT_FALSE(page.isNull()) << failure.toStdString();
        EXPECT_TRUE(velpo::test::matchesPicture(page, QStringLiteral("drawing/print/") + picture));
    }
}

// Printing through a print queue: a CUPS of the test's own whose only printer, the default one, is
// a CUPS-PDF queue that writes each job as a PDF file into a folder of the run
// (tests/cups/with-cups.sh; run by velpo_cups_printing_tests, ctest -R CupsPrinting).
class CupsPrinting : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            GTEST_SKIP() << "no CUPS of the test's own (CUPS_SERVER not set): this suite runs only through "
                            "velpo_cups_printing_tests (ctest -R CupsPrinting)";
        queue_ = qEnvironmentVariable("VELPO_CUPS_QUEUE");
        jobs_ = qEnvironmentVariable("VELPO_CUPS_OUTPUT");
        ASSERT_FALSE(queue_.isEmpty() || jobs_.isEmpty()) << "VELPO_CUPS_QUEUE and VELPO_CUPS_OUTPUT come with CUPS_SERVER";
        Printer::setSystemPrintingEnabled(true);
    }
    // What a command prints, or a test failure.
    static QString run(const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(-1);
        EXPECT_TRUE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    QStringList jobFiles() const { return QDir(jobs_).entryList({"*.pdf"}, QDir::Files); }
    // Waits until the queue holds no job (the job that the print left there has finished, or
    // failed) and gives the PDF file that the queue wrote, or an empty text when there is no
    // one file; a queue still busy after a minute gives an empty text too.
    QString waitForJobFile() const {
        const QDeadlineTimer deadline(60000);
        while (!run("lpstat", {"-o", queue_}).trimmed().isEmpty()) {
            if (deadline.hasExpired()) return {};
            QThread::msleep(100);
        }
        const QStringList files = jobFiles();
        return files.size() == 1 ? jobs_ + "/" + files[0] : QString();
    }
    // The box of what is printed in the header's band (the first rows with ink from the top) and
    // the box of what is printed below it.
    struct Ink {
        QRect header, drawing;
    };
    static Ink inkOf(const QImage& page) {
        Ink ink;
        bool headerDone = false;
        for (int y = 0; y < page.height(); ++y) {
            QRect row;
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 250) row |= QRect(x, y, 1, 1);
            if (!headerDone && row.isEmpty() && !ink.header.isEmpty()) headerDone = true;
            (headerDone ? ink.drawing : ink.header) |= row;
        }
        return ink;
    }
    QString queue_;
    QString jobs_;  // where the queue writes the PDF of each job
};

// Answered NO and S I, the page that the default printer gets: one A4 page, which CUPS turns to
// portrait with the landscape page on it turned a quarter, counterclockwise; turned back, it shows
// the header and the drawing at their places in the printable area, as on the PDF file's page.
TEST_F(CupsPrinting, TheDefaultPrinterGetsTheA4LandscapePageTurnedOnPortrait) {
    ASSERT_EQ(Printer::systemPrinterName(), queue_);
    // The printable area starts at the printer's own margins, and not at the PDF file's.
    QPrinter printer(QPrinterInfo::printerInfo(queue_));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    const QPointF printable = printer.pageLayout().paintRect(QPageLayout::Point).topLeft();
    const double pdfMargin = 6.35 / 25.4 * 72;
    const QPointF shift = (QPointF(pdfMargin, pdfMargin) - printable) * velpo::test::PrintedPageDpi / 72.0;

    open();
    const QString sixteen = velpo::test::samples::writeSixteenColours(root() + "/Sedici.bmp");
    const std::vector<DrawingAction> actions = velpo::test::samples::drawing("all", sixteen);
    redim(S.ActionList, actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) S.ActionList[i + 1] = actions[i];
    S.ActionCount = i16(actions.size());
    env()->redrawWholeDrawing();
    struct Case {
        const char* picture;  // the page's picture, the same name as the PDF file's
        const char* name;     // the drawing's name in the header
        bool background;      // S I: the background colour printed too
    };
    const Case cases[] = {{"all", "Tutto  insieme", false}, {"all-background", "Tutto", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        S.ActiveDrawingName = QString::fromUtf8(c.name);
        const auto printAnswering = [this, &c] {
            if (c.background)
                print({Qt::Key_Return, Qt::Key_Space, Qt::Key_Space, Qt::Key_Return});
            else
                print({Qt::Key_Return, Qt::Key_Return});
        };
        for (const QString& f : jobFiles()) QFile::remove(jobs_ + "/" + f);
        printAnswering();
        ASSERT_TRUE(systemMessages_.empty()) << systemMessages_[0].text.toStdString();
        EXPECT_FALSE(QFile::exists(pdfPath()));  // the printer's, not the PDF file's
        const QString job = waitForJobFile();
        ASSERT_FALSE(job.isEmpty()) << "the queue " << queue_.toStdString() << " wrote no PDF file in " << jobs_.toStdString()
                                    << " within a minute: " << run("lpstat", {"-l", "-p", queue_}).toStdString()
                                    << "(the runner keeps the logs)";

        const QString info = run("pdfinfo", {job});
        EXPECT_TRUE(info.contains(QRegularExpression("\nPages: +1\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("\nPage size: +595 x 842 pts \\(A4\\)\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("\nPage rot: +0\n"))) << info.toStdString();
        QString failure;
        const QImage portrait = velpo::test::rasterisePdfPage(job, velpo::test::PrintedPageDpi, &failure);
        ASSERT_FALSE(portrait.isNull()) << failure.toStdString();
        EXPECT_EQ(portrait.size(), QSize(794, 1123));
        const QImage page = portrait.transformed(QTransform().rotate(90));
        EXPECT_TRUE(velpo::test::matchesPicture(page, QStringLiteral("drawing/print/cups/") + c.picture));

        // The same page into the PDF file, as a machine without a printer prints it.
        Printer::setSystemPrintingEnabled(false);
        printAnswering();
        Printer::setSystemPrintingEnabled(true);
        ASSERT_TRUE(systemMessages_.empty()) << systemMessages_[0].text.toStdString();
        const QImage pdfPage = velpo::test::rasterisePdfPage(pdfPath(), velpo::test::PrintedPageDpi, &failure);
        ASSERT_FALSE(pdfPage.isNull()) << failure.toStdString();
        EXPECT_TRUE(velpo::test::matchesPicture(pdfPage, QStringLiteral("drawing/print/") + c.picture));
        QFile::remove(pdfPath());
        const Ink printed = inkOf(page), filed = inkOf(pdfPage);
        ASSERT_FALSE(printed.header.isEmpty() || printed.drawing.isEmpty());
        for (const auto& [what, a, b] : {std::tuple{"header", printed.header, filed.header},
                                         std::tuple{"drawing", printed.drawing, filed.drawing}}) {
            SCOPED_TRACE(what);
            EXPECT_NEAR(a.left(), b.left() - shift.x(), 1);
            EXPECT_NEAR(a.top(), b.top() - shift.y(), 1);
            EXPECT_NEAR(a.width(), b.width(), 1);
            EXPECT_NEAR(a.height(), b.height(), 1);
        }
    }
}
