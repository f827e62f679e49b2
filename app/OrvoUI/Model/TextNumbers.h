#pragma once
// Whole numbers read from display texts and speaker keys. A text "reads as a
// base-10 integer" when it is an optional "+" or "-" followed by ASCII digits
// only, and the value fits 64 bits.

#include <cstdint>
#include <optional>
#include <string_view>

namespace OrvoUI::Model {

std::optional<std::int64_t> parseInteger(std::string_view text);

// The pieces of `text` between ":" that read as integers, folded from the
// left as total * 60 + piece (empty and unreadable pieces are skipped). None
// when the total overflows 64 bits.
std::optional<std::int64_t> foldBase60(std::string_view text);

// The number after `prefix` in `key` when the rest reads as an integer
// greater than 0 ("s7" with prefix "s" gives 7; "s0", "s-1", "s", "S1" none).
std::optional<std::int64_t> positiveNumberAfter(std::string_view key, std::string_view prefix);

}  // namespace OrvoUI::Model
