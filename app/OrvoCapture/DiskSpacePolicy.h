#pragma once
// How much room a recording keeps free on the library's disk: below the
// margin the live screen warns; below the reserve the recording stops while
// its files and its meeting can still be closed cleanly.

#include <cstdint>
#include <string>

namespace OrvoCapture {

struct DiskSpacePolicy {
    enum class Verdict { enough, low, exhausted };

    static constexpr std::uint64_t kilobyte = 1000;
    static constexpr std::uint64_t megabyte = 1000 * kilobyte;
    // How often a recording asks the disk, in seconds of the session's clock.
    static constexpr double checkInterval = 10;

    std::uint64_t minimumMargin = 200 * megabyte;
    double marginSeconds = 600;  // of both tracks
    std::int64_t trackBitRate = 32000;
    // What the library's last writes of a recording need: its lines, the
    // finished meeting, a checkpoint of the database.
    std::uint64_t reserve = 32 * megabyte;

    // The larger of the minimum margin and `marginSeconds` of both tracks.
    std::uint64_t margin() const;
    // Below this the live screen warns: the margin, and at least
    // `marginSeconds` of both tracks more than the hard limit.
    std::uint64_t warning(std::uint64_t trackBytes) const;
    // The room a recording whose files hold `trackBytes` needs to stop
    // cleanly: closing copies each file once more into its plain form.
    std::uint64_t hardLimit(std::uint64_t trackBytes) const { return reserve + trackBytes; }
    Verdict verdict(std::uint64_t available, std::uint64_t trackBytes) const;

    // "150 MB", "2.5 GB", "500 KB", "12 bytes", as the live screen says it.
    static std::string sizeText(std::uint64_t bytes);
};

}  // namespace OrvoCapture
