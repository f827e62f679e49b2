#pragma once
// The recurrent noise suppressor's weights, loaded and checked once and
// shared by the denoisers of every track of a run.

#include "Error/Error.h"
#include "OrvoPipeline/RNNoiseState.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace OrvoPipeline {

class RNNoiseModel {
  public:
    // The name of the weights file inside the folder where the model
    // provisioning keeps it.
    static constexpr std::string_view fileName = "weights_blob.bin";

    class LoadError : public platform::Error {
      public:
        enum class Kind { missing, invalid };

        static LoadError missing(const std::filesystem::path& path);
        // `reason` says what was wrong, for the log only.
        static LoadError invalid(const std::filesystem::path& path, const std::string& reason = {});

        Kind kind() const { return kind_; }
        const std::filesystem::path& path() const { return path_; }
        std::string description() const { return userDescription(); }

      private:
        LoadError(Kind kind, std::filesystem::path path, const std::string& logText,
                  std::string userText);
        Kind kind_;
        std::filesystem::path path_;
    };

    // Reads and checks the whole file, then makes one suppressor from it as a
    // check. Throws LoadError: `missing` when no file exists at the path,
    // `invalid` when it cannot be read, is malformed or yields no suppressor.
    explicit RNNoiseModel(const std::filesystem::path& contentsOf);
    ~RNNoiseModel();
    RNNoiseModel(const RNNoiseModel&) = delete;
    RNNoiseModel& operator=(const RNNoiseModel&) = delete;

    // A new suppressor over these weights. Throws RNNoiseState::Error.
    std::unique_ptr<RNNoiseState> makeState() const;

  private:
    // The checked weights, rewritten in canonical form into a sealed
    // in-memory file: the suppressor reads exactly what was checked, however
    // the original file changes afterwards.
    int sealedFile_ = -1;
    std::string sealedPath_;
};

}  // namespace OrvoPipeline
