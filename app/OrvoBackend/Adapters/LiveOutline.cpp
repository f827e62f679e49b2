// The outline model of the live summary: citation filtering, item ids and
// the conversion of an outline into its four display sections.

#include "OrvoBackend/Adapters/LiveSummaryUpdater.h"

#include <algorithm>

namespace OrvoBackend::Adapters {

namespace {

// Filters without reordering or removing duplicates: the ids a, x, a with only a known give a, a.
std::vector<std::string> known(const std::vector<std::string>& ids,
                               const std::unordered_set<std::string>& knownIDs) {
    std::vector<std::string> kept;
    for (const auto& id : ids) {
        if (knownIDs.contains(id)) kept.push_back(id);
    }
    return kept;
}

// A point keeps its text while at least one citation is known. With citations a and x and only a
// known it stays and cites a; with x alone it is left out.
std::vector<API::CitedPoint> knownPoints(const std::vector<API::CitedPoint>& points,
                                         const std::unordered_set<std::string>& knownIDs) {
    std::vector<API::CitedPoint> kept;
    for (const auto& point : points) {
        auto citations = known(point.citations, knownIDs);
        if (!citations.empty()) kept.push_back({point.text, std::move(citations)});
    }
    return kept;
}

}  // namespace

std::string_view title(OutlineSectionKind kind) {
    switch (kind) {
        case OutlineSectionKind::topics:
            return "Topics";
        case OutlineSectionKind::decisions:
            return "Decisions";
        case OutlineSectionKind::openQuestions:
            return "Open questions";
        case OutlineSectionKind::actionItems:
            return "Action items";
    }
    // Reached only for a value outside the enum, as each enumerator returns above.
    return "";
}

// Works on a fresh outline, so a field added to the outline type must be copied here too, or it is
// lost with each applied answer. The updater compares the result with the answer to learn whether
// something was removed, which is why nothing else may be altered here.
API::LiveOutline LiveSummaryUpdater::keepingKnownCitations(
    const API::LiveOutline& outline, const std::unordered_set<std::string>& knownIDs) {
    API::LiveOutline kept;
    kept.schemaVersion = outline.schemaVersion;
    kept.topics = knownPoints(outline.topics, knownIDs);
    kept.decisions = knownPoints(outline.decisions, knownIDs);
    kept.openQuestions = knownPoints(outline.openQuestions, knownIDs);
    for (const auto& item : outline.actionItems) {
        auto citations = known(item.citations, knownIDs);
        if (citations.empty()) continue;
        auto copy = item;
        copy.citations = std::move(citations);
        kept.actionItems.push_back(std::move(copy));
    }
    return kept;
}

std::vector<std::string> LiveSummaryUpdater::allTexts(const API::LiveOutline& outline) {
    std::vector<std::string> texts;
    for (const auto* list : {&outline.topics, &outline.decisions, &outline.openQuestions}) {
        for (const auto& point : *list) texts.push_back(point.text);
    }
    for (const auto& item : outline.actionItems) texts.push_back(item.task);
    return texts;
}

// The loop ends at the first free id, even if a text itself looks like a numbered one: the topics
// "A", "A#2", "A" give topics:A, topics:A#2 and topics:A#3. The result is entered in `used`, so
// the caller must pass the same set for all items of a section.
std::string LiveSummaryUpdater::uniqueID(OutlineSectionKind kind, const std::string& text,
                                         std::unordered_set<std::string>& used) {
    const std::string base = std::string(rawValue(kind)) + ":" + text;
    if (used.insert(base).second) return base;
    for (std::size_t number = 2;; ++number) {
        std::string candidate = base + "#" + std::to_string(number);
        if (used.insert(candidate).second) return candidate;
    }
}

std::vector<OutlineSection> LiveSummaryUpdater::sections(
    const API::LiveOutline& outline, const std::optional<API::LiveOutline>& previous,
    const CitationResolver& resolver, const SpeakerDirectory& directory) {
    // Texts of all lists go into one set, so a point that moved from topics to decisions unchanged
    // does not count as new.
    std::unordered_set<std::string> previousTexts;
    if (previous) {
        for (auto& text : allTexts(*previous)) previousTexts.insert(std::move(text));
    }
    const auto isNew = [&](const std::string& text) {
        // Without a previous outline nothing is marked new; otherwise the first outline would be
        // marked from top to bottom.
        return previous.has_value() && !previousTexts.contains(text);
    };
    std::vector<OutlineSection> built;
    const std::pair<OutlineSectionKind, const std::vector<API::CitedPoint>*> lists[] = {
        {OutlineSectionKind::topics, &outline.topics},
        {OutlineSectionKind::decisions, &outline.decisions},
        {OutlineSectionKind::openQuestions, &outline.openQuestions},
    };
    // A section is built for each list, even an empty one, so the result has four entries in enum
    // order.
    for (const auto& [kind, points] : lists) {
        OutlineSection section{kind, {}};
        // A new set per list restarts the numbering. Ids of different sections still differ,
        // because each begins with the raw value of its kind.
        std::unordered_set<std::string> used;
        for (const auto& point : *points) {
            section.items.push_back({uniqueID(kind, point.text, used), point.text,
                                     resolver.resolve(point.citations), std::nullopt, std::nullopt,
                                     std::nullopt, isNew(point.text)});
        }
        built.push_back(std::move(section));
    }
    OutlineSection actions{OutlineSectionKind::actionItems, {}};
    std::unordered_set<std::string> used;
    for (const auto& item : outline.actionItems) {
        // The owner's text is kept as the service gave it, beside the speaker id the directory
        // finds for it.
        actions.items.push_back({uniqueID(OutlineSectionKind::actionItems, item.task, used),
                                 item.task, resolver.resolve(item.citations),
                                 directory.speakerID(item.owner), item.owner, item.due,
                                 isNew(item.task)});
    }
    built.push_back(std::move(actions));
    return built;
}

}  // namespace OrvoBackend::Adapters
