#pragma once
// The size presets of the recognizer's and the aligner's networks, and the
// JSON form of the records that have one (keys as the fields are named,
// written in field order).

#include "Error/Error.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace Qwen3ASR {

// A JSON record that could not be read: the key it lacked or held with the
// wrong type.
class ConfigDecodingError : public platform::Error {
  public:
    enum class Kind { keyNotFound, typeMismatch };
    ConfigDecodingError(Kind kind, std::string key, const std::string& record);
    Kind kind() const { return kind_; }
    const std::string& key() const { return key_; }

  private:
    Kind kind_;
    std::string key_;
};

// The geometry of the audio encoder; no JSON form.
struct Qwen3AudioEncoderConfig {
    std::int64_t dModel = 896;
    std::int64_t encoderAttentionHeads = 14;
    std::int64_t encoderFFNDim = 3584;
    std::int64_t encoderLayers = 18;
    std::int64_t numMelBins = 128;
    std::int64_t maxSourcePositions = 1500;
    std::int64_t outputDim = 1024;
    std::int64_t downsampleHiddenSize = 480;
    std::int64_t convChunksize = 500;
    std::int64_t nWindow = 50;
    std::int64_t nWindowInfer = 800;
    float dropout = 0;
    float attentionDropout = 0;
    float activationDropout = 0;
    float layerNormEps = 1e-5f;
    std::int64_t convOutInputDim = 7680;

    static const Qwen3AudioEncoderConfig small;
    static const Qwen3AudioEncoderConfig large;
    static const Qwen3AudioEncoderConfig defaultConfig;  // the same value as small
    static const Qwen3AudioEncoderConfig forcedAligner;

    bool operator==(const Qwen3AudioEncoderConfig&) const = default;
};

struct RopeScaling {
    std::string type;
    std::optional<float> factor;
    std::optional<std::int64_t> originalMaxPositionEmbeddings;

    bool operator==(const RopeScaling&) const = default;
};

struct TextDecoderConfig {
    std::int64_t vocabSize = 151936;
    std::int64_t hiddenSize = 1024;
    std::int64_t numLayers = 28;
    std::int64_t numHeads = 16;
    std::int64_t numKVHeads = 8;
    std::int64_t headDim = 64;
    std::int64_t intermediateSize = 3072;
    std::int64_t maxPositionEmbeddings = 65536;
    float rmsNormEps = 1e-6f;
    float ropeTheta = 1000000.0f;
    std::optional<RopeScaling> ropeScaling;
    bool tieWordEmbeddings = true;
    std::int64_t groupSize = 64;
    std::int64_t bits = 4;

    static const TextDecoderConfig small;
    static const TextDecoderConfig small5bit;
    static const TextDecoderConfig small8bit;
    static const TextDecoderConfig large;
    static const TextDecoderConfig large5bit;
    static const TextDecoderConfig large8bit;

    bool operator==(const TextDecoderConfig&) const = default;
};

// A descriptive record of the encoder; no network is built from it.
struct AudioEncoderConfig {
    std::int64_t inputDim = 128;
    std::int64_t hiddenDim = 1024;
    std::int64_t numLayers = 18;
    std::int64_t numHeads = 16;
    std::int64_t kernelSize = 3;
    std::int64_t headDim = 64;
    std::int64_t ffnDim = 4096;
    std::int64_t maxSourcePositions = 1500;
    float layerNormEps = 1e-5f;
    float attentionDropout = 0;
    float dropoutRate = 0;
    float layerdrop = 0;
    std::int64_t numMelBins = 128;
    std::string projectorHiddenAct = "silu";

    static const AudioEncoderConfig small;
    static const AudioEncoderConfig large;

    bool operator==(const AudioEncoderConfig&) const = default;
};

struct Qwen3ASRConfig {
    Qwen3ASRConfig(AudioEncoderConfig audioEncoder, TextDecoderConfig textDecoder)
        : audioEncoder(std::move(audioEncoder)), textDecoder(std::move(textDecoder)) {}

    AudioEncoderConfig audioEncoder;
    TextDecoderConfig textDecoder;
    // Only stored: prompts use the token constants.
    std::int64_t audioTokenIndex = 151646;
    std::int64_t eosTokenId = 151645;
    std::int64_t padTokenId = 151643;
    std::int64_t classifyNum = 5000;
    float timestampSegmentTime = 0.08f;

    static const Qwen3ASRConfig small;
    static const Qwen3ASRConfig large;

    bool operator==(const Qwen3ASRConfig&) const = default;
};

// Reading throws ConfigDecodingError; unknown keys are ignored.
void to_json(nlohmann::ordered_json& json, const RopeScaling& value);
void from_json(const nlohmann::ordered_json& json, RopeScaling& value);
void to_json(nlohmann::ordered_json& json, const TextDecoderConfig& value);
void from_json(const nlohmann::ordered_json& json, TextDecoderConfig& value);
void to_json(nlohmann::ordered_json& json, const AudioEncoderConfig& value);
void from_json(const nlohmann::ordered_json& json, AudioEncoderConfig& value);
void to_json(nlohmann::ordered_json& json, const Qwen3ASRConfig& value);
Qwen3ASRConfig decodeQwen3ASRConfig(const nlohmann::ordered_json& json);

}  // namespace Qwen3ASR
