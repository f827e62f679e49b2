#pragma once
// The fake live session with the speakers of a recording scripted on top:
// the stored meeting's id and the same-voice hints are set by the test, the
// speaker overrides are kept and relabel the lines as they are read, and
// every call of a speaker member is recorded. The application model's tests
// run on it; FakeLiveSession itself keeps the contract's defaults.

#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class ScriptedLiveSession : public FakeLiveSession {
  public:
    // The store made the recording's meeting; kept until the next start.
    void setRecordedMeetingID(std::optional<std::string> meetingID);
    // The speaker engine's hints, of which a declined one drops out.
    void setSpeakerHints(std::vector<SpeakerHint> hints);
    // Every call of a speaker member but the plain reads of names and
    // overrides, in order, as "member(argument, ...)" with an absent name as
    // "none".
    mutable std::vector<std::string> speakerCalls;

    std::vector<TranscriptLine> lines() const override;
    std::optional<std::string> recordedMeetingID() const override;
    std::vector<SpeakerHint> speakerHints() const override;
    void declineSpeakerHint(const SpeakerHint& hint) override;
    // The user's names first, then the overrides' names.
    std::string displayName(const std::string& speakerID) const override;
    bool isUnnamed(const std::string& speakerID) const override;
    void rename(const std::string& speakerID, const std::optional<std::string>& name) override;
    SpeakerOverrides speakerOverrides() const override;
    void setSpeakerOverrides(const SpeakerOverrides& overrides) override;
    std::string newSpeakerID() const override;
    // A new recording starts without overrides or a stored meeting.
    void start() override;

  private:
    std::optional<std::string> recordedMeetingID_;
    std::vector<SpeakerHint> hints_;
    SpeakerOverrides overrides_;
};

}  // namespace OrvoUI::Model::ContractKit
