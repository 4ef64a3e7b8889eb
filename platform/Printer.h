#pragma once
// The printer: the system's current printer, or, on a machine without one, a PDF file.
//
// It is worked the classic way: set the paper and the orientation, then write text at a
// current position and draw pictures; the first output starts the document, endDoc() sends
// it. Positions are twips (1440 to the inch) from the top-left corner of the printable area.
// A document that is not ended (a failure, or the object destroyed first) is abandoned:
// nothing reaches the printer, and a PDF file that was already there keeps its old content.
//
// Failures raise VbError with the printer error numbers, or 61 for a PDF file that a full disk
// cannot take:
//   482 the document cannot be started, written or ended (printer or file not writable);
//   483 the printer does not take the paper size or orientation asked for;
//   484 the printer named by the system cannot be used;
//   485 the picture to print is not a picture.
#include "platform/Colour.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QPrinter;
class QPdfWriter;
class QBuffer;
class QSaveFile;

namespace velpo {

namespace paper {
constexpr int A4 = 9;
}
namespace orientation {
constexpr int Portrait = 1;
constexpr int Landscape = 2;
}  // namespace orientation

class Printer {
public:
    // The system's current printer; when there is none (or system printing is switched off),
    // the PDF file at pdfFallback, whose folder is created when the document starts.
    explicit Printer(const QString& pdfFallback);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Tests switch the system printers off, so that nothing is ever printed on paper.
    static void setSystemPrintingEnabled(bool on);
    // The name of the system's current printer, or an empty text when there is none.
    static QString systemPrinterName();
    // Tests look at the page instead: while a hook is set, every document is drawn on a
    // picture of the printable area of the page (the PDF page's margins, 144 dpi), which
    // endDoc() hands to the hook; no printer and no file is used.
    using PageHook = std::function<void(const QImage& page)>;
    static void setPageHook(PageHook hook);

    bool toPdf() const { return pdfPath_.size() > 0; }
    // The printer's name, or the PDF file's path.
    QString deviceName() const;

    // Page set-up, before the first output: 9 (A4) is the only paper; 1 portrait, 2 landscape.
    void setPaperSize(int code);
    void setOrientation(int value);

    // Text settings; the font is resolved as the screen resolves it (metric twins included).
    void setFont(const QString& name, double points, bool bold, bool italic);
    void setForeColour(VbColour colour) { foreColour_ = colour & 0xFFFFFF; }
    double currentX() const { return currentX_; }
    double currentY() const { return currentY_; }
    void setCurrentX(double twips) { currentX_ = twips; }
    void setCurrentY(double twips) { currentY_ = twips; }

    // Writes text with its top left at the current position, then moves the current position
    // to the left edge one line lower. Starts the document.
    void print(const QString& text);
    // Draws a picture at its own size (a 96 dpi picture: 15 twips to the pixel) with its top
    // left at (x, y), without smoothing. Starts the document.
    void paintPicture(const QImage& picture, double x, double y);
    // Ends the document: the page goes to the printer, or the PDF file replaces the old one.
    void endDoc();

    bool started() const { return started_; }

private:
    void begin();
    void abandon() noexcept;
    QPaintDevice* device() const;
    // The PDF file cannot be written, for the errno e (0 when unknown).
    [[noreturn]] void raiseFileFailure(int e, const QString& why) const;

    QString printerName_;
    QString pdfPath_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QBuffer> pdfData_;  // the PDF page, until it goes into the file
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QImage> page_;
    std::unique_ptr<QPainter> painter_;
    bool started_ = false;
    bool landscape_ = false;
    QFont font_;
    VbColour foreColour_ = colours::Black;
    double currentX_ = 0;
    double currentY_ = 0;
};

}  // namespace velpo
