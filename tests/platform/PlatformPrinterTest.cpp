// The printer worked the classic way: page set-up and its refusals with their numbers and texts,
// text at the current position, pictures at their own size, the page handed on at the end, and
// the PDF file that replaces the old one only when the document ends.
#include "platform/Error.h"
#include "platform/Printer.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

using namespace velpo;

namespace {

template <class F>
std::pair<int, QString> errorOf(F f) {
    try {
        f();
    } catch (const VbError& e) {
        return {e.number(), e.description()};
    }
    return {0, {}};
}

// Pages go to the test instead of a printer or a file.
struct PageProbe {
    std::vector<QImage> pages;
    PageProbe() {
        Printer::setSystemPrintingEnabled(false);
        Printer::setPageHook([this](const QImage& p) { pages.push_back(p); });
    }
    ~PageProbe() {
        Printer::setPageHook(nullptr);
        Printer::setSystemPrintingEnabled(true);
    }
};

// The smallest rectangle holding every pixel of the colour.
QRect extentOf(const QImage& img, QRgb colour) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
}

}  // namespace

TEST(PlatformPrinterTest, PageSetUpAndItsRefusals) {
    EXPECT_EQ(paper::A4, 9);
    EXPECT_EQ(orientation::Portrait, 1);
    EXPECT_EQ(orientation::Landscape, 2);
    PageProbe probe;
    Printer p("");
    EXPECT_EQ(p.deviceName(), "pagina");
    EXPECT_FALSE(p.toPdf());
    struct Case {
        std::function<void()> f;
        int number;
        QString text;
    };
    const std::vector<Case> cases = {
        {[&] { p.setPaperSize(9); }, 0, ""},
        {[&] { p.setPaperSize(8); }, 483, "Formato di carta 8 non disponibile"},
        {[&] { p.setPaperSize(10); }, 483, "Formato di carta 10 non disponibile"},
        {[&] { p.setPaperSize(1); }, 483, "Formato di carta 1 non disponibile"},
        {[&] { p.setOrientation(1); }, 0, ""},
        {[&] { p.setOrientation(2); }, 0, ""},
        {[&] { p.setOrientation(0); }, 483, "Orientamento 0 non disponibile"},
        {[&] { p.setOrientation(3); }, 483, "Orientamento 3 non disponibile"},
        {[&] { p.paintPicture(QImage(), 0, 0); }, 485, "Immagine non valida"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto [n, text] = errorOf(cases[i].f);
        EXPECT_EQ(n, cases[i].number);
        EXPECT_EQ(text, cases[i].text);
    }
    EXPECT_FALSE(p.started());
    // Without a printer and without a file to print into, there is nothing to print on.
    Printer::setPageHook(nullptr);
    EXPECT_EQ(Printer::systemPrinterName(), "");
    const auto [n, text] = errorOf([] { Printer none(""); });
    EXPECT_EQ(n, 484);
    EXPECT_EQ(text, "Nessuna stampante installata");
    Printer pdf("/nowhere/velpo.pdf");
    EXPECT_TRUE(pdf.toPdf());
    EXPECT_EQ(pdf.deviceName(), "/nowhere/velpo.pdf");
}

TEST(PlatformPrinterTest, ThePageIsThePrintableAreaOfA4At144DotsPerInch) {
    for (int orient : {1, 2}) {
        SCOPED_TRACE(orient);
        PageProbe probe;
        {
            Printer p("");
            p.setPaperSize(9);
            p.setOrientation(orient);
            p.endDoc();  // nothing printed: no page
            EXPECT_TRUE(probe.pages.empty());
            QImage dot(1, 1, QImage::Format_RGB32);
            dot.fill(Qt::black);
            p.paintPicture(dot, 0, 0);
            EXPECT_TRUE(p.started());
            p.endDoc();
            EXPECT_FALSE(p.started());
        }
        ASSERT_EQ(probe.pages.size(), 1u);
        const QImage& page = probe.pages[0];
        // A4 less 6.35 mm on every side: 8.27 x 11.69 inches less a quarter inch each way.
        EXPECT_EQ(page.size(), orient == 1 ? QSize(1118, 1612) : QSize(1612, 1118));
        EXPECT_EQ(page.dotsPerMeterX(), 5669);
        EXPECT_EQ(page.dotsPerMeterY(), 5669);
        EXPECT_EQ(page.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(page.pixel(1, 0), qRgb(0, 0, 0));  // a pixel is 1.5 pixels of the page
        EXPECT_EQ(page.pixel(2, 0), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(0, 2), qRgb(255, 255, 255));
    }
    // A document not ended hands on no page.
    PageProbe probe;
    {
        Printer p("");
        p.print("x");
    }
    EXPECT_TRUE(probe.pages.empty());
}

TEST(PlatformPrinterTest, PicturesKeepTheirOwnSizeWithoutSmoothing) {
    PageProbe probe;
    QImage pic(10, 4, QImage::Format_RGB32);
    pic.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 4; ++y) pic.setPixel(9, y, qRgb(0, 0, 255));
    {
        Printer p("");
        p.paintPicture(pic, 150, 300);  // twips: 15 and 30 pixels at 144 dpi
        p.endDoc();
    }
    ASSERT_EQ(probe.pages.size(), 1u);
    const QImage& page = probe.pages[0];
    // Each of the picture's pixels is 15 twips: 1.5 pixels of the page.
    EXPECT_EQ(extentOf(page, qRgb(255, 0, 0)) | extentOf(page, qRgb(0, 0, 255)), QRect(15, 30, 15, 6));
    std::set<QRgb> colours;
    for (int y = 25; y < 45; ++y)
        for (int x = 10; x < 40; ++x) colours.insert(page.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}));
}

TEST(PlatformPrinterTest, TextStartsAtTheCurrentPositionAndMovesItDown) {
    PageProbe probe;
    double lineTwips = 0;
    {
        Printer p("");
        p.setFont("Arial", 12, false, false);
        p.setForeColour(0x7F0000FF);  // only the colour's 24 bits count: red
        p.setCurrentX(1440);
        p.setCurrentY(720);
        EXPECT_EQ(p.currentX(), 1440);
        EXPECT_EQ(p.currentY(), 720);
        p.print("HH");
        EXPECT_EQ(p.currentX(), 0);
        lineTwips = p.currentY() - 720;
        // 12 points is 240 twips; a line is a little more.
        EXPECT_GT(lineTwips, 240);
        EXPECT_LT(lineTwips, 360);
        p.setCurrentX(2880);
        p.print("H\rH\r\nH");
        EXPECT_EQ(p.currentX(), 0);
        EXPECT_DOUBLE_EQ(p.currentY(), 720 + 4 * lineTwips);
        p.endDoc();
    }
    ASSERT_EQ(probe.pages.size(), 1u);
    const QImage& page = probe.pages[0];
    const QRect ink = extentOf(page, qRgb(255, 0, 0));
    ASSERT_FALSE(ink.isEmpty());
    // The first line starts at one inch, its letters' tops just under half an inch; the lines
    // after a line end start at the left edge.
    EXPECT_LT(ink.left(), 6);
    EXPECT_GE(ink.top(), 72);
    EXPECT_LT(ink.top(), 72 + 12);
    EXPECT_LE(ink.bottom(), int(72 + 4 * lineTwips / 10));
    QRect firstLine;
    for (int y = 72; y < int(72 + lineTwips / 10); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) == qRgb(255, 0, 0)) firstLine |= QRect(x, y, 1, 1);
    EXPECT_GE(firstLine.left(), 144);
    EXPECT_LT(firstLine.left(), 144 + 6);
    QRect secondLineStart;
    for (int y = int(72 + lineTwips / 10) + 1; y < int(72 + 2 * lineTwips / 10); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) == qRgb(255, 0, 0)) secondLineStart |= QRect(x, y, 1, 1);
    // "H" at two inches.
    EXPECT_GE(secondLineStart.left(), 288);
    EXPECT_LT(secondLineStart.left(), 288 + 6);
}

TEST(PlatformPrinterTest, APdfFileReplacesTheOldOneOnlyWhenTheDocumentEnds) {
    test::TempDir dir;
    Printer::setSystemPrintingEnabled(false);
    const QString path = dir.qpath() + "/sub/folder/velpo.pdf";
    {
        Printer p(path);
        p.print("prova");
        EXPECT_TRUE(QFile::exists(dir.qpath() + "/sub/folder"));  // made when the document starts
        EXPECT_FALSE(QFile::exists(path));
        p.endDoc();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    f.close();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    {
        Printer p(path);
        p.print("abbandonato");
    }
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), pdf);
    // A file in the folder's place: the document cannot start.
    const QString blocked = dir.qpath() + "/sub/folder/velpo.pdf/x.pdf";
    Printer p(blocked);
    const auto [n, text] = errorOf([&] { p.print("x"); });
    EXPECT_EQ(n, 482);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Impossibile scrivere il file «") + blocked + QString::fromUtf8("»: ")))
        << text.toStdString();
    EXPECT_FALSE(p.started());
    Printer::setSystemPrintingEnabled(true);
}
