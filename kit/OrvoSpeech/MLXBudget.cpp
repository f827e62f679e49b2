/*
 * Converts between megabytes and the byte counts of the MLX memory functions, keeping no state of
 * its own.
 */
#include "OrvoSpeech/MLXBudget.h"

#include "MLXCommon/Memory.h"

#include <algorithm>

namespace OrvoSpeech::MLXBudget {

namespace {

constexpr std::int64_t megabyte = 1048576;

}  // namespace

std::int64_t cacheLimitMB() {
    return MLXCommon::Memory::cacheLimit() / megabyte;
}

void setCacheLimit(std::int64_t megabytes) {
    // Clamping has to come before the multiplication: maxMegabytes times 1048576 is
    // 9223372036853727232, and one megabyte more would overflow the signed type.
    MLXCommon::Memory::setCacheLimit(std::clamp<std::int64_t>(megabytes, 0, maxMegabytes) *
                                     megabyte);
}

void clearCache() {
    MLXCommon::Memory::clearCache();
}

double activeMB() {
    // Division in double keeps the fraction, so 1572864 bytes give 1.5.
    return static_cast<double>(MLXCommon::Memory::snapshot().activeMemory) / megabyte;
}

double cacheMB() {
    return static_cast<double>(MLXCommon::Memory::snapshot().cacheMemory) / megabyte;
}

}  // namespace OrvoSpeech::MLXBudget
