// Planning imported glossary rows against the stored glossary.
#include "OrvoUI/Model/GlossaryImport.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace OrvoUI::Model::GlossaryImport {
namespace {

// Compares parsed rows with the stored glossary and works out what an import would write. plan()
// makes an item of each row that has a term, with a kind and a starting resolution; differences()
// separates unchanged terms from conflicts, comparing aliases as sets of folded keys, so order and
// repeats don't matter. The resolutions may then be changed, and willWrite() and the counts follow
// them at the next call. result() finally turns one item into the term to store; nothing here
// stores it.
std::set<std::string> aliasKeys(std::string_view aliases) {
    std::set<std::string> out;
    for (const std::string& a : aliasList(aliases)) out.insert(termKey(a));
    return out;
}

template <class Predicate>
std::size_t countItems(const std::vector<Item>& items, Predicate p) {
    return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), p));
}

// Keeps the order of the first list: EN, VI with VI, DE added gives EN, VI, DE. Repeats within the
// second list are dropped too, as the search covers what was just added.
std::vector<std::string> appendingNew(std::vector<std::string> codes,
                                      const std::vector<std::string>& more) {
    for (const std::string& c : more)
        if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
    return codes;
}

}  // namespace

// The resolution matters only for conflicts: a new term is written and a duplicate is not,
// whatever their resolution says.
bool Item::willWrite() const {
    switch (kind.case_) {
        case Kind::Case::new_:
            return true;
        case Kind::Case::same:
        case Kind::Case::duplicateInFile:
            return false;
        case Kind::Case::conflict:
            return resolution != Resolution::keepExisting;
    }
    return false;
}

std::size_t Plan::newCount() const {
    return countItems(items, [](const Item& i) { return i.kind.case_ == Kind::Case::new_; });
}
std::size_t Plan::sameCount() const {
    return countItems(items, [](const Item& i) { return i.kind.case_ == Kind::Case::same; });
}
std::size_t Plan::conflictCount() const {
    return countItems(items, [](const Item& i) { return i.kind.case_ == Kind::Case::conflict; });
}
std::size_t Plan::duplicateCount() const {
    return countItems(items,
                      [](const Item& i) { return i.kind.case_ == Kind::Case::duplicateInFile; });
}
// Depends on the current choices, unlike the counts by kind, so it changes when a conflict is
// resolved differently.
std::size_t Plan::writeCount() const {
    return countItems(items, [](const Item& i) { return i.willWrite(); });
}

// Names the fields in which the row says something else than the stored term. A field the row
// leaves empty is never a difference, so a bare term matches any stored entry of that name.
std::vector<std::string> differences(const Row& row, const GlossaryTerm& stored) {
    std::vector<std::string> fields;
    if (!aliasList(row.aliases).empty() && aliasKeys(row.aliases) != aliasKeys(stored.aliases))
        fields.emplace_back("aliases");
    // A change in letter case alone doesn't count, so such a row is planned as the same and not
    // written.
    if (!row.definition.empty() &&
        platform::text::lowercased(row.definition) != platform::text::lowercased(stored.definition))
        fields.emplace_back("meaning");
    // Compared as sets, so the order of the codes doesn't matter.
    if (!row.languages.empty()) {
        const std::set<std::string> mine(row.languages.begin(), row.languages.end());
        const std::vector<std::string> theirs = languages(stored.language);
        if (mine != std::set<std::string>(theirs.begin(), theirs.end()))
            fields.emplace_back("language");
    }
    return fields;
}

Plan plan(Parsed parsed, const std::vector<GlossaryTerm>& stored) {
    // Points into the stored terms, which must stay unchanged while the plan is made.
    std::unordered_map<std::string, const GlossaryTerm*> byTerm;
    byTerm.reserve(stored.size());
    for (const GlossaryTerm& t : stored) byTerm.emplace(termKey(t.term), &t);  // the first wins
    // The line of the first row with each key; later rows with that key refer back to it.
    std::unordered_map<std::string, std::int64_t> firstLines;
    firstLines.reserve(parsed.rows.size());
    Plan out{{}, std::move(parsed.skipped), parsed.format};
    out.items.reserve(parsed.rows.size());
    for (std::size_t i = 0; i < parsed.rows.size(); ++i) {
        Row& row = parsed.rows[i];
        // Planned and shown as it will be stored, as the term sheet stores it.
        row.term = storedText(row.term);
        // The parser accepted this term, but nothing is left of it in stored form. It is inserted
        // by line, after entries of the same line, to keep the skipped list in order: 5 added to
        // 2, 5, 9 gives 2, 5, 5, 9.
        if (row.term.empty()) {
            const Skipped skipped{row.line, "No term"};
            out.skipped.insert(std::upper_bound(out.skipped.begin(), out.skipped.end(), skipped,
                                                [](const Skipped& a, const Skipped& b) {
                                                    return a.line < b.line;
                                                }),
                               skipped);
            continue;
        }
        if (!row.aliases.empty()) row.aliases = normalisedAliases(storedText(row.aliases));
        std::string key = platform::text::lowercased(row.term);  // termKey of a stored text
        const auto storedTerm = byTerm.find(key);
        const GlossaryTerm* existing = storedTerm != byTerm.end() ? storedTerm->second : nullptr;
        Kind kind = Kind::new_();
        Resolution resolution = Resolution::keepExisting;
        if (const auto earlier = firstLines.find(key); earlier != firstLines.end()) {
            kind = Kind::duplicateInFile(earlier->second);
        } else {
            // The key is moved away here, so both lookups have to come first.
            firstLines.emplace(std::move(key), row.line);
            if (existing) {
                std::vector<std::string> fields = differences(row, *existing);
                // A conflict keeps the starting choice, keepExisting, and so writes nothing until
                // another one is made.
                kind = fields.empty() ? Kind::same() : Kind::conflict(std::move(fields));
            } else {
                resolution = Resolution::useImported;
            }
        }
        // The id is the row's index in the parsed rows: unique, but with gaps where a row was
        // skipped above. The stored term is copied, so the plan doesn't depend on the caller's
        // list afterwards.
        out.items.push_back(Item{static_cast<std::int64_t>(i), std::move(row), std::move(kind),
                                 existing ? std::optional<GlossaryTerm>(*existing) : std::nullopt,
                                 resolution});
    }
    return out;
}

std::optional<GlossaryTerm> result(const Item& item, std::string_view defaultLanguage) {
    if (!item.willWrite()) return std::nullopt;
    const Row& row = item.row;
    const std::optional<GlossaryTerm>& stored = item.existing;
    // The row's languages go first, then the stored text; the default serves only terms that
    // aren't stored yet.
    const std::string fallback = !row.languages.empty() ? row.languageText()
                                 : stored               ? stored->language
                                                        : std::string(defaultLanguage);
    // Merging adds aliases and languages to the stored ones, while the row's definition only fills
    // an empty one.
    if (item.kind.case_ == Kind::Case::conflict && item.resolution == Resolution::merge) {
        if (!stored) return std::nullopt;
        // Empty texts are left out so that the join adds no stray separator.
        std::vector<std::string> aliases;
        if (!stored->aliases.empty()) aliases.push_back(stored->aliases);
        if (!row.aliases.empty()) aliases.push_back(row.aliases);
        const std::vector<std::string> codes =
            appendingNew(languages(stored->language), row.languages);
        // Without codes on either side the row has no languages, so the fallback is the stored
        // text, kept as it is.
        const std::string language = codes.empty() ? fallback : unicode::join(codes, "|");
        return GlossaryTerm{stored->term,
                            stored->type,
                            normalisedAliases(unicode::join(aliases, ", ")),
                            stored->definition.empty() ? row.definition : stored->definition,
                            language,
                            stored->seen};
    }
    // New terms, and conflicts resolved with the imported row. A field the row
    // leaves empty keeps the stored value: an empty cell says nothing, and
    // empty fields never count as a difference either.
    // The stored spelling stays: the library folds only ASCII letter case, so
    // "ĐÀ NẴNG" written over "đà nẵng" would be a second entry, not an update.
    if (stored) {
        return GlossaryTerm{stored->term,
                            stored->type,
                            row.aliases.empty() ? stored->aliases : row.aliases,
                            row.definition.empty() ? stored->definition : row.definition,
                            fallback,
                            stored->seen};
    }
    // Only a term without a stored counterpart gets here, so type and seen count start from fixed
    // values.
    return GlossaryTerm{row.term, "Term", row.aliases, row.definition, fallback, "0"};
}

}  // namespace OrvoUI::Model::GlossaryImport
