#include "OrvoDomain/TranslationTerminology.h"

#include "OrvoDomain/Glossary.h"
#include "OrvoDomain/UnicodeLines.h"

#include "Text/Text.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace OrvoDomain {

namespace {

// Processing steps (about a millisecond each) one search may take. The
// patterns here match in linear time; the limit only guards against a text
// that would still make a search run away.
constexpr int32_t matchTimeLimitSteps = 5000;

const std::u16string_view placeholderPrefix = u"__ORVO_TERM_";
const std::u16string_view placeholderSuffix = u"__";

icu::UnicodeString u16(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString placeholder(std::int64_t number) {
    icu::UnicodeString p(placeholderPrefix.data(), int32_t(placeholderPrefix.size()));
    p += icu::UnicodeString::fromUTF8(std::to_string(number));
    p.append(placeholderSuffix.data(), int32_t(placeholderSuffix.size()));
    return p;
}

std::unique_ptr<icu::RegexPattern> compile(const icu::UnicodeString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(pattern, 0, parseError, status));
    if (U_FAILURE(status)) return nullptr;
    return compiled;
}

// Two to eight single capitals, each separated from the next by whitespace,
// full stops or hyphens, with an optional final full stop.
const icu::RegexPattern& spelledLetters() {
    static const std::unique_ptr<icu::RegexPattern> pattern =
        compile(u"(?<![\\p{L}\\p{N}_])\\p{Lu}(?:[\\s.\\-]+\\p{Lu}){1,7}\\.?(?![\\p{L}\\p{N}_])");
    return *pattern;
}

// An exact placeholder or one the model altered: any letter case, spaces
// or underscores between its parts, the number optional.
const icu::RegexPattern& placeholderForms() {
    static const std::unique_ptr<icu::RegexPattern> pattern =
        compile(u"(?i)(?:_\\s*){0,2}ORVO[\\s_]*TERM(?:[\\s_]*(\\p{Nd}+))?(?:\\s*_){0,2}");
    return *pattern;
}

struct Match {
    int32_t start;
    int32_t end;
    icu::UnicodeString group;  // the first capture group, when asked for
};

// Every match in order, or nothing when the search fails or runs out of time
// (the caller then leaves the text alone rather than acting on half of it).
std::optional<std::vector<Match>> findAll(const icu::RegexPattern& pattern,
                                          const icu::UnicodeString& text, bool withGroup = false) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status)) return std::nullopt;
    matcher->setTimeLimit(matchTimeLimitSteps, status);
    std::vector<Match> matches;
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match m{matcher->start(status), matcher->end(status), {}};
        if (withGroup) m.group = matcher->group(1, status);
        matches.push_back(std::move(m));
    }
    if (U_FAILURE(status)) return std::nullopt;
    return matches;
}

// Escapes every character that is not a letter or digit on its own, so no
// text in a term (not even "\E") can end the quoting early.
icu::UnicodeString escaped(const icu::UnicodeString& literal) {
    icu::UnicodeString out;
    for (int32_t i = 0; i < literal.length();) {
        const UChar32 c = literal.char32At(i);
        if (!u_isalnum(c)) out += u'\\';
        out += c;
        i += U16_LENGTH(c);
    }
    return out;
}

struct Replacer {
    icu::UnicodeString text;
    std::map<std::string, std::string> replacements;
    std::int64_t counter = 0;

    // From the last match to the first, so earlier positions stay valid.
    template <class Value>
    void replace(const std::vector<Match>& matches, Value&& valueOf) {
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            const icu::UnicodeString matched = text.tempSubStringBetween(it->start, it->end);
            const icu::UnicodeString p = placeholder(counter++);
            replacements[utf8(p)] = valueOf(matched);
            text.replace(it->start, it->end - it->start, p);
        }
    }
};

bool contextContains(const std::string& contextKey, const std::vector<std::string>& words) {
    for (const auto& word : words) {
        const std::string w = Glossary::normalize(word);
        if (!w.empty() && contextKey.find(w) != std::string::npos) return true;
    }
    return false;
}

// The number written in a placeholder's digits (any script's decimal
// digits), or nothing when it is absent or too long to be one of ours.
std::optional<std::int64_t> placeholderNumber(const icu::UnicodeString& digits) {
    if (digits.isEmpty() || digits.countChar32() > 18) return std::nullopt;
    std::int64_t n = 0;
    for (int32_t i = 0; i < digits.length();) {
        const UChar32 c = digits.char32At(i);
        n = n * 10 + u_charDigitValue(c);
        i += U16_LENGTH(c);
    }
    return n;
}

bool isWhitespace(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// Plain replacement of exact placeholders, longest first: the fallback when
// the tolerant search cannot run.
std::string restoreExactly(std::string text, const std::map<std::string, std::string>& map) {
    std::vector<const std::pair<const std::string, std::string>*> entries;
    for (const auto& entry : map) entries.push_back(&entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](auto* a, auto* b) { return a->first.size() > b->first.size(); });
    for (const auto* entry : entries) {
        std::string out;
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(entry->first, from)) != std::string::npos;) {
            out.append(text, from, at - from);
            out += entry->second;
            from = at + entry->first.size();
        }
        out.append(text, from);
        text = std::move(out);
    }
    return text;
}

TranslationTerminology makeEconomics() {
    using Policy = TranslationTerminology::Policy;
    const auto keep = [](const char* source, bool caseSensitive = false) {
        return TranslationTerminology::Term{source, "", Policy::keepEnglish(), caseSensitive};
    };
    const auto translate = [](const char* source, const char* target) {
        return TranslationTerminology::Term{source, target, Policy::translate(), false};
    };
    const auto inContext = [](const char* source, const char* target,
                              std::vector<std::string> words) {
        return TranslationTerminology::Term{
            source, target, Policy::translateWhenContextContains(std::move(words)), false};
    };
    return TranslationTerminology({
        translate("basis points", "điểm cơ bản"),
        translate("gross domestic product", "tổng sản phẩm quốc nội"),
        translate("current-account deficit", "thâm hụt tài khoản vãng lai"),
        translate("operating margin", "biên lợi nhuận hoạt động"),
        translate("gross margin", "biên lợi nhuận gộp"),
        translate("net margin", "biên lợi nhuận ròng"),
        translate("free cash flow", "dòng tiền tự do"),
        translate("cash flow", "dòng tiền"),
        translate("market capitalization", "vốn hóa thị trường"),
        translate("earnings per share", "lợi nhuận trên mỗi cổ phiếu"),
        translate("bond yield", "lợi suất trái phiếu"),
        inContext("yield", "lợi suất",
                  {"bond", "treasury", "coupon", "interest", "yield curve", "government debt"}),
        inContext("margin", "biên lợi nhuận", {"operating", "gross", "net", "profit", "ebitda"}),
        inContext("spread", "chênh lệch", {"credit", "bond", "yield", "bid", "ask", "interest"}),
        keep("EBITDA"),
        keep("EBIT"),
        keep("GDP"),
        keep("CPI"),
        keep("IPO"),
        keep("ETF"),
        keep("FOMC"),
        keep("Fed", true),
        keep("S&P 500"),
        keep("NASDAQ"),
        keep("Bloomberg"),
        keep("Reuters"),
        keep("Bitcoin"),
        keep("Ethereum"),
        keep("fintech"),
        keep("blockchain"),
    });
}

}  // namespace

TranslationTerminology::TranslationTerminology(const std::vector<Term>& terms) {
    for (const auto& term : terms) {
        if (!unicode::trimmed(term.source).empty()) this->terms.push_back(term);
    }
}

const TranslationTerminology& TranslationTerminology::economics() {
    static const TranslationTerminology preset = makeEconomics();
    return preset;
}

TranslationTerminology::PreparedText TranslationTerminology::prepare(
    std::string_view text, std::string_view sourceLanguage, std::string_view targetLanguage) const {
    Replacer r{u16(text), {}, 0};

    // The last acronym in the text gets number 0.
    if (auto matches = findAll(spelledLetters(), r.text)) {
        r.replace(*matches, [](const icu::UnicodeString& m) { return utf8(m); });
    }

    if (platform::text::lowercased(sourceLanguage) != "en" ||
        platform::text::lowercased(targetLanguage) != "vi") {
        return PreparedText{utf8(r.text), std::move(r.replacements)};
    }

    const std::string contextKey = Glossary::normalize(text);

    // Longer terms first, so "free cash flow" is protected before "cash flow".
    std::vector<std::pair<std::size_t, const Term*>> ordered;
    for (const auto& term : terms)
        ordered.emplace_back(platform::text::graphemeCount(term.source), &term);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    for (const auto& entry : ordered) {
        const Term* term = entry.second;
        if (term->policy.kind() == Policy::Kind::translateWhenContextContains &&
            !contextContains(contextKey, term->policy.contextWords())) {
            continue;
        }
        // Case-insensitivity covers the term only: applied to the letter
        // classes around it, ICU would compute their case closure on every
        // compile (milliseconds each), and those classes are closed under
        // case already.
        icu::UnicodeString pattern(u"(?<![\\p{L}\\p{N}_])");
        pattern += term->caseSensitive ? u"(?:" : u"(?i:";
        pattern += escaped(u16(term->source));
        pattern += u")(?![\\p{L}\\p{N}_])";
        const auto compiled = compile(pattern);
        if (!compiled) continue;
        const auto matches = findAll(*compiled, r.text);
        if (!matches) continue;
        const bool keep = term->policy.kind() == Policy::Kind::keepEnglish;
        r.replace(*matches,
                  [&](const icu::UnicodeString& m) { return keep ? utf8(m) : term->target; });
    }
    return PreparedText{utf8(r.text), std::move(r.replacements)};
}

std::string TranslationTerminology::PreparedText::restoringTerms(
    std::string_view translated) const {
    // Nothing was protected, so nothing in the text is ours to touch.
    if (replacements.empty()) return std::string(translated);

    const icu::UnicodeString input = u16(translated);
    const auto matches = findAll(placeholderForms(), input, true);
    if (!matches) return restoreExactly(std::string(translated), replacements);

    icu::UnicodeString out;
    int32_t from = 0;
    for (const auto& m : *matches) {
        const icu::UnicodeString matched = input.tempSubStringBetween(m.start, m.end);
        const auto number = placeholderNumber(m.group);
        // "Orvo term" in plain words is the user's text, not a placeholder.
        if (!number && matched.indexOf(u'_') < 0) continue;

        out.append(input, from, m.start - from);
        from = m.end;
        const auto found =
            number ? replacements.find(utf8(placeholder(*number))) : replacements.end();
        if (found != replacements.end()) {
            out += u16(found->second);
            continue;
        }
        // A fragment naming no recorded term is dropped, with one of the two
        // spaces it stood between.
        const bool spaceBefore = out.isEmpty() || isWhitespace(out.char32At(out.length() - 1));
        if (spaceBefore && from < input.length() && isWhitespace(input.char32At(from)))
            from += U16_LENGTH(input.char32At(from));
    }
    out.append(input, from, input.length() - from);
    return utf8(out);
}

}  // namespace OrvoDomain
