#pragma once
// A printed PDF page as the tests hold it: rasterised by pdftoppm (poppler-utils) in colour at a
// fixed resolution, with anti-aliasing as poppler does it by default. What varies from one print
// to the next (the creation date, the document's identity) never reaches the pixels, so the same
// page gives the same picture.
#include <QImage>
#include <QString>

namespace velpo::test {

// The resolution of the held pages: the canvas's own (15 twips to the pixel), so that the
// drawing on the page is the canvas's picture pixel for pixel.
constexpr int PrintedPageDpi = 96;

// The first page of the PDF file as an opaque RGB picture, or a null picture with the reason in
// *failure (pdftoppm missing, the file not a PDF, ...).
QImage rasterisePdfPage(const QString& pdfPath, int dpi = PrintedPageDpi, QString* failure = nullptr);

}  // namespace velpo::test
