/*
 * Tests the voice side of speaker handling, from vector arithmetic up to merge suggestions.
 * Normalizing and cosine come first; voiceprints build on them and add a JSON form, and speaker
 * identities carry a voice together with seconds of speech per track. The similarity tests at the
 * end combine these by ranking pairs of identities. Unusable vectors are followed through the
 * layers: normalizing returns nothing, cosine returns 0, and a voiceprint throws.
 */
#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerSimilarity.h"
#include "OrvoDomain/Voiceprint.h"

#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OrvoDomain;

namespace {
const float nanf_ = std::numeric_limits<float>::quiet_NaN();
const float inff_ = std::numeric_limits<float>::infinity();
}  // namespace

TEST(SpeakerMath, NormalizedRefusesUnusableVectors) {
    using V = std::vector<float>;
    struct Case {
        V input;
        std::optional<V> expected;
    };
    // 3 and 4 have length 5, giving 0.6 and 0.8. The floor lies between the two tiny inputs: 1e-10
    // is refused, while 2e-9 is still scaled up to a full unit vector.
    const Case cases[] = {
        {{3, 4}, V{0.6f, 0.8f}},    {{0, 0}, std::nullopt},
        {{1, nanf_}, std::nullopt}, {{inff_, 1}, std::nullopt},
        {{}, std::nullopt},         {{1e-10f, 0}, std::nullopt},  // norm below the 1e-9 floor
        {{2e-9f}, V{1.0f}},
    };
    for (const auto& c : cases) {
        // The span is named explicitly because a vector converts equally well to a span and to an
        // optional vector, the two argument types this test uses.
        const auto result = SpeakerMath::normalized(std::span<const float>(c.input));
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.input.size();
        if (!result) continue;
        ASSERT_EQ(result->size(), c.expected->size());
        for (std::size_t i = 0; i < result->size(); ++i)
            EXPECT_FLOAT_EQ((*result)[i], (*c.expected)[i]);
    }
    // An absent vector passes through as absent, so callers can hand on an optional embedding
    // without testing it first.
    EXPECT_EQ(SpeakerMath::normalized(std::optional<std::vector<float>>()), std::nullopt);
}

TEST(SpeakerMath, CosineIsZeroForUnusableInput) {
    using V = std::vector<float>;
    struct Case {
        V a, b;
        double expected;
    };
    // Scale does not matter: for 1,1 and 2,2 the dot product 4 is divided by lengths whose product
    // is also 4. Mismatched or empty vectors give 0 instead of an error, so a caller cannot tell
    // them from unrelated voices by the score.
    const Case cases[] = {
        {{1, 0}, {1, 0, 0}, 0},  // lengths differ
        {{1, 0}, {0, 1}, 0},    {{1, 1}, {2, 2}, 1},         {{1, 0}, {-1, 0}, -1}, {{}, {}, 0},
        {{0, 0}, {1, 1}, 0},    {{1e-7f, 0}, {1e-7f, 0}, 0},  // denominator 1e-28 is under the
                                                              // floor
    };
    for (const auto& c : cases) EXPECT_NEAR(SpeakerMath::cosine(c.a, c.b), c.expected, 1e-12);
}

TEST(Voiceprint, MakeNormalizesAndRefusesUnusableEmbeddings) {
    const std::vector<float> v{3, 4};
    const auto print = Voiceprint::make(v, "wespeaker", 1, 30, 0.9);
    EXPECT_FLOAT_EQ(print.vector[0], 0.6f);
    EXPECT_FLOAT_EQ(print.vector[1], 0.8f);
    for (const std::vector<float>& bad :
         {std::vector<float>{0, 0}, std::vector<float>{}, std::vector<float>{1, nanf_}}) {
        try {
            Voiceprint::make(bad, "m", 1, 1, 1);
            // This records the failure without leaving the test, so the remaining vectors are
            // still tried.
            ADD_FAILURE() << "accepted an unusable embedding";
        } catch (const VoiceprintError& e) {
            EXPECT_EQ(e.kind(), VoiceprintError::Kind::unusableVector);
        }
    }
}

TEST(Voiceprint, EncodesWithSortedKeysAndRoundTrips) {
    const auto print = Voiceprint::make(std::vector<float>{3, 4}, "wespeaker", 1, 12.5, 0.875);
    const std::string text = print.encoded();
    // The components are floats and must be written in their shortest float form. Widened to
    // double first, 0.6f would appear as 0.6000000238418579.
    EXPECT_EQ(
        text,
        R"({"consistency":0.875,"model":"wespeaker","speechSeconds":12.5,"vector":[0.6,0.8],"version":1})");
    EXPECT_EQ(Voiceprint::decode(text), print);
}

TEST(Voiceprint, EncodesTheSameTextUnderADecimalCommaLocale) {
    // The app runs under the user's locale; a profile saved there must not
    // lose its values.
    const std::vector<std::vector<float>> vectors = {{3, 4}, {1, -0.25f, 1e-5f, 0.5f}};
    for (const auto& vector : vectors) {
        const auto print = Voiceprint::make(vector, "wespeaker", 1, 12.5, 0.875);
        // The reference text has to be taken before the comma locale object is created. That
        // object lives to the end of the loop body, so the encoding and decoding below run while
        // it exists.
        const std::string text = print.encoded();
        const platform::testing::CommaDecimalLocale comma;
        EXPECT_EQ(print.encoded(), text);
        EXPECT_EQ(Voiceprint::decode(print.encoded()), print) << text;
    }
}

TEST(Voiceprint, DecodingKeepsTheStoredVectorAndIgnoresExtraKeys) {
    const auto print = Voiceprint::decode(
        R"({"vector":[3,4],"model":"m","version":2,"speechSeconds":5,"consistency":1,"extra":true})");
    // Reading does not normalize again: 3 and 4 have length 5 and are returned as stored, whereas
    // make would turn them into 0.6 and 0.8.
    EXPECT_EQ(print.vector, (std::vector<float>{3, 4}));
    EXPECT_EQ(print.version, 2);
    EXPECT_EQ(print.speechSeconds, 5);
}

TEST(Voiceprint, DecodingRefusesMalformedInput) {
    struct Case {
        const char* text;
        VoiceprintError::Kind kind;
    };
    const auto malformed = VoiceprintError::Kind::malformed;
    // Malformed covers broken JSON, a missing member and a wrong type, including a fractional
    // version. The last three rows are well formed but hold no usable direction: a zero vector, an
    // empty one, and 1e300, which fits a double but is beyond the range of a float.
    const Case cases[] = {
        {R"({"vector":[1],"model":"m","version":1,"speechSeconds":5})", malformed},
        {R"({"vector":[1],"model":"m","version":1.5,"speechSeconds":5,"consistency":1})",
         malformed},
        {R"({"vector":"1","model":"m","version":1,"speechSeconds":5,"consistency":1})", malformed},
        {R"({"vector":[1,"a"],"model":"m","version":1,"speechSeconds":5,"consistency":1})",
         malformed},
        {R"({"vector":[1],"model":2,"version":1,"speechSeconds":5,"consistency":1})", malformed},
        {R"({"vector":[1],"model":"m","version":1,"speechSeconds":"5","consistency":1})",
         malformed},
        {R"([1])", malformed},
        {"not json", malformed},
        {R"({"vector":[0,0],"model":"m","version":1,"speechSeconds":5,"consistency":1})",
         VoiceprintError::Kind::unusableVector},
        {R"({"vector":[],"model":"m","version":1,"speechSeconds":5,"consistency":1})",
         VoiceprintError::Kind::unusableVector},
        {R"({"vector":[1e300],"model":"m","version":1,"speechSeconds":5,"consistency":1})",
         VoiceprintError::Kind::unusableVector},
    };
    // Checks the kind as well as the throw, since callers can use it to tell unreadable data from
    // readable data with a useless vector.
    for (const auto& c : cases) {
        try {
            Voiceprint::decode(c.text);
            ADD_FAILURE() << "decoded " << c.text;
        } catch (const VoiceprintError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.text;
        }
    }
}

TEST(Voiceprint, NonFiniteNumbersAreNotEncoded) {
    auto print = Voiceprint::make(std::vector<float>{1, 0}, "m", 1, 1, 1);
    // Set after construction, because the check under test is the one made on writing and not the
    // one in make.
    print.consistency = std::numeric_limits<double>::infinity();
    EXPECT_THROW(print.encoded(), VoiceprintError);
    // Restores the finite value so that the second throw can only come from the NaN in the vector.
    print.consistency = 1;
    print.vector[0] = nanf_;
    EXPECT_THROW(print.encoded(), VoiceprintError);
}

TEST(Voiceprint, EqualityAndSimilarity) {
    const auto a = Voiceprint::make(std::vector<float>{1, 0}, "m", 1, 1, 0.5);
    auto b = a;
    EXPECT_EQ(a, b);
    b.consistency = 0.6;
    EXPECT_NE(a, b);
    // The argument need not be a unit vector: 2,0 points the same way and scores 1. A vector of
    // another length scores 0 and does not throw.
    EXPECT_DOUBLE_EQ(a.similarity(std::vector<float>{2, 0}), 1);
    EXPECT_EQ(a.similarity(std::vector<float>{1, 0, 0}), 0);
}

TEST(SpeakerIdentity, TracksAndRoomPresence) {
    // An entry with 0 seconds does not count as having been heard, so the "me" track is missing
    // from the result and gives no presence in the room.
    SpeakerIdentity id{1, false, std::nullopt, {{Track::me, 0}, {Track::others, 3}}, 0, false, {}};
    EXPECT_EQ(id.tracks(), std::set<Track>{Track::others});
    EXPECT_FALSE(id.isInRoom());
    id.speechSeconds = {{Track::others, 12}};
    EXPECT_FALSE(id.isInRoom());
    id.speechSeconds = {{Track::me, 0.5}};
    EXPECT_TRUE(id.isInRoom());
    // Speech on the "me" track means somebody is in the room, but the user is left out: the same
    // half second stops counting once the identity is marked as the user.
    id.isMe = true;
    EXPECT_FALSE(id.isInRoom());
}

TEST(SpeakerIdentity, EqualityIncludesEvidenceAndVoice) {
    const SpeakerIdentity a{1, true,  MeEvidence::voiceprint(0.8), {{Track::me, 1}},
                            0, false, std::vector<float>{1, 0}};
    auto b = a;
    EXPECT_EQ(a, b);
    // The score stays 0.8 and only the kind of evidence changes, so equality must look at both.
    b.meEvidence = MeEvidence::nearField(0.8);
    EXPECT_NE(a, b);
    // Starts again from the original so that the missing voice is the only difference.
    b = a;
    b.voice.reset();
    EXPECT_NE(a, b);
}

namespace {

// Makes an identity that qualifies for suggestions by default: it is neither the user nor
// background, has a voice, and its 20 seconds exceed the minimum of 10 used below.
SpeakerIdentity speakerWithVoice(std::int64_t id, std::vector<float> v, double seconds = 20) {
    return SpeakerIdentity{id,
                           false,
                           std::nullopt,
                           {{Track::others, seconds}},
                           0,
                           false,
                           SpeakerMath::normalized(std::span<const float>(v))};
}

}  // namespace

TEST(SpeakerSimilarity, StrongestPairsWinAndEachSpeakerPairsOnce) {
    // A-C is the strongest pair; B is left without a partner.
    const std::vector<SpeakerIdentity> ids{speakerWithVoice(2, {1, 0.1f}),
                                           speakerWithVoice(5, {1, 0.3f}),
                                           speakerWithVoice(7, {1, 0.12f})};
    // All three pairs pass 0.6: 2 with 7 scores about 0.9998, 5 with 7 about 0.985 and 2 with 5
    // about 0.982. Taking the first uses up 2 and 7, which rules out both others. The smaller id
    // is the one kept.
    const auto result = SpeakerSimilarity::suggestions(ids, 0.6, 10, {});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].keep, 2);
    EXPECT_EQ(result[0].drop, 7);
}

TEST(SpeakerSimilarity, CandidateRules) {
    // These identities share one direction, so each pair would score 1.0 and only the rules on
    // candidates can keep one out.
    auto me = speakerWithVoice(1, {1, 0});
    me.isMe = true;
    auto background = speakerWithVoice(3, {1, 0});
    background.isBackground = true;
    auto silent = speakerWithVoice(4, {1, 0});
    silent.voice.reset();
    const std::vector<SpeakerIdentity> ids{me,
                                           background,
                                           silent,
                                           speakerWithVoice(6, {1, 0}, 10),
                                           speakerWithVoice(8, {1, 0}, 9.99),
                                           speakerWithVoice(9, {1, 0}),
                                           speakerWithVoice(10, {1, 0})};
    // 6 has exactly minSeconds; 8 has too little; 9 is excluded.
    const auto result = SpeakerSimilarity::suggestions(ids, 1.0, 10, {9});
    ASSERT_EQ(result.size(), 1u);
    // The score equals the threshold of 1.0 exactly, so the limit is inclusive, as is the minimum
    // of seconds met by speaker 6.
    EXPECT_EQ(result[0], (SpeakerSimilarity{6, 10, 1.0}));
}

TEST(SpeakerSimilarity, TiesBreakBySmallerIds) {
    // Two pairs score 1.0, 1 with 3 and 4 with 9, and pairs across them score 0. The ids are
    // listed in descending order within each direction, so results that followed the input order
    // would come out the other way round.
    const std::vector<SpeakerIdentity> ids{speakerWithVoice(9, {1, 0}), speakerWithVoice(4, {1, 0}),
                                           speakerWithVoice(3, {0, 1}),
                                           speakerWithVoice(1, {0, 1})};
    const auto result = SpeakerSimilarity::suggestions(ids, 0.6, 10, {});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].keep, 1);
    EXPECT_EQ(result[0].drop, 3);
    EXPECT_EQ(result[1].keep, 4);
    EXPECT_EQ(result[1].drop, 9);
}
