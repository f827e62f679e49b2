#pragma once
// The runner's own failures. Errors of stages, sources and the transcriber
// pass through the runner unchanged; this covers only what the runner itself
// refuses to do.

#include "Error/Error.h"

#include <string>

namespace OrvoPipeline {

class PipelineRunnerError : public platform::Error {
  public:
    enum class Kind {
        // A run asked for the unified speaker engine and supplied its models,
        // but this build has no unified track diarizer to drive them.
        unifiedEngineUnavailable,
    };

    static PipelineRunnerError unifiedEngineUnavailable() {
        return PipelineRunnerError(
            Kind::unifiedEngineUnavailable,
            "the unified speaker engine is not available in this build; run in hybrid mode",
            "Speaker detection could not start with the chosen engine.");
    }

    Kind kind() const { return kind_; }

  private:
    PipelineRunnerError(Kind kind, const std::string& text, std::string userText)
        : platform::Error(text, std::move(userText)), kind_(kind) {}

    Kind kind_;
};

}  // namespace OrvoPipeline
