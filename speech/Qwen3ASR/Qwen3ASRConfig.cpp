/*
 * Defines the size presets and converts the configuration records to and from JSON. Writing goes
 * through to_json overloads, which the JSON library also finds for nested records. Reading goes
 * through a Reader made for each record, which checks presence and type and throws
 * ConfigDecodingError with the key and record name. Decoders fill a local result and hand it over
 * only at the end, so a failed read leaves the caller's value as it was.
 */
#include "Qwen3ASR/Qwen3ASRConfig.h"

#include <nlohmann/json.hpp>

namespace Qwen3ASR {

using Json = nlohmann::ordered_json;

namespace {

std::string describe(ConfigDecodingError::Kind kind, const std::string& key,
                     const std::string& record) {
    if (kind == ConfigDecodingError::Kind::keyNotFound) {
        return record + ": key \"" + key + "\" not found";
    }
    return record + ": key \"" + key + "\" holds a value of the wrong type";
}

// Reads the fields of one record, naming it in every failure.
class Reader {
  public:
    // An empty key in the error means that the record itself is not an object, rather than one of
    // its fields being wrong.
    Reader(const Json& json, std::string record) : json_(json), record_(std::move(record)) {
        if (!json_.is_object()) {
            throw ConfigDecodingError(ConfigDecodingError::Kind::typeMismatch, "", record_);
        }
    }

    // A key holding null counts as found here, so the typed readers below report it as a wrong
    // type, not as missing. The reference points into the JSON passed to the constructor.
    const Json& required(const char* key) const {
        auto found = json_.find(key);
        if (found == json_.end()) {
            throw ConfigDecodingError(ConfigDecodingError::Kind::keyNotFound, key, record_);
        }
        return *found;
    }
    // Missing and null both read as absent.
    const Json* optional(const char* key) const {
        auto found = json_.find(key);
        if (found == json_.end() || found->is_null()) return nullptr;
        return &*found;
    }

    std::int64_t integer(const char* key) const { return integerValue(required(key), key); }
    float real(const char* key) const { return realValue(required(key), key); }
    bool boolean(const char* key) const {
        const Json& value = required(key);
        if (!value.is_boolean()) mismatch(key);
        return value.get<bool>();
    }
    std::string text(const char* key) const {
        const Json& value = required(key);
        if (!value.is_string()) mismatch(key);
        return value.get<std::string>();
    }
    const Json& object(const char* key) const {
        const Json& value = required(key);
        if (!value.is_object()) mismatch(key);
        return value;
    }

    // Takes integer literals only: 2.0 is a type mismatch even though its value is whole.
    std::int64_t integerValue(const Json& value, const char* key) const {
        if (value.is_number_integer()) {
            // The library keeps large positive integers as unsigned. 9223372036854775808, one past
            // the signed maximum, would turn negative in the conversion below, so it is refused.
            if (value.is_number_unsigned() &&
                value.get<std::uint64_t>() >
                    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                mismatch(key);
            }
            return value.get<std::int64_t>();
        }
        // mismatch never returns, which is why no return statement follows.
        mismatch(key);
    }
    // Integers are accepted as well, so a factor written as 2 reads as 2.0.
    float realValue(const Json& value, const char* key) const {
        if (!value.is_number()) mismatch(key);
        return value.get<float>();
    }

    [[noreturn]] void mismatch(const char* key) const {
        throw ConfigDecodingError(ConfigDecodingError::Kind::typeMismatch, key, record_);
    }

  private:
    // A reference, not a copy: the JSON must outlive the Reader and whatever required, optional
    // and object return from it.
    const Json& json_;
    std::string record_;
};

// Fields not set here keep the struct's defaults, among them 28 layers, 16 heads and a group size
// of 64.
TextDecoderConfig decoderPreset(std::int64_t hidden, std::int64_t intermediate, std::int64_t bits) {
    TextDecoderConfig config;
    config.hiddenSize = hidden;
    // Replaces the struct's default of 64 and is not hiddenSize / numHeads: the small preset has
    // 1024 / 16 = 64 but still uses 128.
    config.headDim = 128;
    config.intermediateSize = intermediate;
    config.bits = bits;
    return config;
}

// headDim stays at its default of 64, which fits both presets: 768 / 12 and 1024 / 16. New sizes
// with another ratio would have to set it.
AudioEncoderConfig encoderPreset(std::int64_t hidden, std::int64_t layers, std::int64_t heads,
                                 std::int64_t ffn) {
    AudioEncoderConfig config;
    config.hiddenDim = hidden;
    config.numLayers = layers;
    config.numHeads = heads;
    config.ffnDim = ffn;
    return config;
}

// The large recognizer and the forced aligner share this geometry and differ only in the width of
// the output.
Qwen3AudioEncoderConfig largeEncoder(std::int64_t outputDim) {
    Qwen3AudioEncoderConfig config;
    config.dModel = 1024;
    config.encoderAttentionHeads = 16;
    config.encoderFFNDim = 4096;
    config.encoderLayers = 24;
    config.outputDim = outputDim;
    return config;
}

}  // namespace

// The base class is initialized before the members, so describe reads key before it is moved into
// key_.
ConfigDecodingError::ConfigDecodingError(Kind kind, std::string key, const std::string& record)
    : platform::Error(describe(kind, key, record)), kind_(kind), key_(std::move(key)) {}

const Qwen3AudioEncoderConfig Qwen3AudioEncoderConfig::small{};
const Qwen3AudioEncoderConfig Qwen3AudioEncoderConfig::defaultConfig{};
const Qwen3AudioEncoderConfig Qwen3AudioEncoderConfig::large = largeEncoder(2048);
const Qwen3AudioEncoderConfig Qwen3AudioEncoderConfig::forcedAligner = largeEncoder(1024);

const TextDecoderConfig TextDecoderConfig::small = decoderPreset(1024, 3072, 4);
const TextDecoderConfig TextDecoderConfig::small5bit = decoderPreset(1024, 3072, 5);
const TextDecoderConfig TextDecoderConfig::small8bit = decoderPreset(1024, 3072, 8);
const TextDecoderConfig TextDecoderConfig::large = decoderPreset(2048, 6144, 4);
const TextDecoderConfig TextDecoderConfig::large5bit = decoderPreset(2048, 6144, 5);
const TextDecoderConfig TextDecoderConfig::large8bit = decoderPreset(2048, 6144, 8);

const AudioEncoderConfig AudioEncoderConfig::small = encoderPreset(768, 12, 12, 3072);
const AudioEncoderConfig AudioEncoderConfig::large = encoderPreset(1024, 24, 16, 4096);

// These copy the presets above. Constants of one source file are initialized in the order of their
// definitions, so moving these two higher would copy records not yet built.
const Qwen3ASRConfig Qwen3ASRConfig::small{AudioEncoderConfig::small, TextDecoderConfig::small};
const Qwen3ASRConfig Qwen3ASRConfig::large{AudioEncoderConfig::large, TextDecoderConfig::large};

void to_json(Json& json, const RopeScaling& value) {
    json = Json::object();
    json["type"] = value.type;
    // Absent optionals are left out rather than written as null; the reader would take either as
    // absent.
    if (value.factor) json["factor"] = *value.factor;
    if (value.originalMaxPositionEmbeddings) {
        json["original_max_position_embeddings"] = *value.originalMaxPositionEmbeddings;
    }
}

void from_json(const Json& json, RopeScaling& value) {
    // Only "type" is required here; the other two fields may be missing or null, but a present
    // value of the wrong type still throws.
    Reader read(json, "RopeScaling");
    RopeScaling result;
    result.type = read.text("type");
    if (const Json* factor = read.optional("factor")) {
        result.factor = read.realValue(*factor, "factor");
    }
    if (const Json* original = read.optional("original_max_position_embeddings")) {
        result.originalMaxPositionEmbeddings =
            read.integerValue(*original, "original_max_position_embeddings");
    }
    value = std::move(result);
}

void to_json(Json& json, const TextDecoderConfig& value) {
    json = Json::object();
    json["vocabSize"] = value.vocabSize;
    json["hiddenSize"] = value.hiddenSize;
    json["numLayers"] = value.numLayers;
    json["numHeads"] = value.numHeads;
    json["numKVHeads"] = value.numKVHeads;
    json["headDim"] = value.headDim;
    json["intermediateSize"] = value.intermediateSize;
    json["maxPositionEmbeddings"] = value.maxPositionEmbeddings;
    // The float is widened to the library's double, so text output may show more digits than
    // 1e-06; narrowing on reading gives the same float back.
    json["rmsNormEps"] = value.rmsNormEps;
    json["ropeTheta"] = value.ropeTheta;
    if (value.ropeScaling) json["ropeScaling"] = *value.ropeScaling;
    json["tieWordEmbeddings"] = value.tieWordEmbeddings;
    json["groupSize"] = value.groupSize;
    json["bits"] = value.bits;
}

// The defaults in the struct do not stand in for missing keys: each field but ropeScaling must be
// present, or reading throws.
void from_json(const Json& json, TextDecoderConfig& value) {
    Reader read(json, "TextDecoderConfig");
    TextDecoderConfig result;
    result.vocabSize = read.integer("vocabSize");
    result.hiddenSize = read.integer("hiddenSize");
    result.numLayers = read.integer("numLayers");
    result.numHeads = read.integer("numHeads");
    result.numKVHeads = read.integer("numKVHeads");
    result.headDim = read.integer("headDim");
    result.intermediateSize = read.integer("intermediateSize");
    result.maxPositionEmbeddings = read.integer("maxPositionEmbeddings");
    result.rmsNormEps = read.real("rmsNormEps");
    result.ropeTheta = read.real("ropeTheta");
    if (const Json* scaling = read.optional("ropeScaling")) {
        // Calls the from_json above, so a fault inside the scaling is reported under the record
        // name "RopeScaling", not "TextDecoderConfig".
        result.ropeScaling = scaling->get<RopeScaling>();
    }
    result.tieWordEmbeddings = read.boolean("tieWordEmbeddings");
    result.groupSize = read.integer("groupSize");
    result.bits = read.integer("bits");
    value = std::move(result);
}

// The ordered JSON type keeps keys in insertion order, so the order of these assignments is the
// order of the output.
void to_json(Json& json, const AudioEncoderConfig& value) {
    json = Json::object();
    json["inputDim"] = value.inputDim;
    json["hiddenDim"] = value.hiddenDim;
    json["numLayers"] = value.numLayers;
    json["numHeads"] = value.numHeads;
    json["kernelSize"] = value.kernelSize;
    json["headDim"] = value.headDim;
    json["ffnDim"] = value.ffnDim;
    json["maxSourcePositions"] = value.maxSourcePositions;
    json["layerNormEps"] = value.layerNormEps;
    json["attentionDropout"] = value.attentionDropout;
    json["dropoutRate"] = value.dropoutRate;
    json["layerdrop"] = value.layerdrop;
    json["numMelBins"] = value.numMelBins;
    json["projectorHiddenAct"] = value.projectorHiddenAct;
}

// No field is optional here. A key added to this reader as required makes JSON written earlier
// without it unreadable.
void from_json(const Json& json, AudioEncoderConfig& value) {
    Reader read(json, "AudioEncoderConfig");
    AudioEncoderConfig result;
    result.inputDim = read.integer("inputDim");
    result.hiddenDim = read.integer("hiddenDim");
    result.numLayers = read.integer("numLayers");
    result.numHeads = read.integer("numHeads");
    result.kernelSize = read.integer("kernelSize");
    result.headDim = read.integer("headDim");
    result.ffnDim = read.integer("ffnDim");
    result.maxSourcePositions = read.integer("maxSourcePositions");
    result.layerNormEps = read.real("layerNormEps");
    result.attentionDropout = read.real("attentionDropout");
    result.dropoutRate = read.real("dropoutRate");
    result.layerdrop = read.real("layerdrop");
    result.numMelBins = read.integer("numMelBins");
    result.projectorHiddenAct = read.text("projectorHiddenAct");
    value = std::move(result);
}

void to_json(Json& json, const Qwen3ASRConfig& value) {
    json = Json::object();
    // The nested records are converted by the to_json overloads above and become objects of their
    // own.
    json["audioEncoder"] = value.audioEncoder;
    json["textDecoder"] = value.textDecoder;
    json["audioTokenIndex"] = value.audioTokenIndex;
    json["eosTokenId"] = value.eosTokenId;
    json["padTokenId"] = value.padTokenId;
    json["classifyNum"] = value.classifyNum;
    json["timestampSegmentTime"] = value.timestampSegmentTime;
}

// A function of its own instead of a from_json overload: Qwen3ASRConfig has no default
// constructor, and the library's usual get<T>() needs one to fill.
Qwen3ASRConfig decodeQwen3ASRConfig(const Json& json) {
    Reader read(json, "Qwen3ASRConfig");
    // object checks the type before the nested decoder runs, so a string under "audioEncoder" is
    // reported with that key instead of the empty key a nested Reader would give. The two
    // arguments may be evaluated in either order, so if both are bad, either may be the one
    // reported.
    Qwen3ASRConfig result(read.object("audioEncoder").get<AudioEncoderConfig>(),
                          read.object("textDecoder").get<TextDecoderConfig>());
    result.audioTokenIndex = read.integer("audioTokenIndex");
    result.eosTokenId = read.integer("eosTokenId");
    result.padTokenId = read.integer("padTokenId");
    result.classifyNum = read.integer("classifyNum");
    result.timestampSegmentTime = read.real("timestampSegmentTime");
    return result;
}

}  // namespace Qwen3ASR
