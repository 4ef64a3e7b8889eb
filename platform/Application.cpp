#include "platform/Application.h"

#include "platform/Error.h"
#include "platform/Form.h"
#include "platform/System.h"

#include <QCoreApplication>

namespace velpo {

namespace {
bool g_ending = false;
bool g_finished = false;
int g_exitStatus = 0;
std::function<void()> g_endHandler;

void finish() {
    if (g_finished) return;
    g_finished = true;
    if (g_endHandler) {
        g_endHandler();
        return;
    }
    Form::unloadAll();
    QCoreApplication::exit(g_exitStatus);
}
}  // namespace

void endProgram(int exitStatus) {
    if (!g_ending) g_exitStatus = exitStatus;
    g_ending = true;
    throw ProgramEnding{};
}

int programExitStatus() { return g_exitStatus; }

bool programEnding() { return g_ending; }

void setProgramEndHandler(std::function<void()> handler) { g_endHandler = std::move(handler); }

void resetProgramEnding() {
    g_ending = false;
    g_finished = false;
    g_exitStatus = 0;
}

void runEntryPoint(const std::function<void()>& f) {
    if (g_ending) return;
    const WindowCodeScope busy;
    try {
        f();
        return;
    } catch (const ProgramEnding&) {
    } catch (const VbError& e) {
        showSystemMessage({SystemIcon::Critical, QStringLiteral("VELPO"),
                           QStringLiteral("Errore di run-time %1:%2%3").arg(e.number()).arg(QChar(13)).arg(e.description())});
    } catch (const std::exception& e) {
        showSystemMessage({SystemIcon::Critical, QStringLiteral("VELPO"), QString::fromLocal8Bit(e.what())});
    }
    // An error that no trap caught ends the program as a failure.
    if (!g_ending) g_exitStatus = FailureExitStatus;
    g_ending = true;
    // Only the outermost entry point finishes; inner ones are left by the modal loops, which
    // rethrow once they see the program ending.
    finish();
}

}  // namespace velpo
