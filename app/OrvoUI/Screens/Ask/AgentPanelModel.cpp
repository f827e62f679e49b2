/*
 * Maps the agent session's state to values QML can bind to, and QML's calls to calls on the
 * session. A change in the session or the meeting store leads to refresh, which rebuilds the turn
 * rows, announces the change and may ask the view to scroll. The other getters read the session
 * anew on each call, with fallbacks for when no model is held. Setters and actions emit no change
 * themselves; the new state comes back through refresh. Copying an answer and opening a citation
 * work from the rows last shown rather than from the session.
 */
#include "OrvoUI/Screens/Ask/AgentPanelModel.h"

#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <QFileInfo>

#include <algorithm>
#include <system_error>
#include <utility>

namespace OrvoUI::Screens {

namespace {

using Model::AgentApprovalMode;
using Model::AgentSession;
using Model::AppModel;

// Called when the steps role is computed. The row itself keeps the raw events, so comparing two
// rows compares events and not their looks.
QList<AgentStepFace> stepFaces(const std::vector<Model::AgentEvent>& events) {
    QList<AgentStepFace> steps;
    for (const Model::AgentEvent& event : events) {
        const AgentPanelRules::StepLook look = AgentPanelRules::stepLook(event);
        steps.push_back({QString::fromStdString(event.id), QString::fromStdString(look.icon),
                         QString::fromStdString(look.tone), QString::fromStdString(look.text),
                         look.italic});
    }
    return steps;
}

QList<App::Citation> citeValues(const std::vector<Model::Citation>& cites) {
    QList<App::Citation> values;
    for (const Model::Citation& cite : cites) values.push_back(App::Citation(cite));
    return values;
}

// The canonical path of a chosen local file or folder that exists.
std::optional<std::filesystem::path> canonicalRoot(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString local = url.toLocalFile();
    if (local.isEmpty()) return std::nullopt;
    std::error_code error;
    // Resolves symbolic links and dot segments, so two spellings of one folder become equal and
    // can be recognised as duplicates later. The error_code overload reports a missing path here
    // instead of throwing.
    std::filesystem::path path = std::filesystem::canonical(local.toStdString(), error);
    if (error) return std::nullopt;
    return path;
}

}  // namespace

// The role names are what QML delegates bind to, so renaming one means changing the views too.
// Steps and cites are converted from the stored row; the other roles expose its fields.
AgentTurnListModel::AgentTurnListModel(QObject* parent)
    : RecordListModel(
          [](const AgentTurnRow& row) { return row.id; },
          {
              field("turnID", &AgentTurnRow::id),
              field("goal", &AgentTurnRow::goal),
              computed("steps", [](const AgentTurnRow& r) { return stepFaces(r.events); }),
              field("answered", &AgentTurnRow::answered),
              field("markdown", &AgentTurnRow::markdown),
              computed("cites", [](const AgentTurnRow& r) { return citeValues(r.cites); }),
              field("failure", &AgentTurnRow::failure),
              field("running", &AgentTurnRow::running),
          },
          parent) {}

AgentPanelModel::AgentPanelModel(QObject* parent)
    : App::Presenter(parent),
      turns_(std::make_unique<AgentTurnListModel>()),
      picker_(std::make_shared<App::PortalPicker>()),
      clipboard_(DesignSystem::systemClipboard()) {}

// Delegating first means turns_ exists before follow runs, which matters because refresh uses it
// without a null check.
AgentPanelModel::AgentPanelModel(const std::shared_ptr<AppModel>& model, QObject* parent)
    : AgentPanelModel(parent) {
    follow(model);
}

AgentPanelModel::~AgentPanelModel() = default;

// With a null picker, pickFolders does nothing.
void AgentPanelModel::setPicker(std::shared_ptr<App::Picker> picker) {
    picker_ = std::move(picker);
}

void AgentPanelModel::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

App::Presenter::TopicTable AgentPanelModel::topics() {
    return {
        onAny<AgentSession>(&AgentPanelModel::refresh),
        // Citations resolve against the store's meetings and lines.
        onAny<Model::MeetingStore>(&AgentPanelModel::refresh),
    };
}

// Records the key before refreshing, so refresh finds it unchanged and requests no scroll for the
// state first shown. For a last turn that already has 4 steps, both keys hold 4; without this step
// the default key would differ and the panel would scroll at once.
void AgentPanelModel::following(const std::shared_ptr<AppModel>&) {
    const AgentSession* current = session();
    followed_ = current ? AgentPanelRules::followKey(current->turns(), current->pending())
                        : AgentPanelRules::FollowKey{};
    refresh();
}

// Null when no model is held. The local hold on the model ends on return, so fetch the pointer
// again in each method and don't store it.
AgentSession* AgentPanelModel::session() const {
    const auto model = held();
    return model ? &agentOf(*model) : nullptr;
}

// Rebuilds all rows from scratch; with no model the list becomes empty. The order at the end
// matters: rows first, then changed, then the scroll request, so handlers of either signal already
// find the new rows.
void AgentPanelModel::refresh() {
    const auto model = held();
    std::vector<AgentTurnRow> rows;
    if (model) {
        const AgentSession& agent = agentOf(*model);
        const auto& turns = agent.turns();
        for (const AgentSession::Turn& turn : turns) {
            AgentTurnRow row;
            row.id = turn.id;
            row.goal = turn.goal;
            row.events = turn.events;
            // A result takes precedence over a failure, which is what keeps the failure text empty
            // on an answered row.
            if (turn.result) {
                row.answered = true;
                row.markdown = turn.result->markdown;
                for (const std::string& reference : turn.result->citations) {
                    // References that don't resolve are skipped, so positions shift: of three
                    // references with the second unresolved, the third ends up at index 1. The
                    // index given to openCitation counts these resolved entries.
                    if (auto cite = askOf(*model).agentCitation(reference))
                        row.cites.push_back(std::move(*cite));
                }
            } else if (turn.failure) {
                row.failure = *turn.failure;
            }
            // The session has one running flag for the whole conversation, so it is pinned to the
            // last turn; earlier turns read as finished. Inside the loop the list can't be empty,
            // so back() is valid.
            row.running = agent.running() && turn.id == turns.back().id;
            rows.push_back(std::move(row));
        }
    }
    turns_->show(std::move(rows));
    emit changed();
    const AgentSession* current = session();
    AgentPanelRules::FollowKey key =
        current ? AgentPanelRules::followKey(current->turns(), current->pending())
                : AgentPanelRules::FollowKey{};
    // Stored before emitting, so a refresh set off by the signal's handler compares against the
    // new key and doesn't request the same scroll again.
    if (key != followed_) {
        followed_ = std::move(key);
        emit followRequested();
    }
}

bool AgentPanelModel::available() const {
    const AgentSession* agent = session();
    return agent && agent->isAvailable();
}

QString AgentPanelModel::mode() const {
    const AgentSession* agent = session();
    return QString::fromUtf8(
        platform::rawValue(agent ? agent->mode() : AgentApprovalMode::manual).data());
}

// Uses the same manual fallback as mode(), so the two agree when there is no session.
QString AgentPanelModel::modeHelp() const {
    const AgentSession* agent = session();
    const std::string_view help =
        AgentPanelRules::modeHelp(agent ? agent->mode() : AgentApprovalMode::manual);
    return QString::fromUtf8(help.data(), static_cast<qsizetype>(help.size()));
}

// The raw value goes out to QML and comes back through setMode, which parses it. A new mode must
// be added to this list before the panel can offer it.
QList<AgentModeFace> AgentPanelModel::modes() {
    QList<AgentModeFace> modes;
    for (const AgentApprovalMode mode : {AgentApprovalMode::manual, AgentApprovalMode::auto_}) {
        const std::string_view raw = platform::rawValue(mode);
        const std::string_view label = Model::label(mode);
        modes.push_back(
            AgentModeFace(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())),
                          QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
    }
    return modes;
}

// Asks the disk on every call, so the folder or file distinction is current. isDir is false for a
// path that no longer exists, so such an entry is listed and counted as a file.
std::vector<AgentPanelRules::Root> AgentPanelModel::rootEntries() const {
    std::vector<AgentPanelRules::Root> entries;
    if (const AgentSession* agent = session()) {
        for (const std::filesystem::path& path : agent->roots())
            entries.push_back({path, QFileInfo(QString::fromStdString(path.string())).isDir()});
    }
    return entries;
}

QList<AgentRootFace> AgentPanelModel::roots() const {
    QList<AgentRootFace> roots;
    for (AgentPanelRules::Root& root : rootEntries())
        roots.push_back(AgentRootFace(std::move(root)));
    return roots;
}

QString AgentPanelModel::accessText() const {
    return QString::fromStdString(AgentPanelRules::accessText(rootEntries()));
}

bool AgentPanelModel::running() const {
    const AgentSession* agent = session();
    return agent && agent->running();
}

// Without a session the intro shows, and showsNew is false.
bool AgentPanelModel::showsIntro() const {
    const AgentSession* agent = session();
    return !agent || agent->turns().empty();
}

// Offered only when there is a conversation to leave and no run is in progress.
bool AgentPanelModel::showsNew() const {
    const AgentSession* agent = session();
    return agent && !agent->turns().empty() && !agent->running();
}

bool AgentPanelModel::hasPending() const {
    const AgentSession* agent = session();
    return agent && agent->pending().has_value();
}

QString AgentPanelModel::pendingID() const {
    const AgentSession* agent = session();
    return agent && agent->pending() ? QString::fromStdString(agent->pending()->id) : QString();
}

QString AgentPanelModel::pendingSummary() const {
    const AgentSession* agent = session();
    return agent && agent->pending() ? QString::fromStdString(agent->pending()->summary)
                                     : QString();
}

bool AgentPanelModel::pendingSendsText() const {
    const AgentSession* agent = session();
    return agent && agent->pending() && agent->pending()->sendsText;
}

bool AgentPanelModel::pendingAlwaysAsk() const {
    const AgentSession* agent = session();
    return agent && agent->pending() && agent->pending()->alwaysAsk;
}

QStringList AgentPanelModel::sampleGoals() {
    QStringList goals;
    for (const std::string& goal : AgentPanelRules::sampleGoals())
        goals.push_back(QString::fromStdString(goal));
    return goals;
}

bool AgentPanelModel::sendable(const QString& draft) {
    return AgentPanelRules::sendable(draft.toStdString());
}

// A string that names no mode is ignored and the session keeps its current one.
void AgentPanelModel::setMode(const QString& rawValue) {
    AgentSession* agent = session();
    const auto mode = platform::fromRawValue<AgentApprovalMode>(rawValue.toStdString());
    if (agent && mode) agent->setMode(*mode);
}

void AgentPanelModel::start(const QString& goal) {
    if (AgentSession* agent = session()) agent->start(goal.toStdString());
}

void AgentPanelModel::stop() {
    if (AgentSession* agent = session()) agent->stop();
}

// The check makes a late click harmless: once no step is pending, nothing is sent to the session.
// deny() works the same way.
void AgentPanelModel::allow() {
    AgentSession* agent = session();
    if (agent && agent->pending()) agent->decide(Model::AgentDecision::allow);
}

void AgentPanelModel::deny() {
    AgentSession* agent = session();
    if (agent && agent->pending()) agent->decide(Model::AgentDecision::deny);
}

void AgentPanelModel::newConversation() {
    if (AgentSession* agent = session()) agent->newConversation();
}

// The session is checked before the chooser opens and again in addChosen, because the model may be
// gone by the time the answer arrives. Cancelling changes nothing.
void AgentPanelModel::pickFolders() {
    if (!picker_ || !session()) return;
    picker_->pickFolders(
        tr("Folders the agent may read"), tr("Allow"), this, [this](App::PickOutcome outcome) {
            switch (outcome.kind) {
                case App::PickOutcome::Kind::chosen:
                    addChosen(QList<QUrl>(outcome.urls.begin(), outcome.urls.end()));
                    break;
                case App::PickOutcome::Kind::cancelled:
                    break;
                case App::PickOutcome::Kind::unavailable:
                    emit folderDialogNeeded();
                    break;
            }
        });
}

// With roots [/a] and chosen /a, /missing and /b, the missing one is dropped here and /a is
// dropped by appended, leaving a single setRoots with [/a, /b]. The lists are all computed before
// the first setRoots call, so changing the roots doesn't disturb the loop.
void AgentPanelModel::addChosen(const QList<QUrl>& urls) {
    AgentSession* agent = session();
    if (!agent) return;
    std::vector<std::filesystem::path> picked;
    for (const QUrl& url : urls) {
        if (auto path = canonicalRoot(url)) picked.push_back(std::move(*path));
    }
    // Against the roots as they are now: the dialog may have been open
    // while they changed.
    for (auto& roots : AgentPanelRules::appended(agent->roots(), picked))
        agent->setRoots(std::move(roots));
}

// Expects the path as a root face reports it. It isn't made canonical here, so another spelling
// matches nothing and the session isn't called.
void AgentPanelModel::removeRoot(const QString& path) {
    AgentSession* agent = session();
    if (!agent) return;
    if (auto kept = AgentPanelRules::removed(agent->roots(), path.toStdString()))
        agent->setRoots(std::move(*kept));
}

// Returns a copy, so callers can go on using it even if the list is refreshed meanwhile. An
// unknown id gives nullopt.
std::optional<AgentTurnRow> AgentPanelModel::row(const QString& turnID) const {
    const std::string id = turnID.toStdString();
    const auto& rows = turns_->rows();
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const AgentTurnRow& r) { return r.id == id; });
    if (found == rows.end()) return std::nullopt;
    return *found;
}

// Only answered rows have Markdown; without that check, a running or failed turn would replace the
// clipboard's content with empty text.
void AgentPanelModel::copyAnswer(const QString& turnID) {
    const auto current = row(turnID);
    if (current && current->answered && clipboard_)
        clipboard_->setPlainText(QString::fromStdString(current->markdown));
}

// Looks up the index in the row as shown, so it matches the citation the user sees. A vanished
// turn or an index out of range does nothing.
void AgentPanelModel::openCitation(const QString& turnID, int index) {
    const auto model = held();
    const auto current = row(turnID);
    if (!model || !current || index < 0 || index >= static_cast<int>(current->cites.size())) return;
    playbackOf(*model).openCitation(current->cites[static_cast<std::size_t>(index)], false);
}

}  // namespace OrvoUI::Screens
