/*
 * Checks the conversion between C++ values and the JSON text kept in database columns: plain
 * lists, citations and the record used to undo speaker edits. Encoding is strict and throws for
 * values JSON cannot carry. Decoding does not throw on bad text: decode returns the default passed
 * in, and decodeIfValid returns nullopt. One bad element or member rejects the whole value, so a
 * partly read list is never returned in these cases.
 */
#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/Records.h"
#include "OrvoStore/SpeakerEditUndo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OrvoStore {
namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<std::int64_t>;
using Doubles = std::vector<double>;

// A value none of the texts below decodes to, so getting it back shows that decoding was refused.
const Strings kDefault{"<default>"};

TEST(JSONColumnLists, EncodeCompactAndRoundTrip) {
    EXPECT_EQ(JSONColumn::encode(Strings{}), "[]");
    EXPECT_EQ(JSONColumn::encode(Strings{"alpha", "beta"}), R"(["alpha","beta"])");
    // 2 to the power 53 is where doubles stop holding every whole number, so the digits must be
    // written as an integer.
    EXPECT_EQ(JSONColumn::encode(Ints{1, -2, std::int64_t{1} << 53}), "[1,-2,9007199254740992]");
    // One third has no finite decimal form and 1e-300 is very small; both must come back as
    // exactly the same double.
    const Doubles peaks{0.1, 1.0 / 3.0, 0.0, 1e-300};
    EXPECT_EQ(JSONColumn::decode(JSONColumn::encode(peaks), Doubles{}), peaks);
    EXPECT_EQ(JSONColumn::encode(Doubles{0.1}), "[0.1]") << "shortest round-trip form";

    // Quotes, backslashes and line breaks need escaping in JSON, while the accented text and the
    // empty string must survive unchanged.
    const Strings awkward{"say \"hi\"", "back\\slash", "line\nbreak", "a/b", "Việt", ""};
    EXPECT_EQ(JSONColumn::decode(JSONColumn::encode(awkward), Strings{}), awkward);
}

TEST(JSONColumnLists, NonFiniteOrInvalidValuesAreRefused) {
    // JSON has no notation for NaN or the infinities, so encoding throws even when the other
    // elements are fine.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        try {
            JSONColumn::encode(Doubles{0.5, bad});
            ADD_FAILURE() << "stored " << bad;
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::unencodableValue);
        }
    }
    // These two bytes are not valid UTF-8, which JSON text has to be.
    EXPECT_THROW(JSONColumn::encode(Strings{"ok", std::string("\xff\xfe")}), StoreError);
}

TEST(JSONColumnLists, TextThatDoesNotDecodeGivesTheDefault) {
    struct Case {
        const char* text;
        const char* why;
    };
    for (const auto& c : std::vector<Case>{{"", "empty"},
                                           {"null", "null"},
                                           {"{}", "object for a list"},
                                           {"[\"a\", 1]", "a number among texts"},
                                           {"[\"a\"", "truncated"},
                                           {"\"a\"", "a single text"},
                                           {"[null]", "null element"}}) {
        EXPECT_EQ(JSONColumn::decode(c.text, kDefault), kDefault) << c.why;
    }
    // An empty list is a valid value and must not be mistaken for a failure, which would give the
    // default.
    EXPECT_EQ(JSONColumn::decode("[]", kDefault), Strings{});
    // Spaces around elements are allowed, and the escaped slash is read as a plain one.
    EXPECT_EQ(JSONColumn::decode(" [ \"a\" , \"b\\/c\" ] ", kDefault), (Strings{"a", "b/c"}));
    // The 2.5 makes the whole list fail; the valid 1 before it is not kept.
    EXPECT_EQ(JSONColumn::decode("[1, 2.5]", Ints{-1}), Ints{-1}) << "no silent truncation";
    EXPECT_EQ(JSONColumn::decode("[true]", Ints{-1}), Ints{-1});
    EXPECT_EQ(JSONColumn::decode("[18446744073709551615]", Ints{-1}), Ints{-1}) << "no wrapping";
    // One more than the largest signed 64-bit integer. The next check shows that both ends of the
    // range are still accepted.
    EXPECT_EQ(JSONColumn::decode("[9223372036854775808]", Ints{-1}), Ints{-1});
    EXPECT_EQ(
        JSONColumn::decode("[9223372036854775807, -9223372036854775808]", Ints{}),
        (Ints{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}));
    // 1e400 is beyond the range of a double, so it is refused and not read as infinity.
    EXPECT_EQ(JSONColumn::decode("[1e400]", Doubles{-1}), Doubles{-1});
    // Whole numbers are accepted in a list of doubles, though fractions are not accepted in a list
    // of integers.
    EXPECT_EQ(JSONColumn::decode("[1, 2.5]", Doubles{}), (Doubles{1, 2.5}));
}

TEST(CitationJSON, LabelIsOptionalAndRequiredKeysAreChecked) {
    const CitationRecord plain{"L-0001", "00:00:12", "m1", std::nullopt};
    const CitationRecord labelled{"L-0002", "00:01:00", "m2", "Weekly"};
    // A missing label is left out of the text, not written as null.
    EXPECT_EQ(JSONColumn::encode(std::vector<CitationRecord>{plain}),
              R"([{"lineID":"L-0001","time":"00:00:12","meetingID":"m1"}])");
    const std::vector<CitationRecord> both{plain, labelled};
    EXPECT_EQ(JSONColumn::decode(JSONColumn::encode(both), std::vector<CitationRecord>{}), both);

    const std::vector<CitationRecord> none;
    const std::vector<CitationRecord> fallback{labelled};
    // When reading, the order of the keys does not matter, and a null label counts as no label.
    EXPECT_EQ(
        JSONColumn::decode(R"([{"meetingID":"m","time":"t","lineID":"l","label":null}])", none),
        (std::vector<CitationRecord>{{"l", "t", "m", std::nullopt}}));
    // In turn: time missing, time a number, label a number, and a number in place of a citation.
    // In the last, the valid first citation is dropped too.
    for (const char* bad :
         {R"([{"lineID":"l","meetingID":"m"}])", R"([{"lineID":"l","time":5,"meetingID":"m"}])",
          R"([{"lineID":"l","time":"t","meetingID":"m","label":3}])",
          R"([{"lineID":"l","time":"t","meetingID":"m"}, 7])"}) {
        EXPECT_EQ(JSONColumn::decode(bad, fallback), fallback) << bad;
    }
}

TEST(SpeakerEditUndoJSON, RoundTripLeavesAbsentMembersOut) {
    SpeakerEditUndo undo;
    // Optional members are set in some entries and absent in others, so both forms go through the
    // round trip.
    undo.lines = {{"L-0001", "s1", 7}, {"L-0002", "s2", std::nullopt}};
    undo.speakers = {{"s1", "p1", std::nullopt}, {"s2", std::nullopt, "Linh"}};
    undo.roster = {{7, "s1", false, std::nullopt, 12.5, 0, 3.25, false},
                   {1, "me", true, "enrolled", 40, 1, 0, false}};
    undo.participants = {"me", "p1"};
    const auto text = JSONColumn::encode(undo);
    // No text in the record contains "null", so finding it would mean an absent member had been
    // written out.
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_EQ(text.find("speakersChangedAt"), std::string::npos);
    EXPECT_EQ(JSONColumn::decodeIfValid<SpeakerEditUndo>(text), undo);
    undo.speakersChangedAt = 1700000000.5;
    EXPECT_EQ(JSONColumn::decodeIfValid<SpeakerEditUndo>(JSONColumn::encode(undo)), undo);
}

TEST(SpeakerEditUndoJSON, MissingOrMistypedMembersDoNotDecode) {
    const std::string good =
        R"({"lines":[{"id":"a","key":"s1"}],"speakers":[],"roster":[{"uid":1,"key":"s1","isMe":false,"micSeconds":1,"systemSeconds":0,"firstSeen":0,"isBackground":false}],"participants":["me"]})";
    // Proves the full form decodes, with optional members such as a line's uid left out. It stops
    // the test on failure, since the refusals below would mean nothing without it.
    ASSERT_TRUE(JSONColumn::decodeIfValid<SpeakerEditUndo>(good));
    // In turn: a list for an object, text that is not JSON, no participants, a line without its
    // key, isMe given as 0 and not a boolean, a fractional uid, and a uid too large for a signed
    // 64-bit integer.
    for (
        const std::string& bad : {
            std::string("[]"),
            std::string("not json"),
            std::string(R"({"lines":[],"speakers":[],"roster":[]})"),
            std::string(R"({"lines":[{"id":"a"}],"speakers":[],"roster":[],"participants":[]})"),
            std::string(
                R"({"lines":[],"speakers":[],"roster":[{"uid":1,"key":"s1","isMe":0,"micSeconds":1,"systemSeconds":0,"firstSeen":0,"isBackground":false}],"participants":[]})"),
            std::string(
                R"({"lines":[{"id":"a","key":"s","uid":1.5}],"speakers":[],"roster":[],"participants":[]})"),
            std::string(
                R"({"lines":[{"id":"a","key":"s","uid":18446744073709551615}],"speakers":[],"roster":[],"participants":[]})"),
        }) {
        EXPECT_EQ(JSONColumn::decodeIfValid<SpeakerEditUndo>(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace OrvoStore
