#pragma once
// One process's hold on the transfer of one model file. The model cache is
// the user's, shared by every Orvo process (one per library), and
// FileTransfers orders only the callers of its own process; two processes
// fetching one file would write the same staging names. An advisory lock on
// a file beside the staging files orders the processes too, and the kernel
// lets go of it when its holder ends, however it ends.

#include "AudioCommon/ConfinedFolder.h"
#include "Clock/Clock.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace AudioCommon {

class TransferLock {
  public:
    // Holds the lock file of the staging name (the name and ".lock") in the
    // model folder's ".incomplete", made when missing. While another process
    // holds it, calls `waiting` and tries again a quarter of a second later
    // on `clock`. Throws CancellationError once stopped, FileError when the
    // lock file cannot be made. On a file system without locks it holds
    // nothing, and only the process's own callers are ordered.
    TransferLock(const ConfinedFolder& modelFolder, const std::string& stagingName,
                 platform::Clock& clock, std::stop_token stop,
                 const std::function<void()>& waiting);
    // Removes the lock file, then lets go.
    ~TransferLock();
    TransferLock(const TransferLock&) = delete;
    TransferLock& operator=(const TransferLock&) = delete;

  private:
    // A holder that dies leaves its file, unlocked, to the next one.
    std::string name_;
    std::optional<ConfinedFolder> folder_;
    UniqueFd fd_;
};

}  // namespace AudioCommon
