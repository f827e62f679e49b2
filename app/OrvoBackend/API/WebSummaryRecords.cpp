/*
 * Converts the web-page summary exchange between structs and JSON. One request type serves both a
 * new page and an edit: make fills the fields of a new page, and an edit also sets operation,
 * document and selection. The answers differ by their key, web_summary or web_edit, so reading one
 * kind as the other fails. Both answers also carry verification and usage.
 */
#include "OrvoBackend/API/WebSummaryRecords.h"

#include "OrvoBackend/API/WireJSON.h"

namespace OrvoBackend::API {

WebSummaryRequest WebSummaryRequest::make(std::string meetingID, TemplateID template_,
                                          std::string layout,
                                          std::optional<LanguageHint> languageHint,
                                          std::optional<std::vector<std::string>> glossary,
                                          std::vector<APITranscriptLine> lines,
                                          std::optional<MeetingContext> meeting) {
    // instruction, context, version, operation, document and selection stay unset, and toJSON then
    // leaves their keys out.
    WebSummaryRequest request;
    request.meetingID = std::move(meetingID);
    request.template_ = std::move(template_);
    request.layout = std::move(layout);
    request.languageHint = languageHint;
    request.glossary = std::move(glossary);
    request.lines = std::move(lines);
    request.meeting = std::move(meeting);
    return request;
}

SummaryRequest WebSummaryRequest::asSummaryRequest() const {
    // There is no custom template on this side, hence the nullopt, and the format is fixed to
    // "minutes". layout, version, operation, document and selection have no place in a summary
    // request and are dropped. The fields are copied, not moved, so this request stays usable.
    SummaryRequest request = SummaryRequest::make(meetingID, template_, languageHint, std::nullopt,
                                                  glossary, lines, "minutes", meeting, context);
    // make has no parameter for it, so it is set here; without this line the result would lack the
    // instruction.
    request.instruction = instruction;
    return request;
}

WebSummaryRequest WebSummaryRequest::read(const Reader& r) {
    // Fields are checked one by one, not against each other: an operation of "edit" reads even
    // without a document.
    WebSummaryRequest request;
    request.meetingID = r.required<std::string>("meeting_id");
    request.template_ = r.required<TemplateID>("template");
    request.layout = r.required<std::string>("layout");
    request.languageHint = r.optional<LanguageHint>("language_hint");
    request.glossary = r.optional<std::vector<std::string>>("glossary");
    request.lines = r.required<std::vector<APITranscriptLine>>("lines");
    request.meeting = r.optional<MeetingContext>("meeting");
    request.instruction = r.optional<std::string>("instruction");
    request.context = r.optional<std::string>("context");
    request.version = r.optional<std::int64_t>("version");
    request.operation = r.optional<std::string>("operation");
    request.document = r.optional<std::string>("document");
    request.selection = r.optional<std::string>("selection");
    return request;
}

Json WebSummaryRequest::toJSON() const {
    return Writer()
        .put("meeting_id", meetingID)
        .put("template", template_)
        .put("layout", layout)
        .putIfPresent("language_hint", languageHint)
        .putIfPresent("glossary", glossary)
        .put("lines", lines)
        .putIfPresent("meeting", meeting)
        .putIfPresent("instruction", instruction)
        .putIfPresent("context", context)
        .putIfPresent("version", version)
        .putIfPresent("operation", operation)
        .putIfPresent("document", document)
        .putIfPresent("selection", selection)
        .take();
}

WebSummaryPage WebSummaryPage::read(const Reader& r) {
    // Five strings in a row, filled by position. template is kept as plain text here, not as a
    // TemplateID; both are a bare string in JSON.
    return {r.required<std::string>("schema_version"),
            r.required<std::string>("template"),
            r.required<std::string>("layout"),
            r.required<std::string>("title"),
            r.required<std::string>("html"),
            r.required<std::vector<std::string>>("citations")};
}

Json WebSummaryPage::toJSON() const {
    // version() is derived from schema_version, so it gets no key of its own.
    return Writer()
        .put("schema_version", schemaVersion)
        .put("template", template_)
        .put("layout", layout)
        .put("title", title)
        .put("html", html)
        .put("citations", citations)
        .take();
}

WebSummaryResponse WebSummaryResponse::read(const Reader& r) {
    return {r.required<WebSummaryPage>("web_summary"), r.required<Verification>("verification"),
            r.required<LLMUsage>("usage")};
}

Json WebSummaryResponse::toJSON() const {
    return Writer()
        .put("web_summary", webSummary)
        .put("verification", verification)
        .put("usage", usage)
        .take();
}

WebEditPage WebEditPage::read(const Reader& r) {
    // An edit answer names no template, layout or title: it holds a passage, not a page.
    return {r.required<std::string>("schema_version"), r.required<std::string>("html"),
            r.required<std::vector<std::string>>("citations")};
}

Json WebEditPage::toJSON() const {
    return Writer()
        .put("schema_version", schemaVersion)
        .put("html", html)
        .put("citations", citations)
        .take();
}

WebEditResponse WebEditResponse::read(const Reader& r) {
    return {r.required<WebEditPage>("web_edit"), r.required<Verification>("verification"),
            r.required<LLMUsage>("usage")};
}

Json WebEditResponse::toJSON() const {
    return Writer()
        .put("web_edit", webEdit)
        .put("verification", verification)
        .put("usage", usage)
        .take();
}

}  // namespace OrvoBackend::API
