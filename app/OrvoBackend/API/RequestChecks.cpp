/*
 * Tests a request against the fixed limits and hands back the first one it breaks, before the
 * request goes out. The summary, chat and live summary overloads start with the shared transcript
 * check; chat then adds its question, notes and history, and live summary its previous outline.
 * The profile update has its own rules and shares only the counting helpers. Since the first
 * violation wins, the order of the tests decides which reason the caller sees.
 */
#include "OrvoBackend/API/RequestChecks.h"

#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/SharedRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/API/WireJSON.h"

#include "Text/Text.h"

#include <unicode/uchar.h>

#include <regex>

namespace OrvoBackend::API::RequestLimits {

namespace {

// Both ends are inclusive, so a least of 1 is what refuses an empty string.
bool lengthWithin(std::string_view text, std::int64_t least, std::int64_t most) {
    const auto length = utf16Length(text);
    return length >= least && length <= most;
}

bool isValidNote(const ChatNote& note) {
    return lengthWithin(note.id, 1, maxLineIDChars) &&
           (note.scope == "meeting" || note.scope == "library") &&
           lengthWithin(note.question, 1, maxNoteQuestionChars) &&
           lengthWithin(note.answer, 1, maxNoteAnswerChars);
}

// Looks at Unicode categories, not bytes, so it catches a newline as well as invisible marks such
// as U+200D. An emoji sequence held together by that joiner therefore counts as a hit.
bool hasControlOrFormat(std::string_view utf8) {
    for (char32_t scalar : platform::text::scalars(utf8)) {
        const auto category = u_charType(static_cast<UChar32>(scalar));
        if (category == U_CONTROL_CHAR || category == U_FORMAT_CHAR) return true;
    }
    return false;
}

// "en" and "zh-Hant-TW" pass. "en_US" fails on the underscore, "e" is too short for the first
// part, and an empty string fails as well.
bool isValidLocale(const std::string& locale) {
    // ASCII only, so the byte-wise engine matches exactly what it says.
    static const std::regex pattern("^[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*$");
    // The length test runs first, so the regular expression never sees more than 35 units.
    return utf16Length(locale) <= maxLocaleChars && std::regex_search(locale, pattern);
}

}  // namespace

std::int64_t utf16Length(std::string_view utf8) {
    std::int64_t units = 0;
    // An "a" followed by an emoji above U+FFFF gives 1 + 2 = 3.
    for (char32_t scalar : platform::text::scalars(utf8)) units += scalar >= 0x10000 ? 2 : 1;
    return units;
}

std::int64_t graphemeLength(std::string_view utf8) {
    return static_cast<std::int64_t>(platform::text::graphemeCount(utf8));
}

// An empty violation means the input passed. Sizes of whole lists are compared before their items
// are walked, so an oversized list is refused without measuring its contents.
std::optional<Violation> check(std::string_view meetingID,
                               const std::vector<APITranscriptLine>& lines,
                               const std::optional<std::vector<std::string>>& glossary) {
    if (meetingID.empty()) return Violation::meetingIDMissing();
    if (lines.empty()) return Violation::noLines();
    const auto lineCount = static_cast<std::int64_t>(lines.size());
    if (lineCount > maxLines) return Violation::tooManyLines(lineCount);
    std::int64_t total = 0;
    for (std::int64_t index = 0; index < lineCount; ++index) {
        const auto& line = lines[static_cast<std::size_t>(index)];
        const auto chars = utf16Length(line.text);
        // Within a line the text is judged before the id and the speaker, and an earlier line's
        // fault hides those of later lines. The index is zero-based.
        if (chars > maxLineTextChars) return Violation::lineTextTooLong(index, chars);
        if (!lengthWithin(line.id, 1, maxLineIDChars)) return Violation::lineIDInvalid(index);
        if (utf16Length(line.speaker) > maxSpeakerChars) return Violation::speakerTooLong(index);
        // Every line added here is at most 4000 units and there are at most 20000 lines, so the
        // sum stays within 80,000,000 and cannot overflow.
        total += chars;
    }
    if (total > maxTranscriptChars) return Violation::transcriptTooLong(total);
    // A missing glossary is valid, and so is an empty one; terms have an upper limit only.
    if (!glossary) return std::nullopt;
    const auto termCount = static_cast<std::int64_t>(glossary->size());
    if (termCount > maxGlossaryTerms) return Violation::tooManyGlossaryTerms(termCount);
    for (std::int64_t index = 0; index < termCount; ++index) {
        if (utf16Length((*glossary)[static_cast<std::size_t>(index)]) > maxGlossaryTermChars) {
            return Violation::glossaryTermTooLong(index);
        }
    }
    return std::nullopt;
}

std::optional<Violation> check(const SummaryRequest& request) {
    return check(request.meetingID, request.lines, request.glossary);
}

std::optional<Violation> check(const ChatRequest& request) {
    // The transcript goes first, so a chat with both a bad line and a bad question reports the
    // line.
    if (auto violation = check(request.meetingID, request.lines, request.glossary)) {
        return violation;
    }
    const auto questionChars = utf16Length(request.question);
    if (questionChars < 1 || questionChars > maxQuestionChars) {
        return Violation::questionInvalid(questionChars);
    }
    if (request.knowledge) {
        // Too many notes and a single bad note give the same violation, with no index to tell
        // which note it was.
        if (static_cast<std::int64_t>(request.knowledge->size()) > maxNotes) {
            return Violation::fieldInvalid("knowledge");
        }
        for (const auto& note : *request.knowledge) {
            if (!isValidNote(note)) return Violation::fieldInvalid("knowledge");
        }
    }
    if (request.history) {
        const auto turns = static_cast<std::int64_t>(request.history->size());
        if (turns > maxHistoryTurns) return Violation::tooManyHistoryTurns(turns);
        for (std::int64_t index = 0; index < turns; ++index) {
            const auto& turn = (*request.history)[static_cast<std::size_t>(index)];
            // A turn needs both halves: an empty answer is refused just like an empty question.
            if (!lengthWithin(turn.question, 1, maxQuestionChars) ||
                !lengthWithin(turn.answer, 1, maxHistoryAnswerChars)) {
                return Violation::historyTurnInvalid(index);
            }
        }
    }
    return std::nullopt;
}

std::optional<Violation> check(const LiveSummaryRequest& request) {
    if (auto violation = check(request.meetingID, request.lines, request.glossary)) {
        return violation;
    }
    if (request.previous) {
        // The whole JSON counts, keys and punctuation included, not just the visible text.
        const auto chars = previousOutlineChars(*request.previous);
        if (chars > maxPreviousOutlineChars) return Violation::previousOutlineTooLong(chars);
    }
    return std::nullopt;
}

std::optional<Violation> check(const MeUpdate& update) {
    if (update.displayName) {
        const std::string& name = *update.displayName;
        // The name must already be trimmed, because it is refused and not corrected: "Ann " fails,
        // "Ann" passes.
        if (utf16Length(name) > maxDisplayNameChars ||
            platform::text::trimmedWhiteSpace(name) != name || hasControlOrFormat(name)) {
            return Violation::fieldInvalid("display_name");
        }
    }
    // An update that changes nothing is refused. Past this line at least one of the two fields is
    // set.
    if (!update.displayName && !update.locale) return Violation::fieldInvalid("body");
    if (update.locale && !isValidLocale(*update.locale)) return Violation::fieldInvalid("locale");
    return std::nullopt;
}

std::int64_t previousOutlineChars(const LiveOutline& outline) {
    try {
        return utf16Length(encode(outline));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace OrvoBackend::API::RequestLimits
