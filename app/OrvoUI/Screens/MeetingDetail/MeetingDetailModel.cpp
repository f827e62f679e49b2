/*
 * Turns the application model and three inputs (meeting id, tab, size class) into the values a
 * meeting detail screen shows, and sends the screen's actions back to that model. Free functions
 * hold the display rules; refresh gathers their results and the model's values into one snapshot
 * and announces it only when it differs from the last. Actions don't edit the snapshot: they
 * change the model, whose topics lead back to refresh. Values that depend on the tab, size class
 * or collapsed groups alone live outside the snapshot, so the setters behind them signal for
 * themselves.
 */
#include "OrvoUI/Screens/MeetingDetail/MeetingDetailModel.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/AccessibilityID.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Panel.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SheetKind.h"
#include "OrvoUI/Model/TranscriptProgress.h"

#include <QVariantMap>

#include <algorithm>

namespace OrvoUI::Screens {

using Model::AppModel;
using Model::DetailTab;
using Model::SizeClass;

namespace {

// The demo library's header shows these whatever the meeting holds.
constexpr const char* sampleWhen = "Today, 10:00 \u2013 10:52";
constexpr const char* sampleDuration = "52:08";

// The position in allCases is the tab's number for QML, the same order tabLabels and tabNames use.
// The range is checked before the cast because a negative number cast to size_t would become a
// huge index.
std::optional<DetailTab> tabAt(int value) {
    const auto& cases = Model::allCases<DetailTab>();
    if (value < 0 || value >= static_cast<int>(cases.size())) return std::nullopt;
    return cases[static_cast<std::size_t>(value)];
}

std::optional<SizeClass> sizeClassAt(int value) {
    const auto& cases = Model::allSizeClasses;
    if (value < 0 || value >= static_cast<int>(cases.size())) return std::nullopt;
    return cases[static_cast<std::size_t>(value)];
}

}  // namespace

Model::Meeting detailPlaceholderMeeting(const std::string& meetingID) {
    Model::Meeting meeting;
    meeting.id = meetingID;
    meeting.title = "Meeting not found";
    meeting.short_ = "Not found";
    meeting.when = "\u2014";
    meeting.duration = "\u2014";
    meeting.template_ = "General";
    meeting.status = "Deleted";
    meeting.tone = Model::MeetingTone::local;
    // Computed from the dash just set, falling back to 0 when that gives no number of seconds, so
    // the line must stay after the duration's assignment.
    meeting.durationSeconds = Model::Meeting::seconds(meeting.duration).value_or(0);
    return meeting;
}

// Each tab has its own source of truth. Summary follows summaryTranscriptVisible from m up and
// ignores inspectorOpen. Actions, Chat and Info need inspectorOpen, and at l the split as well:
// Chat at l with the inspector open but splitDetail false gives false, while the same inputs at xl
// give true. Transcript never shows it.
bool detailInspectorVisible(const DetailInspectorInputs& in) {
    switch (in.tab) {
        case DetailTab::transcript:
            return false;
        case DetailTab::summary:
            return in.sizeClass >= SizeClass::m && in.summaryTranscriptVisible;
        case DetailTab::actions:
        case DetailTab::chat:
        case DetailTab::info:
            if (in.sizeClass == SizeClass::xl) return in.inspectorOpen;
            if (in.sizeClass == SizeClass::l) return in.splitDetail && in.inspectorOpen;
            return false;
    }
    // Every case above returns, so this is reached only by a value that none of them lists.
    return false;
}

double detailTitleSize(SizeClass sizeClass) {
    switch (sizeClass) {
        case SizeClass::xs:
            return 17;
        case SizeClass::s:
            return 18;
        default:
            return 21;
    }
}

std::string detailListTitle(
    const std::optional<Model::FolderScope>& libraryFolder,
    const std::function<std::optional<std::string>(const std::string&)>& folderName) {
    if (!libraryFolder) return "Meetings";
    if (libraryFolder->isUnfiled()) return "Unfiled";
    // The dereference needs a folderID, so it relies on isUnfiled having already taken the scopes
    // without one.
    return folderName(*libraryFolder->folderID).value_or("Unfiled");
}

std::string detailGroupKey(const Model::FolderScope& scope) {
    return scope.folderID.value_or("unfiled");
}

namespace {

DetailListRow detailMeetingRow(const Model::Meeting& meeting) {
    DetailListRow row;
    // The prefix keeps a meeting's key apart from a group's even when their ids are the same text.
    row.key = "meeting." + meeting.id;
    row.meetingID = meeting.id;
    row.title = meeting.title;
    row.meta = meeting.when + " \u00b7 " + meeting.duration;
    return row;
}

}  // namespace

// Absent groups and an empty group list differ: the first lists the meetings flat, the second
// gives no rows and leaves the meetings argument unused. For groups of 3 and 2 meetings with the
// first collapsed, the result is 4 rows: two headers, then the second group's 2 meetings.
std::vector<DetailListRow> detailListRows(
    const std::optional<std::vector<Model::FolderMeetingGroup>>& groups,
    const std::vector<Model::Meeting>& meetings, const std::set<std::string>& collapsed) {
    std::vector<DetailListRow> rows;
    if (!groups) {
        rows.reserve(meetings.size());
        for (const Model::Meeting& meeting : meetings) rows.push_back(detailMeetingRow(meeting));
        return rows;
    }
    for (const Model::FolderMeetingGroup& group : *groups) {
        DetailListRow header;
        header.groupKey = detailGroupKey(group.scope);
        header.key = "group." + header.groupKey;
        header.isGroup = true;
        header.folderID = group.scope.folderID.value_or("");
        // Counts the whole group, so a collapsed header still tells how many meetings it hides.
        header.count = static_cast<std::int64_t>(group.meetings.size());
        header.expanded = !collapsed.contains(header.groupKey);
        // Copied out because the header is moved into the rows before the value is needed again.
        const bool expanded = header.expanded;
        rows.push_back(std::move(header));
        if (!expanded) continue;
        for (const Model::Meeting& meeting : group.meetings)
            rows.push_back(detailMeetingRow(meeting));
    }
    return rows;
}

// A row is identified by its key rather than its position or content, so a header whose count or
// expanded changes is still the same row.
DetailListRowModel::DetailListRowModel(QObject* parent)
    : RecordListModel([](const DetailListRow& row) { return row.key; },
                      {
                          field("key", &DetailListRow::key),
                          field("isGroup", &DetailListRow::isGroup),
                          field("groupKey", &DetailListRow::groupKey),
                          field("folderID", &DetailListRow::folderID),
                          field("count", &DetailListRow::count),
                          field("expanded", &DetailListRow::expanded),
                          field("meetingID", &DetailListRow::meetingID),
                          field("title", &DetailListRow::title),
                          field("meta", &DetailListRow::meta),
                      },
                      parent) {}

MeetingDetailModel::MeetingDetailModel(QObject* parent) : App::Presenter(parent) {}

void MeetingDetailModel::setModel(const std::shared_ptr<AppModel>& model) {
    follow(model);
}

// The parts get the new id before inputsChanged goes out, so a directly connected listener finds
// them on the same meeting. Until refresh has run, the snapshot still describes the previous
// meeting.
void MeetingDetailModel::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == meetingID_) return;
    meetingID_ = id;
    actions_->setMeetingID(meetingID);
    chat_->setMeetingID(meetingID);
    info_->setMeetingID(meetingID);
    transcript_->setMeetingID(meetingID);
    inspector_->setMeetingID(meetingID);
    player_->setMeetingID(meetingID);
    summary_->setMeetingID(meetingID);
    emit inputsChanged();
    refresh();
}

// Out-of-range and unchanged values are dropped without a signal. changed is emitted here,
// whatever refresh finds, because showsSplit and showsTranscriptToggle read tab_ directly and are
// not part of the compared snapshot.
void MeetingDetailModel::setTab(int tab) {
    const auto value = tabAt(tab);
    if (!value || *value == tab_) return;
    tab_ = *value;
    emit inputsChanged();
    emit changed();
    refresh();
}

// As in setTab, changed can't be left to refresh: titleSize, wide, showsList and the tab labels
// come straight from sizeClass_. The refresh afterwards also fills or empties the list rows, which
// exist only at xl.
void MeetingDetailModel::setSizeClass(int sizeClass) {
    const auto value = sizeClassAt(sizeClass);
    if (!value || *value == sizeClass_) return;
    sizeClass_ = *value;
    emit inputsChanged();
    emit changed();
    refresh();
}

// refresh reads everything anew, so it needn't know which topic fired. A value newly read there is
// followed only if its topic is listed here; otherwise it stays stale until something else causes
// a refresh.
App::Presenter::TopicTable MeetingDetailModel::topics() {
    using S = Model::MeetingStore::Topic;
    return {
        on({Model::AppModelLayoutTopic::summaryTranscriptVisible,
            Model::AppModelNavigationTopic::splitDetail, Model::AppModelLayoutTopic::openInspectors,
            Model::AppModelLayoutTopic::panelWidths, Model::AppModelSummariesTopic::summaryJobs,
            Model::AppModelNavigationTopic::screen, Model::AppModelLibraryTopic::libraryFolder,
            Model::AppModelLibraryTopic::meetingsFolder,
            Model::AppModelLibraryTopic::pendingMeetingDeletions,
            Model::AppModelRecordingTopic::transcriptProgress},
           &MeetingDetailModel::refresh),
        on({S::meetings, S::people, S::folders, S::meetingData}, &MeetingDetailModel::refresh),
    };
}

void MeetingDetailModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
}

// Starts from a default snapshot and no rows, so without a model the screen falls back to those
// defaults, and a value not set below can't linger from the previous meeting.
void MeetingDetailModel::refresh() {
    const auto model = held();
    Shown next;
    std::vector<DetailListRow> rows;
    if (model) {
        const auto stored = storeOf(*model).meeting(meetingID_);
        next.found = stored.has_value();
        next.meeting =
            App::MeetingEntry(*model, stored ? *stored : detailPlaceholderMeeting(meetingID_));
        const bool sample = recordingOf(*model).isSampleData();
        next.whenText = QString::fromStdString(sample ? sampleWhen : next.meeting.value().when);
        next.durationText =
            QString::fromStdString(sample ? sampleDuration : next.meeting.value().duration);
        next.folderID = App::qmlText(workspacesOf(*model).folderID(meetingID_));
        next.summaryTranscriptVisible = layoutOf(*model).summaryTranscriptVisible.get();
        next.splitDetail = navigationOf(*model).splitDetail.get();
        next.inspectorVisible = detailInspectorVisible(
            {tab_, sizeClass_, next.summaryTranscriptVisible, next.splitDetail,
             layoutOf(*model).openInspectors.get().contains(Model::Panel::transcriptInspector)});
        next.inspectorWidth =
            layoutOf(*model).panelWidth(Model::Panel::transcriptInspector, sizeClass_);
        const auto& jobs = summariesOf(*model).summaryJobs.get();
        // No job entry counts as not generating. With transcript lines, the button is enabled for
        // a missing or finished job and disabled only while one generates.
        const auto job = jobs.find(meetingID_);
        // As the summary's own Generate: a meeting with no transcript lines
        // has nothing to send, and its request could only fail.
        const bool hasLines = !storeOf(*model).transcript(meetingID_).empty();
        next.regenerateEnabled = hasLines && (job == jobs.end() || !job->second.isGenerating());
        if (!hasLines) next.regenerateHelp = tr("There\u2019s no transcript to summarize yet.");
        // The request counts only while the current screen is this very meeting's detail;
        // otherwise the number stays 0 and no title editor opens.
        const Model::Screen& screen = navigationOf(*model).screen.get();
        if (screen.kind == Model::Screen::Kind::detail && !meetingID_.empty() &&
            screen.meetingID == meetingID_ && screen.request.editTitle)
            next.titleEditRequest = static_cast<int>(screen.request.number);
        next.listTitle = QString::fromStdString(
            detailListTitle(libraryOf(*model).libraryFolder.get(), [&](const std::string& id) {
                const auto folder = workspacesOf(*model).folder(id);
                return folder ? std::optional<std::string>(folder->name) : std::nullopt;
            }));
        // Without a fraction the three waiting values keep their defaults: false, empty text and
        // 0.
        if (const auto fraction = Model::waitingTranscriptFraction(
                recordingOf(*model).transcriptProgress.get(), meetingID_)) {
            next.transcriptWaiting = true;
            next.transcriptStatus =
                QString::fromStdString(Model::transcriptProgressText(*fraction));
            next.transcriptFraction = *fraction;
        }
        if (showsList())
            rows = detailListRows(workspacesOf(*model).folderMeetingGroups(),
                                  libraryOf(*model).folderMeetings(), collapsed_);
    }
    // Handed over before the comparison because the rows are not part of the snapshot: after the
    // early return, a change in the list alone would be lost.
    rows_.show(std::move(rows));
    if (next == shown_) return;
    // Stored before the signal so that getters read by its listeners return the new values.
    shown_ = std::move(next);
    emit changed();
}

// Does nothing without a model. The action runs before this returns, which the callers rely on
// when their lambdas capture arguments by reference.
void MeetingDetailModel::act(const std::function<void(AppModel&)>& action) {
    if (const auto model = held()) action(*model);
}

// These are the tabs and the size at which detailInspectorVisible consults splitDetail, so the two
// must change together.
bool MeetingDetailModel::showsSplit() const {
    return sizeClass_ == SizeClass::l &&
           (tab_ == DetailTab::actions || tab_ == DetailTab::chat || tab_ == DetailTab::info);
}

QStringList MeetingDetailModel::tabLabels() const {
    const bool compact = sizeClass_ <= SizeClass::s;
    QStringList labels;
    for (const DetailTab tab : Model::allCases<DetailTab>())
        labels.push_back(QString::fromUtf8(Model::label(tab, compact)));
    return labels;
}

QStringList MeetingDetailModel::tabNames() const {
    QStringList names;
    for (const DetailTab tab : Model::allCases<DetailTab>())
        names.push_back(QString::fromUtf8(Model::rawValue(tab)));
    return names;
}

QVariantList MeetingDetailModel::tabOptions() const {
    QVariantList options;
    for (const QString& label : tabLabels())
        options.push_back(QVariantMap{{QStringLiteral("label"), label}});
    return options;
}

QVariantList MeetingDetailModel::tabIDs() const {
    QVariantList ids;
    for (const DetailTab tab : Model::allCases<DetailTab>())
        ids.push_back(
            QString::fromStdString(DesignSystem::AccessibilityID::detailTab(Model::rawValue(tab))));
    return ids;
}

// The keys come in the set's sorted order, not in the order the groups are listed.
QStringList MeetingDetailModel::collapsedGroups() const {
    QStringList keys;
    for (const std::string& key : collapsed_) keys.push_back(QString::fromStdString(key));
    return keys;
}

// Sets the model's tab and leaves tab_ alone; that moves only through setTab.
void MeetingDetailModel::selectTab(int index) {
    const auto tab = tabAt(index);
    if (!tab) return;
    act([&](AppModel& m) { navigationOf(m).setDetailTab(*tab); });
}

void MeetingDetailModel::back() {
    act([](AppModel& m) { navigationOf(m).go(Model::Screen{Model::Screen::Kind::meetings}); });
}

void MeetingDetailModel::ask() {
    act([](AppModel& m) { navigationOf(m).go(Model::Screen{Model::Screen::Kind::ask}); });
}

// Passes the current tab along, so going from one meeting's Chat to another opens the other on
// Chat.
void MeetingDetailModel::openMeeting(const QString& meetingID) {
    act([&](AppModel& m) {
        navigationOf(m).go(Model::Screen::detail(meetingID.toStdString(), tab_));
    });
}

// Only the wide branch toggles. The narrow one selects the Transcript tab each time, and a second
// call doesn't lead back.
void MeetingDetailModel::toggleTranscript() {
    act([&](AppModel& m) {
        if (wide()) {
            layoutOf(m).showSummaryTranscript(!layoutOf(m).summaryTranscriptVisible.get());
        } else {
            navigationOf(m).setDetailTab(DetailTab::transcript);
        }
    });
}

void MeetingDetailModel::toggleSplit() {
    act([](AppModel& m) { navigationOf(m).showSplitDetail(!navigationOf(m).splitDetail.get()); });
}

void MeetingDetailModel::regenerate() {
    act([&](AppModel& m) {
        navigationOf(m).setDetailTab(DetailTab::summary);
        summariesOf(m).requestRegenerate(meetingID_);
    });
}

void MeetingDetailModel::share() {
    act([&](AppModel& m) { navigationOf(m).openExport(meetingID_); });
}

// Asks the Info tab's presenter, so both places follow one rule on whether the meeting can be
// deleted. What follows is a request to navigation, not the deletion itself.
void MeetingDetailModel::deleteMeeting() {
    if (!info_->canDeleteMeeting()) return;
    act([&](AppModel& m) { navigationOf(m).requestDeleteMeeting(meetingID_); });
}

void MeetingDetailModel::moveTo(const QString& folderID) {
    act([&](AppModel& m) {
        workspacesOf(m).moveMeeting(
            meetingID_, folderID.isEmpty() ? std::nullopt : std::optional(folderID.toStdString()));
    });
}

void MeetingDetailModel::newFolder() {
    act([&](AppModel& m) { workspacesOf(m).requestNewFolder(meetingID_); });
}

void MeetingDetailModel::toggleStar() {
    act([&](AppModel& m) { libraryOf(m).toggleStar(meetingID_); });
}

void MeetingDetailModel::rename(const QString& title) {
    act([&](AppModel& m) { libraryOf(m).renameMeeting(meetingID_, title.toStdString()); });
}

// The rule is a static function of the library, so it answers even while no model is held.
bool MeetingDetailModel::acceptsTitle(const QString& typed) const {
    return Model::AppModelLibrary::acceptedTitle(typed.toStdString()).has_value();
}

// erase returns how many keys it removed: 1 means the group was collapsed and is now expanded, 0
// means it was expanded and its key is inserted. collapsedGroups reads this set directly, outside
// the snapshot, hence the explicit changed; refresh then rebuilds the rows.
void MeetingDetailModel::toggleGroup(const QString& key) {
    const std::string k = key.toStdString();
    if (!collapsed_.erase(k)) collapsed_.insert(k);
    emit changed();
    refresh();
}

}  // namespace OrvoUI::Screens
