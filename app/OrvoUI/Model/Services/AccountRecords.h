#pragma once
// The sign-in state and the account's weekly AI allowance.

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::Model {

struct AccountState {
    enum class Kind { unknown, signedOut, signingIn, signedIn };

    Kind kind = Kind::unknown;
    std::optional<std::string> name{};   // only for signedIn
    std::optional<std::string> email{};  // only for signedIn

    static AccountState unknown() { return {}; }
    static AccountState signedOut() { return {Kind::signedOut, {}, {}}; }
    static AccountState signingIn() { return {Kind::signingIn, {}, {}}; }
    static AccountState signedIn(std::optional<std::string> name,
                                 std::optional<std::string> email) {
        return {Kind::signedIn, std::move(name), std::move(email)};
    }

    bool isSignedIn() const { return kind == Kind::signedIn; }

    bool operator==(const AccountState&) const = default;
};

struct AccountUsage {
    std::string planName{};
    std::string planID{};
    std::int64_t weeklyLimit = 0;
    std::int64_t weeklyUsed = 0;
    double weeklyResetsAt = 0;  // seconds since 1970
    std::int64_t availableTokens = 0;
    std::int64_t requests = 0;

    // A missing plan id is the plan name in lower case; missing available
    // tokens are what remains of the week.
    static AccountUsage make(std::string planName, std::optional<std::string> planID,
                             std::int64_t weeklyLimit, std::int64_t weeklyUsed,
                             double weeklyResetsAt, std::optional<std::int64_t> availableTokens,
                             std::int64_t requests);

    std::int64_t weeklyRemaining() const;  // never below 0
    double fractionUsed() const;           // 1 without a limit, else clamped to 0…1
    bool isEmpty() const { return availableTokens <= 0; }

    bool operator==(const AccountUsage&) const = default;
};

}  // namespace OrvoUI::Model
