#pragma once
// The question-answering exchange: the request with transcript lines, the
// question, earlier turns and knowledge notes; the answer with its citations,
// where it came from and an optional suggested note.

#include "OrvoBackend/API/SharedRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBackend::API {

struct ChatTurn {
    std::string question;
    std::string answer;

    static ChatTurn read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const ChatTurn&) const = default;
};

struct ChatNote {
    std::string id;
    std::string scope;
    std::string question;
    std::string answer;

    static ChatNote read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const ChatNote&) const = default;
};

struct ChatRequest {
    std::string meetingID;
    std::optional<LanguageHint> languageHint;
    std::optional<std::vector<std::string>> glossary;
    std::vector<APITranscriptLine> lines;
    std::string question;
    std::optional<std::vector<ChatTurn>> history;
    std::optional<std::vector<ChatNote>> knowledge;
    std::optional<bool> suggest;  // false is written; only none is left out
    std::optional<std::string> context;

    static ChatRequest read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const ChatRequest&) const = default;
};

struct ChatAnswer {
    enum class Status { answered, notInTranscript, fromKnowledge };

    struct Suggestion {
        std::string text;

        static Suggestion read(const Reader& reader);
        Json toJSON() const;
        bool operator==(const Suggestion&) const = default;
    };

    std::string schemaVersion;
    Status status = Status::answered;
    std::string answer;
    std::vector<std::string> citations;
    std::optional<std::vector<std::string>> knowledgeIDs;
    std::optional<Suggestion> suggestion;

    static ChatAnswer read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const ChatAnswer&) const = default;
};

std::string_view rawValue(ChatAnswer::Status status);
// Exact: "Answered" gives none; there is no fallback status.
std::optional<ChatAnswer::Status> chatStatusFromRawValue(std::string_view raw);
inline std::optional<ChatAnswer::Status> wireEnum(ChatAnswer::Status*, std::string_view raw) {
    return chatStatusFromRawValue(raw);
}

struct ChatResponse {
    ChatAnswer answer;
    Verification verification;
    LLMUsage usage;

    static ChatResponse read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const ChatResponse&) const = default;
};

}  // namespace OrvoBackend::API
