/*
 * Compares pictures with kept PNG files under the source tree's golden folder, after bringing both
 * to opaque RGB32 and ignoring the unused top byte of each pixel. matchesPicture first refuses
 * runs at a device pixel ratio other than 1, then either rewrites the kept file when
 * VELPO_WRITE_GOLDEN is 1 or passes the kept and new pictures to samePicture. samePicture counts
 * differing pixels and their bounding box and, on a difference, writes expected, actual and
 * difference PNGs. pictureDigest condenses a picture into a short hash for text inventories.
 */
#include "support/PictureGolden.h"

#include "support/TempRoot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QBuffer>

#ifndef VELPO_TEST_SOURCE_DIR
#error "VELPO_TEST_SOURCE_DIR names the tests' source folder"
#endif

namespace velpo::test {
namespace {

QString goldenPath(const QString& name) { return QStringLiteral(VELPO_TEST_SOURCE_DIR "/golden/") + name + QStringLiteral(".png"); }

bool writePng(const QImage& img, const QString& path) {
    // The folder is made first because a picture name may hold subfolders; QSaveFile replaces the
    // target only on commit, so a failed save leaves any older file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (!img.save(&f, "PNG")) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QImage differenceOf(const QImage& a, const QImage& b) {
    // The difference covers the larger of the two sizes; a pixel missing from either picture
    // counts as differing.
    const int w = std::max(a.width(), b.width()), h = std::max(a.height(), b.height());
    QImage d(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inA = x < a.width() && y < a.height(), inB = x < b.width() && y < b.height();
            const QRgb pa = inA ? a.pixel(x, y) : qRgb(0, 0, 0), pb = inB ? b.pixel(x, y) : qRgb(0, 0, 0);
            if (!inA || !inB || pa != pb) {
                d.setPixel(x, y, qRgb(255, 0, 0));
            } else {
                // The kept picture, faded towards white.
                d.setPixel(x, y, qRgb(191 + qRed(pa) / 4, 191 + qGreen(pa) / 4, 191 + qBlue(pa) / 4));
            }
        }
    return d;
}

}  // namespace

QImage comparablePicture(const QImage& picture) {
    if (picture.format() == QImage::Format_RGB32) return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

QString pictureDigest(const QImage& picture) {
    const QImage img = comparablePicture(picture);
    QCryptographicHash h(QCryptographicHash::Sha1);
    const qint32 size[2] = {img.width(), img.height()};
    // Width and height go into the hash before the pixels, so a 2 x 8 and a 4 x 4 picture with the
    // same pixel bytes still digest differently.
    h.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
    for (int y = 0; y < img.height(); ++y) {
        // Only the colour of each pixel counts, never the unused byte of the 32-bit format.
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const quint32 rgb = line[x] & 0xFFFFFFu;
            h.addData(QByteArrayView(reinterpret_cast<const char*>(&rgb), 3));
        }
    }
    // Twelve hex digits are the first six bytes of the SHA-1 result.
    return QString::fromLatin1(h.result().toHex().left(12));
}

::testing::AssertionResult samePicture(const QImage& expectedIn, const QImage& actualIn, const QString& name) {
    const QImage expected = comparablePicture(expectedIn), actual = comparablePicture(actualIn);
    qint64 differing = 0;
    QRect box;
    // When the sizes differ the pixel loop is skipped and the report gives both sizes instead of a
    // count.
    if (expected.size() == actual.size()) {
        for (int y = 0; y < actual.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
            for (int x = 0; x < actual.width(); ++x)
                if ((a[x] & 0xFFFFFFu) != (b[x] & 0xFFFFFFu)) {
                    ++differing;
                    // Uniting each differing pixel into the box yields the bounding rectangle
                    // named in the message.
                    box |= QRect(x, y, 1, 1);
                }
        }
        if (differing == 0) return ::testing::AssertionSuccess();
    }
    const QString out = QString::fromStdString((outputDir() / "pictures").string()) + QLatin1Char('/') + name;
    writePng(expected, out + QStringLiteral(".expected.png"));
    writePng(actual, out + QStringLiteral(".actual.png"));
    writePng(differenceOf(expected, actual), out + QStringLiteral(".diff.png"));
    auto r = ::testing::AssertionFailure();
    r << "the picture " << name.toStdString() << " differs from the kept one: ";
    if (expected.size() != actual.size())
        r << "kept " << expected.width() << "x" << expected.height() << ", now " << actual.width() << "x" << actual.height();
    else
        r << differing << " pixels differ, within x " << box.left() << ".." << box.right() << ", y " << box.top() << ".."
          << box.bottom();
    r << "; see " << out.toStdString() << ".{expected,actual,diff}.png";
    return r;
}

::testing::AssertionResult drawnAsKept() {
    // Without a GUI application there is no screen to ask, and the check passes.
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (s && s->devicePixelRatio() != 1.0)
        return ::testing::AssertionFailure() << "this run draws at factor " << s->devicePixelRatio()
                                             << ": the kept pictures and inventories hold the program at factor 1";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult matchesPicture(const QImage& picture, const QString& name) {
    if (auto kept = drawnAsKept(); !kept) return kept;
    if (picture.isNull()) return ::testing::AssertionFailure() << "no picture for " << name.toStdString();
    const QString path = goldenPath(name);
    QImage kept;
    const bool have = QFileInfo::exists(path) && kept.load(path, "PNG");
    if (qEnvironmentVariableIntValue("VELPO_WRITE_GOLDEN") == 1) {
        // QImage equality after conversion decides whether the kept file is already current.
        if (have && comparablePicture(kept) == comparablePicture(picture)) return ::testing::AssertionSuccess();
        if (!writePng(comparablePicture(picture), path))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    if (!have)
        return ::testing::AssertionFailure() << "no kept picture tests/golden/" << name.toStdString()
                                             << ".png (write it with VELPO_WRITE_GOLDEN=1)";
    return samePicture(kept, picture, name);
}

}  // namespace velpo::test
