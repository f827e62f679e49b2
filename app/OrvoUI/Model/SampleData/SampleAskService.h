#pragma once
// The ask service of sample mode, UI tests and screenshots: the demo
// dataset's canned answers after a latency on the main executor, chosen for a
// typed question by a few words in it. Every scope gets the same answers; no
// network, account or AI permission is involved.

#include "OrvoUI/Model/Services/AskService.h"

#include "OrvoRuntime/MainExecutor.h"

#include <qcoro/qcorotask.h>

#include <stop_token>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

class SampleAskService final : public AskService {
  public:
    SampleAskService(OrvoRuntime::MainExecutor& executor, double latencySeconds);
    ~SampleAskService() override;

    // The canned answer of a prompt, at once; person is answered as miss.
    static Answer answer(CatchUpPrompt prompt);
    // The answer a typed question gets, its question the trimmed text as
    // typed; the text must not be blank.
    static Answer answer(std::string_view question);

    double latency() const { return latency_; }

    QCoro::Task<Answer> answer(CatchUpPrompt prompt, AskScope scope) override;
    QCoro::Task<Answer> answerQuestion(std::string question, AskScope scope) override;

    // Ends every waiting answer with platform::CancellationError, as
    // cancelling its task would.
    void cancelWaiting();

  private:
    QCoro::Task<void> wait();

    OrvoRuntime::MainExecutor& executor_;
    double latency_;
    std::stop_source waiting_;
};

}  // namespace OrvoUI::Model
