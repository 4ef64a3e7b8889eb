#pragma once
// The end of every benchmark program: runs the benchmarks named on the command line and exits
// with status 1 when any of them stopped with an error (SkipWithError), so that `make bench`
// stops there instead of printing a figure that was never measured.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vector>

namespace velpo::bench {

class ErrorCountingReporter : public benchmark::ConsoleReporter {
public:
    ErrorCountingReporter()
        : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) ++errors;
        benchmark::ConsoleReporter::ReportRuns(runs);
    }
    int errors = 0;
};

inline int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.errors == 0 ? 0 : 1;
}

}  // namespace velpo::bench
