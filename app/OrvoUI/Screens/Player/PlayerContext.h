#pragma once
// What the player views of one meeting ask of the application's one player:
// whether it plays this meeting, whether the audio can be played, its
// length, waveform bars, bookmarks and the line at the playhead, and the
// seeks, skips and play/pause they perform. Holds nothing but the model and
// the meeting id, and reads both again on every call, so a view that asks
// inside a binding sees the newest state. Main thread only.

#include "OrvoUI/Model/Track.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Model/WaveBar.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
struct AudioFileInfo;
struct PlaybackFailure;
}  // namespace OrvoUI::Model

namespace OrvoUI::Screens {

// `unplayable`: the files are there but the player could not play them
// (no sound server, nothing decodable); the player says why.
enum class PlayerAudioState { playable, missing, absent, unplayable };

std::string rawValue(PlayerAudioState state);

// A track of the meeting that cannot be heard, and why.
struct MissingTrack {
    enum class Cause {
        removed,      // its file is not on disk
        unreachable,  // its file is on a drive that cannot be reached now
        unreadable,   // its file is there, but the player found no audio in it
    };
    Model::Track track = Model::Track::me;
    Cause cause = Cause::removed;
    bool operator==(const MissingTrack&) const = default;
};

struct PlayerContext {
    std::shared_ptr<Model::AppModel> model;
    std::string meetingID;

    // This meeting is the one the player holds, and it plays.
    bool isPlaying() const;
    PlayerAudioState audioState() const;
    // Why this meeting's audio cannot be played while `audioState` is
    // unplayable, else "".
    std::string unplayableReason() const;
    // What became of each track when the player found one unreadable and
    // the other is not there ("The microphone track is missing and the
    // system audio track can’t be read"), else "": the no-audio bar and
    // the tabs waiting for a transcript name both alike.
    std::string eachTrackLost() const;
    // Missing because the drive that holds the files cannot be reached,
    // rather than because they were removed.
    bool audioUnreachable() const;
    // The one track that cannot be heard while the rest plays; none while
    // every listed track has its file and the player has not found one it
    // cannot decode, and none while nothing plays (the no-audio bar speaks
    // for that).
    std::optional<MissingTrack> missingTrack() const;
    // What the player bars say of that track, else "".
    std::string trackNotice() const;
    // Unplayable because the player found no audio it can decode in the
    // files, rather than nothing to play them on.
    bool audioUnreadable() const;
    // What the player bar tells of the audio, for what a meeting waiting
    // for its transcript may promise: the store's rows alone do not say
    // whether the files are still on disk, nor readable.
    Model::AudioLoss audioLoss() const;
    // The meeting has transcript lines: only then do the no-audio texts
    // tell that the transcript is kept.
    bool hasTranscript() const;
    std::string durationText() const;
    // "mm:ss" of the playhead, whole seconds dropped toward zero.
    std::string currentTimeText() const;
    // None while the store has no waveform for the meeting (the sample store
    // always has one).
    std::optional<std::vector<Model::WaveBar>> bars(int count) const;
    // Fractions 0...1 of the bookmarked lines, in transcript order.
    std::vector<double> bookmarks() const;
    std::optional<Model::TranscriptLine> playingLine() const;
    // Seeks to a fraction (clamped; not a number is 0) and asks the
    // transcript to reveal the line there, with a new token every time.
    void seek(double fraction) const;
    // Moves by seconds from the playhead without revealing a line: the
    // skip buttons and the waveform's accessibility steps.
    void skip(double seconds) const;
    // Pauses when this meeting plays, else plays it; a meeting without
    // playable audio is only prepared.
    void togglePlayback() const;
    // The playing line as "Name · “text”" (at most 40 characters of text,
    // then "…"), else the meeting's short title, else "".
    std::string lineLabel() const;
    // The sheet's header: the meeting's title, or "Meeting", then " · Audio".
    std::string sheetTitle() const;
    // A speaker's colour slot: -1 for no speaker, 0 for the user.
    std::int64_t speakerSlot(const std::string& speakerID) const;

  private:
    // The failure of the player's newest load when that load was this
    // meeting's, else none.
    const Model::PlaybackFailure* failure() const;
    // Every recorded track of `files`, the meeting's, that cannot be heard,
    // the microphone first: its files gone, or, once the player has tried
    // them, none of them decoded.
    std::vector<MissingTrack> unheardTracks(const std::vector<Model::AudioFileInfo>& files) const;
};

// What the player bars say of a track that cannot be heard while the other
// plays.
std::string trackNotice(const MissingTrack& missing);

// The mini player's label text: at most `limit` grapheme clusters, else the
// first `limit` and "…".
std::string clippedText(const std::string& text, std::size_t limit);

}  // namespace OrvoUI::Screens
