/*
 * Maps the question-answering request and response between structs and JSON. Reads fill the
 * structs by position, so their initialisers must stay in declaration order, and the writers use
 * the same member names. The answer's status is an enum in memory and a fixed string on the wire,
 * with one function holding the spellings and its inverse searching them. Optional members that
 * are none are left out when written.
 */
#include "OrvoBackend/API/ChatRecords.h"

#include "OrvoBackend/API/WireJSON.h"

namespace OrvoBackend::API {

ChatTurn ChatTurn::read(const Reader& r) {
    return {r.required<std::string>("question"), r.required<std::string>("answer")};
}

Json ChatTurn::toJSON() const {
    return Writer().put("question", question).put("answer", answer).take();
}

ChatNote ChatNote::read(const Reader& r) {
    // All four fields are strings, so two initialisers in the wrong order would still compile and
    // put text in the wrong field.
    return {r.required<std::string>("id"), r.required<std::string>("scope"),
            r.required<std::string>("question"), r.required<std::string>("answer")};
}

Json ChatNote::toJSON() const {
    return Writer()
        .put("id", id)
        .put("scope", scope)
        .put("question", question)
        .put("answer", answer)
        .take();
}

ChatRequest ChatRequest::read(const Reader& r) {
    return {r.required<std::string>("meeting_id"),
            r.optional<LanguageHint>("language_hint"),
            r.optional<std::vector<std::string>>("glossary"),
            r.required<std::vector<APITranscriptLine>>("lines"),
            r.required<std::string>("question"),
            r.optional<std::vector<ChatTurn>>("history"),
            r.optional<std::vector<ChatNote>>("knowledge"),
            r.optional<bool>("suggest"),
            r.optional<std::string>("context")};
}

Json ChatRequest::toJSON() const {
    // The meeting id, lines and question are written in every request, even when empty, because
    // read requires them.
    return Writer()
        .put("meeting_id", meetingID)
        .putIfPresent("language_hint", languageHint)
        .putIfPresent("glossary", glossary)
        .put("lines", lines)
        .put("question", question)
        .putIfPresent("history", history)
        .putIfPresent("knowledge", knowledge)
        .putIfPresent("suggest", suggest)
        .putIfPresent("context", context)
        .take();
}

// The strings returned are literals, so the view stays valid for the whole run. They are part of
// the wire format, and changing one changes what is both sent and accepted.
std::string_view rawValue(ChatAnswer::Status status) {
    switch (status) {
        case ChatAnswer::Status::answered:
            return "answered";
        case ChatAnswer::Status::notInTranscript:
            return "not_in_transcript";
        case ChatAnswer::Status::fromKnowledge:
            return "from_knowledge";
    }
    // Reached only by a value outside the three enumerators, which gives an empty view.
    return {};
}

// Compares the text with rawValue of each listed status, so the spellings exist in one place.
// "from_knowledge" fails against the first two and matches the third. A new status must be added
// to this list as well as to the switch, or it could be written but not read back.
std::optional<ChatAnswer::Status> chatStatusFromRawValue(std::string_view raw) {
    for (auto status : {ChatAnswer::Status::answered, ChatAnswer::Status::notInTranscript,
                        ChatAnswer::Status::fromKnowledge}) {
        if (rawValue(status) == raw) return status;
    }
    return std::nullopt;
}

ChatAnswer::Suggestion ChatAnswer::Suggestion::read(const Reader& r) {
    return {r.required<std::string>("text")};
}

Json ChatAnswer::Suggestion::toJSON() const {
    return Writer().put("text", text).take();
}

ChatAnswer ChatAnswer::read(const Reader& r) {
    // The schema version is stored as text and not compared with anything here.
    return {r.required<std::string>("schema_version"),
            r.required<Status>("status"),
            r.required<std::string>("answer"),
            r.required<std::vector<std::string>>("citations"),
            r.optional<std::vector<std::string>>("knowledge_ids"),
            r.optional<Suggestion>("suggestion")};
}

Json ChatAnswer::toJSON() const {
    return Writer()
        .put("schema_version", schemaVersion)
        .put("status", status)
        .put("answer", answer)
        .put("citations", citations)
        .putIfPresent("knowledge_ids", knowledgeIDs)
        .putIfPresent("suggestion", suggestion)
        .take();
}

ChatResponse ChatResponse::read(const Reader& r) {
    return {r.required<ChatAnswer>("answer"), r.required<Verification>("verification"),
            r.required<LLMUsage>("usage")};
}

Json ChatResponse::toJSON() const {
    return Writer()
        .put("answer", answer)
        .put("verification", verification)
        .put("usage", usage)
        .take();
}

}  // namespace OrvoBackend::API
