#pragma once
// The live session of sample mode, UI tests and screenshots: a recording
// simulated over the demo meeting, with no microphone, models or service. A
// clock and two level meters move on a half-second ticker, the partial line
// grows word by word, the demo lines pass the allowed languages, speakers can
// be named and merged, and on request lines stream in whose speaker settles
// later. It stores nothing and calls no recorder; everything lives as long as
// the object.
//
// The ticker, the line stream and the model load wait on the main executor
// and hold the session weakly; releasing the session ends them.

#include "OrvoUI/Model/Services/LiveSession.h"

#include "OrvoRuntime/MainExecutor.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoUI::Model {

class SampleLiveSession final : public LiveSession {
    Q_OBJECT

  public:
    struct Setup {
        LiveState state = LiveState::idle;
        std::int64_t elapsedSeconds = 0;
        std::int64_t partialWords = 3;
        bool animated = true;  // runs the ticker while recording or paused
    };

    // The sample's own observable properties beside the session's.
    enum class SampleTopic { modelsReadyAfter, partialWordCount, levelPhase, halfTicks, streamed };
    Q_ENUM(SampleTopic)

    // Seconds between two ticks of the ticker.
    static constexpr double tickSeconds = 0.5;

    SampleLiveSession(OrvoRuntime::MainExecutor& executor, Setup setup);
    ~SampleLiveSession() override;

    // Whether a line in `language` shows under the allowed spoken languages.
    static bool isAllowed(LineLanguage language, const std::set<SpokenLanguage>& allowed);
    // The first `count` words joined by spaces, never fewer than two and
    // never more than there are.
    static std::string partialText(const std::vector<std::string>& words, std::int64_t count);

    // Adds `count` lines, one every `intervalSeconds` while recording; every
    // third one arrives with the speaker "pending" and settles two intervals
    // later. A second call cancels the first and numbers on after it.
    void streamLines(double intervalSeconds, std::int64_t count);
    // Sets the speech-model state; the delay applies to the next load.
    void simulateSpeechModels(SpeechModelState state, std::optional<double> readyAfterSeconds);

    std::optional<double> modelsReadyAfter() const;
    std::int64_t partialWordCount() const;
    double levelPhase() const;
    std::int64_t halfTicks() const;
    const std::vector<TranscriptLine>& streamed() const;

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

    CaptureSources sources() const override;
    void setSources(const CaptureSources& sources) override;
    std::set<SpokenLanguage> allowedLanguages() const override;
    void setAllowedLanguages(const std::set<SpokenLanguage>& languages) override;
    std::int64_t filteredLineCount() const override;
    CaptureFrontEnd frontEnd() const override;
    void setFrontEnd(const CaptureFrontEnd& frontEnd) override;
    std::vector<std::string> glossaryTerms() const override;
    void setGlossaryTerms(const std::vector<std::string>& terms) override;
    bool speakersInBackground() const override;
    void setSpeakersInBackground(bool enabled) override;
    SpeechModelState speechModels() const override;
    bool keepsModelsLoaded() const override;
    void setKeepsModelsLoaded(bool keep) override;
    void loadSpeechModels() override;

    std::vector<SpeakerHint> speakerHints() const override;
    void declineSpeakerHint(const SpeakerHint& hint) override;
    std::string displayName(const std::string& speakerID) const override;
    bool isUnnamed(const std::string& speakerID) const override;
    void rename(const std::string& speakerID, const std::optional<std::string>& name) override;
    SpeakerOverrides speakerOverrides() const override;
    void setSpeakerOverrides(const SpeakerOverrides& overrides) override;

    void start() override;
    void pause() override;
    void resume() override;
    void stop() override;
    QCoro::Task<void> finish() override;
    void toggleBookmark(const std::string& lineID) override;
    void toggleHighlight(const std::string& lineID) override;
    void bookmarkNow() override;
    void retrySummary() override;

  signals:
    void sampleChanged(OrvoUI::Model::SampleLiveSession::SampleTopic topic);

  private:
    void tick();
    void setState(LiveState state);
    void followStateWithTicker();
    void setSpeechModels(SpeechModelState state);
    void setElapsed(std::int64_t seconds);
    void toggle(std::set<std::string>& marks, const std::string& lineID, Topic topic);
    void appendStreamed(TranscriptLine line);
    void settleStreamed(const std::string& lineID, const std::string& speakerID);

    static QCoro::Task<void> runTicker(OrvoRuntime::MainExecutor& executor,
                                       QPointer<SampleLiveSession> self, std::stop_token stop);
    static QCoro::Task<void> runLineStream(OrvoRuntime::MainExecutor& executor,
                                           QPointer<SampleLiveSession> self, double interval,
                                           std::int64_t firstIndex, std::int64_t count,
                                           std::stop_token stop);
    static QCoro::Task<void> runModelLoad(OrvoRuntime::MainExecutor& executor,
                                          QPointer<SampleLiveSession> self, double delay,
                                          std::stop_token stop);

    OrvoRuntime::MainExecutor& executor_;
    LiveState state_;
    std::string title_;
    std::int64_t elapsedSeconds_;
    SpeakerOverrides speakerOverrides_;
    CaptureSources sources_ = CaptureSources::both();
    std::set<SpokenLanguage> allowedLanguages_ = defaultAllowedSpokenLanguages();
    CaptureFrontEnd frontEnd_ = CaptureFrontEnd::standard();
    std::vector<std::string> glossaryTerms_;
    bool speakersInBackground_ = true;
    bool keepsModelsLoaded_ = true;
    SpeechModelState speechModels_ = SpeechModelState::ready();
    std::optional<double> modelsReadyAfter_;
    std::int64_t partialWordCount_;
    bool aiEnabled_ = true;
    LiveSummaryState summaryState_ = LiveSummaryState::ok;
    std::optional<LiveBannerKind> banner_;
    std::set<std::string> bookmarks_{"l7"};
    std::set<std::string> highlights_{"l8"};
    std::map<std::string, std::string> unnamed_{{"thanh", "Speaker 3"}};
    std::map<std::string, std::string> names_;
    double levelPhase_ = 0;
    std::vector<TranscriptLine> streamed_;
    std::int64_t halfTicks_ = 0;
    // The index the next line stream starts at, past every index an earlier
    // stream reached, so streamed ids and times never repeat.
    std::int64_t nextStreamIndex_ = 0;
    bool animated_ = true;
    // Fires when the session goes, ending a model load.
    std::stop_source lifetime_;
    // The running ticker's; none while idle.
    std::optional<std::stop_source> ticker_;
    std::stop_source stream_;
};

}  // namespace OrvoUI::Model
