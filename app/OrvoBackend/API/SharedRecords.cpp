/*
 * Turns the shared records into JSON and back. A read builds a record from the keys of one JSON
 * object, failing on a required key that is not there, while toJSON chains puts on a Writer and
 * takes the finished object. Records nest: a MinutesSubject holds CitedPoints, which convert
 * through their own pair. The same key names stand in both halves of a pair, so a renamed key must
 * change in both.
 */
#include "OrvoBackend/API/SharedRecords.h"

#include "OrvoBackend/API/WireJSON.h"

namespace OrvoBackend::API {

std::string_view rawValue(LanguageHint hint) {
    switch (hint) {
        case LanguageHint::en:
            return "en";
        case LanguageHint::vi:
            return "vi";
        case LanguageHint::mixed:
            return "mixed";
    }
    return {};
}

// Searches the hints through rawValue, so both directions share one spelling. A new hint must join
// this list too, or it would be written but not read back.
std::optional<LanguageHint> languageHintFromRawValue(std::string_view raw) {
    for (auto hint : {LanguageHint::en, LanguageHint::vi, LanguageHint::mixed}) {
        if (rawValue(hint) == raw) return hint;
    }
    return std::nullopt;
}

std::array<TemplateID, 4> TemplateID::builtIn() {
    return {requirementWorkshop(), standup(), clientCall(), techDiscussion()};
}

// Takes whatever string comes, without looking it up in builtIn.
TemplateID TemplateID::read(const Reader& reader) {
    return {reader.asString()};
}

Json TemplateID::toJSON() const {
    // Here rawValue is the member string, which hides the free function of that name.
    return Json(rawValue);
}

APITranscriptLine APITranscriptLine::read(const Reader& r) {
    // The list fills the struct by position. start and end have the same type, so swapping them
    // would compile and misplace the times.
    return {r.required<std::string>("id"), r.required<double>("start"), r.required<double>("end"),
            r.required<std::string>("speaker"), r.required<std::string>("text")};
}

Json APITranscriptLine::toJSON() const {
    return Writer()
        .put("id", id)
        .putNumber("start", start)
        .putNumber("end", end)
        .put("speaker", speaker)
        .put("text", text)
        .take();
}

Verification Verification::read(const Reader& r) {
    // An absent invalid_citations stays distinct from an empty list: toJSON drops the first and
    // writes the second as [].
    return {r.required<bool>("schema_valid"), r.required<bool>("repaired"),
            r.optional<std::vector<std::string>>("invalid_citations"),
            r.optional<bool>("citations_verified")};
}

Json Verification::toJSON() const {
    return Writer()
        .put("schema_valid", schemaValid)
        .put("repaired", repaired)
        .putIfPresent("invalid_citations", invalidCitations)
        .putIfPresent("citations_verified", citationsVerified)
        .take();
}

LLMUsage LLMUsage::read(const Reader& r) {
    return {r.required<std::string>("model"), r.required<std::int64_t>("input_tokens"),
            r.required<std::int64_t>("output_tokens"),
            r.optional<std::int64_t>("cache_read_tokens")};
}

Json LLMUsage::toJSON() const {
    return Writer()
        .put("model", model)
        .put("input_tokens", inputTokens)
        .put("output_tokens", outputTokens)
        .putIfPresent("cache_read_tokens", cacheReadTokens)
        .take();
}

CitedPoint CitedPoint::read(const Reader& r) {
    return {r.required<std::string>("text"), r.required<std::vector<std::string>>("citations")};
}

Json CitedPoint::toJSON() const {
    return Writer().put("text", text).put("citations", citations).take();
}

CitedActionItem CitedActionItem::read(const Reader& r) {
    return {r.required<std::string>("owner"), r.required<std::string>("task"),
            r.optional<std::string>("due"), r.optional<std::string>("due_date"),
            r.required<std::vector<std::string>>("citations")};
}

Json CitedActionItem::toJSON() const {
    // A named writer, since the branch on due breaks the chain. With neither date set the object
    // holds due as null and no due_date key.
    Writer writer;
    writer.put("owner", owner).put("task", task);
    // The one optional the service wants to see even when absent.
    if (due) {
        writer.put("due", *due);
    } else {
        writer.putNull("due");
    }
    return writer.putIfPresent("due_date", dueDate).put("citations", citations).take();
}

CitedDecision CitedDecision::read(const Reader& r) {
    return {r.required<std::string>("text"), r.optional<std::string>("reason"),
            r.required<std::vector<std::string>>("citations")};
}

Json CitedDecision::toJSON() const {
    return Writer()
        .put("text", text)
        .putIfPresent("reason", reason)
        .put("citations", citations)
        .take();
}

// owner may be missing here, while an action item requires one.
CitedQuestion CitedQuestion::read(const Reader& r) {
    return {r.required<std::string>("text"), r.optional<std::string>("owner"),
            r.required<std::vector<std::string>>("citations")};
}

Json CitedQuestion::toJSON() const {
    return Writer()
        .put("text", text)
        .putIfPresent("owner", owner)
        .put("citations", citations)
        .take();
}

MinutesSubject MinutesSubject::read(const Reader& r) {
    // The subject's own citations are read apart from those inside its points.
    return {r.required<std::string>("title"), r.required<std::string>("details"),
            r.required<std::vector<CitedPoint>>("points"),
            r.required<std::vector<std::string>>("citations")};
}

Json MinutesSubject::toJSON() const {
    return Writer()
        .put("title", title)
        .put("details", details)
        .put("points", points)
        .put("citations", citations)
        .take();
}

}  // namespace OrvoBackend::API
