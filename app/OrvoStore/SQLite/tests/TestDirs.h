#pragma once
// A fresh, empty folder per test under the build tree.

#include <filesystem>
#include <string>

namespace OrvoStore::SQLite::test {

inline std::filesystem::path freshDir(const std::string& group, const std::string& name) {
    auto dir = std::filesystem::path(ORVO_TEST_BINARY_DIR) / group / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace OrvoStore::SQLite::test
