#pragma once
// Protects text that machine translation would mangle: acronyms spelled
// letter by letter ("U. S.", "E-B-I-T"), for every language pair, and domain
// terms with a fixed translation or kept in English, from English to
// Vietnamese only. prepare() swaps each protected occurrence for a numbered
// placeholder; restoringTerms() puts the remembered text back afterwards.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoDomain {

struct TranslationTerminology {
    class Policy {
      public:
        enum class Kind { translate, keepEnglish, translateWhenContextContains };

        // Every occurrence becomes the term's target.
        static Policy translate() { return Policy(Kind::translate, {}); }
        // Every occurrence stays as written, in its own letter case.
        static Policy keepEnglish() { return Policy(Kind::keepEnglish, {}); }
        // As translate, only when the text contains one of the words.
        static Policy translateWhenContextContains(std::vector<std::string> words) {
            return Policy(Kind::translateWhenContextContains, std::move(words));
        }

        Kind kind() const { return kind_; }
        const std::vector<std::string>& contextWords() const { return contextWords_; }

        friend bool operator==(const Policy&, const Policy&) = default;

      private:
        Policy(Kind kind, std::vector<std::string> words)
            : kind_(kind), contextWords_(std::move(words)) {}

        Kind kind_;
        std::vector<std::string> contextWords_;
    };

    struct Term {
        std::string source;  // the English term looked for
        std::string target;  // its replacement after translation; empty when kept
        Policy policy = Policy::translate();
        bool caseSensitive = false;

        friend bool operator==(const Term&, const Term&) = default;
    };

    struct PreparedText {
        // What the translation model gets.
        std::string text;
        // Placeholder ("__ORVO_TERM_<n>__") to the text it stands for.
        std::map<std::string, std::string> replacements;

        // Puts the recorded text back in place of every placeholder. A
        // placeholder the model altered (letter case, spaces or underscores
        // around its parts) is still recognised; one that names no recorded
        // number is removed rather than shown.
        std::string restoringTerms(std::string_view translated) const;

        friend bool operator==(const PreparedText&, const PreparedText&) = default;
    };

    std::vector<Term> terms;

    TranslationTerminology() = default;
    // Keeps, unchanged and in order, every term whose source has something
    // other than whitespace.
    explicit TranslationTerminology(const std::vector<Term>& terms);

    // Thirty economics terms with Vietnamese targets, or kept in English.
    static const TranslationTerminology& economics();

    // Language tags are compared case-insensitively; domain terms apply only
    // from exactly "en" to exactly "vi".
    PreparedText prepare(std::string_view text, std::string_view sourceLanguage,
                         std::string_view targetLanguage) const;

    // prepare, the translating function on the prepared text, then restore.
    // An error of the function passes through unchanged.
    template <class Translate>
    std::string translate(std::string_view text, std::string_view sourceLanguage,
                          std::string_view targetLanguage, Translate&& translateText) const {
        const PreparedText prepared = prepare(text, sourceLanguage, targetLanguage);
        const std::string translated =
            std::invoke(std::forward<Translate>(translateText), prepared.text);
        return prepared.restoringTerms(translated);
    }

    friend bool operator==(const TranslationTerminology&, const TranslationTerminology&) = default;
};

}  // namespace OrvoDomain
