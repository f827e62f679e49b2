/*
 * Checks how terms are shielded from a translation model: prepare swaps spelled-out acronyms and
 * domain terms for numbered placeholders and records what each replaced, the model sees only that
 * text, and restoringTerms puts the recorded words back. Acronyms are replaced for each language
 * pair tried here, domain terms only from English to Vietnamese. The order of the term list
 * decides the numbering and which phrase wins when one contains another.
 */
#include "OrvoDomain/TranslationTerminology.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using OrvoDomain::TranslationTerminology;
using Policy = TranslationTerminology::Policy;
using Term = TranslationTerminology::Term;
using Map = std::map<std::string, std::string>;

namespace {

const TranslationTerminology& economics() {
    return TranslationTerminology::economics();
}

std::string p(int n) {
    return "__ORVO_TERM_" + std::to_string(n) + "__";
}

}  // namespace

TEST(TranslationTerminology, SpelledAcronymsForEveryLanguagePair) {
    const std::string text = "The U. S. and the U.K. back A I rules, E-B-I-T too, not GDP or X.";
    for (const auto& [source, target] : {std::pair{"fr", "vi"}, {"en", "de"}, {"en", "vi"}}) {
        const auto prepared = economics().prepare(text, source, target);
        // The last acronym gets number 0; GDP (no separators) and a single
        // capital are no spelled acronyms.
        const std::string gdp =
            std::string(source) == "en" && std::string(target) == "vi" ? p(4) : std::string("GDP");
        // Acronyms are replaced before the domain terms, so the four of them take 0 to 3 and GDP,
        // protected only from English to Vietnamese, gets 4. For the other pairs it stays in the
        // text as written.
        EXPECT_EQ(prepared.text, "The " + p(3) + " and the " + p(2) + " back " + p(1) + " rules, " +
                                     p(0) + " too, not " + gdp + " or X.")
            << source << ">" << target;
        EXPECT_EQ(prepared.replacements.at(p(3)), "U. S.");
        EXPECT_EQ(prepared.replacements.at(p(2)), "U.K.");
        EXPECT_EQ(prepared.replacements.at(p(1)), "A I");
        EXPECT_EQ(prepared.replacements.at(p(0)), "E-B-I-T");
        EXPECT_EQ(prepared.restoringTerms(prepared.text), text);
    }
}

TEST(TranslationTerminology, DomainTermsFromEnglishToVietnamese) {
    struct Case {
        const char* text;
        std::string prepared;
        Map replacements;
    };
    // Numbers are given term by term in list order, and within one term from the last match to the
    // first, so "GDP, gdp and Gdp" gets 2, 1, 0. "bond yield" stands before "yield" in the list
    // and is taken whole as 0. In "Gross Margin and margin" the first phrase is already a
    // placeholder when plain margin is reached, yet "gross" still counts as context, so the
    // context is looked up in the original text.
    const Case cases[] = {
        {"free cash flow rose while cash flow fell",
         p(0) + " rose while " + p(1) + " fell",
         {{p(0), "dòng tiền tự do"}, {p(1), "dòng tiền"}}},
        {"gdp grew", p(0) + " grew", {{p(0), "gdp"}}},
        {"BLOOMBERG said", p(0) + " said", {{p(0), "BLOOMBERG"}}},
        {"the Fed met", "the " + p(0) + " met", {{p(0), "Fed"}}},
        {"the fed met", "the fed met", {}},
        {"the yield curve of bonds", "the " + p(0) + " curve of bonds", {{p(0), "lợi suất"}}},
        {"crop yield was low", "crop yield was low", {}},
        {"the bond yield and the yield",
         "the " + p(0) + " and the " + p(1),
         {{p(0), "lợi suất trái phiếu"}, {p(1), "lợi suất"}}},
        {"net margins were thin", "net margins were thin", {}},
        {"margin without context", "margin without context", {}},
        // The context test is plain containment: "net" inside "internet".
        {"the internet margin", "the internet " + p(0), {{p(0), "biên lợi nhuận"}}},
        {"Gross Margin and margin",
         p(0) + " and " + p(1),
         {{p(0), "biên lợi nhuận gộp"}, {p(1), "biên lợi nhuận"}}},
        {"GDP_2024, 2GDP, GDP2, x_GDP", "GDP_2024, 2GDP, GDP2, x_GDP", {}},
        {"EBITDA and EBIT", p(0) + " and " + p(1), {{p(0), "EBITDA"}, {p(1), "EBIT"}}},
        {"the S&P 500 and a current-account deficit",
         "the " + p(1) + " and a " + p(0),
         {{p(0), "thâm hụt tài khoản vãng lai"}, {p(1), "S&P 500"}}},
        {"current account deficit", "current account deficit", {}},
        {"GDP, gdp and Gdp",
         p(2) + ", " + p(1) + " and " + p(0),
         {{p(0), "Gdp"}, {p(1), "gdp"}, {p(2), "GDP"}}},
        {"nothing to protect here", "nothing to protect here", {}},
    };
    for (const auto& c : cases) {
        const auto prepared = economics().prepare(c.text, "en", "vi");
        EXPECT_EQ(prepared.text, c.prepared) << c.text;
        // Kept terms record the spelling found in the text, translated ones their Vietnamese
        // target. A neighbouring letter, digit or underscore stops a match, as in "margins" or
        // "GDP_2024".
        EXPECT_EQ(prepared.replacements, c.replacements) << c.text;
    }
}

TEST(TranslationTerminology, RestoresTargetsAndTermsInTheirOwnCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"gdp and Gdp grew", "gdp and Gdp grew"},
        {"BLOOMBERG and the Fed", "BLOOMBERG and the Fed"},
        {"Free Cash Flow, then cash flow", "dòng tiền tự do, then dòng tiền"},
        {"U. S. basis points", "U. S. điểm cơ bản"},
    };
    // No model runs in between, so unprotected English words such as "then" stay. Kept terms
    // return in their source case, while "Free Cash Flow" becomes its target despite the capitals.
    for (const auto& [text, restored] : cases) {
        const auto prepared = economics().prepare(text, "en", "vi");
        EXPECT_EQ(prepared.restoringTerms(prepared.text), restored) << text;
    }
}

TEST(TranslationTerminology, LanguageTagsMustBeExactlyEnglishAndVietnamese) {
    // Case is ignored, but a region part disqualifies a tag: "en-US" is not taken as "en".
    const std::pair<const char*, const char*> qualifying[] = {{"en", "vi"}, {"EN", "Vi"}};
    const std::pair<const char*, const char*> others[] = {
        {"en-US", "vi"}, {"en", "vi-VN"}, {"fr", "vi"}, {"en", "de"}, {"vi", "en"}};
    // GDP has no separators, so the acronym rule leaves it alone and the result depends on the
    // domain terms alone.
    for (const auto& [s, t] : qualifying)
        EXPECT_EQ(economics().prepare("GDP", s, t).text, p(0)) << s << ">" << t;
    for (const auto& [s, t] : others)
        EXPECT_EQ(economics().prepare("GDP", s, t).text, "GDP") << s << ">" << t;
}

TEST(TranslationTerminology, RestoresAlteredPlaceholdersAndNeverShowsFragments) {
    // Both 1 and 10 are recorded: a restorer that stopped at the first digit would turn
    // placeholder 10 into the text of 1 followed by a stray 0.
    const TranslationTerminology::PreparedText prepared{
        "x", {{p(0), "GDP"}, {p(1), "dòng tiền"}, {p(10), "U. S."}}};
    // A number after the words is enough to recognise a placeholder whose underscores are gone, as
    // in "ORVO TERM 0"; with neither, "the Orvo term sheet" is left as prose. A placeholder
    // dropped between two spaces takes one of them with it, so "a b" has no double space.
    const std::pair<std::string, std::string> cases[] = {
        {"Tăng " + p(0) + " và " + p(1) + ".", "Tăng GDP và dòng tiền."},
        {p(10) + " " + p(1), "U. S. dòng tiền"},
        {p(0) + p(1), "GDPdòng tiền"},
        {"a __orvo_term_0__ b", "a GDP b"},
        {"a __Orvo_Term_1__ b", "a dòng tiền b"},
        {"a __ ORVO_TERM_0 __ b", "a GDP b"},
        {"a __ORVO _TERM_ 1__ b", "a dòng tiền b"},
        {"a ORVO_TERM_10 b", "a U. S. b"},
        {"a ORVO TERM 0 b", "a GDP b"},
        {"a _ORVO_TERM_0_, b", "a GDP, b"},
        // Numbers nobody recorded, and fragments without one, are dropped.
        {"a __ORVO_TERM_7__ b", "a b"},
        {"a __ORVO_TERM__ b", "a b"},
        {"__orvo_term_", ""},
        {"a (__ORVO_TERM_99__) b", "a () b"},
        // Plain words are the user's own.
        {"the Orvo term sheet", "the Orvo term sheet"},
        {"no placeholders", "no placeholders"},
    };
    for (const auto& [translated, expected] : cases)
        EXPECT_EQ(prepared.restoringTerms(translated), expected) << translated;
}

TEST(TranslationTerminology, NothingProtectedLeavesTheTranslationAlone) {
    const auto prepared = economics().prepare("nothing here", "en", "vi");
    EXPECT_TRUE(prepared.replacements.empty());
    // With no replacements recorded, even text shaped like a placeholder is passed through; when
    // other terms were protected, a placeholder with an unknown number is dropped instead.
    const std::string translated = "không có gì __ORVO_TERM_0__";
    EXPECT_EQ(prepared.restoringTerms(translated), translated);
}

TEST(TranslationTerminology, TermsAreMatchedLiterally) {
    // These sources are full of characters with a meaning in regular expressions; "\E" would even
    // end a quoted section. Several begin or end with a symbol, and between a symbol and a space
    // there is no ordinary word boundary to rely on.
    const std::vector<std::string> sources = {
        "x\\E(y",           "\\Qa",   "C++", "(a|b)", "[note]", "50%", "a.b", "$x^",
        "tiền 🙂 tệ", "#1 {x}",
    };
    std::vector<Term> terms;
    for (const auto& s : sources) terms.push_back(Term{s, "T", Policy::translate(), true});
    const TranslationTerminology terminology(terms);
    for (const auto& s : sources) {
        const auto prepared = terminology.prepare("see " + s + " now", "en", "vi");
        EXPECT_EQ(prepared.text, "see " + p(0) + " now") << s;
        EXPECT_EQ(prepared.restoringTerms(prepared.text), "see T now") << s;
    }
    // "." is no wildcard and "|" no alternative.
    EXPECT_EQ(terminology.prepare("see axb and a now", "en", "vi").text, "see axb and a now");
}

TEST(TranslationTerminology, ConstructorDropsBlankSources) {
    const Term blank{"", "x", Policy::translate(), false};
    const Term spaces{" \t\n", "x", Policy::translate(), false};
    const Term padded{" GDP ", "", Policy::keepEnglish(), false};
    const Term plain{"fintech", "", Policy::keepEnglish(), false};
    EXPECT_EQ(TranslationTerminology({blank, padded, spaces, plain}).terms,
              (std::vector<Term>{padded, plain}));
    // Positions 21 and 12 are pinned along with the size, so a term inserted before them fails
    // here. It could also shift the placeholder numbers expected above, which follow the list
    // order.
    EXPECT_EQ(economics().terms.size(), 30u);
    EXPECT_EQ(economics().terms[21], (Term{"Fed", "", Policy::keepEnglish(), true}));
    EXPECT_EQ(economics().terms[12].policy, Policy::translateWhenContextContains(
                                                {"operating", "gross", "net", "profit", "ebitda"}));
}

TEST(TranslationTerminology, TranslateWrapsTheModel) {
    std::string seen;
    // The fake model returns its input in angle brackets, which shows that its own output is what
    // gets restored. "free cash flow" stands before GDP in the list and so takes 0.
    const auto out = economics().translate("GDP and free cash flow", "en", "vi",
                                           [&](const std::string& prepared) {
                                               seen = prepared;
                                               return "<" + prepared + ">";
                                           });
    EXPECT_EQ(seen, p(1) + " and " + p(0));
    EXPECT_EQ(out, "<GDP and dòng tiền tự do>");
    EXPECT_THROW(economics().translate("GDP", "en", "vi",
                                       [](const std::string&) -> std::string {
                                           throw std::runtime_error("model failed");
                                       }),
                 std::runtime_error);
}

TEST(TranslationTerminology, LongTextsAreProtectedThroughout) {
    std::string text;
    // Each sentence holds three protected terms: U. S., GDP and Reuters. 3000 times 3 plus the
    // final Fed gives the 9001 expected below.
    for (int i = 0; i < 3000; ++i) text += "The U. S. GDP rose, said Reuters. ";
    // A single run of 500,000 letters could exhaust the stack or the time of a matcher that
    // recurses or backtracks over each character.
    text += std::string(500000, 'x') + " the Fed.";
    const auto prepared = economics().prepare(text, "en", "vi");
    EXPECT_EQ(prepared.replacements.size(), 9001u);
    EXPECT_EQ(prepared.restoringTerms(prepared.text), text);
}
