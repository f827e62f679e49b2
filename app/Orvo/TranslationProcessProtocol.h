#pragma once
// The line protocol spoken with the translation helper process: one compact
// JSON object per line in both directions. Requests carry an id and the
// items; the process answers with a ready line once loaded and one answer
// line per request, in any order. Lines the app does not recognise are
// ignored, so free text on the process's output is harmless.

#include "Orvo/LocalTranslationEngine.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Orvo::TranslationProcessProtocol {

// The request line, ended by one LF. The JSON is ASCII only (every other
// character escaped), so no line terminator can stand inside it.
std::string encodeRequest(std::string_view id, const std::vector<LocalTranslationItem>& items);

struct Ignored {};
struct Ready {};
struct Answer {
    std::string id;
    // Nothing when "results" is missing or not an array of objects.
    std::optional<std::vector<LocalTranslationEngine::Result>> results;
};
using Line = std::variant<Ignored, Ready, Answer>;

// What a line of the process's output says. A line with "event": "ready"
// is a ready line whatever else it carries; an answer needs a string "id".
Line classify(std::string_view line);

// The results of an answer for a request of `itemCount` items, or
// invalidResponse when they are missing or not one per item.
std::variant<std::vector<LocalTranslationEngine::Result>, LocalTranslationError> complete(
    const Answer& answer, std::size_t itemCount);

// The last bytes of the process's standard error: more than 600 kept are
// cut to the last 400. Safe to append from a reader thread.
class ErrorTail {
  public:
    static constexpr std::size_t limit = 600;
    static constexpr std::size_t kept = 400;

    void append(std::string_view bytes);
    // The tail as UTF-8 (invalid bytes repaired) with every LF a blank.
    std::string text() const;

  private:
    mutable std::mutex mutex_;
    std::string bytes_;
};

}  // namespace Orvo::TranslationProcessProtocol
