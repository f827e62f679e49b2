#pragma once
// A live session that provides only the required members, with the state
// machine of the contract (idle, recording, paused) and no capture: a test
// adds lines itself. Every other member runs the contract's default.

#include "OrvoUI/Model/Services/LiveSession.h"

#include <map>

namespace OrvoUI::Model::ContractKit {

class FakeLiveSession : public LiveSession {
  public:
    // Outside the contract: a line the "recognizer" produced.
    void addLine(TranscriptLine line);
    // Outside the contract: the recognizer revised or dropped lines.
    void setLines(std::vector<TranscriptLine> lines);
    // Outside the contract: whether the "recognizer" is busy now.
    void setRecognizing(bool recognizing);
    // Outside the contract: the stored meeting of the recording, as the
    // library would make it; the next start clears it.
    void setRecordedMeetingID(std::optional<std::string> meetingID);

    LiveState state() const override;
    std::string title() const override;
    void setTitle(const std::string& title) override;
    std::int64_t elapsedSeconds() const override;
    std::vector<TranscriptLine> lines() const override;
    std::optional<PartialLine> partial() const override;
    bool isRecognizing() const override;
    bool isSettlingSpeakers() const override;
    InputLevels levels() const override;
    bool aiEnabled() const override;
    void setAIEnabled(bool enabled) override;
    LiveSummaryState summaryState() const override;
    void setSummaryState(LiveSummaryState state) override;
    std::vector<LiveSummarySection> summary() const override;
    std::optional<LiveBannerKind> banner() const override;
    void setBanner(std::optional<LiveBannerKind> banner) override;
    std::set<std::string> bookmarks() const override;
    std::set<std::string> highlights() const override;
    std::vector<TimelineSegment> timeline() const override;
    std::optional<std::string> recordedMeetingID() const override;
    std::vector<std::string> glossaryTerms() const override;
    void setGlossaryTerms(const std::vector<std::string>& terms) override;
    std::vector<SpeakerHint> speakerHints() const override;
    void declineSpeakerHint(const SpeakerHint& hint) override;
    std::string displayName(const std::string& speakerID) const override;
    bool isUnnamed(const std::string& speakerID) const override;
    void rename(const std::string& speakerID, const std::optional<std::string>& name) override;
    void start() override;
    void pause() override;
    void resume() override;
    void stop() override;
    QCoro::Task<void> finish() override;
    void toggleBookmark(const std::string& lineID) override;
    void toggleHighlight(const std::string& lineID) override;
    void bookmarkNow() override;
    void retrySummary() override;

  protected:
    void setState(LiveState state);

  private:
    LiveState state_ = LiveState::idle;
    std::string title_;
    std::vector<TranscriptLine> lines_;
    bool recognizing_ = false;
    bool aiEnabled_ = false;
    LiveSummaryState summaryState_ = LiveSummaryState::off;
    std::optional<LiveBannerKind> banner_;
    std::set<std::string> bookmarks_;
    std::set<std::string> highlights_;
    std::vector<std::string> glossaryTerms_;
    std::map<std::string, std::string> names_;
    std::optional<std::string> recordedMeetingID_;
};

}  // namespace OrvoUI::Model::ContractKit
