/*
 * Derives what the summary overview shows from the outline's sections (counts, tints, card
 * columns, folding, delays) and matches outline items to the citations of the stored summary. Both
 * sides of that match reduce title, owner and text to one normalised string key, so a change to
 * how a key is built must reach the filing and the lookup together. The cache has to be given the
 * current Markdown through its sections method before its citations are asked for, since only a
 * different text drops the old index.
 */
#include "OrvoUI/Model/SummaryOverview.h"

#include <algorithm>

namespace OrvoUI::Model::SummaryOverview {
namespace {

using SummaryOutline::Section;
using SummaryOutline::Theme;

bool isAsciiPunctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// The editor writes "\_" and "\*" where the text means the character; both
// sides compare the character.
std::string withoutEscapes(std::string_view text) {
    // A backslash goes only when ASCII punctuation follows: "\_a" gives "_a", while "C:\dir" keeps
    // its backslash, as does a text that ends in one. A doubled backslash gives a single one,
    // because the index steps past the first and the second is copied without being examined
    // again.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1])) ++i;
        out += text[i];
    }
    return out;
}

// The owner is joined to the text before normalising, so an item with owner "Ann" and text "call"
// gets the same key as an item without an owner whose text reads "Ann: call".
std::string itemKey(const std::optional<std::string>& owner, std::string_view text) {
    std::string joined = owner ? *owner + ": " : std::string();
    joined += text;
    return SummaryOutline::normalized(withoutEscapes(joined));
}

// A stored item written out by the document writer carries its number label
// in its text ("- REQ-01 …"); one taken from a Markdown list does not.
std::vector<std::string> storedItemKeys(const SummaryItem& item) {
    std::vector<std::string> keys = {itemKey(item.owner, item.text)};
    if (item.number) {
        // The number stands before the owner, as in "REQ-01 Ann: call", so the whole is joined
        // here and passed on as text without an owner.
        keys.push_back(itemKey(
            std::nullopt, *item.number + " " + (item.owner ? *item.owner + ": " : "") + item.text));
    }
    return keys;
}

std::string sectionKey(std::string_view title) {
    return SummaryOutline::normalized(withoutEscapes(title));
}

// Several sections may share a theme; their items are added together.
int count(const std::vector<Section>& sections, Theme theme) {
    int total = 0;
    for (const auto& section : sections) {
        if (SummaryOutline::theme(section.title) == theme) {
            total += static_cast<int>(section.items.size());
        }
    }
    return total;
}

}  // namespace

Tint tint(Theme theme) {
    switch (theme) {
        case Theme::overview:
            return {Icon::summarize, "accentText", "accentSoft"};
        case Theme::decisions:
            return {Icon::gavel, "localText", "localSoft"};
        case Theme::actions:
            return {Icon::taskAlt, "accentText", "accentSoft"};
        case Theme::risks:
            return {Icon::help, "warnText", "warnSoft"};
        case Theme::requirements:
            return {Icon::assignment, "t2", "fill"};
        case Theme::other:
            break;
    }
    // Theme::other leaves the switch and ends up here, as would a value outside the enumeration.
    return {Icon::subject, "t2", "fill"};
}

std::vector<Stat> stats(const std::vector<Section>& sections) {
    // The order here is the order shown. The entry with the id "open" counts the sections whose
    // theme is risks.
    const std::vector<Stat> all = {
        {"decisions",
         Icon::gavel,
         "Decisions",
         count(sections, Theme::decisions),
         {Icon::gavel, "localText", "localSoft"}},
        {"actions",
         Icon::taskAlt,
         "Action items",
         count(sections, Theme::actions),
         {Icon::taskAlt, "accentText", "accentSoft"}},
        {"open",
         Icon::help,
         "Open questions",
         count(sections, Theme::risks),
         {Icon::help, "warnText", "warnSoft"}},
    };
    std::vector<Stat> shown;
    for (const auto& stat : all) {
        if (stat.count > 0) shown.push_back(stat);
    }
    return shown;
}

std::string citationKey(std::string_view sectionTitle, const std::optional<std::string>& owner,
                        std::string_view text) {
    return sectionKey(sectionTitle) + "|" + itemKey(owner, text);
}

CitationIndex::CitationIndex(const std::vector<SummarySection>& stored) {
    for (const auto& section : stored) {
        for (const auto& item : section.items) {
            // Uncited items are not filed, so they cannot replace the citations of a cited item
            // with the same key.
            if (item.cites.empty()) continue;
            for (const auto& key : storedItemKeys(item)) {
                byKey_.insert_or_assign(sectionKey(section.title) + "|" + key, item.cites);
                // This has to be the form citationKey gives for an empty title, because the second
                // lookup in citations asks for exactly that.
                byKey_.insert_or_assign("|" + key, item.cites);
            }
        }
    }
}

const std::vector<Citation>& CitationIndex::citations(std::string_view sectionTitle,
                                                      const SummaryOutline::Item& item) const {
    // A static empty list lets the method return a reference when nothing is found. A list that is
    // found lives in the index, so that reference is good only as long as the index is.
    static const std::vector<Citation> none;
    if (byKey_.empty()) return none;
    if (const auto found = byKey_.find(citationKey(sectionTitle, item.owner, item.text));
        found != byKey_.end()) {
        return found->second;
    }
    // The section's own key was tried first, so the same text in two sections keeps each section's
    // citations. This second try serves items whose section title differs between the outline and
    // the stored summary.
    if (const auto found = byKey_.find(citationKey("", item.owner, item.text));
        found != byKey_.end()) {
        return found->second;
    }
    return none;
}

const std::vector<Section>& ParsedSummaryCache::sections(const std::string& markdown) {
    if (markdown_ && *markdown_ == markdown) return cached_;
    markdown_ = markdown;
    cached_ = SummaryOutline::parse(markdown);
    // The index was built for the previous text; without the reset, citations would go on
    // returning it.
    cites_.reset();
    return cached_;
}

const CitationIndex& ParsedSummaryCache::citations(const std::function<CitationIndex()>& build) {
    if (!cites_) cites_ = build();
    return *cites_;
}

std::pair<std::vector<Section>, std::vector<Section>> split(const std::vector<Section>& sections) {
    std::pair<std::vector<Section>, std::vector<Section>> columns;
    std::size_t left = 0;
    std::size_t right = 0;
    for (const auto& section : sections) {
        // The 2 gives a section without items some weight too. Sections of 3, 1, 2 and 4 items
        // weigh 5, 3, 4 and 6: the first goes left, the next two go right (0, then 3, against 5),
        // and the fourth goes left again (5 against 7).
        const std::size_t weight = section.items.size() + 2;
        if (left <= right) {
            columns.first.push_back(section);
            left += weight;
        } else {
            columns.second.push_back(section);
            right += weight;
        }
    }
    return columns;
}

int order(const Section& section, const std::vector<Section>& sections) {
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const Section& s) { return s.id == section.id; });
    return found == sections.end() ? 0 : static_cast<int>(found - sections.begin());
}

CardLayout cards(const std::vector<Section>& sections, SizeClass sizeClass) {
    CardLayout layout;
    auto rest = sections.begin();
    // Only the first section can lead; an overview section further down stays among the following
    // cards.
    if (!sections.empty() && SummaryOutline::theme(sections.front().title) == Theme::overview) {
        layout.lead = sections.front();
        ++rest;
    }
    layout.following.assign(rest, sections.end());
    layout.twoColumns =
        (sizeClass == SizeClass::l || sizeClass == SizeClass::xl) && layout.following.size() >= 2;
    if (layout.twoColumns) std::tie(layout.left, layout.right) = split(layout.following);
    return layout;
}

// Only the sizes are compared, which relies on the folded set holding ids of these sections alone
// and on no two sections sharing an id.
bool allFolded(const std::set<int>& folded, const std::vector<Section>& sections) {
    return folded.size() == sections.size();
}

std::set<int> toggledAll(const std::set<int>& folded, const std::vector<Section>& sections) {
    // A partly folded list is folded completely; only a fully folded one is opened.
    if (allFolded(folded, sections)) return {};
    std::set<int> all;
    for (const auto& section : sections) all.insert(section.id);
    return all;
}

double entranceDelay(int order) {
    // Place 3 waits 0.21 s, place 8 and each later one 0.56 s, and a negative place not at all.
    return 0.07 * std::clamp(order, 0, 8);
}

bool opensInspector(SizeClass sizeClass) {
    return sizeClass != SizeClass::xs && sizeClass != SizeClass::s;
}

Citation inMeeting(Citation citation, const std::string& meetingID) {
    if (citation.meetingID.empty()) citation.meetingID = meetingID;
    return citation;
}

}  // namespace OrvoUI::Model::SummaryOverview
