/*
 * Turns a conversion's record into JSON and back, and uses it to judge whether a converted folder
 * is complete. Decoding checks each field through the small helpers below, which report faults as
 * ConversionManifestError. readConversionManifest() turns that error into "no manifest", so
 * isCompleteConversion() treats a damaged record like an absent one. The latter then compares the
 * listed files with what is on disk.
 */
#include "AudioCommon/ConversionManifest.h"

#include "Files/Files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

namespace AudioCommon {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// A manifest is a few kilobytes; anything far larger is not one.
constexpr std::size_t maxManifestBytes = 1 << 20;

// Upper-case digits are refused, so equal hashes are always equal strings.
bool isHexDigest(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Relative, without "." or ".." parts: the path stays inside its folder.
bool isConfinedPath(const std::string& text) {
    // Appending an absolute path to a folder with "/" would discard the folder, so a leading slash
    // is refused.
    if (text.empty() || text.front() == '/') return false;
    for (const auto& part : fs::path(text)) {
        // An empty part comes from a trailing slash, as in "a/", which names no file.
        if (part == "." || part == ".." || part.empty()) return false;
    }
    return true;
}

// A key whose value is null counts as present. The reference points into the object, which must
// outlive it.
const Json& member(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) throw ConversionManifestError(std::string("no \"") + key + "\"");
    return *found;
}

std::string text(const Json& object, const char* key) {
    const Json& value = member(object, key);
    // Checked first because get() would throw the JSON library's own exception, which
    // readConversionManifest() does not catch.
    if (!value.is_string()) throw ConversionManifestError(std::string(key) + " is not text");
    return value.get<std::string>();
}

std::int64_t count(const Json& object, const char* key) {
    const Json& value = member(object, key);
    // A number written as 3.0 is a float to the parser and is refused. Unsigned values too large
    // for 64 signed bits turn negative in the conversion and are refused too.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
        throw ConversionManifestError(std::string(key) + " is not a count");
    return value.get<std::int64_t>();
}

std::string confined(const Json& object) {
    std::string path = text(object, "path");
    if (!isConfinedPath(path)) throw ConversionManifestError("path " + path + " leaves its folder");
    return path;
}

}  // namespace

ConversionManifestError::ConversionManifestError(const std::string& detail)
    : platform::Error("conversion manifest: " + detail,
                      "The converted model\u2019s record is damaged.") {}

std::string encode(const ConversionManifest& manifest) {
    Json json = Json::object();
    json["source"] = manifest.sourceRepository;
    // An absent revision is written as null instead of being left out, since decoding requires the
    // key.
    json["revision"] = manifest.revision ? Json(*manifest.revision) : Json(nullptr);
    Json sources = Json::array();
    for (const auto& file : manifest.sourceFiles)
        sources.push_back({{"path", file.path}, {"size", file.size}, {"sha256", file.sha256}});
    json["sourceFiles"] = std::move(sources);
    json["converterVersion"] = manifest.converterVersion;
    json["bits"] = manifest.bits;
    Json files = Json::array();
    for (const auto& file : manifest.files)
        files.push_back({{"path", file.path}, {"size", file.size}});
    json["files"] = std::move(files);
    return json.dump(2) + "\n";
}

ConversionManifest decodeConversionManifest(std::string_view bytes) {
    // With exceptions off, malformed text yields a discarded value, which the next check turns
    // into this module's error.
    const Json json = Json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw ConversionManifestError("not a JSON object");
    ConversionManifest manifest;
    manifest.sourceRepository = text(json, "source");
    const Json& revision = member(json, "revision");
    if (revision.is_string())
        manifest.revision = revision.get<std::string>();
    else if (!revision.is_null())
        throw ConversionManifestError("revision is not text");
    const Json& sources = member(json, "sourceFiles");
    const Json& files = member(json, "files");
    if (!sources.is_array() || !files.is_array())
        throw ConversionManifestError("file lists are not lists");
    // One bad entry rejects the whole manifest. Unknown extra keys are ignored, and an empty list
    // passes here.
    for (const Json& entry : sources) {
        if (!entry.is_object()) throw ConversionManifestError("a source file is not an object");
        ConversionManifest::SourceFile file{confined(entry), count(entry, "size"),
                                            text(entry, "sha256")};
        if (!isHexDigest(file.sha256))
            throw ConversionManifestError("the hash of " + file.path + " is not SHA-256");
        manifest.sourceFiles.push_back(std::move(file));
    }
    manifest.converterVersion = static_cast<int>(count(json, "converterVersion"));
    manifest.bits = static_cast<int>(count(json, "bits"));
    for (const Json& entry : files) {
        if (!entry.is_object()) throw ConversionManifestError("a file is not an object");
        manifest.files.push_back({confined(entry), count(entry, "size")});
    }
    return manifest;
}

std::optional<ConversionManifest> readConversionManifest(const fs::path& folder) {
    std::error_code error;
    const fs::path path = folder / ConversionManifest::fileName;
    // symlink_status looks at the entry itself, so a link is refused even when it leads to a
    // regular file. A failed lookup also yields a type that is not regular, so the error code
    // needs no separate test.
    if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
    const auto bytes = platform::files::readRegularFile(path, maxManifestBytes);
    if (!bytes) return std::nullopt;
    try {
        return decodeConversionManifest(*bytes);
    } catch (const ConversionManifestError&) {
        return std::nullopt;
    }
}

void writeConversionManifest(const fs::path& folder, const ConversionManifest& manifest) {
    platform::files::writeAtomically(folder / ConversionManifest::fileName, encode(manifest),
                                     {0644, {}});
}

// A manifest from a newer converter is accepted: with 2 required, 3 passes and 1 does not. An
// empty file list fails, since all_of over nothing would be true. Only presence, type and size are
// compared, so a file altered without changing its length still passes; no content is read or
// hashed.
bool isCompleteConversion(const fs::path& folder, int converterVersion) {
    const auto manifest = readConversionManifest(folder);
    if (!manifest || manifest->converterVersion < converterVersion || manifest->files.empty())
        return false;
    return std::all_of(manifest->files.begin(), manifest->files.end(), [&](const auto& file) {
        std::error_code error;
        const fs::path path = folder / file.path;
        if (!fs::is_regular_file(fs::symlink_status(path, error))) return false;
        const auto size = fs::file_size(path, error);
        // The error is tested first because file_size returns a meaningless value when it fails.
        return !error && static_cast<std::int64_t>(size) == file.size;
    });
}

}  // namespace AudioCommon
