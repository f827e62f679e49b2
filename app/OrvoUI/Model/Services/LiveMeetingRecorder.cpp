/*
 * Gives the recorder's optional members their default bodies: each checks for the main thread,
 * then ignores its arguments and, where it returns something, gives none. Only
 * beginLiveMeetingWithID passes work on, to beginLiveMeeting.
 */
#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"

namespace OrvoUI::Model {

bool isSinglePathComponent(std::string_view name) {
    // Just the exact names are refused, so "..a" passes while ".." does not.
    if (name.empty() || name == "." || name == "..") return false;
    // The view carries its own length, so a NUL inside the name is found here; an interface taking
    // C strings would cut the name at it.
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> LiveMeetingRecorder::liveAudioDirectory(const std::string&) {
    assertMainThread();
    return std::nullopt;
}

std::optional<std::string> LiveMeetingRecorder::beginLiveMeetingWithID(const std::string&,
                                                                       const std::string& title,
                                                                       bool aiEnabled) {
    assertMainThread();
    // The planned id is dropped, so the meeting runs under the id this returns, and later calls
    // must use that one.
    return beginLiveMeeting(title, aiEnabled);
}

void LiveMeetingRecorder::updateLiveAudio(const std::vector<LiveAudioFile>&, const std::string&) {
    assertMainThread();
}

void LiveMeetingRecorder::removeLiveLines(const std::vector<std::string>&, const std::string&) {
    assertMainThread();
}

void LiveMeetingRecorder::setLiveRoomVoices(RoomVoices, std::int64_t, const std::string&) {
    assertMainThread();
}

void LiveMeetingRecorder::setLiveSpeakers(const std::vector<MeetingSpeakerInfo>&, SpeakerEngine,
                                          const std::string&) {
    assertMainThread();
}

void LiveMeetingRecorder::saveLiveProgress(const std::string&, const std::string&, const LineIDs&,
                                           const LineIDs&, const SpeakerNames&, std::int64_t) {
    assertMainThread();
}

void LiveMeetingRecorder::queueTranscription(const std::string&) {
    assertMainThread();
}

void LiveMeetingRecorder::checkpointLiveMeeting(const std::string&) {
    assertMainThread();
}

std::optional<LiveWriteFailure> LiveMeetingRecorder::liveWriteFailure(const std::string&) const {
    assertMainThread();
    // None reads as every write having gone through, so a recorder whose writes can fail has to
    // override this for the session to stop.
    return std::nullopt;
}

}  // namespace OrvoUI::Model
