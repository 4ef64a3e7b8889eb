#pragma once
// Ending the program, and the guard that every event entry point runs its code in, so that no
// exception ever crosses Qt's event loop.
#include <functional>

namespace velpo {

// Ends the program from anywhere: marks it ending and unwinds to the entry point, which then
// closes every window and leaves the event loop. The process ends with exitStatus: 0 for an
// ordinary end, else the failure's code, so that whoever started the program can tell.
[[noreturn]] void endProgram(int exitStatus = 0);
// The status of an ending caused by an error that carries no code of its own.
inline constexpr int FailureExitStatus = 1;
bool programEnding();
int programExitStatus();
// What happens once the stack has unwound; the default unloads every form and quits the
// application's event loop. Tests install their own. nullptr restores the default.
void setProgramEndHandler(std::function<void()> handler);
// Tests: forget that the program was ending.
void resetProgramEnding();

// Runs one event entry point. A ProgramEnding ends the program; an error that no trap caught
// is shown by the system message box and ends the program, like the classic runtime did.
void runEntryPoint(const std::function<void()>& f);

}  // namespace velpo
