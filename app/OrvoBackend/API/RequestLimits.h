/*
 * Holds the request limits as compile-time constants, together with the value that says which of
 * them was broken. Checks build a violation through the named factory functions, which put each
 * payload in the slot that the description later reads it from. Whether anything was broken at all
 * is told by an optional around the violation, since no kind stands for success.
 */
#pragma once
// The size limits the client checks before it sends anything, and the
// reason a request was refused. Character counts are UTF-16 code units.

#include <cstdint>
#include <string>
#include <utility>

namespace OrvoBackend::API::RequestLimits {

inline constexpr std::int64_t maxLines = 20000;
inline constexpr std::int64_t maxLineTextChars = 4000;
// Shared by transcript line ids and note ids, so changing it moves both checks.
inline constexpr std::int64_t maxLineIDChars = 128;
inline constexpr std::int64_t maxSpeakerChars = 200;
// Far below what the line limits alone would allow (20000 × 4000 = 80,000,000): 150 lines of full
// length already reach it, so it needs its own check.
inline constexpr std::int64_t maxTranscriptChars = 600000;
inline constexpr std::int64_t maxGlossaryTerms = 500;
inline constexpr std::int64_t maxGlossaryTermChars = 100;
// Measured on the outline's encoded JSON, not on its text fields.
inline constexpr std::int64_t maxPreviousOutlineChars = 65536;
// Applies to the new question and also to each question in the chat history.
inline constexpr std::int64_t maxQuestionChars = 1000;
inline constexpr std::int64_t maxNotes = 20;
inline constexpr std::int64_t maxNoteQuestionChars = 500;
inline constexpr std::int64_t maxNoteAnswerChars = 2000;
inline constexpr std::int64_t maxHistoryTurns = 10;
inline constexpr std::int64_t maxHistoryAnswerChars = 4000;
// 10 × 1024 × 1024 bytes, the limit that every submitted job passes when its request is encoded.
inline constexpr std::int64_t maxInsightsBodyBytes = 10485760;
inline constexpr std::int64_t maxAccountBodyBytes = 4096;
inline constexpr std::int64_t maxDisplayNameChars = 200;
inline constexpr std::int64_t maxLocaleChars = 35;

// Which limit a request broke; the payloads are alike, so one record holds
// them: `count`/`index`/`chars`/`bytes` in `first`, `chars`/`limit` in
// `second`, a field name in `name`.
struct Violation {
    // A new kind needs a factory function below and a case in the description.
    enum class Kind {
        noLines,
        tooManyLines,
        lineTextTooLong,
        lineIDInvalid,
        speakerTooLong,
        transcriptTooLong,
        tooManyGlossaryTerms,
        glossaryTermTooLong,
        previousOutlineTooLong,
        questionInvalid,
        tooManyHistoryTurns,
        historyTurnInvalid,
        meetingIDMissing,
        fieldInvalid,
        bodyTooLarge,
    };

    // A default-built violation equals noLines(), so it must not be used to mean that nothing was
    // broken.
    Kind kind = Kind::noLines;
    std::int64_t first = 0;
    std::int64_t second = 0;
    std::string name;

    static Violation noLines() { return make(Kind::noLines); }
    static Violation tooManyLines(std::int64_t count) { return make(Kind::tooManyLines, count); }
    // The index goes first and the length second; swapping them would still compile, as both are
    // plain integers, but the sentence would be wrong.
    static Violation lineTextTooLong(std::int64_t index, std::int64_t chars) {
        return make(Kind::lineTextTooLong, index, chars);
    }
    static Violation lineIDInvalid(std::int64_t index) { return make(Kind::lineIDInvalid, index); }
    static Violation speakerTooLong(std::int64_t index) {
        return make(Kind::speakerTooLong, index);
    }
    static Violation transcriptTooLong(std::int64_t chars) {
        return make(Kind::transcriptTooLong, chars);
    }
    static Violation tooManyGlossaryTerms(std::int64_t count) {
        return make(Kind::tooManyGlossaryTerms, count);
    }
    static Violation glossaryTermTooLong(std::int64_t index) {
        return make(Kind::glossaryTermTooLong, index);
    }
    static Violation previousOutlineTooLong(std::int64_t chars) {
        return make(Kind::previousOutlineTooLong, chars);
    }
    static Violation questionInvalid(std::int64_t chars) {
        return make(Kind::questionInvalid, chars);
    }
    static Violation tooManyHistoryTurns(std::int64_t count) {
        return make(Kind::tooManyHistoryTurns, count);
    }
    static Violation historyTurnInvalid(std::int64_t index) {
        return make(Kind::historyTurnInvalid, index);
    }
    static Violation meetingIDMissing() { return make(Kind::meetingIDMissing); }
    // The name is the field as the message shows it, such as "display_name". The two zeros only
    // fill the number slots on the way to it.
    static Violation fieldInvalid(std::string name) {
        return make(Kind::fieldInvalid, 0, 0, std::move(name));
    }
    static Violation bodyTooLarge(std::int64_t bytes, std::int64_t limit) {
        return make(Kind::bodyTooLarge, bytes, limit);
    }

    // Slots that a kind does not use stay 0 or empty, so two violations of the same kind and
    // payload compare equal.
    static Violation make(Kind kind, std::int64_t first = 0, std::int64_t second = 0,
                          std::string name = {}) {
        return Violation{kind, first, second, std::move(name)};
    }

    // A short technical sentence, e.g. "20001 lines; at most 20000".
    std::string description() const;

    // Compares the kind and all payload slots, so the same limit broken at two different indexes
    // is not equal.
    bool operator==(const Violation&) const = default;
};

}  // namespace OrvoBackend::API::RequestLimits
