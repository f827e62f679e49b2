#pragma once
// Large files arrive as numbered byte ranges written into a pre-sized staging
// file under the model folder's ".incomplete", with a sidecar recording the
// chunks already on disk, so a later attempt fetches only what is missing.

#include "AudioCommon/ConfinedFolder.h"
#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/RepoManifest.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace AudioCommon {

struct DownloadChunk {
    int index = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;  // inclusive

    std::int64_t length() const { return end - start + 1; }
    bool operator==(const DownloadChunk&) const = default;
};

// One per staging file. The sidecar holds the completed chunk indices, the
// leading bytes held of chunks a transfer cut short, and the commit they were
// fetched at; bytes are listed only after they were synced to storage, and
// the sidecar is replaced atomically and synced.
class ChunkedFileWriter {
  public:
    // Resumes a staging file of exactly totalSize whose sidecar names the same
    // commit; otherwise starts over with a fresh file of that size. Throws
    // DownloadError.
    ChunkedFileWriter(const ConfinedFolder& stagingFolder, std::string stagingName,
                      std::string sidecarName, std::int64_t totalSize, int chunkCount,
                      std::string commit);
    ~ChunkedFileWriter();
    ChunkedFileWriter(const ChunkedFileWriter&) = delete;
    ChunkedFileWriter& operator=(const ChunkedFileWriter&) = delete;

    bool resumedExistingFile() const { return resumedExistingFile_; }
    std::set<int> completed() const;
    // Chunk index → bytes from the chunk's start already on disk, for chunks
    // not completed; what the sidecar lists is not checked against lengths.
    std::map<int, std::int64_t> partial() const;

    // Writes one chunk's bytes at their offset, syncs them and records the
    // chunk. Throws DownloadError after close(), FileError when the write or
    // sync fails (nothing is recorded then).
    void write(std::span<const std::uint8_t> bytes, std::int64_t offset, int chunkIndex);
    // Writes the bytes a cut transfer of the chunk got at their offset, syncs
    // them and records heldBytes as what of the chunk is on disk. Throws as
    // write does.
    void keepPartial(std::span<const std::uint8_t> bytes, std::int64_t offset, int chunkIndex,
                     std::int64_t heldBytes);
    // Syncs and closes the file; idempotent.
    void close();

    // The sidecar's text for a set of chunks (and the held starts of others)
    // at a commit.
    static std::string sidecarText(const std::set<int>& chunks, const std::string& commit,
                                   const std::map<int, std::int64_t>& partial = {});

  private:
    void writeAtLocked(std::span<const std::uint8_t> bytes, std::int64_t offset);
    void recordLocked();
    void closeLocked();

    bool resumedExistingFile_ = false;
    mutable std::mutex mutex_;
    ConfinedFolder folder_;
    std::string stagingName_;
    std::string sidecarName_;
    std::string commit_;
    UniqueFd handle_;
    int chunkCount_ = 0;
    std::set<int> completed_;
    std::map<int, std::int64_t> partial_;
    bool closed_ = false;
};

// Progress within one ranged file, reported at most once per decimal megabyte
// and always when the total is reached. Bytes still in flight report too,
// and with a clock at most once per inFlightInterval seconds of it, so a
// fast link does not flood the caller. Calls are serialised; the handler
// runs under the object's lock and must not call back into it.
class RangedDownloadProgress {
  public:
    static constexpr double inFlightInterval = 0.25;

    RangedDownloadProgress(std::int64_t completedBeforeFile, std::int64_t totalBytes,
                           std::string fileName, ByteProgressHandler progressHandler,
                           const platform::Clock* clock = nullptr);

    void addCompletedBytes(std::int64_t bytes);
    // For transports that report chunks by slot while they run.
    void addCompletedBytesForSlot(std::int64_t bytes, int slot);
    void updateInFlightBytes(std::int64_t received, int slot, std::int64_t expectedBytes);
    // The slot's bytes in flight were lost, not kept: they no longer count.
    void dropInFlightBytes(int slot);
    // Reports the figure as it stands when it differs from the last one
    // reported, whatever the throttle: what a stopped transfer kept.
    void reportNow();

  private:
    std::int64_t doneLocked() const;
    void reportIfNeededLocked(bool inFlight = false);
    void reportLocked(std::int64_t done);

    std::mutex mutex_;
    std::int64_t completedBeforeFile_;
    std::int64_t totalBytes_;
    std::string fileName_;
    ByteProgressHandler progressHandler_;
    const platform::Clock* clock_;
    std::int64_t fileCompletedBytes_ = 0;
    std::map<int, std::int64_t> inFlightBytesBySlot_;
    std::set<int> completedSlots_;
    std::int64_t lastReportedMegabytes_ = -1;
    std::int64_t lastReportedBytes_ = -1;
    std::optional<double> lastReportedAt_;
};

namespace HuggingFaceDownloader {

inline constexpr std::string_view stagingFolderName = ".incomplete";

std::vector<DownloadChunk> makeDownloadChunks(std::int64_t fileSize, std::int64_t chunkBytes);

// Low 32 bits of FNV-1a 64 over the UTF-8 bytes, as eight hex digits.
std::string stableDiscriminator(std::string_view text);

// The staging file's name for a repository path: discriminator, "-", the path
// with "/" turned into "_".
std::string stagingFileName(std::string_view repositoryPath);

// Size of the item; 0 when missing or unreadable.
std::int64_t localFileSize(const std::filesystem::path& path);

// Fetches a file in chunks, at most HF_DOWNLOAD_RANGE_CONCURRENCY at once, into
// the staging folder of modelFolder, then moves it to destinationName inside
// destinationFolder. On failure the staging file and sidecar stay for the next
// attempt when a chunk reached them; else they are removed.
void downloadRanged(const RepoFile& file, const std::string& modelId,
                    const ConfinedFolder& destinationFolder, const std::string& destinationName,
                    const ConfinedFolder& modelFolder, std::int64_t completedBeforeFile,
                    std::int64_t totalBytes, const ByteProgressHandler& progressHandler,
                    const DownloadContext& context, const std::string& revision = "main");

// Bytes of a ranged file on disk in the staging folder by its sidecar at
// the revision: how far a transfer of it has come, another process's
// included. 0 without a staging file of the file's size.
std::int64_t stagedRangedBytes(const ConfinedFolder& stagingFolder, const RepoFile& file,
                               const std::string& revision);

// Removes the model folder's ".incomplete" when it is empty; never fails.
void removeStagingDirectoryIfEmpty(const std::filesystem::path& modelFolder);

}  // namespace HuggingFaceDownloader

}  // namespace AudioCommon
