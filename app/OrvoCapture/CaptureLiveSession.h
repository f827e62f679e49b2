#pragma once
// The recording session of the app: starts each recording through a fresh
// capture backend, runs the transcription pipeline on a thread of its own,
// handles the run's messages in order on the main thread, admits lines into
// the transcript, stores the meeting as it grows, ticks the meters and the
// capture health and the room left on the library's disk, and finalises
// each recording once. A failed write of its audio or of the library stops
// the recording at once and says why.
//
// Main thread only. The pipeline thread holds the backend and the sending
// end of the run's channel, never the session; each message it sends posts
// a wake for the consumer coroutine. Every wait goes through the executor.

#include "OrvoCapture/CaptureBackend.h"
#include "OrvoCapture/CaptureCondition.h"
#include "OrvoCapture/CaptureLog.h"
#include "OrvoCapture/DiskSpacePolicy.h"
#include "OrvoCapture/LiveTranscript.h"
#include "OrvoCapture/SpeechModelWarmup.h"
#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoDomain/TranscriptLine.h"
#include "OrvoPipeline/MappedSpan.h"
#include "OrvoPipeline/MicSpeakersConfig.h"
#include "OrvoPipeline/PipelineRunner.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/Summarizers.h"
#include "OrvoUI/Model/SpeakerHint.h"

#include "Files/FreeSpace.h"
#include "Log/Log.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace OrvoCapture {

class MeetingAudioRecording;

class CaptureLiveSession final : public OrvoUI::Model::LiveSession {
    Q_OBJECT

  public:
    // Observable state outside the LiveSession interface.
    enum class CaptureTopic { conditions, finishing, momentBookmarks, roster, installedModels };
    Q_ENUM(CaptureTopic)

    struct RunSpeakers {
        bool unified = false;  // unified engine, and its components loaded
        OrvoUI::Model::SpeakerEngine engine = OrvoUI::Model::SpeakerEngine::unified;

        bool operator==(const RunSpeakers&) const = default;
    };

    // The final result of a run, as the session reads it.
    struct RunOutcome {
        std::vector<OrvoDomain::TranscriptLine> lines;
        std::vector<OrvoPipeline::MappedSpan> diarization;
        std::vector<std::string> backgroundLines;  // ids
        bool unified = false;
        std::vector<OrvoDomain::SpeakerIdentity> speakers;
        std::vector<std::string> skipped;
        OrvoPipeline::MicSpeakers::Mode micSpeakers = OrvoPipeline::MicSpeakers::Mode::meOnly;

        explicit RunOutcome(const OrvoPipeline::PipelineRunner::Result& result);
        RunOutcome() = default;
    };

    // What the pipeline thread sends. A run sends at most one Ready, then
    // events and speaker lists, and ends with one Finished or one Failed.
    struct Message {
        struct Condition {
            CaptureCondition condition;
        };
        struct Ready {
            std::vector<std::string> frontEndNotes;
            RunSpeakers speakers;
            bool audioOnly = false;  // no models: the run only keeps the audio
        };
        struct Event {
            OrvoPipeline::PipelineRunner::Event event;
        };
        struct Speakers {
            std::vector<OrvoDomain::SpeakerIdentity> identities;
        };
        struct Finished {
            RunOutcome outcome;
            std::vector<std::string> frontEndNotes;
        };
        struct Failed {
            CaptureCondition condition;
        };

        std::variant<Condition, Ready, Event, Speakers, Finished, Failed> value;

        bool ends() const {
            return std::holds_alternative<Finished>(value) || std::holds_alternative<Failed>(value);
        }
    };

    using BackendFactory = std::function<std::shared_ptr<CaptureBackend>()>;
    // Runs a built runner to its end on the pipeline thread; the default is
    // PipelineRunner::run. Tests script runs through it.
    using RunPipeline = std::function<OrvoPipeline::PipelineRunner::Result(
        const OrvoPipeline::PipelineRunner&, std::stop_token)>;
    // Starts the pipeline thread of one run; the default starts a thread that
    // nobody joins (it ends when the backend's finish ends the run).
    using StartThread = std::function<void(std::function<void()>)>;
    using TitleMaker = std::function<std::string()>;

    static constexpr double checkpointInterval = 300;
    static constexpr double tickInterval = 0.1;
    static constexpr double progressInterval = 5;
    static constexpr double stalePartialSeconds = 20;
    static constexpr double meterDecay = 0.8;

    // Without a title the session makes an automatic one, which the first
    // start replaces. The executor's clock is the session's clock.
    CaptureLiveSession(OrvoRuntime::MainExecutor& executor, std::optional<std::string> title,
                       BackendFactory makeBackend, QObject* parent = nullptr);
    ~CaptureLiveSession() override;

    // Set by the capture factory before the first recording.
    void setRecorder(std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder);
    const std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder>& recorder() const {
        return recorder_;
    }
    void setRunPipeline(RunPipeline run);
    void setStartThread(StartThread start);
    void setMakeTitle(TitleMaker makeTitle);
    void setAvailableNoiseFilters(std::vector<OrvoUI::Model::NoiseFilter> filters);
    // What asks the library's disk for its free room, before each start and
    // every DiskSpacePolicy::checkInterval while recording; without one the
    // room is not watched.
    void setFreeSpace(std::shared_ptr<const platform::files::FreeSpace> freeSpace,
                      DiskSpacePolicy policy = {});
    // The speech models' warm-up; a recording marks them in use from its
    // start to the end of its run's messages.
    void setWarmup(std::shared_ptr<SpeechModelWarmup> warmup);
    // Makes the live summarizer of a recording; without one no summary loop
    // runs.
    void setMakeSummarizer(OrvoUI::Model::LiveSummarizerFactory makeSummarizer);
    const OrvoUI::Model::LiveSummarizerFactory& makeSummarizer() const { return makeSummarizer_; }
    const OrvoUI::Model::LiveSummaryScheduler& summaryScheduler() const {
        return summaryScheduler_;
    }
    // The meeting id the recording's summarizer was made for.
    const std::optional<std::string>& summaryMeetingID() const { return summaryMeetingID_; }
    static constexpr double summaryTickInterval = 1;
    const std::shared_ptr<SpeechModelWarmup>& warmup() const { return warmup_; }

    // Model preload while no recording holds the models: after start-up
    // (only when they are kept loaded), and after model files changed.
    void preloadModels();
    void installedModelsChanged();

    // Outside the interface.
    const std::vector<CaptureCondition>& conditions() const { return conditions_; }
    std::optional<CaptureCondition> condition() const;
    bool isFinishing() const { return isFinishing_; }
    const std::vector<std::int64_t>& momentBookmarks() const { return momentBookmarks_; }
    const std::vector<OrvoUI::Model::MeetingSpeakerInfo>& roster() const { return roster_; }
    std::vector<OrvoDomain::TranscriptLine> transcript() const { return transcript_.transcript(); }
    // The settings the backend receives.
    CaptureSettings settings() const;
    // Makes the backend of each recording.
    const BackendFactory& backendFactory() const { return makeBackend_; }
    std::optional<std::string> languageHint() const;

    // LiveSession.
    OrvoUI::Model::LiveState state() const override;
    std::string title() const override;
    void setTitle(const std::string& title) override;
    std::int64_t elapsedSeconds() const override;
    std::vector<OrvoUI::Model::TranscriptLine> lines() const override;
    std::optional<OrvoUI::Model::PartialLine> partial() const override;
    bool isRecognizing() const override;
    bool isSettlingSpeakers() const override;
    OrvoUI::Model::InputLevels levels() const override;
    bool aiEnabled() const override;
    void setAIEnabled(bool enabled) override;
    OrvoUI::Model::LiveSummaryState summaryState() const override;
    void setSummaryState(OrvoUI::Model::LiveSummaryState state) override;
    std::vector<OrvoUI::Model::LiveSummarySection> summary() const override;
    std::optional<std::string> summaryError() const override;
    bool isUpdatingSummary() const override;
    std::optional<double> summaryRetryAt() const override;
    std::optional<OrvoUI::Model::LiveSummaryScheduler::Pause> summaryPause() const override;
    std::optional<OrvoUI::Model::LiveBannerKind> banner() const override;
    void setBanner(std::optional<OrvoUI::Model::LiveBannerKind> banner) override;
    std::optional<OrvoUI::Model::LiveBannerText> bannerText() const override;
    std::set<std::string> bookmarks() const override;
    std::set<std::string> highlights() const override;
    std::vector<OrvoUI::Model::TimelineSegment> timeline() const override;
    std::optional<std::string> recordedMeetingID() const override;
    bool isPreparing() const override;
    bool isAudioOnly() const override;
    bool isEndingByItself() const override;
    std::optional<std::string> failure() const override;
    OrvoUI::Model::CaptureSources sources() const override;
    void setSources(const OrvoUI::Model::CaptureSources& sources) override;
    std::set<OrvoUI::Model::SpokenLanguage> allowedLanguages() const override;
    void setAllowedLanguages(const std::set<OrvoUI::Model::SpokenLanguage>& languages) override;
    std::int64_t filteredLineCount() const override;
    std::int64_t echoLineCount() const override;
    OrvoUI::Model::CaptureFrontEnd frontEnd() const override;
    void setFrontEnd(const OrvoUI::Model::CaptureFrontEnd& frontEnd) override;
    std::vector<std::string> glossaryTerms() const override;
    void setGlossaryTerms(const std::vector<std::string>& terms) override;
    bool speakersInBackground() const override;
    void setSpeakersInBackground(bool enabled) override;
    std::vector<OrvoUI::Model::NoiseFilter> availableNoiseFilters() const override;
    std::int64_t backgroundLineCount() const override;
    std::vector<std::string> frontEndNotes() const override;
    OrvoUI::Model::SpeechModelState speechModels() const override;
    bool keepsModelsLoaded() const override;
    void setKeepsModelsLoaded(bool keep) override;
    void loadSpeechModels() override;
    std::optional<OrvoUI::Model::SpeakerDiagnostics> speakerDiagnostics() const override;
    std::unordered_map<std::string, std::optional<OrvoUI::Model::SpeakerPresence>> presences(
        const std::vector<std::string>& speakerIDs) const override;
    std::vector<OrvoUI::Model::SpeakerHint> speakerHints() const override;
    void declineSpeakerHint(const OrvoUI::Model::SpeakerHint& hint) override;
    std::string displayName(const std::string& speakerID) const override;
    bool isUnnamed(const std::string& speakerID) const override;
    void rename(const std::string& speakerID, const std::optional<std::string>& name) override;
    OrvoUI::Model::SpeakerOverrides speakerOverrides() const override;
    void setSpeakerOverrides(const OrvoUI::Model::SpeakerOverrides& overrides) override;
    std::string newSpeakerID() const override;
    void start() override;
    void pause() override;
    void resume() override;
    void stop() override;
    QCoro::Task<void> finish() override;
    QCoro::Task<void> stopForQuit() override;
    void toggleBookmark(const std::string& lineID) override;
    void toggleHighlight(const std::string& lineID) override;
    void bookmarkNow() override;
    void retrySummary() override;

  signals:
    void captureChanged(OrvoCapture::CaptureLiveSession::CaptureTopic topic);

  private:
    struct RunChannel;

    static void pipelineTask(std::shared_ptr<CaptureBackend> backend,
                             std::shared_ptr<RunChannel> channel, RunPipeline runPipeline);
    // Reads the sources to their end and keeps nothing.
    static void keepAudio(const std::vector<std::shared_ptr<OrvoAudio::AudioSource>>& sources);
    static QCoro::Task<void> consume(QPointer<CaptureLiveSession> self,
                                     std::shared_ptr<RunChannel> channel, std::int64_t run);
    static QCoro::Task<void> tickLoop(OrvoRuntime::MainExecutor& executor,
                                      QPointer<CaptureLiveSession> self, std::stop_token stop);
    static QCoro::Task<void> summaryLoop(OrvoRuntime::MainExecutor& executor,
                                         QPointer<CaptureLiveSession> self, std::stop_token stop);
    static QCoro::Task<void> summaryTick(QPointer<CaptureLiveSession> self);
    static QCoro::Task<void> runSummaryUpdate(QPointer<CaptureLiveSession> self, bool manual);
    static QCoro::Task<void> manualSummaryUpdate(QPointer<CaptureLiveSession> self);
    static QCoro::Task<void> closeAudioFiles(
        OrvoRuntime::MainExecutor& executor, std::shared_ptr<MeetingAudioRecording> audio,
        std::optional<std::string> meetingID,
        std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder,
        std::shared_ptr<QCoro::Task<void>> previous);

    double now() const { return executor_.now(); }
    void emitChange(Topic topic) { emit changed(topic); }
    void emitCaptureChange(CaptureTopic topic) { emit captureChanged(topic); }
    template <class T, class U>
    bool assign(T& field, U&& value, Topic topic) {
        return OrvoUI::Model::setIfChanged(field, std::forward<U>(value),
                                           [&] { emitChange(topic); });
    }

    // State and its handlers.
    void setState(OrvoUI::Model::LiveState state);
    void setPreparing(bool preparing);
    void setAudioOnly(bool audioOnly);
    void setFinishing(bool finishing);
    void setSettlingSpeakers(bool settling);
    void setElapsed(std::int64_t seconds);
    void setPartial(std::optional<OrvoUI::Model::PartialLine> partial);
    void setMeters(OrvoUI::Model::InputLevels meters);
    void setRecordedMeetingID(std::optional<std::string> id);
    void setLines(std::vector<OrvoUI::Model::TranscriptLine> lines);
    void setRoster(std::vector<OrvoUI::Model::MeetingSpeakerInfo> roster);
    void setDiagnostics(std::optional<OrvoUI::Model::SpeakerDiagnostics> diagnostics);
    void setFrontEndNotes(std::vector<std::string> notes);
    void announceCounts(std::int64_t filtered, std::int64_t echoes, std::int64_t background);
    void announceTimeline();
    void saveProgress();
    void aiChanged();
    void languagesChanged();
    void frontEndChanged();
    void applySettingsToBackend();
    bool modelsFree() const;
    void refreshTitle();

    // The run.
    void reset();
    // False when the disk has no room for the recording.
    bool startAudio(CaptureBackend& backend);
    void startTicking();
    void stopTicking();
    void handle(const Message& message, std::int64_t run);
    void pipelineEnded(std::int64_t run);
    void report(const CaptureCondition& condition);
    // A problem that is over: its banner goes, and shows again should the
    // problem come back.
    void problemOver(OrvoUI::Model::LiveBannerKind kind);
    // The problem the backend's health told of is over, or gave way to
    // another.
    void healthProblemOver();
    void accumulate();
    void applyReady(const Message::Ready& ready);

    // Lines.
    void apply(const OrvoPipeline::PipelineRunner::Event& event);
    void applyLine(const OrvoDomain::TranscriptLine& line);
    void updateRoster(const std::vector<OrvoDomain::SpeakerIdentity>& identities);
    void dropBackground(const std::vector<std::string>& ids);
    void finalPass(const Message::Finished& finished);
    void moveMarksOffMissingLines(const std::map<std::string, OrvoDomain::TranscriptLine>& before);
    void updateDiagnostics(const RunOutcome* result);
    void rebuildLines();
    void refreshRoster();

    // Live summary.
    void startSummaryLoop();
    std::vector<OrvoUI::Model::TranscriptLine> sendableLines() const;

    // Progress.
    void tick();
    void persistLines();
    // The meeting row, made with the first line, or at once for a
    // recording that keeps only its audio.
    void beginMeeting();
    void keepAudioOnlyMeeting();
    void checkpoint();
    // Every tick: a failed write of the audio or of the library; every
    // check interval also the disk's free room and the audio folder.
    void watchWrites();
    void checkDiskSpace();
    // A write failed, or is about to: both tracks stop at once, the meeting
    // is finished with every line, and the condition names what the
    // library could not keep.
    void stopOnWriteFailure(const std::string& reason);
    void stopByItself();
    // Whether the disk has room to start; reports what it lacks.
    bool roomToStart(const std::filesystem::path& folder);
    std::uint64_t trackBytes() const;
    // After the end: the condition of a write that failed, with the lines
    // shown that the library does not hold.
    void reportWriteFailure();
    void finalizeRecording();
    void closeAudio();
    void end();
    std::map<std::string, std::string> effectiveNames() const;

    OrvoRuntime::MainExecutor& executor_;
    BackendFactory makeBackend_;
    RunPipeline runPipeline_;
    StartThread startThread_;
    TitleMaker makeTitle_;
    std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder_;
    std::shared_ptr<SpeechModelWarmup> warmup_;
    OrvoUI::Model::LiveSummarizerFactory makeSummarizer_;
    std::shared_ptr<OrvoUI::Model::LiveSummarizer> summarizer_;
    std::shared_ptr<const platform::files::FreeSpace> freeSpace_;
    DiskSpacePolicy spacePolicy_;
    std::optional<std::string> summaryMeetingID_;
    OrvoUI::Model::LiveSummaryScheduler summaryScheduler_{
        OrvoUI::Model::LiveSummaryScheduler::Policy::standard()};
    std::stop_source summaryTicks_;
    QMetaObject::Connection warmupChanges_;
    const platform::Logger& log_ = captureLog();

    // Observable.
    OrvoUI::Model::LiveState state_ = OrvoUI::Model::LiveState::idle;
    std::string title_;
    std::int64_t elapsedSeconds_ = 0;
    std::vector<OrvoUI::Model::TranscriptLine> lines_;
    std::optional<OrvoUI::Model::PartialLine> partial_;
    bool isRecognizing_ = false;
    bool isSettlingSpeakers_ = false;
    bool aiEnabled_ = false;
    OrvoUI::Model::LiveSummaryState summaryState_ = OrvoUI::Model::LiveSummaryState::off;
    std::vector<OrvoUI::Model::LiveSummarySection> summary_;
    std::optional<std::string> summaryError_;
    bool isUpdatingSummary_ = false;
    std::optional<double> summaryRetryAt_;
    std::optional<OrvoUI::Model::LiveSummaryScheduler::Pause> summaryPause_;
    std::optional<std::string> recordedMeetingID_;
    std::optional<OrvoUI::Model::LiveBannerKind> banner_;
    std::set<std::string> bookmarks_;
    std::set<std::string> highlights_;
    std::vector<CaptureCondition> conditions_;
    bool isPreparing_ = false;
    bool audioOnly_ = false;
    std::optional<std::string> failure_;
    bool isFinishing_ = false;
    bool endingByItself_ = false;
    std::vector<std::int64_t> momentBookmarks_;
    OrvoUI::Model::CaptureSources sources_ = OrvoUI::Model::CaptureSources::both();
    std::set<OrvoUI::Model::SpokenLanguage> allowedLanguages_ =
        OrvoUI::Model::defaultAllowedSpokenLanguages();
    OrvoUI::Model::CaptureFrontEnd frontEnd_ = OrvoUI::Model::CaptureFrontEnd::standard();
    std::vector<std::string> glossaryTerms_;
    bool speakersInBackground_ = true;
    std::vector<OrvoUI::Model::NoiseFilter> availableNoiseFilters_;
    std::vector<std::string> frontEndNotes_;
    std::optional<OrvoUI::Model::SpeakerDiagnostics> speakerDiagnostics_;
    std::vector<OrvoUI::Model::MeetingSpeakerInfo> roster_;
    OrvoUI::Model::SpeakerOverrides speakerOverrides_;
    OrvoUI::Model::InputLevels meters_;
    std::map<std::string, std::string> names_;
    std::optional<double> partialSince_;
    std::set<OrvoUI::Model::LiveBannerKind> shownBanners_;
    // The banner of the problem the backend's health tells of now; it goes
    // when the problem does.
    std::optional<OrvoUI::Model::LiveBannerKind> healthBanner_;
    // The words of the condition that raised each banner kind.
    std::map<OrvoUI::Model::LiveBannerKind, OrvoUI::Model::LiveBannerText> bannerTexts_;
    std::vector<OrvoUI::Model::TimelineSegment> announcedTimeline_;

    // Private.
    // Mutable for newSpeakerID(), which reserves a number in its labels.
    mutable LiveTranscript transcript_;
    bool keepLoadedWithoutWarmup_ = true;
    OrvoUI::Model::RoomVoices appliedRoomVoices_ = OrvoUI::Model::RoomVoices::meOnly;
    OrvoUI::Model::CaptureFrontEnd runFrontEnd_ = OrvoUI::Model::CaptureFrontEnd::standard();
    bool storedRosterDirty_ = false;
    bool usingModels_ = false;
    std::int64_t summaryGeneration_ = 0;
    std::shared_ptr<CaptureBackend> backend_;
    std::shared_ptr<QCoro::Task<void>> consumer_;
    std::stop_source ticks_;
    double recordedBefore_ = 0;
    std::optional<double> recordingSince_;
    std::int64_t run_ = 0;
    // The last run that end() closed: its later final messages are dropped.
    std::int64_t endedRun_ = 0;
    std::optional<std::string> plannedMeetingID_;
    std::shared_ptr<MeetingAudioRecording> audio_;
    std::shared_ptr<QCoro::Task<void>> audioClosing_;
    std::string autoTitle_;
    double lastProgressSave_ = -100;
    double lastCheckpoint_ = 0;
    double lastSpaceCheck_ = 0;
    // Why the recording is being stopped, while it is.
    std::optional<std::string> stopReason_;
    bool needsFreshTitle_ = false;
    OrvoUI::Model::SpeakerPairSet declinedHints_;
};

}  // namespace OrvoCapture
