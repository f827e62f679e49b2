#pragma once
// Answers questions about one meeting, a workspace, the live recording or
// the whole library, and the catch-up prompts of a recording. Main thread
// only; fails with AIServiceError.
//
// For implementers: transcript-derived text is redacted before it leaves
// the machine, and a scope across meetings sends the meetings whose AI is
// allowed, only.

#include "OrvoUI/Model/Services/Answer.h"
#include "OrvoUI/Model/Services/AskScope.h"

#include <qcoro/qcorotask.h>

#include <stop_token>
#include <string>
#include <utility>

namespace OrvoUI::Model {

class AskService {
  public:
    virtual ~AskService() = default;

    virtual QCoro::Task<Answer> answer(CatchUpPrompt prompt, AskScope scope) = 0;
    virtual QCoro::Task<Answer> answerQuestion(std::string question, AskScope scope) = 0;
    // The same, ended by the token: a question the user stopped sends
    // nothing more and leaves no turn for later questions. One that cannot
    // be stopped answers as above.
    virtual QCoro::Task<Answer> answerQuestion(std::string question, AskScope scope,
                                               std::stop_token stop) {
        (void)stop;
        return answerQuestion(std::move(question), std::move(scope));
    }
    // Forgets the earlier turns kept for the scope, a reply still under way
    // included, so that the next question there starts a new conversation.
    // A service that keeps no conversation has nothing to forget.
    virtual void forgetConversation(const AskScope& scope) { (void)scope; }
};

}  // namespace OrvoUI::Model
