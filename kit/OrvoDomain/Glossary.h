#pragma once
// The user's glossary terms as the recogniser's context. Two terms are the
// same when their normalised forms match; the first spelling met stays.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoDomain {

struct Glossary {
    // Longest context text, in user-perceived characters (grapheme clusters).
    static constexpr std::size_t maxContextCharacters = 1000;

    // Trimmed, none empty, none starting with "#", no two alike.
    std::vector<std::string> terms;

    Glossary() = default;
    explicit Glossary(const std::vector<std::string>& rawTerms);

    // One term a line; lines starting with "#" are comments.
    static Glossary fromFileContents(std::string_view text);

    // NFC, full lower case, hyphens and underscores as spaces, whitespace runs
    // collapsed to one space and trimmed.
    static std::string normalize(std::string_view s);

    // "Glossary: a, b, ..." up to maxContextCharacters; absent with no terms.
    // Stops at the first term that does not fit.
    std::optional<std::string> contextString() const;

    friend bool operator==(const Glossary&, const Glossary&) = default;
};

}  // namespace OrvoDomain
