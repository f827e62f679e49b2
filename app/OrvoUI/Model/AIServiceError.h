#pragma once
// Why something that needs the Orvo service did not work: the reason of a
// failed request, of a failed sign-in, and the one error every AI feature
// surfaces to the app model and the screens.

#include "OrvoUI/Model/RawValues.h"

#include "Error/Error.h"

#include <exception>
#include <optional>
#include <string>

namespace OrvoUI::Model {

enum class AIFailureKind {
    badRequest,
    unauthorized,
    budgetExceeded,
    forbidden,
    notFound,
    conflict,
    payloadTooLarge,
    rateLimited,
    invalidModelOutput,
    providerError,
    providerTimeout,
    serviceUnavailable,
    internalError,
    offline,
    timedOut,
    unknown,
};

constexpr auto rawValueTable(AIFailureKind) {
    return platform::rawValues<AIFailureKind>({
        {AIFailureKind::badRequest, "badRequest"},
        {AIFailureKind::unauthorized, "unauthorized"},
        {AIFailureKind::budgetExceeded, "budgetExceeded"},
        {AIFailureKind::forbidden, "forbidden"},
        {AIFailureKind::notFound, "notFound"},
        {AIFailureKind::conflict, "conflict"},
        {AIFailureKind::payloadTooLarge, "payloadTooLarge"},
        {AIFailureKind::rateLimited, "rateLimited"},
        {AIFailureKind::invalidModelOutput, "invalidModelOutput"},
        {AIFailureKind::providerError, "providerError"},
        {AIFailureKind::providerTimeout, "providerTimeout"},
        {AIFailureKind::serviceUnavailable, "serviceUnavailable"},
        {AIFailureKind::internalError, "internalError"},
        {AIFailureKind::offline, "offline"},
        {AIFailureKind::timedOut, "timedOut"},
        {AIFailureKind::unknown, "unknown"},
    });
}

enum class SignInFailure { cancelled, network, invalidGrant, serverError, unknown };

constexpr auto rawValueTable(SignInFailure) {
    return platform::rawValues<SignInFailure>({
        {SignInFailure::cancelled, "cancelled"},
        {SignInFailure::network, "network"},
        {SignInFailure::invalidGrant, "invalidGrant"},
        {SignInFailure::serverError, "serverError"},
        {SignInFailure::unknown, "unknown"},
    });
}

// Thrown by AI features. `message()` is what the user reads; the log text
// (`what()`) names the case and kind only, never the message.
class AIServiceError : public platform::Error {
  public:
    enum class Case { failed, signInRequired, aiOff, nothingToSend };

    static AIServiceError failed(std::string message, AIFailureKind kind);
    static AIServiceError signInRequired();
    static AIServiceError aiOff();
    static AIServiceError nothingToSend();

    // An AIServiceError unchanged; any other error becomes `failed` with kind
    // `unknown` and the error's user-facing description (a generic sentence
    // for errors that have none).
    static AIServiceError from(const std::exception& error);
    static AIServiceError from(const std::exception_ptr& error);

    Case errorCase() const { return case_; }
    // The kind of a `failed` error; none for the other cases.
    std::optional<AIFailureKind> failureKind() const;
    const std::string& message() const { return message_; }
    std::string userDescription() const override { return message_; }

    bool operator==(const AIServiceError& other) const;

  private:
    AIServiceError(Case errorCase, std::string message, AIFailureKind kind);

    Case case_;
    std::string message_;
    AIFailureKind kind_;
};

}  // namespace OrvoUI::Model
