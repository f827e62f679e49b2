/*
 * Gives a test its own folder under the system's temporary path: the constructor creates it,
 * write() and operator/ resolve names inside it, and the destructor deletes the tree.
 */
#pragma once
// A temporary folder removed with everything in it when the test ends.

#include "Files/Files.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace orvo_test {

class HarnessFolder {
  public:
    HarnessFolder() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvo-harness-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~HarnessFolder() { std::filesystem::remove_all(path_); }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    void write(const std::string& name, const std::string& text) const {
        // The name may contain subfolders, which must exist before the write.
        std::filesystem::create_directories((path_ / name).parent_path());
        platform::files::writeAtomically(path_ / name, text);
    }

  private:
    std::filesystem::path path_;
};

}  // namespace orvo_test
