#pragma once
// Small records the meeting store and the live recorder exchange with the
// app model: line marks, deleted audio kept for undo, audio files of a
// recording and of a meeting, and stored translations. The raw values of
// LineMark are what the library stores.

#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Track.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OrvoUI::Model {

enum class LineMark { bookmark, highlight };

constexpr auto rawValueTable(LineMark) {
    return platform::rawValues<LineMark>({
        {LineMark::bookmark, "bookmark"},
        {LineMark::highlight, "highlight"},
    });
}

// What a deletion of a meeting's audio moved to the trash, kept for undo.
struct AudioDeletion {
    std::string meetingID{};
    std::vector<std::int64_t> fileIDs{};
    double deletedAt = 0;  // seconds since 1970

    bool operator==(const AudioDeletion&) const = default;
};

// One track's audio file written by a recording.
struct LiveAudioFile {
    Track track = Track::me;
    std::filesystem::path url{};  // inside the meeting's audio folder
    double durationSeconds = 0;

    bool operator==(const LiveAudioFile&) const = default;
};

// A registered audio file of a meeting.
struct AudioFileInfo {
    std::string name{};  // last path component
    Track track = Track::me;
    std::int64_t byteSize = 0;
    double durationSeconds = 0;
    std::filesystem::path url{};
    bool isAvailable = false;  // the file exists on disk now
    // Not available because its drive cannot be reached (unplugged, failing,
    // the library's folders gone from its mount point), not known deleted.
    bool isUnreachable = false;

    bool operator==(const AudioFileInfo&) const = default;
};

// A stored translation of one line or one paragraph.
struct StoredTranslation {
    std::string text{};
    // A line's translation cache key, or a paragraph's span key.
    std::string key{};
    std::string sourceLanguage{};  // empty for paragraphs

    bool operator==(const StoredTranslation&) const = default;
};

}  // namespace OrvoUI::Model
