/*
 * Turns a bundle's config.json into a checked manifest and maps its file keys to real paths.
 * load() reads the file and hands the text to decode(), which extracts typed values first and then
 * tests them against the one model type, sample rate and PLDA dimension supported. resolvedFile()
 * works later on the stored names and looks at the disk, because a name that reads well may still
 * be a link. Read, parse and content failures all surface as Community1Error::invalidBundle.
 */
#include "ZadidiRIR/Community1BundleManifest.h"

#include "AudioCommon/AudioModelError.h"
#include "Files/Files.h"
#include "ZadidiRIR/Community1Config.h"

#include <nlohmann/json.hpp>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using nlohmann::json;

// The list is built on first use and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& Community1BundleManifest::bundleFiles() {
    static const std::vector<std::string> files{
        "config.json",
        "plda.safetensors",
        "segmentation.mlmodelc/model.safetensors",
        "embedding.mlmodelc/model.safetensors",
    };
    return files;
}

namespace {

// at() throws on a missing key, whereas operator[] on a const object has no defined result for
// one. The returned reference points into the parsed document and lasts no longer than it.
const json& member(const json& object, const char* key) {
    return object.at(key);
}

std::string text(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_string()) {
        throw json::type_error::create(302, std::string("'") + key + "' must be a string", &value);
    }
    return value.get<std::string>();
}

std::int64_t integer(const json& object, const char* key) {
    const json& value = member(object, key);
    // True for signed and unsigned integers but not for floats, so 16000.0 is refused.
    if (!value.is_number_integer()) {
        throw json::type_error::create(302, std::string("'") + key + "' must be an integer",
                                       &value);
    }
    // The parser stores large positive numbers as unsigned, and converting 9223372036854775808
    // (2^63) to int64 would turn it negative.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
        throw json::out_of_range::create(406, std::string("'") + key + "' is too large", &value);
    }
    return value.get<std::int64_t>();
}

const json& object(const json& parent, const char* key) {
    const json& value = member(parent, key);
    if (!value.is_object()) {
        throw json::type_error::create(302, std::string("'") + key + "' must be an object", &value);
    }
    return value;
}

// One plain name: a "/" or a "." or ".." component could leave the bundle.
void requirePlainName(const std::string& name, const char* key) {
    // JSON can carry a NUL through an escape, and system calls would cut the name there, opening a
    // different file from the one checked.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        throw Community1Error::invalidBundle(std::string("config.json key '") + key +
                                             "' must name a file inside the bundle");
    }
}

}  // namespace

Community1BundleManifest Community1BundleManifest::load(const fs::path& bundleDirectory) {
    const fs::path file = bundleDirectory / "config.json";
    std::string text;
    try {
        text = platform::files::readFile(file);
    } catch (const std::exception& error) {
        throw Community1Error::invalidBundle("could not decode " + file.string() + ": " +
                                             AudioCommon::describeError(error));
    }
    // Called outside the try block, so that an error from decode() is not wrapped a second time.
    return decode(text, file);
}

// `file` appears in error messages alone; nothing is read from disk here.
Community1BundleManifest Community1BundleManifest::decode(std::string_view contents,
                                                          const fs::path& file) {
    Community1BundleManifest manifest;
    try {
        // The section references below point into root, so everything kept is copied into the
        // manifest before this block ends.
        const json root = json::parse(contents);
        if (!root.is_object()) {
            throw json::type_error::create(302, "config.json must hold an object", &root);
        }
        manifest.modelType = text(root, "model_type");
        manifest.sampleRate = integer(root, "sample_rate");
        const json& segmentation = object(root, "segmentation");
        manifest.segmentation = {text(segmentation, "model"), text(segmentation, "input_name"),
                                 text(segmentation, "output_name")};
        const json& embedding = object(root, "embedding");
        manifest.embedding = {text(embedding, "model"), text(embedding, "waveform_input_name"),
                              text(embedding, "weights_input_name"),
                              text(embedding, "output_name")};
        const json& plda = object(root, "plda");
        manifest.plda = {integer(plda, "dimension"), text(plda, "weights")};
    } catch (const std::exception& error) {
        throw Community1Error::invalidBundle("could not decode " + file.string() + ": " +
                                             AudioCommon::describeError(error));
    }
    // These checks sit after the try block, so their messages reach the caller without the "could
    // not decode" prefix.
    if (manifest.modelType != "pyannote-community-1-coreml") {
        throw Community1Error::invalidBundle("config.json has model_type '" + manifest.modelType +
                                             "'");
    }
    if (manifest.sampleRate != 16000) {
        throw Community1Error::invalidBundle("expected 16000 Hz, got " +
                                             std::to_string(manifest.sampleRate) + " Hz");
    }
    if (manifest.plda.dimension != 128) {
        throw Community1Error::invalidBundle("expected 128-dimensional PLDA");
    }
    requirePlainName(manifest.segmentation.model, "segmentation.model");
    requirePlainName(manifest.embedding.model, "embedding.model");
    requirePlainName(manifest.plda.weights, "plda.weights");
    return manifest;
}

// Accepts the three dotted keys that decode() also uses in its messages; any other key is an
// error, not an empty path.
fs::path Community1BundleManifest::resolvedFile(const fs::path& bundleDirectory,
                                                std::string_view key) const {
    std::string name;
    if (key == "segmentation.model") {
        name = segmentation.model;
    } else if (key == "embedding.model") {
        name = embedding.model;
    } else if (key == "plda.weights") {
        name = plda.weights;
    } else {
        throw Community1Error::invalidBundle("config.json has no file key '" + std::string(key) +
                                             "'");
    }
    // Repeated here so that the join below does not depend on decode() having checked the name.
    requirePlainName(name, std::string(key).c_str());
    std::error_code error;
    // Both sides are resolved, so a bundle directory that is itself reached through a link still
    // matches. A file that does not exist yet is no error at this point.
    const fs::path root = fs::weakly_canonical(bundleDirectory, error);
    const fs::path target =
        error ? fs::path() : fs::weakly_canonical(bundleDirectory / name, error);
    // A link planted in the bundle must not lead the reader elsewhere.
    if (error || target.parent_path() != root) {
        // A file linked to another directory resolves to a different parent and ends here, as does
        // any resolution error.
        throw Community1Error::invalidBundle("config.json key '" + std::string(key) +
                                             "' leads outside the bundle");
    }
    // Returns the resolved path, so the caller opens the target that was checked and not the link.
    return target;
}

}  // namespace ZadidiRIR
