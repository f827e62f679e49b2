/*
 * Pins the numbers in the audio encoder, text decoder and whole-model presets, then checks their
 * JSON form. Encoding must keep field order and survive a round trip through text. Decoding must
 * fail on a missing or mistyped key and name it, while an absent or null rope scaling and unknown
 * keys are accepted.
 */
#include "Qwen3ASR/Qwen3ASRConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Qwen3ASR {
namespace {

using Json = nlohmann::ordered_json;

TEST(Qwen3ASRConfig, EncoderPresets) {
    const Qwen3AudioEncoderConfig& small = Qwen3AudioEncoderConfig::small;
    EXPECT_EQ(Qwen3AudioEncoderConfig::defaultConfig, small);
    // Flattens the integer fields into one list so that a preset is compared in a single check.
    // The order here must match the expected lists; the float fields are checked in the loop
    // below.
    const auto fields = [](const Qwen3AudioEncoderConfig& c) {
        return std::vector<std::int64_t>{c.dModel,        c.encoderAttentionHeads,
                                         c.encoderFFNDim, c.encoderLayers,
                                         c.numMelBins,    c.maxSourcePositions,
                                         c.outputDim,     c.downsampleHiddenSize,
                                         c.convChunksize, c.nWindow,
                                         c.nWindowInfer,  c.convOutInputDim};
    };
    EXPECT_EQ(fields(small), (std::vector<std::int64_t>{896, 14, 3584, 18, 128, 1500, 1024, 480,
                                                        500, 50, 800, 7680}));
    EXPECT_EQ(
        fields(Qwen3AudioEncoderConfig::large),
        (std::vector<std::int64_t>{1024, 16, 4096, 24, 128, 1500, 2048, 480, 500, 50, 800, 7680}));
    // Differs from the large preset only in outputDim, 1024 instead of 2048.
    EXPECT_EQ(
        fields(Qwen3AudioEncoderConfig::forcedAligner),
        (std::vector<std::int64_t>{1024, 16, 4096, 24, 128, 1500, 1024, 480, 500, 50, 800, 7680}));
    for (const auto* c :
         {&small, &Qwen3AudioEncoderConfig::large, &Qwen3AudioEncoderConfig::forcedAligner}) {
        EXPECT_EQ(c->layerNormEps, 1e-5f);
        // Rates are not negative, so a zero sum means that each of the three is zero.
        EXPECT_EQ(c->dropout + c->attentionDropout + c->activationDropout, 0.0f);
    }
}

TEST(Qwen3ASRConfig, DecoderPresets) {
    // A default-constructed config has headDim 64, whereas the presets use 128; the loop below has
    // to set it for that reason.
    EXPECT_EQ(TextDecoderConfig().headDim, 64);
    struct Row {
        const TextDecoderConfig* config;
        std::int64_t hidden, intermediate, bits;
    };
    const Row rows[] = {
        {&TextDecoderConfig::small, 1024, 3072, 4},
        {&TextDecoderConfig::small5bit, 1024, 3072, 5},
        {&TextDecoderConfig::small8bit, 1024, 3072, 8},
        {&TextDecoderConfig::large, 2048, 6144, 4},
        {&TextDecoderConfig::large5bit, 2048, 6144, 5},
        {&TextDecoderConfig::large8bit, 2048, 6144, 8},
    };
    for (const Row& row : rows) {
        // Starts from the defaults and changes four fields, so a preset that departs from the
        // defaults anywhere else fails the comparison. The defaults themselves are pinned through
        // the small preset further down.
        TextDecoderConfig expected;
        expected.hiddenSize = row.hidden;
        expected.headDim = 128;
        expected.intermediateSize = row.intermediate;
        expected.bits = row.bits;
        EXPECT_EQ(*row.config, expected);
    }
    const TextDecoderConfig& small = TextDecoderConfig::small;
    EXPECT_EQ(small.vocabSize, 151936);
    EXPECT_EQ(small.numLayers, 28);
    EXPECT_EQ(small.numHeads, 16);
    EXPECT_EQ(small.numKVHeads, 8);
    EXPECT_EQ(small.maxPositionEmbeddings, 65536);
    EXPECT_EQ(small.rmsNormEps, 1e-6f);
    EXPECT_EQ(small.ropeTheta, 1000000.0f);
    EXPECT_FALSE(small.ropeScaling);
    EXPECT_TRUE(small.tieWordEmbeddings);
    EXPECT_EQ(small.groupSize, 64);

    EXPECT_EQ(AudioEncoderConfig::small.hiddenDim, 768);
    EXPECT_EQ(AudioEncoderConfig::small.ffnDim, 3072);
    EXPECT_EQ(AudioEncoderConfig::large.numLayers, 24);
    EXPECT_EQ(AudioEncoderConfig().projectorHiddenAct, "silu");
    const Qwen3ASRConfig& whole = Qwen3ASRConfig::small;
    EXPECT_EQ(whole.audioEncoder.hiddenDim, 768);  // independent of the encoder's 896
    EXPECT_EQ(whole.textDecoder, TextDecoderConfig::small);
    EXPECT_EQ(whole.audioTokenIndex, 151646);
    EXPECT_EQ(whole.eosTokenId, 151645);
    EXPECT_EQ(whole.padTokenId, 151643);
    EXPECT_EQ(whole.classifyNum, 5000);
    EXPECT_EQ(whole.timestampSegmentTime, 0.08f);
    EXPECT_EQ(Qwen3ASRConfig::large.audioEncoder, AudioEncoderConfig::large);
}

TEST(Qwen3ASRConfig, JSONRoundTripsInFieldOrder) {
    Qwen3ASRConfig config = Qwen3ASRConfig::large;
    // These changes make the config differ from every preset, so a decoder that fell back to
    // preset values would not pass the round trip.
    config.textDecoder.ropeScaling = RopeScaling{"linear", 2.5f, 4096};
    config.classifyNum = 77;
    config.timestampSegmentTime = 0.04f;
    const Json json = config;
    EXPECT_EQ(decodeQwen3ASRConfig(Json::parse(json.dump())), config);

    // ordered_json keeps keys in insertion order, so this list shows the order in which the fields
    // are written. A plain nlohmann::json would sort them. ropeScaling appears because it was set
    // above.
    std::vector<std::string> keys;
    for (const auto& item : json["textDecoder"].items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "vocabSize", "hiddenSize", "numLayers", "numHeads", "numKVHeads", "headDim",
                        "intermediateSize", "maxPositionEmbeddings", "rmsNormEps", "ropeTheta",
                        "ropeScaling", "tieWordEmbeddings", "groupSize", "bits"}));
    EXPECT_EQ(json["audioEncoder"].count("layerdrop"), 1u);
    // This nested key is in snake case, unlike the camel case keys of the object around it.
    EXPECT_EQ(json["textDecoder"]["ropeScaling"]["original_max_position_embeddings"], 4096);

    // Absent scaling is left out; only-type scaling writes one key.
    EXPECT_EQ(Json(TextDecoderConfig::small).count("ropeScaling"), 0u);
    const Json onlyType = Json::parse(R"({"type": "dynamic"})");
    const RopeScaling scaling = onlyType.get<RopeScaling>();
    EXPECT_EQ(scaling, (RopeScaling{"dynamic", std::nullopt, std::nullopt}));
    // Unset optionals are left out rather than written as null, so the encoded form equals the
    // one-key input.
    EXPECT_EQ(Json(scaling), onlyType);
}

TEST(Qwen3ASRConfig, DecodingNamesTheKeyThatFailed) {
    // A complete, valid object. Each case below copies it and spoils one key, so the reported
    // error can only come from that key.
    const Json decoder = TextDecoderConfig::small;
    struct Case {
        const char* name;
        Json json;
        ConfigDecodingError::Kind kind;
        const char* key;
    };
    std::vector<Case> cases;
    Json noBits = decoder;
    noBits.erase("bits");
    cases.push_back({"no bits", noBits, ConfigDecodingError::Kind::keyNotFound, "bits"});
    Json textBits = decoder;
    // Text is not converted, even when it spells a valid number.
    textBits["bits"] = "4";
    cases.push_back({"bits as text", textBits, ConfigDecodingError::Kind::typeMismatch, "bits"});
    Json fractionalLayers = decoder;
    // A fraction must be refused rather than cut down to 2 layers.
    fractionalLayers["numLayers"] = 2.5;
    cases.push_back({"real for an integer", fractionalLayers,
                     ConfigDecodingError::Kind::typeMismatch, "numLayers"});
    Json numericTie = decoder;
    // The number 1 is not taken as true.
    numericTie["tieWordEmbeddings"] = 1;
    cases.push_back({"number for a boolean", numericTie, ConfigDecodingError::Kind::typeMismatch,
                     "tieWordEmbeddings"});
    Json untypedScaling = decoder;
    // The scaling object is present but lacks its type, so the error must name the inner key
    // "type", not "ropeScaling".
    untypedScaling["ropeScaling"] = Json::object({{"factor", 2.0}});
    cases.push_back(
        {"scaling without type", untypedScaling, ConfigDecodingError::Kind::keyNotFound, "type"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)c.json.get<TextDecoderConfig>();
            // Reached only if decoding succeeded. ADD_FAILURE records the failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "decoded";
        } catch (const ConfigDecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.key(), c.key);
            // The message has to contain the key as well, so that the text alone tells a reader
            // which one failed.
            EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos);
        }
    }

    // The same strictness holds for the audio encoder and for top-level keys of the whole config.
    Json encoder = AudioEncoderConfig::small;
    encoder.erase("projectorHiddenAct");
    EXPECT_THROW((void)encoder.get<AudioEncoderConfig>(), ConfigDecodingError);
    Json whole = Qwen3ASRConfig::small;
    whole.erase("classifyNum");
    EXPECT_THROW((void)decodeQwen3ASRConfig(whole), ConfigDecodingError);
}

TEST(Qwen3ASRConfig, NullOrMissingScalingAndUnknownKeysAreAccepted) {
    Json decoder = TextDecoderConfig::small;
    // A null scaling and an absent one must decode to the same config, and the unknown array
    // beside it is ignored.
    decoder["ropeScaling"] = nullptr;
    decoder["somethingNew"] = Json::array({1, 2});
    EXPECT_EQ(decoder.get<TextDecoderConfig>(), TextDecoderConfig::small);
    decoder.erase("ropeScaling");
    EXPECT_EQ(decoder.get<TextDecoderConfig>(), TextDecoderConfig::small);
    // A null factor and a missing original length both end up as nullopt; type alone is required.
    const Json scaling = Json::parse(R"({"type": "yarn", "factor": null, "extra": true})");
    EXPECT_EQ(scaling.get<RopeScaling>(), (RopeScaling{"yarn", std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace Qwen3ASR
