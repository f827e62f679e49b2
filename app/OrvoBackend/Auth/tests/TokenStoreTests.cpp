// The token stores: in memory, and in a real keyring on a private bus.

#include "OrvoBackend/Auth/AuthError.h"
#include "OrvoBackend/Auth/KeychainTokenStore.h"
#include "OrvoBackend/Configuration/BackendConfiguration.h"

#include "Log/Log.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "Secrets/SecretService.h"
#include "Secrets/testing/PrivateKeyring.h"
#include "TokenTestSupport.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace OrvoBackend::Auth {
namespace {

using OrvoRuntime::ManualMainExecutor;
using platform::secrets::testing::PrivateKeyring;

// Exercises the in-memory store, then KeychainTokenStore against a keyring started for each test.
// The tests drive the store's tasks through a manual executor and look into the keyring directly
// to see what was really written. The failure tests put HOME in an empty folder and expect the
// same status from load, save and clear. The macro has to stand in the test body itself, ahead of
// the keyring, because GTEST_SKIP returns from the function it is written in.
#define SKIP_WITHOUT_KEYRING()                                                \
    if (auto reason = PrivateKeyring::unavailableReason()) {                  \
        GTEST_SKIP() << "no Secret Service can be started here: " << *reason; \
    }

// Each secret ends in letters of its own, so the log check can look for those endings without
// tripping over ordinary words.
const TokenSet tokens{"access-AAAA", "refresh-BBBB", "id-CCCC", 2e9, 2.1e9, "openid"};

// Runs a call that must fail with a keychain error and gives its status. If nothing is thrown the
// test is marked as failed and 0 returned, which matches none of the expected statuses, all of
// them negative.
std::int32_t keychainStatus(const std::function<void()>& call) {
    try {
        call();
    } catch (const AuthError& error) {
        EXPECT_EQ(error.errorCase(), AuthError::Case::keychain);
        return static_cast<std::int32_t>(error.status());
    }
    ADD_FAILURE() << "expected a keyring failure";
    return 0;
}

TEST(InMemoryTokenStore, KeepsTheSetAndCountsSavesNotClears) {
    ManualMainExecutor executor;
    InMemoryTokenStore store(tokens);
    EXPECT_EQ(executor.runUntilDone(store.load()), tokens);
    executor.runUntilDone(store.clear());
    EXPECT_EQ(executor.runUntilDone(store.load()), std::nullopt);
    executor.runUntilDone(store.save(tokens));
    executor.runUntilDone(store.save(tokens));
    executor.runUntilDone(store.clear());
    // Two saves were made; the set given to the constructor and the two clears do not count.
    EXPECT_EQ(store.saveCount(), 2);
    EXPECT_EQ(store.tokens(), std::nullopt);
}

class KeychainTokenStoreTest : public ::testing::Test {
  protected:
    ManualMainExecutor executor{ManualMainExecutor::BackgroundMode::immediate};
    const Configuration::BackendConfiguration configuration{"https://edge.orvo.example",
                                                            "eu-west-1", "client"};
    // The account joins the client ID and the region's provider name. Tests use this name to reach
    // the item without going through the store.
    platform::secrets::ItemName item{KeychainTokenStore::appService,
                                     "client@cognito-idp.eu-west-1"};
};

TEST_F(KeychainTokenStoreTest, SavesLoadsAndClearsOneLabelledItem) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    // Started before the store is used, so messages from each of the calls below are caught.
    platform::testing::LogCapture log;
    KeychainTokenStore store(executor, KeychainTokenStore::appService, configuration);
    EXPECT_EQ(store.account(), "client@cognito-idp.eu-west-1");

    // An empty keyring loads as no tokens and is not an error.
    EXPECT_EQ(executor.runUntilDone(store.load()), std::nullopt);
    executor.runUntilDone(store.save(tokens));
    TokenSet second = tokens;
    second.accessToken = "access-DDDD";
    executor.runUntilDone(store.save(second));
    // The second save replaced the item of the first; a second item under the same name would
    // leave it open which one a load finds.
    EXPECT_EQ(keyring.itemCount(item), 1u);
    EXPECT_EQ(keyring.label(item), "Orvo sign-in");

    // A new store (a new run) reads what the last save wrote.
    KeychainTokenStore again(executor, KeychainTokenStore::appService, configuration);
    EXPECT_EQ(executor.runUntilDone(again.load()), second);

    executor.runUntilDone(store.clear());
    EXPECT_EQ(executor.runUntilDone(store.load()), std::nullopt);
    EXPECT_EQ(keyring.itemCount(item), 0u);
    executor.runUntilDone(store.clear());  // nothing left: still fine

    // The second access token was saved as well, so its ending is looked for along with the first
    // three.
    for (const auto& record : log.records()) {
        const std::string& line = record.message;
        for (const char* secret : {"AAAA", "BBBB", "CCCC", "DDDD"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(KeychainTokenStoreTest, CallsRunInTheOrderTheyWereMade) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    KeychainTokenStore store(executor, KeychainTokenStore::appService, configuration);
    // Started together: the save queued first is cleared by the clear after it.
    auto save = store.save(tokens);
    auto clear = store.clear();
    // Both calls have been made before either task is awaited. Had the clear overtaken the save,
    // the load below would find the tokens.
    executor.runUntilDone(std::move(save));
    executor.runUntilDone(std::move(clear));
    EXPECT_EQ(executor.runUntilDone(store.load()), std::nullopt);
}

TEST_F(KeychainTokenStoreTest, SessionKeysStayApart) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    KeychainTokenStore europe(executor, KeychainTokenStore::appService, configuration);
    // The region is the one difference from the first store, and it is enough to give another
    // account and so another item.
    KeychainTokenStore asia(executor, KeychainTokenStore::appService,
                            Configuration::BackendConfiguration("https://edge.orvo.example",
                                                                "ap-southeast-1", "client"));
    executor.runUntilDone(europe.save(tokens));
    EXPECT_EQ(executor.runUntilDone(asia.load()), std::nullopt);
    TokenSet other = tokens;
    other.accessToken = "asia";
    executor.runUntilDone(asia.save(other));
    // Clearing one region must leave the other region's sign-in in place, which the last load
    // confirms.
    executor.runUntilDone(europe.clear());
    EXPECT_EQ(executor.runUntilDone(asia.load()), other);
}

TEST_F(KeychainTokenStoreTest, AnItemThatIsNotATokenSetLoadsAsNoneAndStays) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    // Written past the store: valid JSON, but without the required members of a token set.
    platform::secrets::store(item, "Orvo sign-in", "{}");
    KeychainTokenStore store(executor, KeychainTokenStore::appService, configuration);
    EXPECT_EQ(executor.runUntilDone(store.load()), std::nullopt);
    // Loading is a read and nothing more; data it cannot use is left as it was.
    EXPECT_EQ(platform::secrets::lookUp(item), "{}");
}

TEST_F(KeychainTokenStoreTest, AnUnwritableSetFailsWithoutTouchingTheKeyring) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    KeychainTokenStore store(executor, KeychainTokenStore::appService, configuration);
    executor.runUntilDone(store.save(tokens));
    TokenSet broken = tokens;
    broken.accessTokenExpiresAt = NAN;
    // NaN has no stored form, so the save fails with -50 before anything is written, and the
    // earlier set can still be loaded.
    EXPECT_EQ(keychainStatus([&] { executor.runUntilDone(store.save(broken)); }), -50);
    EXPECT_EQ(executor.runUntilDone(store.load()), tokens);
}

// Failures give typed statuses, and nothing falls back to a file.
class KeychainFailureTest : public KeychainTokenStoreTest {
  protected:
    // HOME is moved to a fresh, empty folder, where a token file written under the home directory
    // would show up. The old value is kept because the environment belongs to the whole process
    // and later tests need it back.
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        ::setenv("HOME", home_.path().c_str(), 1);
    }
    // An empty savedHome_ means HOME was not set before, so it is removed again and not set to an
    // empty string. This runs before the temporary folder, a member, is destroyed.
    void TearDown() override {
        if (savedHome_) {
            ::setenv("HOME", savedHome_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    // The store is built without failing; the status comes from each call. The folder is looked at
    // last, after the save has had its chance to leave something there.
    void expectStatusFromEveryCall(std::int32_t status) {
        KeychainTokenStore store(executor, KeychainTokenStore::appService, configuration);
        EXPECT_EQ(keychainStatus([&] { executor.runUntilDone(store.load()); }), status);
        EXPECT_EQ(keychainStatus([&] { executor.runUntilDone(store.save(tokens)); }), status);
        EXPECT_EQ(keychainStatus([&] { executor.runUntilDone(store.clear()); }), status);
        EXPECT_TRUE(std::filesystem::is_empty(home_.path()));
    }

    platform::testing::TemporaryFolder home_{"orvo-home"};
    std::optional<std::string> savedHome_;
};

TEST_F(KeychainFailureTest, ABusWithoutASecretServiceIsUnavailable) {
    SKIP_WITHOUT_KEYRING();
    // The bus runs but has no Secret Service on it, which must be told apart from a keyring that
    // is there but locked.
    PrivateKeyring bus(PrivateKeyring::Mode::busOnly);
    expectStatusFromEveryCall(KeychainStatus::unavailable);
    // The number is written out so that a changed constant fails here; comparing the constant with
    // itself above would not notice.
    EXPECT_EQ(KeychainStatus::unavailable, -25291);
}

TEST_F(KeychainFailureTest, AKeyringNeverUnlockedIsLocked) {
    SKIP_WITHOUT_KEYRING();
    PrivateKeyring keyring(PrivateKeyring::Mode::locked);
    // Even the load must report the locked keyring: answering with no tokens would look the same
    // as being signed out.
    expectStatusFromEveryCall(KeychainStatus::locked);
    EXPECT_EQ(KeychainStatus::locked, -25293);
}

}  // namespace
}  // namespace OrvoBackend::Auth
