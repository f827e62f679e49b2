#pragma once
// Brings a list of repository files into a model folder: confines each path,
// skips files present at their listed size, fetches small files whole and
// large ones in ranges, and verifies size and SHA-256.

#include "AudioCommon/ConfinedFolder.h"
#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/RepoManifest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace AudioCommon::HuggingFaceDownloader {

// Files one after another; reports (fraction, completed, total, path) over the
// whole list. revision pins the file requests (a commit when the listing gave
// one). Fails at the first error; files already placed stay.
void downloadManifestFiles(const std::vector<RepoFile>& files, const std::string& modelId,
                           const std::filesystem::path& folder,
                           const ByteProgressHandler& progressHandler,
                           const DownloadContext& context, const std::string& revision = "main");

// Streams the file into the staging folder, then moves it to name inside
// destinationFolder.
void downloadWhole(const RepoFile& file, const std::string& modelId,
                   const ConfinedFolder& destinationFolder, const std::string& name,
                   const ConfinedFolder& modelFolder, const DownloadContext& context,
                   const std::string& revision = "main");

// Deletes the file and fails when its size or digest differs from the
// listing, or when its digest cannot be computed.
void verifyDownloaded(const RepoFile& file, const ConfinedFolder& folder, const std::string& name,
                      const std::string& modelId);

}  // namespace AudioCommon::HuggingFaceDownloader
