#pragma once
#include "platform/Controls.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace velpo::test {

// The label inside `w` that shows exactly `text`, or nullptr.
inline Label* labelWithText(QWidget* w, const QString& text) {
    for (QWidget* c : w->findChildren<QWidget*>())
        if (auto* l = dynamic_cast<Label*>(c); l && l->text() == text) return l;
    return nullptr;
}

// The labels and the pictures inside `w`, in the order they were made.
inline std::vector<Label*> labels(QWidget* w) {
    std::vector<Label*> r;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (auto* l = dynamic_cast<Label*>(c)) r.push_back(l);
    return r;
}
inline std::vector<PictureBox*> pictures(QWidget* w) {
    std::vector<PictureBox*> r;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<PictureBox*>(c)) r.push_back(p);
    return r;
}
// The picture inside `w` that shows the file `path`, or nullptr.
inline PictureBox* pictureOf(QWidget* w, const QString& path) {
    for (PictureBox* p : pictures(w))
        if (p->picturePath() == path) return p;
    return nullptr;
}

}  // namespace velpo::test
