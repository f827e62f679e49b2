/*
 * Lets callers turn token ids into text and back without knowing the tokenizer behind the
 * interface, and gives format failures an error type of their own.
 */
#pragma once
// The text <-> token id interface that speech models read vocabularies with.

#include "Error/Error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MLXCommon {

class TokenizerProtocol {
  public:
    virtual ~TokenizerProtocol() = default;

    virtual std::string decode(const std::vector<std::int64_t>& tokens) const = 0;
    virtual std::vector<std::int64_t> encode(const std::string& text) const = 0;
};

class TokenizerError : public platform::Error {
  public:
    static TokenizerError invalidFormat(const std::string& explanation) {
        return TokenizerError(explanation);
    }
    const std::string& explanation() const { return explanation_; }

  private:
    // Private, so errors are made through invalidFormat; the base gets the prefixed message, while
    // explanation_ keeps the bare text.
    explicit TokenizerError(const std::string& explanation)
        : platform::Error("Invalid tokenizer format: " + explanation), explanation_(explanation) {}

    std::string explanation_;
};

}  // namespace MLXCommon
