#pragma once
// The command line of pipeline-eval: the case folder, where the report goes,
// and which stage stands in for each model-backed stage.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Error/Error.h"

namespace OrvoEvaluation {

struct EvaluationOptions {
    enum class Transcriber { oracle, replay };
    enum class Diarizer { oracle, replay, none };

    std::filesystem::path caseFolder;
    std::filesystem::path output = "report.json";
    Transcriber transcriber = Transcriber::oracle;
    Diarizer diarizer = Diarizer::oracle;
    // Where recorded stage outputs are read from (replay) or written to.
    std::optional<std::filesystem::path> replayDir;
    std::optional<std::filesystem::path> recordDir;
    std::optional<std::filesystem::path> glossary;  // replaces the case's glossary.txt
    bool help = false;

    // Throws UsageError for anything it does not understand.
    static EvaluationOptions parse(const std::vector<std::string>& arguments);
    static const char* usage();
};

class UsageError : public platform::Error {
  public:
    explicit UsageError(const std::string& message) : platform::Error(message) {}
};

}  // namespace OrvoEvaluation
