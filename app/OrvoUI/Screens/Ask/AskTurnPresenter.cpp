/*
 * Turns one question-and-answer turn, known by its id, into the strings, flags and citation list
 * that views bind to, and passes the user's actions on to the model. No copy of the turn is kept:
 * getters look it up afresh through turn(), and the one signal changed() tells bindings to read
 * them again. That signal is raised by the topics the presenter listens to, by a newly followed
 * model and by a new id. Retry, stop, copy, citations and access requests repeat the lookup before
 * acting, while sign-in needs just the model and the two suggestion actions go through the bridge
 * with the id they are given.
 */
#include "OrvoUI/Screens/Ask/AskTurnPresenter.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Screens/PresenterValues.h"

#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/RawValues.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Screens {

namespace {

using Model::AIServiceError;
using Model::AppModel;
using Model::AppModelService;
using Model::AskTurn;
using Topic = Model::AppModelTopic;

// fromStdString reads the bytes as UTF-8, so the model's strings must hold that encoding.
QString turnText(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

AskTurnPresenter::AskTurnPresenter(QObject* parent)
    : App::Presenter(parent), clipboard_(DesignSystem::systemClipboard()) {}

// The id is in place before follow(), so that a changed() raised by following() is already
// answered for this turn and not for the default id of -1.
AskTurnPresenter::AskTurnPresenter(const std::shared_ptr<AppModel>& model, qint64 turnID,
                                   QObject* parent)
    : AskTurnPresenter(parent) {
    turnID_ = turnID;
    follow(model);
}

// Two signals are needed: turnIDChanged covers the id property itself, changed() the properties
// that are read through the id. Setting the same id again emits nothing.
void AskTurnPresenter::setTurnID(int turnID) {
    if (turnID == turnID_) return;
    turnID_ = turnID;
    emit turnIDChanged();
    emit changed();
}

void AskTurnPresenter::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

// Lists more than the turns, because accessAllowed() also depends on AI settings and meetings, and
// signingIn() on the account. A getter that comes to read another part of the model needs its
// topic here, or its bindings go stale.
App::Presenter::TopicTable AskTurnPresenter::topics() {
    return {
        on({Model::AppModelAskTopic::askTurns, Model::AppModelAskTopic::chatTurns,
            Model::AppModelAIAccessTopic::aiEnabled, Model::AppModelOwnTopic::newMeetingsAIOn},
           &AskTurnPresenter::changed),
        // AI access of a meeting is the store's.
        onAny<Model::MeetingStore>(&AskTurnPresenter::changed),
        onAny<Model::AccountService>(&AskTurnPresenter::changed),
    };
}

void AskTurnPresenter::following(const std::shared_ptr<AppModel>&) {
    emit changed();
}

// Returns a copy, so a caller can go on using the turn even if the call it makes changes the list
// the turn came from. Each lookup is a linear search, and each getter makes its own.
std::optional<AskTurn> AskTurnPresenter::turn() const {
    const auto model = held();
    if (!model) return std::nullopt;
    const auto sameID = [id = turnID_](const AskTurn& t) { return t.id == id; };
    const auto& asked = askOf(*model).askTurns.get();
    // The Ask screen's list is searched first, so its turn would win if a chat held the same id.
    if (const auto found = std::find_if(asked.begin(), asked.end(), sameID); found != asked.end())
        return *found;
    for (const auto& chat : askOf(*model).chatTurns.get()) {
        const auto& turns = chat.second;
        if (const auto found = std::find_if(turns.begin(), turns.end(), sameID);
            found != turns.end())
            return *found;
    }
    return std::nullopt;
}

// The answer is tested before the error. A turn with both reads as "answered", while errorCase()
// and errorMessage() still give its error, so a view can show the two together.
QString AskTurnPresenter::state() const {
    const auto current = turn();
    if (!current) return {};
    if (current->answer) return QStringLiteral("answered");
    return current->error ? QStringLiteral("failed") : QStringLiteral("answering");
}

QString AskTurnPresenter::question() const {
    const auto current = turn();
    return current ? turnText(current->question) : QString();
}

QString AskTurnPresenter::answerText() const {
    const auto current = turn();
    return current && current->answer ? turnText(current->answer->text) : QString();
}

bool AskTurnPresenter::notInTranscript() const {
    const auto current = turn();
    return current && current->answer && current->answer->notInTranscript;
}

bool AskTurnPresenter::fromNotes() const {
    const auto current = turn();
    return current && current->answer && current->answer->fromNotes;
}

// Positions in this list are the indexes openCitation() takes, so nothing may be filtered or
// sorted here without changing that method too.
QList<App::Citation> AskTurnPresenter::cites() const {
    QList<App::Citation> cites;
    const auto current = turn();
    if (!current || !current->answer) return cites;
    for (const Model::Citation& cite : current->answer->cites) cites.push_back(App::Citation(cite));
    return cites;
}

QString AskTurnPresenter::suggestion() const {
    const auto current = turn();
    return current && current->answer && current->answer->suggestion
               ? turnText(*current->answer->suggestion)
               : QString();
}

// Depends on the answer alone, not on there being a suggestion: an answer without one still gives
// a state here while suggestion() is empty.
QString AskTurnPresenter::suggestionState() const {
    const auto current = turn();
    if (!current || !current->answer) return {};
    return QString::fromUtf8(Model::rawValue(current->answer->suggestionState));
}

QString AskTurnPresenter::errorCase() const {
    const auto current = turn();
    if (!current || !current->error) return {};
    return aiErrorCaseName(current->error->errorCase());
}

QString AskTurnPresenter::errorMessage() const {
    const auto current = turn();
    return current && current->error ? turnText(current->error->message()) : QString();
}

// False also when the model or the turn is missing, so false by itself does not mean that AI was
// turned off.
bool AskTurnPresenter::accessAllowed() const {
    const auto model = held();
    const auto current = turn();
    return model && current && aiAccessOf(*model).isAIAllowed(current->scope);
}

// About the account and not the turn, so it can be true while the presenter holds no turn.
bool AskTurnPresenter::signingIn() const {
    const auto model = held();
    return model && accountOf(*model).state().kind == Model::AccountState::Kind::signingIn;
}

// The turn passed on is the copy from turn(), which stays valid while the model alters its own
// lists.
void AskTurnPresenter::retry() {
    const auto model = held();
    if (const auto current = turn(); model && current) askOf(*model).retry(*current);
}

void AskTurnPresenter::stop() {
    const auto model = held();
    if (const auto current = turn(); model && current) askOf(*model).stopAnswering(*current);
}

// The clipboard is tested as well, since setClipboard() accepts a null one; copying then does
// nothing.
void AskTurnPresenter::copyAnswer() {
    const auto current = turn();
    if (current && current->answer && clipboard_)
        clipboard_->setPlainText(turnText(current->answer->text));
}

void AskTurnPresenter::openCitation(int index, bool inspectorVisible) {
    const auto model = held();
    const auto current = turn();
    // The bounds are checked before the cast below, where a negative index would become a huge
    // unsigned one. With three citations, 0 to 2 go on, while -1 and 3 return here.
    if (!model || !current || !current->answer || index < 0 ||
        index >= static_cast<int>(current->answer->cites.size()))
        return;
    playbackOf(*model).openCitation(current->answer->cites[static_cast<std::size_t>(index)],
                                    inspectorVisible);
}

// A second press while a sign-in is under way is dropped. The trigger passed along marks the
// sign-in as started from an AI prompt.
void AskTurnPresenter::signIn() {
    const auto model = held();
    if (!model || signingIn()) return;
    serviceOf(*model).signIn(AppModelService::AnalyticsEvent::SignInTrigger::aiPrompt);
}

void AskTurnPresenter::reviewAccess() {
    const auto model = held();
    const auto current = turn();
    if (!model || !current || aiAccessOf(*model).isAIAllowed(current->scope)) return;
    Model::AIAccessTarget target;
    // A meeting is asked for by its id alone; other kinds of scope are handed over whole.
    if (current->scope.kind == Model::AskScope::Kind::meeting) {
        target.kind = Model::AIAccessTarget::Meeting{current->scope.id};
    } else {
        target.kind = Model::AIAccessTarget::Scope{current->scope};
    }
    aiAccessOf(*model).requestAIChange(target, "");
}

// Uses the id passed in, not turnID_, and asks the bridge rather than held(). Without a bridge
// nothing happens, even if a model is followed.
void AskTurnPresenter::confirmSuggestion(qint64 turnID, const QVariant& text) {
    if (App::AppBridge* bridge = Presenter::bridge())
        bridge->ask()->confirmSuggestion(turnID, text);
}

void AskTurnPresenter::dismissSuggestion(qint64 turnID) {
    if (App::AppBridge* bridge = Presenter::bridge()) bridge->ask()->dismissSuggestion(turnID);
}

}  // namespace OrvoUI::Screens
