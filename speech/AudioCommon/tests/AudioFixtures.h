#pragma once
// Audio files made at test time with the ffmpeg tool, and small signal checks.

#include "testing/TemporaryFolder.h"

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

inline std::filesystem::path dir(const std::string& name) {
    // Within the process's own folder, so tests run side by side do not share
    // files and nothing is left in the build tree.
    auto d = platform::testing::processFolder() / name;
    std::filesystem::create_directories(d);
    return d;
}

// One ffmpeg expression per channel (in t, seconds), e.g. "0.5*sin(2*PI*440*t)".
inline std::filesystem::path encode(const std::filesystem::path& out, int rate, double seconds,
                                    const std::vector<std::string>& channels,
                                    const std::string& codecOptions = "-c:a pcm_s16le") {
    std::string expressions;
    for (const auto& e : channels) expressions += (expressions.empty() ? "" : "|") + e;
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'aevalsrc=" + expressions +
        ":s=" + std::to_string(rate) + ":d=" + std::to_string(seconds) + "' " + codecOptions +
        " '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + command);
    return out;
}

inline std::string sine(double amplitude, double hz) {
    return std::to_string(amplitude) + "*sin(2*PI*" + std::to_string(hz) + "*t)";
}

// Frequency from upward zero crossings over the middle 80%.
inline double frequencyOf(const std::vector<float>& s, double rate) {
    const std::size_t from = s.size() / 10, to = s.size() - s.size() / 10;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) crossings += (s[i - 1] < 0 && s[i] >= 0);
    return crossings / (static_cast<double>(to - from) / rate);
}

// RMS over the middle 80%.
inline double rmsOf(const std::vector<float>& s) {
    const std::size_t from = s.size() / 10, to = s.size() - s.size() / 10;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

}  // namespace fixtures
