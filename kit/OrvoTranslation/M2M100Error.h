#pragma once
// The error of the on-device translation model: files it cannot read,
// languages it lacks, weights it misses and texts too long for its window.

#include "Error/Error.h"

#include <string>

namespace OrvoTranslation {

class M2M100Error : public platform::Error {
  public:
    enum class Kind {
        badFile,
        unsupportedLanguage,
        missingWeight,
        tooLong,
        emptyTranslation,
        degenerateTranslation,
    };

    // `what` is a file name or a reason.
    static M2M100Error badFile(const std::string& what);
    static M2M100Error unsupportedLanguage(const std::string& code);
    static M2M100Error missingWeight(const std::string& name);
    static M2M100Error tooLong();
    // Nothing usable came out of the network for an item.
    static M2M100Error emptyTranslation();
    // The output looks like a runaway repetition, not a translation.
    static M2M100Error degenerateTranslation();

    Kind kind() const { return kind_; }
    // The file name, reason, language code or weight name; empty for the cases without one.
    const std::string& payload() const { return payload_; }

    friend bool operator==(const M2M100Error& a, const M2M100Error& b) {
        return a.kind_ == b.kind_ && a.payload_ == b.payload_;
    }

  private:
    M2M100Error(Kind kind, std::string payload, const std::string& description)
        : platform::Error(description), kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::string payload_;
};

}  // namespace OrvoTranslation
