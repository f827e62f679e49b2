#pragma once
// The error of the evaluation harness's replay and reference-case loaders.
// The runner itself never raises it.

#include "Error/Error.h"

#include <string>

namespace OrvoPipeline {

class PipelineError : public platform::Error {
  public:
    enum class Kind { replayMissing, invalidCase };

    // A replayed item (keyed by the harness) has no recorded output.
    static PipelineError replayMissing(const std::string& key) {
        return PipelineError(
            Kind::replayMissing, key,
            "no recorded output for " + key + " \u2014 re-record with --record-dir");
    }
    // What is wrong with an evaluation case.
    static PipelineError invalidCase(const std::string& message) {
        return PipelineError(Kind::invalidCase, message, "invalid case: " + message);
    }

    Kind kind() const { return kind_; }
    const std::string& payload() const { return payload_; }
    std::string description() const { return what(); }

  private:
    PipelineError(Kind kind, std::string payload, const std::string& text)
        : platform::Error(text), kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::string payload_;
};

}  // namespace OrvoPipeline
