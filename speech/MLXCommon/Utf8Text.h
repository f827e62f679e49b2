#pragma once
// UTF-8 helpers the tokenizers need beyond platform::text: splitting into
// user-perceived characters and repairing invalid byte sequences.

#include <string>
#include <string_view>
#include <vector>

namespace MLXCommon::utf8 {

// Extended grapheme clusters, in order; views into `text`.
std::vector<std::string_view> graphemes(std::string_view text);

// `bytes` with every invalid sequence replaced by U+FFFD.
std::string repaired(std::string_view bytes);

// Strips tab and space separators (category Zs) from both ends; line breaks stay.
std::string trimmedHorizontalSpace(std::string_view text);

}  // namespace MLXCommon::utf8
