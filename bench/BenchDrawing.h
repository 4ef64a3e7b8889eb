/*
 * Provides what the drawing benchmarks share. makeDrawing builds the same mixed drawing of 5000
 * actions on every run from a fixed seed. drawBare paints that drawing with plain QPainter calls,
 * as a baseline for the program's painting. actionColumnList, bareRead and bareInsert move action
 * rows in and out of AzioniDisegni with raw sqlite3 statements, as a baseline for the program's
 * storage. The read and bind orders in these functions must follow actionColumnList exactly, which
 * in turn follows the fields of DrawingAction.
 */
#pragma once
// What the drawing benchmarks share: a drawing of mixed actions, and the bare references the
// program's own code is held against (the same primitives drawn with plain QPainter calls, the
// action rows read and inserted with the engine's own prepared statements).
#include "drawing/Paint.h"
#include "frame/DrawingAction.h"
#include "frame/State.h"
#include "platform/Colour.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <random>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace velpo::bench {

// The canvas in pixels against the drawing's units: x maps at 943/14144, about 0.0667 px per unit,
// so 7072 units becomes nearbyint(471.5) = 472 px.
constexpr int CanvasWidth = 943;
constexpr int CanvasHeight = 667;
constexpr double UnitsWide = 14144;
constexpr double UnitsHigh = 10000;
// 5000 / 8 = 625, so every action with i % 625 == 624 is a fill: i = 624, 1249 and so on up to
// 4999, which makes eight fills.
constexpr int ActionCount = 5000;
constexpr int FillCount = 8;

// Eight colours, picked with between(0, 7).
const VbColour Palette[] = {colours::Black, colours::Red, colours::Blue, colours::Green, colours::Yellow,
                            colours::Magenta, colours::Teal, vbRgb(128, 64, 0)};
const int Widths[] = {1, 2, 4, 6};

inline std::vector<DrawingAction> makeDrawing() {
    // A fixed seed yields the same drawing on every run, so timings compare like with like.
    std::mt19937 random(20261214);
    // Both bounds are inclusive, and a fresh distribution is built for each call on the shared
    // generator.
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto colour = [&] { return Palette[between(0, 7)]; };
    std::vector<DrawingAction> actions;
    actions.reserve(ActionCount);
    for (int i = 0; i < ActionCount; ++i) {
        DrawingAction a;
        a.ColLinea = colour();
        a.ColZona = colour();
        a.SpessLinea = Widths[between(0, 3)];
        // The roll is drawn for every action, fills included, so each action uses the same number
        // of draws up to this point.
        const int roll = between(0, 99);
        if (i % (ActionCount / FillCount) == ActionCount / FillCount - 1) {
            a.TipoAzione = KindFill;
            a.FlagPienoVuoto = 2;
            a.XCentro = float(between(0, 14144));
            a.YCentro = float(between(0, 10000));
        } else if (roll < 40) {
            a.TipoAzione = KindLine;
            a.XInizio = between(0, 14144), a.YInizio = between(0, 10000);
            // Offsets of up to ±3000 units can carry the end point past the canvas edges.
            a.XFine = a.XInizio + between(-3000, 3000), a.YFine = a.YInizio + between(-3000, 3000);
        } else if (roll < 55) {
            a.TipoAzione = KindRectangle;
            a.FlagPienoVuoto = between(1, 2);
            a.XInizio = between(0, 14144), a.YInizio = between(0, 10000);
            a.XFine = a.XInizio + between(-2000, 2000), a.YFine = a.YInizio + between(-2000, 2000);
        } else if (roll < 85) {
            a.TipoAzione = roll < 70 ? KindEllipse : KindArc;
            // An arc is never filled; an ellipse is drawn either outlined (1) or filled (2).
            a.FlagPienoVuoto = a.TipoAzione == KindEllipse ? between(1, 2) : 0;
            a.XCentro = float(between(0, 14144)), a.YCentro = float(between(0, 10000));
            a.RaggioOriz = float(between(100, 2000)), a.RaggioVert = float(between(100, 2000));
            if (a.TipoAzione == KindArc) {
                // Angles are drawn in hundredths of a radian, covering 0 to 6.28.
                a.RadIniz = float(between(0, 628)) / 100;
                a.RadFine = float(between(0, 628)) / 100;
            }
        } else {
            a.TipoAzione = KindText;
            a.SpessLinea = 1;
            a.XInizio = between(0, 12000), a.YInizio = between(0, 9000);
            // The lines of the text are separated by a carriage return, the separator drawBare
            // splits on.
            a.Testo = QString("Ciao") + QChar(13) + QStringLiteral("mondo %1").arg(i);
            a.NomeFont = between(0, 1) ? QStringLiteral("Liberation Sans") : QStringLiteral("Liberation Serif");
            a.SizeFont = 8 + 2 * between(0, 8);
            // Values run 0 to 2; drawBare reads 0 as keeping the previous style, 1 as on and 2 as
            // off.
            a.Corsivo = between(0, 2);
            a.Grassetto = between(0, 2);
            a.InterlineaTesto = i16(between(0, 200));
        }
        actions.push_back(a);
    }
    return actions;
}
// The same drawing with plain QPainter calls: units converted to pixels, pen and brush set per
// primitive, the font set per text, the flood fill run on the image between two painters.
inline void drawBare(QImage& image, const std::vector<DrawingAction>& drawing) {
    const double kx = CanvasWidth / UnitsWide, ky = CanvasHeight / UnitsHigh;
    auto px = [&](double x) { return int(std::nearbyint(x * kx)); };
    auto py = [&](double y) { return int(std::nearbyint(y * ky)); };
    // A width of 1 or less gets a square cap and wider pens get a round cap.
    auto pen = [](VbColour c, int w) {
        QPen p(toQColor(c), w);
        p.setCapStyle(w <= 1 ? Qt::SquareCap : Qt::RoundCap);
        return p;
    };
    // Italic and bold carry over from one text action to the next until a nonzero Corsivo or
    // Grassetto changes them.
    bool italic = false, bold = false;
    QPainter p(&image);
    for (const DrawingAction& a : drawing) {
        switch (a.TipoAzione) {
        case KindLine:
            p.setPen(pen(a.ColLinea, a.SpessLinea));
            p.drawLine(px(a.XInizio), py(a.YInizio), px(a.XFine), py(a.YFine));
            break;
        case KindRectangle: {
            // normalized() makes reversed corners work; the outline is shrunk by one pixel so that
            // it falls on the same pixels as the filled rectangle.
            const QRect r = QRect(QPoint(px(a.XInizio), py(a.YInizio)), QPoint(px(a.XFine), py(a.YFine))).normalized();
            if (a.FlagPienoVuoto == 2) p.fillRect(r, toQColor(a.ColZona));
            p.setPen(pen(a.ColLinea, a.SpessLinea));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            break;
        }
        case KindEllipse:
        case KindArc: {
            // The radii are scaled as reals, but the centre is rounded to a whole pixel first.
            const double rx = a.RaggioOriz * kx, ry = a.RaggioVert * ky;
            const QRectF r(px(a.XCentro) - rx, py(a.YCentro) - ry, 2 * rx, 2 * ry);
            p.setPen(pen(a.ColLinea, a.SpessLinea));
            if (a.TipoAzione == KindEllipse) {
                p.setBrush(a.FlagPienoVuoto == 2 ? QBrush(toQColor(a.ColZona)) : QBrush());
                p.drawEllipse(r);
            } else {
                const double degrees = 180 / std::numbers::pi;
                // For example, RadIniz 5 and RadFine 1 give fmod(-4, 2π) = -4, plus 2π = 2.283
                // rad, about 130.8°, which is 2093 in Qt's sixteenths of a degree; equal angles
                // give a full turn.
                double sweep = std::fmod(a.RadFine - a.RadIniz, 2 * std::numbers::pi);
                if (sweep <= 0) sweep += 2 * std::numbers::pi;
                p.drawArc(r, int(a.RadIniz * degrees * 16), int(sweep * degrees * 16));
            }
            break;
        }
        case KindText: {
            if (a.Corsivo) italic = a.Corsivo == 1;
            if (a.Grassetto) bold = a.Grassetto == 1;
            QFont f(a.NomeFont);
            // Points are converted to pixels at 96 dpi: size 12 becomes 16 px and size 8 becomes
            // lround(10.67) = 11 px.
            f.setPixelSize(int(std::lround(a.SizeFont * 96.0 / 72.0)));
            f.setItalic(italic);
            f.setBold(bold);
            f.setStyleStrategy(QFont::NoAntialias);
            f.setHintingPreference(QFont::PreferFullHinting);
            p.setFont(f);
            p.setPen(toQColor(a.ColLinea));
            const QFontMetrics fm(f, &image);
            int y = py(a.YInizio);
            // Each line is drawn on its baseline at y + ascent, and y then advances by the font
            // height plus the spacing in pixels; for example, 150 units gives py(150) = 10 px.
            for (const QString& line : a.Testo.split(QChar(13))) {
                p.drawText(px(a.XInizio), y + fm.ascent(), line);
                y += fm.height() + py(a.InterlineaTesto);
            }
            break;
        }
        case KindFill:
            // The painter is ended so that floodFill works on the bare image, then begun again;
            // begin resets the pen, brush and font, and each primitive above sets what it uses.
            p.end();
            Paint::floodFill(image, px(a.XCentro), py(a.YCentro), toArgb32(a.ColZona));
            p.begin(&image);
            break;
        default: break;
        }
    }
}
// The columns of an action row after the owner's code and the action's number, in the order of
// the DrawingAction fields.
inline const char* actionColumnList() {
    return "TipoAzione, XInizio, YInizio, XFine, YFine, ColLinea, ColZona, FlagPienoVuoto, SpessLinea, XCentro, "
           "YCentro, RadIniz, RadFine, RaggioVert, RaggioOriz, InterlineaTesto, Testo, NomeFont, SizeFont, Corsivo, "
           "Grassetto, NomeFileImmagine";
}

inline QString columnText(sqlite3_stmt* st, int i) {
    // The text is fetched before the byte count and converted with that length.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

// The actions of one drawing, read with one prepared statement in their order.
inline std::vector<DrawingAction> bareRead(sqlite3* db, int drawingCode) {
    // ORDER BY NumAzione returns the actions in drawing order.
    const std::string sql = std::string("SELECT ") + actionColumnList() +
                            " FROM AzioniDisegni WHERE CodiceDisegno = ? ORDER BY NumAzione";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr);
    sqlite3_bind_int(st, 1, drawingCode);
    std::vector<DrawingAction> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        DrawingAction a;
        int k = 0;
        // Reads columns by position in actionColumnList order: 0–8 integers, 9–14 reals, 15
        // InterlineaTesto, 16 Testo, 17 NomeFont, 18–20 SizeFont, Corsivo and Grassetto, 21
        // NomeFileImmagine.
        for (std::int32_t* v : {&a.TipoAzione, &a.XInizio, &a.YInizio, &a.XFine, &a.YFine, &a.ColLinea, &a.ColZona,
                                &a.FlagPienoVuoto, &a.SpessLinea})
            *v = sqlite3_column_int(st, k++);
        for (float* v : {&a.XCentro, &a.YCentro, &a.RadIniz, &a.RadFine, &a.RaggioVert, &a.RaggioOriz})
            *v = float(sqlite3_column_double(st, k++));
        a.InterlineaTesto = std::int16_t(sqlite3_column_int(st, k++));
        a.Testo = columnText(st, k++);
        a.NomeFont = columnText(st, k++);
        a.SizeFont = sqlite3_column_int(st, k++);
        a.Corsivo = sqlite3_column_int(st, k++);
        a.Grassetto = sqlite3_column_int(st, k++);
        a.NomeFileImmagine = columnText(st, k++);
        out.push_back(std::move(a));
    }
    sqlite3_finalize(st);
    return out;
}

// The actions as the rows of one drawing, inserted with one prepared statement in one
// transaction. False when a row was refused.
inline bool bareInsert(sqlite3* db, int drawingCode, const DrawingAction* actions, int count) {
    // 24 placeholders: the drawing code, NumAzione, and the 22 action columns.
    const std::string sql = std::string("INSERT INTO AzioniDisegni (CodiceDisegno, NumAzione, ") + actionColumnList() +
                            ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    // All the rows go into one transaction, committed once at the end.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    bool stored = true;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr);
    for (int i = 0; i < count; ++i) {
        const DrawingAction& a = actions[i];
        int k = 1;
        sqlite3_bind_int(st, k++, drawingCode);
        // Actions are numbered from 1 in array order.
        sqlite3_bind_int(st, k++, i + 1);
        for (int v : {a.TipoAzione, a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea, a.ColZona, a.FlagPienoVuoto,
                      a.SpessLinea})
            sqlite3_bind_int(st, k++, v);
        for (float f : {a.XCentro, a.YCentro, a.RadIniz, a.RadFine, a.RaggioVert, a.RaggioOriz})
            sqlite3_bind_double(st, k++, f);
        sqlite3_bind_int(st, k++, a.InterlineaTesto);
        for (const QString* s : {&a.Testo, &a.NomeFont}) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the QByteArray can go out of scope
            // after the bind.
            const QByteArray u = s->toUtf8();
            sqlite3_bind_text(st, k++, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_int(st, k++, a.SizeFont);
        sqlite3_bind_int(st, k++, a.Corsivo);
        sqlite3_bind_int(st, k++, a.Grassetto);
        const QByteArray picture = a.NomeFileImmagine.toUtf8();
        sqlite3_bind_text(st, k++, picture.constData(), int(picture.size()), SQLITE_TRANSIENT);
        // The step comes first so that every row is still attempted after a refusal, while any
        // single refusal keeps stored false.
        stored = sqlite3_step(st) == SQLITE_DONE && stored;
        // Resetting lets the same statement run again; the next iteration binds every parameter
        // afresh.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The transaction is committed even when a row was refused; the result is true only when every
    // step and the COMMIT succeeded.
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && stored;
}

}  // namespace velpo::bench
