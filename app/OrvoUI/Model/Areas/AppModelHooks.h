#pragma once
// The callback slots of the application model, filled by the composition
// root: how the model reaches the services the root owns (settings, the
// speech and translation engines, the library's housekeeping, the AI
// helpers). An empty slot means the feature is absent. All run on the main
// thread.

#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/MeetingsLayout.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/SidebarOutlineState.h"
#include "OrvoUI/Model/SpeechModelSources.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryViewMode.h"
#include "OrvoUI/Model/WebSummary.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// What deleting old audio did: the meetings whose audio went, and those
// whose old audio stayed since it is all they have (no transcript yet).
struct AudioCleanUp {
    std::int64_t meetings = 0;
    std::int64_t keptWithoutTranscript = 0;
    bool operator==(const AudioCleanUp&) const = default;
};

struct AppModelHooks {
    std::function<void(double)> onUIScaleChange;
    std::function<void(const std::map<std::string, double>&)> onPanelWidthsChange;
    std::function<QCoro::Task<SummaryAssistantResult>(SummaryAssistantRequest)> summaryAssistant;
    // The picture's JPEG bytes and name → its description.
    std::function<QCoro::Task<std::string>(std::vector<std::uint8_t>, std::string)> pictureReader;
    std::function<void()> onOnboardingFinished;
    std::function<void(bool)> onNewMeetingsAIChange;
    std::function<void(const CaptureSources&)> onCaptureSourcesChange;
    std::function<void(const std::set<SpokenLanguage>&)> onAllowedLanguagesChange;
    std::function<void(bool)> onKeepSpeechModelsLoadedChange;
    std::function<void(const CaptureFrontEnd&)> onCaptureFrontEndChange;
    std::function<void(bool)> onGroupParagraphsChange;
    std::function<void(bool)> onShowWebCitationsChange;
    std::function<void(SummaryViewMode)> onSummaryViewModeChange;
    // The attached translation engine is the translation area's
    // translateTexts() (AppModelTranslation.h).
    std::function<void()> onDownloadTranslator;
    std::function<void()> onLoadTranslator;
    std::function<void()> onUnloadTranslator;
    std::function<void()> onTranslationPreferencesChange;
    std::function<void(const ModelResidency&)> onResidencyChange;
    std::function<void(int)> onModelThreadsChange;
    // A summary line's dominant language: "vi" or "en". Without it every
    // line counts as English.
    std::function<std::string(std::string_view text)> dominantLanguage;
    // Days of audio to keep → what the clean-up did; may throw.
    std::function<AudioCleanUp(std::int64_t)> cleanUpAudio;
    std::function<void(AudioRetention)> onAudioRetentionChange;
    std::function<void()> loadSampleMeetings;  // may throw
    std::function<void(bool)> onShareDiagnosticsChange;
    std::function<void()> onResetAnalyticsID;
    std::function<std::int64_t()> cleanUpModels;  // bytes freed; may throw
    std::function<void()> onDownloadSpeechFiles;
    std::function<void(bool)> onWorkspaceExpandedChange;
    std::function<void(MeetingsLayout)> onMeetingsLayoutChange;
    std::function<void(WebSummaryLayout)> onWebSummaryLayoutChange;
    std::function<void(const std::string&)> onServerPreferenceChange;  // a region id
    // Always present: callable before the root sets them, doing nothing.
    std::function<void()> onModelsSetupDone = [] {};
    std::function<void()> onRetryModelDownload = [] {};
    std::function<void()> onCancelSpeechDownload = [] {};
    std::function<void()> onCancelTranslationDownload = [] {};
    std::function<void()> onCancelSpeechImport = [] {};
    // Stores the sidebar's outline after each change of it.
    std::function<void(const SidebarOutlineState&)> onSidebarOutlineChange;
    // Checks and keeps new model repositories, answering why they cannot
    // be used; empty where no download uses them.
    std::function<std::optional<std::string>(const SpeechModelRepository&)>
        onSpeechModelRepositoryChange;
    // Checks the catalogue's models in a folder and copies the good ones
    // into the cache.
    std::function<void(const std::string& folder)> onImportSpeechModels;
    // Keeps (a token) or forgets (none) the hub token in the keyring, then
    // writes modelSetup().speechModelHubAccess; never logs the token.
    std::function<void(std::optional<std::string> token)> onHubTokenChange;
    // Keeps whether the mirror in use may receive the hub token.
    std::function<void(bool trusted)> onMirrorTrustChange;
};

}  // namespace OrvoUI::Model
