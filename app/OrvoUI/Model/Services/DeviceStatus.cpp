/*
 * Sums disk use, words the speech model label and hashes a calendar entry. Both storage sums go
 * through one clamping addition, so an oversized figure stays at the limit.
 */
#include "OrvoUI/Model/Services/DeviceStatus.h"

#include <functional>
#include <limits>

namespace OrvoUI::Model {
namespace {

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Two addends overflow only when they share a sign, so the sign of b alone picks the limit:
    // max + 1 gives max, min + -1 gives min.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

std::string SpeechModelStatus::label() const {
    return name + (isReady() ? " \u00B7 ready" : " \u00B7 missing");
}

std::int64_t StorageUsage::totalBytes() const {
    std::int64_t sum = 0;
    for (const std::int64_t part : {audioBytes, libraryBytes, translationModelBytes,
                                    unusedModelBytes, downloadBytes, otherBytes}) {
        sum = saturatingAdd(sum, part);
    }
    return sum;
}

std::int64_t StorageUsage::reclaimableBytes() const {
    return saturatingAdd(unusedModelBytes, downloadBytes);
}

}  // namespace OrvoUI::Model

// Reads the same four fields as the defaulted ==, so equal meetings hash alike; a field hashed
// here but not compared there would break that.
std::size_t std::hash<OrvoUI::Model::UpcomingMeeting>::operator()(
    const OrvoUI::Model::UpcomingMeeting& meeting) const noexcept {
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(std::hash<std::string>{}(meeting.time));
    mix(std::hash<std::string>{}(meeting.title));
    mix(std::hash<std::string>{}(meeting.subtitle));
    mix(std::hash<bool>{}(meeting.autoRecord));
    return seed;
}
