#pragma once
// The meeting detail screen's state over the application model: the meeting
// on show (a placeholder for an id the store does not know), the header's
// texts, whether and how wide the transcript inspector shows, the title's
// size, the list column's title and rows by workspace with the groups the
// view collapsed, and every action of the toolbar, header and list. The
// rules are plain functions; the QML side reads `MeetingDetailModel`,
// which tells `changed` only when something it shows moved. It owns its
// parts' presenters, which follow its model and are handed its meeting: the
// header's AI status button's, every tab's (Summary, Transcript, Actions,
// Chat and Info), the transcript inspector's, the meeting's player and
// speaker editing, which the inspector and the transcript tab share, and
// the workspaces the list's group headers ask. Holds the model weakly.
// Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Drafts/FolderDrafts.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/ScreenModels/AIAccessPresenter.h"
#include "OrvoUI/App/ScreenModels/SpeakersPresenter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/FolderMeetingGroup.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Screens/MeetingDetail/DetailActionsTabModel.h"
#include "OrvoUI/Screens/MeetingDetail/DetailChatTabModel.h"
#include "OrvoUI/Screens/MeetingDetail/DetailInfoTabModel.h"
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptTabModel.h"
#include "OrvoUI/Screens/MeetingDetail/TranscriptInspectorModel.h"
#include "OrvoUI/Screens/Player/MeetingPlayerModel.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabModel.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Screens {

// What the screen shows for an id the store does not know.
Model::Meeting detailPlaceholderMeeting(const std::string& meetingID);

struct DetailInspectorInputs {
    Model::DetailTab tab = Model::DetailTab::summary;
    Model::SizeClass sizeClass = Model::SizeClass::m;
    bool summaryTranscriptVisible = false;
    bool splitDetail = false;
    // The transcript inspector is among the open side panels.
    bool inspectorOpen = false;
};
bool detailInspectorVisible(const DetailInspectorInputs& inputs);
// 17, 18, then 21 from m on.
double detailTitleSize(Model::SizeClass sizeClass);

// "Meetings" for all, "Unfiled" for the unfiled meetings and for a
// workspace `folderName` does not know, else the workspace's name.
std::string detailListTitle(
    const std::optional<Model::FolderScope>& libraryFolder,
    const std::function<std::optional<std::string>(const std::string&)>& folderName);

// The key a group is collapsed under: the workspace id, or "unfiled".
std::string detailGroupKey(const Model::FolderScope& scope);

// One row of the list column: a group's header or a meeting.
struct DetailListRow {
    std::string key{};  // "group." + group key, or "meeting." + meeting id
    bool isGroup = false;
    // Group: its key, its workspace ("" for unfiled), its size, expanded.
    std::string groupKey{};
    std::string folderID{};
    std::int64_t count = 0;
    bool expanded = true;
    // Meeting: its id, title and "when · duration".
    std::string meetingID{};
    std::string title{};
    std::string meta{};

    bool operator==(const DetailListRow&) const = default;
};

// A header per group followed, while expanded, by its meetings; without
// groups the meetings alone.
std::vector<DetailListRow> detailListRows(
    const std::optional<std::vector<Model::FolderMeetingGroup>>& groups,
    const std::vector<Model::Meeting>& meetings, const std::set<std::string>& collapsed);

// Roles: key, isGroup, groupKey, folderID, count, expanded, meetingID,
// title, meta.
class DetailListRowModel : public App::RecordListModel<DetailListRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the meeting detail model")

  public:
    explicit DetailListRowModel(QObject* parent = nullptr);
};

class MeetingDetailModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY inputsChanged)
    // AppEnums.DetailTab and AppEnums.SizeClass values.
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY inputsChanged)
    Q_PROPERTY(int sizeClass READ sizeClass WRITE setSizeClass NOTIFY inputsChanged)
    Q_PROPERTY(OrvoUI::Screens::DetailListRowModel* rows READ rows CONSTANT)

    // The store knows the meeting.
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(OrvoUI::App::MeetingEntry meeting READ meeting NOTIFY changed)
    // The demo library shows fixed ones.
    Q_PROPERTY(QString whenText READ whenText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    // The meeting's workspace while both exist, else "".
    Q_PROPERTY(QString folderID READ folderID NOTIFY changed)
    Q_PROPERTY(bool inspectorVisible READ inspectorVisible NOTIFY changed)
    Q_PROPERTY(double inspectorWidth READ inspectorWidth NOTIFY changed)
    Q_PROPERTY(double titleSize READ titleSize NOTIFY changed)
    // m, l and xl: toolbar buttons carry titles.
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    Q_PROPERTY(bool showsTranscriptToggle READ showsTranscriptToggle NOTIFY changed)
    Q_PROPERTY(bool showsSplit READ showsSplit NOTIFY changed)
    Q_PROPERTY(bool summaryTranscriptVisible READ summaryTranscriptVisible NOTIFY changed)
    Q_PROPERTY(bool splitDetail READ splitDetail NOTIFY changed)
    Q_PROPERTY(bool regenerateEnabled READ regenerateEnabled NOTIFY changed)
    // Why Regenerate is greyed when nothing can be sent; "" otherwise.
    Q_PROPERTY(QString regenerateHelp READ regenerateHelp NOTIFY changed)
    // The number of the request on screen to put this meeting's title into
    // editing; each new number opens the editor once, 0 asks nothing.
    Q_PROPERTY(int titleEditRequest READ titleEditRequest NOTIFY changed)
    // The five tabs in order: their labels at this width and raw values.
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY changed)
    Q_PROPERTY(QStringList tabNames READ tabNames CONSTANT)
    // The tab row's segments ({label} each) and their identifiers.
    Q_PROPERTY(QVariantList tabOptions READ tabOptions NOTIFY changed)
    Q_PROPERTY(QVariantList tabIDs READ tabIDs CONSTANT)
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY changed)
    Q_PROPERTY(QStringList collapsedGroups READ collapsedGroups NOTIFY changed)
    // A meeting recorded without its speech models while its transcript is
    // made from its audio: that it waits, the list's words for how far it
    // has got, and the fraction done (0 to 1).
    Q_PROPERTY(bool transcriptWaiting READ transcriptWaiting NOTIFY changed)
    Q_PROPERTY(QString transcriptStatus READ transcriptStatus NOTIFY changed)
    Q_PROPERTY(double transcriptFraction READ transcriptFraction NOTIFY changed)
    // The header's AI status button's.
    Q_PROPERTY(OrvoUI::App::AIAccessPresenter* access READ access CONSTANT)
    // The tabs' presenters, each on the meeting on show.
    Q_PROPERTY(OrvoUI::Screens::DetailActionsTabModel* actions READ actions CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::DetailChatTabModel* chat READ chat CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::DetailInfoTabModel* info READ info CONSTANT)
    // The Transcript tab's outlives the tab, which starts it at each showing.
    Q_PROPERTY(OrvoUI::Screens::DetailTranscriptTabModel* transcript READ transcript CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::TranscriptInspectorModel* inspector READ inspector CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::MeetingPlayerModel* player READ player CONSTANT)
    Q_PROPERTY(OrvoUI::App::SpeakersPresenter* speakers READ speakers CONSTANT)
    // The workspaces the facts row's chip, the more menu and the list's
    // group headers name, list and take drops for, by key.
    Q_PROPERTY(OrvoUI::App::FolderLookup* folders READ folders CONSTANT)
    // The Summary tab's, owning its pieces'.
    Q_PROPERTY(OrvoUI::Screens::DetailSummaryTabModel* summary READ summary CONSTANT)

  public:
    explicit MeetingDetailModel(QObject* parent = nullptr);

    App::AIAccessPresenter* access() const { return access_; }
    DetailActionsTabModel* actions() const { return actions_; }
    DetailChatTabModel* chat() const { return chat_; }
    DetailInfoTabModel* info() const { return info_; }
    DetailTranscriptTabModel* transcript() const { return transcript_; }
    TranscriptInspectorModel* inspector() const { return inspector_; }
    MeetingPlayerModel* player() const { return player_; }
    App::SpeakersPresenter* speakers() const { return speakers_; }
    App::FolderLookup* folders() const { return folders_; }
    DetailSummaryTabModel* summary() const { return summary_; }

    // For tests without a bridge.
    void setModel(const std::shared_ptr<Model::AppModel>& model);
    QString meetingID() const { return QString::fromStdString(meetingID_); }
    void setMeetingID(const QString& meetingID);
    int tab() const { return static_cast<int>(tab_); }
    void setTab(int tab);
    int sizeClass() const { return static_cast<int>(sizeClass_); }
    void setSizeClass(int sizeClass);
    DetailListRowModel* rows() { return &rows_; }

    bool found() const { return shown_.found; }
    App::MeetingEntry meeting() const { return shown_.meeting; }
    QString whenText() const { return shown_.whenText; }
    QString durationText() const { return shown_.durationText; }
    QString folderID() const { return shown_.folderID; }
    bool inspectorVisible() const { return shown_.inspectorVisible; }
    double inspectorWidth() const { return shown_.inspectorWidth; }
    double titleSize() const { return detailTitleSize(sizeClass_); }
    bool wide() const { return sizeClass_ >= Model::SizeClass::m; }
    bool showsList() const { return sizeClass_ == Model::SizeClass::xl; }
    bool showsTranscriptToggle() const { return tab_ == Model::DetailTab::summary; }
    bool showsSplit() const;
    bool summaryTranscriptVisible() const { return shown_.summaryTranscriptVisible; }
    bool splitDetail() const { return shown_.splitDetail; }
    bool regenerateEnabled() const { return shown_.regenerateEnabled; }
    QString regenerateHelp() const { return shown_.regenerateHelp; }
    int titleEditRequest() const { return shown_.titleEditRequest; }
    QStringList tabLabels() const;
    QStringList tabNames() const;
    QVariantList tabOptions() const;
    QVariantList tabIDs() const;
    QString listTitle() const { return shown_.listTitle; }
    QStringList collapsedGroups() const;
    bool transcriptWaiting() const { return shown_.transcriptWaiting; }
    QString transcriptStatus() const { return shown_.transcriptStatus; }
    double transcriptFraction() const { return shown_.transcriptFraction; }

    // Another tab of the meeting on screen, without history.
    Q_INVOKABLE void selectTab(int index);
    // Through the history.
    Q_INVOKABLE void back();
    Q_INVOKABLE void ask();
    Q_INVOKABLE void openMeeting(const QString& meetingID);
    // Wide: the transcript beside the summary; narrow: the transcript tab.
    Q_INVOKABLE void toggleTranscript();
    Q_INVOKABLE void toggleSplit();
    // The summary tab, then the composer once AI is allowed for the meeting.
    Q_INVOKABLE void regenerate();
    Q_INVOKABLE void share();
    Q_INVOKABLE void deleteMeeting();
    // "" moves the meeting out of every workspace.
    Q_INVOKABLE void moveTo(const QString& folderID);
    Q_INVOKABLE void newFolder();
    Q_INVOKABLE void toggleStar();
    // Whether a typed title is one the meeting can take (not blank).
    Q_INVOKABLE bool acceptsTitle(const QString& typed) const;
    Q_INVOKABLE void rename(const QString& title);
    Q_INVOKABLE void toggleGroup(const QString& key);

  signals:
    void inputsChanged();
    void changed();

  private:
    struct Shown {
        bool found = false;
        App::MeetingEntry meeting{};
        QString whenText{};
        QString durationText{};
        QString folderID{};
        bool inspectorVisible = false;
        double inspectorWidth = 0;
        bool summaryTranscriptVisible = false;
        bool splitDetail = false;
        bool regenerateEnabled = true;
        QString regenerateHelp{};
        int titleEditRequest = 0;
        QString listTitle{};
        bool transcriptWaiting = false;
        QString transcriptStatus{};
        double transcriptFraction = 0;

        bool operator==(const Shown&) const = default;
    };

    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    void act(const std::function<void(Model::AppModel&)>& action);

    std::string meetingID_;
    Model::DetailTab tab_ = Model::DetailTab::summary;
    Model::SizeClass sizeClass_ = Model::SizeClass::m;
    std::set<std::string> collapsed_;
    Shown shown_;
    DetailListRowModel rows_;
    App::AIAccessPresenter* const access_ = makePart<App::AIAccessPresenter>();
    DetailActionsTabModel* const actions_ = makePart<DetailActionsTabModel>();
    DetailChatTabModel* const chat_ = makePart<DetailChatTabModel>();
    DetailInfoTabModel* const info_ = makePart<DetailInfoTabModel>();
    DetailTranscriptTabModel* const transcript_ = makePart<DetailTranscriptTabModel>();
    TranscriptInspectorModel* const inspector_ = makePart<TranscriptInspectorModel>();
    MeetingPlayerModel* const player_ = makePart<MeetingPlayerModel>();
    App::SpeakersPresenter* const speakers_ = makePart<App::SpeakersPresenter>();
    App::FolderLookup* const folders_ = makeHeld<App::FolderLookup>();
    DetailSummaryTabModel* const summary_ = makePart<DetailSummaryTabModel>();
};

}  // namespace OrvoUI::Screens
