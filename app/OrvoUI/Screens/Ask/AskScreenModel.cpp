/*
 * Keeps one snapshot of everything the Ask screen shows and hands its parts to QML as strings and
 * lists. A change in the model, the store, the token estimates, the size class or the history
 * panel leads to refresh(), which computes a new snapshot and replaces the old one only if they
 * differ. Most getters read that snapshot, while the turns and the AI target come straight from
 * the bridge. User actions check their index against the snapshot, then act on the model, whose
 * topics lead back to refresh().
 */
#include "OrvoUI/Screens/Ask/AskScreenModel.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/AIAccessArea.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Screen.h"

#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Screens/MeetingDetail/DetailChatTabModel.h"

#include <QVariantMap>

#include <algorithm>

namespace OrvoUI::Screens {

namespace {

using Model::AppModel;
using Model::MeetingStore;

// The switch has no default, so a compiler can warn when a new tone lacks a name. The return after
// it covers a value outside the enumeration.
QString toneName(AskChipTone tone) {
    switch (tone) {
        case AskChipTone::accent:
            return QStringLiteral("accent");
        case AskChipTone::fill:
            return QStringLiteral("fill");
        case AskChipTone::fillPrimary:
            return QStringLiteral("fillPrimary");
        case AskChipTone::local:
            return QStringLiteral("local");
    }
    return {};
}

// A chip that does nothing gives an empty string, which QML can test directly.
QString actionName(AskChipAction action) {
    switch (action) {
        case AskChipAction::none:
            return {};
        case AskChipAction::scopePicker:
            return QStringLiteral("scopePicker");
        case AskChipAction::leaveWorkspace:
            return QStringLiteral("leaveWorkspace");
    }
    return {};
}

}  // namespace

QString AskChipFace::tone() const {
    return toneName(value_.tone);
}

QString AskChipFace::action() const {
    return actionName(value_.action);
}

AskScreenModel::AskScreenModel(QObject* parent) : App::Presenter(parent) {
    // A picker not shown builds no rows; it makes them active as it shows.
    scopeChoices_->setActive(false);
}

AskScreenModel::~AskScreenModel() = default;

void AskScreenModel::setModel(const std::shared_ptr<AppModel>& model) {
    follow(model);
}

App::Presenter::TopicTable AskScreenModel::topics() {
    return {
        onAny<AppModel>(&AskScreenModel::refresh),
        // Workspaces, titles and AI settings live in the store, which tells
        // the model of none of them.
        onAny<MeetingStore>(&AskScreenModel::refresh),
    };
}

// Runs with the next model, or none, and swaps the token estimates, which are tied to one model's
// store. They have to be in place before following() refreshes, because the snapshot reads texts
// from them.
void AskScreenModel::leaving(const std::shared_ptr<AppModel>& next) {
    // The estimates drop their texts ahead of the refresh a store change
    // makes.
    tokens_.reset();
    if (next) {
        tokens_ = std::make_unique<TranscriptTokens>(storeOf(*next));
        // The connection ends with the estimates object, so resetting the pointer is all that is
        // needed to stop an old store's estimates from refreshing this screen.
        connect(tokens_.get(), &TranscriptTokens::changed, this, &AskScreenModel::refresh);
    }
}

void AskScreenModel::following(const std::shared_ptr<AppModel>&) {
    if (App::AppBridge* bridge = Presenter::bridge())
        relay(bridge->aiAccess(), &App::AIAccessArea::enabledChanged,
              &AskScreenModel::aiTargetChanged);
    // The AI target is read from the bridge and is not part of the snapshot, so refresh() cannot
    // notice that it changed. It has to be announced separately.
    emit aiTargetChanged();
    refresh();
}

// Null until there is a bridge, so QML has to cope with a missing list.
App::AskTurnListModel* AskScreenModel::turns() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->ask()->turns() : nullptr;
}

int AskScreenModel::aiTargetKind() const {
    App::AppBridge* bridge = Presenter::bridge();
    // Without a bridge the target falls back to the next recording, paired with the empty id from
    // aiTargetID().
    return bridge ? bridge->aiAccess()->currentKind()
                  : static_cast<int>(App::AIAccessArea::TargetKind::NextRecording);
}

QString AskScreenModel::aiTargetID() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->aiAccess()->currentID() : QString();
}

// Without a model the snapshot falls back to its default values, so nothing of the previous model
// stays on screen.
void AskScreenModel::refresh() {
    const auto model = held();
    AskScreenView next;
    if (model) {
        // The view asks for a meeting's token text through this function, by meeting id, and gets
        // "" while there are no estimates.
        next = askScreenView(*model, sizeClass_, historyOpen_, [this](const std::string& id) {
            return tokens_ ? tokens_->text(id).toStdString() : std::string();
        });
    }
    // Every topic of the model and the store ends up here, many of them of no concern to this
    // screen. The comparison keeps those from making QML read all its properties again.
    if (next == view_) return;
    view_ = std::move(next);
    emit changed();
}

void AskScreenModel::setSizeClass(int sizeClass) {
    // QML passes a plain number, so it is brought into 0 to 4 before the cast: 7 becomes 4 and -1
    // becomes 0. The limits have to follow the enumeration if it grows.
    const auto value = static_cast<Model::SizeClass>(std::clamp(sizeClass, 0, 4));
    if (value == sizeClass_) return;
    sizeClass_ = value;
    emit sizeClassChanged();
    refresh();
}

// The open history is an input to the snapshot, not just a display flag, hence the refresh.
void AskScreenModel::setHistoryOpen(bool open) {
    if (open == historyOpen_) return;
    historyOpen_ = open;
    emit historyOpenChanged();
    refresh();
}

QString AskScreenModel::sizeClassLabel() const {
    return qtText(Model::label(sizeClass_));
}

// The reverse of sizeClassLabel(). A label that belongs to no size class leaves the current one as
// it is.
void AskScreenModel::setSizeClassLabel(const QString& label) {
    for (const Model::SizeClass sizeClass : Model::allSizeClasses) {
        if (qtText(Model::label(sizeClass)) == label) setSizeClass(static_cast<int>(sizeClass));
    }
}

QList<App::Citation> AskScreenModel::lastCites() const {
    QList<App::Citation> cites;
    for (const Model::Citation& cite : view_.lastCites) cites.push_back(App::Citation(cite));
    return cites;
}

QString AskScreenModel::scopeTitle() const {
    return qtText(view_.scopeTitle);
}

QString AskScreenModel::toolbarTitle() const {
    return qtText(view_.toolbarTitle);
}

QString AskScreenModel::content() const {
    switch (view_.content) {
        case AskContent::agent:
            return QStringLiteral("agent");
        case AskContent::empty:
            return QStringLiteral("empty");
        case AskContent::demonstration:
            return QStringLiteral("demonstration");
        case AskContent::conversation:
            return QStringLiteral("conversation");
    }
    return {};
}

QString AskScreenModel::mode() const {
    return qtText(Model::rawValue(view_.mode));
}

QString AskScreenModel::emptyTitle() const {
    return qtText(view_.emptyTitle);
}

QString AskScreenModel::emptySubtitle() const {
    return qtText(view_.emptySubtitle);
}

QList<AskSuggestionFace> AskScreenModel::suggestions() const {
    QList<AskSuggestionFace> list;
    for (const auto& suggestion : view_.suggestions) list.push_back(AskSuggestionFace(suggestion));
    return list;
}

QList<AskHistoryFace> AskScreenModel::historyRows() const {
    QList<AskHistoryFace> list;
    for (const AskHistoryRow& row : view_.historyRows) list.push_back(AskHistoryFace(row));
    return list;
}

QList<AskChipFace> AskScreenModel::chips() const {
    QList<AskChipFace> list;
    for (const AskChip& chip : view_.chips) list.push_back(AskChipFace(chip));
    return list;
}

// Only the first chip can be the acting one. The pointer leads into the snapshot and is invalid
// once refresh() replaces it, so callers use it at once and do not keep it.
const AskChip* AskScreenModel::acting() const {
    if (view_.chips.empty() || view_.chips.front().action == AskChipAction::none) return nullptr;
    return &view_.chips.front();
}

QString AskScreenModel::actionChip() const {
    return acting() ? actionName(acting()->action) : QString();
}

QString AskScreenModel::actionChipText() const {
    return acting() ? qtText(acting()->text) : QString();
}

QString AskScreenModel::actionChipIcon() const {
    return acting() ? qtText(acting()->icon) : QString();
}

QString AskScreenModel::actionChipTone() const {
    return acting() ? toneName(acting()->tone) : QString();
}

// Together with the acting chip this covers the whole row as long as a chip with an action stands
// first. Positions here are not those pressChip() takes: behind an acting chip, the first plain
// chip has index 1 in chips().
QList<AskChipFace> AskScreenModel::plainChips() const {
    QList<AskChipFace> list;
    for (const AskChip& chip : view_.chips) {
        if (chip.action == AskChipAction::none) list.push_back(AskChipFace(chip));
    }
    return list;
}

QString AskScreenModel::placeholder() const {
    return qtText(view_.placeholder);
}

QString AskScreenModel::figure() const {
    return qtText(view_.figure);
}

QString AskScreenModel::scopeValue() const {
    return qtText(view_.scopeValue);
}

QString AskScreenModel::demoQuestion() {
    return qtText(Model::SampleData::askQuestion);
}

QList<AskDemoPointFace> AskScreenModel::demoPoints() {
    QList<AskDemoPointFace> list;
    const auto& points = Model::SampleData::askPoints();
    for (std::size_t at = 0; at < points.size(); ++at) {
        // Each point cites its source line of the sample meeting. The
        // source reads "<meeting> · <time>": the chip's link takes the time
        // alone, as a real line's, or the pointer would find no link on it.
        const QString source = qtText(points[at].source);
        // The last separator is the one that counts, so a meeting title may contain one itself: "A
        // · B · 12:04" gives the label "A · B" and the time "12:04".
        const qsizetype cut = source.lastIndexOf(QStringLiteral(" · "));
        const QVariant label = cut < 0 ? QVariant() : QVariant(source.left(cut));
        // The 3 is the separator's length: a space, the dot and a space. Without a separator the
        // whole source serves as the time and the label stays null.
        const QString time = cut < 0 ? source : source.mid(cut + 3);
        // The line id is made from the point's position, "point0", "point1" and so on, which keeps
        // the citations of different points distinct.
        const QVariantMap cite{{"lineID", QStringLiteral("point%1").arg(at)},
                               {"time", time},
                               {"meetingID", QStringLiteral("loan")},
                               {"label", label}};
        list.push_back({.text = qtText(points[at].text),
                        .source = qtText(points[at].source),
                        .cites = QVariantList{cite}});
    }
    return list;
}

QString AskScreenModel::demoContextMeetings() {
    return QStringLiteral("Loan Origination – Requirement Workshop · UAT Sync – Loan App · ") +
           qtText(askDemoClientCall) +
           QStringLiteral(" (summary only, AI-off meeting excluded from transcript)");
}

bool AskScreenModel::send(const QString& question) {
    const auto model = held();
    // False without a model, otherwise whatever askQuestion() answers, so the caller can tell
    // whether the question was taken.
    return model && askOf(*model).askQuestion(question.toStdString());
}

void AskScreenModel::suggest(int index) {
    const auto model = held();
    if (!model || index < 0 || index >= static_cast<int>(view_.suggestions.size())) return;
    // Copied, not referenced: the calls on the model below may lead to a refresh that replaces the
    // snapshot holding the suggestion.
    const std::string question = view_.suggestions[static_cast<std::size_t>(index)].question;
    const auto scope = askOf(*model).askScope();
    // A folder scope counts only while its workspace still exists; an id left over from a removed
    // one is treated as no workspace.
    const bool inWorkspace = scope && scope->kind == Model::AskScope::Kind::folder &&
                             workspacesOf(*model).folder(scope->id).has_value();
    // In sample mode, before the first turn and outside a workspace, a suggestion only marks the
    // chat as answered and no question is sent. Once a turn exists or a workspace is in scope, the
    // suggestion is asked like typed text.
    if (view_.sampleMode && askOf(*model).askTurns.get().empty() && !inWorkspace) {
        askOf(*model).markAnswered(true);
        return;
    }
    askOf(*model).askQuestion(question);
}

void AskScreenModel::newChat() {
    if (const auto model = held()) askOf(*model).newAskChat();
}

void AskScreenModel::pressHistory(int index) {
    const auto model = held();
    if (!model || index < 0 || index >= static_cast<int>(view_.historyRows.size())) return;
    // The index only serves to look up whether the row reacts. Each pressable row has the same
    // effect.
    if (view_.historyRows[static_cast<std::size_t>(index)].pressable)
        askOf(*model).markAnswered(true);
}

// The index counts in chips(), with the acting chip included. Opening the picker is left to QML,
// which listens for the signal; leaving a workspace is done on the model here.
void AskScreenModel::pressChip(int index) {
    const auto model = held();
    if (!model || index < 0 || index >= static_cast<int>(view_.chips.size())) return;
    switch (view_.chips[static_cast<std::size_t>(index)].action) {
        case AskChipAction::none:
            return;
        case AskChipAction::scopePicker:
            emit scopePickerRequested();
            return;
        case AskChipAction::leaveWorkspace:
            askOf(*model).scopeToWorkspace(std::nullopt);
            return;
    }
}

// Takes the same raw names that mode() returns. An unknown name yields no value and leaves the
// mode unchanged.
void AskScreenModel::chooseMode(const QString& mode) {
    const auto model = held();
    const auto chosen = Model::fromRawValue<Model::AskMode>(mode.toStdString());
    if (model && chosen) askOf(*model).chooseAskMode(*chosen);
}

void AskScreenModel::openDemoCitation() {
    // The id is the one demoPoints() puts into its citations, and AskSourceCards::open() uses it
    // for its sample cards. The three have to stay the same to lead to one meeting.
    if (const auto model = held())
        navigationOf(*model).go(Model::Screen::detail("loan", Model::DetailTab::transcript));
}

}  // namespace OrvoUI::Screens
