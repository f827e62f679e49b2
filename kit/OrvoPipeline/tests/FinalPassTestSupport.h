#pragma once
// Shared pieces of the final-pass tests: a block error, small block
// settings, a file-size limit that makes spool writes fail for real, and the
// end of a diarization confirmed to the end of the track.

#include "Error/Error.h"
#include "OrvoPipeline/WindowedDiarizer.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <limits>

namespace FinalPassTest {

inline constexpr double inf = std::numeric_limits<double>::infinity();

class BlockFailed : public platform::Error {
  public:
    BlockFailed() : platform::Error("block failed") {}
};

// 10 s blocks, a 5 s least last block and a 1 s border search, so that a
// short track has several blocks.
inline OrvoPipeline::WindowedDiarizer::Config smallBlocks() {
    OrvoPipeline::WindowedDiarizer::Config config;
    config.blockSeconds = 10;
    config.minLastBlockSeconds = 5;
    config.boundarySearchSeconds = 1;
    return config;
}

// While alive, no file of the process may grow beyond `bytes`; writes past
// it fail with EFBIG (the signal the kernel would send is ignored).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (::sigaction(SIGXFSZ, &ignore, &previous_) != 0) std::abort();
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) std::abort();
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::sigaction(SIGXFSZ, &previous_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    struct sigaction previous_ {};
    rlimit saved_{};
};

}  // namespace FinalPassTest
