#pragma once
// The loudness profile of a meeting's parallel audio tracks: per equal time
// bin the largest RMS over the tracks, normalised so the loudest bin is 1.

#include "OrvoUI/Model/MeetingWaveform.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace OrvoStore::WaveformExtractor {

// Nothing for fewer than 1 bin or when no file decodes to at least one
// frame. Files that do not open are skipped. The duration is the longest
// track's, counted in decoded frames.
std::optional<OrvoUI::Model::MeetingWaveform> compute(
    const std::vector<std::filesystem::path>& files, std::int64_t bins);

// x rounded to 3 decimals, halves away from zero.
double roundToThousandths(double x);

}  // namespace OrvoStore::WaveformExtractor
