#pragma once
// The capture session's track files in a meeting's audio folder, and the
// rate it records them at: what recovery and the transcription queue look
// for there.

#include "OrvoUI/Model/Track.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace OrvoStore::UI {

inline const std::vector<std::pair<OrvoUI::Model::Track, const char*>> kTrackFiles = {
    {OrvoUI::Model::Track::me, "mic-me.m4a"}, {OrvoUI::Model::Track::others, "system-others.m4a"}};
inline constexpr int kTrackSampleRate = 16000;

inline bool isTrackFile(const std::filesystem::path& file) {
    for (const auto& [track, name] : kTrackFiles)
        if (file.filename() == name) return true;
    return false;
}

}  // namespace OrvoStore::UI
