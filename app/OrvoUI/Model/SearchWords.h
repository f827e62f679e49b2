#pragma once
// Which words of a typed query the library search looks for: the
// white-space separated pieces holding a letter or a number, in the order
// typed, up to the 32nd different one. Every word more is another pass over
// the index, so a pasted page would search for minutes; the search screen
// says when words were left out.

#include <cstddef>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

inline constexpr std::size_t maxSearchWords = 32;

struct SearchWords {
    // The pieces searched, repeats included, as views into the query.
    std::vector<std::string_view> pieces{};
    // A searchable piece came after the last different one taken.
    bool leftOut = false;
};

SearchWords searchWords(std::string_view query);

}  // namespace OrvoUI::Model
