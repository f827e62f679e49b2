#pragma once
// The serving side of the translation line protocol: the command line the
// app starts the helper with, the ready line once the model is loaded, and
// one answer line per request line. Every line written is ASCII-only JSON
// (other characters as \u escapes), so no line terminator the app splits at
// can stand inside it.

#include "Error/Error.h"
#include "OrvoTranslation/M2M100Translator.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoTranslationHelper {

class UsageError : public platform::Error {
  public:
    using platform::Error::Error;
};

struct Arguments {
    std::filesystem::path base;
    std::filesystem::path weights;
    int bits = 0;

    friend bool operator==(const Arguments&, const Arguments&) = default;
};

// "--base-dir" <folder> "--weights" <file> "--serve" ["--bits" 0|4|8], in
// any order; throws UsageError for anything else.
Arguments parseArguments(const std::vector<std::string>& arguments);

using Translate = std::function<std::vector<OrvoTranslation::M2M100Translator::Result>(
    const std::vector<OrvoTranslation::M2M100Translator::Item>&)>;

// The answer line (without its LF) for one request line, or nothing for a
// line that is no request (not JSON, not an object, no string "id"); why a
// line was refused or an item is malformed goes to `diagnostics`.
std::optional<std::string> answer(std::string_view request, const Translate& translate,
                                  std::ostream& diagnostics);

// Writes the ready line, then answers every request line of `input` in turn
// until it ends.
void serve(std::istream& input, std::ostream& output, std::ostream& diagnostics,
           const Translate& translate);

}  // namespace OrvoTranslationHelper
