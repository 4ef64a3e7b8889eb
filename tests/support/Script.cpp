#include "support/Script.h"

#include "platform/Application.h"
#include "platform/Form.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace velpo::test {

void pressKey(int qtKey, Qt::KeyboardModifiers mods) {
    Form* top = Form::topForm();
    if (!top) {
        ADD_FAILURE() << "no window to receive the key";
        return;
    }
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QString text;
    if (qtKey == Qt::Key_Space) text = QStringLiteral(" ");
    else if (qtKey == Qt::Key_Return) text = QStringLiteral("\r");
    else if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) text = QChar(QLatin1Char(char('a' + qtKey - Qt::Key_A)));
    else if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) text = QChar(QLatin1Char(char('0' + qtKey - Qt::Key_0)));
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(target, &press);
    if (Form::topForm() == nullptr) return;
    QWidget* releaseTarget = Form::topForm()->focusWidget() ? Form::topForm()->focusWidget() : Form::topForm();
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
    if (steps_.empty()) {
        // Close what is still open modally, so that the outer loop can end.
        bool modalOpen = false;
        for (Form* f : Form::loadedForms())
            if (f->isModal()) modalOpen = true;
        if (modalOpen) {
            if (!modalAllowed_) ADD_FAILURE() << "the script ended with a modal window open";
            for (Form* f : Form::loadedForms())
                if (f->isModal()) f->unload();
        }
        if (loop_) loop_->exit(0);
        return;
    }
    auto step = std::move(steps_.front());
    steps_.pop_front();
    // The next step is queued before this one runs, so it runs inside any modal loop it opens.
    QTimer::singleShot(0, [this] { next(); });
    step();
}

void Script::run() {
    QEventLoop loop;
    loop_ = &loop;
    QTimer::singleShot(0, [this] { next(); });
    loop.exec();
    loop_ = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace velpo::test
