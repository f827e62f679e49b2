/*
 * Brings a list of repository files into a model folder one after another, skipping those already
 * there at their listed size. For each missing file, downloadManifestFiles first claims the
 * destination within this process, then takes a lock against other processes, and looks again
 * before transferring. Small files go through downloadWhole, larger ones through downloadRanged;
 * both are then checked by verifyDownloaded before they count as completed. The claim and the lock
 * last until that check is over. The running byte count is shared by the reports, the callers that
 * wait and the disk-full error.
 */
#include "AudioCommon/ManifestTransfer.h"

#include "AudioCommon/DownloadError.h"
#include "AudioCommon/DownloadSettings.h"
#include "AudioCommon/FileTransfers.h"
#include "AudioCommon/HubAnswer.h"
#include "AudioCommon/RangedDownload.h"
#include "AudioCommon/TransferLock.h"
#include "AudioCommon/TransferPace.h"
#include "Files/Files.h"
#include "Http/Client.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace AudioCommon::HuggingFaceDownloader {

namespace {

// Stops at the largest value instead of overflowing, so absurd listed sizes cannot turn a total
// negative. The test subtracts b from the maximum because a + b itself could overflow. Callers
// clamp b to zero or more.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return a + b;
}

// Keeps a reference to the handler, so the handler must outlive the Reporter.
class Reporter {
  public:
    Reporter(std::int64_t total, const ByteProgressHandler& handler)
        : total_(total), handler_(handler) {}

    void operator()(std::int64_t completed, const std::string& path) const {
        if (!handler_) return;
        // Avoids dividing by zero when no listed file has any bytes; such a list is reported as
        // complete.
        if (total_ < 1) {
            handler_(1.0, completed, total_, path);
            return;
        }
        // Keeps the fraction within 0 to 1: with a total of 200, a count of 250 is reported as 200
        // and 1.0.
        std::int64_t count = std::clamp<std::int64_t>(completed, 0, total_);
        handler_(static_cast<double>(count) / static_cast<double>(total_), count, total_, path);
    }

  private:
    std::int64_t total_;
    const ByteProgressHandler& handler_;
};

// A used-up quota and a file size limit are treated like a full disk, because in each case the
// bytes have no room.
bool isDiskFull(const platform::files::FileError& error) {
    const int code = error.errnoValue();
    return code == ENOSPC || code == EDQUOT || code == EFBIG;
}

// The listed sizes of the files not yet in place at their size.
std::int64_t missingBytes(const std::vector<RepoFile>& files, const ConfinedFolder& modelFolder) {
    std::int64_t needed = 0;
    for (const RepoFile& file : files) {
        const std::size_t slash = file.path.rfind('/');
        // Stays 0 when the lookup throws, for example on a missing parent folder, so the file then
        // counts in full.
        std::int64_t present = 0;
        try {
            const ConfinedFolder parent = modelFolder.subfolder(
                slash == std::string::npos ? "" : file.path.substr(0, slash), false);
            present = parent.fileSize(slash == std::string::npos ? file.path
                                                                 : file.path.substr(slash + 1));
        } catch (const std::exception&) {
        }
        // A file of the wrong size counts with its whole listed size: for 100 bytes in place and
        // 50 listed with 20 present, the need is 50.
        if (present != file.size)
            needed = saturatingAdd(needed, std::max<std::int64_t>(file.size, 0));
    }
    return needed;
}

// Removes the staging files of both transfer routes, so the caller need not know which one ran.
// Errors are swallowed because the caller is about to throw the disk-full error, which matters
// more.
void discardStaged(const RepoFile& file, const ConfinedFolder& modelFolder) {
    try {
        const ConfinedFolder staging = modelFolder.subfolder(stagingFolderName, false);
        const std::string name = stagingFileName(file.path);
        staging.remove(name);
        staging.remove(name + ".chunks");
        staging.remove(name + ".whole");
    } catch (const std::exception&) {
    }
    removeStagingDirectoryIfEmpty(modelFolder.path());
}

// Bytes of the file that its staging files hold: a transfer's progress as
// another process can see it.
std::int64_t stagedBytes(const RepoFile& file, const ConfinedFolder& modelFolder,
                         std::int64_t threshold, const std::string& revision) {
    try {
        const ConfinedFolder staging = modelFolder.subfolder(stagingFolderName, false);
        // Must choose by the same threshold as downloadManifestFiles, or it would look at the
        // staging file of the other route.
        if (file.size >= threshold) return stagedRangedBytes(staging, file, revision);
        return staging.fileSize(stagingFileName(file.path) + ".whole");
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

void requireFreeSpace(const std::filesystem::path& folder, std::int64_t neededBytes,
                      const DownloadContext& context) {
    // With nothing to write the file system is not asked at all. Otherwise exactly enough room
    // passes: 100 needed with 100 free is accepted.
    if (neededBytes <= 0) return;
    const std::optional<std::int64_t> free = context.freeBytes(folder);
    // A file system that cannot say is tried; a full one still fails cleanly.
    if (free && *free < neededBytes) throw DownloadError::notEnoughSpace(neededBytes, *free);
}

// Compares the size first, which is cheap, and then the SHA-256. A file that fails is removed,
// because the next run skips whatever has the listed size and would take it as good.
void verifyDownloaded(const RepoFile& file, const ConfinedFolder& folder, const std::string& name,
                      const std::string& modelId) {
    const std::string label = modelId + "/" + file.path;
    std::int64_t size = folder.fileSize(name);
    if (size != file.size) {
        folder.remove(name);
        throw DownloadError::failedToDownload(label + ": wrote " + std::to_string(size) +
                                              " bytes, expected " + std::to_string(file.size));
    }
    // Without a listed hash the size is the only check.
    if (!file.sha256) return;
    std::optional<std::string> actual;
    try {
        UniqueFd fd = folder.openFile(name, O_RDONLY);
        actual = descriptorSHA256(fd.get());
    } catch (const std::exception&) {
    }
    if (!actual) {
        // Left in place it would pass the next attempt's size check unverified.
        folder.remove(name);
        throw DownloadError::failedToDownload(label + ": could not read the file to verify it");
    }
    if (*actual != *file.sha256) {
        folder.remove(name);
        throw DownloadError::checksumMismatch(label, *file.sha256, *actual);
    }
}

// Streams the file in one request to a ".whole" file in the staging folder and moves it to its
// name only when the request has ended, so a partial body never stands under the final name. An
// interrupted transfer starts again from zero.
void downloadWhole(const RepoFile& file, const std::string& modelId,
                   const ConfinedFolder& destinationFolder, const std::string& name,
                   const ConfinedFolder& modelFolder, std::int64_t completedBeforeFile,
                   std::int64_t totalBytes, const ByteProgressHandler& progressHandler,
                   const DownloadContext& context, const std::string& revision) {
    const std::string url =
        file.url ? *file.url : resolveURL(modelId, file.path, revision, context.endpoint);
    const std::string label = modelId + "/" + file.path;
    ConfinedFolder staging = modelFolder.subfolder(stagingFolderName, true);
    const std::string temporary = stagingFileName(file.path) + ".whole";
    // A leftover from an earlier run has to go first, since O_EXCL refuses to open a name that
    // exists.
    staging.remove(temporary);
    UniqueFd out = staging.openFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
    const std::filesystem::path temporaryPath = staging.path() / temporary;
    try {
        std::int64_t offset = 0;
        TransferPace pace(label, std::max<std::int64_t>(file.size, 0), context.limits,
                          *context.clock);
        // One slot: the answer in flight until the file is placed.
        RangedDownloadProgress progress(completedBeforeFile, totalBytes, file.path, progressHandler,
                                        context.clock.get());
        platform::http::StreamHandler handler;
        handler.onHead = [&label, &pace](const platform::http::ResponseHead& head) {
            // Before its length: a sign-in page is told as what it is, not
            // as a file longer than listed.
            requireFileAnswer(head, label);
            if (const auto length = announcedLength(head)) pace.announced(*length);
            return true;
        };
        // Writes each piece at the running offset, then reports the sum so far: pieces of 10 and
        // 15 bytes land at 0 and 10 and leave the offset at 25.
        handler.onBody = [&](std::span<const std::uint8_t> bytes) {
            pace.arrived(bytes.size());
            writeAllAt(out.get(), bytes, offset, temporaryPath);
            offset += static_cast<std::int64_t>(bytes.size());
            progress.updateInFlightBytes(offset, 0, file.size);
            return true;
        };
        platform::http::Request request = hubRequest(url, context);
        // A file with a URL of its own is requested without the bearer token; only URLs built from
        // the context's endpoint keep it.
        if (file.url) request.bearerToken.reset();
        // The handlers refer to locals of this block, such as offset, pace and progress, so they
        // must not be used after it ends.
        context.http->send(request, handler, context.stop);
        (void)::fsync(out.get());
        // Closes the file before it is moved, and clears the old destination so the move finds the
        // name free.
        out.reset();
        destinationFolder.remove(name);
        staging.moveTo(temporary, destinationFolder, name);
    } catch (...) {
        // Any failure, cancellation included, closes and deletes the temporary file before the
        // error goes on.
        out.reset();
        staging.remove(temporary);
        throw;
    }
}

// Files are handled in list order and the first error ends the run; files placed before it stay
// and are skipped next time.
void downloadManifestFiles(const std::vector<RepoFile>& files, const std::string& modelId,
                           const std::filesystem::path& folder,
                           const ByteProgressHandler& progressHandler,
                           const DownloadContext& context, const std::string& revision) {
    std::int64_t total = 0;
    for (const RepoFile& file : files)
        total = saturatingAdd(total, std::max<std::int64_t>(file.size, 0));
    const Reporter report(total, progressHandler);
    std::int64_t completed = 0;
    const std::int64_t threshold = rangedDownloadThresholdBytes();
    std::optional<ConfinedFolder> modelFolder;
    bool checkedSpace = false;

    try {
        for (const RepoFile& file : files) {
            const std::string path = validatedRelativePath(file.path);
            // The lexical check of the Part; the descriptor walk below is what
            // keeps links from leading outside.
            validatedLocalPath(folder, path);
            // Opened with the first file, so an empty list creates no folder.
            if (!modelFolder) {
                platform::files::createOwnerOnlyDirectories(folder);
                modelFolder.emplace(ConfinedFolder::open(folder));
            }
            const std::size_t slash = path.rfind('/');
            const std::string parentPath = slash == std::string::npos ? "" : path.substr(0, slash);
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            ConfinedFolder parent = modelFolder->subfolder(parentPath, true);

            // Only the size is compared here, not the hash; verifyDownloaded removes files that
            // fail so that this shortcut can hold.
            if (parent.fileSize(name) == file.size) {
                completed = saturatingAdd(completed, std::max<std::int64_t>(file.size, 0));
                report(completed, file.path);
                continue;
            }
            report(completed, file.path);
            // Comes after the test above, so a stop request still lets files already in place be
            // counted and takes effect at the first one to fetch.
            if (context.stop.stop_requested()) throw platform::CancellationError();
            // Asked once, before the first transfer, for all missing files together, so a run that
            // cannot fit fails before it writes a body.
            if (!checkedSpace) {
                requireFreeSpace(folder, missingBytes(files, *modelFolder), context);
                checkedSpace = true;
            }
            const std::shared_ptr<FileTransfers> transfers = FileTransfers::current();
            // Declared before the lock, so at the end of each round the lock is released first and
            // the claim last.
            std::unique_ptr<FileTransfers::Transfer> claim;
            bool placedByAnother = false;
            // Made absolute so that the claim does not depend on how the caller spelled the
            // folder.
            const std::filesystem::path destination = std::filesystem::absolute(folder) / path;
            // Turns another transfer's bytes for this file into overall progress: with 300
            // completed and a file of 100, a count of 120 is reported as 400.
            const auto follow = [&](std::int64_t bytes) {
                report(
                    saturatingAdd(completed, std::clamp<std::int64_t>(
                                                 bytes, 0, std::max<std::int64_t>(file.size, 0))),
                    file.path);
            };
            // Ends with either a claim or the file in place. Past this loop, a file not placed by
            // another therefore means that claim is set, which the code below relies on when it
            // uses claim.
            while (!claim && !placedByAnother) {
                claim = transfers->claim(destination, context.stop, follow);
                if (!claim) {
                    // What the other transfer placed was verified there; a
                    // transfer that failed leaves the file to this one.
                    placedByAnother = parent.fileSize(name) == file.size;
                }
            }
            // Another process fetching the file holds this one back as a
            // caller of this process would; the callers waiting here follow
            // what it has on disk.
            std::optional<TransferLock> held;
            if (!placedByAnother) {
                // Starts at -1 so that even a first count of 0 is reported; after that, unchanged
                // counts are dropped.
                std::int64_t told = -1;
                held.emplace(*modelFolder, stagingFileName(file.path), *context.clock, context.stop,
                             [&] {
                                 const std::int64_t staged =
                                     stagedBytes(file, *modelFolder, threshold, revision);
                                 if (staged == told) return;
                                 told = staged;
                                 claim->progressed(staged);
                                 follow(staged);
                             });
                // Placed while this process waited, or before it looked.
                placedByAnother = parent.fileSize(name) == file.size;
            }
            // Covers both the file placed by a caller of this process and the one found once the
            // lock was held; neither is fetched or hashed again here.
            if (placedByAnother) {
                completed = saturatingAdd(completed, std::max<std::int64_t>(file.size, 0));
                report(completed, file.path);
                continue;
            }
            // A caller waiting for this file follows its ranges as they land.
            const ByteProgressHandler tracked = [&](double fraction, std::int64_t done,
                                                    std::int64_t all, const std::string& at) {
                // Waiting callers expect bytes of this file alone, so the earlier files are taken
                // off: 340 done with 300 completed gives 40.
                claim->progressed(done - completed);
                if (progressHandler) progressHandler(fraction, done, all, at);
            };
            try {
                // A size equal to the threshold already goes by ranges, matching the test in
                // stagedBytes.
                if (file.size < threshold) {
                    downloadWhole(file, modelId, parent, name, *modelFolder, completed, total,
                                  tracked, context, revision);
                } else {
                    downloadRanged(file, modelId, parent, name, *modelFolder, completed, total,
                                   tracked, context, revision);
                }
            } catch (const platform::files::FileError& error) {
                if (!isDiskFull(error)) throw;
                // What is half written only holds the room the rest would need.
                discardStaged(file, *modelFolder);
                // Covers this file and all that follow it: a total of 900 with 300 completed
                // reports 600 needed. An unknown amount of free space is given as 0.
                const std::int64_t needed = total - completed;
                throw DownloadError::notEnoughSpace(needed, context.freeBytes(folder).value_or(0));
            }
            // Runs while the claim and the lock are still held, so others waiting for the file get
            // their turn only after a bad one has been removed.
            verifyDownloaded(file, parent, name, modelId);
            completed = saturatingAdd(completed, std::max<std::int64_t>(file.size, 0));
            report(completed, file.path);
        }
    } catch (...) {
        // A failed file leaves the staging folder empty unless a ranged file
        // waits there to resume.
        removeStagingDirectoryIfEmpty(folder);
        throw;
    }
    removeStagingDirectoryIfEmpty(folder);
    // For an empty list this is the only report, so a caller waiting for 1.0 still gets it.
    if (total == 0 && progressHandler) progressHandler(1.0, 0, 0, "");
}

}  // namespace AudioCommon::HuggingFaceDownloader
