/*
 * Turns a violation into one technical sentence. The kind picks the wording and decides what the
 * two numbers mean, and most limits are read from the shared constants, so changing a constant
 * changes the text with it.
 */
#include "OrvoBackend/API/RequestLimits.h"

#include <fmt/format.h>

namespace OrvoBackend::API::RequestLimits {

// The switch has no default label, which lets a compiler with switch warnings on point out a new
// kind that has no sentence yet. The empty string after it covers a value outside the enum.
std::string Violation::description() const {
    switch (kind) {
        case Kind::noLines:
            return "no transcript lines";
        case Kind::tooManyLines:
            return fmt::format("{} lines; at most {}", first, maxLines);
        case Kind::lineTextTooLong:
            // Here the first number is the line's zero-based index and the second its length, so
            // the second line at 4001 units reads "lines[1].text has 4001 characters; at most
            // 4000".
            return fmt::format("lines[{}].text has {} characters; at most {}", first, second,
                               maxLineTextChars);
        case Kind::lineIDInvalid:
            return fmt::format("lines[{}].id must have 1...{} characters", first, maxLineIDChars);
        case Kind::speakerTooLong:
            return fmt::format("lines[{}].speaker is longer than {} characters", first,
                               maxSpeakerChars);
        case Kind::transcriptTooLong:
            return fmt::format("the transcript has {} characters; at most {}", first,
                               maxTranscriptChars);
        case Kind::tooManyGlossaryTerms:
            return fmt::format("glossary has {} terms; at most {}", first, maxGlossaryTerms);
        case Kind::glossaryTermTooLong:
            return fmt::format("glossary[{}] is longer than {} characters", first,
                               maxGlossaryTermChars);
        case Kind::previousOutlineTooLong:
            return fmt::format("previous has {} characters as JSON; at most {}", first,
                               maxPreviousOutlineChars);
        case Kind::questionInvalid:
            return fmt::format("question has {} characters; 1...{} allowed", first,
                               maxQuestionChars);
        case Kind::tooManyHistoryTurns:
            return fmt::format("history has {} turns; at most {}", first, maxHistoryTurns);
        case Kind::historyTurnInvalid:
            // Only the turn is named; which half broke the rule is not recorded.
            return fmt::format("history[{}] is empty or too long", first);
        case Kind::meetingIDMissing:
            return "meeting_id is empty";
        case Kind::fieldInvalid:
            return name + " is empty or too long";
        case Kind::bodyTooLarge:
            // The limit comes from the violation itself, because there is more than one body limit
            // and the kind alone does not say which applied.
            return fmt::format("body is {} bytes; at most {}", first, second);
    }
    return {};
}

}  // namespace OrvoBackend::API::RequestLimits
