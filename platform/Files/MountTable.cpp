#include "Files/MountTable.h"

#include "Files/Files.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform::files {

namespace {

constexpr const char* tablePath = "/proc/self/mountinfo";

}  // namespace

MountTableWatch::MountTableWatch() : fd_(::open(tablePath, O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) {
        const int error = errno;
        throw FileError("cannot open the mount table: " + std::string(std::strerror(error)),
                        tablePath, error);
    }
}

MountTableWatch::~MountTableWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool MountTableWatch::changed() const {
    pollfd watched{fd_, POLLPRI, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watched.revents & (POLLPRI | POLLERR)) != 0;
}

}  // namespace platform::files
