// Speaker operations of the application model on the kit's fakes, which
// record every speaker call: what reaches the store and the live session in
// each scope and recording state, the toast texts, and what each undo reverts.

#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/SpeakerKeys.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using Calls = std::vector<std::string>;

namespace {

// Time, language and text are the same in each line because the speaker operations tested here
// depend on the line id, the speaker key and the uid. Leaving out uid gives a line with no
// speakerUID, so a merge has no number to record for it.
TranscriptLine spokenLine(const std::string& id, const std::string& speakerID,
                          std::optional<std::int64_t> uid = std::nullopt) {
    TranscriptLine line{id, "00:00:01", speakerID, LineLanguage::en, "words"};
    line.speakerUID = uid;
    return line;
}

// Shares its name with the function that returns the model's speaker area. The argument decides: a
// vector of lines gives their speaker keys in order, an AppModel gives the area.
std::vector<std::string> speakersOf(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> keys;
    for (const auto& line : lines) keys.push_back(line.speakerID);
    return keys;
}

// How the session stands towards the stored meeting "m1".
enum class Recording {
    none,           // idle, no lines, no stored meeting
    otherMeeting,   // recording a meeting the scope does not name
    recordingM1,    // recording "m1"
    pausedM1,       // paused while recording "m1"
    endedM1,        // idle after recording "m1", its lines kept
    liveNotStored,  // recording, the store has made no meeting yet
    liveUnknownID,  // recording into a meeting id the store does not hold
};

// A model over a stored meeting "m1" with a named host, and the same lines in
// the session when it records.
struct SpeakerRig {
    AppModelTesting rig;
    // The two scopes can mean the same recording. This one names the stored meeting whether or not
    // it is being recorded, the other names whatever the session holds.
    SpeakerScope m1 = SpeakerScope::meeting("m1");
    SpeakerScope live = SpeakerScope::live();

    // The lines go to the store, and to the session as well unless liveLines gives it different
    // ones. With Recording::none the session gets no lines at all, even if liveLines is set.
    explicit SpeakerRig(std::vector<TranscriptLine> lines = defaultLines(),
                        Recording recording = Recording::none,
                        std::optional<std::vector<TranscriptLine>> liveLines = std::nullopt) {
        Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Planning";
        rig.store->addMeeting(meeting, lines);
        // Only "s1" has a name of its own. "s2" and "s3" are stored under the default names made
        // from their keys, which the model treats as unnamed.
        rig.store->addPerson(Person{"me", "Me", "ME", "You", 0});
        rig.store->addPerson(Person{"s1", "Host", "H", "", 1});
        rig.store->addPerson(Person{"s2", "Speaker 2", "S2", "", 2});
        rig.store->addPerson(Person{"s3", "Speaker 3", "S3", "", 3});
        rig.store->addPerson(Person{"unknown", "Unknown speaker", "?", "", 1});
        // The session keeps its own names and does not take them from the store's persons, so the
        // host has to be named on both sides for the two scopes to agree.
        rig.live->rename("s1", "Host");
        if (recording != Recording::none) {
            // For endedM1 the session gets its lines without being started, which leaves it idle
            // but still holding them, as after a recording.
            if (recording != Recording::endedM1) rig.live->start();
            for (const auto& line : liveLines.value_or(lines)) rig.live->addLine(line);
        }
        switch (recording) {
            case Recording::none:
            case Recording::liveNotStored:
                break;
            case Recording::otherMeeting:
                rig.live->setRecordedMeetingID("m2");
                break;
            case Recording::pausedM1:
                rig.live->pause();
                // A paused recording needs the same meeting id as a running one, so it goes on to
                // the next case after pausing.
                [[fallthrough]];
            case Recording::recordingM1:
            case Recording::endedM1:
                rig.live->setRecordedMeetingID("m1");
                break;
            case Recording::liveUnknownID:
                rig.live->setRecordedMeetingID("m9");
                break;
        }
        // The fakes also record what the setup itself does, such as the rename of "s1". Clearing
        // here lets a test compare the call lists with exactly what its own action caused.
        clearCalls();
    }

    // Many expected values rest on this list: s1 has one line, s2 has two (l2 and l6), and
    // "unknown", "pending" and "me" have one each. The highest numbered key in use is s2, so the
    // next new speaker is s3.
    static std::vector<TranscriptLine> defaultLines() {
        return {spokenLine("l1", "s1", 1),   spokenLine("l2", "s2", 2), spokenLine("l3", "unknown"),
                spokenLine("l4", "pending"), spokenLine("l5", "me"),    spokenLine("l6", "s2", 2)};
    }

    void clearCalls() {
        rig.store->speakerCalls.clear();
        rig.live->speakerCalls.clear();
    }
    AppModel& model() { return *rig; }
    // Reads the transcript back from the store, so it shows the result of an edit and not just
    // that a call was made.
    std::vector<std::string> storeSpeakers() { return speakersOf(rig.store->transcript("m1")); }
    std::vector<std::string> liveSpeakers() { return speakersOf(rig.live->lines()); }
};

}  // namespace

TEST(AppModelSpeakers, UnusableInputChangesNothingCallsNoEditAndShowsNothing) {
    struct Case {
        const char* what;
        // A case whose operation returns nothing reports false itself, so for it only the checks
        // on calls, lines, toast and popover say anything.
        std::function<bool(AppModel&, const SpeakerScope&)> run;  // true: something changed
    };
    // The inner function runs after this one has returned, so it has to copy source and target;
    // references to the parameters would dangle. The same holds for move below.
    const auto merge = [](std::string source, std::string target) {
        return [=](AppModel& model, const SpeakerScope& scope) {
            return speakersOf(model).applyMerge(source, target, scope).has_value();
        };
    };
    const auto move = [](std::vector<std::string> ids, std::string target) {
        return [=](AppModel& model, const SpeakerScope& scope) {
            return speakersOf(model).applyMove(ids, target, scope).has_value();
        };
    };
    // "s7" is a speaker without a line, and "x1" and "x2" are ids that no line has. l1 already
    // belongs to s1, so moving it there is no change either.
    const Case cases[] = {
        {"source equal to target", merge("s2", "s2")},
        {"me as source", merge("me", "s1")},
        {"pending as source", merge("pending", "s1")},
        {"pending as target", merge("s2", "pending")},
        {"unknown as target", merge("s2", "unknown")},
        {"unknown into unknown", merge("unknown", "unknown")},
        {"a source without lines", merge("s7", "s1")},
        {"lines already the target's", move({"l1"}, "s1")},
        {"lines to pending", move({"l2"}, "pending")},
        {"lines to unknown", move({"l2"}, "unknown")},
        {"ids outside the scope", move({"x1", "x2"}, "s1")},
        {"no ids", move({}, "s1")},
        {"merge with the toast",
         [](AppModel& model, const SpeakerScope& scope) {
             return speakersOf(model).mergeSpeaker("me", "s1", scope, true);
         }},
        {"move with the toast",
         [](AppModel& model, const SpeakerScope& scope) {
             return speakersOf(model).reassignLines({"l1"}, "s1", scope, true);
         }},
        {"several merges, none usable",
         [](AppModel& model, const SpeakerScope& scope) {
             return speakersOf(model).mergeSpeakers({{"s2", "s2"}, {"me", "s1"}, {"s7", "s1"}},
                                                    scope);
         }},
        {"new speaker for ids outside the scope",
         [](AppModel& model, const SpeakerScope& scope) {
             speakersOf(model).moveLinesToNewSpeaker({"x1"}, scope);
             return false;
         }},
        {"drop of a speaker onto itself",
         [](AppModel& model, const SpeakerScope& scope) {
             return speakersOf(model).dropOnSpeaker("orvo-speaker:s1", "s1", scope);
         }},
        {"drop of unknown lines",
         [](AppModel& model, const SpeakerScope& scope) {
             return speakersOf(model).dropOnSpeaker("orvo-lines:x1\nx2", "s1", scope);
         }},
    };
    // A stored meeting not recorded, the same meeting while recorded, and the
    // live recording of it.
    const std::pair<const char*, Recording> settings[] = {
        {"stored", Recording::none},
        {"stored while recorded", Recording::recordingM1},
        {"live", Recording::recordingM1},
    };
    for (const auto& [where, recording] : settings) {
        for (const Case& c : cases) {
            SpeakerRig s(SpeakerRig::defaultLines(), recording);
            // The last two settings build the same recording and differ only in the scope chosen
            // here, which checks that both ways of naming it refuse the same input.
            const SpeakerScope scope = std::string(where) == "live" ? s.live : s.m1;
            // A popover is open beforehand because a real merge closes it and a move to a new
            // speaker points it elsewhere. An unchanged value shows that the refused call did
            // neither.
            Staging::set(speakersOf(s.model()).renamePopoverGroup, "t.l9");
            const auto storeBefore = s.storeSpeakers();
            const auto overridesBefore = s.rig.live->speakerOverrides();

            EXPECT_FALSE(c.run(s.model(), scope)) << where << ": " << c.what;
            // The check is on the calls, not just on the result: unusable input has to be turned
            // down before the store or the session is asked for an edit.
            EXPECT_EQ(s.rig.store->speakerCalls, Calls{}) << where << ": " << c.what;
            EXPECT_EQ(s.rig.live->speakerCalls, Calls{}) << where << ": " << c.what;
            EXPECT_EQ(s.storeSpeakers(), storeBefore) << where << ": " << c.what;
            // The overrides are compared as well because the session takes merges and moves
            // through them. A stray entry could change lines that arrive later while the present
            // ones still look right.
            EXPECT_EQ(s.rig.live->speakerOverrides(), overridesBefore) << where << ": " << c.what;
            EXPECT_EQ(toastsOf(s.model()).toast(), std::nullopt) << where << ": " << c.what;
            EXPECT_EQ(speakersOf(s.model()).renamePopoverGroup.get(), "t.l9")
                << where << ": " << c.what;
        }
    }
}

TEST(AppModelSpeakers, TheReservedKeysPlayTheirRolesFromOneTable) {
    // Every role of the table shows in the operations, so a changed entry
    // changes what the model does.
    for (const auto& [key, role] : SpeakerKeys::reservedRoles) {
        const std::string id(key);
        // The reserved key has a line of its own, between two ordinary speakers, so its absence
        // from the choices can only come from its role and not from having nothing to show.
        SpeakerRig s({spokenLine("l1", "s1"), spokenLine("l2", id), spokenLine("l3", "s2")});
        const auto choices = speakersOf(s.model()).speakerChoices(s.m1);
        const bool offered = std::any_of(choices.begin(), choices.end(),
                                         [&](const SpeakerChoice& c) { return c.id == id; });
        EXPECT_EQ(offered, role.offered || role.offeredFirst) << id;
        // Holds in both directions: a key marked offeredFirst must stand at the front, and any
        // other reserved key must not.
        EXPECT_EQ(!choices.empty() && choices.front().id == id, role.offeredFirst) << id;
        EXPECT_EQ(speakersOf(s.model()).applyMove({"l1"}, id, s.m1).has_value(), role.canReceive)
            << id;

        // The applyMove above may have changed the first rig's lines, so the merge starts from a
        // fresh one.
        SpeakerRig merged({spokenLine("l1", "s1"), spokenLine("l2", id), spokenLine("l3", "s2")});
        const auto change = speakersOf(merged.model()).applyMerge(id, "s2", merged.m1);
        EXPECT_EQ(change.has_value(), role.canMerge) << id;
        if (change) {
            // The message tells which kind of edit was made. A role that moves lines gives a text
            // such as "Moved 1 line to ...", and any other merge starts with "Merged".
            EXPECT_EQ(change->message.starts_with("Moved "), role.mergeMovesLines) << id;
        }

        SpeakerRig named({spokenLine("l1", "s1"), spokenLine("l2", id)});
        // "Host" is already borne by s1, so the call merges if the key may be merged. Otherwise it
        // returns false.
        EXPECT_EQ(speakersOf(named.model()).nameOrMergeSpeaker(id, "Host", named.m1), role.canMerge)
            << id;
    }
}

TEST(AppModelSpeakers, WhetherASpeakerIsNamed) {
    struct Case {
        const char* what;
        std::string id;
        bool live;
        std::function<void(SpeakerRig&)> setUp;
        bool named;
    };
    const auto none = [](SpeakerRig&) {};
    // Having a stored name is not the deciding point. "unknown" stays unnamed even when it has
    // one, "s2" stays unnamed while its name is only its default, and "p-ann" counts as named
    // though the rig has no person or line for it.
    const Case cases[] = {
        {"me", "me", false, none, true},
        {"me, live", "me", true, none, true},
        {"pending", "pending", false, none, false},
        {"unknown, even named", "unknown", false,
         [](SpeakerRig& s) {
             s.rig.store->addPerson(Person{"unknown", "Guest", "G", "", 1});
         },
         false},
        {"a person's id", "p-ann", false, none, true},
        {"s2 at its default name", "s2", false, none, false},
        {"s4 renamed", "s4", false,
         [](SpeakerRig& s) {
             s.rig.store->addPerson(Person{"s4", "Lan", "L", "", 4});
         },
         true},
        {"live, unnamed", "s2", true, none, false},
        {"live, named by the user", "s1", true, none, true},
        {"live, named by the overrides", "s2", true,
         [](SpeakerRig& s) {
             SpeakerOverrides overrides;
             overrides.names["s2"] = "Lan";
             // Names in the overrides count just like names given by rename(), so a speaker who
             // got a name through a merge is named too.
             s.rig.live->setSpeakerOverrides(overrides);
         },
         true},
    };
    for (const Case& c : cases) {
        // Recording "m1" makes both scopes usable in one rig, and the case's flag picks between
        // the stored names and the session's.
        SpeakerRig s(SpeakerRig::defaultLines(), Recording::recordingM1);
        c.setUp(s);
        EXPECT_EQ(speakersOf(s.model()).isSpeakerNamed(c.id, c.live ? s.live : s.m1), c.named)
            << c.what;
    }
}

TEST(AppModelSpeakers, ChoicesPutMeFirstAndTheOthersByFirstLineWithoutPendingOrUnknown) {
    // The store still holds the persons s1, s2 and s3, but they have no lines and are not offered.
    // "me" is the exception and is listed with a count of 0, unless it is the speaker to leave
    // out.
    SpeakerRig empty(std::vector<TranscriptLine>{});
    EXPECT_EQ(speakersOf(empty.model()).speakerChoices(empty.m1),
              (std::vector<SpeakerChoice>{{"me", "Me", 0}}));
    EXPECT_EQ(speakersOf(empty.model()).speakerChoices(empty.m1, "me"),
              std::vector<SpeakerChoice>{});

    SpeakerRig s({spokenLine("l1", "s2"), spokenLine("l2", "unknown"), spokenLine("l3", "s1"),
                  spokenLine("l4", "pending"), spokenLine("l5", "me"), spokenLine("l6", "s2"),
                  spokenLine("l7", "unknown")},
                 Recording::recordingM1);
    // "me" leads although its line is the fifth. The others go by their first line, so s2 comes
    // before s1, and the numbers are line counts: s2 speaks in l1 and l6.
    const std::vector<SpeakerChoice> all = {
        {"me", "Me", 1}, {"s2", "Speaker 2", 2}, {"s1", "Host", 1}};
    EXPECT_EQ(speakersOf(s.model()).speakerChoices(s.m1), all);
    EXPECT_EQ(speakersOf(s.model()).speakerChoices(s.m1, "s2"),
              (std::vector<SpeakerChoice>{{"me", "Me", 1}, {"s1", "Host", 1}}));
    // Live names are the session's.
    EXPECT_EQ(speakersOf(s.model()).speakerChoices(s.live), all);
    // Renames in the session only. The live choices follow at once, and index 1 is s2, directly
    // after "me".
    s.rig.live->rename("s2", "Lan");
    EXPECT_EQ(speakersOf(s.model()).speakerChoices(s.live)[1], (SpeakerChoice{"s2", "Lan", 2}));
}

TEST(AppModelSpeakers, FindingASpeakerByNameFoldsCaseAccentsWidthAndSpacing) {
    SpeakerRig s({spokenLine("l1", "s1"), spokenLine("l2", "s4"), spokenLine("l3", "s5"),
                  spokenLine("l4", "s6")});
    s.rig.store->addPerson(Person{"s4", "do", "D", "", 4});
    s.rig.store->addPerson(Person{"s5", "Anh Lan", "AL", "", 5});
    // Two speakers bear the same name. The search returns s1, whose line comes first, and finds
    // this one only when s1 is the speaker left out.
    s.rig.store->addPerson(Person{"s6", "Host", "H", "", 6});  // a second "Host"
    // A name is compared after folding, so "Đỏ" meets "do", full-width letters meet plain ones,
    // and runs of spaces count as one. A blank name finds nobody. "me" is found without having a
    // line here.
    const struct {
        const char* name;
        std::string excluding;
        std::optional<std::string> found;
    } cases[] = {
        {"Đỏ", "s9", "s4"},          {"ＨＯＳＴ", "s9", "s1"},    {"  anh   LAN ", "s9", "s5"},
        {"Host", "s1", "s6"},        {"   ", "s9", std::nullopt}, {"", "s9", std::nullopt},
        {"Ann", "s9", std::nullopt}, {"me", "s9", "me"},          {"Me", "me", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = speakersOf(s.model()).speaker(c.name, s.m1, c.excluding);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.found) << c.name;
    }
}

TEST(AppModelSpeakers, MergingUnknownMovesItsLinesAndTheUndoGivesThemBack) {
    SpeakerRig s({spokenLine("l1", "s1"), spokenLine("l2", "unknown"), spokenLine("l3", "s2"),
                  spokenLine("l4", "unknown"), spokenLine("l5", "unknown")});
    // Opened before the merge so the check below can tell this kind of merge from an ordinary one,
    // which closes the popover.
    Staging::set(speakersOf(s.model()).renamePopoverGroup, "t.l1");
    ASSERT_TRUE(speakersOf(s.model()).mergeSpeaker("unknown", "s1", s.m1, true));
    EXPECT_EQ(toastsOf(s.model()).toast(), "Moved 3 lines to Host");
    // Merging "unknown" is carried out as a move of the lines it has now, l2, l4 and l5, so the
    // store gets reassignLines and no mergeSpeaker.
    EXPECT_EQ(s.rig.store->speakerCalls, Calls{"reassignLines(m1, [l2 l4 l5], s1)"});
    EXPECT_EQ(s.storeSpeakers(), (std::vector<std::string>{"s1", "s1", "s2", "s1", "s1"}));
    EXPECT_EQ(speakersOf(s.model()).renamePopoverGroup.get(), "t.l1");  // a move leaves the popover

    // The argument true makes the dismissal run the toast's undo. The tests below undo in the same
    // way.
    toastsOf(s.model()).dismissToast(true);
    EXPECT_EQ(s.storeSpeakers(),
              (std::vector<std::string>{"s1", "unknown", "s2", "unknown", "unknown"}));
    // The number names the store's edit to revert, here the first one made in this rig.
    EXPECT_EQ(s.rig.store->speakerCalls.back(), "undoSpeakerEdit(m1, 1)");
}

TEST(AppModelSpeakers, MergeToastsNameTheSourceApartAndCarryItsNameToAnUnnamedTarget) {
    // A source under the target's name is called by its default name.
    SpeakerRig same;
    // " HOST " and "Host" are the same name once spacing and case are folded, so the toast would
    // otherwise name both sides alike.
    same.rig.store->addPerson(Person{"s2", " HOST ", "H", "", 2});
    ASSERT_TRUE(speakersOf(same.model()).mergeSpeaker("s2", "s1", same.m1, true));
    EXPECT_EQ(toastsOf(same.model()).toast(), "Merged Speaker 2 into Host");

    // While recording, a named source gives its name to an unnamed target in
    // the session; the toast keeps the target's old name.
    SpeakerRig live({spokenLine("l1", "s3", 3), spokenLine("l2", "s4", 4)},
                    Recording::liveNotStored);
    // A name given by rename() is the session's own and does not show in the overrides, so any
    // name found there later was put there by the merge.
    live.rig.live->rename("s4", "Lan");
    live.clearCalls();
    ASSERT_TRUE(speakersOf(live.model()).mergeSpeaker("s4", "s3", live.live, true));
    EXPECT_EQ(toastsOf(live.model()).toast(), "Merged Lan into Speaker 3");
    const auto overrides = live.rig.live->speakerOverrides();
    // s3 had only its default name and takes over "Lan". The merge records the source under its
    // key, s4, and also under the number its line carried, 4, so both lead to s3.
    EXPECT_EQ(overrides.names, (std::map<std::string, std::string>{{"s3", "Lan"}}));
    EXPECT_EQ(overrides.merged, (std::map<std::string, std::string>{{"s4", "s3"}}));
    EXPECT_EQ(overrides.mergedIDs, (std::map<std::int64_t, std::string>{{4, "s3"}}));
    EXPECT_EQ(live.liveSpeakers(), (std::vector<std::string>{"s3", "s3"}));
    EXPECT_EQ(live.rig.live->displayName("s3"), "Lan");

    // A named target keeps its own name.
    SpeakerRig named({spokenLine("l1", "s1"), spokenLine("l2", "s4")}, Recording::liveNotStored);
    named.rig.live->rename("s4", "Lan");
    ASSERT_TRUE(speakersOf(named.model()).applyMerge("s4", "s1", named.live));
    // s1 is already called Host, so nothing is carried over, and the names in the overrides stay
    // empty even though the source had one.
    EXPECT_TRUE(named.rig.live->speakerOverrides().names.empty());
}

TEST(AppModelSpeakers, AMergeReachesTheSidesItsScopeAndTheRecordingName) {
    struct Case {
        const char* what;
        Recording recording;
        bool live;
        // No value gives the session the same lines as the store. The one case that sets it leaves
        // out s2, the source of the merge.
        std::optional<std::vector<TranscriptLine>> sessionLines;
        Calls storeCalls;
        bool sessionChanged;
    };
    const Calls storeMerge = {"mergeSpeaker(m1, s2, s1)"};
    const std::vector<TranscriptLine> withoutSource = {spokenLine("l1", "s1", 1)};
    // The store is edited when it holds the meeting. Under the meeting scope the session joins in
    // only while that meeting is recording or paused and the session has lines of the source.
    // Under the live scope it is changed even after the recording has ended.
    const Case cases[] = {
        {"stored, not recorded", Recording::none, false, std::nullopt, storeMerge, false},
        {"stored, another meeting recorded", Recording::otherMeeting, false, std::nullopt,
         storeMerge, false},
        {"stored, recorded", Recording::recordingM1, false, std::nullopt, storeMerge, true},
        {"stored, recording paused", Recording::pausedM1, false, std::nullopt, storeMerge, true},
        {"stored, recorded, the session without the source", Recording::recordingM1, false,
         withoutSource, storeMerge, false},
        {"stored, the recording ended", Recording::endedM1, false, std::nullopt, storeMerge, false},
        {"live, no stored meeting yet", Recording::liveNotStored, true, std::nullopt, {}, true},
        {"live, a meeting id the store lacks",
         Recording::liveUnknownID,
         true,
         std::nullopt,
         {},
         true},
        {"live, stored", Recording::recordingM1, true, std::nullopt, storeMerge, true},
        {"live, paused", Recording::pausedM1, true, std::nullopt, storeMerge, true},
        {"live, just ended", Recording::endedM1, true, std::nullopt, storeMerge, true},
    };
    for (const Case& c : cases) {
        SpeakerRig s(SpeakerRig::defaultLines(), c.recording, c.sessionLines);
        // An override from before the merge, on a speaker the merge does not touch. It shows
        // whether the undo puts the earlier state back or just empties everything.
        SpeakerOverrides earlier;
        earlier.names["s9"] = "Earlier";
        s.rig.live->setSpeakerOverrides(earlier);
        s.clearCalls();
        const auto storeBefore = s.storeSpeakers();
        const auto liveBefore = s.liveSpeakers();
        Staging::set(speakersOf(s.model()).renamePopoverGroup, "t.l2");

        const auto change = speakersOf(s.model()).applyMerge("s2", "s1", c.live ? s.live : s.m1);
        ASSERT_TRUE(change) << c.what;
        EXPECT_EQ(change->message, "Merged Speaker 2 into Host") << c.what;
        EXPECT_EQ(speakersOf(s.model()).renamePopoverGroup.get(), std::nullopt) << c.what;
        EXPECT_EQ(s.rig.store->speakerCalls, c.storeCalls) << c.what;
        // The session takes the whole merge in a single call that replaces its overrides, and the
        // undo below replaces them once more.
        EXPECT_EQ(s.rig.live->speakerCalls,
                  c.sessionChanged ? Calls{"setSpeakerOverrides()"} : Calls{})
            << c.what;
        EXPECT_EQ(s.rig.live->speakerOverrides().merged.contains("s2"), c.sessionChanged) << c.what;
        EXPECT_EQ(toastsOf(s.model()).toast(), std::nullopt) << c.what;  // applyMerge shows nothing

        s.clearCalls();
        // The undo must reach exactly the sides that were changed. If it called undoSpeakerEdit
        // where the store had made no edit, it would revert something else or nothing.
        change->undo();
        EXPECT_EQ(s.rig.store->speakerCalls,
                  c.storeCalls.empty() ? Calls{} : Calls{"undoSpeakerEdit(m1, 1)"})
            << c.what;
        EXPECT_EQ(s.rig.live->speakerCalls,
                  c.sessionChanged ? Calls{"setSpeakerOverrides()"} : Calls{})
            << c.what;
        EXPECT_EQ(s.storeSpeakers(), storeBefore) << c.what;
        EXPECT_EQ(s.liveSpeakers(), liveBefore) << c.what;
        // The full overrides are compared, so the name for s9 must be back and the merge entries
        // gone.
        EXPECT_EQ(s.rig.live->speakerOverrides(), earlier) << c.what;
    }
}

TEST(AppModelSpeakers, AStoreThatRefusesLeavesTheChangeToTheSession) {
    SpeakerRig live(SpeakerRig::defaultLines(), Recording::recordingM1);
    // The fake still records the call but does not carry out the write, which is why the call
    // shows below while the merge in the session is the only change.
    live.rig.store->failWrites = true;
    // One side that took the change is enough for success, so the toast and its undo appear as
    // usual.
    ASSERT_TRUE(speakersOf(live.model()).mergeSpeaker("s2", "s1", live.live, true));
    EXPECT_EQ(toastsOf(live.model()).toast(), "Merged Speaker 2 into Host");
    EXPECT_EQ(live.rig.store->speakerCalls, Calls{"mergeSpeaker(m1, s2, s1)"});
    live.clearCalls();
    toastsOf(live.model()).dismissToast(true);
    EXPECT_EQ(live.rig.store->speakerCalls, Calls{});  // no edit to undo
    // The session's half is still undone in full, although the store has nothing to revert.
    EXPECT_EQ(live.rig.live->speakerOverrides(), SpeakerOverrides{});

    // Without a session side, a refusal is no change.
    SpeakerRig stored;
    stored.rig.store->failWrites = true;
    Staging::set(speakersOf(stored.model()).renamePopoverGroup, "t.l2");
    // Nothing is being recorded, so no other side can take the edit. The result is then the same
    // as for unusable input: false, no toast, popover left open.
    EXPECT_FALSE(speakersOf(stored.model()).mergeSpeaker("s2", "s1", stored.m1, true));
    EXPECT_FALSE(speakersOf(stored.model()).reassignLines({"l2"}, "s1", stored.m1, true));
    EXPECT_EQ(toastsOf(stored.model()).toast(), std::nullopt);
    EXPECT_EQ(speakersOf(stored.model()).renamePopoverGroup.get(), "t.l2");
}

TEST(AppModelSpeakers, SeveralMergesShowOneToastAndUndoLastFirst) {
    SpeakerRig s({spokenLine("l1", "s1", 1), spokenLine("l2", "s2", 2), spokenLine("l3", "s3", 3),
                  spokenLine("l4", "s4", 4)},
                 Recording::recordingM1);
    SpeakerOverrides earlier;
    earlier.names["s9"] = "Earlier";
    s.rig.live->setSpeakerOverrides(earlier);
    s.clearCalls();
    // The third pair only works on what the first left: s2's lines are s1's.
    ASSERT_TRUE(
        speakersOf(s.model()).mergeSpeakers({{"s3", "s2"}, {"s7", "s1"}, {"s2", "s1"}}, s.m1));
    EXPECT_EQ(toastsOf(s.model()).toast(), "Merged 2 speakers");
    EXPECT_EQ(s.storeSpeakers(), (std::vector<std::string>{"s1", "s1", "s1", "s4"}));
    EXPECT_EQ(s.liveSpeakers(), (std::vector<std::string>{"s1", "s1", "s1", "s4"}));
    EXPECT_EQ(s.rig.store->speakerCalls,
              (Calls{"mergeSpeaker(m1, s3, s2)", "mergeSpeaker(m1, s2, s1)"}));

    s.clearCalls();
    toastsOf(s.model()).dismissToast(true);
    // The second merge was made on the result of the first, so it has to be reverted first. Undone
    // the other way round, lines that came from s3 could be left with the wrong speaker.
    EXPECT_EQ(s.rig.store->speakerCalls,
              (Calls{"undoSpeakerEdit(m1, 2)", "undoSpeakerEdit(m1, 1)"}));
    EXPECT_EQ(s.storeSpeakers(), (std::vector<std::string>{"s1", "s2", "s3", "s4"}));
    EXPECT_EQ(s.rig.live->speakerOverrides(), earlier);
    EXPECT_EQ(s.liveSpeakers(), (std::vector<std::string>{"s1", "s2", "s3", "s4"}));

    // Only the middle pair can be used, and a single working merge shows its own text in place of
    // a count.
    SpeakerRig one;
    ASSERT_TRUE(
        speakersOf(one.model()).mergeSpeakers({{"s7", "s1"}, {"s2", "s1"}, {"me", "s1"}}, one.m1));
    EXPECT_EQ(toastsOf(one.model()).toast(), "Merged Speaker 2 into Host");
    toastsOf(one.model()).dismissToast(true);
    EXPECT_EQ(one.storeSpeakers(), speakersOf(SpeakerRig::defaultLines()));
}

TEST(AppModelSpeakers, MovingLinesTellsTheCountAndReachesBothSidesOfARecording) {
    SpeakerRig one;
    // l1 already belongs to s1, so it is dropped from the edit and from the count, leaving one
    // line and the singular "line".
    ASSERT_TRUE(speakersOf(one.model()).reassignLines({"l2", "l1"}, "s1", one.m1, true));
    EXPECT_EQ(toastsOf(one.model()).toast(), "Moved 1 line to Host");
    EXPECT_EQ(one.rig.store->speakerCalls, Calls{"reassignLines(m1, [l2], s1)"});

    // Live, with the meeting stored: both sides, taken in transcript order.
    SpeakerRig live(SpeakerRig::defaultLines(), Recording::recordingM1);
    // The ids are given backwards, but the model passes them on in transcript order, so the calls
    // do not depend on how the lines were selected.
    ASSERT_TRUE(speakersOf(live.model()).reassignLines({"l6", "l3", "l2"}, "s1", live.live, true));
    EXPECT_EQ(toastsOf(live.model()).toast(), "Moved 3 lines to Host");
    EXPECT_EQ(live.rig.store->speakerCalls, Calls{"reassignLines(m1, [l2 l3 l6], s1)"});
    const auto moved = std::vector<std::string>{"s1", "s1", "s1", "pending", "me", "s1"};
    EXPECT_EQ(live.storeSpeakers(), moved);
    EXPECT_EQ(live.liveSpeakers(), moved);
    toastsOf(live.model()).dismissToast(true);
    EXPECT_EQ(live.storeSpeakers(), speakersOf(SpeakerRig::defaultLines()));
    EXPECT_EQ(live.liveSpeakers(), speakersOf(SpeakerRig::defaultLines()));

    // The stored meeting while it records: the session takes the move even
    // for lines it does not hold yet.
    SpeakerRig stored(SpeakerRig::defaultLines(), Recording::pausedM1,
                      std::vector<TranscriptLine>{spokenLine("l1", "s1")});
    ASSERT_TRUE(speakersOf(stored.model()).reassignLines({"l2"}, "s1", stored.m1, true));
    // The override is keyed by line id and waits for the line to arrive. This differs from a merge
    // under the meeting scope, which leaves the session alone when it has no lines of the source.
    EXPECT_EQ(stored.rig.live->speakerOverrides().lines,
              (std::map<std::string, std::string>{{"l2", "s1"}}));
}

TEST(AppModelSpeakers, LinesToANewSpeakerOpenTheRenamePopoverOnTheirFirstTurn) {
    struct Case {
        const char* what;
        Recording recording;
        bool live;
        Calls storeCalls;
        Calls sessionCalls;
    };
    // One side hands out the new key and the other must use the same one. Without a recording the
    // store gives it. In the live scope the session does, and a stored meeting then gets the lines
    // under that same s3, without a newSpeakerID call of its own.
    const Case cases[] = {
        {"stored",
         Recording::none,
         false,
         {"newSpeakerID(m1)", "reassignLines(m1, [l2 l5], s3)"},
         {}},
        {"live, not stored",
         Recording::liveNotStored,
         true,
         {},
         {"newSpeakerID()", "setSpeakerOverrides()"}},
        {"live, stored",
         Recording::recordingM1,
         true,
         {"reassignLines(m1, [l2 l5], s3)"},
         {"newSpeakerID()", "setSpeakerOverrides()"}},
    };
    for (const Case& c : cases) {
        SpeakerRig s(SpeakerRig::defaultLines(), c.recording);
        // The ids are out of order and x1 belongs to no line. What is left, in transcript order,
        // is l2 and l5, which gives the count of 2.
        speakersOf(s.model()).moveLinesToNewSpeaker({"l5", "x1", "l2"}, c.live ? s.live : s.m1);
        EXPECT_EQ(s.rig.store->speakerCalls, c.storeCalls) << c.what;
        EXPECT_EQ(s.rig.live->speakerCalls, c.sessionCalls) << c.what;
        EXPECT_EQ(toastsOf(s.model()).toast(), "Moved 2 lines to Speaker 3") << c.what;
        // The move to a new speaker can be undone like any other, even though it also opens a
        // popover.
        EXPECT_TRUE(toastsOf(s.model()).toastUndo()) << c.what;
        // The group is named after the first moved line in the transcript, l2, and not after l5,
        // which was given first.
        EXPECT_EQ(speakersOf(s.model()).renamePopoverGroup.get(), "t.l2") << c.what;
    }
}

TEST(AppModelSpeakers, DropsOfASpeakerOrOfLines) {
    struct Case {
        // The text before the colon says what is being dragged. A speaker is followed by its key,
        // and lines by their ids, one per row.
        const char* dragged;
        bool changed;
        std::optional<std::string> toast;
        Calls storeCalls;
    };
    // Empty rows between line ids are skipped, so the third case still moves l6. A prefix with
    // nothing after it, a bare id and a dragged meeting are all refused without a toast or a store
    // call.
    const Case cases[] = {
        {"orvo-speaker:s2", true, "Merged Speaker 2 into Host", {"mergeSpeaker(m1, s2, s1)"}},
        {"orvo-lines:l2\nl3", true, "Moved 2 lines to Host", {"reassignLines(m1, [l2 l3], s1)"}},
        {"orvo-lines:\nl6\n", true, "Moved 1 line to Host", {"reassignLines(m1, [l6], s1)"}},
        {"orvo-lines:", false, std::nullopt, {}},
        {"orvo-speaker:", false, std::nullopt, {}},
        {"l2", false, std::nullopt, {}},
        {"orvo-meeting:m1", false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SpeakerRig s;
        EXPECT_EQ(speakersOf(s.model()).dropOnSpeaker(c.dragged, "s1", s.m1), c.changed)
            << c.dragged;
        EXPECT_EQ(toastsOf(s.model()).toast(), c.toast) << c.dragged;
        // A toast and its undo go together: an accepted drop gives both, and a refused one gives
        // neither.
        EXPECT_EQ(static_cast<bool>(toastsOf(s.model()).toastUndo()), c.changed) << c.dragged;
        EXPECT_EQ(s.rig.store->speakerCalls, c.storeCalls) << c.dragged;
    }
}

TEST(AppModelSpeakers, ANameMergesIntoItsBearerOrRenames) {
    struct Case {
        const char* what;
        std::string id;
        std::string name;
        // Expected return value, which is true only if the name led to a merge. A plain rename
        // gives false although it did its work.
        bool merged;
        std::optional<std::string> toast;
        Calls storeCalls;
    };
    // The name is trimmed, then looked up among the other speakers. "host" finds s1, so s2 is
    // merged. s1 does not find itself and is just renamed. "me" cannot be merged and takes the
    // name as a second bearer. A blank name clears the stored one, recorded as "none".
    const Case cases[] = {
        {"me under another's name",
         "me",
         "Host",
         false,
         std::nullopt,
         {"renameSpeaker(m1, me, Host)"}},
        {"a name nobody bears",
         "s2",
         "  Lan ",
         false,
         std::nullopt,
         {"renameSpeaker(m1, s2, Lan)"}},
        {"a name the host bears",
         "s2",
         "host",
         true,
         "Merged Speaker 2 into Host",
         {"mergeSpeaker(m1, s2, s1)"}},
        {"its own name", "s1", "Host", false, std::nullopt, {"renameSpeaker(m1, s1, Host)"}},
        {"blanks and line breaks",
         "s2",
         " \n\t\r\n ",
         false,
         std::nullopt,
         {"renameSpeaker(m1, s2, none)"}},
        {"unknown under the host's name",
         "unknown",
         "Host",
         true,
         "Moved 1 line to Host",
         {"reassignLines(m1, [l3], s1)"}},
    };
    for (const Case& c : cases) {
        SpeakerRig s;
        Staging::set(speakersOf(s.model()).renamePopoverGroup, "t.l2");
        EXPECT_EQ(speakersOf(s.model()).nameOrMergeSpeaker(c.id, c.name, s.m1), c.merged) << c.what;
        EXPECT_EQ(toastsOf(s.model()).toast(), c.toast) << c.what;
        EXPECT_EQ(s.rig.store->speakerCalls, c.storeCalls) << c.what;
        EXPECT_EQ(s.rig.live->speakerCalls, Calls{}) << c.what;
        // The popover closes whatever the outcome, even for "unknown", whose lines are merely
        // moved. Merging "unknown" directly through mergeSpeaker leaves it open.
        EXPECT_EQ(speakersOf(s.model()).renamePopoverGroup.get(), std::nullopt) << c.what;
    }

    SpeakerRig live(SpeakerRig::defaultLines(), Recording::recordingM1);
    // A rename in the live scope goes to the session alone, even though the store holds the
    // recorded meeting. Merges and moves differ, as they reach both.
    EXPECT_FALSE(speakersOf(live.model()).nameOrMergeSpeaker("s2", "Lan", live.live));
    // No value as the name removes it, and the session records that as "none".
    speakersOf(live.model()).renameSpeaker("s1", std::nullopt, live.live);
    EXPECT_EQ(live.rig.live->speakerCalls, (Calls{"rename(s2, Lan)", "rename(s1, none)"}));
    EXPECT_EQ(live.rig.store->speakerCalls, Calls{});
    EXPECT_EQ(live.rig.live->displayName("s2"), "Lan");
}

TEST(AppModelSpeakers, HintsAndRefusalsFollowTheRecording) {
    // The two hints differ in their second speaker, s2 or s3, so both the returned hint and the
    // recorded refusal show which side it came from.
    const SpeakerHint storedHint{"s1", "s2", {1, 2}, 0.8};
    const SpeakerHint liveHint{"s1", "s3", {1, 3}, 0.7};
    struct Case {
        const char* what;
        Recording recording;
        bool live;
        SpeakerHint shown;
        Calls storeCalls;
        Calls sessionCalls;
    };
    // While "m1" is recording or paused the hints come from the session, even under the meeting
    // scope. A refusal then goes to the session and, if the meeting is stored, to the store as
    // well. Once the recording has ended, the meeting scope is back to the store alone.
    const Case cases[] = {
        {"stored, not recorded",
         Recording::none,
         false,
         storedHint,
         {"speakerHints(m1)", "declineSpeakerHint(m1, s1+s2)"},
         {}},
        {"stored, the recording ended",
         Recording::endedM1,
         false,
         storedHint,
         {"speakerHints(m1)", "declineSpeakerHint(m1, s1+s2)"},
         {}},
        {"stored, recorded",
         Recording::recordingM1,
         false,
         liveHint,
         {"declineSpeakerHint(m1, s1+s3)"},
         {"speakerHints()", "declineSpeakerHint(s1+s3)"}},
        {"live, stored",
         Recording::pausedM1,
         true,
         liveHint,
         {"declineSpeakerHint(m1, s1+s3)"},
         {"speakerHints()", "declineSpeakerHint(s1+s3)"}},
        {"live, not stored",
         Recording::liveNotStored,
         true,
         liveHint,
         {},
         {"speakerHints()", "declineSpeakerHint(s1+s3)"}},
    };
    for (const Case& c : cases) {
        SpeakerRig s(SpeakerRig::defaultLines(), c.recording);
        s.rig.store->setSpeakerHints("m1", {storedHint});
        s.rig.live->setSpeakerHints({liveHint});
        const SpeakerScope scope = c.live ? s.live : s.m1;
        const auto hints = speakersOf(s.model()).speakerHints(scope);
        // Stops the test if the list is not as expected, because front() on an empty list just
        // below would be undefined behaviour.
        ASSERT_EQ(hints, std::vector<SpeakerHint>{c.shown}) << c.what;
        speakersOf(s.model()).declineSpeakerHint(hints.front(), scope);
        EXPECT_EQ(s.rig.store->speakerCalls, c.storeCalls) << c.what;
        EXPECT_EQ(s.rig.live->speakerCalls, c.sessionCalls) << c.what;
        // Asks again through the same scope, so the refusal must have reached the side that the
        // hints are read from.
        EXPECT_TRUE(speakersOf(s.model()).speakerHints(scope).empty()) << c.what;
    }
}

TEST(AppModelSpeakers, AnUndoRunAfterTheModelIsGoneTouchesNothing) {
    SpeakerRig s(SpeakerRig::defaultLines(), Recording::recordingM1);
    // The returned change is held by the test and not by a toast, so it outlives the model and its
    // undo can still be called.
    const auto change = speakersOf(s.model()).applyMerge("s2", "s1", s.m1);
    ASSERT_TRUE(change);
    const auto merged = s.storeSpeakers();
    const auto overrides = s.rig.live->speakerOverrides();
    s.clearCalls();

    const auto gone = s.rig.release();
    // The model must really be destroyed here. If something still held it, the undo below would
    // run against a living model and the checks would say nothing about this case.
    ASSERT_TRUE(gone.expired());
    change->undo();
    EXPECT_EQ(s.rig.store->speakerCalls, Calls{});
    EXPECT_EQ(s.rig.live->speakerCalls, Calls{});
    // The store and the session outlive the model, so the merged state can still be read. It must
    // stay merged, since the undo has no model left to work through.
    EXPECT_EQ(s.storeSpeakers(), merged);
    EXPECT_EQ(s.rig.live->speakerOverrides(), overrides);
}

TEST(AppModelSpeakers, ParagraphActionsActInTheirScopeWhileTheModelLives) {
    SpeakerRig s;
    // The callbacks remember the scope, so they are later called with line ids and a target alone.
    const auto actions = speakersOf(s.model()).paragraphSpeakerActions(s.m1);
    std::vector<std::string> offered;
    for (const auto& choice : actions.menu()) offered.push_back(choice.id);
    // "me" stands first although its only line is l5. s3 is missing because it has a person in the
    // store but no line.
    EXPECT_EQ(offered, (std::vector<std::string>{"me", "s1", "s2"}));

    actions.move({"l2", "l6"}, "s1");
    EXPECT_EQ(s.rig.store->speakerCalls, Calls{"reassignLines(m1, [l2 l6], s1)"});
    EXPECT_EQ(toastsOf(s.model()).toast(), "Moved 2 lines to Host");
    // Moves made through the callbacks show their toast with a running countdown, so the undo is
    // on offer for a time.
    EXPECT_TRUE(toastsOf(s.model()).toastCountdown().has_value());
    actions.move({"l1"}, "s1");  // already there: nothing, no toast
    EXPECT_EQ(toastsOf(s.model()).toast(), "Moved 2 lines to Host");

    s.clearCalls();
    actions.new_({"l5"});
    // l5 belongs to "me", and a single line is enough to open the popover for the new speaker on
    // that line.
    EXPECT_EQ(speakersOf(s.model()).renamePopoverGroup.get(), "t.l5");
    // Proves that the callback reaches the store while the model lives, which gives meaning to the
    // empty call lists after the model is released.
    ASSERT_FALSE(s.rig.store->speakerCalls.empty());

    s.clearCalls();
    const auto gone = s.rig.release();
    ASSERT_TRUE(gone.expired());
    // Without a model the menu comes back empty, and the two actions below simply return.
    EXPECT_TRUE(actions.menu().empty());
    actions.move({"l1"}, "s2");
    actions.new_({"l1"});
    EXPECT_EQ(s.rig.store->speakerCalls, Calls{});
    EXPECT_EQ(s.rig.live->speakerCalls, Calls{});
}

// A transcript row holds its menu's callbacks, and the store's announcement
// of a move makes the row anew: the callback that asked goes, and new ones
// of the same kind take its memory, while the move still runs. The move
// keeps to the scope it was asked in: the recording of "m1" takes it, and
// its undo gives the lines back.
TEST(AppModelSpeakers, AMoveOutlivesTheRowCallbackThatAskedForIt) {
    // The recording is paused and the session holds only l1, so the move of l2 can show in the
    // session only as an override.
    SpeakerRig s(SpeakerRig::defaultLines(), Recording::pausedM1,
                 std::vector<TranscriptLine>{spokenLine("l1", "s1")});
    using Move = decltype(AppModelSpeakers::ParagraphSpeakerActions::move);
    // Keeps a copy of the callback on the heap by itself, so the handler below can destroy it
    // while the call made through it is still on the stack.
    auto row = std::make_unique<Move>(speakersOf(s.model()).paragraphSpeakerActions(s.m1).move);
    // Holds the new callbacks until the end of the test. If they were dropped at once, the memory
    // freed by the old one would not stay in use.
    std::vector<AppModelSpeakers::ParagraphSpeakerActions> rebuilt;
    // Ties the connection to a local object. It is declared after the variables the handler refers
    // to, so it is destroyed before them and the connection ends while they still exist.
    QObject rows;
    QObject::connect(s.rig.store.get(), &MeetingStore::changed, &rows, [&] {
        // Later announcements, such as the one the undo may cause, find no row left and must not
        // rebuild anything.
        if (!row) return;
        row.reset();
        for (int i = 0; i < 4; ++i)
            rebuilt.push_back(
                speakersOf(s.model()).paragraphSpeakerActions(SpeakerScope::meeting("m2")));
    });

    (*row)({"l2"}, "s1");
    // Confirms that the handler ran during the call. Without this the test could pass although the
    // callback was never destroyed.
    EXPECT_FALSE(row);
    EXPECT_EQ(s.rig.store->speakerCalls, Calls{"reassignLines(m1, [l2], s1)"});
    // The session has taken the line under the original scope, although the callback that held
    // that scope was gone by the time the call returned.
    EXPECT_EQ(s.rig.live->speakerOverrides().lines,
              (std::map<std::string, std::string>{{"l2", "s1"}}));
    EXPECT_EQ(toastsOf(s.model()).toast(), "Moved 1 line to Host");
    toastsOf(s.model()).dismissToast(true);
    // The undo was built by the same call, so it too must work without anything the destroyed
    // callback owned.
    EXPECT_EQ(s.storeSpeakers(), speakersOf(SpeakerRig::defaultLines()));
}
