/*
 * Turns the model's catch-up turn into values a view can bind to and hands the user's actions back
 * to the model. The getters read the turn from the model at each call, so they follow it without a
 * copy to keep in step. A change of turn goes through turnChanged(), which restarts the
 * word-by-word stream when the turn or its answered state differs; becoming active restarts it
 * too. The stream's count then decides how much of the answer is visible and when it is complete.
 */
#include "OrvoUI/Screens/Live/CatchUpPresenter.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Screens/PresenterValues.h"

#include "OrvoUI/Model/Areas/AppModelNavigationTopic.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Screens/Live/CatchUpRules.h"

#include <utility>

namespace OrvoUI::Screens {

namespace {

using Model::AIServiceError;
using Model::AppModel;
using Model::AppModelService;
using Topic = Model::AppModelTopic;

}  // namespace

CatchUpPresenter::CatchUpPresenter(QObject* parent)
    : App::Presenter(parent), clipboard_(DesignSystem::systemClipboard()) {}

// Delegates to the constructor above, so the clipboard is in place before follow() is given the
// model.
CatchUpPresenter::CatchUpPresenter(const std::shared_ptr<AppModel>& model, QObject* parent)
    : CatchUpPresenter(parent) {
    follow(model);
}

CatchUpPresenter::~CatchUpPresenter() = default;

// Only catchUpTurn can alter the stream's key, so it alone goes to turnChanged(); the others just
// announce that values such as accessAllowed, signedIn or minutes may differ. A getter that reads
// further model state needs its topic here, or its view keeps the old value.
App::Presenter::TopicTable CatchUpPresenter::topics() {
    using L = Model::LiveSession::Topic;
    return {
        on({Model::AppModelAskTopic::catchUpTurn}, &CatchUpPresenter::turnChanged),
        on({Model::AppModelAIAccessTopic::aiEnabled, Model::AppModelNavigationTopic::screen,
            Model::AppModelAskTopic::askAllMeetings, Model::AppModelAskTopic::askFolderID,
            Model::AppModelAskTopic::askMeetingID, Model::AppModelOwnTopic::newMeetingsAIOn},
           &CatchUpPresenter::changed),
        onAny<Model::AccountService>(&CatchUpPresenter::changed),
        on({L::lines, L::aiEnabled, L::state}, &CatchUpPresenter::changed),
    };
}

// Handles a new model as well as none. The old stream goes first, since it runs on the former
// model's executor. Clearing the key makes turnChanged() see a difference even if the new model's
// turn has the same id.
void CatchUpPresenter::following(const std::shared_ptr<AppModel>& model) {
    stream_.reset();
    key_.reset();
    if (model) {
        // Capturing `this` works because the stream is owned here and its destructor drops the
        // callback, even if a run has not ended yet.
        stream_ = std::make_unique<AnswerStream>(environmentOf(*model).executor,
                                                 [this] { emit streamChanged(); });
    }
    // Has to follow the creation of the stream: restartStream() returns without one, and the key
    // would already be stored, so the open answer would not be streamed.
    turnChanged();
    emit streamChanged();
}

void CatchUpPresenter::setActive(bool active) {
    if (active == active_) return;
    // Set before restartStream(), which does nothing while the presenter is inactive.
    active_ = active;
    // Coming back streams the open answer again from its first word.
    if (active_) {
        restartStream();
    } else if (stream_) {
        stream_->stop();
    }
    emit activeChanged();
}

// A run in progress goes on as it started; the new value is read at the next restart.
void CatchUpPresenter::setStill(bool still) {
    if (still == still_) return;
    still_ = still;
    emit stillChanged();
}

void CatchUpPresenter::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

void CatchUpPresenter::turnChanged() {
    const auto current = turn();
    // The key changes twice for one turn: {3, false} when turn 3 is asked and {3, true} once its
    // answer is there, which starts the stream. An error alone leaves the key as it is, so only
    // the signals below go out.
    const AnswerStreamKey key{current ? std::optional(current->id) : std::nullopt,
                              current && current->answer.has_value()};
    if (key != key_) {
        key_ = key;
        restartStream();
    }
    emit changed();
    // The visible words are the current answer's, whether or not the count moved.
    emit streamChanged();
}

// Without an answer the stream gets no word count, which stops the current run and leaves the
// count alone. A restart skipped while inactive is made up for by setActive().
void CatchUpPresenter::restartStream() {
    if (!stream_ || !active_) return;
    const auto shown = answer();
    stream_->restart(shown ? std::optional(answerWordCount(shown->text)) : std::nullopt, still_);
}

// Returned by value, so a caller can go on using its turn even if the model's changes meanwhile.
std::optional<Model::AskTurn> CatchUpPresenter::turn() const {
    const auto model = held();
    if (!model) return std::nullopt;
    return askOf(*model).catchUpTurn.get();
}

std::optional<Model::Answer> CatchUpPresenter::answer() const {
    const auto current = turn();
    return current ? current->answer : std::nullopt;
}

bool CatchUpPresenter::hasTurn() const {
    return turn().has_value();
}

int CatchUpPresenter::turnID() const {
    const auto current = turn();
    // Turns are counted from 1 within a run of the app.
    return current ? static_cast<int>(current->id) : -1;
}

QString CatchUpPresenter::state() const {
    const auto current = turn();
    if (!current) return {};
    // An answer wins over an error stored beside it.
    if (current->answer) return QStringLiteral("answered");
    // A turn with neither an answer nor an error is still waiting.
    if (!current->error) return QStringLiteral("asking");
    return QStringLiteral("failed");
}

QString CatchUpPresenter::question() const {
    const auto current = turn();
    if (!current) return {};
    // The answer carries its own question, which takes precedence over the turn's once there is
    // one.
    return qtText(current->answer ? current->answer->question : current->question);
}

QString CatchUpPresenter::answerText() const {
    const auto shown = answer();
    return shown ? qtText(shown->text) : QString();
}

bool CatchUpPresenter::notInTranscript() const {
    const auto shown = answer();
    return shown && shown->notInTranscript;
}

QList<App::Citation> CatchUpPresenter::cites() const {
    QList<App::Citation> list;
    if (const auto shown = answer()) {
        for (const Model::Citation& cite : shown->cites) list.push_back(App::Citation(cite));
    }
    return list;
}

// Returns a key for the view, not a text to show. The order is the precedence: citations win over
// both flags, and notInTranscript wins over fromNotes.
QString CatchUpPresenter::sourceNote() const {
    const auto shown = answer();
    if (!shown) return {};
    if (!shown->cites.empty()) return QStringLiteral("sources");
    if (shown->notInTranscript) return QStringLiteral("notInTranscript");
    if (shown->fromNotes) return QStringLiteral("fromNotes");
    return {};
}

int CatchUpPresenter::minutes() const {
    const auto model = held();
    return model ? static_cast<int>(minutesOfTranscript(liveOf(*model).lines())) : 0;
}

QString CatchUpPresenter::thinkingText() const {
    return tr("Thinking with %1 min of transcript…").arg(minutes());
}

// Does not look at the answer, unlike state(): a turn holding both reads "answered" there and
// still gives its error case here.
QString CatchUpPresenter::errorCase() const {
    const auto current = turn();
    if (!current || !current->error) return {};
    return aiErrorCaseName(current->error->errorCase());
}

QString CatchUpPresenter::errorMessage() const {
    const auto current = turn();
    return current && current->error ? qtText(current->error->message()) : QString();
}

bool CatchUpPresenter::accessAllowed() const {
    const auto model = held();
    if (!model) return false;
    const Model::AIAccessTarget target = aiAccessOf(*model).currentAITarget();
    // A scope has no flag of its own: its meetings' flags decide.
    if (const auto* scope = std::get_if<Model::AIAccessTarget::Scope>(&target.kind))
        return aiAccessOf(*model).isAIAllowed(scope->scope);
    return aiAccessOf(*model).aiEnabled(target);
}

bool CatchUpPresenter::signedIn() const {
    const auto model = held();
    return model && accountOf(*model).isSignedIn();
}

bool CatchUpPresenter::signingIn() const {
    const auto model = held();
    return model && accountOf(*model).state().kind == Model::AccountState::Kind::signingIn;
}

bool CatchUpPresenter::sampleMode() const {
    const auto model = held();
    return model && storeOf(*model).isSampleStore();
}

// Without a stream the value is the one a new AnswerStream starts with, so both cases look the
// same to the view.
qint64 CatchUpPresenter::streamed() const {
    return stream_ ? stream_->streamed() : wholeAnswer;
}

QString CatchUpPresenter::visibleText() const {
    const auto shown = answer();
    return shown ? qtText(streamedAnswerText(shown->text, streamed())) : QString();
}

// For an answer of 12 words this is false at 11 and true at 12. One counted as 0 words is complete
// at a count of 0. Without an answer it is false.
bool CatchUpPresenter::complete() const {
    const auto shown = answer();
    return shown && streamed() >= answerWordCount(shown->text);
}

// Both measures have to suffice: a wide but short panel hides the prompts just as a narrow one
// does.
bool CatchUpPresenter::showsPrompts(double width, double height) {
    return Model::sizeClass(width) != Model::SizeClass::xs &&
           Model::heightClass(height) != Model::HeightClass::short_;
}

// False means the question was not taken: the text failed the check, there is no model, or
// askLive() refused it. The caller can then keep what was typed.
bool CatchUpPresenter::send(const QString& question) {
    const std::string text = question.toStdString();
    if (!isSendableQuestion(text)) return false;
    const auto model = held();
    // The model trims again, line breaks too.
    return model && askOf(*model).askLive(text);
}

void CatchUpPresenter::askPrompt(App::AppEnums::CatchUpPrompt prompt) {
    if (const auto model = held())
        askOf(*model).askCatchUp(App::convertEnum<Model::CatchUpPrompt>(prompt));
}

void CatchUpPresenter::retry() {
    const auto model = held();
    const auto current = turn();
    // Hands over the whole turn as read just now, so the model gets everything stored with it and
    // not only its id.
    if (model && current) askOf(*model).retry(*current);
}

void CatchUpPresenter::dismiss() {
    if (const auto model = held()) askOf(*model).dismissCatchUp();
}

// Copies the full answer, also while the stream has revealed only part of it.
void CatchUpPresenter::copyAnswer() {
    const auto shown = answer();
    if (shown && clipboard_) clipboard_->setPlainText(qtText(shown->text));
}

// Searches the current answer's citations for the line id. An id from an answer since replaced
// finds nothing and is ignored; if several citations share a line, the first is opened.
void CatchUpPresenter::openCitation(const QString& lineID) {
    const auto model = held();
    const auto shown = answer();
    if (!model || !shown) return;
    for (const Model::Citation& cite : shown->cites) {
        if (qtText(cite.lineID) == lineID) {
            playbackOf(*model).openCitation(cite, true);
            return;
        }
    }
}

void CatchUpPresenter::signIn() {
    const auto model = held();
    // A second click while signing in is ignored, so it starts no further attempt.
    if (!model || signingIn()) return;
    serviceOf(*model).signIn(AppModelService::AnalyticsEvent::SignInTrigger::aiPrompt);
}

void CatchUpPresenter::reviewAccess() {
    const auto model = held();
    // A request is made only while access is missing, so a click that arrives after it was granted
    // changes nothing.
    if (!model || accessAllowed()) return;
    aiAccessOf(*model).requestAIChange(std::nullopt, "");
}

// The turn list, the prompts and the suggestion actions go through the bridge's ask object, not
// through held(). Without a bridge the view gets a null model, an empty list, or no effect.
App::AskTurnListModel* CatchUpPresenter::liveTurn() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->ask()->liveTurn() : nullptr;
}

QList<App::CatchUpChip> CatchUpPresenter::prompts() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->ask()->catchUpPrompts() : QList<App::CatchUpChip>{};
}

void CatchUpPresenter::confirmSuggestion(qint64 turnID, const QVariant& text) {
    if (App::AppBridge* bridge = Presenter::bridge())
        bridge->ask()->confirmSuggestion(turnID, text);
}

void CatchUpPresenter::dismissSuggestion(qint64 turnID) {
    if (App::AppBridge* bridge = Presenter::bridge()) bridge->ask()->dismissSuggestion(turnID);
}

}  // namespace OrvoUI::Screens
