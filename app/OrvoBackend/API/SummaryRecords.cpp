/*
 * Converts the summary job's request, the meeting facts inside it and the summary that comes back
 * between structs and JSON. Nested records convert through their own read and toJSON, and an unset
 * optional is left out. Reading a summary is strict about decisions, questions and action items
 * but lenient about topics and subjects, so an answer without those two still reads. A response
 * needs its summary, verification and usage together.
 */
#include "OrvoBackend/API/SummaryRecords.h"

#include "OrvoBackend/API/WireJSON.h"

namespace OrvoBackend::API {

MeetingContext MeetingContext::read(const Reader& r) {
    // No key below is required, so the check that this is an object stands on its own: {} gives
    // four unset fields, while a string or a list fails.
    r.requireObject();
    return {r.optional<std::string>("title"), r.optional<std::string>("date"),
            r.optional<std::string>("started_at"),
            r.optional<std::vector<std::string>>("attendees")};
}

Json MeetingContext::toJSON() const {
    return Writer()
        .putIfPresent("title", title)
        .putIfPresent("date", date)
        .putIfPresent("started_at", startedAt)
        .putIfPresent("attendees", attendees)
        .take();
}

SummaryRequest SummaryRequest::make(
    std::string meetingID, TemplateID template_, std::optional<LanguageHint> languageHint,
    std::optional<std::string> customTemplateID, std::optional<std::vector<std::string>> glossary,
    std::vector<APITranscriptLine> lines, std::optional<std::string> format,
    std::optional<MeetingContext> meeting, std::optional<std::string> context) {
    // Filled by position: the leading nullopt is instruction, which the struct declares first and
    // make takes no argument for. A caller that has one sets it afterwards, as asSummaryRequest
    // does.
    return {std::nullopt,      std::move(meetingID),        std::move(template_),
            languageHint,      std::move(customTemplateID), std::move(glossary),
            std::move(lines),  std::move(format),           std::move(meeting),
            std::move(context)};
}

SummaryRequest SummaryRequest::read(const Reader& r) {
    // Assigned by name because the wire order differs from the declared one. The order still
    // matters to errors: with both template and lines bad, template is the one reported.
    SummaryRequest request;
    request.meetingID = r.required<std::string>("meeting_id");
    request.template_ = r.required<TemplateID>("template");
    request.languageHint = r.optional<LanguageHint>("language_hint");
    request.customTemplateID = r.optional<std::string>("custom_template_id");
    request.glossary = r.optional<std::vector<std::string>>("glossary");
    request.lines = r.required<std::vector<APITranscriptLine>>("lines");
    request.format = r.optional<std::string>("format");
    request.meeting = r.optional<MeetingContext>("meeting");
    request.instruction = r.optional<std::string>("instruction");
    request.context = r.optional<std::string>("context");
    return request;
}

// With no optional set, what is left is meeting_id, template and lines.
Json SummaryRequest::toJSON() const {
    return Writer()
        .put("meeting_id", meetingID)
        .put("template", template_)
        .putIfPresent("language_hint", languageHint)
        .putIfPresent("custom_template_id", customTemplateID)
        .putIfPresent("glossary", glossary)
        .put("lines", lines)
        .putIfPresent("format", format)
        .putIfPresent("meeting", meeting)
        .putIfPresent("instruction", instruction)
        .putIfPresent("context", context)
        .take();
}

MeetingSummary MeetingSummary::read(const Reader& r) {
    MeetingSummary summary;
    summary.schemaVersion = r.required<std::string>("schema_version");
    summary.template_ = r.required<TemplateID>("template");
    summary.topics = r.lenientArray<CitedPoint>("topics");
    summary.decisions = r.required<std::vector<CitedDecision>>("decisions");
    summary.openQuestions = r.required<std::vector<CitedQuestion>>("open_questions");
    summary.actionItems = r.required<std::vector<CitedActionItem>>("action_items");
    summary.overview = r.optional<CitedPoint>("overview");
    summary.subjects = r.lenientArray<MinutesSubject>("subjects");
    return summary;
}

Json MeetingSummary::toJSON() const {
    // topics and subjects are written even when empty, so a summary read without them is written
    // back with [] for both.
    return Writer()
        .put("schema_version", schemaVersion)
        .put("template", template_)
        .put("topics", topics)
        .put("decisions", decisions)
        .put("open_questions", openQuestions)
        .put("action_items", actionItems)
        .putIfPresent("overview", overview)
        .put("subjects", subjects)
        .take();
}

SummaryResponse SummaryResponse::read(const Reader& r) {
    return {r.required<MeetingSummary>("summary"), r.required<Verification>("verification"),
            r.required<LLMUsage>("usage")};
}

Json SummaryResponse::toJSON() const {
    return Writer()
        .put("summary", summary)
        .put("verification", verification)
        .put("usage", usage)
        .take();
}

}  // namespace OrvoBackend::API
