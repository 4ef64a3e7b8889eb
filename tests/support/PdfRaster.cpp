/*
 * Runs pdftoppm on a PDF file and turns its first page into a QImage, reporting any failure
 * through the optional failure string and a null image.
 */
#include "support/PdfRaster.h"

#include <QProcess>
#include <QStringList>

namespace velpo::test {

QImage rasterisePdfPage(const QString& pdfPath, int dpi, QString* failure) {
    // Each failure path stores its reason only when the caller passed a string, then returns a
    // null image.
    const auto fail = [failure](const QString& why) {
        if (failure) *failure = why;
        return QImage();
    };
    QProcess pdftoppm;
    // One page, as PNG on the standard output; anti-aliasing named, not left to a configuration.
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                    QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-r"), QString::number(dpi),
                    QStringLiteral("-aa"), QStringLiteral("yes"), QStringLiteral("-aaVector"), QStringLiteral("yes"),
                    pdfPath});
    if (!pdftoppm.waitForStarted(-1))
        return fail(QStringLiteral("pdftoppm cannot be started (scripts/install-deps.sh installs poppler-utils): ") +
                    pdftoppm.errorString());
    // Nothing is written to the tool, so its input is closed at once; both waits use no timeout.
    pdftoppm.closeWriteChannel();
    pdftoppm.waitForFinished(-1);
    const QByteArray png = pdftoppm.readAllStandardOutput();
    // A crash or a non-zero exit code counts as failure, and the tool's error output becomes the
    // reason.
    if (pdftoppm.exitStatus() != QProcess::NormalExit || pdftoppm.exitCode() != 0)
        return fail(QStringLiteral("pdftoppm failed on %1: %2")
                        .arg(pdfPath, QString::fromLocal8Bit(pdftoppm.readAllStandardError()).trimmed()));
    QImage page;
    if (!page.loadFromData(png, "PNG")) return fail(QStringLiteral("pdftoppm gave no picture for ") + pdfPath);
    // Converting to RGB32 gives the format that comparablePicture uses, so the page compares
    // directly with kept pictures.
    return page.convertToFormat(QImage::Format_RGB32);
}

}  // namespace velpo::test
