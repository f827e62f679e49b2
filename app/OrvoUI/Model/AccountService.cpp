/*
 * Default answers for an account service with nothing to report: no sign-in failure, and a usage
 * refresh that fetches nothing.
 */
#include "OrvoUI/Model/AccountService.h"

namespace OrvoUI::Model {

std::optional<SignInFailure> AccountService::lastSignInFailure() const {
    assertMainThread("AccountService::lastSignInFailure");
    return std::nullopt;
}

QCoro::Task<void> AccountService::refreshUsage() {
    assertMainThread("AccountService::refreshUsage");
    co_return;
}

}  // namespace OrvoUI::Model
