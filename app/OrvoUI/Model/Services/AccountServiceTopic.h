#pragma once
// The account's observable topics, apart from the account's interface so
// that the application model can name them without its header
// (AccountService.h).

namespace OrvoUI::Model {

// What a change of the account concerns.
enum class AccountServiceTopic {
    state,
    plan,
    usage,
    lastError,
    lastSignInFailure,
    liveSummaryInterval
};

}  // namespace OrvoUI::Model
