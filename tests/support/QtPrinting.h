#pragma once
// How GoogleTest shows the Qt values that the tests compare, in a failing assertion's message:
// texts in quotes (line breaks as \r and \n), points, sizes and rectangles by their numbers,
// colours as #RRGGBB (with the alpha after them where the colour is not opaque). Every test
// source of every test binary is compiled with this header included first (tests/CMakeLists.txt),
// so that no test prints a text as its bytes or a colour as a pointer.
#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ostream>
#include <string>

// Seen by TestMain.cpp and the end-to-end harness, which refuse to build without it.
#define VELPO_QT_PRINTING 1

namespace velpo::test::printing {

inline std::string quoted(const QString& s) {
    std::string out = "\"";
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == '\r') out += "\\r";
        else if (u == '\n') out += "\\n";
        else if (u == '\t') out += "\\t";
        else if (u == '"') out += "\\\"";
        else if (u == '\\') out += "\\\\";
        else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(u));
            out += buf;
        } else {
            out += QString(c).toStdString();
        }
    }
    return out + '"';
}

inline std::string number(double v) { return QString::number(v, 'g', 10).toStdString(); }

}  // namespace velpo::test::printing

// Declared in the namespace of the Qt classes (the global one), where GoogleTest's printer finds
// them by argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os) { *os << velpo::test::printing::quoted(s); }

inline void PrintTo(QChar c, std::ostream* os) {
    const std::string q = velpo::test::printing::quoted(QString(c));
    *os << '\'' << q.substr(1, q.size() - 2) << "' (U+" << std::hex << unsigned(c.unicode()) << std::dec << ')';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : " ") << velpo::test::printing::quoted(list[i]);
    *os << (list.isEmpty() ? "}" : " }");
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << velpo::test::printing::quoted(QString::fromLatin1(bytes)) << " (" << bytes.size() << " bytes)";
}

inline void PrintTo(const QPoint& p, std::ostream* os) { *os << "QPoint(" << p.x() << ", " << p.y() << ')'; }

inline void PrintTo(const QPointF& p, std::ostream* os) {
    *os << "QPointF(" << velpo::test::printing::number(p.x()) << ", " << velpo::test::printing::number(p.y()) << ')';
}

inline void PrintTo(const QSize& s, std::ostream* os) { *os << "QSize(" << s.width() << " x " << s.height() << ')'; }

inline void PrintTo(const QSizeF& s, std::ostream* os) {
    *os << "QSizeF(" << velpo::test::printing::number(s.width()) << " x " << velpo::test::printing::number(s.height()) << ')';
}

inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ')';
}

inline void PrintTo(const QRectF& r, std::ostream* os) {
    using velpo::test::printing::number;
    *os << "QRectF(" << number(r.x()) << ", " << number(r.y()) << ", " << number(r.width()) << " x "
        << number(r.height()) << ')';
}

inline void PrintTo(const QColor& c, std::ostream* os) {
    if (!c.isValid()) {
        *os << "QColor(invalid)";
        return;
    }
    char buf[32];
    const QRgb rgb = c.rgba();
    if (qAlpha(rgb) == 255) std::snprintf(buf, sizeof buf, "#%02X%02X%02X", qRed(rgb), qGreen(rgb), qBlue(rgb));
    else std::snprintf(buf, sizeof buf, "#%02X%02X%02X alpha %d", qRed(rgb), qGreen(rgb), qBlue(rgb), qAlpha(rgb));
    *os << buf;
}
