#pragma once
// A recorder that provides only the four required members, keeping what it
// was told in memory, so every other member runs the contract's default.

#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"

#include <map>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class FakeLiveMeetingRecorder : public LiveMeetingRecorder {
  public:
    struct Recording {
        std::string title;
        bool aiEnabled = false;
        std::vector<TranscriptLine> lines;
        bool finished = false;
        std::int64_t durationSeconds = 0;
    };

    std::optional<std::string> beginLiveMeeting(const std::string& title, bool aiEnabled) override;
    void syncLiveLines(const std::vector<TranscriptLine>& lines,
                       const std::string& meetingID) override;
    void setLiveAIEnabled(bool enabled, const std::string& meetingID) override;
    void finishLiveMeeting(const std::string& meetingID, const std::string& title,
                           const std::vector<TranscriptLine>& lines,
                           const SpeakerNames& speakerNames, const LineIDs& bookmarks,
                           const LineIDs& highlights, std::int64_t durationSeconds,
                           bool aiEnabled) override;

    // By meeting id; ids are "fake-1", "fake-2", ...
    std::map<std::string, Recording> recordings;

  private:
    int nextID_ = 1;
};

}  // namespace OrvoUI::Model::ContractKit
