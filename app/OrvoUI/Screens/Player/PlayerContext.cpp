/*
 * Works out one meeting's playback picture by setting three parts of the model against each other:
 * the store's file rows and transcript, the playback area's position and duration, and the
 * player's own findings. The player may hold another meeting, so what it says of a load counts
 * only after its meeting id has been compared with this one. `audioState` and `failure` are the
 * base that the loss texts and `audioLoss` build on, while `unheardTracks` decides track by track
 * what cannot be heard. Positions travel as fractions of the duration and become seconds just
 * before a lookup or a seek.
 */
#include "OrvoUI/Screens/Player/PlayerContext.h"

#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TimelineSegment.h"
#include "OrvoUI/Model/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace OrvoUI::Screens {

using Model::TranscriptLine;

namespace {

// Lines longer than this many characters are cut in the mini player.
constexpr std::size_t labelLimit = 40;

// "microphone track is missing" and the like, for "The …" or "the …".
std::string whatBecameOf(const MissingTrack& missing) {
    // A track that is not `me` is worded as system audio. `removed` leaves the switch for the last
    // return, so that wording is also the fallback.
    const std::string name =
        missing.track == Model::Track::me ? "microphone track" : "system audio track";
    switch (missing.cause) {
        case MissingTrack::Cause::unreachable:
            return name + "\u2019s drive isn\u2019t available";
        case MissingTrack::Cause::unreadable:
            return name + " can\u2019t be read";
        case MissingTrack::Cause::removed:
            break;
    }
    return name + " is missing";
}

}  // namespace

std::string rawValue(PlayerAudioState state) {
    switch (state) {
        case PlayerAudioState::playable:
            return "playable";
        case PlayerAudioState::missing:
            return "missing";
        case PlayerAudioState::unplayable:
            return "unplayable";
        case PlayerAudioState::absent:
            break;
    }
    return "absent";
}

// The player's own flag is not enough: it may be playing a different meeting, and this view would
// then show itself as playing.
bool PlayerContext::isPlaying() const {
    const auto& held = playerOf(*model).meetingID();
    return held && *held == meetingID && playerOf(*model).isPlaying();
}

// The order of the tests sets the answer. The sample store is settled first, by its rows alone, so
// it is never `missing` or `unplayable`. A failure counts only while playable files exist; once
// they are gone the same meeting is `missing`, even if the player still holds the failure.
PlayerAudioState PlayerContext::audioState() const {
    const auto& store = storeOf(*model);
    if (store.isSampleStore()) {
        return store.hasAudio(meetingID) ? PlayerAudioState::playable : PlayerAudioState::absent;
    }
    if (playbackOf(*model).hasPlayableAudio(meetingID)) {
        // Whether the player failed, not what it says of it: the words read
        // the meeting's files to name each track.
        return failure() ? PlayerAudioState::unplayable : PlayerAudioState::playable;
    }
    return store.hasAudio(meetingID) ? PlayerAudioState::missing : PlayerAudioState::absent;
}

// The pointer leads to the player's own failure rather than a copy, so use it at once and do not
// keep it across a new load.
const Model::PlaybackFailure* PlayerContext::failure() const {
    // Only the player's answer for this very meeting: a failure belongs to
    // the load that made it, and another meeting's load clears it.
    const auto& player = playerOf(*model);
    const auto& held = player.meetingID();
    if (!held || *held != meetingID || !player.failure()) return nullptr;
    return &*player.failure();
}

// The track-by-track wording wins when there is one, because it is more exact than the failure's
// general description. Both forms depend on whether a transcript exists.
std::string PlayerContext::unplayableReason() const {
    const auto* failed = failure();
    if (!failed) return {};
    const std::string each = eachTrackLost();
    if (each.empty()) return failed->userDescription(hasTranscript());
    return each + (hasTranscript() ? " \u00b7 the transcript is kept." : ".");
}

std::string PlayerContext::eachTrackLost() const {
    const auto* failed = failure();
    if (!failed || failed->kind != Model::PlaybackFailure::Kind::unreadable) return {};
    const auto tracks = unheardTracks(storeOf(*model).audioFiles(meetingID));
    // One track gone and the other unreadable: "its audio files can't be
    // read" would hide that one of them is not there at all.
    const bool eachItsOwn = std::any_of(
        tracks.begin(), tracks.end(),
        [](const MissingTrack& track) { return track.cause != MissingTrack::Cause::unreadable; });
    if (!eachItsOwn) return {};
    std::string told;
    // The first track opens the sentence with "The" and the next is joined by "and the". The order
    // comes from `unheardTracks`, so the microphone is named first.
    for (const MissingTrack& track : tracks)
        told += (told.empty() ? "The " : " and the ") + whatBecameOf(track);
    return told;
}

// One unreachable file is enough, even if others of the meeting were removed. The state is tested
// first, so an unreachable file does not count while something else is still playable.
bool PlayerContext::audioUnreachable() const {
    if (audioState() != PlayerAudioState::missing) return false;
    const auto files = storeOf(*model).audioFiles(meetingID);
    return std::any_of(files.begin(), files.end(),
                       [](const Model::AudioFileInfo& file) { return file.isUnreachable; });
}

std::vector<MissingTrack> PlayerContext::unheardTracks(
    const std::vector<Model::AudioFileInfo>& files) const {
    // What the player found of this very meeting's files; nothing before it
    // has tried them.
    const auto& player = playerOf(*model);
    const auto& held = player.meetingID();
    // With another meeting in the player the list is empty, so every available file below counts
    // as heard until this meeting has been tried.
    const auto undecoded = held && *held == meetingID ? player.unreadableFiles()
                                                      : std::vector<std::filesystem::path>();
    std::vector<MissingTrack> unheard;
    for (const Model::Track track : {Model::Track::me, Model::Track::others}) {
        // These flags sum up all files of one track, which may have several. A single available
        // file that the player has not rejected makes the track heard, whatever happened to the
        // rest.
        bool listed = false;
        bool present = false;
        bool heard = false;
        bool unreachable = false;
        for (const Model::AudioFileInfo& file : files) {
            if (file.track != track) continue;
            listed = true;
            unreachable = unreachable || file.isUnreachable;
            if (!file.isAvailable) continue;
            present = true;
            heard =
                heard || std::find(undecoded.begin(), undecoded.end(), file.url) == undecoded.end();
        }
        // A track never recorded (no system audio to capture) lists no
        // file and is not missing.
        if (!listed || heard) continue;
        // The cause nearest to working audio wins. A track with one undecodable file on disk and
        // another on an absent drive is `unreadable`; with no file on disk but one on an absent
        // drive it is `unreachable`; otherwise it is `removed`.
        const auto cause = present       ? MissingTrack::Cause::unreadable
                           : unreachable ? MissingTrack::Cause::unreachable
                                         : MissingTrack::Cause::removed;
        unheard.push_back({track, cause});
    }
    return unheard;
}

std::optional<MissingTrack> PlayerContext::missingTrack() const {
    // The sample store lists its files without them on disk and plays its
    // demo anyway. A failed load plays nothing: the no-audio bar speaks.
    const auto& store = storeOf(*model);
    if (store.isSampleStore() || failure()) return std::nullopt;
    // One read of the files answers both whether anything plays and which
    // track does not.
    const auto files = store.audioFiles(meetingID);
    const bool playable =
        std::any_of(files.begin(), files.end(),
                    [](const Model::AudioFileInfo& file) { return file.isAvailable; });
    if (!playable) return std::nullopt;
    const auto unheard = unheardTracks(files);
    if (unheard.empty()) return std::nullopt;
    // If both tracks are unheard, the microphone is reported, since `unheardTracks` tries it
    // first.
    return unheard.front();
}

std::string PlayerContext::trackNotice() const {
    const auto missing = missingTrack();
    // The qualifier is needed: inside this member a plain `trackNotice` would find the member
    // itself, not the free function that takes a track.
    return missing ? Screens::trackNotice(*missing) : std::string();
}

// A failure can outlast the files it was about. The state test keeps such a meeting from being
// called unreadable when it is in fact missing.
bool PlayerContext::audioUnreadable() const {
    const auto* failed = failure();
    return failed && failed->kind == Model::PlaybackFailure::Kind::unreadable &&
           audioState() == PlayerAudioState::unplayable;
}

// Loss of the files is decided before readability. A failure of another kind, with the files still
// there, gives `none`: the audio cannot be played now but is not lost.
Model::AudioLoss PlayerContext::audioLoss() const {
    if (!storeOf(*model).hasAudio(meetingID) || audioState() == PlayerAudioState::missing)
        return Model::AudioLoss::gone;
    return audioUnreadable() ? Model::AudioLoss::unreadable : Model::AudioLoss::none;
}

bool PlayerContext::hasTranscript() const {
    return !storeOf(*model).transcript(meetingID).empty();
}

std::string PlayerContext::durationText() const {
    if (storeOf(*model).isSampleStore())
        return Model::formatShortClock(Model::SampleData::meetingSeconds);
    // Rounded to the nearest second, unlike the playhead, which is cut: 125.6 seconds is formatted
    // as 126 here, while a playhead at that point is formatted as 125.
    return Model::formatShortClock(
        static_cast<std::int64_t>(std::llround(playbackOf(*model).playbackDuration(meetingID))));
}

std::string PlayerContext::currentTimeText() const {
    const double seconds =
        playbackOf(*model).playPosition.get() * playbackOf(*model).playbackDuration(meetingID);
    // `std::max` returns its first argument when the comparison is false, so a position that is
    // not a number also becomes 0 before the cast, which could not represent it.
    return Model::formatShortClock(static_cast<std::int64_t>(std::max(0.0, std::floor(seconds))));
}

std::optional<std::vector<Model::WaveBar>> PlayerContext::bars(int count) const {
    auto& store = storeOf(*model);
    if (store.isSampleStore()) {
        const auto& demo = Model::SampleData::waveform();
        if (count >= static_cast<int>(demo.size())) return demo;
        // Whole-number division makes `count` a target, not a cap. With 100 demo bars and a count
        // of 30 the stride is 3 and 34 bars are picked; with 60 it is 1 and all 100 are. A count
        // of zero or less also takes them all.
        std::size_t stride = count > 0 ? demo.size() / static_cast<std::size_t>(count) : 1;
        if (stride < 2) stride = 1;
        std::vector<Model::WaveBar> picked;
        for (std::size_t i = 0; i < demo.size(); i += stride) picked.push_back(demo[i]);
        return picked;
    }
    const auto waveform = store.waveform(meetingID);
    if (!waveform) return std::nullopt;
    const auto lines = store.transcript(meetingID);
    // The store's waveform holds no speakers here, so each time asked for is matched against the
    // transcript. The lambda refers to the local `lines` and must not be kept after this call.
    return waveform->bars(count,
                          [&lines](double seconds) { return Model::speakerAt(lines, seconds); });
}

std::vector<double> PlayerContext::bookmarks() const {
    const auto& store = storeOf(*model);
    const auto marked = store.marks(Model::LineMark::bookmark, meetingID);
    if (marked.empty()) return {};
    const double duration = playbackOf(*model).playbackDuration(meetingID);
    std::vector<double> fractions;
    // Walking the transcript rather than the marks gives the promised order and drops marks whose
    // line no longer exists. A line at 30 of 120 seconds yields 0.25; one starting beyond the end
    // is held at 1.
    for (const TranscriptLine& line : store.transcript(meetingID)) {
        if (marked.count(line.id)) {
            fractions.push_back(std::min(static_cast<double>(line.seconds()) / duration, 1.0));
        }
    }
    return fractions;
}

std::optional<TranscriptLine> PlayerContext::playingLine() const {
    const auto lines = storeOf(*model).transcript(meetingID);
    // The line named by the playback area comes first. If no line of this transcript has that id,
    // the time at the playhead decides instead.
    if (const auto& id = playbackOf(*model).playingLineID.get()) {
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const TranscriptLine& line) { return line.id == *id; });
        if (found != lines.end()) return *found;
    }
    return Model::lineAt(lines, playbackOf(*model).playPosition.get() *
                                    playbackOf(*model).playbackDuration(meetingID));
}

void PlayerContext::seek(double fraction) const {
    // `std::clamp` would let a value that is not a number through, as both of its comparisons are
    // false, so that case is caught first.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    playbackOf(*model).seek(meetingID, clamped * playbackOf(*model).playbackDuration(meetingID));
    // Read again: the seek may have started a load that knows the length.
    const auto line = Model::lineAt(storeOf(*model).transcript(meetingID),
                                    clamped * playbackOf(*model).playbackDuration(meetingID));
    if (!line) return;
    layoutOf(*model).revealTranscriptLine(line->id);
}

void PlayerContext::skip(double seconds) const {
    playbackOf(*model).skip(meetingID, seconds);
}

void PlayerContext::togglePlayback() const {
    playbackOf(*model).togglePlayback(meetingID);
}

std::string PlayerContext::lineLabel() const {
    const auto& store = storeOf(*model);
    if (const auto line = playingLine()) {
        // The store's person, on the sample store too: it carries the
        // user's renames over the demo's names.
        const std::string name = store.person(line->speakerID).name;
        return name + " · \u201C" + clippedText(line->plainText(false), labelLimit) + "\u201D";
    }
    const auto meeting = store.meeting(meetingID);
    return meeting ? meeting->short_ : std::string();
}

std::string PlayerContext::sheetTitle() const {
    const auto meeting = storeOf(*model).meeting(meetingID);
    return (meeting ? meeting->title : std::string("Meeting")) + " · Audio";
}

std::int64_t PlayerContext::speakerSlot(const std::string& speakerID) const {
    if (speakerID.empty()) return -1;
    const auto& store = storeOf(*model);
    // On the sample store the slot comes from the demo's people, whereas `lineLabel` takes the
    // name from the store.
    return store.isSampleStore() ? Model::SampleData::person(speakerID).slot
                                 : store.person(speakerID).slot;
}

// Names the lost track, then the other one as playing: a removed microphone file gives "The
// microphone track is missing. Playing the system audio only."
std::string trackNotice(const MissingTrack& missing) {
    const std::string playing = missing.track == Model::Track::me ? "Playing the system audio only."
                                                                  : "Playing the microphone only.";
    return "The " + whatBecameOf(missing) + ". " + playing;
}

// Counts grapheme clusters, not bytes, so an accented letter or a joined emoji is never cut in
// half. With a limit of 3, "abc" is returned as it is and "abcd" becomes "abc…"; the ellipsis
// comes on top of the limit.
std::string clippedText(const std::string& text, std::size_t limit) {
    const auto clusters = Model::unicode::graphemes(text);
    if (clusters.size() <= limit) return text;
    std::string kept;
    for (std::size_t i = 0; i < limit; ++i) kept.append(clusters[i]);
    return kept + "\u2026";
}

}  // namespace OrvoUI::Screens
