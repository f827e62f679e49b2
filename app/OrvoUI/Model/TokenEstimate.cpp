/*
 * Adds up the lines' characters and per-line cost, then words the token count whole or in
 * thousands.
 */
#include "OrvoUI/Model/TokenEstimate.h"

#include "Text/Text.h"

#include <charconv>
#include <cstdint>

namespace OrvoUI::Model::TokenEstimate {

namespace {

constexpr std::int64_t perLine = 12;
constexpr std::int64_t charsPerToken = 4;

}  // namespace

std::string text(const std::vector<TranscriptLine>& lines) {
    std::int64_t chars = 0;
    for (const TranscriptLine& line : lines) {
        chars += static_cast<std::int64_t>(platform::text::graphemeCount(line.text)) + perLine;
    }
    // Rounds down but never below 1: one line of 5 characters gives 17 / 4 = 4, and an empty list
    // gives 1.
    const std::int64_t tokens = chars < charsPerToken ? 1 : chars / charsPerToken;
    if (tokens < 1000) return "~" + std::to_string(tokens) + " tokens";
    // std::to_chars never reads the process locale.
    char buffer[32];
    // to_chars writes no terminating null, so the string ends at `written.ptr`.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(tokens) / 1000.0,
                      std::chars_format::fixed, 1);
    return "~" + std::string(buffer, written.ptr) + "k tokens";
}

}  // namespace OrvoUI::Model::TokenEstimate
