#pragma once
// The transfers of model files under way in the process, one a destination:
// loads that start together (a recording's two voice detectors, a load
// beside Settings' download) would each fetch the same file into the same
// staging names. The first caller for a destination fetches it; a later one
// waits for that transfer, follows its progress, and takes what it placed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>

namespace AudioCommon {

// The members are virtual so that a shared module with its own copy of this
// library, once handed the program's registry (share), runs the program's
// code on it and none of its own.
class FileTransfers {
  public:
    // Held by the caller that fetches; the destination is free again once
    // it goes.
    class Transfer {
      public:
        virtual ~Transfer() = default;
        // Bytes of the file on disk so far, handed to the callers waiting.
        virtual void progressed(std::int64_t bytes) = 0;
    };

    virtual ~FileTransfers() = default;

    // The hold on `destination` once no other caller of the process fetches
    // it; none after waiting for the one that did, having handed its file's
    // progress in bytes to `follow` (the caller then looks for the file and
    // claims again if that transfer failed). Throws CancellationError once
    // stopped (the other transfer goes on).
    virtual std::unique_ptr<Transfer> claim(const std::filesystem::path& destination,
                                            std::stop_token stop,
                                            const std::function<void(std::int64_t)>& follow) = 0;

    // The registry this copy of the download code uses: its own, or the
    // one it was handed.
    static std::shared_ptr<FileTransfers> current();
    // Makes this copy of the download code use `registry` from now on. A
    // shared module that keeps its own copy of this library takes the
    // program's before it downloads anything, so that both fetch each file
    // once.
    static void share(std::shared_ptr<FileTransfers> registry);
};

}  // namespace AudioCommon
