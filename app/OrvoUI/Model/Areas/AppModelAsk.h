#pragma once
// Questions of the application model: the Ask screen's conversation and
// scope, each meeting's chat and the one live question, each turn shown
// pending at once and answered later. AI access is checked before a turn is
// made (a refusal makes none and answers false, the text staying in the
// composer), again before sending and again on the answer; a change of
// access meanwhile fails the turn with aiOff and drops the answer. Answers
// reach a turn by its id only, so a turn that was stopped, retried or
// cleared is simply not found. Suggested answers become meeting notes
// (AppModelNotes.cpp). Reached as `model.ask()`; main thread only, as the
// model is; tasks hold the model weakly.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelAskTopic.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/AskTurn.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/KnowledgeNote.h"
#include "OrvoUI/Model/Services/AskScope.h"

#include "OrvoRuntime/MainExecutor.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelAIAccess;
class AppModelNavigation;
class AppModelToasts;
class AppModelWorkspaces;
struct AppModelHooks;

namespace ContractKit {
class AppModelTesting;
}

class AppModelAsk final : public AppModelArea {
  public:
    using Topic = AppModelAskTopic;

    using AskMode = OrvoUI::Model::AskMode;

    AppModelAsk(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                AppModelWorkspaces& workspaces, AppModelAIAccess& aiAccess);

    // The Ask screen's conversation and scope: choosing a workspace clears
    // the whole-library choice, and choosing the whole library clears the
    // workspace.
    Observed<AppModelAsk, std::vector<AskTurn>> askTurns{*this, Topic::askTurns};
    Observed<AppModelAsk, bool> askHasAnswer{*this, Topic::askHasAnswer, true};
    Observed<AppModelAsk, bool> askAllMeetings{*this, Topic::askAllMeetings, false};
    Observed<AppModelAsk, std::optional<std::string>> askFolderID{*this, Topic::askFolderID};
    // The meeting chosen as the Ask scope.
    Observed<AppModelAsk, std::optional<std::string>> askMeetingID{*this, Topic::askMeetingID};
    // askMeetingID while the library holds it, else the library's first
    // meeting, else none.
    std::optional<std::string> askScopeMeetingID() const;
    // The chosen workspace while it exists; else, with askAllMeetings, the
    // library unless it is empty (none then); else the meeting of
    // askScopeMeetingID. Never live.
    std::optional<AskScope> askScope() const;

    // By meeting id, each meeting's chat, oldest first.
    Observed<AppModelAsk, std::map<std::string, std::vector<AskTurn>>> chatTurns{*this,
                                                                                 Topic::chatTurns};
    // The live screen's one question; a new one replaces it.
    Observed<AppModelAsk, std::optional<AskTurn>> catchUpTurn{*this, Topic::catchUpTurn};
    // The prompt last asked live; miss after a typed question.
    Observed<AppModelAsk, std::optional<CatchUpPrompt>> catchUp{*this, Topic::catchUp};
    // Whether the agent mode is offered; a change is told to
    // onTranslationPreferencesChange, which stores it.
    Observed<AppModelAsk, bool> agentEnabled{*this, Topic::agentEnabled, false};
    Observed<AppModelAsk, AskMode> askMode{*this, Topic::askMode, AskMode::ask};
    // Whether answers come with a suggested note; stored as agentEnabled is.
    Observed<AppModelAsk, bool> suggestAnswers{*this, Topic::suggestAnswers, true};
    static constexpr std::string_view agentEnabledKey = "OrvoAgentEnabled";
    static constexpr std::string_view suggestAnswersKey = "OrvoSuggestAnswers";

    // Trimmed of white space and line breaks; blank asks nothing. No scope:
    // askScope.
    bool askQuestion(const std::string& question,
                     const std::optional<AskScope>& scope = std::nullopt);
    bool askAboutMeeting(const std::string& meetingID, const std::string& question);
    // Live questions are neither kept with the running answers nor
    // stoppable; one whose request is not sent fails with aiOff, as the
    // other turns do.
    bool askLive(const std::string& question);
    void askCatchUp(CatchUpPrompt prompt);
    // All five with the sample library, else all but person.
    std::vector<PromptLabel> catchUpPrompts() const;
    // A live answer still under way finds no turn.
    void dismissCatchUp();
    // Asks the turn's question again as a new turn at the end of its list;
    // the old turn goes only once the new one was accepted. A live turn asks
    // its own text again: a typed question, or the prompt of a chip.
    void retry(const AskTurn& turn);
    // Cancels the turn's task and removes it unless it was answered; the
    // live turn cannot be stopped.
    void stopAnswering(const AskTurn& turn);
    // An empty Ask-screen conversation; the next question in any scope it
    // held, or in the current Ask scope, carries no earlier turn.
    void newAskChat();
    // "<meeting id>~<line id>", split at the first "~": that line of the
    // stored meeting, labelled with its short title.
    std::optional<Citation> agentCitation(const std::string& reference) const;

    // Suggested answers and meeting notes (AppModelNotes.cpp). A suggestion
    // is open until it is confirmed as a note or dismissed; only an open one
    // is acted on. Notes go to the store, which is read back to tell a saved
    // note from a refused save.
    //
    // Saves the suggestion, or the edited text, as a note of the turn's
    // meeting (a workspace or library answer: its first cited meeting the
    // store holds).
    void confirmSuggestion(const AskTurn& turn, const std::optional<std::string>& text);
    void dismissSuggestion(const AskTurn& turn);
    // In the store's order.
    std::vector<KnowledgeNote> notes(const std::string& meetingID) const;
    // With undo, which saves the same note again as "typed".
    void deleteNote(const std::string& noteID);

    // The scope's parts as the scope menus choose them; askScope reads them.
    void scopeToAllMeetings(bool all) { askAllMeetings.set(all); }
    void scopeToWorkspace(std::optional<std::string> id) { askFolderID.set(std::move(id)); }
    void scopeToMeeting(std::optional<std::string> id) { askMeetingID.set(std::move(id)); }
    void enableAgent(bool enabled) { agentEnabled.set(enabled); }
    void chooseAskMode(AskMode mode) { askMode.set(mode); }
    void offerSuggestedAnswers(bool offer) { suggestAnswers.set(offer); }
    // Whether the Ask screen shows an answer rather than its start.
    void markAnswered(bool answered) { askHasAnswer.set(answered); }
    // A deleted meeting's chat goes with it.
    void forgetChat(const std::string& meetingID) {
        chatTurns.update([&](auto& turns) { turns.erase(meetingID); });
    }

  private:
    // The .cpp's helpers that write the turn lists.
    struct Turns;

    friend class AppModel;
    friend class ContractKit::AppModelTesting;

    // Keeps the two scope choices apart and tells the stored fields'
    // changes to the root's slot.
    void installHooks(const AppModelHooks& hooks);
    using TurnChange = std::function<void(AskTurn&)>;
    // Applies one change to the turn wherever its list holds it now.
    using TurnApply = std::function<void(AppModel&, std::int64_t turnID, const TurnChange&)>;
    AskTurn makeTurn(std::string question, AskScope scope);
    void run(const AskTurn& turn, TurnApply apply);
    static QCoro::Task<void> answerTask(OrvoRuntime::MainExecutor& executor,
                                        std::weak_ptr<AppModel> model, AskTurn turn,
                                        TurnApply apply,
                                        std::map<std::string, std::int64_t> snapshot,
                                        double started, std::stop_token stop);
    void startLiveAnswer(const AskTurn& turn, std::optional<CatchUpPrompt> prompt);
    static QCoro::Task<void> liveAnswerTask(OrvoRuntime::MainExecutor& executor,
                                            std::weak_ptr<AppModel> model, AskTurn turn,
                                            std::optional<CatchUpPrompt> prompt,
                                            std::map<std::string, std::int64_t> snapshot,
                                            double started);
    // Whether an answer that waited may still be shown.
    bool answerStillAllowed(const AskScope& scope,
                            const std::map<std::string, std::int64_t>& snapshot) const;
    void labelCitations(Answer& answer) const;
    std::optional<std::string> knowledgeMeetingID(const AskTurn& turn) const;
    // Applies the change to every held copy of the turn.
    void updateTurn(const AskTurn& turn, const TurnChange& change);

    // Every turn of every list takes the next id.
    std::int64_t nextTurnID_ = 1;
    // The running answer of each Ask-screen or chat turn by turn id; a stop
    // cancels it.
    std::map<std::int64_t, std::stop_source> answerTasks_;

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
    AppModelWorkspaces& workspaces_;
    AppModelAIAccess& aiAccess_;
};

// The model's ask area, reached with the model only declared.
AppModelAsk& askOf(const AppModel& model);

}  // namespace OrvoUI::Model
