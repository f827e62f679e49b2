/*
 * Turns byte counts into the texts and the limit that the model loader uses around a load. The
 * warning and the log line only format numbers, dividing by powers of two, so their "GB" and "MB"
 * are 2^30 and 2^20 bytes. Nothing here keeps state or allocates tensors.
 */
#include "Qwen3ASR/Qwen3ASRMemory.h"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

namespace Qwen3ASR::Qwen3ASRMemory {

namespace {

constexpr double gibibyte = 1073741824.0;
constexpr double mebibyte = 1048576.0;

}  // namespace

bool needsLargeRAMWarning(std::uint64_t physicalMemoryBytes) {
    // The comparison is strict, so a machine with exactly 24 GiB gets no warning.
    return static_cast<double>(physicalMemoryBytes) / gibibyte < 24.0;
}

void writeLargeRAMWarning(std::uint64_t physicalMemoryBytes, std::ostream& out) {
    const std::string gigabytes =
        fmt::format("{:.0f}", static_cast<double>(physicalMemoryBytes) / gibibyte);
    out << "[Qwen3ASR] Warning: loading 1.7B variant on " << gigabytes << " GB machine.\n"
        << "[Qwen3ASR]   The 1.7B model has been observed to swap and stall on <" << 24
        << " GB systems\n"
        << "[Qwen3ASR]   when other apps are running. If you see a hang, consider:\n"
        << "[Qwen3ASR]     kestrova/Qwen3-ASR-0.6B-MLX-8bit   (recommended for 8-16 GB)\n"
        << "[Qwen3ASR]     kestrova/Qwen3-ASR-1.7B-MLX-4bit   (smaller, similar quality)\n";
    // The given stream may buffer, so the flush gets the text out before the load begins.
    out.flush();
}

void emitLargeRAMWarning(std::uint64_t physicalMemoryBytes) {
    writeLargeRAMWarning(physicalMemoryBytes, std::cerr);
}

std::string formatSnapshot(const MLXCommon::Memory::Snapshot& snapshot, const std::string& label) {
    return fmt::format("[Qwen3ASR][mem] {}: active={:.0f} MB cache={:.0f} MB peak={:.0f} MB", label,
                       static_cast<double>(snapshot.activeMemory) / mebibyte,
                       static_cast<double>(snapshot.cacheMemory) / mebibyte,
                       static_cast<double>(snapshot.peakMemory) / mebibyte);
}

std::int64_t cacheCeiling(ASRModelSize size, std::int64_t physicalMemoryBytes) {
    if (size == ASRModelSize::large) {
        // A 64 GiB and a 16 GiB machine both get 4 GiB; an 8 GiB one gets 2 GiB.
        return std::min<std::int64_t>(physicalMemoryBytes, 17179869184) / 4;
    }
    return std::min<std::int64_t>(physicalMemoryBytes, 8589934592) / 8;
}

}  // namespace Qwen3ASR::Qwen3ASRMemory
