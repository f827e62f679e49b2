/*
 * Turns an artifact folder's "config.json" into a configuration that matches the exported graphs,
 * and builds the error type the diarizer's backends throw. load finds the file, decode parses it
 * and looks each field up under a camelCase key, and validate compares the result with the
 * accepted values. An absent file or a refused value raises the family's own error, while
 * malformed JSON, missing keys and wrong types leave as the JSON library's exceptions. decode does
 * not validate, so a caller that bypasses load has to call validate itself.
 */
#include "ZadidiRIR/Nemotron3Artifact.h"

#include "Files/Files.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <map>
#include <system_error>

namespace ZadidiRIR {

namespace {

const char* prefixOf(Nemotron3DiarizationError::Kind kind) {
    switch (kind) {
        case Nemotron3DiarizationError::Kind::missingArtifact:
            return "Nemotron 3 local artifact is missing: ";
        case Nemotron3DiarizationError::Kind::invalidConfiguration:
            return "Invalid Nemotron 3 artifact configuration: ";
        case Nemotron3DiarizationError::Kind::incompatibleWeights:
            return "Incompatible Nemotron 3 weights: ";
        // Breaks to the return after the switch, which also gives the function a result on every
        // path.
        case Nemotron3DiarizationError::Kind::runtime:
            break;
    }
    return "Nemotron 3 inference failed: ";
}

// snake_case to camelCase: an underscore followed by a letter becomes that
// letter in upper case.
std::string camelCase(const std::string& key) {
    // "spkcache_update_period" gives "spkcacheUpdatePeriod", and a key already in camelCase passes
    // through unchanged, which is why both spellings match. An underscore before a digit, before
    // another underscore or at the end of the key is kept.
    std::string out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // The cast to unsigned char matters: isalpha and toupper are undefined for negative values
        // other than EOF, which a plain char can hold for non-ASCII bytes. The 0 stands for "no
        // next character" and is not a letter.
        const auto next = i + 1 < key.size() ? static_cast<unsigned char>(key[i + 1]) : 0;
        if (key[i] == '_' && std::isalpha(next)) {
            out.push_back(static_cast<char>(std::toupper(next)));
            ++i;
        } else {
            out.push_back(key[i]);
        }
    }
    return out;
}

using Fields = std::map<std::string, const nlohmann::json*>;

// Maps each key's camelCase form to its value. The pointers refer into `object`, which therefore
// has to outlive the map; decode keeps its parsed root alive for that reason.
Fields fieldsOf(const nlohmann::json& object) {
    if (!object.is_object()) {
        throw nlohmann::json::type_error::create(302, "type must be an object", &object);
    }
    Fields fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // emplace refuses a key that is already there, so "n_mels" beside "nMels" is an error
        // rather than a silent choice between two values.
        if (!fields.emplace(camelCase(it.key()), &it.value()).second) {
            throw nlohmann::json::other_error::create(
                501, "key '" + it.key() + "' repeats another spelling of the same key", &object);
        }
    }
    return fields;
}

// A null value counts as present here and is then refused by the type check of whoever reads it.
const nlohmann::json& required(const Fields& fields, const std::string& name) {
    auto found = fields.find(name);
    if (found == fields.end()) {
        throw nlohmann::json::out_of_range::create(403, "key '" + name + "' not found", nullptr);
    }
    return *found->second;
}

std::string artifactText(const nlohmann::json& value, const std::string& name) {
    if (!value.is_string()) {
        throw nlohmann::json::type_error::create(302, "type must be a string for '" + name + "'",
                                                 &value);
    }
    return value.get<std::string>();
}

// A number written with a fraction or exponent, such as 16000.0, is parsed as floating point and
// refused, even when its value is whole.
std::int64_t artifactInteger(const nlohmann::json& value, const std::string& name) {
    if (!value.is_number_integer()) {
        throw nlohmann::json::type_error::create(302, "type must be an integer for '" + name + "'",
                                                 &value);
    }
    return value.get<std::int64_t>();
}

// An absent key and an explicit null mean the same: no value, returned as nullptr.
const nlohmann::json* optional(const Fields& fields, const std::string& name) {
    auto found = fields.find(name);
    if (found == fields.end() || found->second->is_null()) return nullptr;
    return found->second;
}

}  // namespace

// The base class is initialised before the members, so the prefixed text is built from `message`
// before it is moved into message_. what() thus carries the prefix while message() gives the bare
// text.
Nemotron3DiarizationError::Nemotron3DiarizationError(Kind kind, std::string message)
    : platform::Error(prefixOf(kind) + message), kind_(kind), message_(std::move(message)) {}

Nemotron3DiarizationError Nemotron3DiarizationError::missingArtifact(
    const std::filesystem::path& path) {
    return Nemotron3DiarizationError(Kind::missingArtifact, path.string());
}

Nemotron3DiarizationError Nemotron3DiarizationError::invalidConfiguration(std::string message) {
    return Nemotron3DiarizationError(Kind::invalidConfiguration, std::move(message));
}

Nemotron3DiarizationError Nemotron3DiarizationError::incompatibleWeights(std::string message) {
    return Nemotron3DiarizationError(Kind::incompatibleWeights, std::move(message));
}

Nemotron3DiarizationError Nemotron3DiarizationError::runtime(std::string message) {
    return Nemotron3DiarizationError(Kind::runtime, std::move(message));
}

Nemotron3ArtifactConfiguration Nemotron3ArtifactConfiguration::decode(std::string_view json) {
    const nlohmann::json root = nlohmann::json::parse(json);
    const Fields fields = fieldsOf(root);
    // Lookups use the camelCase name because that is how fieldsOf stores the keys, whatever
    // spelling the file has.
    auto string = [&](const char* name) { return artifactText(required(fields, name), name); };
    auto number = [&](const char* name) { return artifactInteger(required(fields, name), name); };
    Nemotron3ArtifactConfiguration c;
    c.modelType = string("modelType");
    c.sourceModel = string("sourceModel");
    c.sourceRevision = string("sourceRevision");
    c.dtype = string("dtype");
    c.sampleRate = number("sampleRate");
    c.nMels = number("nMels");
    c.dModel = number("dModel");
    c.tfModel = number("tfModel");
    c.numLayers = number("numLayers");
    c.numHeads = number("numHeads");
    c.numSpeakers = number("numSpeakers");
    c.subsamplingFactor = number("subsamplingFactor");
    c.upsampleFactor = number("upsampleFactor");
    c.spkcacheLen = number("spkcacheLen");
    c.fifoLen = number("fifoLen");
    c.chunkLen = number("chunkLen");
    c.rightContext = number("rightContext");
    c.spkcacheUpdatePeriod = number("spkcacheUpdatePeriod");
    // The object itself is required, but each of its three entries may be missing or null and then
    // stays an empty optional. An entry of the wrong type still throws.
    const Fields quantization = fieldsOf(required(fields, "quantization"));
    if (const auto* v = optional(quantization, "groupSize")) {
        c.quantization.groupSize = artifactInteger(*v, "group_size");
    }
    if (const auto* v = optional(quantization, "bits"))
        c.quantization.bits = artifactInteger(*v, "bits");
    if (const auto* v = optional(quantization, "mode"))
        c.quantization.mode = artifactText(*v, "mode");
    return c;
}

Nemotron3ArtifactConfiguration Nemotron3ArtifactConfiguration::load(
    const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "config.json";
    std::error_code error;
    // With an error code, exists does not throw: a path that cannot be queried is reported as
    // missing too.
    if (!std::filesystem::exists(file, error)) {
        throw Nemotron3DiarizationError::missingArtifact(file);
    }
    Nemotron3ArtifactConfiguration configuration = decode(platform::files::readFile(file));
    configuration.validate();
    return configuration;
}

void Nemotron3ArtifactConfiguration::validate() const {
    if (modelType != "nemotron3_diarization" || sourceModel != "nvidia/Nemotron-3-Diarization" ||
        sourceRevision != "a435e9867d79e789e90053f9b6d6834053af564a") {
        throw Nemotron3DiarizationError::invalidConfiguration(
            "bundle must use the pinned final Nemotron 3 checkpoint");
    }
    if (dtype != "int8") {
        throw Nemotron3DiarizationError::invalidConfiguration("only the INT8 export is supported");
    }
    // Compared with `accepted` by position, so a field added here needs its value at the same
    // place there. The numbers tie in with the fixed graph sizes: chunkLen 340 + rightContext 40 =
    // 380 encoder frames, and spkcacheLen 264 + fifoLen 40 + 380 = 684 packed frames.
    const std::int64_t values[] = {sampleRate,     nMels,
                                   dModel,         tfModel,
                                   numLayers,      numHeads,
                                   numSpeakers,    subsamplingFactor,
                                   upsampleFactor, spkcacheLen,
                                   fifoLen,        chunkLen,
                                   rightContext,   spkcacheUpdatePeriod};
    const std::int64_t accepted[] = {16000, 128, 512, 192, 31, 8, 8, 8, 8, 264, 40, 340, 40, 300};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (values[i] != accepted[i]) {
            throw Nemotron3DiarizationError::invalidConfiguration(
                "artifact geometry does not match the supported offline graph");
        }
    }
}

}  // namespace ZadidiRIR
