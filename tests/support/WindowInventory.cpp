/*
 * Turns a window into a text inventory, one indented line per widget with its identity, class,
 * place, size, state and class-specific attributes, and compares it with states kept in text files
 * under the tests' source folder, or writes them there when VELPO_WRITE_GOLDEN=1. Each kept file
 * holds its first state whole and every other state as a section of differences from it, which
 * readKept rebuilds through rebuilt() and encodeKept derives again through sectionOf(). Pictures
 * of drawing surfaces are kept apart as PNG files named by their digest. goldenCommand serves the
 * command-line tasks on these files: printing a state, choosing another base and pruning pictures
 * no longer named.
 */
#include "support/WindowInventory.h"

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/PictureSurface.h"
#include "platform/Slider.h"
#include "frame/ConfigurazioniGenerali.h"
#include "support/PictureGolden.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QTextEdit>
#include <cstdio>
#include <map>

#ifndef VELPO_TEST_SOURCE_DIR
#error "VELPO_TEST_SOURCE_DIR names the tests' source folder"
#endif

namespace velpo::test {
namespace {

// Colours are written #RRGGBB, whatever their notation in the program.
QString hex(const QColor& c) { return QStringLiteral("#%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }
QString hex(VbColour c) { return hex(toQColor(c)); }
// Backslashes are doubled first, so those added for carriage returns, newlines and quotes are not
// doubled again; a text a"b becomes "a\"b", and a text with line breaks stays on its one inventory
// line.
QString quoted(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}
// Pixel size when the font has one, else point size, giving for example Family/12pt/bold.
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
    // A widget of no area cannot be grabbed, so "-" stands for its colour.
    if (w->width() <= 0 || w->height() <= 0) return QStringLiteral("-");
    // grab() is not const, hence the cast; the pixel is taken at the middle of the grabbed image.
    const QImage img = const_cast<QWidget*>(w)->grab().toImage();
    if (img.isNull()) return QStringLiteral("-");
    return hex(QColor(img.pixel(img.width() / 2, img.height() / 2)));
}
// The namespace prefix is dropped, so kept files name classes without it.
QString className(const QWidget* w) { return QString::fromLatin1(w->metaObject()->className()).remove(QLatin1String("velpo::")); }

// The identity of an inventory line: its first word.
QString identityOf(const QString& line) {
    // For a line such as "  okButton PictureButton @0,0 80x24" the identity is okButton, the id
    // that write() puts first.
    const QString t = line.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    return space < 0 ? t : t.left(space);
}

// lines are in depth-first order; identities keeps every id unique within one inventory.
struct Inventory {
    QStringList lines;
    std::map<QString, QImage> pictures;  // what each drawing surface shows, by identity
    QSet<QString> identities;
};

// Writes one line per widget, then recurses into its children; a child's id is its object name, or
// else its parent's id, its class and its index among unnamed siblings of that class.
void write(Inventory& out, const QWidget* w, const QWidget* top, int depth, QString id) {
    // Two controls of one name and index would be a fault of the window; keep them apart anyway.
    if (out.identities.contains(id)) {
        // The first free suffix from 2 is added: a second ok becomes ok~2, a third ok~3.
        int n = 2;
        while (out.identities.contains(id + QStringLiteral("~%1").arg(n))) ++n;
        id += QStringLiteral("~%1").arg(n);
    }
    out.identities.insert(id);
    const bool named = !w->objectName().isEmpty();
    QString line(depth * 2, QLatin1Char(' '));
    line += id + QLatin1Char(' ') + className(w);
    // Positions are relative to the window, so where the window itself stands changes no line.
    const QPoint at = w == top ? QPoint(0, 0) : w->mapTo(top, QPoint(0, 0));
    line += QStringLiteral(" @%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
    if (w != top && !w->isVisibleTo(top)) line += QLatin1String(" hidden");
    if (!w->isEnabled()) line += QLatin1String(" disabled");
    // Cleared for widgets that draw their own content, so their inner children do not enter the
    // inventory.
    bool descend = true;
    // The first matching branch wins, so derived classes come before their bases: QTextEdit and
    // QLabel are QFrames and are tested before the QFrame branch.
    if (auto* f = qobject_cast<const Form*>(w)) {
        line += QStringLiteral(" title=%1 captionBar=%2").arg(quoted(f->windowTitle())).arg(f->hasCaptionBar() ? 1 : 0);
        line += QLatin1String(" font=") + fontOf(f->font());
        line += QLatin1String(" back=") + hex(f->backColour());
    } else if (auto* b = qobject_cast<const PictureButton*>(w)) {
        // The index is written only for unnamed buttons.
        if (!named) line += QStringLiteral(" #%1").arg(b->index());
        line += QStringLiteral(" caption=%1 picture=%2 back=%3").arg(quoted(b->caption()), b->picturePath(), hex(b->backColour()));
        line += QLatin1String(" font=") + fontOf(b->font());
        if (b->hasDefaultMark()) line += QLatin1String(" default");
    } else if (auto* o = qobject_cast<const OptionButton*>(w)) {
        if (!named) line += QStringLiteral(" #%1").arg(o->index());
        line += QStringLiteral(" text=%1 fore=%2").arg(quoted(o->text()), hex(o->foreColour()));
        line += QLatin1String(" font=") + fontOf(o->font());
        if (o->isChecked()) line += QLatin1String(" checked");
    } else if (auto* s = qobject_cast<const Slider*>(w)) {
        line += QStringLiteral(" range=%1..%2 value=%3 ticks=%4 small=%5 large=%6")
                    .arg(s->minimum()).arg(s->maximum()).arg(s->value()).arg(s->tickFrequency()).arg(s->smallChange()).arg(s->largeChange());
        line += QLatin1String(" middle=") + middleColour(w);
    } else if (auto* p = qobject_cast<const PictureSurface*>(w)) {
        const QImage shown = p->composedImage();
        line += QStringLiteral(" pixels=%1x%2 back=%3 fore=%4 fill=%5 picture=%6")
                    .arg(p->pixelSize().width()).arg(p->pixelSize().height())
                    .arg(hex(p->backColour()), hex(p->foreColour()), hex(p->fillColour()), pictureDigest(shown));
        // The digest goes into the line; the picture itself is kept for writing its PNG and for
        // comparing it on a mismatch.
        out.pictures[id] = comparablePicture(shown);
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
    } else if (qobject_cast<const QAbstractScrollArea*>(w)) {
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
    out.lines << line;
    if (!descend) return;
    // Under a parent main, two unnamed QLabels become main/QLabel[0] and main/QLabel[1].
    std::map<QString, int> unnamed;  // how many unnamed children of each class came before
    for (const QObject* c : w->children()) {
        auto* cw = qobject_cast<const QWidget*>(c);
        // Child windows and Qt's own children, named qt_..., are left out.
        if (!cw || cw->isWindow() || cw->objectName().startsWith(QLatin1String("qt_"))) continue;
        QString childId = cw->objectName();
        if (childId.isEmpty()) {
            const QString cls = className(cw);
            childId = id + QLatin1Char('/') + cls + QStringLiteral("[%1]").arg(unnamed[cls]++);
        }
        write(out, cw, top, depth + 1, childId);
    }
}

Inventory inventoryOf(const QWidget* window) {
    Inventory out;
    write(out, window, window, 0, className(window));
    return out;
}

// --- the kept file ---------------------------------------------------------------------------

QString goldenDir() { return QStringLiteral(VELPO_TEST_SOURCE_DIR "/golden/"); }
// The kept file of a window is golden/<area>/<window class>.txt.
QString goldenFile(const QString& area, const QString& kind) { return goldenDir() + area + QLatin1Char('/') + kind + QStringLiteral(".txt"); }
QString picturePath(const QString& digest) { return goldenDir() + QStringLiteral("pictures/") + digest + QStringLiteral(".png"); }

// states is ordered by name, so encodeKept writes the states other than the base in alphabetical
// order.
struct Kept {
    QString base;                            // the first state of the file; empty for none
    std::map<QString, QStringList> states;  // every state whole, by name
};

// A state rebuilt from its section: the base's controls with this state's lines in place of
// theirs, without those it removes, then those it adds, in the order given where one is.
QStringList rebuilt(const QStringList& base, const QStringList& section, QString& error) {
    std::map<QString, QString> changed;
    QSet<QString> removed;
    QStringList added, order;
    QSet<QString> baseIds;
    for (const QString& l : base) baseIds.insert(identityOf(l));
    for (const QString& l : section) {
        if (l.startsWith(QLatin1String("+ "))) {
            added << l.mid(2);
        } else if (l.startsWith(QLatin1String("- "))) {
            removed.insert(l.mid(2));
        } else if (l.startsWith(QLatin1String("order "))) {
            order = l.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } else if (baseIds.contains(identityOf(l))) {
            changed[identityOf(l)] = l;
        } else {
            error = QStringLiteral("a control the base does not have: ") + l;
            return {};
        }
    }
    QStringList out;
    for (const QString& l : base) {
        const QString id = identityOf(l);
        if (removed.contains(id)) continue;
        const auto c = changed.find(id);
        out << (c == changed.end() ? l : c->second);
    }
    out << added;
    if (!order.isEmpty()) {
        std::map<QString, QString> byId;
        for (const QString& l : out) byId[identityOf(l)] = l;
        QStringList ordered;
        for (const QString& id : order) {
            const auto it = byId.find(id);
            if (it == byId.end()) {
                error = QStringLiteral("an unknown control in an order line: ") + id;
                return {};
            }
            ordered << it->second;
        }
        // The order line must name every control, or the state would lose lines.
        if (ordered.size() != out.size()) {
            error = QStringLiteral("an order line that leaves controls out");
            return {};
        }
        out = ordered;
    }
    return out;
}

// The section of a state other than the base: what differs from the base, control by control.
QStringList sectionOf(const QStringList& state, const QStringList& base) {
    std::map<QString, QString> baseById;
    for (const QString& l : base) baseById[identityOf(l)] = l;
    QSet<QString> ids;
    QStringList changed, added, removed;
    for (const QString& l : state) {
        const QString id = identityOf(l);
        ids.insert(id);
        const auto it = baseById.find(id);
        if (it == baseById.end()) added << QStringLiteral("+ ") + l;
        else if (it->second != l) changed << l;
    }
    for (const QString& l : base)
        if (!ids.contains(identityOf(l))) removed << QStringLiteral("- ") + identityOf(l);
    QStringList section = changed + added + removed;
    QString error;
    // An error yields an empty list, which also differs, so the order line is added then too.
    if (rebuilt(base, section, error) != state) {
        QStringList order;
        for (const QString& l : state) order << identityOf(l);
        section << QStringLiteral("order ") + order.join(QLatin1Char(' '));
    }
    return section;
}

// A missing file is no error and leaves kept empty. Lines "== name" open a state; blank lines and
// lines starting with # are skipped; the first state is the base.
bool readKept(const QString& path, Kept& kept, QString& error) {
    QFile f(path);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read ") + path;
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    std::vector<std::pair<QString, QStringList>> sections;
    for (const QString& l : lines) {
        if (l.startsWith(QLatin1String("== "))) {
            sections.emplace_back(l.mid(3), QStringList());
        } else if (l.isEmpty() || l.startsWith(QLatin1Char('#'))) {
            continue;
        } else if (sections.empty()) {
            error = QStringLiteral("a line before the first state in ") + path + QStringLiteral(": ") + l;
            return false;
        } else {
            sections.back().second << l;
        }
    }
    if (sections.empty()) return true;
    kept.base = sections.front().first;
    const QStringList& base = sections.front().second;
    for (const auto& [name, section] : sections) {
        // Only the first section is taken whole; a later section with the base's name is rebuilt
        // as differences and replaces it.
        if (name == kept.base && &section == &sections.front().second) {
            kept.states[name] = base;
            continue;
        }
        QStringList state = rebuilt(base, section, error);
        if (!error.isEmpty()) {
            error = path + QStringLiteral(", state ") + name + QStringLiteral(": ") + error;
            return false;
        }
        kept.states[name] = state;
    }
    return true;
}

// kept.base must name a state in kept.states, or at() throws.
QString encodeKept(const QString& kind, const QString& area, const Kept& kept) {
    QString out = QStringLiteral("# The window %1: the first state whole, each other one as the controls whose line differs from it\n"
                                 "# (+ added, - removed). One state whole: build/tests/velpo_frame_tests --golden-state=%2/%1/<state>\n")
                      .arg(kind, area);
    const QStringList& base = kept.states.at(kept.base);
    out += QStringLiteral("== ") + kept.base + QLatin1Char('\n');
    for (const QString& l : base) out += l + QLatin1Char('\n');
    for (const auto& [name, lines] : kept.states) {
        if (name == kept.base) continue;
        out += QStringLiteral("== ") + name + QLatin1Char('\n');
        for (const QString& l : sectionOf(lines, base)) out += l + QLatin1Char('\n');
    }
    return out;
}

// QSaveFile writes beside the target and replaces it on commit, so a reader never finds half a
// file.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    return f.commit();
}

// Writes one state into the kept file of its window, under the file's lock, so that test
// processes writing states of the same file side by side lose none of them.
QString writeState(const QString& area, const QString& kind, const QString& state, const QStringList& now,
                   const QString& newBase = {}) {
    const QString path = goldenFile(area, kind);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    // Waits up to 120000 ms, two minutes, for another process holding the lock.
    if (!lock.tryLock(120000)) return QStringLiteral("cannot lock ") + path;
    Kept kept;
    QString error;
    if (!readKept(path, kept, error)) return error;
    // An empty state name adds nothing, as when only the base is changed.
    if (!state.isEmpty()) kept.states[state] = now;
    if (!newBase.isEmpty()) {
        if (!kept.states.count(newBase)) return QStringLiteral("no state ") + newBase + QStringLiteral(" in ") + path;
        kept.base = newBase;
    }
    // The first state written into a new file becomes its base.
    if (kept.base.isEmpty()) kept.base = state;
    const QByteArray bytes = encodeKept(kind, area, kept).toUtf8();
    QFile current(path);
    // Identical bytes are not written again.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) return {};
    current.close();
    if (!writeFile(path, bytes)) return QStringLiteral("cannot write ") + path;
    return {};
}

// The pictures of the drawing surfaces, content-addressed: the same picture is kept once, and
// processes writing it side by side write the same bytes.
QString keepPictures(const Inventory& inv) {
    // A digest already on disk is skipped, since the same digest names the same picture.
    for (const auto& [id, picture] : inv.pictures) {
        const QString path = picturePath(pictureDigest(picture));
        if (QFileInfo::exists(path)) continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG") || !writeFile(path, png)) return QStringLiteral("cannot write ") + path;
    }
    return {};
}

// The value after " key=" up to the next space: in "... picture=abc back=#FFFFFF" the key picture
// gives abc. It fits only values without spaces, such as a digest.
QString attribute(const QString& line, const QString& key) {
    const qsizetype at = line.indexOf(QLatin1Char(' ') + key + QLatin1Char('='));
    if (at < 0) return {};
    const qsizetype from = at + key.size() + 2;
    const qsizetype end = line.indexOf(QLatin1Char(' '), from);
    return line.mid(from, end < 0 ? -1 : end - from);
}

}  // namespace

// The lines joined, ending in a newline.
QString windowInventory(const QWidget* window) { return inventoryOf(window).lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

::testing::AssertionResult matchesGolden(const QWidget* window, const QString& name) {
    // name is "<area>/<state>"; the state may hold further slashes.
    if (!window) return ::testing::AssertionFailure() << "no window for " << name.toStdString();
    if (auto kept = drawnAsKept(); !kept) return kept;
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const QString area = name.left(slash), state = name.mid(slash + 1);
    const QString kind = className(window);
    const QString where = QStringLiteral("tests/golden/%1/%2.txt, state %3").arg(area, kind, state);
    const Inventory now = inventoryOf(window);
    // Pictures are written before the state, so a kept inventory names only pictures already kept.
    if (qEnvironmentVariableIntValue("VELPO_WRITE_GOLDEN") == 1) {
        QString error = keepPictures(now);
        if (error.isEmpty()) error = writeState(area, kind, state, now.lines);
        if (!error.isEmpty()) return ::testing::AssertionFailure() << error.toStdString();
        return ::testing::AssertionSuccess();
    }
    Kept kept;
    QString error;
    if (!readKept(goldenFile(area, kind), kept, error)) return ::testing::AssertionFailure() << error.toStdString();
    const auto it = kept.states.find(state);
    if (it == kept.states.end())
        return ::testing::AssertionFailure() << "no kept inventory in " << where.toStdString()
                                             << " (write it with VELPO_WRITE_GOLDEN=1)";
    const QStringList& was = it->second;
    // Equal lines still need every picture file they name on disk.
    if (was == now.lines) {
        for (const auto& [id, picture] : now.pictures)
            if (!QFileInfo::exists(picturePath(pictureDigest(picture))))
                return ::testing::AssertionFailure() << "the picture of " << id.toStdString() << " in " << where.toStdString()
                                                     << " is not kept in tests/golden/pictures (write it with VELPO_WRITE_GOLDEN=1)";
        return ::testing::AssertionSuccess();
    }
    // The differences, control by control.
    std::map<QString, QString> wasById, nowById;
    QStringList wasOrder, nowOrder;
    for (const QString& l : was) wasById[identityOf(l)] = l, wasOrder << identityOf(l);
    for (const QString& l : now.lines) nowById[identityOf(l)] = l, nowOrder << identityOf(l);
    QStringList report;
    for (const QString& id : nowOrder) {
        const auto k = wasById.find(id);
        const QString line = nowById[id].trimmed();
        if (k == wasById.end()) {
            report << QStringLiteral("  %1: added\n    now:  %2").arg(id, line);
        } else if (k->second != nowById[id]) {
            QString entry = QStringLiteral("  %1\n    kept: %2\n    now:  %3").arg(id, k->second.trimmed(), line);
            const QString keptDigest = attribute(k->second, QStringLiteral("picture"));
            const auto picture = now.pictures.find(id);
            // Where a surface's digest changed, the kept PNG is loaded and compared through
            // samePicture, whose message joins the entry.
            if (picture != now.pictures.end() && keptDigest != pictureDigest(picture->second)) {
                QImage keptPicture;
                if (!keptPicture.load(picturePath(keptDigest), "PNG")) {
                    entry += QStringLiteral("\n    (the kept picture tests/golden/pictures/%1.png is missing)").arg(keptDigest);
                } else {
                    const auto same = samePicture(keptPicture, picture->second,
                                                  QStringLiteral("inventory/%1/%2/%3/%4").arg(area, kind, state, id));
                    entry += QStringLiteral("\n    ") + QString::fromStdString(same.message());
                }
            }
            report << entry;
        }
    }
    for (const QString& id : wasOrder)
        if (!nowById.count(id)) report << QStringLiteral("  %1: removed\n    kept: %2").arg(id, wasById[id].trimmed());
    // Unequal lists with no entry differ only in the order of their lines.
    if (report.isEmpty())
        report << QStringLiteral("  the controls stand in another order\n    kept: %1\n    now:  %2")
                      .arg(wasOrder.join(QLatin1Char(' ')), nowOrder.join(QLatin1Char(' ')));
    auto r = ::testing::AssertionFailure();
    r << "the window differs from " << where.toStdString() << " in " << report.size() << " control(s):\n";
    // Only the first 20 entries are printed, with a count of the rest.
    for (qsizetype i = 0; i < report.size() && i < 20; ++i) r << report[i].toStdString() << "\n";
    if (report.size() > 20) r << "  ... and " << (report.size() - 20) << " more\n";
    return r;
}

namespace {
// Removes the kept pictures that no kept inventory names any more.
int prunePictures() {
    QSet<QString> named;
    const QRegularExpression digest(QStringLiteral(" picture=([0-9a-f]{12})\\b"));
    QDirIterator files(goldenDir(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        if (!f.open(QIODevice::ReadOnly)) return 1;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = digest.globalMatch(text); m.hasNext();) named.insert(m.next().captured(1));
    }
    const QDir pictures(goldenDir() + QStringLiteral("pictures"));
    int removed = 0;
    for (const QString& png : pictures.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!named.contains(QFileInfo(png).completeBaseName()) && QFile::remove(pictures.filePath(png))) ++removed;
    std::printf("%d pictures kept, %d removed\n", int(named.size()), removed);
    return 0;
}
}  // namespace

// Gives -1 when no golden argument is given, so main goes on to the tests; otherwise the first
// golden argument decides the exit code.
int goldenCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--golden-prune")) return prunePictures();
        const bool print = arg.startsWith(QLatin1String("--golden-state="));
        const bool rebase = arg.startsWith(QLatin1String("--golden-base="));
        if (!print && !rebase) continue;
        const QStringList parts = arg.mid(arg.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char('/'));
        if (parts.size() < 2 || (rebase && parts.size() < 3)) {
            std::fprintf(stderr, "usage: --golden-state=<area>/<window class>[/<state>], --golden-base=<area>/<window class>/<state>\n");
            return 2;
        }
        // The state joins all the parts after the window class; with none, the state names are
        // listed, base first.
        const QString area = parts[0], kind = parts[1], state = parts.mid(2).join(QLatin1Char('/'));
        if (rebase) {
            // Only a new base is written: no state and no lines, and the named state must already
            // be kept.
            const QString error = writeState(area, kind, {}, {}, state);
            if (!error.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(error));
            return error.isEmpty() ? 0 : 1;
        }
        Kept kept;
        QString error;
        if (!readKept(goldenFile(area, kind), kept, error) || kept.states.empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? QStringLiteral("no kept states in ") + goldenFile(area, kind) : error));
            return 1;
        }
        if (state.isEmpty()) {
            std::printf("%s (base)\n", kept.base.toUtf8().constData());
            for (const auto& [name, lines] : kept.states)
                if (name != kept.base) std::printf("%s\n", name.toUtf8().constData());
            return 0;
        }
        const auto it = kept.states.find(state);
        if (it == kept.states.end()) {
            std::fprintf(stderr, "no state %s in %s\n", qPrintable(state), qPrintable(goldenFile(area, kind)));
            return 1;
        }
        for (const QString& l : it->second) std::printf("%s\n", l.toUtf8().constData());
        return 0;
    }
    return -1;
}

}  // namespace velpo::test
