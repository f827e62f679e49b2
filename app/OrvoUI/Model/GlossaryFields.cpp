// Normalising what a glossary file says about one entry: the term check, the
// canonical alias text and language codes read from free text.
#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/GlossaryImportText.h"

#include "Text/Text.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace OrvoUI::Model::GlossaryImport {
namespace {

using detail::split;
using platform::text::trimmedHorizontalSpace;
using platform::text::trimmedWhiteSpace;

const std::unordered_map<std::string, std::string>& names() {
    static const std::unordered_map<std::string, std::string> table = {
        {"vietnamese", "VI"},
        {"english", "EN"},
        {"chinese", "ZH"},
        {"mandarin", "ZH"},
        {"japanese", "JA"},
        {"korean", "KO"},
        {"french", "FR"},
        {"german", "DE"},
        {"spanish", "ES"},
        {"thai", "TH"},
        {"russian", "RU"},
        {"all", "ALL"},
        {"any", "ALL"},
        {"mixed", "ALL"},
        // Two words: only found when it is the whole language text.
        {platform::text::nfc("ti\xE1\xBA\xBFng vi\xE1\xBB\x87t"), "VI"},
    };
    return table;
}

std::optional<std::string> languageCode(std::string_view word) {
    const auto named = names().find(std::string(word));
    if (named != names().end()) return named->second;
    const std::vector<std::string_view> parts = split(word, {"-", "_"});
    const std::string_view stem = parts.empty() ? word : parts.front();
    const std::vector<std::string_view> letters = unicode::graphemes(stem);
    if (letters.size() != 2) return std::nullopt;
    for (std::string_view c : letters)
        if (!unicode::isAlphabetic(unicode::firstScalar(c))) return std::nullopt;
    return platform::text::uppercased(stem);
}

std::vector<std::string> unique(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const std::string& s : items)
        if (seen.insert(s).second) out.push_back(s);
    return out;
}

// Invisible format characters (general category Cf) that only ever come
// along by accident in a term. Other Cf characters carry meaning: the
// joiners U+200C and U+200D, bidirectional marks, and emoji tags.
bool isStrayFormatCharacter(char32_t c) {
    return c == 0x00AD || c == 0x200B || c == 0x2060 || c == 0xFEFF;
}

}  // namespace

std::string storedText(std::string_view text) {
    // Most terms are plain printable ASCII, where only the ends change; an
    // import plans every term of a large file.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return std::string(trimmedWhiteSpace(text));
    const std::string line = platform::text::singleLine(text);
    std::string kept;
    kept.reserve(line.size());
    for (const platform::text::ScalarRange& s : platform::text::scalarRanges(line))
        if (!isStrayFormatCharacter(s.scalar))
            kept.append(line, s.range.begin, s.range.end - s.range.begin);
    // Trimmed again: a space may have stood behind a removed character.
    return platform::text::nfc(trimmedWhiteSpace(kept));
}

std::string termKey(std::string_view term) {
    return platform::text::lowercased(storedText(term));
}

std::optional<std::string> problem(std::string_view term) {
    const std::string_view trimmed = trimmedWhiteSpace(term);
    if (trimmed.empty()) return std::string("No term");
    if (trimmed.size() > maximumTermCharacters &&
        platform::text::graphemeCount(trimmed) > maximumTermCharacters)
        return std::string("Longer than 80 characters");
    return std::nullopt;
}

std::string normalisedAliases(std::string_view aliases) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (std::string_view piece : split(aliases, {",", ";", "|", "\n"})) {
        const std::string_view alias = trimmedWhiteSpace(piece);
        if (alias.empty()) continue;
        if (seen.insert(platform::text::lowercased(alias)).second) kept.emplace_back(alias);
    }
    return unicode::join(kept, ", ");
}

std::vector<std::string> aliasList(std::string_view aliases) {
    const std::string canonical = normalisedAliases(aliases);
    std::vector<std::string> out;
    for (std::string_view piece : split(canonical, {","}))
        out.emplace_back(trimmedHorizontalSpace(piece));
    return out;
}

std::vector<std::string> languages(std::string_view text) {
    // A name of several words ("tiếng việt") as the whole text.
    const std::string whole =
        platform::text::nfc(platform::text::lowercased(trimmedWhiteSpace(text)));
    if (whole.find(' ') != std::string::npos) {
        const auto named = names().find(whole);
        if (named != names().end()) return {named->second};
    }
    std::vector<std::string> codes;
    for (std::string_view piece : split(text, {",", ";", "|", "/", "&", "+", " ", "\n"})) {
        const std::string word = platform::text::lowercased(trimmedHorizontalSpace(piece));
        if (word.empty()) continue;
        if (auto code = languageCode(word)) codes.push_back(std::move(*code));
    }
    return unique(codes);
}

std::string Row::languageText() const {
    return unicode::join(languages, "|");
}

}  // namespace OrvoUI::Model::GlossaryImport
