#pragma once
// What the agent panel reads and does, for QML, over the application's
// `AgentSession` reached through the bridge: the approval mode, the folders
// and files the agent may read (canonical paths, told apart by
// `QFileInfo::isDir`), the turns as a keyed list with their steps, answer,
// resolved citations and failure, the pending step, and the session's
// actions. The panel holds no agent logic: every change is the session's.
//
// `followRequested` fires when the last turn's number of steps or the
// pending step's id changed (not for the state first shown), which is when
// the panel scrolls. Folders are chosen through a `Picker` (the portal's
// chooser by default); its answers arrive later and are deduplicated
// against the roots as they are then. Main thread only; the model is held
// weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/App/Picker.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Screens/Ask/AgentPanelRules.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
class AgentSession;
}  // namespace OrvoUI::Model

namespace OrvoUI::Screens {

// An approval mode the panel offers: `rawValue` "manual" or "auto".
class AgentModeFace {
    Q_GADGET
    QML_VALUE_TYPE(agentModeFace)
    Q_PROPERTY(QString rawValue READ rawValue CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

  public:
    AgentModeFace() = default;
    AgentModeFace(QString rawValue, QString label)
        : rawValue_(std::move(rawValue)), label_(std::move(label)) {}

    QString rawValue() const { return rawValue_; }
    QString label() const { return label_; }

    bool operator==(const AgentModeFace&) const = default;

  private:
    QString rawValue_;
    QString label_;
};

// A folder or file the agent may read: `name` its last component.
class AgentRootFace {
    Q_GADGET
    QML_VALUE_TYPE(agentRootFace)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isDirectory READ isDirectory CONSTANT)

  public:
    AgentRootFace() = default;
    explicit AgentRootFace(AgentPanelRules::Root root) : value_(std::move(root)) {}

    const AgentPanelRules::Root& value() const { return value_; }
    QString path() const { return QString::fromStdString(value_.path.string()); }
    QString name() const { return QString::fromStdString(value_.path.filename().string()); }
    bool isDirectory() const { return value_.isDirectory; }

    bool operator==(const AgentRootFace& other) const { return value_ == other.value_; }

  private:
    AgentPanelRules::Root value_;
};

// A step of a turn's timeline: its event's id and look (`tone` a Tok name).
struct AgentStepFace {
    Q_GADGET
    QML_VALUE_TYPE(agentStepFace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString tone MEMBER tone CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool italic MEMBER italic CONSTANT)

  public:
    QString id;
    QString icon;
    QString tone;
    QString text;
    bool italic = false;

    bool operator==(const AgentStepFace&) const = default;
};

// One turn as its view draws it.
struct AgentTurnRow {
    std::string id{};
    std::string goal{};
    std::vector<Model::AgentEvent> events{};
    bool answered = false;
    std::string markdown{};
    std::vector<Model::Citation> cites{};  // the references that resolve, in order
    std::string failure{};                 // "" for none; never shown with an answer
    bool running = false;                  // the turn the agent works on
    bool operator==(const AgentTurnRow&) const = default;
};

// Keyed by the turn's id. Roles: turnID, goal, steps (agentStepFace
// values), answered, markdown, cites (citation values), failure, running.
class AgentTurnListModel : public App::RecordListModel<AgentTurnRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the agent panel's model")

  public:
    explicit AgentTurnListModel(QObject* parent = nullptr);
};

class AgentPanelModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)  // "manual" or "auto"
    Q_PROPERTY(QString modeHelp READ modeHelp NOTIFY changed)
    // In the order offered.
    Q_PROPERTY(QList<OrvoUI::Screens::AgentModeFace> modes READ modes CONSTANT)
    // In the order added.
    Q_PROPERTY(QList<OrvoUI::Screens::AgentRootFace> roots READ roots NOTIFY changed)
    Q_PROPERTY(QString accessText READ accessText NOTIFY changed)
    Q_PROPERTY(OrvoUI::Screens::AgentTurnListModel* turns READ turns CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool showsIntro READ showsIntro NOTIFY changed)
    Q_PROPERTY(bool showsNew READ showsNew NOTIFY changed)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY changed)
    Q_PROPERTY(QString pendingID READ pendingID NOTIFY changed)
    Q_PROPERTY(QString pendingSummary READ pendingSummary NOTIFY changed)
    Q_PROPERTY(bool pendingSendsText READ pendingSendsText NOTIFY changed)
    Q_PROPERTY(bool pendingAlwaysAsk READ pendingAlwaysAsk NOTIFY changed)
    Q_PROPERTY(QStringList sampleGoals READ sampleGoals CONSTANT)

  public:
    explicit AgentPanelModel(QObject* parent = nullptr);
    explicit AgentPanelModel(const std::shared_ptr<Model::AppModel>& model,
                             QObject* parent = nullptr);
    ~AgentPanelModel() override;

    void setPicker(std::shared_ptr<App::Picker> picker);
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

    bool available() const;
    QString mode() const;
    QString modeHelp() const;
    static QList<AgentModeFace> modes();
    QList<AgentRootFace> roots() const;
    QString accessText() const;
    AgentTurnListModel* turns() const { return turns_.get(); }
    bool running() const;
    bool showsIntro() const;
    bool showsNew() const;
    bool hasPending() const;
    QString pendingID() const;
    QString pendingSummary() const;
    bool pendingSendsText() const;
    bool pendingAlwaysAsk() const;
    static QStringList sampleGoals();

    // Whether the draft may be sent: more than spaces and tabs.
    Q_INVOKABLE static bool sendable(const QString& draft);
    Q_INVOKABLE void setMode(const QString& rawValue);
    // Starts a run; the session ignores a blank goal, a run in progress or a
    // missing runner.
    Q_INVOKABLE void start(const QString& goal);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void allow();
    Q_INVOKABLE void deny();
    Q_INVOKABLE void newConversation();
    // Asks the picker for folders; without a portal `folderDialogNeeded`
    // asks the view for its own dialog.
    Q_INVOKABLE void pickFolders();
    // Adds chosen file URLs, canonical, each new one after the listed ones,
    // one change per entry; others than existing local files are left out.
    Q_INVOKABLE void addChosen(const QList<QUrl>& urls);
    Q_INVOKABLE void removeRoot(const QString& path);
    // The answer's Markdown source, as written.
    Q_INVOKABLE void copyAnswer(const QString& turnID);
    Q_INVOKABLE void openCitation(const QString& turnID, int index);

  signals:
    void changed();
    void followRequested();
    void folderDialogNeeded();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    Model::AgentSession* session() const;
    std::vector<AgentPanelRules::Root> rootEntries() const;
    std::optional<AgentTurnRow> row(const QString& turnID) const;

    std::unique_ptr<AgentTurnListModel> turns_;
    std::shared_ptr<App::Picker> picker_;
    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
    AgentPanelRules::FollowKey followed_;
};

}  // namespace OrvoUI::Screens
