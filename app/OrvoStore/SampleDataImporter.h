#pragma once
// Copies the demo data set of sample mode into an empty library as ordinary
// rows, with its day and duration labels turned into real times relative to
// the moment of import.

#include "OrvoStore/OrvoStore.h"

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryTemplate.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoStore {

// The demo data set, as sample mode provides it.
struct SampleData {
    std::vector<OrvoUI::Model::Person> people{};  // the owner "me" first
    std::vector<OrvoUI::Model::PersonSummary> directory{};
    std::vector<OrvoUI::Model::MeetingFolder> folders{};
    std::vector<OrvoUI::Model::Meeting> meetings{};
    std::vector<OrvoUI::Model::TranscriptLine> meetingLines{};  // of the transcript meeting
    std::string roomMeetingID{};
    std::vector<OrvoUI::Model::TranscriptLine> roomMeetingLines{};
    std::vector<OrvoUI::Model::MeetingSpeakerInfo> roomMeetingRoster{};
    // The written summary of each meeting that has one, by meeting id.
    std::map<std::string, std::vector<OrvoUI::Model::SummarySection>, std::less<>> summaries{};
    std::vector<OrvoUI::Model::ActionItem> actionItems{};
    std::vector<OrvoUI::Model::GlossaryTerm> glossary{};
    std::vector<OrvoUI::Model::SummaryTemplate> templates{};
};

namespace SampleDataImporter {

// The demo meeting that receives the main transcript, the marks and the
// audio rows.
inline constexpr std::string_view transcriptMeetingID = "loan";

struct Report {
    std::int64_t people = 0;
    std::int64_t meetings = 0;
    std::int64_t lines = 0;
    std::int64_t summaries = 0;
    std::int64_t actionItems = 0;
    std::int64_t glossaryTerms = 0;
    std::int64_t templates = 0;
    std::int64_t folders = 0;  // newly inserted only
    bool operator==(const Report&) const = default;
};

// The app's demo dataset (OrvoUI::Model::SampleData) in the form the import
// takes.
SampleData demoData();

// One transaction; StoreError::storeNotEmpty when the library holds any
// meeting, and then nothing is written. A meeting shown as having its
// summary ready is imported so only when the data set has that summary, so
// the list never promises a summary that opening the meeting does not show. `now` absent: the
// store's clock. Announces `all`.
Report importSampleData(OrvoStore& store, const SampleData& data, std::optional<double> now,
                        const OrvoUI::Model::Calendar& calendar);

// The label readers, in the calendar's time zone. "Today", "Yesterday" or
// "<weekday> <day> <Mon>" (never in the future: a later date falls back a
// year); none for anything else.
std::optional<double> parseDay(std::string_view label, double now,
                               const OrvoUI::Model::Calendar& calendar);
// "<day>, HH:mm": an unknown day is today, a missing or unreadable time
// midnight.
double parseWhen(std::string_view label, double now, const OrvoUI::Model::Calendar& calendar);
// "52 min", "3 h 12 min", "2 h"; 0 without a number.
std::int64_t parseDuration(std::string_view label);

}  // namespace SampleDataImporter
}  // namespace OrvoStore
