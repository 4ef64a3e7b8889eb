/*
 * Sends text and pictures to one of three destinations: a page image handed to the page hook, the
 * system's default printer, or a PDF file when no printer is found and a fallback path is given.
 * Drawing starts lazily. print() and paintPicture() call begin(), which opens the painter on the
 * chosen device; endDoc() ends it and delivers the result; abandon() cancels an unfinished
 * document and also runs from the destructor. Positions, including the current position, are in
 * twips and become device units through the device's logical dpi over 1440. The hook and the
 * system-printing switch are process-wide and are read at construction, in begin() and in
 * endDoc().
 */
#include "platform/Printer.h"

#include "platform/Error.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <cerrno>
#include <cmath>

namespace velpo {

namespace {
// When off, systemPrinterName() reports no printer, so construction takes the PDF fallback or
// raises.
bool g_systemPrinting = true;
// While set, begin() draws into an A4 page image instead of the printer or the PDF, and endDoc()
// passes that image to the hook.
Printer::PageHook g_pageHook;

// The margins of the PDF page: what an ordinary printer cannot reach.
const QMarginsF PdfMarginsMm(6.35, 6.35, 6.35, 6.35);
}  // namespace

void Printer::setSystemPrintingEnabled(bool on) { g_systemPrinting = on; }
void Printer::setPageHook(PageHook hook) { g_pageHook = std::move(hook); }

// Empty when system printing is off or there is no default printer; the constructor takes empty to
// mean no printer.
QString Printer::systemPrinterName() {
    if (!g_systemPrinting) return {};
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

// The hook comes before any printer. Without it the default printer is used, and only when there
// is none does the PDF path take over; an empty path then raises. No file is touched here, since
// the PDF file is opened in begin().
Printer::Printer(const QString& pdfFallback) {
    if (g_pageHook) {
        printerName_ = QStringLiteral("pagina");
        return;
    }
    const QString name = systemPrinterName();
    if (name.isEmpty()) {
        if (pdfFallback.isEmpty()) raise(err::PrinterError + 2, QStringLiteral("Nessuna stampante installata"));
        pdfPath_ = pdfFallback;
        return;
    }
    printerName_ = name;
    printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    if (!printer_->isValid())
        raise(err::PrinterError + 2, QStringLiteral("La stampante «%1» non è utilizzabile").arg(name));
    printer_->setDocName(QStringLiteral("Velpo"));
}

Printer::~Printer() { abandon(); }

QString Printer::deviceName() const { return toPdf() ? pdfPath_ : printerName_; }

// The page image is checked first, so while a hook page is open it is the device even if a printer
// exists; with neither printer nor page this is the PDF writer, which is null before begin().
QPaintDevice* Printer::device() const {
    if (page_) return page_.get();
    if (printer_) return printer_.get();
    return pdf_.get();
}

// Only A4 is accepted; the page image and the PDF are always A4, so only a real printer has to be
// told.
void Printer::setPaperSize(int code) {
    if (code != paper::A4)
        raise(err::PrinterError + 1, QStringLiteral("Formato di carta %1 non disponibile").arg(code));
    if (printer_ && !printer_->setPageSize(QPageSize(QPageSize::A4)))
        raise(err::PrinterError + 1, QStringLiteral("La stampante «%1» non accetta il formato A4").arg(printerName_));
}

void Printer::setOrientation(int value) {
    if (value != orientation::Portrait && value != orientation::Landscape)
        raise(err::PrinterError + 1, QStringLiteral("Orientamento %1 non disponibile").arg(value));
    // Kept for begin(), which builds the page image and the PDF layout from it; a printer is told
    // at once.
    landscape_ = value == orientation::Landscape;
    if (printer_ &&
        !printer_->setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait))
        raise(err::PrinterError + 1,
              QStringLiteral("La stampante «%1» non accetta l'orientamento richiesto").arg(printerName_));
}

void Printer::setFont(const QString& name, double points, bool bold, bool italic) {
    font_ = QFont(name);
    font_.setPointSizeF(points);
    font_.setBold(bold);
    font_.setItalic(italic);
}

// Does nothing while started, so print() and paintPicture() can call it every time.
void Printer::begin() {
    if (started_) return;
    painter_ = std::make_unique<QPainter>();
    if (g_pageHook) {
        const QPageLayout layout(QPageSize(QPageSize::A4), landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 PdfMarginsMm, QPageLayout::Millimeter);
        // The printable area of A4 inside the PDF margins at 144 dpi: portrait, 210 mm less 12.7
        // mm is about 197.3 mm, roughly 1118 pixels wide.
        page_ = std::make_unique<QImage>(layout.paintRectPixels(144).size(), QImage::Format_RGB32);
        // Makes the image report 144 dpi as its logical dpi, which print() and paintPicture() read
        // to convert twips.
        page_->setDotsPerMeterX(int(std::lround(144 / 0.0254)));
        page_->setDotsPerMeterY(int(std::lround(144 / 0.0254)));
        page_->fill(Qt::white);
        painter_->begin(page_.get());
    } else if (toPdf()) {
        QDir().mkpath(QFileInfo(pdfPath_).absolutePath());
        file_ = std::make_unique<QSaveFile>(pdfPath_);
        // errno is read before anything can overwrite it, and the save file is dropped before
        // raising.
        if (!file_->open(QIODevice::WriteOnly)) {
            const int e = errno;
            const QString why = file_->errorString();
            file_.reset();
            raiseFileFailure(e, why);
        }
        // The page is made in memory and written into the file at the end, where a write that
        // fails is seen at once, with its cause.
        pdfData_ = std::make_unique<QBuffer>();
        pdfData_->open(QIODevice::WriteOnly);
        pdf_ = std::make_unique<QPdfWriter>(pdfData_.get());
        pdf_->setCreator(QStringLiteral("Velpo"));
        pdf_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                        landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait, PdfMarginsMm,
                                        QPageLayout::Millimeter));
        if (!painter_->begin(pdf_.get())) {
            abandon();
            raise(err::PrinterError, QStringLiteral("Impossibile scrivere il file «%1»").arg(pdfPath_));
        }
    } else if (!painter_->begin(printer_.get())) {
        abandon();
        raise(err::PrinterError, QStringLiteral("La stampante «%1» non accetta il documento").arg(printerName_));
    }
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Drawings are lines and flat colours: no lossy compression in a PDF.
    painter_->setRenderHint(QPainter::LosslessImageRendering, true);
    started_ = true;
}

void Printer::abandon() noexcept {
    // Only an active painter is ended; the printer job is aborted before end() so it is cancelled
    // rather than finished.
    if (painter_ && painter_->isActive()) {
        if (printer_) printer_->abort();
        painter_->end();
    }
    painter_.reset();
    page_.reset();
    pdf_.reset();
    pdfData_.reset();
    if (file_) file_->cancelWriting();
    file_.reset();  // not committed: the old file stays as it was
    started_ = false;
}

void Printer::print(const QString& text) {
    begin();
    QPaintDevice* d = device();
    // Device units per twip: at 1200 dpi, 1200 / 1440 ≈ 0.833, so 1440 twips is one inch.
    const double ux = d->logicalDpiX() / 1440.0;
    const double uy = d->logicalDpiY() / 1440.0;
    painter_->setFont(font_);
    painter_->setPen(toQColor(foreColour_));
    const QFontMetricsF fm(painter_->font(), d);
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(13), QChar(10));
    const QStringList lines = t.split(QChar(10));
    double x = currentX_;
    double y = currentY_;
    for (const QString& line : lines) {
        // drawText places the baseline, so the ascent is added to put the top of the line at the
        // current position.
        painter_->drawText(QPointF(x * ux, y * uy + fm.ascent()), line);
        x = 0;
        // The line height goes back into twips, so y stays in twips; every line after the first
        // starts at the left edge.
        y += fm.height() / uy;
    }
    currentX_ = 0;
    currentY_ = y;
}

void Printer::paintPicture(const QImage& picture, double x, double y) {
    if (picture.isNull()) raise(err::PrinterError + 3, QStringLiteral("Immagine non valida"));
    begin();
    QPaintDevice* d = device();
    const double ux = d->logicalDpiX() / 1440.0;
    const double uy = d->logicalDpiY() / 1440.0;
    // Each picture pixel counts as 15 twips, i.e. 96 dpi: a picture 96 pixels wide is 1440 twips,
    // one inch on paper.
    const QRectF target(x * ux, y * uy, picture.width() * 15.0 * ux, picture.height() * 15.0 * uy);
    painter_->drawImage(target, picture);
}

void Printer::endDoc() {
    if (!started_) return;
    // Cleared before anything can raise, so a later begin() starts a new document.
    started_ = false;
    const bool ended = painter_->end();
    painter_.reset();
    if (page_) {
        // The image is copied out and the page released before the hook runs, so device() no
        // longer returns it.
        const QImage page = *page_;
        page_.reset();
        if (g_pageHook) g_pageHook(page);
        return;
    }
    if (printer_) {
        if (!ended || printer_->printerState() == QPrinter::Error)
            raise(err::PrinterError, QStringLiteral("La stampante «%1» non ha ricevuto il documento").arg(printerName_));
        return;
    }
    pdf_.reset();
    // Moved into locals so the file and the buffer are freed when this returns or raises.
    const std::unique_ptr<QSaveFile> file = std::move(file_);
    const std::unique_ptr<QBuffer> page = std::move(pdfData_);
    // A file not committed is dropped: the old file stays as it was.
    const auto fail = [&](int e) {
        const QString why = file->errorString();
        file->cancelWriting();
        raiseFileFailure(e, why);
    };
    // A painter that failed to end leaves the PDF incomplete, so the file is cancelled.
    if (!ended) fail(0);
    // The page may wait in the file's buffer: a write that fails (a full disk) shows only at the
    // flush, which commit() would pass over, putting a short file in place of the old one.
    if (file->write(page->data()) != page->size() || !file->flush()) fail(errno);
    if (!file->commit()) fail(errno);
}

// DiskFull is chosen only when errno maps to it; the message always names the PDF path and the
// file's own reason.
void Printer::raiseFileFailure(int e, const QString& why) const {
    const QString what = QStringLiteral("Impossibile scrivere il file «%1»: %2").arg(pdfPath_, why);
    // A full disk is told as such; any other failure is the document's.
    raise(errorNumberForErrno(e) == err::DiskFull ? err::DiskFull : err::PrinterError, what);
}

}  // namespace velpo
