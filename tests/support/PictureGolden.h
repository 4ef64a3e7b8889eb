#pragma once
// Pictures that the tests hold pixel for pixel: what a drawing surface shows, a printed page
// rasterised, a bitmap export. A picture named "area/group/state" is kept as
// tests/golden/area/group/state.png. On a difference the kept picture, the one made now and their
// difference (the differing pixels in red over a faded copy of the kept picture) are written to
// the test output folder (build/test-output/pictures/area/group/state.{expected,actual,diff}.png)
// and the failure says how many pixels differ and where. With VELPO_WRITE_GOLDEN=1 the kept
// picture is written anew instead, and only when its pixels changed, so that a second writing
// leaves the tree as it was.
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace velpo::test {

// The kept pictures and inventories were made on the test screen drawn as laid out, at factor
// 1: a run at another factor (tests/CMakeLists.txt) fails any comparison with them, and writes
// none of them anew.
::testing::AssertionResult drawnAsKept();

// The picture matches tests/golden/<name>.png pixel for pixel (sizes included).
::testing::AssertionResult matchesPicture(const QImage& picture, const QString& name);

// A short digest of a picture's size and pixels (12 hex digits), the same for two pictures
// exactly when they look the same; for holding a picture inside a text inventory.
QString pictureDigest(const QImage& picture);

// The picture as the tests compare it: opaque 32-bit RGB.
QImage comparablePicture(const QImage& picture);

// Compares two pictures; on a difference writes expected, actual and diff PNGs under the test
// output folder as <name>.{expected,actual,diff}.png and describes the difference.
::testing::AssertionResult samePicture(const QImage& expected, const QImage& actual, const QString& name);

}  // namespace velpo::test
