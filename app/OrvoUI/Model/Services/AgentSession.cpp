/*
 * Keeps the agent's conversation and drives one run at a time through an installed runner. A start
 * appends a turn, marks the session running and posts the run to the executor; the runner's events
 * then edit that last turn until the finish closes it. When the runner asks for approval, its
 * coroutine is parked in `waiting_` and the step shown as pending, and a decision or a stop takes
 * it from there and posts its resumption. Setters announce a value only when it differs, so
 * observers can read the new state from the signal.
 */
#include "OrvoUI/Model/Services/AgentSession.h"

#include "Log/Log.h"
#include "Text/Text.h"

#include <QUuid>

#include <utility>

namespace OrvoUI::Model {

namespace {

const platform::Logger& logger() {
    static const platform::Logger& instance = platform::appLogger("agent");
    return instance;
}

std::string newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

}  // namespace

std::string_view label(AgentApprovalMode mode) {
    switch (mode) {
        case AgentApprovalMode::manual:
            return "Manual";
        case AgentApprovalMode::auto_:
            return "Auto";
    }
    // Reached only by a value outside the enumerators, which gets an empty label.
    return {};
}

AgentAction AgentAction::make(Kind kind, std::string summary, bool sendsText, bool alwaysAsk) {
    return {newID(), kind, std::move(summary), sendsText, alwaysAsk};
}

AgentEvent AgentEvent::make(Kind kind) {
    return {newID(), std::move(kind)};
}

AgentSession::AgentSession(OrvoRuntime::MainExecutor& executor, QObject* parent)
    : QObject(parent), executor_(executor) {}

AgentSession::~AgentSession() = default;

void AgentSession::setMode(AgentApprovalMode mode) {
    assertMainThread();
    if (mode_ == mode) return;
    mode_ = mode;
    emit changed(Topic::mode);
    if (onChange) onChange();
}

void AgentSession::setRoots(std::vector<std::filesystem::path> roots) {
    assertMainThread();
    // The comparison is by order too: the same folders in another order count as a change and
    // reach `onChange`.
    if (roots_ == roots) return;
    roots_ = std::move(roots);
    emit changed(Topic::roots);
    if (onChange) onChange();
}

void AgentSession::setPending(std::optional<AgentAction> action) {
    // Actions compare by id, so a pending step that only changed its text
    // announces nothing.
    setIfChanged(pending_, std::move(action), [this] { emit changed(Topic::pending); });
}

void AgentSession::setRunning(bool running) {
    setIfChanged(running_, running, [this] { emit changed(Topic::running); });
}

// The edit works on a copy so that the old and new turn can be compared; an edit that changes
// nothing stays silent. Without a turn the edit is never called, so an event after the
// conversation was emptied is dropped.
void AgentSession::editLastTurn(const std::function<void(Turn&)>& edit) {
    if (turns_.empty()) return;
    Turn turn = turns_.back();
    edit(turn);
    setIfChanged(turns_.back(), std::move(turn), [this] { emit changed(Topic::turns); });
}

void AgentSession::start(std::string_view goal) {
    assertMainThread();
    const std::string trimmed(platform::text::trimmedWhiteSpace(goal));
    // The running check comes before the runner check, so a blank goal or a second start never
    // triggers `onUnavailable`.
    if (trimmed.empty() || running_) return;
    if (!runner) {
        if (onUnavailable) onUnavailable();
        return;
    }
    turns_.push_back(Turn{newID(), trimmed, {}, std::nullopt, std::nullopt, false});
    emit changed(Topic::turns);
    // A stop source cannot be reset once stopped, so reusing it would hand the new run a token
    // that is already stopped. It is replaced before the run is posted, so the runner reads the
    // fresh one.
    stopSource_ = std::stop_source();
    setRunning(true);
    // Like a task that starts after the caller returns: the panel sees the
    // new turn and `running` before the runner does anything.
    executor_.post([session = QPointer<AgentSession>(this), runner = runner, goal = trimmed] {
        // The session may be destroyed while the post is queued; the guarded pointer then reads
        // null and the run never begins.
        if (session) OrvoRuntime::spawn(run(session, runner, goal), "agent run");
    });
}

QCoro::Task<void> AgentSession::run(QPointer<AgentSession> session, Runner runner,
                                    std::string goal) {
    std::optional<Result> result;
    try {
        result = co_await runner(std::move(goal), *session);
    } catch (...) {
        // The loop reports its own failures as events; an escaping exception
        // ends the run without an answer.
        logger().error("agent run ended with an exception");
    }
    // Checked again because the session can disappear while the runner is suspended. After an
    // exception `result` is still empty, and the turn is finished all the same.
    if (session) session->finish(result);
}

// Observers of `running` are told before the turn is marked finished, so during that signal the
// last turn still reads unfinished. An empty result leaves in place an answer that a Final event
// recorded earlier.
void AgentSession::finish(const std::optional<Result>& result) {
    setPending(std::nullopt);
    setRunning(false);
    editLastTurn([&](Turn& turn) {
        turn.finished = true;
        if (result) turn.result = result;
    });
}

// The token is stopped before the waiting step is resumed, so a runner that wakes with a denial
// already sees the stop. `running_` is left alone, as only `finish` clears it.
void AgentSession::stop() {
    assertMainThread();
    stopSource_.request_stop();
    if (onCancel) onCancel();
    resolve(AgentDecision::deny);
}

void AgentSession::decide(AgentDecision decision) {
    assertMainThread();
    resolve(decision);
}

void AgentSession::resolve(AgentDecision decision) {
    setPending(std::nullopt);
    // Taken before resuming, so a decision and a stop in the same turn of the
    // event loop resume the waiting step once.
    auto taken = std::exchange(waiting_, nullptr);
    if (!taken) return;
    taken->decision = decision;
    // Resuming through the executor lets the caller return before the agent loop continues. The
    // lambda shares ownership of the record, which `waiting_` no longer holds.
    executor_.post([taken] { taken->handle.resume(); });
}

void AgentSession::newConversation() {
    assertMainThread();
    if (running_ || turns_.empty()) return;
    turns_.clear();
    emit changed(Topic::turns);
}

void AgentSession::emitEvent(const AgentEvent& event) {
    assertMainThread();
    editLastTurn([&](Turn& turn) {
        // Final and Failed fill their own fields and are not added to `events`; a later one
        // replaces an earlier one.
        if (const auto* answer = std::get_if<AgentEvent::Final>(&event.kind)) {
            turn.result = Result{answer->markdown, answer->citations};
        } else if (const auto* failed = std::get_if<AgentEvent::Failed>(&event.kind)) {
            turn.failure = failed->text;
        } else {
            turn.events.push_back(event);
        }
    });
}

QCoro::Task<AgentDecision> AgentSession::ask(AgentAction action) {
    assertMainThread();
    // Accepting a second step would overwrite `waiting_`, and the first coroutine would then never
    // be resumed.
    if (waiting_) {
        logger().error("approval asked while another one waits; refused");
        co_return AgentDecision::deny;
    }
    co_return co_await DecisionAwaiter(*this, std::move(action));
}

void AgentSession::DecisionAwaiter::await_suspend(std::coroutine_handle<> handle) {
    state_->handle = handle;
    session_.waiting_ = state_;
    // Announced after the continuation is kept, so an observer that decides
    // at once finds it.
    session_.setPending(action_);
}

}  // namespace OrvoUI::Model
