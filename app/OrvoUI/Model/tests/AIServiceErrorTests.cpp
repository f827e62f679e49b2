/*
 * Pins the vocabulary and the value behaviour of the AI error type: its failure kinds and the
 * sign-in failures are found by exact raw strings, errors compare by case, text and kind, and
 * other exceptions can be turned into one. The first test covers the two enums, the second errors
 * built by the factory functions, the third the conversion through from(), which takes exceptions
 * as well as exception pointers. The tests share no state.
 */
#include "OrvoUI/Model/AIServiceError.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

TEST(AIFailureVocabulary, RawValuesAreTheCaseNames) {
    const auto kinds = allCases<AIFailureKind>();
    // The count and both ends are pinned, so adding or removing a case, or moving the first or
    // last one, fails here.
    ASSERT_EQ(kinds.size(), 16u);
    EXPECT_EQ(kinds.front(), AIFailureKind::badRequest);
    EXPECT_EQ(kinds.back(), AIFailureKind::unknown);
    for (AIFailureKind kind : kinds) EXPECT_EQ(fromRawValue<AIFailureKind>(rawValue(kind)), kind);
    EXPECT_EQ(fromRawValue<AIFailureKind>("payloadTooLarge"), AIFailureKind::payloadTooLarge);
    // Lookup is exact: other capitals, added underscores or an empty string give no value, not a
    // fallback to unknown.
    for (std::string_view bad : {"PayloadTooLarge", "payloadtoolarge", "payload_too_large", ""}) {
        EXPECT_EQ(fromRawValue<AIFailureKind>(bad), std::nullopt) << bad;
    }
    const auto signIn = allCases<SignInFailure>();
    ASSERT_EQ(signIn.size(), 5u);
    EXPECT_EQ(signIn.back(), SignInFailure::unknown);
    EXPECT_EQ(fromRawValue<SignInFailure>("invalidGrant"), SignInFailure::invalidGrant);
    EXPECT_EQ(fromRawValue<SignInFailure>("invalid_grant"), std::nullopt);
}

TEST(AIServiceErrorValue, MessagesAndEquality) {
    EXPECT_EQ(AIServiceError::signInRequired().message(), "Sign in to Orvo to use AI features.");
    EXPECT_EQ(AIServiceError::aiOff().message(),
              "AI is off for this meeting. Turn it on to send transcript text (never audio).");
    EXPECT_EQ(AIServiceError::nothingToSend().message(), "There is no transcript to send yet.");
    // An empty text stays empty; the kind does not supply a message in its place.
    EXPECT_EQ(AIServiceError::failed("", AIFailureKind::offline).message(), "");
    EXPECT_EQ(AIServiceError::aiOff().userDescription(), AIServiceError::aiOff().message());

    const auto limited = AIServiceError::failed("Busy", AIFailureKind::rateLimited);
    EXPECT_EQ(limited.failureKind(), AIFailureKind::rateLimited);
    // No kind at all, which differs from a failure whose kind is unknown.
    EXPECT_EQ(AIServiceError::aiOff().failureKind(), std::nullopt);
    EXPECT_EQ(limited, AIServiceError::failed("Busy", AIFailureKind::rateLimited));
    // Text and kind each count: a difference in just one of them makes two failures unequal.
    EXPECT_FALSE(limited == AIServiceError::failed("Busy", AIFailureKind::offline));
    EXPECT_FALSE(limited == AIServiceError::failed("Later", AIFailureKind::rateLimited));
    EXPECT_EQ(AIServiceError::aiOff(), AIServiceError::aiOff());
    EXPECT_FALSE(AIServiceError::aiOff() == AIServiceError::nothingToSend());

    // The log text never carries the message, which may quote the user's data.
    const auto secret = AIServiceError::failed("about Project Falcon", AIFailureKind::conflict);
    EXPECT_EQ(std::string(secret.what()).find("Falcon"), std::string::npos);
    EXPECT_NE(std::string(secret.what()).find("conflict"), std::string::npos);
}

TEST(AIServiceErrorValue, WrapsOtherErrors) {
    EXPECT_EQ(AIServiceError::from(AIServiceError::aiOff()), AIServiceError::aiOff());
    const auto limited = AIServiceError::failed("Busy", AIFailureKind::rateLimited);
    EXPECT_EQ(AIServiceError::from(limited), limited);

    // The second text is the one meant for the user and becomes the message; the first, with its
    // path, must not show up there.
    const platform::Error ours("disk full at /var/x", "The disk is full.");
    EXPECT_EQ(AIServiceError::from(ours),
              AIServiceError::failed("The disk is full.", AIFailureKind::unknown));

    // A bare std::exception's text is for developers, not for the screen.
    const auto wrapped = AIServiceError::from(std::runtime_error("stoi: out of range"));
    EXPECT_EQ(wrapped.failureKind(), AIFailureKind::unknown);
    EXPECT_EQ(wrapped.message().find("stoi"), std::string::npos);
    EXPECT_FALSE(wrapped.message().empty());

    EXPECT_EQ(AIServiceError::from(std::make_exception_ptr(AIServiceError::nothingToSend())),
              AIServiceError::nothingToSend());
    // A thrown object need not derive from std::exception; even an int has to come out as an error
    // of kind unknown.
    EXPECT_EQ(AIServiceError::from(std::make_exception_ptr(42)).failureKind(),
              AIFailureKind::unknown);
}

}  // namespace
}  // namespace OrvoUI::Model
