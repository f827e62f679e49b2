/*
 * Converts the live summary records to and from JSON and gathers the citations of an outline. Each
 * read fills its struct from a Reader, and the matching toJSON writes the same keys through a
 * Writer. Request and response both nest LiveOutline, so a change to its keys reaches both
 * directions of the exchange.
 */
#include "OrvoBackend/API/LiveSummaryRecords.h"

#include "OrvoBackend/API/WireJSON.h"

namespace OrvoBackend::API {

std::set<std::string> LiveOutline::citedLineIDs() const {
    std::set<std::string> ids;
    // The three lists share one element type, so one loop over pointers visits them without
    // copying. Action items have their own type and follow separately. The set merges repeats: a
    // topic citing a and b and an action item citing b give {a, b}.
    for (const auto* points : {&topics, &decisions, &openQuestions}) {
        for (const auto& point : *points)
            ids.insert(point.citations.begin(), point.citations.end());
    }
    for (const auto& item : actionItems) ids.insert(item.citations.begin(), item.citations.end());
    return ids;
}

bool LiveOutline::isEmpty() const {
    return topics.empty() && decisions.empty() && openQuestions.empty() && actionItems.empty();
}

LiveOutline LiveOutline::read(const Reader& r) {
    // The values fill the struct by position, so their order must match the field declarations.
    // Topics, decisions and open questions have the same type, and swapping two of them would
    // still compile.
    return {r.required<std::string>("schema_version"),
            r.required<std::vector<CitedPoint>>("topics"),
            r.required<std::vector<CitedPoint>>("decisions"),
            r.required<std::vector<CitedPoint>>("open_questions"),
            r.required<std::vector<CitedActionItem>>("action_items")};
}

Json LiveOutline::toJSON() const {
    return Writer()
        .put("schema_version", schemaVersion)
        .put("topics", topics)
        .put("decisions", decisions)
        .put("open_questions", openQuestions)
        .put("action_items", actionItems)
        .take();
}

LiveSummaryRequest LiveSummaryRequest::read(const Reader& r) {
    return {r.required<std::string>("meeting_id"),
            r.optional<LanguageHint>("language_hint"),
            r.optional<std::vector<std::string>>("glossary"),
            r.required<std::vector<APITranscriptLine>>("lines"),
            r.optional<LiveOutline>("previous"),
            r.optional<std::string>("context")};
}

Json LiveSummaryRequest::toJSON() const {
    // The four members read as optional are the ones written with putIfPresent; keep the two lists
    // in step.
    return Writer()
        .put("meeting_id", meetingID)
        .putIfPresent("language_hint", languageHint)
        .putIfPresent("glossary", glossary)
        .put("lines", lines)
        .putIfPresent("previous", previous)
        .putIfPresent("context", context)
        .take();
}

LiveSummaryResponse LiveSummaryResponse::read(const Reader& r) {
    return {r.required<LiveOutline>("live_summary"), r.required<Verification>("verification"),
            r.required<LLMUsage>("usage")};
}

Json LiveSummaryResponse::toJSON() const {
    return Writer()
        .put("live_summary", liveSummary)
        .put("verification", verification)
        .put("usage", usage)
        .take();
}

}  // namespace OrvoBackend::API
