// pipeline-eval: runs the transcription pipeline over one reference case and
// writes the run report.

#include "OrvoEvaluation/Evaluation.h"
#include "OrvoEvaluation/EvaluationOptions.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace OrvoEvaluation;
    EvaluationOptions options;
    try {
        options = EvaluationOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pipeline-eval: %s\n\n%s", e.what(), EvaluationOptions::usage());
        // Exit status 2 marks a bad command line and 1 a failed run, so a calling script can tell
        // them apart.
        return 2;
    }
    if (options.help) {
        // Requested help is a normal result, so it goes to stdout with status 0; after a usage
        // error the same text goes to stderr.
        std::fputs(EvaluationOptions::usage(), stdout);
        return 0;
    }
    try {
        const auto report = evaluate(options);
        // Written before the summary is printed, so an exception here leaves no line claiming
        // success.
        writeReport(report, options.output);
        std::printf("%s: %zu lines, %lld speakers; report written to %s\n", report.case_.c_str(),
                    report.lines.size(), static_cast<long long>(report.diarization.numSpeakers),
                    options.output.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pipeline-eval: %s\n", e.what());
        return 1;
    }
}
