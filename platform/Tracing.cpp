#include "platform/Tracing.h"

namespace velpo {

// Warnings and above only, unless a rule says otherwise: the traces are debug messages.
Q_LOGGING_CATEGORY(traceSelect, "velpo.select", QtWarningMsg)
Q_LOGGING_CATEGORY(traceDatabaseFiles, "velpo.database.files", QtWarningMsg)
Q_LOGGING_CATEGORY(traceFirstHighlight, "velpo.firsthighlight", QtWarningMsg)

}  // namespace velpo
