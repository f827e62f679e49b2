#include "OrvoCapture/SpeechSetupHold.h"

#include "AudioCommon/RangedDownload.h"
#include "Files/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace OrvoCapture {

namespace fs = std::filesystem;

namespace {

int lockRetryingInterrupts(int fd, int operation) {
    int result = 0;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

// Whether the path still names the file the descriptor locks: the last
// holder removes its file, and the next setup makes another.
bool namesLockedFile(const fs::path& path, int fd) {
    struct ::stat held {};
    struct ::stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

fs::path lockFileOf(const fs::path& folder) {
    return folder / std::string(AudioCommon::HuggingFaceDownloader::stagingFolderName) /
           "setup.lock";
}

// Removes the lock file its descriptor holds alone, and its folder when
// that is left empty.
void removeHeldAlone(const fs::path& lockFile, int fd) {
    if (!namesLockedFile(lockFile, fd)) return;
    ::unlink(lockFile.c_str());
    ::rmdir(lockFile.parent_path().c_str());
}

bool heldBesides(const fs::path& tree, const fs::path& own) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(tree, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        if (it->path().extension() != ".lock" || it->path() == own || it->is_symlink(kind) ||
            !it->is_regular_file(kind))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A lock any other open file holds refuses this one.
        const bool busy =
            lockRetryingInterrupts(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (busy) return true;
    }
    return false;
}

}  // namespace

SpeechSetupHold::SpeechSetupHold(const fs::path& folder) : lockFile_(lockFileOf(folder)) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::error_code error;
        platform::files::createOwnerOnlyDirectories(lockFile_.parent_path(), error);
        const int fd = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        // A clean-up took the folder away in between: it is made again.
        if (fd < 0 && errno == ENOENT) continue;
        if (fd < 0) return;
        if (lockRetryingInterrupts(fd, LOCK_SH) == 0 && namesLockedFile(lockFile_, fd)) {
            fd_ = fd;
            return;
        }
        // Removed by its last holder in between: the file to hold is the one
        // under the name now.
        ::close(fd);
    }
}

SpeechSetupHold::~SpeechSetupHold() {
    if (fd_ < 0) return;
    // Alone with it, the file is removed while still locked, so that a
    // setup that opened it meanwhile finds it gone and makes another.
    if (lockRetryingInterrupts(fd_, LOCK_EX | LOCK_NB) == 0) removeHeldAlone(lockFile_, fd_);
    ::close(fd_);
}

bool SpeechSetupHold::held(const fs::path& tree) {
    return heldBesides(tree, {});
}

bool SpeechSetupHold::whileFree(const fs::path& folder, const fs::path& tree,
                                const std::function<void()>& work) {
    const fs::path lockFile = lockFileOf(folder);
    std::error_code error;
    platform::files::createOwnerOnlyDirectories(lockFile.parent_path(), error);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    // Checked and deleted under one lock: a setup's shared lock refuses it,
    // and a setup that comes after waits until the deletion is done.
    const bool alone =
        lockRetryingInterrupts(fd, LOCK_EX | LOCK_NB) == 0 && namesLockedFile(lockFile, fd);
    const bool free = alone && !heldBesides(tree, lockFile);
    if (free) work();
    // What the work left of the lock file goes as a last holder's does.
    if (alone) removeHeldAlone(lockFile, fd);
    ::close(fd);
    return free;
}

}  // namespace OrvoCapture
