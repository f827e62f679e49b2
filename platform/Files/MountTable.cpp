#include "Files/MountTable.h"

#include "Files/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

namespace platform::files {

namespace fs = std::filesystem;

namespace {

constexpr const char* tablePath = "/proc/self/mountinfo";

// A field of the table, whose spaces, tabs, line breaks and backslashes the
// kernel writes as a backslash and three octal digits.
std::string unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                       field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (!octal) {
            out += field[i];
            continue;
        }
        out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                 (field[i + 3] - '0'));
        i += 3;
    }
    return out;
}

// Whether `path` is `folder` or lies below it, component by component.
bool within(const fs::path& folder, const fs::path& path) {
    auto inner = path.begin();
    for (const auto& part : folder) {
        if (part.empty()) continue;  // the trailing "" of "/"
        if (inner == path.end() || *inner != part) return false;
        ++inner;
    }
    return true;
}

}  // namespace

std::optional<fs::path> mountPointOf(const fs::path& path) {
    std::error_code error;
    fs::path existing = fs::absolute(path, error);
    if (error) return std::nullopt;
    // A missing folder is held by the file system of the nearest one above.
    while (!fs::exists(fs::symlink_status(existing, error)) && existing.has_relative_path())
        existing = existing.parent_path();
    const fs::path resolved = fs::canonical(existing, error);
    if (error) return std::nullopt;
    std::string table;
    try {
        table = readFile(tablePath);
    } catch (const FileError&) {
        return std::nullopt;
    }
    // The longest mount point above the path; of two at the same place the
    // later, mounted over the earlier.
    std::optional<fs::path> found;
    std::size_t at = 0;
    while (at < table.size()) {
        const std::size_t end = std::min(table.find('\n', at), table.size());
        const std::string line = table.substr(at, end - at);
        at = end + 1;
        // id, parent id, device, root within the file system, mount point.
        std::size_t start = 0;
        for (int skipped = 0; skipped < 4 && start != std::string::npos; ++skipped) {
            start = line.find(' ', start);
            if (start != std::string::npos) ++start;
        }
        if (start == std::string::npos) continue;
        const std::size_t stop = line.find(' ', start);
        const fs::path point = unescaped(line.substr(start, stop - start));
        if (!point.is_absolute() || !within(point, resolved)) continue;
        if (!found || std::distance(point.begin(), point.end()) >=
                          std::distance(found->begin(), found->end()))
            found = point;
    }
    return found;
}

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

}  // namespace platform::files
