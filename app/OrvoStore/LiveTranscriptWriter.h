#pragma once
// The handle through which a meeting being recorded receives its lines,
// title, running duration and marks, and is finished. It keeps no state of
// its own: every call goes to the library.

#include "OrvoStore/OrvoStore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoStore {

class LiveTranscriptWriter {
  public:
    LiveTranscriptWriter(std::string meetingID, std::shared_ptr<OrvoStore> store)
        : meetingID_(std::move(meetingID)), store_(std::move(store)) {}

    const std::string& meetingID() const { return meetingID_; }
    const std::shared_ptr<OrvoStore>& store() const { return store_; }

    // Only while the meeting records: notFound("meeting") without a row,
    // meetingFinished once it is finished. An empty list does nothing.
    LineRecord append(const NewLine& line);
    std::vector<LineRecord> append(const std::vector<NewLine>& lines);
    // A later pass over a stored line: its times, speaker, language and
    // text (with its search text) as given, its id, place and edited flag
    // kept. Only while the meeting records, as append.
    void rewrite(const NewLine& line);
    bool toggleBookmark(const std::string& lineID);
    bool toggleHighlight(const std::string& lineID);
    void nameSpeaker(const std::string& speakerKey, const std::optional<std::string>& name);
    // Also for a finished meeting.
    void setTitle(const std::string& title);
    // Only while the meeting records; otherwise nothing, and no error.
    void setDuration(std::int64_t seconds);
    // Finishes the meeting with the given AI state, else "queued" for a
    // meeting whose text may go to AI and "off" for any other. Success once
    // committed: the finished record, or nothing when it could not be read
    // back afterwards.
    std::optional<MeetingRecord> finish(std::int64_t durationSeconds,
                                        std::optional<AIState> aiState);

  private:
    std::string meetingID_;
    std::shared_ptr<OrvoStore> store_;
};

// Creates a recording meeting: AI state "generating" when its text may go
// to AI, else "off". A folder that no longer exists is dropped; other
// failures are thrown.
LiveTranscriptWriter beginLiveMeeting(const std::shared_ptr<OrvoStore>& store,
                                      const std::string& id, const std::string& title,
                                      std::optional<double> startedAt,
                                      const std::string& templateName,
                                      const std::vector<std::string>& participantIDs,
                                      PrivacyState privacy,
                                      const std::optional<std::string>& folderID);
// A writer for a meeting left recording: notFound("meeting") without a row,
// meetingFinished for a finished one. Its audio rows are refreshed from
// disk (a failure there is ignored).
LiveTranscriptWriter resumeLiveMeeting(const std::shared_ptr<OrvoStore>& store,
                                       const std::string& id);

}  // namespace OrvoStore
