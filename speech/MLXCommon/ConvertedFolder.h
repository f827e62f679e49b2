#pragma once
// The two ends of a checkpoint conversion that do not depend on the network:
// the publisher's files checked (sizes, hashes) before anything is written,
// and the converted model built in a hidden folder beside its place, every
// file synced, the manifest written last, then renamed into place whole. A
// conversion that fails or is cancelled leaves nothing behind, and an older
// model in that place stays until the new one is complete.

#include "AudioCommon/CheckpointConversion.h"
#include "AudioCommon/ConversionManifest.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace MLXCommon {

// Each file (links followed) read through SHA-256, its size and the expected
// hash checked; `advanced` hears the bytes read. Throws ConversionError
// (missingFile, wrongSize, wrongHash) and platform::CancellationError.
std::vector<AudioCommon::ConversionManifest::SourceFile> checkSourceFiles(
    const std::filesystem::path& folder,
    const std::vector<AudioCommon::CheckpointConversion::SourceFile>& files,
    const std::function<void(std::uint64_t bytes)>& advanced, const std::stop_token& stop);

// The bytes of the request's source files that exist, for progress.
std::uint64_t sourceBytes(const AudioCommon::CheckpointConversion& request);

// The manifest of a conversion of `request`: its source and revision, the
// source files checked (checkSourceFiles), the converter's version and
// width. Throws what checkSourceFiles throws.
AudioCommon::ConversionManifest checkedManifest(
    const AudioCommon::CheckpointConversion& request, int converterVersion, int bits,
    const std::function<void(std::uint64_t bytes)>& advanced, const std::stop_token& stop);

class ConvertedFolder {
  public:
    // Makes the hidden folder beside `target`. Throws ConversionError.
    explicit ConvertedFolder(std::filesystem::path target);
    // Removes the hidden folder unless committed.
    ~ConvertedFolder();
    ConvertedFolder(const ConvertedFolder&) = delete;
    ConvertedFolder& operator=(const ConvertedFolder&) = delete;

    // Where the files are written before the folder is committed.
    const std::filesystem::path& path() const { return path_; }
    // A copy of a file, synced.
    void copyIn(const std::filesystem::path& source, const std::string& name);
    void write(const std::string& name, std::string_view bytes);
    // Syncs a file made in the folder by other means.
    void sync(const std::string& name);
    // Lists every file written, writes the manifest, syncs the folder and
    // renames it into the target's place. Throws ConversionError.
    void commit(AudioCommon::ConversionManifest manifest);

  private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    std::vector<std::string> names_;
    bool committed_ = false;
};

}  // namespace MLXCommon
