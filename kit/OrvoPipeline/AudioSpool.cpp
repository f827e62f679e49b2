#include "OrvoPipeline/AudioSpool.h"

#include "Crypto/Crypto.h"
#include "Files/Files.h"
#include "OrvoPipeline/AudioSpoolError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace OrvoPipeline {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view prefix = "orvo-spool-";
constexpr std::string_view suffix = ".f32";
constexpr std::int64_t bytesPerSample = sizeof(float);

bool isSpoolName(const std::string& name) {
    return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

// A random (version 4) UUID in its canonical lower-case form.
std::string newUuid() {
    std::vector<std::uint8_t> bytes = platform::crypto::randomBytes(16);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace

fs::path AudioSpool::defaultCacheFolder() {
    // Never fall back to a shared or relative folder for meeting audio.
    const auto caches = platform::files::userCacheDirectory();
    if (!caches) throw AudioSpoolError(AudioSpoolError::Kind::create, "~/.cache/Orvo", ENOENT);
    return *caches / "Orvo";
}

fs::path AudioSpool::folderIn(const fs::path& cacheFolder) {
    return cacheFolder / "Spool";
}

AudioSpool::AudioSpool(const fs::path& cacheFolder) {
    const fs::path folder = folderIn(cacheFolder);
    try {
        platform::files::ensureOwnerOnlyDirectory(folder);
    } catch (const platform::files::FileError& error) {
        throw AudioSpoolError(AudioSpoolError::Kind::create, error.path(), error.errnoValue());
    }
    removeStale(folder);

    const std::string name = std::string(prefix) + newUuid() + std::string(suffix);
    const fs::path url = folder / name;
    // Made under a name the stale-file sweep ignores, locked, and only then
    // given its spool name, so no sweep can take it for an abandoned one.
    const fs::path staging = folder / ("." + name + ".new");
    fd_ = ::open(staging.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw AudioSpoolError(AudioSpoolError::Kind::create, url, errno);
    // Without lock support the sweep cannot lock either, so it removes nothing.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
    if (::rename(staging.c_str(), url.c_str()) != 0) {
        const int error = errno;
        ::unlink(staging.c_str());
        ::close(fd_);
        throw AudioSpoolError(AudioSpoolError::Kind::create, url, error);
    }
    url_ = url;
}

AudioSpool::~AudioSpool() {
    // Removed before the lock goes, so no sweep sees it unlocked.
    (void)::unlink(url_.c_str());
    (void)::close(fd_);
}

void AudioSpool::append(std::span<const float> samples) {
    if (samples.empty()) return;
    // Written at the counted end rather than the file's end: after a failed
    // append the file may hold a partial tail, which the next append then
    // overwrites instead of shifting every later sample.
    const off_t offset = static_cast<off_t>(count_ * bytesPerSample);
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    const std::size_t total = samples.size_bytes();
    std::size_t done = 0;
    while (done < total) {
        const ssize_t n =
            ::pwrite(fd_, bytes + done, total - done, offset + static_cast<off_t>(done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const int error = n < 0 ? errno : EIO;
        if (::ftruncate(fd_, offset) != 0) {
            // Left longer than its last whole write: the write's error below
            // is the one reported either way.
        }
        throw AudioSpoolError(AudioSpoolError::Kind::write, url_, error);
    }
    count_ += static_cast<std::int64_t>(samples.size());
}

std::vector<float> AudioSpool::read(std::int64_t lower, std::int64_t upper) const {
    const std::int64_t lo = std::clamp<std::int64_t>(lower, 0, count_);
    const std::int64_t hi = std::clamp<std::int64_t>(upper, lo, count_);
    if (hi <= lo) return {};
    std::vector<float> out(static_cast<std::size_t>(hi - lo));
    auto* bytes = reinterpret_cast<char*>(out.data());
    const std::size_t total = out.size() * sizeof(float);
    const off_t offset = static_cast<off_t>(lo * bytesPerSample);
    std::size_t done = 0;
    while (done < total) {
        const ssize_t n =
            ::pread(fd_, bytes + done, total - done, offset + static_cast<off_t>(done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        throw AudioSpoolError(AudioSpoolError::Kind::read, url_, errno);
    }
    out.resize(done / sizeof(float));
    return out;
}

int AudioSpool::removeStale(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        if (!isSpoolName(path.filename().string())) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace OrvoPipeline
