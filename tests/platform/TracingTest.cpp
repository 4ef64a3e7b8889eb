// The program's traces: logging categories that the end-to-end tests and the start-up benchmark
// turn on by name (QT_LOGGING_RULES), each silent unless a rule turns it on.
#include "platform/Tracing.h"

#include <gtest/gtest.h>

using namespace velpo;

TEST(TracingTest, EachTraceIsACategoryOfItsNameOffUnlessARuleTurnsItOn) {
    const struct {
        const QLoggingCategory& category;
        const char* name;
    } cases[] = {
        {traceSelect(), "velpo.select"},
        {traceDatabaseFiles(), "velpo.database.files"},
        {traceFirstHighlight(), "velpo.firsthighlight"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.category.categoryName(), c.name);
        EXPECT_FALSE(c.category.isDebugEnabled());
        EXPECT_FALSE(c.category.isInfoEnabled());
        EXPECT_TRUE(c.category.isWarningEnabled());
    }
}
