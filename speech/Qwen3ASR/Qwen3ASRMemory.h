#pragma once
// The recognizer's memory texts and limits: the warning for the large model
// on a small machine, the snapshot log line, and the cache ceiling per size.

#include "MLXCommon/Memory.h"
#include "Qwen3ASR/ASRModelSize.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace Qwen3ASR::Qwen3ASRMemory {

// Below 24 GiB the large model may swap; loading goes on either way.
bool needsLargeRAMWarning(std::uint64_t physicalMemoryBytes);
// Five lines to standard error (or the given stream).
void emitLargeRAMWarning(std::uint64_t physicalMemoryBytes);
void writeLargeRAMWarning(std::uint64_t physicalMemoryBytes, std::ostream& out);

std::string formatSnapshot(const MLXCommon::Memory::Snapshot& snapshot, const std::string& label);

// min(memory, 16 GiB) / 4 for large, min(memory, 8 GiB) / 8 for small.
std::int64_t cacheCeiling(ASRModelSize size, std::int64_t physicalMemoryBytes);

}  // namespace Qwen3ASR::Qwen3ASRMemory
