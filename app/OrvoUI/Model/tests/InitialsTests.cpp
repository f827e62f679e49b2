#include "OrvoUI/Model/Initials.h"

#include <gtest/gtest.h>

#include <utility>

namespace OrvoUI::Model {
namespace {

TEST(Initials, FirstAndLastWordsFirstCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Anna Maria Berg", "AB"},
        {"\u0111\u1ee9c", "\u0110"},  // đức: one word, one upper-cased letter
        {"", "?"},
        {"  ", "?"},
        {"\u00a0ann\tlee\n", "AL"},      // Unicode white space splits and trims
        {"e\u0301va nagy", "E\u0301N"},  // a character, not a code point
        {"zofia", "Z"},
    };
    for (const auto& [name, letters] : cases)
        EXPECT_EQ(initials(name), letters) << "'" << name << "'";
}

}  // namespace
}  // namespace OrvoUI::Model
