#pragma once
// The fake live session with the speakers of a recording scripted on top:
// the stored meeting's id and the same-voice hints are set by the test, the
// speaker overrides are kept and relabel the lines as they are read, and
// every call of a speaker member is recorded. The capture settings are kept
// as assigned, each assignment recorded, and the offered noise filters, the
// speech models' state and the recording's length are set by the test. The application model's
// tests run on it; FakeLiveSession itself keeps the contract's defaults.

#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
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
    // Every assignment of a capture setting or of the glossary terms, equal
    // or not, in order, as "member(value)": sources as "mic", "system" or
    // "mic+system", languages and terms as "[a b]", the front end as
    // "echo,drop,filter,engine" with each flag 0 or 1.
    std::vector<std::string> captureCalls;
    // What availableNoiseFilters answers.
    std::vector<NoiseFilter> noiseFilters{standardNoiseFilters.begin(), standardNoiseFilters.end()};
    void setElapsedSeconds(std::int64_t seconds);
    // The line being recognised and the input levels; each announced when
    // it changes.
    void setPartial(std::optional<PartialLine> partial);
    void setLevels(InputLevels levels);
    std::optional<PartialLine> partial() const override;
    InputLevels levels() const override;

    std::vector<TranscriptLine> lines() const override;
    // How often the lines were read, by anyone.
    mutable int linesReads = 0;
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

    std::int64_t elapsedSeconds() const override;
    CaptureSources sources() const override;
    void setSources(const CaptureSources& sources) override;
    std::set<SpokenLanguage> allowedLanguages() const override;
    void setAllowedLanguages(const std::set<SpokenLanguage>& languages) override;
    CaptureFrontEnd frontEnd() const override;
    void setFrontEnd(const CaptureFrontEnd& frontEnd) override;
    std::vector<NoiseFilter> availableNoiseFilters() const override;
    bool keepsModelsLoaded() const override;
    void setKeepsModelsLoaded(bool keep) override;
    void setGlossaryTerms(const std::vector<std::string>& terms) override;
    bool speakersInBackground() const override;
    void setSpeakersInBackground(bool enabled) override;
    SpeechModelState speechModels() const override;
    // Announced when it changes.
    void setSpeechModels(SpeechModelState state);
    // Every command in order, as "start", "stop", "resume", "finish" or
    // "loadSpeechModels", also one that changes nothing.
    std::vector<std::string> commandCalls;
    // Each finish from now on waits, the session as it was, until the test
    // releases it; the oldest held one then goes idle and resumes its
    // caller. A test releases every finish it held.
    bool holdFinish = false;
    std::size_t heldFinishes() const { return heldFinishes_.size(); }
    void releaseFinish();
    void start() override;
    void stop() override;
    void resume() override;
    QCoro::Task<void> finish() override;
    void loadSpeechModels() override;
    // What asking for the models turns them into at once, as when their
    // files are found missing; none leaves them as they are.
    std::optional<SpeechModelState> modelsOnLoad;
    // A start refused for this reason stays idle with it as its failure,
    // as where no sound server answers.
    std::optional<std::string> refusedStart;
    // The stored meeting a start names at once, as the demo session, whose
    // recording is its demo meeting, names it before and after its start.
    std::optional<std::string> meetingOnStart;
    // Counts each save for a quit, which then does `quitSave` when set.
    int quitSaves = 0;
    std::function<QCoro::Task<void>()> quitSave;
    QCoro::Task<void> stopForQuit() override;

    // The live summary as the session's loop leaves it; each setter
    // announces its topic when the value changes.
    void setSummary(std::vector<LiveSummarySection> summary);
    void setSummaryError(std::optional<std::string> error);
    void setUpdatingSummary(bool updating);
    void setSummaryRetryAt(std::optional<double> at);  // seconds since 1970
    void setSummaryPause(std::optional<LiveSummaryScheduler::Pause> pause);
    std::vector<LiveSummarySection> summary() const override;
    std::optional<std::string> summaryError() const override;
    bool isUpdatingSummary() const override;
    std::optional<double> summaryRetryAt() const override;
    std::optional<LiveSummaryScheduler::Pause> summaryPause() const override;
    // Counts every call and changes nothing else.
    int summaryRetries = 0;
    void retrySummary() override;

    // Whether the started pipeline is still loading, and the condition's
    // words for the banner; each announced when it changes (the words with
    // `banner`).
    void setPreparing(bool preparing);
    bool isPreparing() const override;
    void setAudioOnly(bool audioOnly);
    bool isAudioOnly() const override;
    // As the real session stops by itself: ending, then paused while its
    // tracks drain; endedByItself goes idle.
    void stopByItself();
    void endedByItself();
    bool isEndingByItself() const override;
    void setFailure(std::optional<std::string> failure);
    std::optional<std::string> failure() const override;
    void setBannerText(std::optional<LiveBannerText> text);
    std::optional<LiveBannerText> bannerText() const override;

  private:
    struct HeldFinish {
        std::coroutine_handle<> waiter{};
        bool released = false;
    };
    struct HeldFinishWait {
        std::shared_ptr<HeldFinish> held;
        bool await_ready() const noexcept { return held->released; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { held->waiter = waiter; }
        void await_resume() const noexcept {}
    };
    // Made outside the coroutine, so the frame holds the wait's only copy.
    HeldFinishWait heldFinish();
    std::deque<std::shared_ptr<HeldFinish>> heldFinishes_;
    std::optional<std::string> recordedMeetingID_;
    std::vector<SpeakerHint> hints_;
    SpeakerOverrides overrides_;
    std::int64_t elapsed_ = 0;
    std::optional<PartialLine> partial_;
    bool preparing_ = false;
    bool audioOnly_ = false;
    bool endingByItself_ = false;
    std::optional<std::string> failure_;
    std::optional<LiveBannerText> bannerText_;
    InputLevels levels_;
    CaptureSources sources_ = CaptureSources::both();
    std::set<SpokenLanguage> languages_ = defaultAllowedSpokenLanguages();
    CaptureFrontEnd frontEnd_ = CaptureFrontEnd::standard();
    bool keepsModelsLoaded_ = true;
    bool speakersInBackground_ = false;
    SpeechModelState speechModels_ = SpeechModelState::notLoaded();
    std::vector<LiveSummarySection> summary_;
    std::optional<std::string> summaryError_;
    bool updatingSummary_ = false;
    std::optional<double> summaryRetryAt_;
    std::optional<LiveSummaryScheduler::Pause> summaryPause_;
};

}  // namespace OrvoUI::Model::ContractKit
