#include "support/Script.h"

#include "archive/QuadroMostraLista.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/QuadroUndo.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <algorithm>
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

// A bound on the closing: no script leaves that many windows open, one above the other.
constexpr int MaxClosingRounds = 20;

// The modal windows open now: ours in the order they were shown, then a box of the toolkit.
std::vector<QWidget*> openModalWindows() {
    std::vector<QWidget*> open;
    for (Form* f : Form::loadedForms())
        if (f->isModal()) open.push_back(f);
    if (QWidget* box = toolkitModalBox()) open.push_back(box);
    return open;
}

// The window in front, the one a user's keys reach: the top of the toolkit's modal stack, which
// holds our modal windows too.
QWidget* windowInFront(const std::vector<QWidget*>& open) {
    QWidget* modal = QApplication::activeModalWidget();
    if (std::find(open.begin(), open.end(), modal) != open.end()) return modal;
    return open.back();
}

std::string windowNames(const std::vector<QWidget*>& windows) {
    std::string names;
    for (QWidget* w : windows) names += (names.empty() ? "" : ", ") + windowName(w);
    return names;
}

// The answer button of the message box that means "don't": NO where the question offers S I and
// NO, Annulla where the box has it, OK on a box that only informs. Kind 1 shows OK (102) alone;
// kind 2 OK and Annulla, kind 3 S I and NO, kind 4 S I, NO and Annulla, the last of each on 103.
int negativeAnswerButton(int messageKind) { return messageKind == 1 ? 102 : 103; }

enum class Exit {
    Unknown,  // the script knows no exit for the window
    Pressed,
    LeadsOn,  // pressed, and a user's exit goes on to a question
};

// Presses the window's own exit, the one through which a user leaves it without going on with
// anything, as the select switch presses a button: the scan stops, then the window's click
// handler runs from an entry point.
Exit pressExit(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (!ok) return Exit::Unknown;
        ok->click();
        return Exit::Pressed;
    }
    auto* sw = qobject_cast<ScanningWindow*>(w);
    if (!sw) return Exit::Unknown;
    std::function<void()> press;
    Exit pressed = Exit::Pressed;
    if (qobject_cast<QuadroMessaggi*>(sw)) {
        press = [sw] { sw->Click(negativeAnswerButton(S.MessageKind)); };
    } else if (qobject_cast<QuadroMostraLista*>(sw)) {
        press = [sw] { sw->Click(QuadroMostraLista::ExitButton); };
    } else if (auto* writer = qobject_cast<QuadroScriviTesto*>(sw)) {
        press = [writer] { writer->TastoFunzTesto_Click(QuadroScriviTesto::FnClose); };
    } else if (qobject_cast<QuadroSceltaDirezione*>(sw)) {
        press = [sw] { sw->Click(QuadroSceltaDirezione::CloseButton); };
    } else if (qobject_cast<QuadroSceltaRibaltamenti*>(sw)) {
        press = [sw] { sw->Click(QuadroSceltaRibaltamenti::NoFlipButton); };
    } else if (qobject_cast<QuadroSceltaColore1*>(sw)) {
        press = [sw] { sw->Click(QuadroSceltaColore1::CancelButton); };
    } else if (qobject_cast<QuadroSelectPrimitiva*>(sw)) {
        press = [sw] { sw->Click(QuadroSelectPrimitiva::NoChoiceButton); };
    } else if (qobject_cast<QuadroSettaggi*>(sw)) {
        press = [sw] { sw->Click(QuadroSettaggi::CloseButton); };
    } else if (qobject_cast<QuadroSettaggiFont*>(sw)) {
        press = [sw] { sw->Click(QuadroSettaggiFont::CloseButton); };
    } else if (qobject_cast<QuadroUndo*>(sw)) {
        // The time line has no cancel: its one way out takes the step it shows, and the drawing
        // environment then asks whether to go back to it.
        press = [sw] { sw->Click(sw->scanState().ScanPosition); };
        pressed = Exit::LeadsOn;
    } else {
        return Exit::Unknown;
    }
    runEntryPoint([&] {
        sw->StopScanning();
        press();
    });
    return pressed;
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
    steps_.push_back({Kind::Key, [qtKey, mods] { pressKey(qtKey, mods); }});
    ++queued_;
    return *this;
}

Script& Script::advance(std::uint32_t ms) {
    steps_.push_back({Kind::Advance, [this, ms] { runEntryPoint([&] { clock_.advance(ms); }); }});
    ++queued_;
    return *this;
}

Script& Script::call(std::function<void()> f) {
    steps_.push_back({Kind::Call, [f = std::move(f)] { runEntryPoint(f); }});
    ++queued_;
    return *this;
}

Script& Script::raw(std::function<void()> f) {
    steps_.push_back({Kind::Raw, std::move(f)});
    ++queued_;
    return *this;
}

void Script::next() {
    // Steps that the end of the program left behind are counted, not run: no user's key or
    // check reaches a program that has ended.
    while (!steps_.empty() && steps_.front().kind != Kind::Raw && programEnding()) {
        if (skipped_++ == 0) {
            firstSkipped_ = queued_ - int(steps_.size()) + 1;
            firstSkippedKind_ = steps_.front().kind;
        }
        steps_.pop_front();
    }
    if (steps_.empty()) return closeWhatIsLeft();
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // The next step is queued before this one runs, so it runs inside any modal loop it opens.
    QTimer::singleShot(0, [this] { next(); });
    step.run();
}

namespace {
const char* kindName(int kind) {
    static const char* const names[] = {"a key", "a clock advance", "a call", "a raw step"};
    return names[kind];
}
}  // namespace

Script::~Script() {
    if (!ran_ && !steps_.empty())
        ADD_FAILURE() << "a script with " << steps_.size() << " queued step(s) was never run";
}

void Script::closeWhatIsLeft() {
    const std::vector<QWidget*> open = openModalWindows();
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
    const bool firstRound = !closing_;
    closing_ = true;
    for (QWidget* w : open) {
        if (std::find(known_.begin(), known_.end(), w) != known_.end()) continue;
        if (firstRound) {
            if (!modalAllowed_) ADD_FAILURE() << "the script ended with a modal window open: " << windowName(w);
        } else if (!followUpAllowed_ || !qobject_cast<QuadroMessaggi*>(w)) {
            ADD_FAILURE() << windowName(w) << " opened after the script began closing the windows left open at its end";
        }
        known_.emplace_back(w);
    }
    followUpAllowed_ = false;
    if (givenUp_) return giveUp(open);
    QWidget* front = windowInFront(open);
    if (front == pressed_) {
        ADD_FAILURE() << windowName(front) << " is still open after the script pressed its exit";
        return giveUp(open);
    }
    if (++rounds_ > MaxClosingRounds) {
        ADD_FAILURE() << "windows still open after " << MaxClosingRounds
                      << " rounds of closing the windows left open: " << windowNames(open);
        return giveUp(open);
    }
    pressed_ = front;
    const Exit exit = pressExit(front);
    if (exit == Exit::Unknown) {
        ADD_FAILURE() << "the script knows no exit through which a user leaves " << windowName(front);
        return giveUp(open);
    }
    followUpAllowed_ = exit == Exit::LeadsOn;
    // The window's loop ends first; the next round runs from the loop beneath.
    QTimer::singleShot(0, [this] { closeWhatIsLeft(); });
}

void Script::giveUp(const std::vector<QWidget*>& open) {
    // The last resort, once the test has failed: the program ends, as no user can end it, which
    // unloads every window and unwinds every handler waiting on one; what stays open is closed
    // from outside.
    givenUp_ = true;
    runEntryPoint([] { endProgram(FailureExitStatus); });
    for (QWidget* w : open) {
        if (auto* f = qobject_cast<Form*>(w)) f->unload();
        else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }
    QTimer::singleShot(0, [this] { closeWhatIsLeft(); });
}

void Script::run() {
    QEventLoop loop;
    loop_ = &loop;
    runLevel_ = QThread::currentThread()->loopLevel() + 1;
    closing_ = false;
    givenUp_ = false;
    rounds_ = 0;
    known_.clear();
    pressed_ = nullptr;
    followUpAllowed_ = false;
    QTimer::singleShot(0, [this] { next(); });
    ran_ = true;
    skipped_ = 0;
    loop.exec();
    loop_ = nullptr;
    if (skipped_ > 0)
        ADD_FAILURE() << skipped_ << " queued step(s) of " << queued_ << " never ran: the program had ended before step "
                      << firstSkipped_ << " (" << kindName(int(firstSkippedKind_)) << ")";
    if (!steps_.empty()) {
        ADD_FAILURE() << steps_.size() << " queued step(s) of " << queued_
                      << " never ran: the script's loop stopped before them";
        steps_.clear();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace velpo::test
