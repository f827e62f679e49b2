#pragma once
// The plain value records the library's rows are read into and written from,
// and the four enumerations the meetings and action items tables store as
// text. Times are seconds since 1970; line times whole milliseconds.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Track.h"
#include "RawValue/RawValue.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {
struct TranscriptLine;
struct SummarySection;
}  // namespace OrvoUI::Model

namespace OrvoStore {

using OrvoUI::Model::ActionStatus;
using OrvoUI::Model::LineLanguage;
using OrvoUI::Model::Priority;
using OrvoUI::Model::RoomVoices;
using OrvoUI::Model::SpeakerEngine;
using OrvoUI::Model::SyncState;
using OrvoUI::Model::Track;
using OrvoUI::Model::VoiceProfile;

// Whether AI features may use a meeting's (redacted) text.
enum class PrivacyState { localOnly, cloudAllowed };
// State of a meeting's AI summary.
enum class AIState { off, queued, generating, ready, failed };
// A meeting still being written by a recording (or cut off), or complete.
enum class MeetingLifecycle { recording, finished };
// Whether an action item is an AI suggestion and what the user decided.
enum class SuggestionState { none, pending, confirmed, rejected };

constexpr auto rawValueTable(OrvoStore::PrivacyState) {
    return platform::rawValues<OrvoStore::PrivacyState>({
        {OrvoStore::PrivacyState::localOnly, "local"},
        {OrvoStore::PrivacyState::cloudAllowed, "cloud"},
    });
}

constexpr auto rawValueTable(OrvoStore::AIState) {
    return platform::rawValues<OrvoStore::AIState>({
        {OrvoStore::AIState::off, "off"},
        {OrvoStore::AIState::queued, "queued"},
        {OrvoStore::AIState::generating, "generating"},
        {OrvoStore::AIState::ready, "ready"},
        {OrvoStore::AIState::failed, "failed"},
    });
}

constexpr auto rawValueTable(OrvoStore::MeetingLifecycle) {
    return platform::rawValues<OrvoStore::MeetingLifecycle>({
        {OrvoStore::MeetingLifecycle::recording, "recording"},
        {OrvoStore::MeetingLifecycle::finished, "finished"},
    });
}

constexpr auto rawValueTable(OrvoStore::SuggestionState) {
    return platform::rawValues<OrvoStore::SuggestionState>({
        {OrvoStore::SuggestionState::none, "none"},
        {OrvoStore::SuggestionState::pending, "pending"},
        {OrvoStore::SuggestionState::confirmed, "confirmed"},
        {OrvoStore::SuggestionState::rejected, "rejected"},
    });
}

using platform::allCases;
using platform::fromRawValue;
using platform::rawValue;

// A meeting: a row of `meetings` plus its participants in order.
struct MeetingRecord {
    std::string id{};
    std::string title{};
    std::string shortTitle{};  // empty when there is none
    double startedAt = 0;
    std::int64_t durationSeconds = 0;
    std::string template_{};
    std::vector<std::string> participantIDs{};
    PrivacyState privacy = PrivacyState::localOnly;
    AIState aiState = AIState::off;
    MeetingLifecycle lifecycle = MeetingLifecycle::recording;
    bool starred = false;
    std::vector<std::string> tags{};
    std::optional<std::string> folderID{};
    std::optional<RoomVoices> roomVoices{};
    std::int64_t backgroundLines = 0;
    std::optional<SpeakerEngine> speakerEngine{};

    bool operator==(const MeetingRecord&) const = default;
};

// A folder (workspace) of meetings.
struct FolderRecord {
    std::string id{};
    std::string name{};
    std::optional<std::string> color{};
    std::optional<std::string> icon{};
    std::int64_t position = 0;
    double createdAt = 0;

    bool operator==(const FolderRecord&) const = default;
};

// A person of the library; "me" is the user's own person, slot 0.
struct PersonRecord {
    std::string id{};
    std::string name{};
    std::string initials{};
    std::string role{};
    std::int64_t slot = 1;
    VoiceProfile voice = VoiceProfile::none;

    // Initials absent: computed from the name. A given text, empty or not,
    // is kept as it is.
    static PersonRecord make(std::string id, std::string name, std::optional<std::string> initials,
                             std::string role, std::int64_t slot, VoiceProfile voice);

    // First character of the first and of the last white-space separated
    // word, upper-cased; "?" without words.
    static std::string initialsFor(std::string_view name);

    bool operator==(const PersonRecord&) const = default;
};

// A person with the number of meetings it takes part in.
struct DirectoryEntry {
    PersonRecord person{};
    std::int64_t meetingCount = 0;

    bool operator==(const DirectoryEntry&) const = default;
};

// A person's directory entry with its index in the people's order.
struct PlacedPerson {
    std::int64_t index = 0;
    DirectoryEntry entry{};

    bool operator==(const PlacedPerson&) const = default;
};

// A stored transcript line (its search text is not part of the record). The
// id is unique only within its meeting.
struct LineRecord {
    std::string id{};
    std::string meetingID{};
    std::int64_t seq = 0;
    std::int64_t startMs = 0;
    std::optional<std::int64_t> endMs{};
    std::string speakerKey{};
    Track track = Track::others;
    LineLanguage language = LineLanguage::en;
    std::string text{};
    bool edited = false;
    std::optional<std::int64_t> speakerUID{};

    bool operator==(const LineRecord&) const = default;
};

// A transcript line to append to a meeting.
struct NewLine {
    std::optional<std::string> id{};  // absent: the store makes one from the line's place
    std::int64_t startMs = 0;
    std::optional<std::int64_t> endMs{};
    std::string speakerKey{};
    Track track = Track::others;
    LineLanguage language = LineLanguage::en;
    std::string text{};
    std::optional<std::int64_t> speakerUID{};

    // Track absent: "me" and room-voice keys give `me`, others `others`.
    static NewLine make(std::optional<std::string> id, std::int64_t startMs,
                        std::optional<std::int64_t> endMs, std::string speakerKey,
                        std::optional<Track> track, LineLanguage language, std::string text,
                        std::optional<std::int64_t> speakerUID = std::nullopt);

    // From an app transcript line. A start or end that is not a finite number
    // of milliseconds within 64 bits falls back like an absent one.
    static NewLine from(const OrvoUI::Model::TranscriptLine& line);

    static Track trackForSpeaker(std::string_view speakerKey);

    bool operator==(const NewLine&) const = default;
};

// The speaker a stored line is given.
struct LineSpeaker {
    std::string lineID{};
    std::string speakerKey{};
    std::optional<std::int64_t> speakerUID{};

    bool operator==(const LineSpeaker&) const = default;
};

// A speaker of one meeting.
struct SpeakerRecord {
    std::string meetingID{};
    std::string speakerKey{};
    std::optional<std::string> personID{};
    std::optional<std::string> displayName{};

    bool operator==(const SpeakerRecord&) const = default;
};

// A reference from a summary item to one transcript line.
struct CitationRecord {
    std::string lineID{};
    std::string time{};
    std::string meetingID{};
    std::optional<std::string> label{};

    bool operator==(const CitationRecord&) const = default;
};

void to_json(nlohmann::ordered_json& j, const CitationRecord& citation);
// Throws when "lineID", "time" or "meetingID" is missing or not text, or a
// present label is neither text nor null.
void from_json(const nlohmann::json& j, CitationRecord& citation);

struct SummaryItemRecord {
    std::optional<std::string> number{};
    bool bullet = false;
    std::optional<std::string> owner{};
    std::string text{};
    std::optional<std::string> priority{};
    bool edited = false;
    std::vector<CitationRecord> citations{};

    bool operator==(const SummaryItemRecord&) const = default;
};

struct SummarySectionRecord {
    std::string title{};
    std::vector<SummaryItemRecord> items{};

    bool operator==(const SummarySectionRecord&) const = default;
};

// An app section as stored: items and their citations copied in order.
SummarySectionRecord sectionRecord(const OrvoUI::Model::SummarySection& section);

// One summary version of a meeting with its sections.
struct SummaryRecord {
    std::string meetingID{};
    std::int64_t version = 0;
    std::string template_{};
    double createdAt = 0;
    std::vector<SummarySectionRecord> sections{};

    bool operator==(const SummaryRecord&) const = default;
};

// One stored summary version as the version list shows it.
struct SummaryVersionInfo {
    std::int64_t version = 0;
    double createdAt = 0;
    bool isCurrent = false;

    bool operator==(const SummaryVersionInfo&) const = default;
};

struct ActionItemRecord {
    std::string id{};
    std::string meetingID{};
    std::string task{};
    std::optional<std::string> ownerID{};
    std::string dueLabel{};
    std::optional<double> dueDate{};
    Priority priority = Priority::medium;
    ActionStatus status = ActionStatus::todo;
    std::optional<std::string> sourceLineID{};
    std::string sourceTime{};
    SyncState sync = SyncState::notSent;
    std::optional<std::string> externalKey{};
    SuggestionState suggestion = SuggestionState::none;

    // Due before the start of the day of `now` in the calendar and not done.
    bool isOverdue(double now, const OrvoUI::Model::Calendar& calendar) const;

    bool operator==(const ActionItemRecord&) const = default;
};

// An action item with its place among all of them (positions grow with
// each new item and an update keeps its item's).
struct PlacedActionItem {
    std::int64_t position = 0;
    ActionItemRecord item{};

    bool operator==(const PlacedActionItem&) const = default;
};

struct GlossaryRecord {
    std::string term{};  // compared without regard to ASCII case by the table
    std::string type{};
    std::string aliases{};
    std::string definition{};
    std::string language{};
    std::int64_t seenCount = 0;
    std::string source{};

    bool operator==(const GlossaryRecord&) const = default;
};

struct TemplateRecord {
    std::string name{};
    std::string icon{};
    std::string kind{};
    std::string description{};
    std::vector<std::string> sections{};
    std::string rule{};

    bool operator==(const TemplateRecord&) const = default;
};

// One audio file of a meeting (the row's trash path is not part of it).
struct AudioFileRecord {
    std::int64_t id = 0;
    std::string meetingID{};
    Track track = Track::me;
    std::string relativePath{};  // relative to the store's Audio folder
    std::int64_t byteSize = 0;
    double durationSeconds = 0;
    double createdAt = 0;
    std::optional<double> deletedAt{};

    bool operator==(const AudioFileRecord&) const = default;
};

// One stored speaker edit of a meeting (its undo payload is not part of it).
struct SpeakerAliasRecord {
    enum class Kind { merge, lines };
    std::int64_t id = 0;  // ascending ids give the order of the edits
    std::string meetingID{};
    Kind kind = Kind::lines;
    std::vector<std::string> fromKeys{};
    std::string toKey{};
    std::vector<std::int64_t> speakerUIDs{};
    std::vector<std::string> lineIDs{};
    double createdAt = 0;

    bool operator==(const SpeakerAliasRecord&) const = default;
};

// What a stored speaker edit did: its row and how many lines changed speaker.
struct SpeakerEditResult {
    std::int64_t id = 0;
    std::int64_t lineCount = 0;

    bool operator==(const SpeakerEditResult&) const = default;
};

// A question and its answer kept with a meeting.
struct KnowledgeRecord {
    std::string id{};
    std::string meetingID{};
    std::string question{};
    std::string answer{};
    std::string origin{};  // "suggestion", "edited" or "typed"
    double updatedAt = 0;

    bool operator==(const KnowledgeRecord&) const = default;
};

// A line's translation into one target language.
struct LineTranslationRecord {
    std::string lineID{};
    std::string target{};
    std::string sourceLanguage{};
    std::string sourceKey{};  // finds the same text's translation in any meeting
    std::string text{};
    std::string engine{};

    bool operator==(const LineTranslationRecord&) const = default;
};

// A paragraph's translation, kept under its first line.
struct ParagraphTranslationRecord {
    std::string firstLineID{};
    std::string target{};
    std::string spanKey{};  // changes with any id, text or order of its lines
    std::string text{};
    std::string engine{};

    bool operator==(const ParagraphTranslationRecord&) const = default;
};

// A note or a file's text attached to a meeting for AI requests.
struct MeetingContextRecord {
    std::string id{};
    std::string meetingID{};
    std::string kind{};  // "note" or "file"
    std::string name{};
    std::optional<std::string> origin{};
    std::string body{};
    bool included = true;
    double addedAt = 0;

    bool operator==(const MeetingContextRecord&) const = default;
};

}  // namespace OrvoStore
