#pragma once
// Which pieces a meeting's Summary tab shows in its text form, and where its
// source rail goes, as pure rules over the facts the tab reads from the
// model and the store. The tab's state class feeds them; QML binds to its
// one boolean per piece.

#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/SummaryViewMode.h"

#include <string_view>
#include <vector>

namespace OrvoUI::Screens::SummaryTabRules {

struct Facts {
    bool hasSections = false;
    bool draftEmpty = true;
    bool hasJob = false;  // generating or failed
    bool speakersChanged = false;
    bool comparing = false;
    // The generation composer is open for this meeting.
    bool generationHere = false;
    bool assistantExpanded = false;
    bool hasTranslation = false;
    bool hasTranslationDraft = false;
    Model::SummaryViewMode viewMode = Model::SummaryViewMode::overview;
};

struct Pieces {
    bool controls = false;
    bool translationProgress = false;
    bool jobCard = false;
    bool speakersChangedNote = false;
    bool comparison = false;
    bool emptyCard = false;
    // The content: the overview or the document, never both.
    bool overview = false;
    bool document = false;
    bool assistantComposer = false;
    bool generationComposer = false;

    bool operator==(const Pieces&) const = default;
};

// The overview shows only for a non-empty draft in overview mode with no
// translation on screen or under way.
bool showsOverview(const Facts& facts);
Pieces pieces(const Facts& facts);
// The pieces shown, in the order the main column stacks them, the
// generation composer (laid over the column) last.
std::vector<std::string_view> shownNames(const Pieces& pieces);

enum class RailPlacement { none, inline_, floating };
// Beside the column from size class m on while the inspector is hidden,
// otherwise over its trailing edge.
RailPlacement railPlacement(bool sourcesVisible, Model::SizeClass sizeClass, bool inspectorVisible);

}  // namespace OrvoUI::Screens::SummaryTabRules
