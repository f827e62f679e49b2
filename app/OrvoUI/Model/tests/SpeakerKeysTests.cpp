/*
 * Pins the speaker key scheme and the folding of speaker names through tables of input and
 * expected output. A key is a fixed word such as me, or s or r followed by a number, and from it
 * come the default name, slot, display person and edit rights. Keys are parsed strictly and with
 * case, while names are folded so that different spellings of one name meet.
 */
#include "OrvoUI/Model/SpeakerKeys.h"
#include "OrvoUI/Model/SpeakerName.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

TEST(SpeakerKeysScheme, DiarizedNumbers) {
    // The number must be positive and fit in 64 bits, but it need not be in its shortest form: s07
    // reads as 7 and s+2 as 2. The last case holds a digit from outside ASCII and is refused.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"s1", 1},
        {"s07", 7},
        {"s+2", 2},
        {"s0", std::nullopt},
        {"s-2", std::nullopt},
        {"s", std::nullopt},
        {"S1", std::nullopt},
        {"s1a", std::nullopt},
        {"s 1", std::nullopt},
        {"r1", std::nullopt},
        {"s" + std::string(20, '9'), std::nullopt},
        {"s9223372036854775807", INT64_MAX},
        {"s١", std::nullopt},
    };
    for (const auto& [key, number] : cases) {
        EXPECT_EQ(SpeakerKeys::speakerNumber(key), number) << key;
    }
    EXPECT_EQ(SpeakerKeys::speaker(3), "s3");
    EXPECT_EQ(SpeakerKeys::speaker(0), "s0");
    EXPECT_EQ(SpeakerKeys::speakerNumber(SpeakerKeys::speaker(0)), std::nullopt);
}

TEST(SpeakerKeysScheme, NamesAndSlots) {
    // Numbered speakers go up through slots 1 to 8 and wrap: s12 gives (12 - 1) % 8 + 1 = 4. Rooms
    // go down from 8, so r3 gives 8 - (3 - 1) % 8 = 6 and r9 is back at 8.
    const std::vector<std::tuple<std::string, std::optional<std::string>, std::int64_t>> cases = {
        {"me", "Me", 0},
        {"pending", "Identifying…", 1},
        {"unknown", "Unknown speaker", 1},
        {"s1", "Speaker 1", 1},
        {"s8", "Speaker 8", 8},
        {"s9", "Speaker 9", 1},
        {"s12", "Speaker 12", 4},
        {"r1", "Room 1", 8},
        {"r2", "Room 2", 7},
        {"r3", "Room 3", 6},
        {"r9", "Room 9", 8},
        {"others", std::nullopt, 1},
        {"x", std::nullopt, 1},
        {"", std::nullopt, 1},
    };
    for (const auto& [key, name, slot] : cases) {
        EXPECT_EQ(SpeakerKeys::defaultName(key), name) << key;
        EXPECT_EQ(SpeakerKeys::slot(key), slot) << key;
    }
}

TEST(SpeakerKeysScheme, DisplayPersons) {
    struct Case {
        std::string key;
        std::optional<std::string> name;
        std::optional<Person> person;
    };
    // me and pending ignore the given name; unknown takes even an empty one. Initials come from
    // the first two words that start with a letter, so 3rd team gives T, and 42 falls back to the
    // key. A name starting with Speaker in that exact case also uses the key: Speaker two gives
    // S2, speaker ten gives ST.
    const std::vector<Case> cases = {
        {"me", "Ann", Person{"me", "Me", "ME", "You", 0}},
        {"pending", "Ann", Person{"pending", "Identifying…", "…", "Speaker not settled yet", 1}},
        {"unknown", std::nullopt,
         Person{"unknown", "Unknown speaker", "?", "Speaker not found", 1}},
        {"unknown", "", Person{"unknown", "", "?", "Speaker not found", 1}},
        {"s2", std::nullopt, Person{"s2", "Speaker 2", "S2", "Speaker", 2}},
        {"s2", "Speaker 2", Person{"s2", "Speaker 2", "S2", "Speaker", 2}},
        {"s2", "Speaker two", Person{"s2", "Speaker two", "S2", "Speaker", 2}},
        {"s2", "anne marie dupont", Person{"s2", "anne marie dupont", "AM", "Speaker", 2}},
        {"s2", "3rd team", Person{"s2", "3rd team", "T", "Speaker", 2}},
        {"s2", "42", Person{"s2", "42", "S2", "Speaker", 2}},
        {"s2", "  đức  anh ", Person{"s2", "  đức  anh ", "ĐA", "Speaker", 2}},
        {"s10", "speaker ten", Person{"s10", "speaker ten", "ST", "Speaker", 2}},
        {"r2", std::nullopt, Person{"r2", "Room 2", "R2", "Voice near your mic", 7}},
        {"x", "Ann", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpeakerKeys::person(c.key, c.name), c.person)
            << c.key << " " << c.name.value_or("-");
    }
}

TEST(SpeakerKeysScheme, EditPermissionsAndFreshKeys) {
    EXPECT_TRUE(SpeakerKeys::canReceive("me"));
    EXPECT_FALSE(SpeakerKeys::canMerge("me"));
    EXPECT_TRUE(SpeakerKeys::canMerge("unknown"));
    EXPECT_FALSE(SpeakerKeys::canReceive("unknown"));
    EXPECT_FALSE(SpeakerKeys::canReceive("pending"));
    EXPECT_FALSE(SpeakerKeys::canMerge("pending"));
    for (std::string_view key : {"s4", "r2", "Alice"}) {
        EXPECT_TRUE(SpeakerKeys::canReceive(key) && SpeakerKeys::canMerge(key)) << key;
    }

    // The lowest free number from 1 up is chosen. Keys count by number and not by text, so s01,
    // s+2 and s3 occupy 1 to 3, while s0, s-1 and r1 occupy none.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "s1"},
        {{"me", "s1", "s3"}, "s2"},
        {{"s2", "r1"}, "s1"},
        {{"s1", "s1", "s2"}, "s3"},
        {{"s0", "s-1"}, "s1"},
        {{"s01", "s+2", "s3"}, "s4"},
    };
    for (const auto& [keys, fresh] : cases) EXPECT_EQ(SpeakerKeys::newSpeakerKey(keys), fresh);
}

TEST(SpeakerNameKeys, FoldCaseAccentsWidthAndSpace) {
    // Đ has no Unicode decomposition, so stripping accents after decomposing would not turn it
    // into d; it needs a mapping of its own. Half-width katakana widens while full-width Latin
    // narrows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Đa   BÉ", "da be"},
        {"  Đa BÉ\n", "da be"},
        {"\tĐa\u00a0BÉ  ", "da be"},
        {"ＡＢ", "ab"},
        {"ｶﾀｶﾅ", "カタカナ"},
        {"Nguyễn Văn Đức", "nguyen van duc"},
        {"STRASSE", "strasse"},
        {"Straße", "strasse"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(SpeakerName::key(name), key) << name;

    EXPECT_TRUE(SpeakerName::matches("Đức", "duc"));
    EXPECT_TRUE(SpeakerName::matches("ＤＵＣ", "Duc"));
    EXPECT_TRUE(SpeakerName::matches("anne  marie", "Anne Marie"));
    EXPECT_FALSE(SpeakerName::matches("Anne", "Anne Marie"));
    // Names that fold to nothing match nobody, not even each other, so two blank names are not
    // taken for one person.
    EXPECT_FALSE(SpeakerName::matches("   ", "   "));
    EXPECT_FALSE(SpeakerName::matches("", ""));
    EXPECT_FALSE(SpeakerName::matches("", "Ann"));
}

}  // namespace
}  // namespace OrvoUI::Model
