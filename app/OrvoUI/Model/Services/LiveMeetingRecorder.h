#pragma once
// How the live capture session writes a recording into the library while it
// runs: the folder for its track audio, the meeting once the first line
// exists, the lines kept in step, progress saves and checkpoints, the speaker
// roster and room-voice handling, the audio files, and the finish.
//
// For implementers: main thread only; no member throws (write failures are
// logged in the category "store" and skipped, and the next sync passes all
// lines again). The first failed write of a recording is kept for
// liveWriteFailure, through which the session learns that it must stop.
// Members for a meeting not begun through this object in this
// run, or already finished, do nothing, except setLiveAIEnabled,
// liveAudioDirectory and updateLiveAudio. Members with a body here are the
// defaults a partial implementation gets.

#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// A write of a recording that the library could not make.
struct LiveWriteFailure {
    std::string reason{};  // a few words, as "the disk is full"
    // Lines passed to the recording that the library does not hold, known
    // once the meeting was finished.
    std::vector<std::string> unstoredLineIDs{};
    // The meeting's finish could not be written either: it stays a
    // recording in the library, which the next launch completes.
    bool meetingUnfinished = false;

    bool operator==(const LiveWriteFailure&) const = default;
};

class LiveMeetingRecorder : public virtual MainThreadBound {
  public:
    using SpeakerNames = std::map<std::string, std::string>;  // speaker key → name
    using LineIDs = std::set<std::string>;

    virtual ~LiveMeetingRecorder() = default;

    // Creates the meeting under a fresh id; none when it could not.
    virtual std::optional<std::string> beginLiveMeeting(const std::string& title,
                                                        bool aiEnabled) = 0;
    // The session's whole line list each time: new lines are appended, lines
    // whose speaker changed are updated, the meeting's speaker edits applied.
    virtual void syncLiveLines(const std::vector<TranscriptLine>& lines,
                               const std::string& meetingID) = 0;
    virtual void setLiveAIEnabled(bool enabled, const std::string& meetingID) = 0;
    virtual void finishLiveMeeting(const std::string& meetingID, const std::string& title,
                                   const std::vector<TranscriptLine>& lines,
                                   const SpeakerNames& speakerNames, const LineIDs& bookmarks,
                                   const LineIDs& highlights, std::int64_t durationSeconds,
                                   bool aiEnabled) = 0;

    // The folder for the recording's track files, made if needed. The id
    // becomes a path component: anything but one plain component
    // (isSinglePathComponent) gives none.
    virtual std::optional<std::filesystem::path> liveAudioDirectory(const std::string& meetingID);
    // Creates the meeting under the session's planned id.
    virtual std::optional<std::string> beginLiveMeetingWithID(const std::string& meetingID,
                                                              const std::string& title,
                                                              bool aiEnabled);
    virtual void updateLiveAudio(const std::vector<LiveAudioFile>& files,
                                 const std::string& meetingID);
    virtual void removeLiveLines(const std::vector<std::string>& lineIDs,
                                 const std::string& meetingID);
    virtual void setLiveRoomVoices(RoomVoices roomVoices, std::int64_t backgroundLines,
                                   const std::string& meetingID);
    virtual void setLiveSpeakers(const std::vector<MeetingSpeakerInfo>& speakers,
                                 SpeakerEngine engine, const std::string& meetingID);
    // Writes only what changed since the last save of the meeting.
    virtual void saveLiveProgress(const std::string& meetingID, const std::string& title,
                                  const LineIDs& bookmarks, const LineIDs& highlights,
                                  const SpeakerNames& speakerNames, std::int64_t durationSeconds);
    virtual void checkpointLiveMeeting(const std::string& meetingID);
    // The recording keeps only its audio: once finished, the meeting waits
    // for its transcript to be made from its files.
    virtual void queueTranscription(const std::string& meetingID);
    // The first write of the meeting's recording that failed; none while
    // every write went through.
    virtual std::optional<LiveWriteFailure> liveWriteFailure(const std::string& meetingID) const;
};

// True for a non-empty name that is neither "." nor ".." and holds no "/"
// and no NUL: safe to join below a folder.
bool isSinglePathComponent(std::string_view name);

}  // namespace OrvoUI::Model
