#pragma once
// A speech model setup's claim on the files it works with in the shared
// model cache, and whether any setup claims a folder: the clean-up of
// setup files leaves alone what a setup of any Orvo process still needs.
// The claim is a shared advisory lock on a lock file in the folder's
// ".incomplete", beside those of the file transfers: setups of one model in
// two processes both hold it, and the kernel lets go when a holder ends,
// however it ends.

#include <filesystem>
#include <functional>

namespace OrvoCapture {

class SpeechSetupHold {
  public:
    // Holds the folder's "setup.lock", made (and its folders) when missing.
    // A folder that cannot take it is not held; the setup goes on without.
    explicit SpeechSetupHold(const std::filesystem::path& folder);
    // Lets go; the lock file goes with the last holder.
    ~SpeechSetupHold();
    SpeechSetupHold(const SpeechSetupHold&) = delete;
    SpeechSetupHold& operator=(const SpeechSetupHold&) = delete;

    // Whether a setup or a file transfer holds a lock file anywhere in the
    // tree, in this process or another. Links are not followed.
    static bool held(const std::filesystem::path& tree);

    // Runs `work` (the deletion of `tree`, where the folder's setup files
    // are) with the folder's "setup.lock" held exclusively, when no setup
    // holds it and no file transfer holds a lock in the tree; never waits.
    // A setup that starts meanwhile waits for it, then holds a lock file of
    // its own, so nothing it writes goes. Answers whether `work` ran.
    static bool whileFree(const std::filesystem::path& folder, const std::filesystem::path& tree,
                          const std::function<void()>& work);

  private:
    std::filesystem::path lockFile_;
    int fd_ = -1;
};

}  // namespace OrvoCapture
