/*
 * Maps an edit of a summary document to JSON and its answer back. The request carries the
 * document, the selection and the transcript lines in one object; the response pairs the new
 * document with the token usage and carries no verification.
 */
#include "OrvoBackend/API/SummaryEditRecords.h"

#include "OrvoBackend/API/WireJSON.h"

namespace OrvoBackend::API {

SummaryEditRequest SummaryEditRequest::read(const Reader& r) {
    // Five strings in a row are filled by position, so this order must follow the struct.
    // selection is required even when empty, and operation is taken as any string.
    return {
        r.required<std::string>("meeting_id"), r.required<std::string>("instruction"),
        r.required<std::string>("document"),   r.required<std::string>("selection"),
        r.required<std::string>("operation"),  r.required<std::vector<APITranscriptLine>>("lines"),
        r.optional<MeetingContext>("meeting"), r.optional<std::vector<std::string>>("glossary")};
}

Json SummaryEditRequest::toJSON() const {
    return Writer()
        .put("meeting_id", meetingID)
        .put("instruction", instruction)
        .put("document", document)
        .put("selection", selection)
        .put("operation", operation)
        .put("lines", lines)
        .putIfPresent("meeting", meeting)
        .putIfPresent("glossary", glossary)
        .take();
}

SummaryEditResponse::Document SummaryEditResponse::Document::read(const Reader& r) {
    return {r.required<std::string>("markdown"), r.required<std::vector<std::string>>("citations")};
}

Json SummaryEditResponse::Document::toJSON() const {
    return Writer().put("markdown", markdown).put("citations", citations).take();
}

SummaryEditResponse SummaryEditResponse::read(const Reader& r) {
    return {r.required<Document>("document"), r.required<LLMUsage>("usage")};
}

Json SummaryEditResponse::toJSON() const {
    return Writer().put("document", document).put("usage", usage).take();
}

}  // namespace OrvoBackend::API
