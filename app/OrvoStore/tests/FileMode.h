#pragma once
// The permission bits of a file, for tests of what the store creates.

#include <sys/stat.h>

#include <filesystem>

namespace OrvoStore::test {

// 0 when the file is not there.
inline mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

}  // namespace OrvoStore::test
