#pragma once
// What the home screen reads and does, for QML. `HomeScreenModel`, made in
// QML over `AppBridge`: the greeting and day line, the empty state's
// switches and hint, the recent meetings as `meetingEntry` values, the
// user's first action items and the upcoming meetings, and the
// start card's sources, AI box, workspace note, readiness and template row;
// the rows' widths and columns by width class; and the start card's
// actions, which refuse what the model would (turning the last source off
// toasts instead). Everything it shows is worked out on each read and
// announced by one `changed` after anything it reads moved. It owns the
// start card's template picker's library, its context panel's and the
// start buttons' and waiting start's presenter, which follow its model. Main
// thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Drafts/FolderDrafts.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/MetricsTable.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Screens/Context/ContextPanelPresenter.h"
#include "OrvoUI/Screens/StartRecordingPresenter.h"
#include "OrvoUI/Screens/Templates/TemplateScreensModel.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace OrvoUI::Screens {

// One of the user's action items as its row shows it: `prefix` the
// meeting's short title ("" without the meeting), `label` the checkbox's.
class HomeItemFace {
    Q_GADGET
    QML_VALUE_TYPE(homeItemFace)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString task READ task CONSTANT)
    Q_PROPERTY(bool done READ done CONSTANT)
    Q_PROPERTY(QString due READ due CONSTANT)
    Q_PROPERTY(bool overdue READ overdue CONSTANT)
    Q_PROPERTY(QString sourceTime READ sourceTime CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)
    Q_PROPERTY(QString prefix READ prefix CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

  public:
    HomeItemFace() = default;
    HomeItemFace(Model::ActionItem item, bool done, std::string prefix)
        : item_(std::move(item)), done_(done), prefix_(std::move(prefix)) {}

    QString id() const { return QString::fromStdString(item_.id); }
    QString task() const { return QString::fromStdString(item_.task); }
    bool done() const { return done_; }
    QString due() const;
    bool overdue() const { return item_.overdue; }
    QString sourceTime() const { return QString::fromStdString(item_.sourceTime); }
    QString meetingID() const { return QString::fromStdString(item_.meetingID); }
    QString prefix() const { return QString::fromStdString(prefix_); }
    QString label() const { return QStringLiteral("Mark done: ") + task(); }

    bool operator==(const HomeItemFace&) const = default;

  private:
    Model::ActionItem item_{};
    bool done_ = false;
    std::string prefix_;
};

// One of the device's upcoming meetings.
class HomeUpcomingFace {
    Q_GADGET
    QML_VALUE_TYPE(homeUpcomingFace)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(bool autoRecord READ autoRecord CONSTANT)

  public:
    HomeUpcomingFace() = default;
    explicit HomeUpcomingFace(Model::UpcomingMeeting entry) : value_(std::move(entry)) {}

    QString time() const { return QString::fromStdString(value_.time); }
    QString title() const { return QString::fromStdString(value_.title); }
    QString subtitle() const { return QString::fromStdString(value_.subtitle); }
    bool autoRecord() const { return value_.autoRecord; }

    bool operator==(const HomeUpcomingFace& other) const { return value_ == other.value_; }

  private:
    Model::UpcomingMeeting value_;
};

class HomeScreenModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The library is the demo library.
    Q_PROPERTY(bool sample READ sample NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString dayLine READ dayLine NOTIFY changed)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY changed)
    Q_PROPERTY(bool showsSampleButton READ showsSampleButton NOTIFY changed)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)
    // At most four.
    Q_PROPERTY(QList<OrvoUI::App::MeetingEntry> recents READ recents NOTIFY changed)
    // At most five.
    Q_PROPERTY(QList<OrvoUI::Screens::HomeItemFace> myItems READ myItems NOTIFY changed)
    // "" while the user has items.
    Q_PROPERTY(QString myItemsEmptyText READ myItemsEmptyText NOTIFY changed)
    Q_PROPERTY(QString actionsLinkTitle READ actionsLinkTitle NOTIFY changed)
    // All of them, in order.
    Q_PROPERTY(QList<OrvoUI::Screens::HomeUpcomingFace> upcoming READ upcoming NOTIFY changed)
    // Recording or paused.
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(bool microphoneOn READ microphoneOn NOTIFY changed)
    Q_PROPERTY(bool systemAudioOn READ systemAudioOn NOTIFY changed)
    Q_PROPERTY(QString microphoneTooltip READ microphoneTooltip NOTIFY changed)
    Q_PROPERTY(QString systemAudioTooltip READ systemAudioTooltip NOTIFY changed)
    Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY changed)
    Q_PROPERTY(bool aiEnabled READ aiEnabled NOTIFY changed)
    Q_PROPERTY(QString aiDetail READ aiDetail NOTIFY changed)
    Q_PROPERTY(QString aiTooltip READ aiTooltip NOTIFY changed)
    Q_PROPERTY(bool hasFolders READ hasFolders NOTIFY changed)
    // "" for none.
    Q_PROPERTY(QString recordingFolderID READ recordingFolderID NOTIFY changed)
    Q_PROPERTY(QString workspaceNote READ workspaceNote NOTIFY changed)
    // The start card's readiness label: idle, nothing pending, and a state
    // that draws something.
    Q_PROPERTY(bool readinessShown READ readinessShown NOTIFY changed)
    // The empty state's: idle and a state that draws something.
    Q_PROPERTY(bool emptyReadinessShown READ emptyReadinessShown NOTIFY changed)
    // "spinner" or an icon's raw name; the text; a `Tok` token's name.
    Q_PROPERTY(QString readinessIndicator READ readinessIndicator NOTIFY changed)
    Q_PROPERTY(QString readinessText READ readinessText NOTIFY changed)
    Q_PROPERTY(QString readinessColor READ readinessColor NOTIFY changed)
    Q_PROPERTY(bool showsTemplateRow READ showsTemplateRow NOTIFY changed)
    Q_PROPERTY(QString templateHint READ templateHint NOTIFY changed)
    // The start command's keys ("Ctrl+Shift+R").
    Q_PROPERTY(QString startKeys READ startKeys CONSTANT)
    // The start card's template picker's.
    Q_PROPERTY(OrvoUI::Screens::TemplateLibrary* templates READ templates CONSTANT)
    // The start buttons' and the waiting start's.
    Q_PROPERTY(OrvoUI::Screens::StartRecordingPresenter* start READ start CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::ContextPanelPresenter* context READ context CONSTANT)
    // What the recent meetings' cards ask of their meetings, and the
    // workspaces the recording's workspace chip names and lists, by key.
    Q_PROPERTY(OrvoUI::App::MeetingEntries* entries READ entries CONSTANT)
    Q_PROPERTY(OrvoUI::App::FolderLookup* folders READ folders CONSTANT)

  public:
    explicit HomeScreenModel(QObject* parent = nullptr);
    ~HomeScreenModel() override;

    TemplateLibrary* templates() const { return templates_; }
    StartRecordingPresenter* start() const { return start_; }
    ContextPanelPresenter* context() const { return context_; }
    App::MeetingEntries* entries() const { return entries_; }
    App::FolderLookup* folders() const { return folders_; }

    bool sample() const;
    QString greeting() const;
    QString dayLine() const;
    bool showsEmpty() const;
    bool showsSampleButton() const;
    QString emptyHint() const;
    QList<App::MeetingEntry> recents() const;
    QList<HomeItemFace> myItems() const;
    QString myItemsEmptyText() const;
    QString actionsLinkTitle() const;
    QList<HomeUpcomingFace> upcoming() const;
    bool live() const;
    bool microphoneOn() const;
    bool systemAudioOn() const;
    QString microphoneTooltip() const;
    QString systemAudioTooltip() const;
    QString sourceNote() const;
    bool aiEnabled() const;
    QString aiDetail() const;
    QString aiTooltip() const;
    bool hasFolders() const;
    QString recordingFolderID() const;
    QString workspaceNote() const;
    bool readinessShown() const;
    bool emptyReadinessShown() const;
    QString readinessIndicator() const;
    QString readinessText() const;
    QString readinessColor() const;
    bool showsTemplateRow() const;
    QString templateHint() const;
    static QString startKeys();

    // Width classes 0 for XS up to 4 for XL.
    // The empty library's offer: the demo meetings added to it.
    Q_INVOKABLE void importSampleMeetings();
    Q_INVOKABLE static int columns(int sizeClass);
    Q_INVOKABLE static bool showsUpcomingAt(int sizeClass, int upcomingCount);
    Q_INVOKABLE static bool sideBySide(int sizeClass);
    // The page's padding: the same on either side.
    Q_INVOKABLE static OrvoUI::DesignSystem::QmlEdgeInsets padding(int sizeClass);
    // The two widths of each row for the screen's content width.
    Q_INVOKABLE static QVariantList topRowWidths(double contentWidth, int sizeClass);
    Q_INVOKABLE static QVariantList bottomRowWidths(double contentWidth, int sizeClass);

    // Track 0 is the microphone, 1 the system audio; `shownOn` is what its
    // box showed when clicked.
    Q_INVOKABLE void toggleSource(int track, bool shownOn);
    Q_INVOKABLE void toggleAI();
    // "" chooses no workspace ("Unfiled").
    Q_INVOKABLE void chooseFolder(const QString& folderID);
    Q_INVOKABLE void setDone(const QString& itemID, bool done);

  signals:
    void changed();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // Emits `changed` after forgetting what was read for the last one.
    void announce();
    // The library's action items, read once for all the properties a
    // change makes the screen read again, rather than copied by each.
    const std::vector<Model::ActionItem>& actionItems(const Model::AppModel& model) const;

    mutable std::optional<std::vector<Model::ActionItem>> actionItems_;
    // The wait for the greeting's next hour, for the model followed.
    std::optional<std::stop_source> greetingTurns_;
    TemplateLibrary* const templates_ = makePart<TemplateLibrary>();
    StartRecordingPresenter* const start_ = makePart<StartRecordingPresenter>();
    ContextPanelPresenter* const context_ = makePart<ContextPanelPresenter>();
    App::MeetingEntries* const entries_ = makeHeld<App::MeetingEntries>();
    App::FolderLookup* const folders_ = makeHeld<App::FolderLookup>();
};

}  // namespace OrvoUI::Screens
