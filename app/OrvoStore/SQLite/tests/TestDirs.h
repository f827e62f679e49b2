#pragma once
// A fresh, empty folder per test, inside the test process's own folder.

#include "testing/TemporaryFolder.h"

#include <filesystem>
#include <string>

namespace OrvoStore::SQLite::test {

inline std::filesystem::path freshDir(const std::string& group, const std::string& name) {
    auto dir = platform::testing::processFolder() / group / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace OrvoStore::SQLite::test
