/*
 * Works out the home screen's properties from the app model and passes clicks back to it. Changes
 * arrive through the topics() table, a change of model through following(), and the greeting's
 * hours through a timed wait; all three end in announce(), which emits `changed` so QML reads
 * again. Each getter locks the model for the length of its read and falls back to a default
 * without one. The library's action items are the one thing kept between reads, and announce()
 * drops them. The layout helpers at the end are static and need no model.
 */
#include "OrvoUI/Screens/Home/HomeScreenModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/WallClockTurns.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Track.h"

#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Screens/Home/HomeScreenRules.h"

#include <QPointer>

namespace OrvoUI::Screens {

using Model::AppModel;
namespace Home = HomeScreen;

namespace {

// Numbers from QML that name no size class count as the narrowest, so the layout helpers need no
// failure path.
Model::SizeClass sizeClassOf(int raw) {
    return Model::sizeClassFromRawValue(raw).value_or(Model::SizeClass::xs);
}

QVariantList widthList(const std::vector<double>& widths) {
    QVariantList list;
    for (const double w : widths) list.append(w);
    return list;
}

// Anything but idle is live, so a paused recording counts too.
bool isLive(const AppModel& model) {
    return liveOf(model).state() != Model::LiveState::idle;
}

}  // namespace

HomeScreenModel::HomeScreenModel(QObject* parent) : App::Presenter(parent) {}

// The spawned wait isn't owned by this object, so it is asked to stop here. There is no stop
// source if no model was followed.
HomeScreenModel::~HomeScreenModel() {
    if (greetingTurns_) greetingTurns_->request_stop();
}

// Lists what makes the screen read again. A getter that starts to read some other state needs that
// state's topic here, or its property stays stale until something else announces. The clock has no
// topic; following() covers it.
App::Presenter::TopicTable HomeScreenModel::topics() {
    using L = Model::LiveSession::Topic;
    return {
        on({Model::AppModelNavigationTopic::homeEmpty,
            Model::AppModelLibraryTopic::pendingMeetingDeletions,
            Model::AppModelLibraryTopic::pendingActionDeletions,
            Model::AppModelRecordingTopic::pendingStart,
            Model::AppModelSettingsTopic::captureSources,
            Model::AppModelLibraryTopic::recordingFolderChoice,
            Model::AppModelLibraryTopic::meetingsFolder, Model::AppModelLibraryTopic::libraryFolder,
            Model::AppModelRecordingTopic::globalStartKey},
           &HomeScreenModel::announce),
        onAny<Model::MeetingStore>(&HomeScreenModel::announce),
        on({L::state, L::aiEnabled, L::speechModels, L::sources}, &HomeScreenModel::announce),
        on({Model::DeviceStatus::Topic::upcomingMeetings}, &HomeScreenModel::announce),
    };
}

// Ends the wait for the previous model before starting one for the new. With no model there is no
// wait, but it still announces, so the properties fall back to their defaults.
void HomeScreenModel::following(const std::shared_ptr<AppModel>& model) {
    if (greetingTurns_) greetingTurns_->request_stop();
    greetingTurns_.reset();
    if (model) {
        // The greeting turns at its hours with nothing else changing.
        greetingTurns_.emplace();
        // The spawned wait can outlast both the model and this screen, so its callables hold
        // neither strongly; a shared pointer here would keep the model alive.
        std::weak_ptr<AppModel> weak = model;
        QPointer<HomeScreenModel> home(this);
        // In order: whether both ends still exist, the seconds until the greeting next changes
        // (none once the model is gone), and what to do when it does. The seconds are worked out
        // from the clock at each call, not fixed when the wait starts.
        App::WallClockTurns turns{
            [weak, home] { return home && !weak.expired(); },
            [weak]() -> std::optional<double> {
                const auto held = weak.lock();
                if (!held) return std::nullopt;
                return Home::secondsToNextGreeting(environmentOf(*held).wallClock(),
                                                   environmentOf(*held).calendar);
            },
            [home] {
                if (home) home->announce();
            },
        };
        // The token belongs to the stop source made just above, so a later following() or the
        // destructor stops this wait and no other.
        OrvoRuntime::spawn(App::followWallClock(environmentOf(*model).executor, std::move(turns),
                                                greetingTurns_->get_token()),
                           "home greeting");
    }
    announce();
}

void HomeScreenModel::announce() {
    // The cache has to go before the signal: handlers may read the properties during the emit and
    // would get the old items.
    actionItems_.reset();
    emit changed();
}

// Filled by the first getter that asks after an announce and shared by the rest. The cache doesn't
// note which model it came from; that holds because following() announces on each change of model.
// The reference lasts until the next announce(), so callers use it within one read and don't keep
// it.
const std::vector<Model::ActionItem>& HomeScreenModel::actionItems(const AppModel& model) const {
    if (!actionItems_) actionItems_ = libraryOf(model).libraryActionItems();
    return *actionItems_;
}

bool HomeScreenModel::sample() const {
    const auto model = held();
    return model && recordingOf(*model).isSampleData();
}

QString HomeScreenModel::greeting() const {
    const auto model = held();
    if (!model) return {};
    const auto& env = environmentOf(*model);
    return qtText(
        Home::greeting(env.wallClock(), env.calendar, recordingOf(*model).isSampleData()));
}

QString HomeScreenModel::dayLine() const {
    const auto model = held();
    if (!model) return {};
    const auto& env = environmentOf(*model);
    return qtText(Home::dayLine(env.wallClock(), env.calendar, recordingOf(*model).isSampleData()));
}

// No model counts as empty. Otherwise the rule weighs the navigation's homeEmpty value along with
// the number of library meetings.
bool HomeScreenModel::showsEmpty() const {
    const auto model = held();
    return !model || Home::showsEmptyState(navigationOf(*model).homeEmpty.get(),
                                           libraryOf(*model).sharedLibraryMeetings()->size());
}

// Counts the store's own meetings, where showsEmpty() counts the library's list, so the two
// needn't agree.
bool HomeScreenModel::showsSampleButton() const {
    const auto model = held();
    return model && Home::showsSampleButton(static_cast<bool>(hooksOf(*model).loadSampleMeetings),
                                            storeOf(*model).sharedMeetings()->size());
}

// Still gives a hint without a model: not sample, with the global key's reach unknown.
QString HomeScreenModel::emptyHint() const {
    const auto model = held();
    const auto reach = model ? recordingOf(*model).globalStartKey.get().reach
                             : Model::GlobalStartKey::Reach::unknown;
    return qtText(Home::emptyHint(sample(), startKeys().toStdString(), reach));
}

QList<App::MeetingEntry> HomeScreenModel::recents() const {
    QList<App::MeetingEntry> list;
    const auto model = held();
    if (!model) return list;
    // Each meeting is moved into its entry, so the rule must return copies of its own, not
    // meetings shared with the library.
    for (Model::Meeting& meeting : Home::recents(*libraryOf(*model).sharedLibraryMeetings())) {
        list.append(App::MeetingEntry(*model, std::move(meeting)));
    }
    return list;
}

QString HomeItemFace::due() const {
    return qtText(Home::dueText(item_));
}

QList<HomeItemFace> HomeScreenModel::myItems() const {
    QList<HomeItemFace> list;
    const auto model = held();
    if (!model) return list;
    const Model::MeetingStore& store = storeOf(*model);
    // The rule picks the rows; whether each is done is asked of the store, not read from the item.
    // An item whose meeting isn't found keeps its row with an empty prefix.
    for (const Model::ActionItem& item : Home::myItems(actionItems(*model))) {
        const auto meeting = store.meeting(item.meetingID);
        list.append(HomeItemFace(item, store.isDone(item), meeting ? meeting->short_ : ""));
    }
    return list;
}

QString HomeScreenModel::myItemsEmptyText() const {
    const auto model = held();
    if (!model) return {};
    return qtText(Home::myItemsEmptyText(actionItems(*model)).value_or(std::string()));
}

// Counts all the library's action items, not just the few that myItems() shows.
QString HomeScreenModel::actionsLinkTitle() const {
    const auto model = held();
    if (!model) return {};
    return qtText(
        Home::actionsLinkTitle(actionItems(*model).size(), recordingOf(*model).isSampleData()));
}

QList<HomeUpcomingFace> HomeScreenModel::upcoming() const {
    QList<HomeUpcomingFace> list;
    const auto model = held();
    if (!model) return list;
    // A device with no list to give reads as one with no meetings. value_or returns a vector of
    // its own, which the loop keeps alive.
    for (const Model::UpcomingMeeting& entry :
         deviceOf(*model).upcomingMeetings().value_or(std::vector<Model::UpcomingMeeting>{}))
        list.append(HomeUpcomingFace(entry));
    return list;
}

bool HomeScreenModel::live() const {
    const auto model = held();
    return model && isLive(*model);
}

bool HomeScreenModel::microphoneOn() const {
    const auto model = held();
    return model && settingsOf(*model).captureSources().microphone;
}

bool HomeScreenModel::systemAudioOn() const {
    const auto model = held();
    return model && settingsOf(*model).captureSources().systemAudio;
}

QString HomeScreenModel::microphoneTooltip() const {
    const auto model = held();
    if (!model) return {};
    return qtText(
        Home::sourceTooltip(settingsOf(*model).captureSources(), Model::Track::me).value_or(""));
}

QString HomeScreenModel::systemAudioTooltip() const {
    const auto model = held();
    if (!model) return {};
    return qtText(Home::sourceTooltip(settingsOf(*model).captureSources(), Model::Track::others)
                      .value_or(""));
}

QString HomeScreenModel::sourceNote() const {
    const auto model = held();
    if (!model) return {};
    return qtText(Home::sourceNote(liveOf(*model).state()).value_or(""));
}

bool HomeScreenModel::aiEnabled() const {
    const auto model = held();
    return model && liveOf(*model).aiEnabled();
}

// Without a model aiEnabled() is false, so the detail and the tooltip show the text for AI off.
QString HomeScreenModel::aiDetail() const {
    return qtText(Home::aiBoxText(aiEnabled()).detail);
}

QString HomeScreenModel::aiTooltip() const {
    return qtText(Home::aiBoxText(aiEnabled()).tooltip);
}

bool HomeScreenModel::hasFolders() const {
    const auto model = held();
    return model && !storeOf(*model).folders().empty();
}

// No folder becomes "", which chooseFolder() turns back into no folder, so the value survives the
// round trip through QML.
QString HomeScreenModel::recordingFolderID() const {
    const auto model = held();
    if (!model) return {};
    return qtText(workspacesOf(*model).recordingFolderID().value_or(""));
}

QString HomeScreenModel::workspaceNote() const {
    const auto model = held();
    if (!model) return {};
    return qtText(Home::workspaceNote(liveOf(*model).state(),
                                      libraryOf(*model).recordingFolderChoice.get(),
                                      workspacesOf(*model).recordingFolderID()));
}

// Unlike emptyReadinessShown(), this also takes a pending start into account.
bool HomeScreenModel::readinessShown() const {
    const auto model = held();
    return model &&
           Home::showsReadiness(liveOf(*model).state(),
                                recordingOf(*model).pendingStart.get().has_value()) &&
           Home::readinessLook(liveOf(*model).speechModels()).shown;
}

bool HomeScreenModel::emptyReadinessShown() const {
    const auto model = held();
    return model && !isLive(*model) && Home::readinessLook(liveOf(*model).speechModels()).shown;
}

QString HomeScreenModel::readinessIndicator() const {
    const auto model = held();
    if (!model) return {};
    return qtText(Home::readinessLook(liveOf(*model).speechModels()).indicator);
}

QString HomeScreenModel::readinessText() const {
    const auto model = held();
    if (!model) return {};
    return qtText(Home::readinessLook(liveOf(*model).speechModels()).text);
}

// Falls back to "t3" both without a model and when the look names no color, so QML gets a token
// name either way.
QString HomeScreenModel::readinessColor() const {
    const auto model = held();
    if (!model) return QStringLiteral("t3");
    const std::string color = Home::readinessLook(liveOf(*model).speechModels()).color;
    return color.empty() ? QStringLiteral("t3") : qtText(color);
}

bool HomeScreenModel::showsTemplateRow() const {
    const auto model = held();
    return model &&
           Home::showsTemplateRow(storeOf(*model).templates().size(), liveOf(*model).aiEnabled());
}

QString HomeScreenModel::templateHint() const {
    return qtText(Home::templateHint(sample()));
}

QString HomeScreenModel::startKeys() {
    return App::OrvoCommands::keyText(App::CommandID::toggleRecording);
}

int HomeScreenModel::columns(int sizeClass) {
    return Home::recentColumns(sizeClassOf(sizeClass));
}

bool HomeScreenModel::showsUpcomingAt(int sizeClass, int upcomingCount) {
    // Clamped before the cast, since a negative count would wrap to a huge unsigned one: -1
    // becomes 0 rather than the largest size_t.
    return Home::showsUpcoming(sizeClassOf(sizeClass),
                               static_cast<std::size_t>(std::max(upcomingCount, 0)));
}

bool HomeScreenModel::sideBySide(int sizeClass) {
    return Home::bottomRowSideBySide(sizeClassOf(sizeClass));
}

DesignSystem::QmlEdgeInsets HomeScreenModel::padding(int sizeClass) {
    const Home::PagePadding p = Home::pagePadding(sizeClassOf(sizeClass));
    DesignSystem::QmlEdgeInsets insets;
    insets.top = p.top;
    insets.leading = p.horizontal;
    insets.bottom = p.bottom;
    insets.trailing = p.horizontal;
    return insets;
}

QVariantList HomeScreenModel::topRowWidths(double contentWidth, int sizeClass) {
    // Two steps: the content width becomes the row's width for that size class, then the row's
    // rule splits it. The bottom row does the same with its own split.
    return widthList(Home::topRowWidths(Home::rowWidth(contentWidth, sizeClassOf(sizeClass))));
}

QVariantList HomeScreenModel::bottomRowWidths(double contentWidth, int sizeClass) {
    return widthList(Home::bottomRowWidths(Home::rowWidth(contentWidth, sizeClassOf(sizeClass))));
}

void HomeScreenModel::toggleSource(int track, bool shownOn) {
    const auto model = held();
    // Track numbers other than 0 and 1 are ignored rather than taken for the system audio.
    if (!model || (track != 0 && track != 1)) return;
    const Model::Track which = track == 0 ? Model::Track::me : Model::Track::others;
    // No result means the rule refused the change: the settings stay untouched and a toast says
    // why. An accepted change emits nothing here; the captureSources topic brings it back to the
    // screen.
    if (const auto sources =
            Home::toggledSources(settingsOf(*model).captureSources(), which, shownOn)) {
        settingsOf(*model).setCaptureSources(*sources);
    } else {
        toastsOf(*model).showGuidanceToast(std::string(Model::CaptureSources::lastSourceRefusal));
    }
}

// Only asks for a change. The box reads the live session's aiEnabled, so it moves when the session
// does, not on the click.
void HomeScreenModel::toggleAI() {
    if (const auto model = held()) aiAccessOf(*model).requestAIChange(std::nullopt, "");
}

void HomeScreenModel::chooseFolder(const QString& folderID) {
    const auto model = held();
    if (!model) return;
    workspacesOf(*model).setRecordingFolder(
        folderID.isEmpty() ? std::nullopt : std::optional(folderID.toStdString()));
}

// Doesn't announce by itself; the row's new state shows once a followed store or library topic
// fires.
void HomeScreenModel::setDone(const QString& itemID, bool done) {
    if (const auto model = held()) libraryOf(*model).setActionDone(itemID.toStdString(), done);
}

void HomeScreenModel::importSampleMeetings() {
    if (const auto model = held()) housekeepingOf(*model).importSampleMeetings();
}

}  // namespace OrvoUI::Screens
