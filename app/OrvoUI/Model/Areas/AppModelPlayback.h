#pragma once
// Playback of the application model: which meeting the one player holds,
// the position as a fraction of the playback duration, the line played or
// cited, and citations and search hits that open a meeting at a line and
// play it. A meeting without available audio is never loaded; its position
// and line still follow seeks. A failed load is tried again when the meeting
// is shown again or play is asked for, or after another meeting was
// prepared, never at a seek. Reached as `model.playback()`; main thread
// only, as the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelPlaybackTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelNavigation;

class AppModelPlayback final : public AppModelArea {
  public:
    using Topic = AppModelPlaybackTopic;

    AppModelPlayback(AppModel& model, AppModelNavigation& navigation);

    // What sample mode starts from; the composition root sets them there.
    static constexpr double samplePlayPosition = 0.245;
    static constexpr std::string_view samplePlayingLineID = "l8";
    Observed<AppModelPlayback, std::optional<std::string>> playbackMeetingID{
        *this, Topic::playbackMeetingID};
    Observed<AppModelPlayback, double> playPosition{*this, Topic::playPosition, 0.0};  // 0...1
    Observed<AppModelPlayback, std::optional<std::string>> playingLineID{*this,
                                                                         Topic::playingLineID};
    // Not observed: the lines the current line is found in, those of
    // playbackMeetingID.
    std::vector<TranscriptLine> playbackLines;

    // Makes the meeting the playback meeting (another one resets the
    // position and line) and loads its audio once. No lines: the stored ones.
    void preparePlayback(const std::string& meetingID,
                         const std::optional<std::vector<TranscriptLine>>& lines = std::nullopt);
    // The same, after the meeting's audio is read again wherever a read of
    // it gave nothing (its file missing, or being replaced, at the time):
    // the store's waveform and a load of the player that failed. For the
    // moments the file may be back: the meeting shown again, play asked
    // for.
    void readAudioAgain(const std::string& meetingID);
    // The meeting's audio went (deleted, or moved to the trash): a player
    // holding it lets go of its files, so that their room is freed and none
    // of it plays on; a deleted meeting is no longer the playback meeting.
    void releaseAudio(const std::string& meetingID);
    void forgetMeeting(const std::string& meetingID);
    // Clamped into the duration; the current line moves only to a line at or
    // before the time.
    void seek(const std::string& meetingID, double seconds,
              const std::optional<std::vector<TranscriptLine>>& lines = std::nullopt);
    void seekFraction(const std::string& meetingID, double fraction);
    // Negative goes back.
    void skip(const std::string& meetingID, double seconds);
    void togglePlayback(const std::string& meetingID);
    bool hasPlayableAudio(const std::string& meetingID) const;
    // Seconds, never below 1: the player's, the sample length, the
    // waveform's, else the longest of the meeting's and its lines'.
    double playbackDuration(const std::string& meetingID) const;
    // Plays from the cited line and marks it; the transcript tab opens
    // unless the inspector already shows it.
    void openCitation(const Citation& citation, bool inspectorVisible);
    // At its line, else its action item's tab, else the summary; without a
    // meeting the library's first.
    void openSearchHit(const SearchHit& hit);
    // The running recording's line first, then each stored meeting's.
    std::optional<TranscriptLine> transcriptLine(const std::string& lineID) const;
    // The player's time callback.
    void playerDidMove(double seconds);

    // Where a library starts: sample mode at its line and position.
    void markPlayingLine(std::optional<std::string> lineID) {
        playingLineID.set(std::move(lineID));
    }
    void placePlayhead(double position) { playPosition.set(position); }

  private:
    friend class AppModel;

    // The player tells the model each new time while both exist.
    void followPlayer();
    static QCoro::Task<void> loadPlayback(std::weak_ptr<AppModel> model, std::string meetingID,
                                          std::vector<std::filesystem::path> files);

    // The areas it works with, given by the model that makes them all.
    AppModelNavigation& navigation_;
};

// The model's playback area, reached with the model only declared.
AppModelPlayback& playbackOf(const AppModel& model);

}  // namespace OrvoUI::Model
