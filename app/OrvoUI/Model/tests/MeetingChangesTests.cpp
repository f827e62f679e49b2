// Which meetings differ between two reads of the library, the ids a store
// names when it announces a change of its meetings: each kind of change, and
// none once the meetings kept were reordered.

#include "OrvoUI/Model/MeetingStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

}  // namespace
}  // namespace OrvoUI::Model
