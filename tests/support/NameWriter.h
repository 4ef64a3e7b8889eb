#pragma once
// A stand-in for the text writer that answers with names given in advance.
#include "frame/State.h"

#include <QStringList>

namespace velpo::test {

// Answers one opening of the writer with the next of `names` as its one line; with no name left,
// or an empty one, the writer closes without a text.
inline void answerWithNextName(QStringList& names) {
    const QString name = names.isEmpty() ? QString() : names.takeFirst();
    if (name.isEmpty()) {
        S.TextLineCount = 0;
        return;
    }
    redim(S.TextLines, 1);
    S.TextLines[1] = name;
    S.TextLineCount = 1;
}

}  // namespace velpo::test
