/*
 * Creates a uniquely named folder, writes weights or raw text into it, and deletes it with its
 * contents when the object goes out of scope.
 */
#pragma once
// A temporary folder for the weights files one test writes.

#include "OrvoPipeline/RNNoiseWeights.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace OrvoPipeline::synthetic {

class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rnnoise-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and pattern holds the real name afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still used it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::string& name, const std::string& contents) const {
        const std::filesystem::path file = path_ / name;
        // Binary mode keeps line endings and NULs as given. The unnamed stream closes at the end
        // of this statement, so the contents are written out before the path is returned.
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }
    std::filesystem::path write(const std::string& name, const RNNoiseWeights& weights) const {
        return write(name, weights.text());
    }

  private:
    std::filesystem::path path_;
};

}  // namespace OrvoPipeline::synthetic
