// The playback state behind the detail screen's player: which meeting the
// one player holds, where it is, the line being played, and citations and
// search hits that open a meeting at a line and play it.

#include "OrvoUI/Model/Areas/AppModelPlayback.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TimelineSegment.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Model {

namespace {

constexpr double sampleDurationSeconds = 3128;

std::optional<TranscriptLine> lineWithID(const std::vector<TranscriptLine>& lines,
                                         const std::string& lineID) {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const TranscriptLine& line) { return line.id == lineID; });
    if (found == lines.end()) return std::nullopt;
    return *found;
}

}  // namespace

AppModelPlayback::AppModelPlayback(AppModel& model, AppModelNavigation& navigation)
    : AppModelArea(model), navigation_(navigation) {}

void AppModelPlayback::followPlayer() {
    player().setOnTime([model = weakOf(model_)](double seconds) {
        if (const auto self = model.lock()) playbackOf(*self).playerDidMove(seconds);
    });
}

void AppModelPlayback::preparePlayback(const std::string& meetingID,
                                       const std::optional<std::vector<TranscriptLine>>& lines) {
    assertMainThread();
    if (playbackMeetingID.get() != meetingID) {
        if (playbackMeetingID.get()) {
            playPosition.set(0.0);
            playingLineID.set(std::nullopt);
        }
        playbackMeetingID.set(meetingID);
        player().unload();
    }
    playbackLines = lines ? *lines : store().transcript(meetingID);
    // Loaded or loading; a load that failed waits for readAudioAgain or
    // another meeting.
    if (player().meetingID() == meetingID) return;
    std::vector<std::filesystem::path> files;
    for (const AudioFileInfo& file : store().audioFiles(meetingID)) {
        if (file.isAvailable) files.push_back(file.url);
    }
    if (files.empty()) return;
    OrvoRuntime::spawn(loadPlayback(weakOf(model_), meetingID, std::move(files)), "playback load");
}

void AppModelPlayback::readAudioAgain(const std::string& meetingID) {
    assertMainThread();
    store().retryWaveform(meetingID);
    MeetingPlayer& player = this->player();
    // A load under way, or one that gave something to play, is left alone.
    if (player.meetingID() == meetingID && !player.isLoaded() && player.failure()) player.unload();
    preparePlayback(meetingID);
}

void AppModelPlayback::releaseAudio(const std::string& meetingID) {
    assertMainThread();
    if (player().meetingID() == meetingID) player().unload();
}

void AppModelPlayback::forgetMeeting(const std::string& meetingID) {
    releaseAudio(meetingID);
    if (playbackMeetingID.get() != meetingID) return;
    playbackMeetingID.set(std::nullopt);
    playPosition.set(0.0);
    playingLineID.set(std::nullopt);
    playbackLines.clear();
}

QCoro::Task<void> AppModelPlayback::loadPlayback(std::weak_ptr<AppModel> model,
                                                 std::string meetingID,
                                                 std::vector<std::filesystem::path> files) {
    auto self = model.lock();
    if (!self) co_return;
    // Takes the meeting id before its first wait.
    auto loading = playerOf(*self).load(meetingID, std::move(files));
    self.reset();
    const bool loaded = co_await std::move(loading);
    if (!loaded) co_return;
    self = model.lock();
    if (!self) co_return;
    // The files read now, whatever kept the waveform from being made before.
    playbackOf(*self).store().retryWaveform(meetingID);
    if (playbackOf(*self).playbackMeetingID.get() != meetingID) co_return;
    // A seek made while the audio loaded already reached the player, in
    // seconds; the fraction was worked out against an estimated length.
    if (playerOf(*self).currentTime() > 0) co_return;
    // Read now, not when the load began: seeks and the start values move it
    // meanwhile.
    const double at =
        playbackOf(*self).playPosition.get() * playbackOf(*self).playbackDuration(meetingID);
    if (at > 0) playerOf(*self).seek(at);
}

void AppModelPlayback::seek(const std::string& meetingID, double seconds,
                            const std::optional<std::vector<TranscriptLine>>& lines) {
    assertMainThread();
    preparePlayback(meetingID, lines);
    const double duration = playbackDuration(meetingID);
    const double target = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, duration);
    playPosition.set(std::min(target / duration, 1.0));
    if (const auto line = lineAt(playbackLines, target)) playingLineID.set(line->id);
    if (player().meetingID() == meetingID) player().seek(target);
}

void AppModelPlayback::seekFraction(const std::string& meetingID, double fraction) {
    assertMainThread();
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    seek(meetingID, clamped * playbackDuration(meetingID));
}

void AppModelPlayback::skip(const std::string& meetingID, double seconds) {
    assertMainThread();
    seek(meetingID, seconds + playPosition.get() * playbackDuration(meetingID));
}

void AppModelPlayback::togglePlayback(const std::string& meetingID) {
    assertMainThread();
    preparePlayback(meetingID);
    if (!hasPlayableAudio(meetingID)) return;
    MeetingPlayer& player = this->player();
    if (player.isPlaying()) {
        player.pause();
    } else {
        readAudioAgain(meetingID);
        player.play();
    }
}

bool AppModelPlayback::hasPlayableAudio(const std::string& meetingID) const {
    assertMainThread();
    const auto files = store().audioFiles(meetingID);
    return std::any_of(files.begin(), files.end(),
                       [](const AudioFileInfo& file) { return file.isAvailable; });
}

double AppModelPlayback::playbackDuration(const std::string& meetingID) const {
    assertMainThread();
    const MeetingPlayer& player = this->player();
    MeetingStore& store = this->store();
    if (player.meetingID() == meetingID && player.duration() > 0) return player.duration();
    if (store.isSampleStore()) return sampleDurationSeconds;
    if (const auto waveform = store.waveform(meetingID);
        waveform && waveform->durationSeconds > 0) {
        return waveform->durationSeconds;
    }
    const auto meeting = store.meeting(meetingID);
    const double stored = meeting ? static_cast<double>(meeting->durationSeconds) : 0.0;
    // Another meeting's lines say nothing about this one's length.
    const bool ownLines = playbackMeetingID.get() == meetingID && !playbackLines.empty();
    const auto lines = ownLines ? playbackLines : store.transcript(meetingID);
    const double lastLine = lines.empty() ? 1.0 : static_cast<double>(lines.back().seconds()) + 1;
    return std::max({stored, lastLine, 1.0});
}

void AppModelPlayback::openCitation(const Citation& citation, bool inspectorVisible) {
    assertMainThread();
    const auto lines = store().transcript(citation.meetingID);
    if (const auto line = lineWithID(lines, citation.lineID)) {
        const double at = static_cast<double>(line->seconds());
        seek(citation.meetingID, at, lines);
        // A line past the end of the audio (a file cut short) is not heard:
        // the player waits at the end rather than starting over from 0.
        const bool heard = at < playbackDuration(citation.meetingID) - MeetingPlayer::endTolerance;
        if (heard && hasPlayableAudio(citation.meetingID)) player().play();
    }
    // Marked even when the seek picked another line of the same second.
    playingLineID.set(citation.lineID);
    if (!inspectorVisible)
        navigation_.go(Screen::detail(citation.meetingID, DetailTab::transcript));
}

void AppModelPlayback::openSearchHit(const SearchHit& hit) {
    assertMainThread();
    std::string meetingID;
    if (hit.meetingID) {
        meetingID = *hit.meetingID;
    } else {
        const auto meetings = store().sharedMeetings();
        if (meetings->empty()) return;
        meetingID = meetings->front().id;
    }
    if (hit.lineID) {
        openCitation(Citation(*hit.lineID, hit.time, meetingID), false);
        return;
    }
    navigation_.go(
        Screen::detail(meetingID, hit.actionItemID ? DetailTab::actions : DetailTab::summary));
}

std::optional<TranscriptLine> AppModelPlayback::transcriptLine(const std::string& lineID) const {
    assertMainThread();
    if (auto line = lineWithID(live().lines(), lineID)) return line;
    for (const Meeting& meeting : store().meetings()) {
        if (auto line = lineWithID(store().transcript(meeting.id), lineID)) return line;
    }
    return std::nullopt;
}

void AppModelPlayback::playerDidMove(double seconds) {
    assertMainThread();
    const auto& meetingID = playbackMeetingID.get();
    if (!meetingID || player().meetingID() != meetingID) return;
    const double duration = playbackDuration(*meetingID);
    const double fraction = std::isnan(seconds) ? 0.0 : std::clamp(seconds / duration, 0.0, 1.0);
    playPosition.set(fraction);  // announced only when it changed
    if (!player().isPlaying()) return;
    if (const auto line = lineAt(playbackLines, seconds); line && line->id != playingLineID.get()) {
        playingLineID.set(line->id);
    }
}

}  // namespace OrvoUI::Model
