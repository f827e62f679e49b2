#include "AudioCommon/TransferLock.h"

#include "AudioCommon/RangedDownload.h"
#include "Files/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace AudioCommon {

namespace {

// Seconds between two looks at a lock another process holds.
constexpr double pollSeconds = 0.25;

// Whether the name still stands for the file the descriptor locks: a holder
// removes its file before it lets go, and the next caller makes another.
bool namesLockedFile(const ConfinedFolder& folder, const std::string& name, int fd) {
    struct ::stat held {};
    const std::optional<struct ::stat> named = folder.status(name);
    return named && ::fstat(fd, &held) == 0 && held.st_dev == named->st_dev &&
           held.st_ino == named->st_ino;
}

enum class LockAttempt { held, busy, unsupported };

LockAttempt tryLock(int fd) {
    while (true) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockAttempt::held;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockAttempt::busy : LockAttempt::unsupported;
    }
}

}  // namespace

TransferLock::TransferLock(const ConfinedFolder& modelFolder, const std::string& stagingName,
                           platform::Clock& clock, std::stop_token stop,
                           const std::function<void()>& waiting)
    : name_(stagingName + ".lock") {
    while (true) {
        ConfinedFolder staging =
            modelFolder.subfolder(HuggingFaceDownloader::stagingFolderName, true);
        UniqueFd fd;
        try {
            fd = staging.openFile(name_, O_RDWR | O_CREAT, 0644);
        } catch (const platform::files::FileError& error) {
            // The staging folder was left empty and removed in between.
            if (error.errnoValue() == ENOENT) continue;
            throw;
        }
        LockAttempt attempt = tryLock(fd.get());
        while (attempt == LockAttempt::busy) {
            if (waiting) waiting();
            clock.sleepFor(pollSeconds, stop);
            attempt = tryLock(fd.get());
        }
        if (attempt == LockAttempt::unsupported || namesLockedFile(staging, name_, fd.get())) {
            folder_.emplace(std::move(staging));
            fd_ = std::move(fd);
            return;
        }
        // Locked only once its holder had removed it: the file to lock now
        // is the one under the name.
    }
}

TransferLock::~TransferLock() {
    // Removed while still held, so that a caller that opened it meanwhile
    // finds it gone once it gets it, and no lock file outlives the transfer
    // to keep the staging folder from going.
    if (namesLockedFile(*folder_, name_, fd_.get())) folder_->remove(name_);
    fd_.reset();
}

}  // namespace AudioCommon
