#pragma once
// How the application model drives the one live recording of the process,
// and how the live screen, the overlay and the system-tray panel read it:
// state and transcript, capture settings and speech models, the speakers of
// the running recording, the live summary, and the commands.
//
// For implementers: main thread only; nothing fails (conditions reach the
// user through `banner` and the state). After each actual change emit
// `changed` once with its topic, never for an equal value. Lines sent to the
// service are redacted first. Members with a body here are the defaults a
// partial implementation gets; the defaults of assignable properties ignore
// what is assigned.

#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/LiveSummary.h"
#include "OrvoUI/Model/LiveSummaryScheduler.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSessionTopic.h"
#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/TimelineSegment.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Model {

class LiveSession : public QObject, public virtual MainThreadBound {
    Q_OBJECT

  public:
    // What each `changed` concerns (LiveSessionTopic.h).
    using Topic = LiveSessionTopic;

    explicit LiveSession(QObject* parent = nullptr) : QObject(parent) {}

    // The recording and its transcript.
    virtual LiveState state() const = 0;
    virtual std::string title() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual std::int64_t elapsedSeconds() const = 0;  // pauses excluded
    virtual std::vector<TranscriptLine> lines() const = 0;
    virtual std::optional<PartialLine> partial() const = 0;
    virtual bool isRecognizing() const = 0;
    virtual bool isSettlingSpeakers() const = 0;
    virtual InputLevels levels() const = 0;  // both 0 unless recording
    virtual bool aiEnabled() const = 0;
    virtual void setAIEnabled(bool enabled) = 0;

    // The live summary.
    virtual LiveSummaryState summaryState() const = 0;
    virtual void setSummaryState(LiveSummaryState state) = 0;
    virtual std::vector<LiveSummarySection> summary() const = 0;
    virtual std::optional<std::string> summaryError() const;
    virtual bool isUpdatingSummary() const;
    virtual std::optional<double> summaryRetryAt() const;  // seconds since 1970
    virtual std::optional<LiveSummaryScheduler::Pause> summaryPause() const;

    virtual std::optional<LiveBannerKind> banner() const = 0;
    virtual void setBanner(std::optional<LiveBannerKind> banner) = 0;  // none dismisses
    // The condition's own words for the current banner; none keeps the
    // banner table's texts. Announced with `banner`.
    virtual std::optional<LiveBannerText> bannerText() const;
    virtual std::set<std::string> bookmarks() const = 0;
    virtual std::set<std::string> highlights() const = 0;
    virtual std::vector<TimelineSegment> timeline() const = 0;
    virtual std::optional<std::string> recordedMeetingID() const = 0;
    virtual bool isPreparing() const;
    // The recording runs without its speech models: only the audio is kept,
    // and the meeting is transcribed from it once the models are there.
    virtual bool isAudioOnly() const;
    // The recording stopped by itself (a failed write, a lost device) and
    // is finishing as a Stop would: its tracks drain, then it goes idle.
    virtual bool isEndingByItself() const;
    // Why the last start was refused or the recording ended by itself,
    // where no banner says it (no sound server, no device that starts);
    // none again at the next start.
    virtual std::optional<std::string> failure() const;

    // Capture settings and speech models.
    virtual CaptureSources sources() const;
    virtual void setSources(const CaptureSources& sources);
    virtual std::set<SpokenLanguage> allowedLanguages() const;
    virtual void setAllowedLanguages(const std::set<SpokenLanguage>& languages);
    virtual std::int64_t filteredLineCount() const;
    virtual std::int64_t echoLineCount() const;
    virtual CaptureFrontEnd frontEnd() const;
    virtual void setFrontEnd(const CaptureFrontEnd& frontEnd);
    virtual std::vector<std::string> glossaryTerms() const = 0;
    virtual void setGlossaryTerms(const std::vector<std::string>& terms) = 0;
    virtual bool speakersInBackground() const;
    virtual void setSpeakersInBackground(bool enabled);
    virtual std::vector<NoiseFilter> availableNoiseFilters() const;
    virtual std::int64_t backgroundLineCount() const;
    virtual std::vector<std::string> frontEndNotes() const;
    virtual SpeechModelState speechModels() const;
    virtual bool keepsModelsLoaded() const;
    virtual void setKeepsModelsLoaded(bool keep);
    virtual void loadSpeechModels();

    // Speakers of the running recording.
    virtual std::optional<SpeakerDiagnostics> speakerDiagnostics() const;
    // Where each of the speakers was heard. A view with many speaker headers
    // asks for all of them at once: the default reads the lines once.
    virtual std::unordered_map<std::string, std::optional<SpeakerPresence>> presences(
        const std::vector<std::string>& speakerIDs) const;
    std::optional<SpeakerPresence> presence(const std::string& speakerID) const;
    virtual std::vector<SpeakerHint> speakerHints() const = 0;
    virtual void declineSpeakerHint(const SpeakerHint& hint) = 0;
    virtual std::string displayName(const std::string& speakerID) const = 0;
    virtual bool isUnnamed(const std::string& speakerID) const = 0;
    virtual void rename(const std::string& speakerID, const std::optional<std::string>& name) = 0;
    virtual SpeakerOverrides speakerOverrides() const;
    virtual void setSpeakerOverrides(const SpeakerOverrides& overrides);
    virtual std::string newSpeakerID() const;

    // Commands.
    virtual void start() = 0;   // only from idle
    virtual void pause() = 0;   // recording → paused
    virtual void resume() = 0;  // paused → recording
    virtual void stop() = 0;    // ends up paused, not idle
    // Stops capture, waits for the final pass, stores the meeting, returns to
    // idle; at once when idle.
    virtual QCoro::Task<void> finish() = 0;
    // The app is quitting: a running recording stores its lines and progress
    // and closes its audio files, so that the next launch can finish the
    // meeting from them; the recording itself is left as it is. At once
    // when idle or when nothing is kept on disk.
    virtual QCoro::Task<void> stopForQuit();
    virtual void toggleBookmark(const std::string& lineID) = 0;
    virtual void toggleHighlight(const std::string& lineID) = 0;
    virtual void bookmarkNow() = 0;
    virtual void retrySummary() = 0;

  signals:
    void changed(OrvoUI::Model::LiveSession::Topic topic);
};

}  // namespace OrvoUI::Model
