#pragma once
// IEEE-float WAV files for tests: the samples are stored exactly as given, so
// a decoder's output can be compared with them bit for bit.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace platform::testing {

// `channels` (all of one length) as 32-bit (`Sample` float) or 64-bit
// (double) float samples at `sampleRate`, interleaved; the folder is made.
// Float unless said, for channels given as a braced list.
template <class Sample = float>
void writeFloatWAV(const std::filesystem::path& path, int sampleRate,
                   const std::vector<std::vector<Sample>>& channels) {
    static_assert(sizeof(Sample) == 4 || sizeof(Sample) == 8, "float or double samples");
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    const auto frames = static_cast<std::uint32_t>(channels.front().size());
    const auto count = static_cast<std::uint16_t>(channels.size());
    constexpr auto width = static_cast<std::uint16_t>(sizeof(Sample));
    const std::uint32_t dataBytes = frames * count * width;
    std::ofstream out(path, std::ios::binary);
    // Little-endian fields, as on every machine this runs on.
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(count);
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * count * width);
    u16(static_cast<std::uint16_t>(count * width));
    u16(static_cast<std::uint16_t>(8 * width));
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (const auto& channel : channels)
            out.write(reinterpret_cast<const char*>(&channel[i]), width);
}

}  // namespace platform::testing
