/*
 * Pins the person record that placeholderPerson builds from nothing but a speaker key. One test
 * compares whole records for "me", numbered and free-text keys. The other takes keys that
 * SpeakerKeys::person resolves and requires the same name, initials, role and slot from both.
 */
#include "OrvoStore/OrvoStore.h"

#include "OrvoUI/Model/SpeakerKeys.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

TEST(PlaceholderPerson, ByKeyScheme) {
    struct Case {
        std::string key;
        std::string name, initials, role;
        std::int64_t slot;
    };
    // Slots of positive numbers wrap in eights: 8 stays 8, 9 gives 1 and 16 gives 8, while 0 and
    // -3 keep their value. The name shows the parsed number, so "+5" becomes 5 and "007" becomes
    // 7. A tail that is empty, has stray letters or overflows 64 bits leaves the key as the name,
    // in slot 1.
    const std::vector<Case> cases = {
        {"me", "Me", "ME", "", 0},
        {"speaker-1", "Speaker 1", "S1", "", 1},
        {"speaker-8", "Speaker 8", "S8", "", 8},
        {"speaker-9", "Speaker 9", "S9", "", 1},
        {"speaker-16", "Speaker 16", "S16", "", 8},
        {"speaker-0", "Speaker 0", "S0", "", 0},
        {"speaker-+5", "Speaker 5", "S5", "", 5},
        {"speaker-007", "Speaker 7", "S7", "", 7},
        {"speaker--3", "Speaker -3", "S-3", "", -3},
        {"speaker--9223372036854775808", "Speaker -9223372036854775808", "S-9223372036854775808",
         "", 0},
        {"speaker-", "speaker-", "S", "", 1},
        {"speaker-1x", "speaker-1x", "S", "", 1},
        {"speaker-99999999999999999999", "speaker-99999999999999999999", "S", "", 1},
        {"linh tran", "linh tran", "LT", "", 1},
    };
    for (const auto& c : cases) {
        const auto p = OrvoStore::placeholderPerson(c.key);
        EXPECT_EQ(p, (PersonRecord{c.key, c.name, c.initials, c.role, c.slot, VoiceProfile::none}))
            << c.key;
    }
}

TEST(PlaceholderPerson, KeysTheSpeakerSchemeKnowsUseItsPerson) {
    for (const char* key : {"pending", "unknown", "s2", "r3"}) {
        const auto expected = OrvoUI::Model::SpeakerKeys::person(key, std::nullopt);
        // Stops here for a key the scheme does not resolve, before the optional is dereferenced
        // below.
        ASSERT_TRUE(expected) << key;
        const auto p = OrvoStore::placeholderPerson(key);
        EXPECT_EQ(p.id, key);
        EXPECT_EQ(p.name, expected->name);
        EXPECT_EQ(p.initials, expected->initials);
        EXPECT_EQ(p.role, expected->role);
        EXPECT_EQ(p.slot, expected->slot);
        EXPECT_EQ(p.voice, VoiceProfile::none);
    }
    EXPECT_EQ(OrvoStore::placeholderPerson("s2").name, "Speaker 2");
    EXPECT_EQ(OrvoStore::placeholderPerson("unknown").name, "Unknown speaker");
}

}  // namespace
}  // namespace OrvoStore
