/*
 * Fetches one repository file as parallel byte ranges and keeps what arrived across failed tries.
 * downloadRanged cuts the file into chunks and lets ChunkedFileWriter find what an earlier try
 * left in the staging file. It then requests the missing bytes, collects each range in memory and
 * writes it at its offset. A sidecar next to the staging file records which chunks, or starts of
 * chunks, are held; it is rewritten only after the data has been synced. RangedDownloadProgress
 * adds up finished and arriving bytes for the caller's handler. Writer and progress each guard
 * their state with their own mutex, and methods ending in Locked expect it to be held.
 */
#include "AudioCommon/RangedDownload.h"

#include "AudioCommon/DownloadError.h"
#include "AudioCommon/DownloadSettings.h"
#include "AudioCommon/HubAnswer.h"
#include "AudioCommon/TransferPace.h"
#include "Files/Files.h"
#include "Http/Client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace AudioCommon {

namespace fs = std::filesystem;

namespace {

// Reads to the end of the file and throws on a read error or excessive size; readSidecar turns
// either into an empty record.
std::string readText(const ConfinedFolder& folder, const std::string& name) {
    UniqueFd fd = folder.openFile(name, O_RDONLY);
    std::string text;
    char buffer[4096];
    while (true) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        // A read interrupted by a signal has delivered nothing and is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error("unreadable sidecar");
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
        // A sidecar lists chunk numbers only; anything huge is not ours.
        if (text.size() > 16 * 1024 * 1024) throw std::runtime_error("oversized sidecar");
    }
}

// What a sidecar vouches for at a commit: the completed chunks and the
// leading bytes held of others. Nothing when it cannot be read or names
// another commit.
struct SidecarRecord {
    std::set<int> completed;
    // Chunk index to the number of bytes held from the chunk's start. readSidecar does not cap the
    // number at the chunk's length, so users of the record must compare the two.
    std::map<int, std::int64_t> partial;
};

// Checks every value before use, since the text comes from disk. A fault in the commit or the
// chunk list gives an empty record, while a fault in the partial list alone still leaves the
// completed chunks.
SidecarRecord readSidecar(const ConfinedFolder& folder, const std::string& sidecarName,
                          int chunkCount, const std::string& commit) {
    SidecarRecord record;
    try {
        // With exceptions turned off, malformed text comes back as a discarded value, which the
        // next line tests.
        nlohmann::json object =
            nlohmann::json::parse(readText(folder, sidecarName), nullptr, false);
        if (object.is_discarded() || !object.is_object()) return record;
        auto listedCommit = object.find("commit");
        auto list = object.find("chunks");
        // Chunks of another commit may hold different content, so mixing them with new ones would
        // corrupt the file.
        if (listedCommit == object.end() || !listedCommit->is_string() || *listedCommit != commit)
            return record;
        if (list == object.end() || !list->is_array()) return record;
        // Gathered apart from the record, so that a bad entry in the middle of the list leaves
        // nothing half filled.
        std::set<int> chunks;
        for (const auto& value : *list) {
            if (!value.is_number_integer()) return record;
            auto index = value.get<std::int64_t>();
            // Indexes outside the plan are dropped: with three chunks, a list of 0, 2 and 5 yields
            // 0 and 2.
            if (index >= 0 && index < chunkCount) chunks.insert(static_cast<int>(index));
        }
        // Stored before the partial list is looked at, so a sidecar without that list still
        // counts.
        record.completed = std::move(chunks);
        auto held = object.find("partial");
        if (held == object.end() || !held->is_array()) return record;
        std::map<int, std::int64_t> partial;
        for (const auto& pair : *held) {
            // Anything odd here costs only the chunks' starts, fetched again.
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
                !pair[1].is_number_integer())
                return record;
            const auto index = pair[0].get<std::int64_t>();
            const auto bytes = pair[1].get<std::int64_t>();
            // A chunk already listed as completed wins over a partial entry, which keeps the two
            // collections disjoint.
            if (index >= 0 && index < chunkCount && bytes > 0 &&
                !record.completed.count(static_cast<int>(index)))
                partial[static_cast<int>(index)] = bytes;
        }
        record.partial = std::move(partial);
    } catch (const std::exception&) {
        // A missing or unreadable sidecar means that nothing is held, and the download starts from
        // the beginning.
        return {};
    }
    return record;
}

}  // namespace

// Either resumes a staging file together with its sidecar or starts both anew. Throws
// DownloadError when the staging file cannot be opened or created.
ChunkedFileWriter::ChunkedFileWriter(const ConfinedFolder& stagingFolder, std::string stagingName,
                                     std::string sidecarName, std::int64_t totalSize,
                                     int chunkCount, std::string commit)
    : folder_(stagingFolder.subfolder("", false)),
      stagingName_(std::move(stagingName)),
      sidecarName_(std::move(sidecarName)),
      commit_(std::move(commit)),
      chunkCount_(chunkCount) {
    const fs::path stagingPath = folder_.path() / stagingName_;
    auto existing = folder_.status(stagingName_);
    // The file normally has its full size from the moment it is created, so a matching size shows
    // only that it belongs to a file of this length. How much of it is filled is known from the
    // sidecar alone.
    if (existing && S_ISREG(existing->st_mode) && existing->st_size == totalSize) {
        resumedExistingFile_ = true;
        SidecarRecord record = readSidecar(folder_, sidecarName_, chunkCount_, commit_);
        completed_ = std::move(record.completed);
        partial_ = std::move(record.partial);
        try {
            handle_ = folder_.openFile(stagingName_, O_WRONLY);
        } catch (const platform::files::FileError&) {
            throw DownloadError::failedToDownload("could not open staging file at " +
                                                  stagingPath.string());
        }
    } else {
        // Both go together: an old sidecar beside a new file would vouch for chunks the file does
        // not hold.
        folder_.remove(stagingName_);
        folder_.remove(sidecarName_);
        try {
            // With O_EXCL the open fails if the name exists again by now, so the handle refers to
            // a file made here.
            handle_ = folder_.openFile(stagingName_, O_WRONLY | O_CREAT | O_EXCL, 0644);
        } catch (const platform::files::FileError&) {
            throw DownloadError::failedToDownload("could not create staging file at " +
                                                  stagingPath.string());
        }
        // Sized once, so chunks land at their offsets without growing it.
        const auto size = static_cast<off_t>(std::max<std::int64_t>(totalSize, 0));
        if (::ftruncate(handle_.get(), size) != 0) {
            // Each chunk's write grows the file instead.
        }
    }
}

// Leaves the staging file and the sidecar in place, so a later writer can resume from them.
ChunkedFileWriter::~ChunkedFileWriter() {
    close();
}

// Returns a copy taken under the lock, which the caller can walk while other writes go on. It
// still answers after close(), which downloadRanged relies on when deciding whether to clean up.
std::set<int> ChunkedFileWriter::completed() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

std::map<int, std::int64_t> ChunkedFileWriter::partial() const {
    std::lock_guard lock(mutex_);
    return partial_;
}

// Chunks 0 and 2 done and 4096 bytes held of chunk 1, at commit abc, give
// {"commit":"abc","chunks":[0,2],"partial":[[1,4096]]}. readSidecar reads the same form back.
std::string ChunkedFileWriter::sidecarText(const std::set<int>& chunks, const std::string& commit,
                                           const std::map<int, std::int64_t>& partial) {
    nlohmann::ordered_json object;
    object["commit"] = commit;
    object["chunks"] = nlohmann::json::array();
    for (int chunk : chunks) object["chunks"].push_back(chunk);
    // Older builds read only the two keys above and fetch such chunks whole.
    if (!partial.empty()) {
        object["partial"] = nlohmann::json::array();
        for (const auto& [chunk, bytes] : partial)
            object["partial"].push_back(nlohmann::ordered_json::array({chunk, bytes}));
    }
    return object.dump();
}

// Returns only once the bytes are written and synced. A failure throws, so the callers never reach
// the step that records the chunk.
void ChunkedFileWriter::writeAtLocked(std::span<const std::uint8_t> bytes, std::int64_t offset) {
    const fs::path stagingPath = folder_.path() / stagingName_;
    writeAllAt(handle_.get(), bytes, offset, stagingPath);
    // The sidecar may only promise bytes that are on storage.
    if (::fdatasync(handle_.get()) != 0) {
        // Taken at once, because building the exception's arguments could change errno.
        int err = errno;
        throw platform::files::FileError("sync failed", stagingPath, err);
    }
}

// Rewrites the whole sidecar from the current collections, so it must be called after they are
// updated and while the lock is held.
void ChunkedFileWriter::recordLocked() {
    try {
        folder_.writeAtomically(sidecarName_, sidecarText(completed_, commit_, partial_));
    } catch (const std::exception&) {
        // What was written stays done for this writer; a later attempt would
        // only fetch it again.
    }
}

// Finishes a chunk. The bytes may be only its tail when an earlier try left the start on disk;
// offset counts from the start of the file, not of the chunk. The lock is held through write and
// sync, so chunks are stored one at a time.
void ChunkedFileWriter::write(std::span<const std::uint8_t> bytes, std::int64_t offset,
                              int chunkIndex) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        throw DownloadError::failedToDownload("write after close on chunk " +
                                              std::to_string(chunkIndex));
    }
    // Must come before the chunk is marked: if it throws, the chunk stays unfinished and a later
    // try asks for it again.
    writeAtLocked(bytes, offset);
    completed_.insert(chunkIndex);
    partial_.erase(chunkIndex);
    recordLocked();
}

// Stores the start of an unfinished chunk. heldBytes counts from the chunk's start and includes
// what earlier tries left: for a chunk at 1000 with 300 bytes held and 200 new ones, offset is
// 1300 and heldBytes is 500.
void ChunkedFileWriter::keepPartial(std::span<const std::uint8_t> bytes, std::int64_t offset,
                                    int chunkIndex, std::int64_t heldBytes) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        throw DownloadError::failedToDownload("write after close on chunk " +
                                              std::to_string(chunkIndex));
    }
    // A finished chunk must not fall back to a partial one.
    if (completed_.count(chunkIndex) || heldBytes <= 0) return;
    writeAtLocked(bytes, offset);
    partial_[chunkIndex] = heldBytes;
    recordLocked();
}

// Afterwards write and keepPartial throw, while the records can still be read.
void ChunkedFileWriter::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

// Repeated calls do nothing, so the destructor may follow an explicit close. The result of the
// last sync is ignored because each write has already been synced on its own.
void ChunkedFileWriter::closeLocked() {
    if (closed_) return;
    closed_ = true;
    if (handle_) (void)::fsync(handle_.get());
    handle_.reset();
}

// The clock is held by pointer and must outlive this object. Without one, reports are limited by
// megabyte steps but not by time.
RangedDownloadProgress::RangedDownloadProgress(std::int64_t completedBeforeFile,
                                               std::int64_t totalBytes, std::string fileName,
                                               ByteProgressHandler progressHandler,
                                               const platform::Clock* clock)
    : completedBeforeFile_(completedBeforeFile),
      totalBytes_(totalBytes),
      fileName_(std::move(fileName)),
      progressHandler_(std::move(progressHandler)),
      clock_(clock) {}

// For bytes that belong to no slot, such as those found on disk. Nothing guards against counting
// them twice, so each amount must be added once.
void RangedDownloadProgress::addCompletedBytes(std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    fileCompletedBytes_ += bytes;
    reportIfNeededLocked();
}

// A slot counts once; repeats are ignored. Its in-flight bytes leave the sum under the same lock
// that adds the finished ones, so no report sees them doubled.
void RangedDownloadProgress::addCompletedBytesForSlot(std::int64_t bytes, int slot) {
    std::lock_guard lock(mutex_);
    if (!completedSlots_.insert(slot).second) return;
    inFlightBytesBySlot_.erase(slot);
    fileCompletedBytes_ += bytes;
    reportIfNeededLocked();
}

// received is the slot's running total, not an increment. A late update for a finished slot is
// ignored, since its bytes are already counted.
void RangedDownloadProgress::updateInFlightBytes(std::int64_t received, int slot,
                                                 std::int64_t expectedBytes) {
    std::lock_guard lock(mutex_);
    if (completedSlots_.count(slot)) return;
    // std::clamp needs its lower bound not above the upper one, so a negative expectation becomes
    // zero.
    std::int64_t limit = std::max<std::int64_t>(expectedBytes, 0);
    std::int64_t value = std::clamp<std::int64_t>(received, 0, limit);
    std::int64_t& entry = inFlightBytesBySlot_[slot];
    // A slot's figure never moves back through an update; only dropInFlightBytes or completion
    // removes it.
    entry = std::max(entry, value);
    reportIfNeededLocked(true);
}

// Lowers the sum without reporting it; reportNow tells the new figure.
void RangedDownloadProgress::dropInFlightBytes(int slot) {
    std::lock_guard lock(mutex_);
    inFlightBytesBySlot_.erase(slot);
}

// Passes over the megabyte and time limits so that the last figure told is exact, and stays silent
// when that figure was already told.
void RangedDownloadProgress::reportNow() {
    std::lock_guard lock(mutex_);
    const std::int64_t done = doneLocked();
    if (done != lastReportedBytes_) reportLocked(done);
}

std::int64_t RangedDownloadProgress::doneLocked() const {
    std::int64_t inFlight = 0;
    for (const auto& [slot, bytes] : inFlightBytesBySlot_) inFlight += bytes;
    return completedBeforeFile_ + fileCompletedBytes_ + inFlight;
}

// Below the total, a report needs a new rounded megabyte: going from 1.4 to 1.6 million bytes
// changes 1 to 2 and qualifies. In-flight updates must also wait out inFlightInterval since the
// last report. Once the total is reached, neither limit applies.
void RangedDownloadProgress::reportIfNeededLocked(bool inFlight) {
    const std::int64_t done = doneLocked();
    auto megabytes = static_cast<std::int64_t>(std::round(static_cast<double>(done) / 1e6));
    if (done < totalBytes_ && megabytes == lastReportedMegabytes_) return;
    if (done < totalBytes_ && inFlight && clock_ && lastReportedAt_ &&
        clock_->now() - *lastReportedAt_ < inFlightInterval)
        return;
    reportLocked(done);
}

// Calls the handler with the lock held, so figures arrive one at a time and a slow handler holds
// up the other updates.
void RangedDownloadProgress::reportLocked(std::int64_t done) {
    lastReportedMegabytes_ = static_cast<std::int64_t>(std::round(static_cast<double>(done) / 1e6));
    lastReportedBytes_ = done;
    if (clock_) lastReportedAt_ = clock_->now();
    std::int64_t reported = done;
    double fraction = 1.0;
    // Without a known total the byte count is passed on unclamped with a fraction of 1, which also
    // avoids dividing by zero. With a total of 100, a sum of 150 is told as 100.
    if (totalBytes_ > 0) {
        reported = std::clamp<std::int64_t>(done, 0, totalBytes_);
        fraction = static_cast<double>(reported) / static_cast<double>(totalBytes_);
    }
    if (progressHandler_) progressHandler_(fraction, reported, totalBytes_, fileName_);
}

namespace HuggingFaceDownloader {

// Ends are inclusive, as in an HTTP Range header: 10 bytes in chunks of 4 give 0-3, 4-7 and 8-9.
// An empty file gives an empty plan.
std::vector<DownloadChunk> makeDownloadChunks(std::int64_t fileSize, std::int64_t chunkBytes) {
    std::vector<DownloadChunk> chunks;
    if (fileSize <= 0 || chunkBytes <= 0) return chunks;
    int index = 0;
    for (std::int64_t start = 0; start < fileSize; ++index) {
        // Taking the minimum against what is left, before adding, keeps a huge chunk size from
        // overflowing.
        std::int64_t end = start + std::min(chunkBytes, fileSize - start) - 1;
        chunks.push_back(DownloadChunk{index, start, end});
        start = end + 1;
    }
    return chunks;
}

// Gives eight hex digits that are the same in every run, which std::hash does not promise. A
// staging file is found again by this name, so changing the calculation would orphan existing
// ones.
std::string stableDiscriminator(std::string_view text) {
    std::uint32_t hash = 0x84222325u;
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 0x1b3u;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return digits;
}

// Flattening alone would give a/b and a_b the same name; the prefix is computed from the
// unflattened path and tells them apart.
std::string stagingFileName(std::string_view repositoryPath) {
    std::string flattened(repositoryPath);
    std::replace(flattened.begin(), flattened.end(), '/', '_');
    return stableDiscriminator(repositoryPath) + "-" + flattened;
}

// Zero stands for a file that cannot be examined as well as for an empty one.
std::int64_t localFileSize(const fs::path& path) {
    struct ::stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<std::int64_t>(info.st_size);
}

// Returns once the file is in its place, or throws after saving what it could for another try. The
// revision is stored as the sidecar's commit, so only a call with the same revision resumes.
void downloadRanged(const RepoFile& file, const std::string& modelId,
                    const ConfinedFolder& destinationFolder, const std::string& destinationName,
                    const ConfinedFolder& modelFolder, std::int64_t completedBeforeFile,
                    std::int64_t totalBytes, const ByteProgressHandler& progressHandler,
                    const DownloadContext& context, const std::string& revision) {
    ConfinedFolder staging = modelFolder.subfolder(stagingFolderName, true);
    const std::string stagingName = stagingFileName(file.path);
    const std::string sidecarName = stagingName + ".chunks";
    const std::vector<DownloadChunk> plan =
        makeDownloadChunks(file.size, rangedDownloadChunkBytes());
    ChunkedFileWriter writer(staging, stagingName, sidecarName, file.size,
                             static_cast<int>(plan.size()), revision);

    const std::set<int> alreadyDone = writer.completed();
    const std::map<int, std::int64_t> held = writer.partial();
    RangedDownloadProgress progress(completedBeforeFile, totalBytes, file.path, progressHandler,
                                    context.clock.get());
    // From here two numberings are in use. Buffers, transfers, skipped and progress slots go by
    // position in this list, while the writer and the sidecar go by chunk.index. With chunk 0
    // already done, chunk 1 sits at position 0.
    std::vector<DownloadChunk> remaining;
    // Per remaining chunk: the bytes from its start that an earlier try left
    // on disk, which this one does not ask for again.
    std::vector<std::int64_t> skipped;
    for (const DownloadChunk& chunk : plan) {
        const auto kept = held.find(chunk.index);
        // A range cut after its last byte arrived, before it was marked
        // done, left the whole chunk on disk: nothing of it is asked again.
        if (alreadyDone.count(chunk.index) ||
            (kept != held.end() && kept->second >= chunk.length())) {
            progress.addCompletedBytes(chunk.length());
            continue;
        }
        remaining.push_back(chunk);
        skipped.push_back(kept != held.end() ? kept->second : 0);
        // Counted here without a slot, so the slot later adds only the rest: for a chunk of 100
        // bytes with 30 held, 30 now and 70 on completion.
        if (skipped.back() > 0) progress.addCompletedBytes(skipped.back());
    }

    if (!remaining.empty()) {
        const std::string url =
            file.url ? *file.url : resolveURL(modelId, file.path, revision, context.endpoint);
        const std::string label = modelId + "/" + file.path;
        // One buffer per chunk in flight: memory stays within concurrency ×
        // chunk size, since a buffer is released as soon as it is written.
        std::vector<std::vector<std::uint8_t>> buffers(remaining.size());
        std::vector<platform::http::Transfer> transfers(remaining.size());
        // The ranges in flight share one floor of speed: the file's.
        std::int64_t remainingBytes = 0;
        for (std::size_t i = 0; i < remaining.size(); ++i)
            remainingBytes += remaining[i].length() - skipped[i];
        TransferPace pace(label, remainingBytes, context.limits, *context.clock);
        for (std::size_t i = 0; i < remaining.size(); ++i) {
            // What this try asks for of the chunk: the part not yet on disk.
            const DownloadChunk chunk{remaining[i].index, remaining[i].start + skipped[i],
                                      remaining[i].end};
            platform::http::Transfer& transfer = transfers[i];
            transfer.request = hubRequest(url, context);
            // Otherwise the token would go to whatever host the file's own URL names.
            if (file.url) transfer.request.bearerToken.reset();
            transfer.request.headers.emplace_back(
                "Range", "bytes=" + std::to_string(chunk.start) + "-" + std::to_string(chunk.end));
            const std::string part = label + " part " + std::to_string(chunk.index);
            // The handlers run after this loop pass has ended, so part, i and the narrowed chunk
            // are captured by value. The objects captured by reference live until sendAll has
            // returned.
            transfer.handler.onHead = [part, &buffers, i,
                                       chunk](const platform::http::ResponseHead& head) {
                HuggingFaceDownloader::requireFileAnswer(head, part);
                // A 200 answer carries the file from byte zero, and writing that at the chunk's
                // offset would corrupt the staging file.
                if (head.status != 206) {
                    throw DownloadError::failedToDownload(part + ": expected HTTP 206, got " +
                                                          std::to_string(head.status));
                }
                // Reserved only when the answer begins, so ranges still waiting take up no buffer
                // memory.
                buffers[i].reserve(static_cast<std::size_t>(chunk.length()));
                return true;
            };
            transfer.handler.onBody = [part, &buffers, &pace, &progress, i,
                                       chunk](std::span<const std::uint8_t> bytes) {
                std::vector<std::uint8_t>& buffer = buffers[i];
                // Tested before the bytes are added, so a buffer never exceeds its range and
                // cannot spill into the next chunk when written.
                if (static_cast<std::int64_t>(buffer.size() + bytes.size()) > chunk.length()) {
                    throw DownloadError::failedToDownload(
                        part + ": got " + std::to_string(buffer.size() + bytes.size()) +
                        " bytes, expected " + std::to_string(chunk.length()));
                }
                pace.arrived(bytes.size());
                buffer.insert(buffer.end(), bytes.begin(), bytes.end());
                // Pieces are large: counted only once whole, a slow link
                // would show nothing for a long while.
                progress.updateInFlightBytes(static_cast<std::int64_t>(buffer.size()),
                                             static_cast<int>(i), chunk.length());
                return true;
            };
        }
        // What a range that failed had received is kept for the next try,
        // which asks only for the rest of it. Failing to keep it costs only
        // those bytes again, never the failure itself.
        bool keeping = true;
        auto keepArrived = [&](std::size_t i) {
            std::vector<std::uint8_t> buffer = std::move(buffers[i]);
            if (keeping && !buffer.empty()) {
                try {
                    writer.keepPartial(buffer, remaining[i].start + skipped[i], remaining[i].index,
                                       skipped[i] + static_cast<std::int64_t>(buffer.size()));
                    return;
                } catch (...) {
                    // After one failed write no more are tried; later buffers are discarded and
                    // taken out of the progress figure.
                    keeping = false;
                }
            }
            // Lost with its buffer, or with a write that failed.
            progress.dropInFlightBytes(static_cast<int>(i));
        };
        // A range that fails ends alone: the others run to their end and
        // are kept, and the first failure is told once they are done.
        std::exception_ptr failure;
        try {
            // At least one range runs at a time, even if the configured concurrency is zero or
            // negative.
            context.http->sendAll(
                transfers, static_cast<std::size_t>(std::max(downloadRangeConcurrency(), 1)),
                [&](std::size_t i, platform::http::Response&) {
                    const DownloadChunk& chunk = remaining[i];
                    const std::int64_t expected = chunk.length() - skipped[i];
                    // An answer that ended well at the wrong length is the
                    // server's fault, not the link's, and ends the run; the
                    // bytes it did send stay in its buffer and are kept like
                    // a cut range's (the placed file is checked whole).
                    if (static_cast<std::int64_t>(buffers[i].size()) != expected) {
                        throw DownloadError::failedToDownload(
                            label + " part " + std::to_string(chunk.index) + ": got " +
                            std::to_string(buffers[i].size()) + " bytes, expected " +
                            std::to_string(expected));
                    }
                    std::vector<std::uint8_t> buffer = std::move(buffers[i]);
                    writer.write(buffer, chunk.start + skipped[i], chunk.index);
                    // Comes after the write, so only stored bytes count as completed. The part
                    // held from earlier is left out because it was added before the transfers
                    // began.
                    progress.addCompletedBytesForSlot(expected, static_cast<int>(i));
                },
                [&](std::size_t i, std::exception_ptr error) {
                    keepArrived(i);
                    if (!failure) failure = std::move(error);
                },
                context.stop);
        } catch (...) {
            // Stopped, a write that failed or a wrong answer: what the
            // ranges still in flight had received stays too. What ended the
            // run is told.
            for (std::size_t i = 0; i < remaining.size(); ++i) keepArrived(i);
            // Replaces a failure noted earlier for a single range, as this one ended the whole
            // run.
            failure = std::current_exception();
        }
        if (failure) {
            // The last figure told is what stays on disk for the next try.
            try {
                // A handler that throws here must not hide the download's own failure.
                progress.reportNow();
            } catch (...) {
            }
            writer.close();
            // A staging file without a chunk on it holds nothing to resume,
            // only room.
            if (writer.completed().empty() && writer.partial().empty()) {
                staging.remove(stagingName);
                staging.remove(sidecarName);
            }
            std::rethrow_exception(failure);
        }
    }

    // Also reached directly when nothing was left to request. Closing syncs the file before it is
    // moved to its final name. The sidecar goes last: if the move fails, the record is still there
    // and the next try need not fetch the chunks again.
    writer.close();
    destinationFolder.remove(destinationName);
    staging.moveTo(stagingName, destinationFolder, destinationName);
    staging.remove(sidecarName);
}

// Tells how many bytes a resume would not have to fetch, without changing anything on disk. It
// applies the writer's own conditions, a regular file of the exact size and a matching commit, and
// returns zero otherwise.
std::int64_t stagedRangedBytes(const ConfinedFolder& stagingFolder, const RepoFile& file,
                               const std::string& revision) {
    const std::string stagingName = stagingFileName(file.path);
    const auto staged = stagingFolder.status(stagingName);
    if (!staged || !S_ISREG(staged->st_mode) || staged->st_size != file.size) return 0;
    const std::vector<DownloadChunk> plan =
        makeDownloadChunks(file.size, rangedDownloadChunkBytes());
    const SidecarRecord record = readSidecar(stagingFolder, stagingName + ".chunks",
                                             static_cast<int>(plan.size()), revision);
    std::int64_t bytes = 0;
    for (const DownloadChunk& chunk : plan) {
        if (record.completed.count(chunk.index)) {
            bytes += chunk.length();
        } else if (const auto held = record.partial.find(chunk.index);
                   held != record.partial.end()) {
            // Capped because the sidecar's number is not checked against the chunk: with chunks of
            // 4, 4 and 2 bytes, the first done and 5 claimed for the last, the sum is 4 + 2 = 6.
            bytes += std::min(held->second, chunk.length());
        }
    }
    return bytes;
}

// Errors are ignored, including a missing folder. An entry that appears after the check is not
// lost, since fs::remove does not delete a directory with something in it.
void removeStagingDirectoryIfEmpty(const fs::path& modelFolder) {
    std::error_code error;
    const fs::path staging = modelFolder / std::string(stagingFolderName);
    fs::directory_iterator it(staging, error);
    if (error || it != fs::directory_iterator()) return;
    fs::remove(staging, error);
}

}  // namespace HuggingFaceDownloader

}  // namespace AudioCommon
