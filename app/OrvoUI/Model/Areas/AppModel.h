#pragma once
// The one application model of the process: the state every screen reads and
// the operations every screen drives. Built once by the composition root with
// the six services, it reaches storage, capture, the AI service, updates and
// the device only through them and through the callback slots the root fills
// after construction (`hooks`, AppModelHooks.h).
//
// - Main thread only; every operation and every property checks it.
// - Observable properties are `Observed` fields with one topic each;
//   `changed(topic)` is emitted after each actual change, never for an equal
//   value (strings compare byte by byte), and after every edit in place.
//   Services, owned objects and slots are not observed: writing a slot tells
//   nobody.
// - Its tasks and the closures it hands out hold it weakly: after its release
//   they do nothing. Releasing it cancels no task and calls no callback.
// The operations of each area live in AppModel<Area>.cpp. An area split out
// of the model is a class of its own in AppModel<Area>.h, reached through
// the model (`model.toasts()`, `model.playback()` and the like): it owns its
// fields and operations, and its fields announce through this model's
// `changed(topic)`.

#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AccountServiceTopic.h"
#include "OrvoUI/Model/Services/LiveSessionTopic.h"
#include "OrvoUI/Model/Services/MeetingStoreTopic.h"

#include <QObject>

#include <functional>
#include <memory>
#include <set>

namespace OrvoAnalytics {
class AnalyticsSink;
}

namespace OrvoUI::Model {

class AccountService;
class AgentSession;
class AppModelAIAccess;
class AppModelAnalytics;
class AppModelAsk;
class AppModelContext;
class AppModelHousekeeping;
class AppModelLayout;
class AppModelLibrary;
class AppModelModelSetup;
class AppModelNavigation;
class AppModelOnboarding;
class AppModelPlayback;
class AppModelRecording;
class AppModelService;
class AppModelSettings;
class AppModelSpeakers;
class AppModelSummaries;
class AppModelSummaryTranslation;
class AppModelToasts;
class AppModelTranslation;
class AppModelWorkspaces;
class AppUpdater;
class AskService;
class DeviceStatus;
class LiveSession;
class MeetingPlayer;
class MeetingStore;
class TranslationCoordinator;

class AppModel final : public QObject,
                       public virtual MainThreadBound,
                       public std::enable_shared_from_this<AppModel> {
    Q_OBJECT

    struct Key {};

  public:
    // One topic per observable property, named as the property: each area's
    // own (AppModel<Area>Topic.h), or the model's (AppModelOwnTopic), carried
    // as one value (AppModelTopic.h).
    using Topic = AppModelTopic;

    // Runs on the main thread; takes no arguments and gives no result.
    using Action = std::function<void()>;

    // The model's only constructor. Reads nothing from the services but what
    // its two loops read in their first step: the library's glossary, the
    // session's terms and the account's state.
    static std::shared_ptr<AppModel> make(Screen screen, std::shared_ptr<MeetingStore> store,
                                          std::shared_ptr<LiveSession> live,
                                          std::shared_ptr<AskService> ask,
                                          std::shared_ptr<AccountService> account,
                                          std::shared_ptr<AppUpdater> updater,
                                          std::shared_ptr<DeviceStatus> device,
                                          AppModelEnvironment environment);

    AppModel(Key, Screen screen, std::shared_ptr<MeetingStore> store,
             std::shared_ptr<LiveSession> live, std::shared_ptr<AskService> ask,
             std::shared_ptr<AccountService> account, std::shared_ptr<AppUpdater> updater,
             std::shared_ptr<DeviceStatus> device, AppModelEnvironment environment);
    ~AppModel() override;

    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // Services, given once and never replaced.
    MeetingStore& store() const { return *store_; }
    LiveSession& live() const { return *live_; }
    AskService& askService() const { return *askService_; }
    AccountService& account() const { return *account_; }
    AppUpdater& updater() const { return *updater_; }
    DeviceStatus& device() const { return *device_; }
    const AppModelEnvironment& environment() const { return environment_; }

    // Owned, made by the constructor and never replaced.
    TranslationCoordinator& translations() const { return *translations_; }
    MeetingPlayer& player() const { return *player_; }
    AgentSession& agent() const { return *agent_; }

    // Where usage events go (`analytics().sink()`); nothing is sent until
    // the root sets a sink. The first real one starts the live watch.
    void setAnalytics(std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink);
    // Kept alive for as long as the model lives; nothing reads it.
    std::shared_ptr<void> agentRunner;

    // What the composition root plugs in: the callback slots of the
    // services it owns (AppModelHooks.h). All run on the main thread.
    AppModelHooks hooks;

    // Whether new recordings start with AI on; a change is told to
    // onNewMeetingsAIChange.
    Observed<AppModel, bool> newMeetingsAIOn{*this, AppModelOwnTopic::newMeetingsAIOn, false};

    // A stopped recording is being finished and saved.
    Observed<AppModel, bool> isFinishing{*this, AppModelOwnTopic::isFinishing, false};

    // AI access (AppModelAIAccess.h): whether meeting text may reach the
    // service, the consent request and its sheet, the checks AI actions
    // make and the counters by which one that waited sees a change.
    AppModelAIAccess& aiAccess() const;

    // Attached context (AppModelContext.h): the items gathered for a
    // meeting and its AI requests, folder proposals and picture offers.
    AppModelContext& context() const;

    // Navigation (AppModelNavigation.h): the screen, its history, the one
    // sheet and the overlay.
    AppModelNavigation& navigation() const;

    // Window layout (AppModelLayout.h): the sidebar, the inspectors, the
    // panels' widths, the interface scale and the transcript requests.
    AppModelLayout& layout() const;

    // Workspaces (AppModelWorkspaces.h): listing, naming, deleting and
    // reordering them, filing meetings in them, the one new recordings go
    // into and the sidebar's lists in their manual order.
    AppModelWorkspaces& workspaces() const;

    Observed<AppModel, SearchFilters> searchFilters{*this, AppModelOwnTopic::searchFilters};

    // Questions (AppModelAsk.h): the Ask screen's conversation and scope,
    // each meeting's chat, the live question, and suggested answers kept as
    // meeting notes.
    AppModelAsk& ask() const;

    // The library (AppModelLibrary.h): the meetings and action items its
    // screens list, what it shows and where new recordings go, its swipe
    // deletions with undo, and the glossary edits.
    AppModelLibrary& library() const;

    // Toasts (AppModelToasts.h).
    AppModelToasts& toasts() const;

    // An action that runs `body` with the model while it exists, and does
    // nothing after its release: what the model hands to toasts and callers.
    Action weakAction(std::function<void(AppModel&)> body);

    // Watches. A watch names topics of the model and of the observable
    // services; the first change of any of them ends it and posts one task,
    // which runs the reaction while the model exists. Changes until then
    // are not seen, so a burst gives one reaction.
    struct Watched {
        std::set<Topic> model{};
        std::set<MeetingStoreTopic> store{};
        std::set<LiveSessionTopic> live{};
        std::set<AccountServiceTopic> account{};
    };
    using Reaction = std::function<void(AppModel&)>;
    void watchOnce(const Watched& topics, Reaction reaction);
    // Runs `step` now, then after each burst of changes: `reaction`, `step`
    // and a new watch. Ends silently with the model.
    void startWatchLoop(Watched topics, Reaction step, Reaction reaction);

    // Settings mirrors (AppModelSettings.h): the capture settings handed to
    // the live session, and the transcript's paragraph grouping.
    AppModelSettings& settings() const;

    // Usage analytics (AppModelAnalytics.h): the sink, the consent, and the
    // hooks the owning operations call to report what happened.
    AppModelAnalytics& analytics() const;

    // Retention and housekeeping (AppModelHousekeeping.h): how long audio is
    // kept, the data mode, and the clean-up and sample actions.
    AppModelHousekeeping& housekeeping() const;

    // The service (AppModelService.h): whether there is one, whether an
    // account is required, the service regions and signing in.
    AppModelService& service() const;

    // The first-run speech model setup and the account gate
    // (AppModelModelSetup.h): the installer's progress, the models'
    // sources, and what covers the main window before it can be used.
    AppModelModelSetup& modelSetup() const;

    // Speakers (AppModelSpeakers.h): naming, merging and moving the
    // speakers of a stored meeting or of the live recording.
    AppModelSpeakers& speakers() const;

    // On-device translation (AppModelTranslation.h): the engine, its gate
    // and plan, the transcript's line, paragraph and selection translations,
    // the translation preferences and the live feed.
    AppModelTranslation& translation() const;

    // How much memory the on-device models may hold together: a change
    // re-plans translation (translation().applyResidency), then is told to
    // onResidencyChange.
    Observed<AppModel, ModelResidency> modelResidency{*this, AppModelOwnTopic::modelResidency};
    // The speech models' threads: 0 for "Automatic" (automaticModelThreads
    // of the environment's physical cores), else the chosen count. Each
    // change is told to onModelThreadsChange.
    Observed<AppModel, int> modelThreads{*this, AppModelOwnTopic::modelThreads, 0};

    // The summary's translation (AppModelSummaryTranslation.h): a meeting's
    // summary as one Markdown document, saved and translated into a draft.
    AppModelSummaryTranslation& summaryTranslation() const;

    // Summaries and summary pages (AppModelSummaries.h): each meeting's
    // summary job, page rewrites, version restores and how a summary shows.
    AppModelSummaries& summaries() const;

    // Playback (AppModelPlayback.h): the meeting the one player holds, the
    // position and the line played, and what opens a meeting at a line.
    AppModelPlayback& playback() const;

    // The recording lifecycle (AppModelRecording.h): starts that begin now,
    // wait for the speech models or are refused; stop, pause and the finish;
    // with the meetings waiting for their transcript, the global start key,
    // the downloaded files and the end-of-meeting names.
    AppModelRecording& recording() const;

    // Onboarding (AppModelOnboarding.h): the page number and its step events.
    AppModelOnboarding& onboarding() const;

    // The model's own fields, each stored as given.
    void startNewMeetingsWithAI(bool on) { newMeetingsAIOn.set(on); }
    void filterSearch(SearchFilters filters) { searchFilters.set(std::move(filters)); }
    void limitModelResidency(ModelResidency residency) { modelResidency.set(residency); }
    void useModelThreads(int threads) { modelThreads.set(threads); }

  signals:
    void changed(OrvoUI::Model::AppModel::Topic topic);

  private:
    // What the recording area calls at the finish's start and end.
    void markFinishing(bool finishing) { isFinishing.set(finishing); }

    template <class, class, Announce>
    friend class Observed;
    // Holds the store across its waits.
    friend class AppModelSummaries;
    // Raises the AI revisions at the recording's boundaries, holds the
    // session across the finish, sends the clean-up's error event and
    // tells a refused start again.
    friend class AppModelRecording;
    // Holds the ask service across its waits.
    friend class AppModelAsk;
    // Holds the account across a sign-in's wait.
    friend class AppModelService;

    void announce(Topic topic);
    void installHooks();
    // The live watch: capture conditions as they appear, a failure no
    // banner tells, and a recording that went idle without the model
    // finishing it.
    void watchLive();
    void liveDidChange();

    // The loops that run from construction until the model is released.
    void startLoops();
    // Keeps the session's glossary terms equal to the library's, in order.
    void syncGlossaryToCapture();
    // Leaves settings when an account is required and the one signed in is
    // lost.
    void watchAccountForSettings(AccountState previous);

    std::shared_ptr<MeetingStore> store_;
    std::shared_ptr<LiveSession> live_;
    // The session's failure last told in a toast.
    std::optional<std::string> toldLiveFailure_;
    std::shared_ptr<AskService> askService_;
    std::shared_ptr<AccountService> account_;
    std::shared_ptr<AppUpdater> updater_;
    std::shared_ptr<DeviceStatus> device_;
    AppModelEnvironment environment_;
    std::unique_ptr<TranslationCoordinator> translations_;
    std::unique_ptr<MeetingPlayer> player_;
    std::unique_ptr<AgentSession> agent_;
    // Every area, made in one piece so that each is given the others it
    // works with.
    struct Areas;
    std::unique_ptr<Areas> areas_;
};

}  // namespace OrvoUI::Model
