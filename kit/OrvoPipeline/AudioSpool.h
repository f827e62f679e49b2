#pragma once
// An append-only file of a track's 16 kHz samples (raw 32-bit floats in the
// machine's byte order, sample i at byte 4 i), so that the final pass keeps
// a whole recording on disk instead of in memory. The file holds meeting
// audio: it is made owner-only in a private folder of the app's cache, is
// locked for as long as its spool lives, and is removed with the spool.
// Files that no live spool holds (left by a process that ended abruptly)
// are removed whenever a new spool is made.
//
// Not locked: one caller at a time.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace OrvoPipeline {

class AudioSpool {
  public:
    // $XDG_CACHE_HOME/Orvo when XDG_CACHE_HOME is absolute, else ~/.cache/Orvo.
    static std::filesystem::path defaultCacheFolder();
    // The private (0700) folder of the spool files under a cache folder.
    static std::filesystem::path folderIn(const std::filesystem::path& cacheFolder);

    // Throws AudioSpoolError (create) when the folder or the file cannot be
    // made.
    explicit AudioSpool(const std::filesystem::path& cacheFolder = defaultCacheFolder());
    // Closes and removes the file; errors are ignored.
    ~AudioSpool();

    AudioSpool(const AudioSpool&) = delete;
    AudioSpool& operator=(const AudioSpool&) = delete;

    const std::filesystem::path& url() const { return url_; }
    std::int64_t count() const { return count_; }

    // Writes the samples after the last one counted. Throws AudioSpoolError
    // (write); a failed append leaves count() and the counted samples as
    // they were.
    void append(std::span<const float> samples);

    // Samples [lower, upper) clamped to what was written. Throws
    // AudioSpoolError (read).
    std::vector<float> read(std::int64_t lower, std::int64_t upper) const;

    // Removes the spool files in `folder` that no live spool holds; returns
    // how many.
    static int removeStale(const std::filesystem::path& folder);

  private:
    std::filesystem::path url_;
    int fd_ = -1;
    std::int64_t count_ = 0;
};

}  // namespace OrvoPipeline
