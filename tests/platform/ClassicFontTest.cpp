// Captions drawn without antialiasing keep even letter spacing in every font the windows use.
#include "platform/Controls.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace velpo;

namespace {

// Ink columns of a text drawn in black on white: true where a column holds ink.
std::vector<bool> inkColumns(const QFont& f, const QString& text, int width) {
    QImage img(width, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(0, 30, text);
    p.end();
    std::vector<bool> ink(width, false);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < img.height() && !ink[x]; ++y) ink[x] = img.pixel(x, y) != qRgb(255, 255, 255);
    return ink;
}

}  // namespace

TEST(ClassicFontTest, EveryLetterOfACaptionStartsOnAWholePixel) {
    // Unhinted, the letters of a text without antialiasing sit at fractional places and are
    // snapped to the pixel grid one by one: "Z ona", "L inea".
    struct Case {
        const char* family;
        double points;
        bool bold;
        const char* text;
    } cases[] = {
        {"Times New Roman", 8.25, true, "Colore Linea"},  {"Times New Roman", 8.25, true, "Colore Zona"},
        {"Arial", 9, true, "Programma «VELPO»  -  AMBIENTE  DI  DISEGNO"},
        {"Times New Roman", 11.25, true, "Primitiva Linea"}, {"Times New Roman", 12, true, "CARTELLA ATTIVA:"},
        {"Times New Roman", 13, true, "Scelta Colore Zona"}, {"Times New Roman", 15.75, true, "I N F O R M A Z I O N I"},
        {"Arial", 12.75, true, "Annulla"},                  {"Arial", 12, false, "Programma di disegno a scansione"},
        {"Arial", 15.75, true, "ATTENDERE: Programma «VELPO» in caricamento!"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(testing::Message() << c.family << " " << c.points << ": " << c.text);
        const QFont f = classicFont(QString::fromUtf8(c.family), c.points, c.bold);
        const QFontMetricsF fm(f);
        QString offGrid;  // the first part of the text that ends between two pixels
        for (int i = 1; i <= text.size() && offGrid.isEmpty(); ++i) {
            const double x = fm.horizontalAdvance(text.left(i));
            if (x != std::round(x)) offGrid = text.left(i);
        }
        EXPECT_TRUE(offGrid.isEmpty()) << "after " << offGrid.toStdString();
        // Drawn whole, the text shows the same ink as its letters drawn one by one at those
        // places, so no gap opens inside a word.
        const int width = int(fm.horizontalAdvance(text)) + 20;
        const std::vector<bool> whole = inkColumns(f, text, width);
        std::vector<bool> parts(width, false);
        for (int i = 0; i < text.size(); ++i) {
            const QString letterText(text.at(i));
            const std::vector<bool> letter = inkColumns(f, letterText, width);
            // Where the letter starts: after the letters before it and their kerning.
            const int at = int(fm.horizontalAdvance(text.left(i + 1)) - fm.horizontalAdvance(letterText));
            for (int x = 0; x + at < width; ++x)
                if (letter[x]) parts[x + at] = true;
        }
        EXPECT_EQ(whole, parts);
    }
}
