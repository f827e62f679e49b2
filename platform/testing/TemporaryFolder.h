#pragma once
// A private folder under the system's temporary folder, removed with
// everything in it when the owner goes away.

#include <filesystem>
#include <string>

namespace platform::testing {

class TemporaryFolder {
  public:
    // `prefix` names the folder ("<prefix>-XXXXXX"), which helps tell apart
    // what a crashed test left behind.
    explicit TemporaryFolder(const std::string& prefix = "orvo-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes `contents` to `name` (a relative path, parents made as needed)
    // and returns the file's full path.
    std::filesystem::path write(const std::string& name, const std::string& contents) const;
    // The whole file; throws when it cannot be read.
    std::string read(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace platform::testing
