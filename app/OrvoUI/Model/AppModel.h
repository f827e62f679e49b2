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

#include "OrvoUI/Model/AIAccessRequest.h"
#include "OrvoUI/Model/AIJobStatus.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/AccountService.h"
#include "OrvoUI/Model/ActionView.h"
#include "OrvoUI/Model/AgentSession.h"
#include "OrvoUI/Model/Answer.h"
#include "OrvoUI/Model/AppModelEnvironment.h"
#include "OrvoUI/Model/AppModelHooks.h"
#include "OrvoUI/Model/AppModelTopic.h"
#include "OrvoUI/Model/AppUpdater.h"
#include "OrvoUI/Model/AskService.h"
#include "OrvoUI/Model/AskTurn.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/ClosedRange.h"
#include "OrvoUI/Model/ContextProposal.h"
#include "OrvoUI/Model/DeviceStatus.h"
#include "OrvoUI/Model/EndOfMeetingSpeaker.h"
#include "OrvoUI/Model/FolderMeetingGroup.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/GlobalStartKey.h"
#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/KnowledgeNote.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/LiveSession.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/MeetingPlayer.h"
#include "OrvoUI/Model/MeetingStore.h"
#include "OrvoUI/Model/MeetingsLayout.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/ModelSetup.h"
#include "OrvoUI/Model/Observed.h"
#include "OrvoUI/Model/OverlayMode.h"
#include "OrvoUI/Model/Panel.h"
#include "OrvoUI/Model/ParagraphRecords.h"
#include "OrvoUI/Model/PictureOffer.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/ScrollRequest.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/SettingsTab.h"
#include "OrvoUI/Model/SheetKind.h"
#include "OrvoUI/Model/SidebarOutlineState.h"
#include "OrvoUI/Model/SmartFolder.h"
#include "OrvoUI/Model/SpeechModelSources.h"
#include "OrvoUI/Model/StartAvailability.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryTranslationDraft.h"
#include "OrvoUI/Model/SummaryViewMode.h"
#include "OrvoUI/Model/TranscriptParagraph.h"
#include "OrvoUI/Model/TranscriptReveal.h"
#include "OrvoUI/Model/TranslationBlock.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationEngineState.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Model/TranslationUnavailable.h"
#include "OrvoUI/Model/WebSummary.h"

#include "OrvoAnalytics/AnalyticsSink.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Model {

class AppModelLayout;
class AppModelNavigation;
class AppModelOnboarding;
class AppModelPlayback;
class AppModelSpeakers;
class AppModelSummaries;
class AppModelSummaryTranslation;
class AppModelToasts;
class AppModelTranslation;

class AppModel final : public QObject,
                       public virtual MainThreadBound,
                       public std::enable_shared_from_this<AppModel> {
    Q_OBJECT

    struct Key {};

  public:
    // One topic per observable property, named as the property (AppModelTopic.h).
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
    AskService& ask() const { return *ask_; }
    AccountService& account() const { return *account_; }
    AppUpdater& updater() const { return *updater_; }
    DeviceStatus& device() const { return *device_; }
    const AppModelEnvironment& environment() const { return environment_; }

    // Owned, made by the constructor and never replaced.
    TranslationCoordinator& translations() const { return *translations_; }
    MeetingPlayer& player() const { return *player_; }
    AgentSession& agent() const { return *agent_; }

    // Where usage events go; nothing is sent until the root sets a sink.
    const std::shared_ptr<OrvoAnalytics::AnalyticsSink>& analytics() const { return analytics_; }
    void setAnalytics(std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink);
    // Kept alive for as long as the model lives; nothing reads it.
    std::shared_ptr<void> agentRunner;

    // What the composition root plugs in: the callback slots of the
    // services it owns (AppModelHooks.h). All run on the main thread.
    AppModelHooks hooks;

    // Whether new recordings start with AI on; a change is told to
    // onNewMeetingsAIChange.
    Observed<AppModel, bool> newMeetingsAIOn{*this, Topic::newMeetingsAIOn, false};

    // AI access: the consent request on screen and its sheet. The consent
    // flow that drives them is the AI-access area's.
    Observed<AppModel, std::optional<AIAccessRequest>> aiAccessRequest{*this,
                                                                       Topic::aiAccessRequest};
    Observed<AppModel, double> aiConsentProgress{*this, Topic::aiConsentProgress, 0.0};  // 0...1
    Observed<AppModel, std::optional<std::string>> aiConsentProblem{*this, Topic::aiConsentProblem};
    // Not observed: raised at recording boundaries, so that a consent given
    // for an earlier recording is recognised as stale.
    std::int64_t liveAIConsentGeneration = 0;
    // Not observed: a revision per AI-access key ("live", "meeting.<id>"), a
    // missing key counting as 0.
    std::map<std::string, std::int64_t> aiAccessRevisions;
    // A stopped recording is being finished and saved.
    Observed<AppModel, bool> isFinishing{*this, Topic::isFinishing, false};

    // AI access (AppModelAIAccess.cpp): whether meeting text may reach the
    // service, for what is on screen, a question's scope, the recording under
    // way, the next one and new meetings. Turning AI off takes effect at once;
    // turning it on goes through a consent request that the sheet shows and
    // the slide confirms at exactly 1. Failures are texts (a toast, or
    // aiConsentProblem in the sheet), never thrown. The derived topic
    // `aiEnabled` is announced once a burst of changes to any flag (a
    // meeting's, the session's, newMeetingsAIOn) has changed one.
    //
    // The target of what is on screen; never newMeetings.
    AIAccessTarget currentAITarget() const;
    // A scope reads as off: it has no flag of its own.
    bool aiEnabled(const AIAccessTarget& target) const;
    // The stored meetings a scope covers, AI on or off, in the store's
    // order; a workspace leaves unfiled meetings out, live covers none.
    std::vector<Meeting> aiAccessMeetings(const AskScope& scope) const;
    // AI off at once when it is on, else a consent request; a scope always
    // asks. No target: the current one.
    void requestAIChange(const std::optional<AIAccessTarget>& target, const std::string& reason);
    void cancelAIConsent();
    // Clamped to 0...1, anything not finite giving 0; ignored without a
    // request.
    void updateAIConsentSlide(double progress);
    // 1 from 0.95 on, else 0.
    void finishAIConsentSlide();
    // Whether AI was turned on for the shown request's target. A request
    // for the recording made before it started, ended or began finishing is
    // dropped as stale.
    bool confirmAIConsent(const std::string& requestID);
    // Whether an AI action may run for the scope now; otherwise asks for
    // consent (the reason is shown in the sheet) or explains in a toast.
    //
    // Safety: for a workspace or the library this answers "some meeting of
    // it has AI on", not "all of them". Whatever sends a scope's text must
    // still leave out each meeting whose own flag is off.
    bool requireAI(const AskScope& scope, const std::string& reason);
    // requireAI without asking or explaining; live while idle is false even
    // when the next recording has AI on. The same safety note holds.
    bool isAIAllowed(const AskScope& scope) const;
    // The counters that govern the scope: "live" for live, else each covered
    // meeting's id (no prefix) with its "meeting." counter. Taken before an
    // AI action waits and compared after: any difference drops the reply.
    std::map<std::string, std::int64_t> aiPermissionSnapshot(const AskScope& scope) const;

    // Model core pieces of AI access. Sets the session's flag; a change
    // first counts "live" and the recorded meeting's counter. Off discards
    // the context. Always drops a pending request.
    void setMeetingAI(bool on);
    // True while a request is pending; true asks for the current target,
    // false cancels.
    bool privacyConfirm() const;
    void setPrivacyConfirm(bool confirm);

    // Attached context, for the meeting context panel.
    using ContextProposal = OrvoUI::Model::ContextProposal;
    using PictureOffer = OrvoUI::Model::PictureOffer;
    // Gathered for the next recording, before its meeting exists.
    Observed<AppModel, std::vector<AttachedContext::Item>> pendingContext{*this,
                                                                          Topic::pendingContext};
    // The name of the folder being scanned.
    Observed<AppModel, std::optional<std::string>> contextDiscovery{*this, Topic::contextDiscovery};
    Observed<AppModel, std::optional<ContextProposal>> contextProposal{*this,
                                                                       Topic::contextProposal};
    Observed<AppModel, std::optional<std::string>> contextProblem{*this, Topic::contextProblem};
    Observed<AppModel, std::int64_t> contextReading{*this, Topic::contextReading, 0};  // files
    // Not observed: raised when context is discarded; an asynchronous step
    // that finds it changed drops its result.
    std::int64_t contextGeneration = 0;
    Observed<AppModel, std::vector<PictureOffer>> contextPictureOffers{*this,
                                                                       Topic::contextPictureOffers};
    Observed<AppModel, bool> contextDescribing{*this, Topic::contextDescribing, false};

    // Attached context operations (AppModelContext.cpp). The context always
    // has one target: while a recording is under way and the library holds
    // its meeting, that meeting's stored context; otherwise pendingContext,
    // which attachPendingContext moves to the recording's meeting. Every add
    // is refused while AI is off for the target. A refusal's text goes to
    // contextProblem. Characters are user-perceived ones. Background work
    // holds the model weakly and drops its results once contextGeneration
    // changed.
    //
    // The stored meeting whose context is the target: none while idle, or
    // while the library does not hold the session's recorded meeting.
    std::optional<std::string> contextMeetingID() const;
    // The target's items, included or not, in order.
    std::vector<AttachedContext::Item> contextItems() const;
    // Whether AI is on for the recording under way or, while idle, the next.
    bool contextAIOn() const;
    // Checks the limits against the target and cuts the text (a note to
    // maxNoteCharacters, a file to maxFileBytes characters); none when added.
    std::optional<AttachedContext::Problem> addContext(AttachedContext::Item item);
    // A blank title names the note "Note"; the text is kept as typed.
    std::optional<AttachedContext::Problem> addContextNote(const std::string& title,
                                                           const std::string& text);
    // Adds the file item and offers its first pictures (at most
    // maxPictureOffers offers exist at once); a reading without text becomes
    // the placeholder below.
    static constexpr std::string_view undescribedPicture = "[Picture: not described]";
    std::optional<AttachedContext::Problem> addReading(const FileToText::Reading& reading,
                                                       const std::string& name,
                                                       const std::optional<std::string>& origin);
    // Reads the files one after another on a worker and adds them in order;
    // contextReading counts the files not yet read, and the batch ends by
    // setting contextProblem to its problems joined by spaces (none without).
    // The first refused add ends the batch.
    void addContextFiles(const std::vector<std::filesystem::path>& files);
    void setContextIncluded(const std::string& itemID, bool included);
    // The item's picture offers go with it.
    void removeContext(const std::string& itemID);
    // Throws the target's whole context away (stored items deleted in list
    // order) and cancels all context work in flight.
    void discardContext();
    // Every pending item to the meeting, ids and order kept; the store's
    // answers are not looked at.
    void attachPendingContext(const std::string& meetingID);
    // The included items, redacted, within maxSentCharacters: of the stored
    // meeting (empty while its AI is off; an id the library does not hold
    // reads its stored items), or without an id of the pending list (empty
    // while AI is off for the next recording).
    std::string attachedContextDigest(const std::optional<std::string>& meetingID) const;
    // attachedContextDigest for the store, the live summarizer and the
    // question transcripts: it holds the model weakly and gives "" once the
    // model is gone. Main thread.
    using ContextDigest = std::function<std::string(const std::optional<std::string>& meetingID)>;
    ContextDigest contextDigestHook();

    // Folder proposals and picture offers (AppModelContextFolder.cpp).
    //
    // Scans the folder on a worker for as many files as the target has room
    // for (contextDiscovery names it meanwhile); its chosen files become
    // contextProposal, every one ticked, replacing a pending one.
    void addContextFolder(const std::filesystem::path& folder);
    void setProposalChosen(const std::string& path, bool chosen);
    void cancelContextProposal();
    // Adds the ticked files in order, stopping at the first refusal, and
    // tells how many were left out.
    void confirmContextProposal();
    // A reader is set and AI is allowed for the target.
    bool canDescribePictures() const;
    void skipPictureOffer(const std::string& offerID);
    // The offers with these ids (none: all), one after another through the
    // reader. Nothing happens while a run goes on. A run stops at its first
    // failure, leaving the offers not yet described.
    void describePictures(const std::optional<std::vector<std::string>>& offerIDs = std::nullopt);
    // Writes the squeezed description into the offer's item, when both are
    // left.
    void appendDescription(const std::string& description, const PictureOffer& offer);

    // Navigation (AppModelNavigation.h): the screen, its history, the one
    // sheet and the overlay.
    AppModelNavigation& navigation() const { return *navigation_; }

    // Window layout (AppModelLayout.h): the sidebar, the inspectors, the
    // panels' widths, the interface scale and the transcript requests.
    AppModelLayout& layout() const { return *layout_; }

    // Workspaces: listing, naming, deleting and reordering them, filing
    // meetings in them (by menu, command or drop), the workspace the library
    // shows and the one new recordings go into (AppModelWorkspaces.cpp); and
    // the sidebar's lists in their manual order with the library's groups
    // (AppModelSidebarOrder.cpp). Main thread; the store's lists show each
    // write when its call returns, which the toasts and the order after a
    // drop rely on. Ids that name nothing and foreign drag texts do nothing.
    //
    // The neighbouring state they read and write:
    Observed<AppModel, SearchFilters> searchFilters{*this, Topic::searchFilters};
    // The Ask screen's conversation and scope: choosing a workspace clears
    // the whole-library choice, and choosing the whole library clears the
    // workspace.
    Observed<AppModel, std::vector<AskTurn>> askTurns{*this, Topic::askTurns};
    Observed<AppModel, bool> askHasAnswer{*this, Topic::askHasAnswer, true};
    Observed<AppModel, bool> askAllMeetings{*this, Topic::askAllMeetings, false};
    Observed<AppModel, std::optional<std::string>> askFolderID{*this, Topic::askFolderID};
    // The meeting chosen as the Ask scope.
    Observed<AppModel, std::optional<std::string>> askMeetingID{*this, Topic::askMeetingID};
    // askMeetingID while the library holds it, else the library's first
    // meeting, else none.
    std::optional<std::string> askScopeMeetingID() const;
    // The chosen workspace while it exists; else, with askAllMeetings, the
    // library unless it is empty (none then); else the meeting of
    // askScopeMeetingID. Never live.
    std::optional<AskScope> askScope() const;

    // Questions (AppModelAsk.cpp): the Ask screen's conversation, each
    // meeting's chat and the one live question, each turn shown pending at
    // once and answered later. AI access is checked before a turn is made
    // (a refusal makes none and answers false, the text staying in the
    // composer), again before sending and again on the answer; a change of
    // access meanwhile fails the turn with aiOff and drops the answer.
    // Answers reach a turn by its id only, so a turn that was stopped,
    // retried or cleared is simply not found. Main thread; tasks hold the
    // model weakly.
    //
    // By meeting id, each meeting's chat, oldest first.
    Observed<AppModel, std::map<std::string, std::vector<AskTurn>>> chatTurns{*this,
                                                                              Topic::chatTurns};
    // The live screen's one question; a new one replaces it.
    Observed<AppModel, std::optional<AskTurn>> catchUpTurn{*this, Topic::catchUpTurn};
    // The prompt last asked live; miss after a typed question.
    Observed<AppModel, std::optional<CatchUpPrompt>> catchUp{*this, Topic::catchUp};
    // Not observed: every turn of every list takes the next id.
    std::int64_t nextTurnID = 1;
    // Not observed: the running answer of each Ask-screen or chat turn by
    // turn id; a stop cancels it.
    std::map<std::int64_t, std::stop_source> answerTasks;
    // Whether the agent mode is offered; a change is told to
    // onTranslationPreferencesChange, which stores it.
    Observed<AppModel, bool> agentEnabled{*this, Topic::agentEnabled, false};
    using AskMode = OrvoUI::Model::AskMode;
    Observed<AppModel, AskMode> askMode{*this, Topic::askMode, AskMode::ask};
    // Whether answers come with a suggested note; stored as agentEnabled is.
    Observed<AppModel, bool> suggestAnswers{*this, Topic::suggestAnswers, true};
    static constexpr std::string_view agentEnabledKey = "OrvoAgentEnabled";
    static constexpr std::string_view suggestAnswersKey = "OrvoSuggestAnswers";

    // Trimmed of white space and line breaks; blank asks nothing. No scope:
    // askScope.
    bool askQuestion(const std::string& question,
                     const std::optional<AskScope>& scope = std::nullopt);
    bool askAboutMeeting(const std::string& meetingID, const std::string& question);
    // Live questions are neither kept in answerTasks nor stoppable; one whose
    // request is not sent fails with aiOff, as the other turns do.
    bool askLive(const std::string& question);
    void askCatchUp(CatchUpPrompt prompt);
    // All five with the sample library, else all but person.
    std::vector<PromptLabel> catchUpPrompts() const;
    // A live answer still under way finds no turn.
    void dismissCatchUp();
    // Asks the turn's question again as a new turn at the end of its list;
    // the old turn goes only once the new one was accepted. A live turn asks
    // its own text again: a typed question, or the prompt of a chip.
    void retry(const AskTurn& turn);
    // Cancels the turn's task and removes it unless it was answered; the
    // live turn cannot be stopped.
    void stopAnswering(const AskTurn& turn);
    void newAskChat();
    // "<meeting id>~<line id>", split at the first "~": that line of the
    // stored meeting, labelled with its short title.
    std::optional<Citation> agentCitation(const std::string& reference) const;

    // Suggested answers and meeting notes (AppModelNotes.cpp). A suggestion
    // is open until it is confirmed as a note or dismissed; only an open one
    // is acted on. Notes go to the store, which is read back to tell a saved
    // note from a refused save.
    //
    // Saves the suggestion, or the edited text, as a note of the turn's
    // meeting (a workspace or library answer: its first cited meeting the
    // store holds).
    void confirmSuggestion(const AskTurn& turn, const std::optional<std::string>& text);
    void dismissSuggestion(const AskTurn& turn);
    // In the store's order.
    std::vector<KnowledgeNote> notes(const std::string& meetingID) const;
    // With undo, which saves the same note again as "typed".
    void deleteNote(const std::string& noteID);
    // Meetings hidden by a swipe deletion whose commit or undo has not run.
    Observed<AppModel, std::set<std::string>> pendingMeetingDeletions{
        *this, Topic::pendingMeetingDeletions};
    // The smart workspace selected in the library.
    Observed<AppModel, std::optional<SmartFolder>> meetingsFolder{*this, Topic::meetingsFolder};
    // The store's meetings without those hidden by a pending deletion.
    std::vector<Meeting> libraryMeetings() const;
    // libraryMeetings without the copy: the store's shared list itself
    // while no deletion is pending. For screens that read the library as
    // they are made, where copying 10,000 meetings costs more than a frame.
    std::shared_ptr<const std::vector<Meeting>> sharedLibraryMeetings() const;
    // libraryMeetings of libraryFolder (all for none), narrowed to the
    // selected smart workspace; order kept.
    std::vector<Meeting> folderMeetings() const;

    // The workspace the library shows: none = all meetings.
    Observed<AppModel, std::optional<FolderScope>> libraryFolder{*this, Topic::libraryFolder};
    // Where new recordings go: none = follow the library's workspace;
    // unfiled = no workspace. A recording's start pins it, its completion
    // clears it.
    Observed<AppModel, std::optional<FolderScope>> recordingFolderChoice{
        *this, Topic::recordingFolderChoice};
    // Every assignment or edit in place that changes any of its fields is
    // told to hooks.onSidebarOutlineChange, which stores it.
    Observed<AppModel, SidebarOutlineState> sidebarOutline{*this, Topic::sidebarOutline};

    // Library operations (AppModelLibrary.cpp) and glossary edits
    // (AppModelGlossary.cpp). A swiped meeting or action item leaves every
    // list at once while its store deletion waits as the commit of a toast
    // with undo; an id stays pending exactly until that undo or commit ran.
    // Nothing here throws: outcomes are toasts, or the texts the glossary
    // sheets show. Ids that name nothing do nothing, except where the store
    // is given the id anyway (rename, confirmed deletion, moving an item).
    //
    // Action items hidden by a swipe deletion whose commit or undo has not run.
    Observed<AppModel, std::set<std::string>> pendingActionDeletions{*this,
                                                                     Topic::pendingActionDeletions};
    // The store's action items without those hidden by a pending deletion.
    std::vector<ActionItem> libraryActionItems() const;
    // Items of libraryActionItems not done; none instead of 0.
    std::optional<std::int64_t> openActionItemCount() const;
    // The demo list for the sample library, else computed over
    // libraryMeetings with two templates and two tags at most.
    std::vector<SmartFolder> smartFolders() const;
    void swipeDeleteMeeting(const std::string& meetingID);
    // The commit rejects the item: the contract deletes no action item.
    void swipeDeleteActionItem(const std::string& itemID);
    // After the confirmation alert; no undo.
    void deleteMeeting(const std::string& meetingID);
    // After the confirmation alert; the undo brings the files back.
    void deleteAudio(const std::string& meetingID);
    // Trimmed; blank, or the stored title unchanged, writes nothing.
    void renameMeeting(const std::string& meetingID, const std::string& title);
    // Puts the meeting's title into editing on its detail screen, keeping
    // the tab when another meeting's detail is on screen.
    void requestRenameMeeting(const std::string& meetingID);
    void toggleStar(const std::string& meetingID);
    // The meeting's detail screen with the export sheet over it.
    void exportMeeting(const std::string& meetingID);
    void moveActionItem(const std::string& itemID, ActionStatus status);
    void setActionDone(const std::string& itemID, bool done);
    // Shows every workspace narrowed to the smart one (none: all).
    void openFolder(const std::optional<SmartFolder>& folder);
    // The text the term sheet shows, or none once saved. `replacing` is the
    // term being edited; a failed save keeps it.
    std::optional<std::string> saveGlossaryTerm(const std::string& term, const std::string& aliases,
                                                const std::string& definition,
                                                const std::string& language,
                                                const std::optional<std::string>& replacing);
    // The terms written; the toast's undo removes the added ones and puts the
    // replaced ones back.
    std::int64_t importGlossary(const GlossaryImport::Plan& plan,
                                const std::string& defaultLanguage);
    // With undo, which saves the deleted copy again.
    void deleteGlossaryTerm(const std::string& term);

    std::vector<MeetingFolder> folders() const;
    FolderCounts folderCounts() const;  // of libraryMeetings
    std::optional<MeetingFolder> folder(const std::optional<std::string>& folderID) const;
    // "All meetings", "Unfiled", or the workspace's name ("Unfiled" once gone).
    std::string folderLabel(const std::optional<FolderScope>& scope) const;
    // The meeting's workspace while both exist.
    std::optional<std::string> folderID(const std::string& meetingID) const;
    void selectLibraryFolder(const std::optional<FolderScope>& scope);
    void openLibraryFolder(const std::optional<FolderScope>& scope);
    void requestNewFolder(const std::optional<std::string>& moving);
    void requestRenameFolder(const std::string& folderID);
    void requestDeleteFolder(const std::string& folderID);
    // The text the name sheet shows, or none once done. The store gets the
    // name as typed. With a meeting to move, the move's toast is the only one.
    std::optional<std::string> createFolder(const std::string& name,
                                            const std::optional<std::string>& moving,
                                            bool forRecording);
    std::optional<std::string> renameFolder(const std::string& folderID, const std::string& name);
    // Its meetings become unfiled; every choice that named it lets go of it.
    void deleteFolder(const std::string& folderID);
    // None: unfiled. Moving the meeting being recorded moves the recording's
    // choice along, even when the meeting is already there.
    void moveMeeting(const std::string& meetingID, const std::optional<std::string>& folderID);
    // Whether the drag text named a known meeting and the target exists.
    bool dropMeeting(const std::string& dragged, const std::optional<std::string>& folderID);
    // Every text in order; whether any was taken.
    bool dropMeetings(const std::vector<std::string>& dragged,
                      const std::optional<std::string>& folderID);
    bool canMoveFolder(const std::string& folderID, std::int64_t offset) const;
    // Swaps with the workspace `offset` places away, those between staying.
    void moveFolder(const std::string& folderID, std::int64_t offset);
    std::optional<std::string> recordingFolderID() const;
    void setRecordingFolder(const std::optional<std::string>& folderID);
    // Tells the store where new meetings go and files the meeting being
    // recorded there.
    void applyRecordingFolder();
    void askAcrossFolder(const std::string& folderID);

    std::vector<Meeting> sidebarMeetings(const FolderScope& scope) const;
    // Before `before`, or at the end without a target shown in the list.
    void moveSidebarMeeting(const std::string& meetingID, const std::optional<std::string>& before,
                            const FolderScope& scope);
    // One group per workspace with meetings, then the unfiled ones; none
    // while the library shows one list.
    std::optional<std::vector<FolderMeetingGroup>> folderMeetingGroups() const;

    // Toasts (AppModelToasts.h).
    AppModelToasts& toasts() const { return *toasts_; }

    // An action that runs `body` with the model while it exists, and does
    // nothing after its release: what the model hands to toasts and callers.
    Action weakAction(std::function<void(AppModel&)> body);

    // Watches. A watch names topics of the model and of the observable
    // services; the first change of any of them ends it and posts one task,
    // which runs the reaction while the model exists. Changes until then
    // are not seen, so a burst gives one reaction.
    struct Watched {
        std::set<Topic> model{};
        std::set<MeetingStore::Topic> store{};
        std::set<LiveSession::Topic> live{};
        std::set<AccountService::Topic> account{};
    };
    using Reaction = std::function<void(AppModel&)>;
    void watchOnce(const Watched& topics, Reaction reaction);
    // Runs `step` now, then after each burst of changes: `reaction`, `step`
    // and a new watch. Ends silently with the model.
    void startWatchLoop(Watched topics, Reaction step, Reaction reaction);

    // Settings mirrors (AppModelSettings.cpp): the model's copy of each
    // capture setting, which the screens show and change through the
    // operations below. An accepted choice is first handed to the live
    // session's own copy, also when it equals the mirror; only a real change
    // of the mirror is announced and told to its on…Change callback. The
    // composition root applies the stored values before it installs the
    // callbacks, so applying them writes nothing. Refusals are silent.
    static constexpr std::string_view groupParagraphsKey = "OrvoGroupParagraphs";
    const CaptureSources& captureSources() const { return captureSources_.get(); }
    const std::set<SpokenLanguage>& allowedLanguages() const { return allowedLanguages_.get(); }
    bool keepSpeechModelsLoaded() const { return keepSpeechModelsLoaded_.get(); }
    const CaptureFrontEnd& captureFrontEnd() const { return captureFrontEnd_.get(); }
    // A choice with no source on is refused.
    void setCaptureSources(const CaptureSources& sources);
    // false, changing nothing, when no source would be left on.
    bool setSource(Track track, bool on);
    // An empty set is refused.
    void setAllowedLanguages(const std::set<SpokenLanguage>& languages);
    // false, changing nothing, when no language would be left.
    bool setLanguage(SpokenLanguage language, bool allowed);
    // A noise filter the session does not offer now becomes off.
    void setCaptureFrontEnd(const CaptureFrontEnd& frontEnd);
    void setEchoCancellation(bool on);
    void setDropBackground(bool on);
    void setSpeakerEngine(SpeakerEngine engine);
    void setNoiseFilter(NoiseFilter filter);
    void setKeepSpeechModelsLoaded(bool keep);
    // Read by the transcript views; each change is told to
    // onGroupParagraphsChange.
    Observed<AppModel, bool> groupTranscriptParagraphs{*this, Topic::groupTranscriptParagraphs,
                                                       true};

    // Usage analytics (AppModelAnalytics.cpp): the hooks the owning
    // operations call with the facts each event needs. They only build
    // events and hand them to `analytics`; none fails or blocks, and none
    // names a meeting, person or text. Start instants are the executor's
    // continuous clock (`now()`).
    using AnalyticsEvent = OrvoAnalytics::AnalyticsEvent;
    // The user's consent; each change is told to onShareDiagnosticsChange.
    Observed<AppModel, bool> shareDiagnostics{*this, Topic::shareDiagnostics, true};
    struct RecordingAnalytics {
        AnalyticsEvent::Sources sources = AnalyticsEvent::Sources::micAndSystem;
        bool operator==(const RecordingAnalytics&) const = default;
    };
    // Not observed: the recording being counted, none once its end was sent.
    std::optional<RecordingAnalytics> analyticsRecording;
    // Not observed: the session's banner as the live watch last saw it.
    std::optional<LiveBannerKind> analyticsLastBanner;
    // Not observed: the state trackLiveSummary last reported; never cleared.
    std::optional<LiveSummaryState> analyticsLiveSummaryState;
    // Not observed: onboarding steps reported as viewed in this run.
    std::set<std::int64_t> analyticsViewedSteps;
    // Not observed: the live watch runs; set by the first real sink.
    bool analyticsObservingLive = false;
    void recordingDidStart(AnalyticsEvent::RecordingTrigger trigger);
    // Sends at most one end per start.
    void recordingDidEnd(AnalyticsEvent::EndReason reason);
    void recordingInterruptedByQuit();
    void trackAsk(const AskScope& scope, double started, const Answer& answer);
    void trackAsk(const AskScope& scope, double started, const AIServiceError& error);
    // No error: the summary was made.
    void trackSummary(const std::string& meetingID, double started,
                      const std::optional<AIServiceError>& error);
    void trackLiveSummary(LiveSummaryState state, std::optional<AIFailureKind> failure,
                          double seconds, const std::string& meetingID);
    void trackSearch(std::int64_t resultCount, AnalyticsEvent::SearchScope scope);
    void trackExport(AnalyticsEvent::ExportFormat format,
                     std::optional<AnalyticsEvent::ExportDestination> destination);
    void trackSettingChange(const AnalyticsEvent::SettingChange& change);
    // After an attempt: its outcome is read from the account.
    void trackSignIn(AnalyticsEvent::SignInTrigger trigger);
    void resetAnalyticsID();

    // Retention, housekeeping, service regions and sign-in
    // (AppModelHousekeeping.cpp). The three clean-up actions call the root's
    // closures synchronously and report the outcome in a toast without undo;
    // a thrown error shows a fixed text, never the error, and is reported as
    // a usage event. A missing closure makes its action do nothing.
    //
    // Each change is told to onAudioRetentionChange; a shorter retention
    // removes nothing until the next clean-up.
    Observed<AppModel, AudioRetention> audioRetention{*this, Topic::audioRetention,
                                                      AudioRetention::forever_};
    // Set once by the root at start-up; not stored.
    Observed<AppModel, std::string> dataModeDescription{*this, Topic::dataModeDescription,
                                                        "Sample data"};
    Observed<AppModel, bool> requiresAccount{*this, Topic::requiresAccount, false};
    // Not observed: set once by the root, before anything reads it, when the
    // build names no Orvo service. There is then no account to sign in to
    // and nowhere to send AI work, so every AI action and sign-in says so in
    // a toast and opens nothing. Turning AI off still works.
    bool noService = false;
    static constexpr std::string_view noServiceText =
        "AI needs an Orvo account on a configured service.";
    // True, after the toast, when noService refuses an AI action or a
    // sign-in.
    bool refusesWithoutService();
    // What the sign-in sheet passes on to signInNow.
    Observed<AppModel, AnalyticsEvent::SignInTrigger> signInTrigger{
        *this, Topic::signInTrigger, AnalyticsEvent::SignInTrigger::aiPrompt};
    struct ServerRegion {
        std::string id;
        std::string name;
        bool available = false;
        bool operator==(const ServerRegion&) const = default;
    };
    Observed<AppModel, std::vector<ServerRegion>> serverRegions{*this, Topic::serverRegions};
    // A region id or "auto"; set by the root at start-up and by chooseServer.
    Observed<AppModel, std::string> serverPreference{*this, Topic::serverPreference, "auto"};
    Observed<AppModel, std::optional<std::string>> serverRegionInUse{*this,
                                                                     Topic::serverRegionInUse};
    // The age in days beyond which the manual clean-up removes audio: the
    // retention's days, 30 when audio is kept for ever.
    std::int64_t cleanUpDays() const;
    bool canLoadSampleMeetings() const;
    void cleanUpAudioNow();
    void cleanUpModelsNow();
    void importSampleMeetings();
    // Only "auto" or the id of an available region is taken; anything else
    // is logged and ignored. The preferred one changes nothing.
    void chooseServer(const std::string& regionID);
    // Opens the sign-in sheet, unless signed in.
    void signIn(AnalyticsEvent::SignInTrigger trigger);
    // Does nothing while a sign-in runs. The password goes to the account
    // and is kept nowhere. The sheet closes once signed in.
    QCoro::Task<void> signInNow(std::string username, std::string password,
                                AnalyticsEvent::SignInTrigger trigger);

    // The first-run speech model setup and the account gate
    // (AppModelAccountGate.cpp). The installer's progress is written into
    // modelSetup by the root; the operations below start, cancel and finish
    // it through the root's hooks.
    Observed<AppModel, ModelSetup> modelSetup{*this, Topic::modelSetup};
    Observed<AppModel, bool> modelsRequired{*this, Topic::modelsRequired, false};
    Observed<AppModel, bool> modelsSetupDone{*this, Topic::modelsSetupDone, false};
    // The per-model detail of a download from the model repositories and
    // the outcome of an import from a folder, written by the root.
    Observed<AppModel, SpeechModelSources> speechModelSources{*this, Topic::speechModelSources};
    // The repositories those downloads come from, in use and by default
    // (the catalogue's), written by the root and announced with the sources.
    // hooks.onSpeechModelRepositoryChange checks and keeps new values,
    // answering why they cannot be used; it is empty where no download uses
    // them.
    Observed<AppModel, SpeechModelRepository> speechModelRepository{*this,
                                                                    Topic::speechModelSources};
    SpeechModelRepository speechModelRepositoryDefaults;
    // Both values trimmed, then through the hook; the hook's answer, and
    // only without one the values in use (AppModelSpeechModelRepository.cpp).
    std::optional<std::string> changeSpeechModelRepository(SpeechModelRepository repository);
    // A download from the model repositories needs no account; the signed
    // bundle does.
    bool speechDownloadNeedsAccount = true;
    // Checks the catalogue's models in a folder and copies the good ones
    // into the cache; ignored while a download or import runs.
    void importSpeechModels(const std::string& folder);
    // Ignored while a setup runs; signed out when the download needs an
    // account, the toast "Sign in to download" and nothing else.
    void downloadSpeechFiles();
    // Only while a setup runs: the cancel hook, then idle.
    void cancelSpeechDownload();
    // Once: onModelsSetupDone is called unless restoring.
    void markModelsSetupDone(bool restoring);

    // What covers the main window before it can be used: nothing without a
    // required account, while recording or finishing, while the end-of-
    // meeting sheet is due, or while the meeting a recording finished into
    // is on screen; else the first that holds of
    // checking (the account state is not known yet), signIn (signed out or
    // signing in) and models (signed in, models required and not set up, the
    // device reporting a missing file).
    struct AccountGate {
        enum class Kind { checking, signIn, models };
        Kind kind = Kind::checking;
        ModelSetup setup;  // only for `models`
        bool operator==(const AccountGate&) const = default;
    };
    std::optional<AccountGate> accountGate() const;

    // Speakers (AppModelSpeakers.h): naming, merging and moving the
    // speakers of a stored meeting or of the live recording.
    AppModelSpeakers& speakers() const { return *speakers_; }

    // On-device translation (AppModelTranslation.h): the engine, its gate
    // and plan, the transcript's line, paragraph and selection translations,
    // the translation preferences and the live feed.
    AppModelTranslation& translation() const { return *translation_; }

    // How much memory the on-device models may hold together: a change
    // re-plans translation (translation().applyResidency), then is told to
    // onResidencyChange.
    Observed<AppModel, ModelResidency> modelResidency{*this, Topic::modelResidency};
    // The speech models' threads: 0 for "Automatic" (automaticModelThreads
    // of the environment's physical cores), else the chosen count. Each
    // change is told to onModelThreadsChange.
    Observed<AppModel, int> modelThreads{*this, Topic::modelThreads, 0};

    // The summary's translation (AppModelSummaryTranslation.h): a meeting's
    // summary as one Markdown document, saved and translated into a draft.
    AppModelSummaryTranslation& summaryTranslation() const { return *summaryTranslation_; }

    // Summaries and summary pages (AppModelSummaries.h): each meeting's
    // summary job, page rewrites, version restores and how a summary shows.
    AppModelSummaries& summaries() const { return *summaries_; }

    // Playback (AppModelPlayback.h): the meeting the one player holds, the
    // position and the line played, and what opens a meeting at a line.
    AppModelPlayback& playback() const { return *playback_; }

    // Meetings recorded without their speech models, waiting for their
    // transcript: how far each has got, 0 to 1. The composition root keeps
    // it in step with the work.
    Observed<AppModel, std::map<std::string, double>> transcriptProgress{*this,
                                                                         Topic::transcriptProgress};
    // Whether the start/stop key works from any app here, and what to bind
    // where it does not; the composition root keeps it as the desktop says.
    Observed<AppModel, GlobalStartKey> globalStartKey{*this, Topic::globalStartKey};

    // The recording lifecycle (AppModelLifecycle.cpp): a start that begins
    // now, waits for the speech models or is refused; stop, toggle and
    // resume; and one finish that waits for the session to store the meeting
    // and then opens it on its summary tab with its template and, with AI
    // on, the summary. Every screen that records calls these, never the
    // session itself. Refusals are toasts; nothing here throws.
    //
    // The start waiting for the speech models; none cancels its poll.
    Observed<AppModel, std::optional<PendingStart>> pendingStart{*this, Topic::pendingStart};
    // Why the last start was refused, for the screens.
    Observed<AppModel, std::optional<std::string>> startBlockedReason{*this,
                                                                      Topic::startBlockedReason};
    // Wall-clock seconds since 1970 at which finishing began, exactly while
    // isFinishing.
    Observed<AppModel, std::optional<double>> finishingSince{*this, Topic::finishingSince};
    // Not observed: the meeting the last recording finished into, which the
    // user lands on. Set just before isFinishing ends, which the gate
    // follows; none until one finished, and again once the next one starts.
    std::optional<std::string> finishedMeetingID;
    // Sample data waits for the speech models like a real library; set by
    // the root.
    Observed<AppModel, bool> enforcesModelReadiness{*this, Topic::enforcesModelReadiness, false};
    // Chosen on the end-of-meeting sheet; none follows the suggestion.
    Observed<AppModel, std::optional<std::string>> endOfMeetingTemplate{
        *this, Topic::endOfMeetingTemplate};
    static constexpr double pendingStartPollSeconds = 0.5;
    static constexpr std::string_view startRefusedPrefix = "Can\u2019t start recording: ";

    // The library is the demo one.
    bool isSampleData() const;
    // The session is recording or paused.
    bool isRecordingActive() const;
    // Cheap, and evaluated on every call: an active recording is `now` (it
    // is only shown); sample data starts whatever the models unless
    // readiness is enforced.
    StartAvailability startAvailability() const;
    // Begins now, waits (a second press keeps the first trigger and asks the
    // models nothing more) or refuses with a toast. A refused or waiting
    // start made from onboarding goes home.
    void startRecording(RecordingTrigger trigger);
    void cancelPendingStart();
    // Pauses capture and finishes; nothing while finishing.
    void stopRecording();
    // Starts (or shows a paused recording) unless recording; a recording
    // stops and finishes unless it is finishing already.
    void toggleRecording(RecordingTrigger trigger);
    // Resumes a paused recording, else pauses it (the session ignores a
    // pause with nothing recording).
    void togglePause();
    void resumeRecording();
    // Returns at once; the completion runs as a task that holds the model.
    // The template is the one chosen or suggested now, before the session
    // resets. Nothing while finishing.
    void finishMeeting(bool summarize);
    // The end-of-meeting sheet's rows and template.
    std::vector<EndOfMeetingSpeaker> endOfMeetingSpeakers() const;
    // From the session's title, the stored meeting's template ("General"
    // without one) and the library's templates.
    std::optional<std::string> suggestedEndTemplate() const;
    std::optional<std::string> chosenEndTemplate() const;

    // Downloaded files and the end-of-meeting names (AppModelRecording.cpp;
    // deleteFiles with the housekeeping); the speech model setup is with the
    // account gate.
    enum class DownloadedFiles { speech, translation };
    // The bytes freed; may throw.
    std::function<std::int64_t(DownloadedFiles)> deleteDownloadedFiles;
    // Refused while a recording is active; the outcome is a toast.
    void deleteFiles(DownloadedFiles kind);
    // "me" and "pending" are never named; a blank name clears it. The
    // recording's stored meeting follows.
    void nameSpeakerAtEnd(const std::string& speakerKey, const std::optional<std::string>& name);

    // Onboarding (AppModelOnboarding.h): the page number and its step events.
    AppModelOnboarding& onboarding() const { return *onboarding_; }

  signals:
    void changed(OrvoUI::Model::AppModel::Topic topic);

  private:
    template <class, class, Announce>
    friend class Observed;
    // Holds the store across its waits.
    friend class AppModelSummaries;
    // Sends the onboarding's step events.
    friend class AppModelOnboarding;

    void announce(Topic topic);
    void installHooks();
    // The recording lifecycle (AppModelLifecycle.cpp).
    void installRecordingHooks();
    void beginRecording(RecordingTrigger trigger);
    void watchPendingStart();
    void armPendingStartWatch();
    void pendingStartCheck();
    // Ends the start: a toast and startBlockedReason.
    void refuseStart(const std::string& reason);
    static QCoro::Task<void> pendingStartPollTask(OrvoRuntime::MainExecutor& executor,
                                                  std::weak_ptr<AppModel> model,
                                                  std::stop_token stop);
    static QCoro::Task<void> completeMeeting(std::shared_ptr<AppModel> model, bool summarize,
                                             std::optional<std::string> chosenTemplate);
    // The running poll of the pending start.
    std::optional<std::stop_source> pendingStartPoll_;
    // A change of the session's speech models is awaited: one watch at a
    // time, however often the poll re-arms it.
    bool pendingStartWatchArmed_ = false;
    // The live watch: capture conditions as they appear, and a recording
    // that went idle without the model finishing it.
    void watchLive();
    void liveDidChange();

    // The loops that run from construction until the model is released.
    void startLoops();
    // Keeps the session's glossary terms equal to the library's, in order.
    void syncGlossaryToCapture();
    // Leaves settings when an account is required and the one signed in is
    // lost.
    void watchAccountForSettings(AccountState previous);
    void sendEvent(const AnalyticsEvent& event) const;
    // Announces contextItems whenever the library, the session's state or
    // meeting, or the pending list may have changed it, and it did.
    void watchContextItems();
    // Announces aiEnabled whenever a meeting's flag, the session's or
    // newMeetingsAIOn changed what some target reads.
    void watchAIEnabled();
    // What every target's aiEnabled reads now, to tell a real change.
    struct AIFlags {
        // By meeting id: a named change looks its meetings up, whatever
        // their number and the library's size.
        std::unordered_map<std::string, bool> meetings;
        bool live = false;
        bool newMeetings = false;
        bool operator==(const AIFlags&) const = default;
    };
    AIFlags aiFlags() const;
    // The consent request for the target, replacing a pending one; a meeting
    // the library lacks gets a toast instead.
    void presentAIConsent(const AIAccessTarget& target, const std::string& reason);
    // Writes on or off for the target; whether it took effect.
    bool applyAI(bool on, const AIAccessTarget& target);
    bool applyRecordingAI(bool on, const AIAccessTarget& target);
    // Closes the request after a successful apply and says what now holds.
    bool endAIChange(bool on, const AIAccessTarget& target);
    void bumpAIRevision(const std::string& key);
    bool isLiveActive() const;
    // The refusal of anything added while AI is off or the target is full,
    // its text written to contextProblem; none when there is room.
    std::optional<AttachedContext::Problem> refuseContextAdd();
    static std::string lastPathComponent(const std::filesystem::path& path);
    static QCoro::Task<void> readContextBatch(std::weak_ptr<AppModel> model,
                                              std::vector<std::filesystem::path> files,
                                              std::int64_t generation);
    static QCoro::Task<void> scanContextFolder(std::weak_ptr<AppModel> model,
                                               std::filesystem::path folder, std::int64_t limit,
                                               std::int64_t generation);
    static QCoro::Task<void> describeOffers(
        std::weak_ptr<AppModel> model, std::vector<PictureOffer> offers, std::int64_t generation,
        std::function<QCoro::Task<std::string>(std::vector<std::uint8_t>, std::string)> reader);
    using TurnChange = std::function<void(AskTurn&)>;
    // Applies one change to the turn wherever its list holds it now.
    using TurnApply = std::function<void(AppModel&, std::int64_t turnID, const TurnChange&)>;
    AskTurn makeTurn(std::string question, AskScope scope);
    void run(const AskTurn& turn, TurnApply apply);
    static QCoro::Task<void> answerTask(OrvoRuntime::MainExecutor& executor,
                                        std::weak_ptr<AppModel> model, AskTurn turn,
                                        TurnApply apply,
                                        std::map<std::string, std::int64_t> snapshot,
                                        double started, std::stop_token stop);
    void startLiveAnswer(const AskTurn& turn, std::optional<CatchUpPrompt> prompt);
    static QCoro::Task<void> liveAnswerTask(OrvoRuntime::MainExecutor& executor,
                                            std::weak_ptr<AppModel> model, AskTurn turn,
                                            std::optional<CatchUpPrompt> prompt,
                                            std::map<std::string, std::int64_t> snapshot,
                                            double started);
    // Whether an answer that waited may still be shown.
    bool answerStillAllowed(const AskScope& scope,
                            const std::map<std::string, std::int64_t>& snapshot) const;
    void labelCitations(Answer& answer) const;
    std::optional<std::string> knowledgeMeetingID(const AskTurn& turn) const;
    // Applies the change to every held copy of the turn.
    void updateTurn(const AskTurn& turn, const TurnChange& change);
    void setSearchFolder(const std::optional<FolderScope>& scope);

    std::shared_ptr<MeetingStore> store_;
    std::shared_ptr<LiveSession> live_;
    std::shared_ptr<AskService> ask_;
    std::shared_ptr<AccountService> account_;
    std::shared_ptr<AppUpdater> updater_;
    std::shared_ptr<DeviceStatus> device_;
    AppModelEnvironment environment_;
    std::unique_ptr<TranslationCoordinator> translations_;
    std::unique_ptr<MeetingPlayer> player_;
    std::unique_ptr<AgentSession> agent_;
    std::unique_ptr<AppModelToasts> toasts_;
    std::unique_ptr<AppModelNavigation> navigation_;
    std::unique_ptr<AppModelLayout> layout_;
    std::unique_ptr<AppModelPlayback> playback_;
    std::unique_ptr<AppModelSummaries> summaries_;
    std::unique_ptr<AppModelSpeakers> speakers_;
    std::unique_ptr<AppModelOnboarding> onboarding_;
    std::unique_ptr<AppModelTranslation> translation_;
    std::unique_ptr<AppModelSummaryTranslation> summaryTranslation_;
    std::shared_ptr<OrvoAnalytics::AnalyticsSink> analytics_;
    // contextItems as last announced.
    std::vector<AttachedContext::Item> announcedContextItems_;
    // aiFlags as last announced.
    AIFlags announcedAIFlags_;
    // Brings announcedAIFlags_ up to aiFlags, patched by the meetings the
    // library's changes named since (read whole after any other change);
    // whether it changed.
    bool followAIFlags();
    NamedMeetingChanges aiFlagChanges_;
    // The smart workspaces' counts over the library less its pending
    // deletions, as of the store's list `smartTallyOf_`; the meetings named
    // by the changes since, and the pending deletions it left out.
    void followSmartFolderCounts();
    mutable SmartFolderTally smartTally_;
    mutable std::weak_ptr<const std::vector<Meeting>> smartTallyOf_;
    mutable NamedMeetingChanges smartTallyChanges_;
    mutable std::set<std::string> smartTallyHidden_;

    Observed<AppModel, CaptureSources> captureSources_{*this, Topic::captureSources,
                                                       CaptureSources::both()};
    Observed<AppModel, std::set<SpokenLanguage>> allowedLanguages_{*this, Topic::allowedLanguages,
                                                                   defaultAllowedSpokenLanguages()};
    Observed<AppModel, bool> keepSpeechModelsLoaded_{*this, Topic::keepSpeechModelsLoaded, true};
    Observed<AppModel, CaptureFrontEnd> captureFrontEnd_{*this, Topic::captureFrontEnd,
                                                         CaptureFrontEnd::standard()};
};

}  // namespace OrvoUI::Model
