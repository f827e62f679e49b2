/*
 * Builds the error AI features surface and turns caught exceptions into it. The factories share
 * one private constructor, which gives the base class a log text made from case and kind, plus the
 * user's sentence. Both from overloads end in failed unless the exception already is an
 * AIServiceError, so callers handle a single type.
 */
#include "OrvoUI/Model/AIServiceError.h"

namespace OrvoUI::Model {
namespace {

// A failed error with kind offline reads "AI request failed (offline)"; the other cases leave the
// kind out.
std::string logText(AIServiceError::Case errorCase, AIFailureKind kind) {
    switch (errorCase) {
        case AIServiceError::Case::failed:
            return "AI request failed (" + std::string(rawValue(kind)) + ")";
        case AIServiceError::Case::signInRequired:
            return "AI request needs sign-in";
        case AIServiceError::Case::aiOff:
            return "AI is off for the meeting";
        case AIServiceError::Case::nothingToSend:
            return "AI request has no transcript to send";
    }
    return "AI request failed";
}

constexpr const char* kGenericFailure = "Something went wrong. Try again.";

}  // namespace

// The base is initialised before the members, so message must be copied there and moved only into
// message_ afterwards.
AIServiceError::AIServiceError(Case errorCase, std::string message, AIFailureKind kind)
    : platform::Error(logText(errorCase, kind), message),
      case_(errorCase),
      message_(std::move(message)),
      kind_(kind) {}

AIServiceError AIServiceError::failed(std::string message, AIFailureKind kind) {
    return AIServiceError(Case::failed, std::move(message), kind);
}

// The kind is a filler here: failureKind() hides it and equality skips it.
AIServiceError AIServiceError::signInRequired() {
    return AIServiceError(Case::signInRequired, "Sign in to Orvo to use AI features.",
                          AIFailureKind::unknown);
}

AIServiceError AIServiceError::aiOff() {
    return AIServiceError(
        Case::aiOff,
        "AI is off for this meeting. Turn it on to send transcript text (never audio).",
        AIFailureKind::unknown);
}

AIServiceError AIServiceError::nothingToSend() {
    return AIServiceError(Case::nothingToSend, "There is no transcript to send yet.",
                          AIFailureKind::unknown);
}

AIServiceError AIServiceError::from(const std::exception& error) {
    // This cast has to come first: AIServiceError is a platform::Error too, so the next branch
    // would turn signInRequired into failed.
    if (const auto* ai = dynamic_cast<const AIServiceError*>(&error)) return *ai;
    // Only the app's own errors carry a sentence meant for people; what() of
    // anything else is a developer's text.
    if (const auto* ours = dynamic_cast<const platform::Error*>(&error)) {
        return failed(ours->userDescription(), AIFailureKind::unknown);
    }
    return failed(kGenericFailure, AIFailureKind::unknown);
}

AIServiceError AIServiceError::from(const std::exception_ptr& error) {
    try {
        // Rethrowing a null pointer is undefined, so null skips to the generic failure, as do
        // exceptions not derived from std::exception.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return from(e);
    } catch (...) {
    }
    return failed(kGenericFailure, AIFailureKind::unknown);
}

std::optional<AIFailureKind> AIServiceError::failureKind() const {
    if (case_ != Case::failed) return std::nullopt;
    return kind_;
}

bool AIServiceError::operator==(const AIServiceError& other) const {
    if (case_ != other.case_) return false;
    // Outside failed the sentence is fixed per case, so the case alone decides.
    return case_ != Case::failed || (message_ == other.message_ && kind_ == other.kind_);
}

}  // namespace OrvoUI::Model
