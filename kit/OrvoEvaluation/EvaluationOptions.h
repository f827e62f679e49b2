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
    enum class Transcriber { oracle, replay, recognizer };
    enum class VoiceActivity { oracle, model };
    enum class Diarizer { oracle, replay, none, unified };

    std::filesystem::path caseFolder;
    std::filesystem::path output = "report.json";
    Transcriber transcriber = Transcriber::oracle;
    VoiceActivity vad = VoiceActivity::oracle;
    Diarizer diarizer = Diarizer::oracle;
    // The engine module the model stages load from the speech model cache,
    // and the language the recognizer is held to (none: it detects it).
    std::optional<std::filesystem::path> engine;
    std::optional<std::string> language;
    // Where recorded stage outputs are read from (replay) or written to.
    std::optional<std::filesystem::path> replayDir;
    std::optional<std::filesystem::path> recordDir;
    std::optional<std::filesystem::path> glossary;  // replaces the case's glossary.txt
    bool help = false;

    bool usesModels() const {
        return transcriber == Transcriber::recognizer || vad == VoiceActivity::model ||
               diarizer == Diarizer::unified;
    }

    // Throws UsageError for anything it does not understand.
    static EvaluationOptions parse(const std::vector<std::string>& arguments);
    static const char* usage();
};

class UsageError : public platform::Error {
  public:
    explicit UsageError(const std::string& message) : platform::Error(message) {}
};

}  // namespace OrvoEvaluation
