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

// Fails with DownloadError::notEnoughSpace when the folder's file system
// has fewer than neededBytes free; a file system that cannot tell passes.
void requireFreeSpace(const std::filesystem::path& folder, std::int64_t neededBytes,
                      const DownloadContext& context);

// Files one after another, once the free space for all that is missing was
// checked; a disk that fills all the same ends it with notEnoughSpace and
// the half-written file removed; reports (fraction, completed, total, path) over the
// whole list. revision pins the file requests (a commit when the listing gave
// one). Fails at the first error; files already placed stay.
void downloadManifestFiles(const std::vector<RepoFile>& files, const std::string& modelId,
                           const std::filesystem::path& folder,
                           const ByteProgressHandler& progressHandler,
                           const DownloadContext& context, const std::string& revision = "main");

// Streams the file into the staging folder, then moves it to name inside
// destinationFolder; a body past the listed size, or too slow, is refused
// (TransferPace) and its temporary file removed. Reports the bytes as they
// arrive, over the whole list, at the pace of a ranged file's.
void downloadWhole(const RepoFile& file, const std::string& modelId,
                   const ConfinedFolder& destinationFolder, const std::string& name,
                   const ConfinedFolder& modelFolder, std::int64_t completedBeforeFile,
                   std::int64_t totalBytes, const ByteProgressHandler& progressHandler,
                   const DownloadContext& context, const std::string& revision = "main");

// Deletes the file and fails when its size or digest differs from the
// listing, or when its digest cannot be computed.
void verifyDownloaded(const RepoFile& file, const ConfinedFolder& folder, const std::string& name,
                      const std::string& modelId);

}  // namespace AudioCommon::HuggingFaceDownloader
