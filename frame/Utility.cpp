/*
 * Shared procedures that work through the global state S. SplitTextLines and SearchFiles write
 * their results into arrays and counters of S rather than returning them, while NormalizeText
 * returns its result. Counts and positions stay within a 16-bit limit, and going past it throws an
 * Overflow VbError.
 */
#include "frame/Utility.h"

#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <algorithm>

namespace velpo {

namespace {
const QChar CR(13), LF(10), Blank(32);
constexpr int MaxPosition16 = 32767;
}  // namespace

// Each pass takes the text up to and including the next CR. For example, "ab\rcd" gives "ab\r" and
// then the rest "cd", so SplitLineCount is 2, while "ab\r  " gives only "ab\r".
void SplitTextLines() {
    S.SplitLineCount = 0;
    redim(S.SplitLines, 0);
    const QString& text = S.TextToSplit;
    qsizetype p = 0;  // characters consumed
    for (;;) {
        const qsizetype q = text.indexOf(CR, p);
        if (q < 0) break;
        // Positions are 16-bit: a carriage return at position 32767 or later overflows.
        if (q + 1 >= MaxPosition16) throw VbError(err::Overflow, QStringLiteral("Overflow"));
        ++S.SplitLineCount;
        S.SplitLines.push_back(text.mid(p, q + 1 - p));
        p = q + 1;
    }
    const QString rest = text.mid(p);
    // An empty rest also counts as all blanks, so an empty text, or one that ends in a CR, adds no
    // final line.
    if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == Blank; })) return;
    if (S.SplitLineCount == MaxPosition16) throw VbError(err::Overflow, QStringLiteral("Overflow"));
    ++S.SplitLineCount;
    S.SplitLines.push_back(rest);
}

bool FileExists(const QString& path) { return fileExists(path); }
bool FolderExists(const QString& path) { return folderExists(path); }

void SearchFiles() {
    ErrorTrap trap(7100);
    QStringList folders{S.SearchFolder};
    S.FoundFileCount = 0;
    bool first = true;
    trap.run([&] {
        // The folders list grows while it is walked, so each subfolder appended is visited later
        // in this same loop, which gives breadth-first order.
        for (qsizetype current = 0; current < folders.size(); ++current) {
            const QString folder = folders.at(current);
            if (S.SearchSubfolders == 1)
                for (const QString& sub : listSubfolders(folder)) folders << folder + QLatin1Char('/') + sub;
            for (const QString& name : listFiles(folder)) {
                const QString upper = name.toUpper();
                // The scan starts at k = 1, so entry 0 of SearchExtensions is never matched. A
                // name containing two entries is added once for each entry it contains.
                for (std::size_t k = 1; k < S.SearchExtensions.size(); ++k) {
                    if (!upper.contains(S.SearchExtensions[k].toUpper())) continue;
                    if (S.FoundFileCount == MaxPosition16) throw VbError(err::Overflow, QStringLiteral("Overflow"));
                    // FoundFiles is emptied only at the first match, so a search that finds
                    // nothing leaves its earlier contents in place while FoundFileCount is 0.
                    if (first) {
                        redim(S.FoundFiles, 0);
                        first = false;
                    }
                    ++S.FoundFileCount;
                    S.FoundFiles.push_back(folder + QLatin1Char('/') + name);
                }
            }
            // Pending repaints run between folders, but clicks and keys wait until the search
            // ends.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
    trap.end();
}

QString NormalizeText(const QString& text) {
    if (text.size() > 32766) throw VbError(err::Overflow, QStringLiteral("Overflow"));
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 0) {
            if (c != Blank) r += c;
            continue;
        }
        // Blanks are collapsed before the line breaks are removed, so blanks on either side of a
        // break remain side by side: "a \r b" gives "a  b".
        if (c == Blank && text.at(i - 1) == Blank) continue;
        r += c;
    }
    r.remove(LF);
    r.remove(CR);
    // Blanks only (character 32) are removed at the ends; tabs stay.
    qsizetype b = 0, e = r.size();
    while (b < e && r.at(b) == Blank) ++b;
    while (e > b && r.at(e - 1) == Blank) --e;
    return r.mid(b, e - b);
}

}  // namespace velpo
