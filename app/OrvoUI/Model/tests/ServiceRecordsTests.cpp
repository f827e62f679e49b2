// The small records of the service contracts: the weekly allowance, sign-in
// states, question scopes and the path rule for meeting audio folders.

#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AskScope.h"
#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"
#include "OrvoUI/Model/Services/SummarizerRecords.h"

#include <gtest/gtest.h>

#include <limits>

namespace OrvoUI::Model {
namespace {

// Leaves the plan ID out, and the available tokens too unless a test gives them, so make has to
// derive both from its other arguments.
AccountUsage usage(std::int64_t limit, std::int64_t used,
                   std::optional<std::int64_t> available = std::nullopt) {
    return AccountUsage::make("Pro", std::nullopt, limit, used, 0, available, 3);
}

TEST(AccountUsage, TheWeeklyFiguresClampAndSaturate) {
    struct Case {
        std::int64_t limit, used;
        double fraction;
        std::int64_t remaining;
    };
    // A limit of zero or less counts as fully used with nothing left. A negative use holds the
    // fraction at 0 but still adds to the remainder: 1000 - (-5) = 1005. In the last row that same
    // subtraction would pass the largest 64-bit value, so the result stays at that maximum.
    const Case cases[] = {
        {0, 0, 1, 0},
        {0, 500, 1, 0},
        {-10, 0, 1, 0},
        {1000, 1500, 1, 0},
        {1000, -5, 0, 1005},
        {1000, 400, 0.4, 600},
        {1000, 1000, 1, 0},
        {std::numeric_limits<std::int64_t>::max(), -1, 0, std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        const AccountUsage u = usage(c.limit, c.used);
        EXPECT_DOUBLE_EQ(u.fractionUsed(), c.fraction) << c.limit << "/" << c.used;
        EXPECT_EQ(u.weeklyRemaining(), c.remaining) << c.limit << "/" << c.used;
    }
}

TEST(AccountUsage, MissingPlanIDAndAvailableTokensAreDerived) {
    const AccountUsage u = usage(1000, 400);
    EXPECT_EQ(u.planID, "pro");
    EXPECT_EQ(u.availableTokens, 600);
    // A plan ID that is given wins over the one derived from the name, which would be "pro".
    EXPECT_EQ(AccountUsage::make("Pro", std::string("team-2"), 1, 0, 0, 7, 0).planID, "team-2");
    // Emptiness follows the tokens available now, not the weekly figures.
    EXPECT_TRUE(usage(1000, 0, 0).isEmpty());
    // The week is used up here, 1000 of 1000, yet 5 available tokens keep the account from being
    // empty. The next line leaves them out, so they derive to 0.
    EXPECT_FALSE(usage(1000, 1000, 5).isEmpty());
    EXPECT_TRUE(usage(1000, 1000).isEmpty());
}

TEST(AccountState, SignedInWhateverItsFields) {
    EXPECT_TRUE(AccountState::signedIn(std::nullopt, std::nullopt).isSignedIn());
    EXPECT_FALSE(AccountState::signingIn().isSignedIn());
    EXPECT_FALSE(AccountState::unknown().isSignedIn());
    EXPECT_NE(AccountState::signedIn("Ann", std::nullopt),
              AccountState::signedIn("Ann", std::string("ann@example.com")));
}

TEST(AskScope, AcrossMeetingsAndEquality) {
    EXPECT_FALSE(AskScope::live().isAcrossMeetings());
    EXPECT_FALSE(AskScope::meeting("m1").isAcrossMeetings());
    EXPECT_TRUE(AskScope::allMeetings().isAcrossMeetings());
    EXPECT_TRUE(AskScope::folder("f1").isAcrossMeetings());
    // The kind takes part in equality, so a meeting and a folder that share an ID stay different
    // scopes.
    EXPECT_NE(AskScope::meeting("x"), AskScope::folder("x"));
    EXPECT_EQ(AskScope::meeting("x"), AskScope::meeting("x"));
}

TEST(SummaryContext, AttachedTextTakesPartInEquality) {
    SummaryContext a{"Title", 10.0, {"Orvo"}};
    EXPECT_TRUE(a.instruction.empty());
    EXPECT_TRUE(a.attached.empty());
    SummaryContext b = a;
    // Only this field differs from the copy, so the inequality below can come from nothing else.
    b.attached = "notes";
    EXPECT_NE(a, b);
}

TEST(AttachedContext, KindsReadOnlyTheirExactTexts) {
    EXPECT_EQ(fromRawValue<AttachedContext::Kind>("file"), AttachedContext::Kind::file);
    EXPECT_EQ(rawValue(AttachedContext::Kind::note), "note");
    // The match is case-sensitive: a capital letter gives no value rather than the nearest kind.
    EXPECT_FALSE(fromRawValue<AttachedContext::Kind>("Note"));
}

TEST(PathComponent, OnlyOnePlainComponentIsSafe) {
    for (const std::string bad : {"", ".", "..", "a/b", "/", "../x"}) {
        EXPECT_FALSE(isSinglePathComponent(bad)) << bad;
    }
    // The length is passed because a string built from the literal alone would end at the null
    // byte and become "a", which is a good name.
    EXPECT_FALSE(isSinglePathComponent(std::string("a\0b", 3)));
    // Dots are refused only when the whole name is "." or "..", so "..." and "a.b" pass, as do
    // bytes outside ASCII.
    for (const std::string good : {"7C9E6679-7425-40DE-944B-E07FC1F90AE7", "...", "a.b", "é"}) {
        EXPECT_TRUE(isSinglePathComponent(good)) << good;
    }
}

TEST(SetIfChanged, NotifiesOnlyForADifferentValue) {
    int notified = 0;
    std::optional<std::string> field;
    // An empty field set to nothing is no change, so the callback stays silent.
    EXPECT_FALSE(setIfChanged(field, std::nullopt, [&] { ++notified; }));
    EXPECT_TRUE(setIfChanged(field, std::string("a"), [&] { ++notified; }));
    EXPECT_FALSE(setIfChanged(field, std::string("a"), [&] { ++notified; }));
    EXPECT_EQ(field, "a");
    EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace OrvoUI::Model
