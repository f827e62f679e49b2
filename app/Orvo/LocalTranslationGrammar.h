#pragma once
// A small deterministic clean-up of text around machine translation: white
// space collapsed, blanks before punctuation and inside brackets removed, a
// blank after a sentence or clause mark glued to the next word, and, in
// English, every sentence start capitalised. Applied to each item before it
// is translated and to its translation.

#include <string>
#include <string_view>

namespace Orvo::LocalTranslationGrammar {

// Pure: the same text and language code always give the same result.
// Numbers (3.5, 10:30), addresses and links (a@b.co, www.x.org,
// https://x.org/a) are left as they are.
std::string correct(std::string_view text, std::string_view language);

}  // namespace Orvo::LocalTranslationGrammar
