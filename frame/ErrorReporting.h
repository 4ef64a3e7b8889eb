#pragma once
// The one place where run-time failures are reported. A procedure that traps errors keeps
// ErrorSection up to date through an ErrorTrap and hands what it catches to ReportError, whose
// verdict (ErrorOutcome) says whether to go on with the next step or leave the procedure.
#include "platform/Error.h"

#include <QString>
#include <exception>

namespace velpo {

constexpr int OutcomeContinue = 2;
constexpr int OutcomeLeave = 3;

// Passes the expected cases silently, shows every other error with its number and section, and
// sets ErrorOutcome (and RecordMissing for the expected missing records).
void ReportError(const VbError& e);

// The text ReportError shows for an error in a section, or an empty text when it is silent.
QString errorReportText(int number, int section, const QString& description, bool startingUp);

// Turns whatever was thrown into a VbError; ProgramEnding passes through untouched.
VbError currentError(std::exception_ptr e);

class ErrorTrap {
public:
    // Arms the trap: ErrorSection = base.
    explicit ErrorTrap(int base);
    void section(int s);
    // Runs one step. On a reported error: returns true when the procedure goes on with its next
    // step, false when it must be left; during start-up a leave ends the program.
    template <class F>
    bool run(F&& f) {
        try {
            f();
            return true;
        } catch (const ProgramEnding&) {
            throw;
        } catch (...) {
            return handle(std::current_exception());
        }
    }
    // Runs a command block whose last step is its own restart of the window's scan. Errors are
    // reported as run() does; returns true only when the block ran to its end. A block cut
    // short by an error, also by one passed silently, skipped that restart, and the caller
    // must make up for it, so that a switch user is never left without a scan.
    template <class F>
    bool runWhole(F&& f) {
        bool whole = false;
        run([&] {
            f();
            whole = true;
        });
        return whole;
    }
    // Sets ErrorSection to base + 90 (the normal end).
    void end();
    int base() const { return base_; }

private:
    bool handle(std::exception_ptr e);
    int base_;
};

}  // namespace velpo
