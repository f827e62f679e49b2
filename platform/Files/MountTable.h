#pragma once
// The process's table of mounted file systems: where a path's file system
// is mounted, and a watch over the table. A drive plugged in or pulled out,
// a share mounted or lost changes it, and the kernel marks the table's file
// (/proc/self/mountinfo) with a priority event when it does, so that a
// caller waits on its descriptor instead of looking again and again.

#include <filesystem>
#include <optional>

namespace platform::files {

// The mount point of the file system that holds `path` (for a path that is
// not there, the one that holds the nearest folder above it that is), as
// the process's mount table says; none when the table cannot be read or
// the path cannot be looked at.
std::optional<std::filesystem::path> mountPointOf(const std::filesystem::path& path);

class MountTableWatch {
  public:
    // Throws FileError when the table cannot be opened.
    MountTableWatch();
    ~MountTableWatch();
    MountTableWatch(const MountTableWatch&) = delete;
    MountTableWatch& operator=(const MountTableWatch&) = delete;

    // Readable for priority events (POLLPRI; an exceptional condition to
    // select) once the table changed. Asking the kernel, by poll or by
    // select, takes the event: the next one comes with the next change.
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace platform::files
