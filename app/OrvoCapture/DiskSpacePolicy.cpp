#include "OrvoCapture/DiskSpacePolicy.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace OrvoCapture {

namespace {

std::uint64_t bothTracksBytes(std::int64_t bitRate, double seconds) {
    return static_cast<std::uint64_t>(std::llround(2 * static_cast<double>(bitRate) / 8 * seconds));
}

}  // namespace

std::uint64_t DiskSpacePolicy::margin() const {
    return std::max(minimumMargin, bothTracksBytes(trackBitRate, marginSeconds));
}

std::uint64_t DiskSpacePolicy::warning(std::uint64_t trackBytes) const {
    return std::max(margin(), hardLimit(trackBytes) + bothTracksBytes(trackBitRate, marginSeconds));
}

DiskSpacePolicy::Verdict DiskSpacePolicy::verdict(std::uint64_t available,
                                                  std::uint64_t trackBytes) const {
    const std::uint64_t limit = hardLimit(trackBytes);
    if (available < limit) return Verdict::exhausted;
    if (available < warning(trackBytes)) return Verdict::low;
    return Verdict::enough;
}

std::string DiskSpacePolicy::sizeText(std::uint64_t bytes) {
    if (bytes >= 1000 * megabyte) {
        const double gigabytes = static_cast<double>(bytes) / (1000.0 * megabyte);
        // std::to_chars, where printf would write the process locale's decimal comma.
        char text[32];
        const auto written =
            std::to_chars(text, text + sizeof text, gigabytes, std::chars_format::fixed, 1);
        return std::string(text, written.ptr) + " GB";
    }
    // Rounded down, so the room told is never more than there is; a disk
    // with less than a megabyte left tells what it has, not "0 MB".
    if (bytes >= megabyte) return std::to_string(bytes / megabyte) + " MB";
    if (bytes >= kilobyte) return std::to_string(bytes / kilobyte) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace OrvoCapture
