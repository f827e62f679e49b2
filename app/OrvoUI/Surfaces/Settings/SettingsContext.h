#pragma once
// What the settings tables read and what their rows' buttons run: one
// snapshot of the model's settings mirrors, the account, the updater, the
// device and the last recording (`SettingsFacts`), taken afresh for every
// rebuild, and the operations behind the rows. `AppSettingsContext` is the
// one over the application model and the window's account and updater;
// tests fill the facts by hand and record the operations.

#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/GlobalStartKey.h"
#include "OrvoUI/Model/MicrophonePermission.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/TranslationEngineState.h"
#include "OrvoUI/Model/WebSummary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {

struct SettingsFacts {
    // An application model is there (the main window), and whether its
    // store is the demo library (sample mode: the mock table).
    bool hasModel = false;
    bool sampleStore = false;

    Model::AccountState account{};
    std::optional<std::string> plan{};
    std::optional<Model::AccountUsage> usage{};
    std::optional<std::string> lastError{};
    std::optional<std::int64_t> liveSummaryIntervalSeconds{};

    std::string versionDescription{};
    Model::UpdateChannel channel = Model::UpdateChannel::dev;
    Model::AppUpdateStatus updateStatus{};
    std::optional<double> lastChecked{};
    std::optional<std::string> installBlockedReason{};

    std::optional<Model::SpeechModelStatus> speechModels{};
    // Whether the speech download waits for a sign-in (the signed bundle)
    // or comes from the model repositories.
    bool speechDownloadNeedsAccount = true;
    std::optional<Model::StorageUsage> storage{};
    // What the translation files' rows say while their button is off.
    Model::TranslationEngineState translationEngine{};
    Model::LiveState liveState = Model::LiveState::idle;
    Model::MicrophonePermission microphone = Model::MicrophonePermission::notDetermined;
    std::optional<std::string> inputDeviceName{};
    std::string systemDescription{};
    std::optional<std::int64_t> memoryUsedBytes{};
    // The processor's cores, each core's hardware threads counted once.
    int physicalCores = 1;

    Model::CaptureSources captureSources{};
    std::vector<Model::SpokenLanguage> allowedLanguages{};
    std::size_t serverRegionCount = 0;
    Model::WebSummaryLayout webSummaryLayout = Model::WebSummaryLayout::brief;
    bool newMeetingsAIOn = false;
    Model::AudioRetention audioRetention = Model::AudioRetention::month;
    bool canCleanUpAudio = false;  // the model's audio clean-up is set
    bool hasSampleLoader = false;  // the model can load the sample meetings
    bool libraryEmpty = true;
    std::optional<std::string> storageLocation{};
    std::string dataModeDescription{};
    Model::SpeakerEngine speakerEngine = Model::SpeakerEngine::unified;
    std::optional<Model::SpeakerDiagnostics> speakerDiagnostics{};
    std::int64_t filteredLineCount = 0;
    std::int64_t echoLineCount = 0;
    std::int64_t backgroundLineCount = 0;
    std::vector<std::string> frontEndNotes{};
    // Whether the start key works from any app, and the command to bind
    // where it does not.
    Model::GlobalStartKey globalStartKey{};

    // Dates are shown in this calendar's zone with the locale's words.
    Model::Calendar calendar{};
};

class SettingsContext {
  public:
    virtual ~SettingsContext() = default;

    virtual SettingsFacts facts() const = 0;

    virtual void signOut() = 0;
    virtual void openPrivacyPane(const std::string& anchor) = 0;
    // Runs the model's reset hook, if any, then says so in a toast.
    virtual void resetAnalyticsID() = 0;
    virtual void importSampleMeetings() = 0;
    virtual void cleanUpAudioNow() = 0;
    virtual void cleanUpModelsNow() = 0;
    virtual void checkForUpdates() = 0;
    virtual void installUpdate() = 0;

    // The switches and segments that are model settings; any other key is
    // the view's own (the mock table's). Reads give none for such a key and
    // writes return false, changing nothing.
    virtual std::optional<bool> toggle(const std::string& key) const = 0;
    virtual bool setToggle(const std::string& key, bool on) = 0;
    virtual bool setSegment(const std::string& key, int index) = 0;
};

}  // namespace OrvoUI::Surfaces
