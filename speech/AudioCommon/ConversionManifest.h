#pragma once
// The record a converted model folder keeps of where it came from: the
// publisher's repository and revision, every source file with its hash, the
// converter's version and the bit width, and the files the conversion wrote
// with their sizes. A folder counts as a converted model only when this file
// reads and every file it names is in place at its size; it is written last,
// so a conversion cut short never passes for a finished one. Free of the
// tensor library, so the app can check a folder without it.

#include "Error/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AudioCommon {

struct ConversionManifest {
    static constexpr std::string_view fileName = "conversion.json";

    struct SourceFile {
        std::string path;  // relative to the source folder
        std::int64_t size = 0;
        std::string sha256;  // 64 lower-case hex characters

        bool operator==(const SourceFile&) const = default;
    };
    struct OutputFile {
        std::string path;  // relative to the converted folder
        std::int64_t size = 0;

        bool operator==(const OutputFile&) const = default;
    };

    std::string sourceRepository;         // "account/repository"
    std::optional<std::string> revision;  // the commit, when the source named one
    std::vector<SourceFile> sourceFiles;
    int converterVersion = 0;
    int bits = 0;  // 0: the decoder kept in its float type
    std::vector<OutputFile> files;

    bool operator==(const ConversionManifest&) const = default;
};

class ConversionManifestError : public platform::Error {
  public:
    explicit ConversionManifestError(const std::string& detail);
};

// JSON with the keys "source", "revision", "sourceFiles", "converterVersion",
// "bits" and "files", in that order. Decoding throws ConversionManifestError
// on anything else.
std::string encode(const ConversionManifest& manifest);
ConversionManifest decodeConversionManifest(std::string_view text);

// The folder's manifest; none when absent, unreadable, a link, or not a
// manifest.
std::optional<ConversionManifest> readConversionManifest(const std::filesystem::path& folder);
// Written atomically into the folder.
void writeConversionManifest(const std::filesystem::path& folder,
                             const ConversionManifest& manifest);

// Whether the folder holds a converted model: its manifest reads, was written
// by at least `converterVersion`, and names only confined relative paths,
// each a regular file (no link) at its recorded size.
bool isCompleteConversion(const std::filesystem::path& folder, int converterVersion);

}  // namespace AudioCommon
