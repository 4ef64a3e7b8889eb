#pragma once
#include "platform/Controls.h"

#include <QString>
#include <QWidget>

namespace velpo::test {

// The label inside `w` that shows exactly `text`, or nullptr.
inline Label* labelWithText(QWidget* w, const QString& text) {
    for (QWidget* c : w->findChildren<QWidget*>())
        if (auto* l = dynamic_cast<Label*>(c); l && l->text() == text) return l;
    return nullptr;
}

}  // namespace velpo::test
