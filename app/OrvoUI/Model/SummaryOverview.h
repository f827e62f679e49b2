#pragma once
// The summary overview's rules on plain values: the theme tints, the header's
// counts, the card columns, the fold-all choice, and the citation index that
// matches the outline's items to the stored summary's items. Pure, apart
// from the parse cache, which one overview owns on the main thread.

#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryOutline.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OrvoUI::Model::SummaryOverview {

// A theme's icon and its colour pair, as token names.
struct Tint {
    Icon icon = Icon::subject;
    std::string fg{};
    std::string bg{};

    bool operator==(const Tint&) const = default;
};

Tint tint(SummaryOutline::Theme theme);

struct Stat {
    std::string id{};
    Icon icon = Icon::help;
    std::string label{};
    int count = 0;
    Tint tint{};

    bool operator==(const Stat&) const = default;
};

// Decisions, action items and open questions, those above 0 only.
std::vector<Stat> stats(const std::vector<SummaryOutline::Section>& sections);

// The key an item's citations are filed and looked up under: the section's
// title and the owner with the text, escapes dropped and normalised. An empty
// title gives the key of the item in any section.
std::string citationKey(std::string_view sectionTitle, const std::optional<std::string>& owner,
                        std::string_view text);

// The stored summary's citations by key. Each cited item is filed under its
// section's key and under the title-less key, where a later item with the
// same text replaces an earlier one.
class CitationIndex {
  public:
    CitationIndex() = default;
    explicit CitationIndex(const std::vector<SummarySection>& stored);

    // The citations of an outline item of that section; none when unknown.
    const std::vector<Citation>& citations(std::string_view sectionTitle,
                                           const SummaryOutline::Item& item) const;
    bool empty() const { return byKey_.empty(); }

  private:
    std::unordered_map<std::string, std::vector<Citation>> byKey_;
};

// The outline of the last Markdown text read and its citation index; both are
// built again only for a different text (compared as written).
class ParsedSummaryCache {
  public:
    const std::vector<SummaryOutline::Section>& sections(const std::string& markdown);
    // The index for the current text, built with `build` when absent.
    const CitationIndex& citations(const std::function<CitationIndex()>& build);

  private:
    std::optional<std::string> markdown_;
    std::vector<SummaryOutline::Section> cached_;
    std::optional<CitationIndex> cites_;
};

// The sections shared out to two columns by weight (items + 2), ties to the left.
std::pair<std::vector<SummaryOutline::Section>, std::vector<SummaryOutline::Section>> split(
    const std::vector<SummaryOutline::Section>& sections);

// The first position of a section with that id in the list; 0 when none has it.
int order(const SummaryOutline::Section& section,
          const std::vector<SummaryOutline::Section>& sections);

// How the cards are laid out: an overview section first across the width,
// then one column, or two from width class l with two or more sections after it.
struct CardLayout {
    std::optional<SummaryOutline::Section> lead{};
    std::vector<SummaryOutline::Section> following{};
    bool twoColumns = false;
    std::vector<SummaryOutline::Section> left{};
    std::vector<SummaryOutline::Section> right{};
};

CardLayout cards(const std::vector<SummaryOutline::Section>& sections, SizeClass sizeClass);

// Every section folded; true for no sections, as nothing is left unfolded.
bool allFolded(const std::set<int>& folded, const std::vector<SummaryOutline::Section>& sections);
// Folding all, or unfolding all when all are folded.
std::set<int> toggledAll(const std::set<int>& folded,
                         const std::vector<SummaryOutline::Section>& sections);

// The entrance delay of a card, in seconds: 70 ms a place, at most 8 places.
double entranceDelay(int order);

// A citation opens with the inspector beside the transcript from width class m.
bool opensInspector(SizeClass sizeClass);
// The citation with the meeting on screen when it names none.
Citation inMeeting(Citation citation, const std::string& meetingID);

}  // namespace OrvoUI::Model::SummaryOverview
