#include "support/Script.h"

#include "platform/Application.h"
#include "platform/Form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velpo::test {

namespace {
// A modal box of the toolkit (the system message box), if one is open.
QWidget* toolkitModalBox() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && !qobject_cast<Form*>(modal) ? modal : nullptr;
}

// A window as a failure message names it: its class, and its caption where it has one.
std::string windowName(const QWidget* w) {
    std::string name = w->metaObject()->className();
    if (!w->windowTitle().isEmpty()) name += " \"" + w->windowTitle().toStdString() + "\"";
    return name;
}

// Where a user's key arrives: the box or window in front, at its focused control.
QWidget* keyTarget() {
    if (QWidget* box = toolkitModalBox()) return box->focusWidget() ? box->focusWidget() : box;
    Form* top = Form::topForm();
    if (!top) return nullptr;
    return top->focusWidget() ? top->focusWidget() : top;
}
}  // namespace

void pressKey(int qtKey, Qt::KeyboardModifiers mods) {
    QWidget* target = keyTarget();
    if (!target) {
        ADD_FAILURE() << "no window to receive the key";
        return;
    }
    QString text;
    if (qtKey == Qt::Key_Space) text = QStringLiteral(" ");
    else if (qtKey == Qt::Key_Return) text = QStringLiteral("\r");
    else if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) text = QChar(QLatin1Char(char('a' + qtKey - Qt::Key_A)));
    else if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) text = QChar(QLatin1Char(char('0' + qtKey - Qt::Key_0)));
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QWidget* releaseTarget = keyTarget();
    if (!releaseTarget) return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(releaseTarget, &release);
}

Script& Script::key(int qtKey, Qt::KeyboardModifiers mods) {
    steps_.push_back([qtKey, mods] { pressKey(qtKey, mods); });
    return *this;
}

Script& Script::advance(std::uint32_t ms) {
    steps_.push_back([this, ms] { runEntryPoint([&] { clock_.advance(ms); }); });
    return *this;
}

Script& Script::call(std::function<void()> f) {
    steps_.push_back([f = std::move(f)] { runEntryPoint(f); });
    return *this;
}

Script& Script::raw(std::function<void()> f) {
    steps_.push_back(std::move(f));
    return *this;
}

void Script::next() {
    if (steps_.empty()) return closeWhatIsLeft();
    auto step = std::move(steps_.front());
    steps_.pop_front();
    // The next step is queued before this one runs, so it runs inside any modal loop it opens.
    QTimer::singleShot(0, [this] { next(); });
    step();
}

void Script::closeWhatIsLeft() {
    std::vector<QWidget*> open;
    for (Form* f : Form::loadedForms())
        if (f->isModal()) open.push_back(f);
    if (QWidget* box = toolkitModalBox()) open.push_back(box);
    if (open.empty()) {
        // The loops of the windows closed last end one by one, each letting the code that opened
        // its window go on; the check runs again until the script's own loop is the only one.
        if (QThread::currentThread()->loopLevel() > runLevel_) {
            QTimer::singleShot(0, [this] { closeWhatIsLeft(); });
            return;
        }
        if (loop_) loop_->exit(0);
        return;
    }
    for (QWidget* w : open) {
        if (closedAtEnd_)
            ADD_FAILURE() << windowName(w) << " opened after the script closed the windows left open at its end";
        else if (!modalAllowed_)
            ADD_FAILURE() << "the script ended with a modal window open: " << windowName(w);
    }
    closedAtEnd_ = true;
    for (QWidget* w : open) {
        if (auto* f = qobject_cast<Form*>(w)) f->unload();
        else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }
    // Their loops end first; the check runs again from the loop beneath.
    QTimer::singleShot(0, [this] { closeWhatIsLeft(); });
}

void Script::run() {
    QEventLoop loop;
    loop_ = &loop;
    runLevel_ = QThread::currentThread()->loopLevel() + 1;
    closedAtEnd_ = false;
    QTimer::singleShot(0, [this] { next(); });
    loop.exec();
    loop_ = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace velpo::test
