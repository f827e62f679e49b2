#pragma once
// Where speakers took part (in the room, remote, or both), the roster of a
// recording's voices, and how the speakers of the last recording were found.

#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

enum class SpeakerPresence { room, remote, both };

constexpr auto rawValueTable(SpeakerPresence) {
    return platform::rawValues<SpeakerPresence>({
        {SpeakerPresence::room, "room"},
        {SpeakerPresence::remote, "remote"},
        {SpeakerPresence::both, "both"},
    });
}

// "in the room", "remote", "in the room + remote".
std::string_view label(SpeakerPresence presence);

// The microphone track means the room, the system audio remote.
std::optional<SpeakerPresence> presenceFromTracks(const std::set<Track>& tracks);
// Tracks with more than 0 seconds of speech.
std::optional<SpeakerPresence> presenceFromSeconds(double micSeconds, double systemSeconds);
// The source tracks of the key's lines (lines without a source say nothing).
std::optional<SpeakerPresence> presenceFromLines(const std::vector<TranscriptLine>& lines,
                                                 std::string_view speakerID);

// One voice the speaker identification kept apart in a recording.
struct MeetingSpeakerInfo {
    std::string key{};  // the key it is shown under; empty while it has none
    std::int64_t uid = 0;
    bool isMe = false;
    std::optional<std::string> meEvidence{};  // why it was taken as the user
    double micSeconds = 0;
    double systemSeconds = 0;
    double firstSeen = 0;  // seconds from the start of the recording
    bool isBackground = false;
    std::optional<std::vector<float>> voice{};  // voiceprint

    std::optional<SpeakerPresence> presence() const {
        return presenceFromSeconds(micSeconds, systemSeconds);
    }
    // Summed over every entry shown under `key`; none when no entry is.
    static std::optional<SpeakerPresence> presence(std::string_view key,
                                                   const std::vector<MeetingSpeakerInfo>& roster);

    bool operator==(const MeetingSpeakerInfo&) const = default;
};

struct SpeakerDiagnostics {
    SpeakerEngine engine = SpeakerEngine::unified;
    bool unifiedRan = false;
    std::int64_t speakersFound = 0;
    std::int64_t backgroundLines = 0;
    std::vector<std::string> skipped{};  // speaker steps the run skipped

    std::string engineLabel() const;
    // "Standard · 3 speakers · 1 background line"
    std::string summary() const;

    bool operator==(const SpeakerDiagnostics&) const = default;
};

}  // namespace OrvoUI::Model
