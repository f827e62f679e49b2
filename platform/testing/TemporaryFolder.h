#pragma once
// A private folder in the process's own folder under the system's temporary
// folder, removed with everything in it when the owner goes away.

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
    friend const std::filesystem::path& processFolder();
    TemporaryFolder(const std::filesystem::path& parent, const std::string& prefix);

    std::filesystem::path path_;
};

// One folder for everything a test process writes outside a test's own
// TemporaryFolder (fixtures made once and shared by the tests of a suite).
// It is removed when the process exits normally. Processes the tests start
// (death tests among them, which end abnormally) write into the same folder.
const std::filesystem::path& processFolder();

}  // namespace platform::testing
