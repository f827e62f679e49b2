/*
 * Pins the wording and selection rules for people: the subtitle, the directory entry for an id, a
 * person's latest meetings and the look and description of a voice profile. Each test passes plain
 * values to free functions and compares whole results, so no test depends on state left by
 * another. Two helpers build meetings from ids and reduce result lists back to ids, which keeps a
 * failed comparison readable.
 */
#include "OrvoUI/Model/PeopleDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Model::People {
namespace {

// The title is built from m.id because the parameter has already been moved from by then; swapping
// in the parameter would give an unspecified title.
Meeting peopleMeeting(std::string id, std::vector<std::string> speakers) {
    Meeting m;
    m.id = std::move(id);
    m.title = "Meeting " + m.id;
    m.speakerIDs = std::move(speakers);
    return m;
}

std::vector<std::string> meetingIDs(const std::vector<Meeting>& meetings) {
    std::vector<std::string> ids;
    for (const Meeting& m : meetings) ids.push_back(m.id);
    return ids;
}

// An empty role drops the separator too, so a count of 6 reads "6 meetings". Only a count of 1
// takes the singular; 0 is plural. Markup in a role comes through unescaped.
TEST(PeopleSubtitle, RoleAsStoredThenCountedMeetings) {
    struct Case {
        const char* role;
        std::int64_t count;
        const char* expected;
    };
    const Case cases[] = {
        {"Designer", 0, "Designer · 0 meetings"},         {"Designer", 1, "Designer · 1 meeting"},
        {"Designer", 2, "Designer · 2 meetings"},         {"", 6, "6 meetings"},
        {"<b>Lead</b>", 24, "<b>Lead</b> · 24 meetings"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subtitle(c.role, c.count), c.expected) << "'" << c.role << "' " << c.count;
}

// With a duplicate id the first entry wins, so zofia has 6 meetings and not 9. An unknown id still
// yields a summary that carries the id, with no voice profile and a count of 0.
TEST(PeopleSummary, DirectoryEntryOrStandIn) {
    const std::vector<PersonSummary> directory{{"me", VoiceProfile::enrolled, 24},
                                               {"zofia", VoiceProfile::learning, 6},
                                               {"zofia", VoiceProfile::enrolled, 9}};
    EXPECT_EQ(summary(directory, "zofia"), (PersonSummary{"zofia", VoiceProfile::learning, 6}));
    EXPECT_EQ(summary(directory, "ghost"), (PersonSummary{"ghost", VoiceProfile::none, 0}));
    EXPECT_EQ(summary({}, "me"), (PersonSummary{"me", VoiceProfile::none, 0}));
}

// zofia speaks in six of the seven meetings; m2 is skipped, m1, m3, m4 and m5 fill the limit of
// four, and m6 and m7 are cut. The helper sets only id, title and speakers, so the expected order
// is that of the list itself.
TEST(PeopleMeetings, NewestFourWithThePersonInListOrder) {
    const MeetingList library(std::vector<Meeting>{
        peopleMeeting("m1", {"me", "zofia"}),
        peopleMeeting("m2", {"marek"}),
        peopleMeeting("m3", {"zofia"}),
        peopleMeeting("m4", {"zofia", "me"}),
        peopleMeeting("m5", {"zofia"}),
        peopleMeeting("m6", {"zofia"}),
        peopleMeeting("m7", {"zofia"}),
    });
    EXPECT_EQ(meetingIDs(meetingsOf(library, "zofia")),
              (std::vector<std::string>{"m1", "m3", "m4", "m5"}));
    EXPECT_EQ(meetingIDs(meetingsOf(library, "marek")), (std::vector<std::string>{"m2"}));
    EXPECT_TRUE(meetingsOf(library, "ghost").empty());
    // A speaker id is matched whole, never as part of another.
    EXPECT_TRUE(meetingsOf(library, "zof").empty());
}

// The look depends on the state alone. The description also takes a flag: false must give the text
// in the real column, true the one in the sample column.
TEST(PeopleVoice, LookAndDescriptionPerStateAndStore) {
    struct Case {
        VoiceProfile voice;
        Icon icon;
        const char* token;
        const char* real;
        const char* sample;
    };
    const Case cases[] = {
        {VoiceProfile::enrolled, Icon::verified, "localText",
         "A voice profile is stored on this computer for this person.",
         "Recognized automatically in new meetings. Accuracy 96% across the last 10 meetings."},
        {VoiceProfile::learning, Icon::pending, "warnText",
         "Orvo is collecting this person’s voice from meetings where you named them.",
         "Orvo has 2 of 5 recommended clips. Recognition improves as you confirm names after "
         "meetings."},
        {VoiceProfile::none, Icon::doNotDisturb, "t3",
         "No voice data. This person is labelled “Speaker N” in new meetings until you name them.",
         "No voice data. This person is labelled “Speaker N” until you name them."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.voice)));
        EXPECT_EQ(voiceLook(c.voice), (VoiceLook{c.icon, c.token}));
        EXPECT_EQ(voiceDescription(c.voice, false), c.real);
        EXPECT_EQ(voiceDescription(c.voice, true), c.sample);
    }
}

}  // namespace
}  // namespace OrvoUI::Model::People
