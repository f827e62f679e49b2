#pragma once
// What the people screen and a person's detail show, worked out from the
// library's records: the subtitle under a name, a person's directory entry
// (a stand-in for one the directory lacks), the newest meetings a person
// takes part in, and a voice state's look and explanation. Plain values,
// no Qt.

#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingList.h"
#include "OrvoUI/Model/Person.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::People {

// At most this many of a person's meetings are listed on their detail.
inline constexpr std::size_t detailMeetingLimit = 4;

// "Designer · 1 meeting", "Designer · 3 meetings"; the role as stored, so
// an empty one leaves the line starting with " · ".
std::string subtitle(const std::string& role, std::int64_t meetingCount);

// The first entry for the id, else one with no profile and no meetings.
PersonSummary summary(const std::vector<PersonSummary>& directory, const std::string& personID);

// The meetings with the person among their speakers, in the given order,
// the first `limit` of them.
std::vector<Meeting> meetingsOf(const MeetingList& meetings, const std::string& personID,
                                std::size_t limit = detailMeetingLimit);

// How a voice state is drawn: its icon and the name of its colour token.
struct VoiceLook {
    Icon icon = Icon::doNotDisturb;
    std::string_view token{};

    bool operator==(const VoiceLook&) const = default;
};
VoiceLook voiceLook(VoiceProfile voice);

// The explanation under a state on the voice card; the demo library has
// texts of its own.
std::string voiceDescription(VoiceProfile voice, bool sampleStore);

}  // namespace OrvoUI::Model::People
