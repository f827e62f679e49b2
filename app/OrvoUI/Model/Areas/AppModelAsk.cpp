// Questions: the Ask screen's conversation, each meeting's chat and the live
// question, their answer tasks, retries and stops, and the agent's citation
// references.

#include "OrvoUI/Model/Areas/AppModelAsk.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"

#include "OrvoUI/Model/PostedResume.h"
#include "OrvoUI/Model/Services/AskService.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include "Text/Text.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace OrvoUI::Model {

namespace {

// The reason given to requireAI for a typed question, whichever of askQuestion, askAboutMeeting
// and askLive takes it. All three return false when access is refused and have added no turn by
// then.
constexpr std::string_view askReason =
    "Your question stays in the composer. Send it after enabling AI.";
constexpr std::string_view catchUpReason =
    "Enable AI, then ask your question when you\u2019re ready.";

// A line's time as a citation chip shows it: without hours in the first hour.
std::string citationTime(const TranscriptLine& line) {
    // A line at 3599 seconds still shows its short time; from 3600 on it shows the stored time in
    // full.
    return line.seconds() < 3600 ? line.shortTime() : line.time;
}

// Changes at most one turn, and does nothing when the id is gone. One is enough, since makeTurn
// never gives two turns the same id.
void changeFirst(std::vector<AskTurn>& turns, std::int64_t id,
                 const std::function<void(AskTurn&)>& change) {
    const auto found =
        std::find_if(turns.begin(), turns.end(), [id](const AskTurn& t) { return t.id == id; });
    if (found != turns.end()) change(*found);
}

// What a request came back with: an answer, or what it threw.
struct AskOutcome {
    // Exactly one of the two is set once outcomeOf returns, so a missing answer means that failure
    // holds an exception.
    std::optional<Answer> answer;
    std::exception_ptr failure;
};

// Turns a throw into a value, so that the answer tasks handle success and failure after one
// co_await and still reach the steps that follow it.
QCoro::Task<AskOutcome> outcomeOf(QCoro::Task<Answer> call) {
    AskOutcome outcome;
    try {
        outcome.answer = co_await std::move(call);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Asked before a field's modify, so that an answer to a turn that was removed meanwhile changes
// and announces nothing.
bool holdsTurn(const std::vector<AskTurn>& turns, std::int64_t id) {
    return std::any_of(turns.begin(), turns.end(), [id](const AskTurn& t) { return t.id == id; });
}

}  // namespace

struct AppModelAsk::Turns {
    // Removes the turns with the id that `drop` picks; announces only a removal.
    template <class Field, class Drop>
    static void remove(Field& field, std::int64_t id, Drop drop) {
        // Both must hold: retry passes a drop that accepts whatever has the id, while
        // stopAnswering passes one that spares a turn already answered.
        const auto picked = [&](const AskTurn& t) { return t.id == id && drop(t); };
        const auto& turns = field.get();
        if (std::none_of(turns.begin(), turns.end(), picked)) return;
        field.modify([&](std::vector<AskTurn>& list) { std::erase_if(list, picked); });
    }
};

AppModelAsk::AppModelAsk(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                         AppModelWorkspaces& workspaces, AppModelAIAccess& aiAccess)
    : AppModelArea(model),
      toasts_(toasts),
      navigation_(navigation),
      workspaces_(workspaces),
      aiAccess_(aiAccess) {}

// The hooks object is captured by reference, so it must outlive these fields. Its callback is
// looked up at each change, not when the hook is installed.
void AppModelAsk::installHooks(const AppModelHooks& hooks) {
    // Set after every assignment, equal or not.
    askFolderID.setHook([this](const std::optional<std::string>&) {
        // A folder and all meetings exclude each other. Choosing a folder sets askAllMeetings to
        // false, whose own hook then sees false and does nothing, so the two hooks cannot call
        // each other endlessly.
        if (askFolderID.get()) askAllMeetings.set(false);
    });
    askAllMeetings.setHook([this](bool) {
        // The same rule the other way: turning this on clears the folder, and the folder's hook
        // stops there because it finds none. Turning it off leaves the folder as it is.
        if (askAllMeetings.get()) askFolderID.set(std::nullopt);
    });
    // Stored with the translation preferences, through their one callback.
    for (Observed<AppModelAsk, bool>* stored : {&agentEnabled, &suggestAnswers}) {
        // The hook also runs when an equal value is assigned, so the old value is compared first
        // and the preferences are told only of a real change.
        stored->setHook([&hooks, stored](bool old) {
            if (old != stored->get() && hooks.onTranslationPreferencesChange)
                hooks.onTranslationPreferencesChange();
        });
    }
}

// The chosen meeting counts only while the store still has it. Otherwise the first meeting of the
// library stands in, and an empty library gives none.
std::optional<std::string> AppModelAsk::askScopeMeetingID() const {
    assertMainThread();
    if (const auto& chosen = askMeetingID.get(); chosen && store().meeting(*chosen)) return chosen;
    // The shared list: this runs for every screen's AI status, and a copy
    // of the whole library for its first id cost more than a frame.
    const auto meetings = store().sharedMeetings();
    if (meetings->empty()) return std::nullopt;
    return meetings->front().id;
}

// The order decides: a folder first, then all meetings, then a single meeting. A chosen folder
// that the workspaces no longer know is passed over rather than refused, so the later choices
// still apply.
std::optional<AskScope> AppModelAsk::askScope() const {
    assertMainThread();
    if (const auto& folderID = askFolderID.get(); folderID && workspaces_.folder(folderID))
        return AskScope::folder(*folderID);
    if (askAllMeetings.get()) {
        // With no meetings there is nothing to ask across, so there is no scope and askQuestion
        // returns false before it asks for AI access.
        if (store().sharedMeetings()->empty()) return std::nullopt;
        return AskScope::allMeetings();
    }
    if (auto meetingID = askScopeMeetingID()) return AskScope::meeting(std::move(*meetingID));
    return std::nullopt;
}

// One counter serves the Ask screen, the meeting chats and the live question. That lets
// answerTasks_ be keyed by id alone, and lets retry tell by id which list holds a turn.
AskTurn AppModelAsk::makeTurn(std::string question, AskScope scope) {
    return AskTurn{nextTurnID_++, std::move(question), std::move(scope)};
}

// Text, scope and AI access are checked in that order before anything changes, so false means that
// no turn was added and nothing will be sent. A given scope wins over the one chosen on the
// screen.
bool AppModelAsk::askQuestion(const std::string& question, const std::optional<AskScope>& given) {
    assertMainThread();
    std::string text(platform::text::trimmedWhiteSpace(question));
    if (text.empty()) return false;
    const std::optional<AskScope> scope = given ? given : askScope();
    if (!scope) return false;
    if (!aiAccess_.requireAI(*scope, std::string(askReason))) return false;
    // Set as soon as a question is accepted, before its answer arrives; newAskChat sets it back.
    askHasAnswer.set(true);
    const AskTurn turn = makeTurn(std::move(text), *scope);
    askTurns.modify([&](std::vector<AskTurn>& turns) { turns.push_back(turn); });
    // The change is applied through the model the task hands in, not through a captured `this`,
    // because the task may outlive the area.
    run(turn, [](AppModel& m, std::int64_t id, const TurnChange& change) {
        if (!holdsTurn(askOf(m).askTurns.get(), id)) return;
        askOf(m).askTurns.modify([&](std::vector<AskTurn>& turns) {
            changeFirst(turns, id, [&](AskTurn& t) {
                change(t);
                // Only answers across meetings get labels here. The test for an answer is needed
                // because this also runs when the change only sets an error.
                if (t.scope.isAcrossMeetings() && t.answer) askOf(m).labelCitations(*t.answer);
            });
        });
    });
    return true;
}

bool AppModelAsk::askAboutMeeting(const std::string& meetingID, const std::string& question) {
    assertMainThread();
    std::string text(platform::text::trimmedWhiteSpace(question));
    if (text.empty()) return false;
    if (!aiAccess_.requireAI(AskScope::meeting(meetingID), std::string(askReason))) return false;
    const AskTurn turn = makeTurn(std::move(text), AskScope::meeting(meetingID));
    // Indexing creates the meeting's list at its first question.
    chatTurns.modify([&](auto& chats) { chats[meetingID].push_back(turn); });
    // The id is captured by copy, since the caller's string may be gone when the answer arrives.
    // The chat is looked up with find, so that a late answer does not create an empty one.
    run(turn, [meetingID](AppModel& m, std::int64_t id, const TurnChange& change) {
        const auto& chats = askOf(m).chatTurns.get();
        const auto chat = chats.find(meetingID);
        if (chat == chats.end() || !holdsTurn(chat->second, id)) return;
        askOf(m).chatTurns.modify([&](auto& lists) { changeFirst(lists[meetingID], id, change); });
    });
    return true;
}

void AppModelAsk::labelCitations(Answer& answer) const {
    for (Citation& cite : answer.cites) {
        // A label that came with the answer is kept. A citation whose meeting the store does not
        // find stays without one.
        if (cite.label) continue;
        if (const auto meeting = store().meeting(cite.meetingID)) cite.label = meeting->short_;
    }
}

// Both conditions are needed: a snapshot that differs from the one taken at asking refuses the
// answer even if AI is allowed at this moment.
bool AppModelAsk::answerStillAllowed(const AskScope& scope,
                                     const std::map<std::string, std::int64_t>& snapshot) const {
    return aiAccess_.aiPermissionSnapshot(scope) == snapshot && aiAccess_.isAIAllowed(scope);
}

void AppModelAsk::run(const AskTurn& turn, TurnApply apply) {
    const double started = environment().executor.now();
    auto snapshot = aiAccess_.aiPermissionSnapshot(turn.scope);
    std::stop_source stop;
    // Registered before the task is spawned, so that stopAnswering can stop the question from the
    // start. The copy shares its stop state with the token the task gets.
    answerTasks_[turn.id] = stop;
    OrvoRuntime::spawn(answerTask(environment().executor, weakOf(model_), turn, std::move(apply),
                                  std::move(snapshot), started, stop.get_token()),
                       "ask answer");
}

// Takes its data by value, as it runs on after the caller has returned. The model is held weakly
// and locked only between waits, so a pending request does not keep it alive. Permission is
// checked twice, before sending and before showing the answer.
QCoro::Task<void> AppModelAsk::answerTask(OrvoRuntime::MainExecutor& executor,
                                          std::weak_ptr<AppModel> model, AskTurn turn,
                                          TurnApply apply,
                                          std::map<std::string, std::int64_t> snapshot,
                                          double started, std::stop_token stop) {
    // The operation that asked returns before anything is checked or sent.
    co_await PostedResume{executor};
    // Kept as a shared pointer of its own, so that the service outlives the request even if the
    // model goes away while it runs.
    std::shared_ptr<AskService> service;
    if (const auto self = model.lock()) {
        // Stopped before it began: nothing is sent, and stopAnswering has already removed the turn
        // and its task entry.
        if (stop.stop_requested()) co_return;
        if (!askOf(*self).answerStillAllowed(turn.scope, snapshot)) {
            apply(*self, turn.id, [](AskTurn& t) { t.error = AIServiceError::aiOff(); });
            askOf(*self).answerTasks_.erase(turn.id);
            co_return;
        }
        service = self->askService_;
    } else {
        co_return;
    }

    // The stop reaches the request too: a stopped question sends nothing
    // more and is not kept as a turn of the conversation. Named, not a
    // temporary of the awaiting expression, which g++ 12 destroys twice.
    auto call = outcomeOf(service->answerQuestion(turn.question, turn.scope, stop));
    const AskOutcome outcome = co_await std::move(call);
    const std::optional<Answer>& answer = outcome.answer;

    const auto self = model.lock();
    if (!self) co_return;
    if (answer) {
        // Permission may have changed while the request ran. The answer is then dropped, the turn
        // shows that AI is off, and no ask is tracked.
        if (askOf(*self).answerStillAllowed(turn.scope, snapshot)) {
            apply(*self, turn.id, [&answer](AskTurn& t) {
                t.answer = *answer;
                t.error.reset();
            });
            analyticsOf(*self).trackAsk(turn.scope, started, *answer);
        } else {
            apply(*self, turn.id, [](AskTurn& t) { t.error = AIServiceError::aiOff(); });
        }
    } else if (!stop.stop_requested()) {
        // Reached only when nobody stopped the question, so a failure after a stop is neither
        // shown nor tracked.
        const AIServiceError error = AIServiceError::from(outcome.failure);
        apply(*self, turn.id, [&error](AskTurn& t) { t.error = error; });
        analyticsOf(*self).trackAsk(turn.scope, started, error);
    }
    // Does nothing if stopAnswering has already taken the entry out. Ids are not reused, so this
    // cannot drop another question's entry.
    askOf(*self).answerTasks_.erase(turn.id);
}

bool AppModelAsk::askLive(const std::string& question) {
    assertMainThread();
    std::string text(platform::text::trimmedWhiteSpace(question));
    if (text.empty()) return false;
    if (!aiAccess_.requireAI(AskScope::live(), std::string(askReason))) return false;
    // A typed question needs some prompt set, because retry ignores a live turn while catchUp is
    // empty.
    catchUp.set(CatchUpPrompt::miss);
    const AskTurn turn = makeTurn(std::move(text), AskScope::live());
    // There is one live turn at a time: a new question replaces the one before, answered or not.
    catchUpTurn.set(turn);
    startLiveAnswer(turn, std::nullopt);
    return true;
}

void AppModelAsk::askCatchUp(CatchUpPrompt prompt) {
    assertMainThread();
    if (!aiAccess_.requireAI(AskScope::live(), std::string(catchUpReason))) return;
    catchUp.set(prompt);
    const AskTurn turn = makeTurn(std::string(questionText(prompt)), AskScope::live());
    catchUpTurn.set(turn);
    startLiveAnswer(turn, prompt);
}

// Unlike run, this registers no stop source. A live turn is let go by replacing or clearing
// catchUpTurn, after which its answer finds no place.
void AppModelAsk::startLiveAnswer(const AskTurn& turn, std::optional<CatchUpPrompt> prompt) {
    OrvoRuntime::spawn(liveAnswerTask(environment().executor, weakOf(model_), turn, prompt,
                                      aiAccess_.aiPermissionSnapshot(AskScope::live()),
                                      environment().executor.now()),
                       "live answer");
}

QCoro::Task<void> AppModelAsk::liveAnswerTask(OrvoRuntime::MainExecutor& executor,
                                              std::weak_ptr<AppModel> model, AskTurn turn,
                                              std::optional<CatchUpPrompt> prompt,
                                              std::map<std::string, std::int64_t> snapshot,
                                              double started) {
    // Only while catchUpTurn still holds this turn.
    const auto changeLive = [id = turn.id](AppModel& m, const TurnChange& change) {
        // If turn 7 is pending and turn 8 replaces it, the answer to 7 finds id 8 here and changes
        // nothing.
        if (!askOf(m).catchUpTurn.get() || askOf(m).catchUpTurn.get()->id != id) return;
        askOf(m).catchUpTurn.modify([&](std::optional<AskTurn>& live) { change(*live); });
    };
    // Like answerStillAllowed, but the second condition is the live session's own AI switch. It
    // runs before sending and again when the answer arrives.
    const auto allowed = [&snapshot](const AppModel& m) {
        return aiAccessOf(m).aiPermissionSnapshot(AskScope::live()) == snapshot &&
               liveOf(m).aiEnabled();
    };
    const auto aiOff = [](AskTurn& t) { t.error = AIServiceError::aiOff(); };

    co_await PostedResume{executor};
    std::shared_ptr<AskService> service;
    if (const auto self = model.lock()) {
        // Not sent: the turn says why rather than staying pending.
        if (!allowed(*self)) {
            changeLive(*self, aiOff);
            co_return;
        }
        service = self->askService_;
    } else {
        co_return;
    }

    // A chip sends its prompt as a value, a typed question sends its text; both go to the live
    // scope.
    auto call = outcomeOf(prompt ? service->answer(*prompt, AskScope::live())
                                 : service->answerQuestion(turn.question, AskScope::live()));
    const AskOutcome outcome = co_await std::move(call);
    const std::optional<Answer>& answer = outcome.answer;

    const auto self = model.lock();
    if (!self) co_return;
    if (answer) {
        if (allowed(*self)) {
            changeLive(*self, [&answer](AskTurn& t) {
                t.answer = *answer;
                t.error.reset();
            });
            analyticsOf(*self).trackAsk(AskScope::live(), started, *answer);
        } else {
            changeLive(*self, aiOff);
        }
        co_return;
    }
    const AIServiceError error = AIServiceError::from(outcome.failure);
    changeLive(*self, [&error](AskTurn& t) { t.error = error; });
    analyticsOf(*self).trackAsk(AskScope::live(), started, error);
}

std::vector<PromptLabel> AppModelAsk::catchUpPrompts() const {
    assertMainThread();
    std::vector<PromptLabel> prompts(promptLabels.begin(), promptLabels.end());
    // The person prompt names a participant of the sample library.
    if (!store().isSampleStore()) {
        std::erase_if(prompts,
                      [](const PromptLabel& p) { return p.prompt == CatchUpPrompt::person; });
    }
    return prompts;
}

// Clearing the turn makes a late answer find nothing to change, and clearing the prompt makes
// retry do nothing for it.
void AppModelAsk::dismissCatchUp() {
    assertMainThread();
    catchUp.set(std::nullopt);
    catchUpTurn.set(std::nullopt);
}

// Asks the same question again as a new turn with a new id, placed at the end of its list; the old
// turn goes only once the new one is accepted.
void AppModelAsk::retry(const AskTurn& turn) {
    assertMainThread();
    const auto any = [](const AskTurn&) { return true; };
    switch (turn.scope.kind) {
        case AskScope::Kind::live:
            if (!catchUp.get()) return;
            // A chip's turn asks its prompt; a typed question asks its text.
            if (turn.question == questionText(*catchUp.get())) {
                askCatchUp(*catchUp.get());
            } else {
                askLive(turn.question);
            }
            return;
        case AskScope::Kind::folder:
        case AskScope::Kind::allMeetings:
            // Asked first, so that a refused question keeps the old turn.
            if (askQuestion(turn.question, turn.scope)) Turns::remove(askTurns, turn.id, any);
            return;
        case AskScope::Kind::meeting: {
            // A meeting's question may come from the Ask screen or from that meeting's chat, and
            // both have the same scope. Where the id is found decides which list gets the new
            // turn.
            if (holdsTurn(askTurns.get(), turn.id)) {
                if (askQuestion(turn.question, turn.scope)) Turns::remove(askTurns, turn.id, any);
                return;
            }
            if (!askAboutMeeting(turn.scope.id, turn.question)) return;
            const auto& chats = chatTurns.get();
            const auto chat = chats.find(turn.scope.id);
            if (chat == chats.end() || !holdsTurn(chat->second, turn.id)) return;
            chatTurns.modify([&](auto& lists) {
                std::erase_if(lists[turn.scope.id],
                              [&](const AskTurn& t) { return t.id == turn.id; });
            });
            return;
        }
    }
}

void AppModelAsk::stopAnswering(const AskTurn& turn) {
    assertMainThread();
    // A question that has finished has no entry, so then only the removal below is tried.
    if (const auto task = answerTasks_.find(turn.id); task != answerTasks_.end()) {
        task->second.request_stop();
        answerTasks_.erase(task);
    }
    const auto unanswered = [id = turn.id](const AskTurn& t) { return t.id == id && !t.answer; };
    // A turn that already has its answer stays, so a stop that comes too late loses nothing.
    Turns::remove(askTurns, turn.id, [](const AskTurn& t) { return !t.answer; });
    const auto& chats = chatTurns.get();
    // Looked for first, so that the chats announce a change only when a turn will go.
    const bool inChat = std::any_of(chats.begin(), chats.end(), [&](const auto& chat) {
        return std::any_of(chat.second.begin(), chat.second.end(), unanswered);
    });
    if (!inChat) return;
    chatTurns.modify([&](auto& lists) {
        // Every chat is searched by id instead of trusting the turn's scope. A chat left empty
        // keeps its entry.
        for (auto& [meetingID, turns] : lists) std::erase_if(turns, unanswered);
    });
}

void AppModelAsk::newAskChat() {
    assertMainThread();
    // What the screen no longer shows is not sent either: the service
    // forgets the conversations of the turns it let go and of the scope the
    // next question goes to. Answers still under way find no turn here.
    std::vector<AskScope> scopes;
    // Collected before askTurns is cleared below, as the scopes are known only from its turns.
    for (const AskTurn& turn : askTurns.get()) scopes.push_back(turn.scope);
    if (auto next = askScope()) scopes.push_back(std::move(*next));
    std::vector<AskScope> forgotten;
    for (const AskScope& scope : scopes) {
        // Each scope is forgotten once: three turns about one folder, with that folder still
        // chosen, make a single call.
        if (std::find(forgotten.begin(), forgotten.end(), scope) != forgotten.end()) continue;
        model_.askService().forgetConversation(scope);
        forgotten.push_back(scope);
    }
    askTurns.set(std::vector<AskTurn>{});
    askHasAnswer.set(false);
}

std::optional<Citation> AppModelAsk::agentCitation(const std::string& reference) const {
    assertMainThread();
    // The reference is split at its first tilde, so "m1~l2~x" means meeting "m1" and line "l2~x".
    const auto tilde = reference.find('~');
    if (tilde == std::string::npos) return std::nullopt;
    const std::string meetingID = reference.substr(0, tilde);
    const std::string lineID = reference.substr(tilde + 1);
    // Both parts are required: "~l2" and "m1~" give no citation.
    if (meetingID.empty() || lineID.empty()) return std::nullopt;
    const auto meeting = store().meeting(meetingID);
    if (!meeting) return std::nullopt;
    const auto lines = store().transcript(meetingID);
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const TranscriptLine& l) { return l.id == lineID; });
    if (line == lines.end()) return std::nullopt;
    // Built from what the store holds, so a reference to an unknown meeting or line has already
    // ended without a citation.
    return Citation(line->id, citationTime(*line), meeting->id, meeting->short_);
}

}  // namespace OrvoUI::Model
