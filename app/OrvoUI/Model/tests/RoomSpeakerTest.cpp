/*
 * Checks how a numbered voice in the room is turned into an id, read back from one, given a slot
 * and shown as a person. The id is the link between the steps: parsing it yields the number, and
 * the number gives the slot and the fallback name and initials. An id that does not parse has no
 * number, is not a room and yields no person.
 */
#include "OrvoUI/Model/RoomSpeaker.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

// A lower-case r must be followed by a whole positive number that fits in 64 signed bits. A plus
// sign and leading zeros are accepted, so "r007" is 7 and several ids can share one number. The
// largest value parses; one more overflows and gives nothing.
TEST(RoomSpeaker, NumbersOfIds) {
    struct Case {
        std::string id;
        std::optional<std::int64_t> number;
    };
    const std::vector<Case> cases = {
        {RoomSpeaker::id(3), 3},
        {RoomSpeaker::id(12), 12},
        {"r", std::nullopt},
        {"r0", std::nullopt},
        {"R3", std::nullopt},
        {"s3", std::nullopt},
        {"r3a", std::nullopt},
        {"r-3", std::nullopt},
        {"r+3", 3},
        {"r007", 7},
        {"r 3", std::nullopt},
        {"r9223372036854775807", 9223372036854775807},
        {"r9223372036854775808", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoomSpeaker::number(c.id), c.number) << c.id;
        EXPECT_EQ(RoomSpeaker::isRoom(c.id), c.number.has_value()) << c.id;
    }
    EXPECT_EQ(RoomSpeaker::id(3), "r3");
}

// The slots repeat every eight numbers, which fits 8 - (n - 1) % 8: 8 gives 1, 9 starts again at 8
// and 16 gives 1.
TEST(RoomSpeaker, SlotsCountDownFromEight) {
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
        {1, 8}, {2, 7}, {8, 1}, {9, 8}, {16, 1}};
    for (const auto& [n, slot] : cases) EXPECT_EQ(RoomSpeaker::slot(n), slot) << n;
}

// Initials come from the first two words that start with a letter, so "3rd" is passed over.
// Without such a word they fall back to the id, as in R1. The name itself is shown untrimmed, and
// "Room 2" stands in only when there is none; an empty name stays empty.
TEST(RoomSpeaker, DisplayPersons) {
    struct Case {
        std::string id;
        std::optional<std::string> name;
        std::string shownName;
        std::string initials;
    };
    // The sharp s literal is split because the a after it is a hex digit and would otherwise be
    // read as part of the escape.
    const std::vector<Case> cases = {
        {"r2", std::nullopt, "Room 2", "R2"},
        {"r1", "anna maria lee", "anna maria lee", "AM"},
        {"r1", "42 / 7", "42 / 7", "R1"},
        {"r1", "Linh", "Linh", "L"},
        {"r1", "", "", "R1"},
        {"r1", "  dr.  ", "  dr.  ", "D"},
        {"r1", "3rd lê văn", "3rd lê văn", "LV"},
        {"r1",
         "\xC3\x9F"
         "ara x",
         "\xC3\x9F"
         "ara x",
         "SSX"},                                                // full upper-casing
        {"r1", "e\xCC\x81mile", "e\xCC\x81mile", "E\xCC\x81"},  // the whole first character
    };
    for (const auto& c : cases) {
        const auto p = RoomSpeaker::person(c.id, c.name);
        ASSERT_TRUE(p) << c.id;
        EXPECT_EQ(p->id, c.id);
        EXPECT_EQ(p->name, c.shownName);
        EXPECT_EQ(p->initials, c.initials) << c.shownName;
        EXPECT_EQ(p->role, "Voice near your mic");
        EXPECT_EQ(p->slot, RoomSpeaker::slot(*RoomSpeaker::number(c.id)));
    }
    EXPECT_EQ(RoomSpeaker::person("r2", std::nullopt)->slot, 7);
    // The id decides: a name does not turn an id without a room number into a room speaker.
    EXPECT_EQ(RoomSpeaker::person("s1", std::string("Anna")), std::nullopt);
    EXPECT_EQ(RoomSpeaker::person("s1", std::nullopt), std::nullopt);
}
