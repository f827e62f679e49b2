#pragma once
// The fixed demo dataset of sample mode, the UI-test mode, the screenshots and
// "Load sample meetings": one story about a loan-origination app for a bank
// client, whose transcript, summary, action items, answers and web page cite
// the same lines. This header holds the library part (people, meetings,
// workspaces, transcripts); SampleDataResults.h, SampleDataGlossary.h,
// SampleDataLive.h and SampleDataScreens.h hold the rest.
//
// Every stored member is built once, on its first read from any thread, and
// is immutable after that; computed members build a fresh value per call.
// Nothing depends on the clock, the locale or the machine.

#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {
struct UpcomingMeeting;
}

namespace OrvoUI::Model::SampleData {

// The in-room meeting; the main one is "loan".
inline constexpr std::string_view roomMeetingID = "plan";

// The audio length of a demo meeting wherever sample mode shows one (52 min
// 8 s); on purpose not any meeting's durationSeconds.
inline constexpr std::int64_t meetingSeconds = 3128;

// Nine people, the user "me" first.
const std::vector<Person>& people();
const std::map<std::string, Person, std::less<>>& peopleByID();
// A demo person, else the speaker-key person, else a person named by the id
// itself ("?", no role, slot 1). Never fails.
Person person(std::string_view id);

// Six meetings, newest first.
const std::vector<Meeting>& meetings();
const std::vector<MeetingFolder>& folders();
const std::vector<PersonSummary>& directory();

// The sixteen lines of "loan", of which the live session plays the first
// thirteen. Readers keep list order: ids do not sort ("l1b" follows "l1").
const std::vector<TranscriptLine>& liveLines();
const std::vector<TranscriptLine>& meetingLines();
const std::vector<TranscriptLine>& roomMeetingLines();
const std::vector<MeetingSpeakerInfo>& roomMeetingRoster();
// The room lines for "plan", the main lines for any other id.
std::vector<TranscriptLine> transcript(std::string_view meetingID);

// The recognizer's partial words of the live session, one after another.
const std::vector<std::string>& partialWords();
// Hover tips by the text between a marked term's brackets.
const std::map<std::string, std::string, std::less<>>& glossaryTips();
// English texts of the Vietnamese and mixed lines, by line id.
const std::map<std::string, std::string, std::less<>>& previewTranslations();
// The line's preview translation, else its own text without fillers and marks.
std::string previewTranslation(const TranscriptLine& line);

// Two upcoming calendar meetings: today at 14:00, recorded automatically,
// and one on Thursday that is not (the calendar of the sample device status).
const std::vector<UpcomingMeeting>& upcoming();

}  // namespace OrvoUI::Model::SampleData
