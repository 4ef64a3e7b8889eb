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

QString goldenPath(const QString& name) {
    return QStringLiteral(VELPO_TEST_SOURCE_DIR "/golden/") + name + QStringLiteral(".txt");
}

}  // namespace

QString windowInventory(const QWidget* window) {
    QStringList out;
    write(out, window, window, 0);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

::testing::AssertionResult matchesGolden(const QWidget* window, const QString& name) {
    if (!window) return ::testing::AssertionFailure() << "no window for " << name.toStdString();
    const QString now = windowInventory(window);
    QFile f(goldenPath(name));
    if (qEnvironmentVariableIntValue("VELPO_WRITE_GOLDEN") == 1) {
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << f.fileName().toStdString();
        f.write(now.toUtf8());
        return ::testing::AssertionSuccess();
    }
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no kept inventory " << f.fileName().toStdString()
                                             << " (write it with VELPO_WRITE_GOLDEN=1)";
    const QString kept = QString::fromUtf8(f.readAll());
    if (kept == now) return ::testing::AssertionSuccess();
    const QStringList a = kept.split(QLatin1Char('\n')), b = now.split(QLatin1Char('\n'));
    auto r = ::testing::AssertionFailure();
    r << "the window differs from tests/golden/" << name.toStdString() << ".txt:\n";
    int shown = 0;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()) && shown < 12; ++i) {
        const QString x = i < a.size() ? a[i] : QString(), y = i < b.size() ? b[i] : QString();
        if (x == y) continue;
        r << "  line " << (i + 1) << "\n    kept: " << x.toStdString() << "\n    now:  " << y.toStdString() << "\n";
        ++shown;
    }
    return r;
}

}  // namespace velpo::test
