#include "support/WindowInventory.h"

#include "frame/ConfigurazioniGenerali.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/PictureSurface.h"
#include "platform/Slider.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTextEdit>
#include <QTextStream>
#include <map>

#ifndef VELPO_TEST_SOURCE_DIR
#error "VELPO_TEST_SOURCE_DIR names the tests' source folder"
#endif

namespace velpo::test {
namespace {

QString hex(VbColour c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')); }
QString hex(const QColor& c) { return QStringLiteral("#%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')); }
QString quoted(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}
QString fontOf(const QFont& f) {
    QString r = f.family() + QLatin1Char('/');
    r += f.pixelSize() > 0 ? QStringLiteral("%1px").arg(f.pixelSize()) : QStringLiteral("%1pt").arg(f.pointSizeF());
    if (f.bold()) r += QLatin1String("/bold");
    if (f.italic()) r += QLatin1String("/italic");
    if (f.underline()) r += QLatin1String("/underline");
    if (f.strikeOut()) r += QLatin1String("/strike");
    return r;
}
// The colour at the middle of what the widget draws.
QString middleColour(const QWidget* w) {
    if (w->width() <= 0 || w->height() <= 0) return QStringLiteral("-");
    const QImage img = const_cast<QWidget*>(w)->grab().toImage();
    if (img.isNull()) return QStringLiteral("-");
    return hex(QColor(img.pixel(img.width() / 2, img.height() / 2)));
}

void write(QStringList& out, const QWidget* w, const QWidget* top, int depth) {
    QString line(depth * 2, QLatin1Char(' '));
    line += QString::fromLatin1(w->metaObject()->className()).remove(QLatin1String("velpo::"));
    if (!w->objectName().isEmpty()) line += QLatin1Char(' ') + w->objectName();
    const QPoint at = w == top ? QPoint(0, 0) : w->mapTo(top, QPoint(0, 0));
    line += QStringLiteral(" @%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
    if (w != top && !w->isVisibleTo(top)) line += QLatin1String(" hidden");
    if (!w->isEnabled()) line += QLatin1String(" disabled");
    bool descend = true;
    if (auto* f = qobject_cast<const Form*>(w)) {
        line += QStringLiteral(" title=%1 captionBar=%2").arg(quoted(f->windowTitle())).arg(f->hasCaptionBar() ? 1 : 0);
        line += QLatin1String(" font=") + fontOf(f->font());
        line += QLatin1String(" back=") + hex(f->backColour());
    } else if (auto* b = qobject_cast<const PictureButton*>(w)) {
        line += QStringLiteral(" #%1 caption=%2 picture=%3 back=%4").arg(b->index()).arg(quoted(b->caption()), b->picturePath(), hex(b->backColour()));
        line += QLatin1String(" font=") + fontOf(b->font());
        if (b->hasDefaultMark()) line += QLatin1String(" default");
    } else if (auto* o = qobject_cast<const OptionButton*>(w)) {
        line += QStringLiteral(" #%1 text=%2 fore=%3").arg(o->index()).arg(quoted(o->text()), hex(o->foreColour()));
        line += QLatin1String(" font=") + fontOf(o->font());
        if (o->isChecked()) line += QLatin1String(" checked");
    } else if (auto* s = qobject_cast<const Slider*>(w)) {
        line += QStringLiteral(" range=%1..%2 value=%3 ticks=%4 small=%5 large=%6")
                    .arg(s->minimum()).arg(s->maximum()).arg(s->value()).arg(s->tickFrequency()).arg(s->smallChange()).arg(s->largeChange());
        line += QLatin1String(" middle=") + middleColour(w);
    } else if (auto* p = qobject_cast<const PictureSurface*>(w)) {
        line += QStringLiteral(" pixels=%1x%2 back=%3 fore=%4 fill=%5")
                    .arg(p->pixelSize().width()).arg(p->pixelSize().height())
                    .arg(hex(p->backColour()), hex(p->foreColour()), hex(p->fillColour()));
        descend = false;
    } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        line += QStringLiteral(" text=%1 max=%2 align=%3").arg(quoted(e->text())).arg(e->maxLength()).arg(int(e->alignment()), 0, 16);
        line += QLatin1String(" font=") + fontOf(e->font());
        line += QLatin1String(" fore=") + hex(e->palette().color(QPalette::Text)) + QLatin1String(" back=") + hex(e->palette().color(QPalette::Base));
        descend = false;
    } else if (auto* t = qobject_cast<const QTextEdit*>(w)) {
        line += QStringLiteral(" text=%1").arg(quoted(t->toPlainText()));
        line += QLatin1String(" font=") + fontOf(t->font());
        descend = false;
    } else if (auto* l = qobject_cast<const QLabel*>(w)) {
        line += QStringLiteral(" text=%1 align=%2 wrap=%3").arg(quoted(l->text())).arg(int(l->alignment()), 0, 16).arg(l->wordWrap() ? 1 : 0);
        line += QLatin1String(" font=") + fontOf(l->font());
        line += QLatin1String(" fore=") + hex(l->palette().color(QPalette::WindowText));
        if (l->autoFillBackground()) line += QLatin1String(" back=") + hex(l->palette().color(QPalette::Window));
        if (l->frameShape() != QFrame::NoFrame) line += QStringLiteral(" frame=%1").arg(int(l->frameShape()));
    } else if (auto* h = qobject_cast<const QAbstractScrollArea*>(w)) {
        (void)h;
        descend = false;
    } else if (dynamic_cast<const HighlightFrame*>(w)) {
        line += QLatin1String(" frame=") + hex(static_cast<const HighlightFrame*>(w)->colour());
    } else if (auto* pb = dynamic_cast<const PictureBox*>(w)) {
        line += QLatin1String(" picture=") + pb->picturePath() + QLatin1String(" middle=") + middleColour(w);
    } else if (auto* fr = qobject_cast<const QFrame*>(w)) {
        line += QStringLiteral(" frame=%1").arg(int(fr->frameShape()));
        if (fr->autoFillBackground()) line += QLatin1String(" back=") + hex(fr->palette().color(QPalette::Window));
    } else if (w->autoFillBackground()) {
        line += QLatin1String(" back=") + hex(w->palette().color(QPalette::Window));
    }
    out << line;
    if (!descend) return;
    for (const QObject* c : w->children()) {
        auto* cw = qobject_cast<const QWidget*>(c);
        if (!cw || cw->isWindow() || cw->objectName().startsWith(QLatin1String("qt_"))) continue;
        write(out, cw, top, depth + 1);
    }
}

// The kept inventories of one area and window kind share a file, tests/golden/<area>/<kind>.txt:
// a section a state, in the order of their names. The first section holds its window whole;
// each other one holds its line count and the lines where it differs from the first, so that
// states which differ by a highlight take a line or two. A section:
//   == <state>
//   lines <count>
//   <line number>|<line>
using States = std::map<QString, QStringList>;

QString goldenFile(const QString& area, const QString& kind) {
    return QStringLiteral(VELPO_TEST_SOURCE_DIR "/golden/") + area + QLatin1Char('/') + kind + QStringLiteral(".txt");
}

bool readStates(const QString& path, States& states, QString& error) {
    QFile f(path);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read ") + path;
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList* base = nullptr;
    QStringList* current = nullptr;
    for (const QString& l : lines) {
        if (l.startsWith(QLatin1String("== "))) {
            if (current && !base) base = current;
            current = &states[l.mid(3)];
        } else if (l.startsWith(QLatin1String("lines ")) && current) {
            const int count = l.mid(6).toInt();
            *current = base ? *base : QStringList();
            while (current->size() < count) current->append(QString());
            while (current->size() > count) current->removeLast();
        } else if (const qsizetype bar = l.indexOf(QLatin1Char('|')); bar > 0 && current) {
            const int n = l.left(bar).toInt();
            if (n >= 1 && n <= current->size()) (*current)[n - 1] = l.mid(bar + 1);
        } else if (!l.isEmpty()) {
            error = QStringLiteral("a line out of place in ") + path + QStringLiteral(": ") + l;
            return false;
        }
    }
    return true;
}

QString encodeStates(const States& states) {
    QString out;
    const QStringList* base = nullptr;
    for (const auto& [name, lines] : states) {
        out += QStringLiteral("== ") + name + QStringLiteral("\nlines %1\n").arg(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!base || i >= base->size() || (*base)[i] != lines[i])
                out += QString::number(i + 1) + QLatin1Char('|') + lines[i] + QLatin1Char('\n');
        if (!base) base = &lines;
    }
    return out;
}

}  // namespace

QString windowInventory(const QWidget* window) {
    QStringList out;
    write(out, window, window, 0);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

::testing::AssertionResult matchesGolden(const QWidget* window, const QString& name) {
    if (!window) return ::testing::AssertionFailure() << "no window for " << name.toStdString();
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const QString area = name.left(slash), state = name.mid(slash + 1);
    const QString kind = QString::fromLatin1(window->metaObject()->className()).remove(QLatin1String("velpo::"));
    const QString path = goldenFile(area, kind);
    const QString where = QStringLiteral("tests/golden/%1/%2.txt, state %3").arg(area, kind, state);
    QStringList now = windowInventory(window).split(QLatin1Char('\n'));
    now.removeLast();  // the inventory ends with a line break
    States kept;
    QString error;
    if (!readStates(path, kept, error)) return ::testing::AssertionFailure() << error.toStdString();
    if (qEnvironmentVariableIntValue("VELPO_WRITE_GOLDEN") == 1) {
        kept[state] = now;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        f.write(encodeStates(kept).toUtf8());
        return ::testing::AssertionSuccess();
    }
    const auto it = kept.find(state);
    if (it == kept.end())
        return ::testing::AssertionFailure() << "no kept inventory in " << where.toStdString()
                                             << " (write it with VELPO_WRITE_GOLDEN=1)";
    const QStringList& a = it->second;
    if (a == now) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure();
    r << "the window differs from " << where.toStdString() << ":\n";
    int shown = 0;
    for (qsizetype i = 0; i < std::max(a.size(), now.size()) && shown < 12; ++i) {
        const QString x = i < a.size() ? a[i] : QString(), y = i < now.size() ? now[i] : QString();
        if (x == y) continue;
        r << "  line " << (i + 1) << "\n    kept: " << x.toStdString() << "\n    now:  " << y.toStdString() << "\n";
        ++shown;
    }
    return r;
}

}  // namespace velpo::test
