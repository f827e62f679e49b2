// The Secret Service layer against a private bus and keyring daemon.

#include "Secrets/SecretService.h"
#include "Secrets/testing/PrivateKeyring.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform::secrets {
namespace {

using testing::PrivateKeyring;
using Kind = SecretsError::Kind;

// A macro, because GTEST_SKIP returns from the function it stands in. It must come before the
// fixture, whose constructor throws when a daemon is missing.
#define SKIP_WITHOUT_KEYRING()                                                \
    if (auto reason = PrivateKeyring::unavailableReason()) {                  \
        GTEST_SKIP() << "no Secret Service can be started here: " << *reason; \
    }

// Gives none when the call succeeds, which then differs from the expected kind. Other exception
// types pass through and fail the test.
std::optional<Kind> failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const SecretsError& error) {
        return error.kind();
    }
    return std::nullopt;
}

const ItemName item{"orvo.test", "client@cognito-idp.eu-west-1"};

TEST(SecretService, StoresLooksUpReplacesAndClearsOneItem) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);

    EXPECT_EQ(lookUp(item), std::nullopt);
    // The explicit length keeps the embedded nul: 5 + 1 + 8 = 14 bytes. Without it the string
    // would end at "first".
    store(item, "Orvo sign-in", std::string("first\0with nul", 14));
    EXPECT_EQ(lookUp(item), std::string("first\0with nul", 14));

    store(item, "Orvo sign-in", "second");
    EXPECT_EQ(lookUp(item), "second");
    EXPECT_EQ(keyring.itemCount(item), 1u);
    EXPECT_EQ(keyring.label(item), "Orvo sign-in");

    // Differs from `item` in the account alone, so clearing by service only would be caught below.
    const ItemName other{item.service, "client@cognito-idp.us-east-1"};
    EXPECT_EQ(lookUp(other), std::nullopt);
    store(other, "Orvo sign-in", "other");
    clear(item);
    EXPECT_EQ(lookUp(item), std::nullopt);
    EXPECT_EQ(lookUp(other), "other");
    EXPECT_NO_THROW(clear(item));  // nothing left to remove
}

TEST(SecretService, ABusWithoutTheServiceIsUnavailable) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring bus(PrivateKeyring::Mode::busOnly);
    EXPECT_EQ(failureOf([] { lookUp(item); }), Kind::unavailable);
    EXPECT_EQ(failureOf([] { store(item, "Orvo sign-in", "x"); }), Kind::unavailable);
    EXPECT_EQ(failureOf([] { clear(item); }), Kind::unavailable);
}

TEST(SecretService, ALockedKeyringIsReportedAsLockedNotAsEmpty) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring keyring(PrivateKeyring::Mode::locked);
    // This item was never stored, yet the answer must be an error: none would claim knowledge of a
    // keyring that cannot be read.
    EXPECT_EQ(failureOf([] { lookUp(item); }), Kind::locked);
    EXPECT_EQ(failureOf([] { store(item, "Orvo sign-in", "x"); }), Kind::locked);
    EXPECT_EQ(failureOf([] { clear(item); }), Kind::locked);
}

}  // namespace
}  // namespace platform::secrets
