/*
 * Works out whether a speaker was heard in the room, remotely or both, and words the diagnostics
 * shown about speaker detection. Seconds and transcript lines are both reduced to a set of tracks,
 * and one function turns that set into a presence, so the two sources follow the same rule. The
 * microphone track stands for the room and the system track for remote.
 */
#include "OrvoUI/Model/SpeakerPresence.h"

namespace OrvoUI::Model {

std::string_view label(SpeakerPresence presence) {
    switch (presence) {
        case SpeakerPresence::room:
            return "in the room";
        case SpeakerPresence::remote:
            return "remote";
        case SpeakerPresence::both:
            return "in the room + remote";
    }
    // Reached only by a value outside the enumerators; the result is then empty.
    return {};
}

std::optional<SpeakerPresence> presenceFromTracks(const std::set<Track>& tracks) {
    const bool room = tracks.count(Track::me) > 0;
    const bool remote = tracks.count(Track::others) > 0;
    if (room && remote) return SpeakerPresence::both;
    if (room) return SpeakerPresence::room;
    if (remote) return SpeakerPresence::remote;
    return std::nullopt;
}

// Any amount above zero counts, however short; with zero on both tracks there is no presence.
std::optional<SpeakerPresence> presenceFromSeconds(double micSeconds, double systemSeconds) {
    std::set<Track> tracks;
    if (micSeconds > 0) tracks.insert(Track::me);
    if (systemSeconds > 0) tracks.insert(Track::others);
    return presenceFromTracks(tracks);
}

std::optional<SpeakerPresence> presenceFromLines(const std::vector<TranscriptLine>& lines,
                                                 std::string_view speakerID) {
    std::set<Track> tracks;
    for (const TranscriptLine& line : lines) {
        // Lines without a source say nothing about where the speaker was.
        if (line.speakerID == speakerID && line.source) tracks.insert(*line.source);
    }
    return presenceFromTracks(tracks);
}

// Adds up all entries sharing the key before deciding: one with 5 s of microphone and another with
// 3 s of system audio together give both.
std::optional<SpeakerPresence> MeetingSpeakerInfo::presence(
    std::string_view key, const std::vector<MeetingSpeakerInfo>& roster) {
    bool found = false;
    double mic = 0;
    double system = 0;
    for (const MeetingSpeakerInfo& entry : roster) {
        if (entry.key != key) continue;
        found = true;
        mic += entry.micSeconds;
        system += entry.systemSeconds;
    }
    if (!found) return std::nullopt;
    return presenceFromSeconds(mic, system);
}

// unifiedRan matters only when the engine is not hybrid.
std::string SpeakerDiagnostics::engineLabel() const {
    if (engine == SpeakerEngine::hybrid) return "Compatibility";
    return unifiedRan ? "Standard" : "Compatibility (standard mode not loaded)";
}

std::string SpeakerDiagnostics::summary() const {
    auto counted = [](std::int64_t n, std::string_view noun) {
        // Only exactly 1 is singular, giving "1 speaker" but "0 speakers".
        return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
    };
    return engineLabel() + " · " + counted(speakersFound, "speaker") + " · " +
           counted(backgroundLines, "background line");
}

}  // namespace OrvoUI::Model
