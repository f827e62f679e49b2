#pragma once
// Why the final pass's audio spool could not be made, written or read.

#include "Error/Error.h"

#include <filesystem>
#include <string>

namespace OrvoPipeline {

class AudioSpoolError : public platform::Error {
  public:
    enum class Kind { create, write, read };

    AudioSpoolError(Kind kind, std::filesystem::path path, int errnoValue);

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    int errnoValue() const { return errno_; }

  private:
    Kind kind_;
    std::filesystem::path path_;
    int errno_;
};

}  // namespace OrvoPipeline
