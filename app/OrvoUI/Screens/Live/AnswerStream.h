#pragma once
// Reveals a catch-up answer word by word on the main executor: one word
// every 45 ms from the start of a run, or the whole answer at once when
// motion must stay still. A run belongs to one key (the turn's id and
// whether it has its answer): the owner restarts it when the key changes or
// its view comes back, and restarting cancels the run before. Main thread
// only; the executor must outlive the stream.

#include "OrvoRuntime/MainExecutor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace OrvoUI::Screens {

struct AnswerStreamKey {
    std::optional<std::int64_t> id{};  // none without a turn
    bool answered = false;

    bool operator==(const AnswerStreamKey&) const = default;
};

class AnswerStream {
  public:
    static constexpr std::int64_t stepMilliseconds = 45;

    // `changed` runs after each change of streamed(), never from the
    // destructor.
    AnswerStream(OrvoRuntime::MainExecutor& executor, std::function<void()> changed);
    ~AnswerStream();
    AnswerStream(const AnswerStream&) = delete;
    AnswerStream& operator=(const AnswerStream&) = delete;

    // Cancels the current run and starts one over `words` words; no words
    // (a turn still waiting for its answer) leaves streamed() as it is.
    void restart(std::optional<std::int64_t> words, bool still);
    void stop();
    // How many words show; wholeAnswer until a run has started.
    std::int64_t streamed() const;

    // What a run and its owner share; a run outlives a stopped stream.
    struct State;

  private:
    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<State> state_;
    std::optional<std::stop_source> running_;
};

}  // namespace OrvoUI::Screens
