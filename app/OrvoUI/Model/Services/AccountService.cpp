/*
 * Supplies main-thread defaults for an account that reports no sign-in failure, has no sign-in to
 * cancel and refreshes nothing.
 */
#include "OrvoUI/Model/Services/AccountService.h"

namespace OrvoUI::Model {

std::optional<SignInFailure> AccountService::lastSignInFailure() const {
    assertMainThread();
    return std::nullopt;
}

void AccountService::cancelSignIn() {
    assertMainThread();
}

QCoro::Task<void> AccountService::refreshUsage() {
    assertMainThread();
    co_return;
}

}  // namespace OrvoUI::Model
