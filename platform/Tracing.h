#pragma once
// The program's traces: the lines that the end-to-end tests and the benchmarks read from its
// standard error. Each is a logging category whose debug messages are off until QT_LOGGING_RULES
// turns them on, e.g. QT_LOGGING_RULES="velpo.select.debug=true" (or "velpo.*.debug=true" for
// all). They go through Qt's message handler: with QT_MESSAGE_PATTERN="%{message}" each line is
// the text below alone, without its category in front.
#include <QLoggingCategory>

namespace velpo {

// "velpo-select <window class> <index>": each button that a select switch acted on.
Q_DECLARE_LOGGING_CATEGORY(traceSelect)
// "velpo-database-file <path>": each database file handed to the engine to open or create.
Q_DECLARE_LOGGING_CATEGORY(traceDatabaseFiles)
// "velpo-first-highlight <ns>": the moment the process's first highlight frame is painted, in
// nanoseconds of the monotonic clock.
Q_DECLARE_LOGGING_CATEGORY(traceFirstHighlight)

}  // namespace velpo
