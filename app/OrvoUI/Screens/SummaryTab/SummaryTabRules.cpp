/*
 * Decides from plain values what a summary tab displays, without keeping state. The facts become
 * one flag per piece, the flags can be listed as names in stacking order, and the rail's place is
 * worked out separately.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryTabRules.h"

namespace OrvoUI::Screens::SummaryTabRules {

bool showsOverview(const Facts& facts) {
    return facts.viewMode == Model::SummaryViewMode::overview && !facts.hasTranslation &&
           !facts.hasTranslationDraft && !facts.draftEmpty;
}

Pieces pieces(const Facts& facts) {
    Pieces shown;
    shown.controls = facts.hasSections;
    shown.translationProgress = facts.hasTranslationDraft;
    shown.jobCard = facts.hasJob;
    shown.speakersChangedNote = facts.speakersChanged;
    shown.comparison = facts.comparing;
    // A running or failed job suppresses the empty card, as its own card already fills the tab.
    shown.emptyCard = !facts.hasSections && facts.draftEmpty && !facts.hasJob;
    const bool content = facts.hasSections || !facts.draftEmpty;
    shown.overview = content && showsOverview(facts);
    // Takes whatever the overview declines: stored sections with an empty draft, for example, give
    // the document even in overview mode.
    shown.document = content && !shown.overview;
    shown.assistantComposer =
        content && !facts.generationHere && !facts.comparing && facts.assistantExpanded;
    shown.generationComposer = facts.generationHere;
    return shown;
}

std::vector<std::string_view> shownNames(const Pieces& pieces) {
    // The array's order is the result's order, so a new piece must be inserted at its place in the
    // column.
    const std::pair<bool, std::string_view> order[] = {
        {pieces.controls, "controls"},
        {pieces.translationProgress, "translationProgress"},
        {pieces.jobCard, "jobCard"},
        {pieces.speakersChangedNote, "speakersChangedNote"},
        {pieces.comparison, "comparison"},
        {pieces.emptyCard, "emptyCard"},
        {pieces.overview, "overview"},
        {pieces.document, "document"},
        {pieces.assistantComposer, "assistantComposer"},
        {pieces.generationComposer, "generationComposer"},
    };
    std::vector<std::string_view> names;
    for (const auto& [shown, name] : order) {
        if (shown) names.push_back(name);
    }
    return names;
}

RailPlacement railPlacement(bool sourcesVisible, Model::SizeClass sizeClass,
                            bool inspectorVisible) {
    if (!sourcesVisible) return RailPlacement::none;
    const bool wide = static_cast<int>(sizeClass) >= static_cast<int>(Model::SizeClass::m);
    // At class m the rail is inline, but floats once the inspector opens.
    return wide && !inspectorVisible ? RailPlacement::inline_ : RailPlacement::floating;
}

}  // namespace OrvoUI::Screens::SummaryTabRules
