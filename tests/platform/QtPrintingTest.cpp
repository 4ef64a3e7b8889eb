// The failure messages of comparisons of Qt values show the values as text (support/QtPrinting.h,
// included first in every test source): a failing comparison of each kind, caught, and its message.
#include <QColor>
#include <QList>
#include <QByteArray>
#include <QChar>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Each EXPECT_NONFATAL_FAILURE passes only when the comparison inside fails exactly once, not
// fatally, and its message contains the given text.
TEST(QtPrintingTest, FailingComparisonsShowTheValuesAsText) {
    // Named values, so that GoogleTest shows each beside its name ("Which is: ...").
    const QString text = QStringLiteral("Nuovo\rDisegno"), quotes = QStringLiteral("E' \"ok\"");
    // The same failing comparison is checked twice, once for each side's text; the carriage return
    // must show as a backslash and r, not as a raw line end.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(text, quotes), "Which is: \"Nuovo\\rDisegno\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(text, quotes), "Which is: \"E' \\\"ok\\\"\"");
    // A default QPoint is (0, 0), so the comparison fails and both values are printed.
    const QPoint point(3, -4), origin;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(point, origin), "Which is: QPoint(3, -4)");
    const QRect rect(1, 2, 30, 40), noRect;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(rect, noRect), "Which is: QRect(1, 2, 30 x 40)");
    const QSize size(640, 480), noSize;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(size, noSize), "Which is: QSize(640 x 480)");
    // Colours print as six upper-case hex digits; alpha is added only when the colour is not
    // opaque, as 64 shows in the next check.
    const QColor orange(255, 128, 0), black(Qt::black), seeThrough(0, 0, 128, 64);
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(orange, black), "Which is: #FF8000");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(seeThrough, black), "Which is: #000080 alpha 64");
    const QPointF pointF(1.5, 2), originF;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(pointF, originF), "Which is: QPointF(1.5, 2)");
    const QRectF rectF(0.5, 1, 2, 3.25), noRectF;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(rectF, noRectF), "Which is: QRectF(0.5, 1, 2 x 3.25)");
    const QStringList answers({"SI", "NO"}), none;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(answers, none), "Which is: { \"SI\", \"NO\" }");
    const QChar x('x'), y('y');
    // A QChar shows quoted together with its code point in hex, 0x78 for 'x'.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(x, y), "Which is: 'x' (U+78)");
    const QByteArray bytes("ab"), noBytes;
    // A byte array shows its content and its length in bytes.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(bytes, noBytes), "Which is: \"ab\" (2 bytes)");
}

// PrintToString uses the same printers inside containers, QList or std::vector, one element at a
// time between braces.
TEST(QtPrintingTest, ListsOfQtValuesShowEachValue) {
    EXPECT_EQ(testing::PrintToString(QList<QPoint>{{1, 2}, {3, 4}}), "{ QPoint(1, 2), QPoint(3, 4) }");
    EXPECT_EQ(testing::PrintToString(std::vector<QString>{"a\nb"}), "{ \"a\\nb\" }");
    // A default QColor is invalid and prints as such instead of as hex.
    EXPECT_EQ(testing::PrintToString(QColor()), "QColor(invalid)");
    // Character 7 cannot be printed and shows as a two-digit hex escape.
    EXPECT_EQ(testing::PrintToString(QString(QChar(7))), "\"\\x07\"");
}

}  // namespace
