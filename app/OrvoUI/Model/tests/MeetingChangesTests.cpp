// Which meetings differ between two reads of the library, the ids a store
// names when it announces a change of its meetings: each kind of change, and
// none once the meetings kept were reordered; and the shared list, patched
// by those ids instead of read again, unless someone still holds it.

#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Model {
namespace {

std::vector<Meeting> changeMeetings(const std::vector<std::string>& ids) {
    std::vector<Meeting> meetings;
    for (const std::string& id : ids) {
        Meeting m;
        m.id = id;
        m.title = "Meeting " + id;
        meetings.push_back(std::move(m));
    }
    return meetings;
}

TEST(ChangedMeetingIDs, NamesWhatDiffersOrNothingWhenReordered) {
    using Ids = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::vector<Meeting> after;
        Ids expected;
    };
    const std::vector<Meeting> before = changeMeetings({"a", "b", "c"});
    auto starred = before;
    starred[1].starred = true;
    auto renamedAndAdded = changeMeetings({"n", "a", "b", "c", "z"});
    renamedAndAdded[3].title = "Retro";
    const std::vector<Case> cases = {
        {"same list", before, Ids{std::vector<std::string>{}}},
        {"one edit", starred, Ids{{"b"}}},
        {"additions and an edit", renamedAndAdded, Ids{{"n", "c", "z"}}},
        {"a removal", changeMeetings({"a", "c"}), Ids{{"b"}}},
        {"everything gone", {}, Ids{{"a", "b", "c"}}},
        {"kept meetings reordered", changeMeetings({"a", "c", "b"}), std::nullopt},
        {"reordered around an addition", changeMeetings({"c", "n", "a"}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(changedMeetingIDs(before, c.after), c.expected) << c.name;
}

// A store whose library is a list the test replaces and announces, as the
// persistent store does after each reload; it counts its whole reads.
class ListedMeetingStore : public ContractKit::FakeMeetingStore {
  public:
    std::vector<Meeting> library;
    bool tellsPositions = true;
    mutable int reads = 0;

    std::vector<Meeting> meetings() const override {
        ++reads;
        return library;
    }
    std::optional<Meeting> meeting(const std::string& id) const override {
        const auto at = find(id);
        if (at == library.end()) return std::nullopt;
        return *at;
    }
    std::optional<std::size_t> meetingPosition(const std::string& id) const override {
        const auto at = find(id);
        if (!tellsPositions || at == library.end()) return std::nullopt;
        return static_cast<std::size_t>(at - library.begin());
    }
    void replace(std::vector<Meeting> next) {
        auto named = changedMeetingIDs(library, next);
        library = std::move(next);
        if (named) {
            announceMeetings(std::move(*named));
        } else {
            emit changed(Topic::meetings);
        }
    }

  private:
    std::vector<Meeting>::const_iterator find(const std::string& id) const {
        return std::find_if(library.begin(), library.end(),
                            [&](const Meeting& m) { return m.id == id; });
    }
};

TEST(SharedMeetings, FollowsNamedChangesWithoutReadingTheLibraryAgain) {
    struct Case {
        const char* name;
        std::vector<Meeting> after;
        bool positions;
        int reads;  // of the whole library after the first
    };
    auto starred = changeMeetings({"a", "b", "c", "d"});
    starred[2].starred = true;
    auto renamedAndRemoved = changeMeetings({"a", "c", "d"});
    renamedAndRemoved[0].title = "Retro";
    const std::vector<Case> cases = {
        {"an edit", starred, true, 0},
        {"an edit and a removal", renamedAndRemoved, true, 0},
        {"an addition in the middle", changeMeetings({"a", "b", "n", "c", "d"}), true, 0},
        {"additions at both ends and between", changeMeetings({"x", "a", "y", "b", "c", "d", "z"}),
         true, 0},
        {"additions around a removal", changeMeetings({"a", "x", "y", "d"}), true, 0},
        {"a page of additions, more than are looked for in turn",
         changeMeetings({"p1", "a", "p2", "p3", "b", "p4", "p5", "c", "p6", "p7", "d", "p8", "p9"}),
         true, 0},
        {"a page with a removal",
         changeMeetings({"a", "p1", "p2", "p3", "c", "p4", "p5", "p6", "p7", "p8", "p9", "d"}),
         true, 0},
        {"everything gone", {}, true, 0},
        {"an addition from a store that cannot place it", changeMeetings({"n", "a", "b", "c", "d"}),
         false, 1},
        {"kept meetings reordered", changeMeetings({"b", "a", "c", "d"}), true, 1},
    };
    for (const Case& c : cases) {
        ListedMeetingStore store;
        store.library = changeMeetings({"a", "b", "c", "d"});
        store.tellsPositions = c.positions;
        ASSERT_EQ(*store.sharedMeetings(), store.library) << c.name;
        store.reads = 0;
        store.replace(c.after);
        EXPECT_EQ(*store.sharedMeetings(), c.after) << c.name;
        EXPECT_EQ(store.reads, c.reads) << c.name;
    }
}

TEST(SharedMeetings, AListHeldAcrossAChangeStaysAsItWas) {
    ListedMeetingStore store;
    store.library = changeMeetings({"a", "b"});
    const auto held = store.sharedMeetings();
    auto next = changeMeetings({"a", "b", "c"});
    next[0].starred = true;
    store.replace(next);
    EXPECT_EQ(*held, changeMeetings({"a", "b"}));
    EXPECT_EQ(*store.sharedMeetings(), next);
    // Two changes before the next read, the second one unnamed.
    store.replace(changeMeetings({"c"}));
    store.replace(changeMeetings({"c", "b"}));
    EXPECT_EQ(*store.sharedMeetings(), changeMeetings({"c", "b"}));
}

TEST(SharedMeetings, AnUnnamedChangeInsideANamedOneIsUnnamedForEveryone) {
    ListedMeetingStore store;
    store.library = changeMeetings({"a", "b"});
    ASSERT_EQ(store.sharedMeetings()->size(), 2u);
    std::vector<std::optional<std::vector<std::string>>> seen;
    bool wrote = false;
    QObject::connect(&store, &MeetingStore::changed, [&](MeetingStore::Topic topic) {
        if (topic != MeetingStore::Topic::meetings) return;
        // A listener of the named change writes behind the store's back.
        if (!std::exchange(wrote, true)) {
            store.library = changeMeetings({"x", "b", "c"});
            emit store.changed(MeetingStore::Topic::meetings);
        }
    });
    QObject::connect(&store, &MeetingStore::changed, [&](MeetingStore::Topic topic) {
        if (topic == MeetingStore::Topic::meetings) seen.push_back(store.changedMeetings());
    });
    auto next = changeMeetings({"a", "b"});
    next[0].starred = true;
    store.replace(next);
    // The inner change, then the rest of the outer one: both unnamed now.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::nullopt);
    EXPECT_EQ(seen[1], std::nullopt);
    EXPECT_EQ(*store.sharedMeetings(), changeMeetings({"x", "b", "c"}));
    EXPECT_EQ(store.changedMeetings(), std::nullopt);
}

// The kit's store finds its meetings by id through an index kept beside its
// list: a meeting added or deleted leaves every look-up as a walk of the
// list would answer it.
TEST(FakeMeetingStoreLookups, FindEachMeetingWhereTheListHoldsItAcrossAddsAndDeletions) {
    ContractKit::FakeMeetingStore store;
    for (Meeting& meeting : changeMeetings({"a", "b", "c"})) store.addMeeting(std::move(meeting));
    EXPECT_EQ(store.meetingPosition("c"), 2u);
    store.recordMeeting(changeMeetings({"d"}).front());
    store.deleteMeeting("a");
    store.setStarred("c", true);
    const std::vector<Meeting> listed = store.meetings();
    ASSERT_EQ(listed.size(), 3u);
    for (std::size_t at = 0; at < listed.size(); ++at) {
        EXPECT_EQ(store.meetingPosition(listed[at].id), at) << listed[at].id;
        EXPECT_EQ(store.meeting(listed[at].id), listed[at]) << listed[at].id;
    }
    EXPECT_TRUE(listed[1].starred);
    EXPECT_EQ(store.meeting("a"), std::nullopt);
    EXPECT_EQ(store.meetingPosition("a"), std::nullopt);
    store.addMeeting(changeMeetings({"e"}).front());
    EXPECT_EQ(store.meetingPosition("e"), 3u);
}

}  // namespace
}  // namespace OrvoUI::Model
