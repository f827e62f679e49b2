/*
 * Pins how the client reads what the analytics service sends back: the wait a retry header asks
 * for, the summary of an accepted batch, and the log line built from that summary. Each step is
 * called on its own with literal input, so no client object is needed. Input that cannot be read
 * is expected to give an empty optional, not an exception, and an empty summary then logs nothing.
 */
#include "OrvoAnalytics/AnalyticsClient.h"

#include "TestSupport.h"
#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

namespace OrvoAnalytics {
namespace {

using testing::LogCapture;
using Summary = AnalyticsClient::IngestSummary;

TEST(AnalyticsResponsesTest, ReadsRetryAfterAsSecondsOrAnHTTPDate) {
    // Wed, 21 Oct 2015 07:28:00 GMT.
    const double now = 1445412480;
    struct Case {
        std::optional<std::string_view> header;
        std::optional<double> seconds;
    };
    // Against `now`, 07:29:30 lies 90 seconds ahead, and a date already passed counts as 0. A
    // negative number is refused instead of being raised to 0. A date needs its weekday and the
    // GMT zone.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"120", 120},
        {" 2.5\t", 2.5},
        {"0", 0},
        {"-5", std::nullopt},
        {"5s", std::nullopt},
        {"soon", std::nullopt},
        {"Wed, 21 Oct 2015 07:29:30 GMT", 90},
        {"Wed, 21 Oct 2015 07:27:00 GMT", 0},
        {"Wed, 21 Oct 2015 07:28:00 GMT", 0},
        {"Wed, 21 Oct 2015 07:29:30 PST", std::nullopt},
        {"21 Oct 2015 07:29:30 GMT", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header ? std::string(*c.header) : "<none>");
        EXPECT_EQ(AnalyticsClient::retryAfter(c.header, now), c.seconds);
    }
    // The decimal point is read the POSIX way whatever the process locale.
    const platform::testing::CommaDecimalLocale comma;
    EXPECT_EQ(AnalyticsClient::retryAfter("2.5", now), 2.5);
}

TEST(AnalyticsResponsesTest, SummarisesAnAcceptedBatchWithKnownReasons) {
    EXPECT_EQ(AnalyticsClient::summary(
                  R"({"accepted":48,"duplicates":1,"rejected":[{"index":7,"reason":"too_old"}]})"),
              (Summary{48, 1, {"too_old"}}));
    // Keys may come in any order and an extra one is ignored. The unlisted reason "gone" becomes
    // "other", and the reasons keep the order of the rejected entries.
    EXPECT_EQ(
        AnalyticsClient::summary(
            R"({"rejected":[{"index":0,"reason":"gone"},{"reason":"install_mismatch","index":1}],
                      "duplicates":0,"accepted":0,"extra":true})"),
        (Summary{0, 0, {"other", "install_mismatch"}}));
    // The object texts each break one rule: all three keys must be there, a rejected entry needs
    // both index and reason, counts must be JSON integers, and `rejected` must be an array.
    for (const char* bad : {"", "not json", R"({"accepted":1,"duplicates":0})",
                            R"({"accepted":1,"duplicates":0,"rejected":[{"reason":"too_old"}]})",
                            R"({"accepted":1,"duplicates":0,"rejected":[{"index":0}]})",
                            R"({"accepted":"1","duplicates":0,"rejected":[]})",
                            R"({"accepted":1.5,"duplicates":0,"rejected":[]})",
                            R"({"accepted":1,"duplicates":0,"rejected":{}})"}) {
        EXPECT_EQ(AnalyticsClient::summary(bad), std::nullopt) << bad;
    }
}

TEST(AnalyticsResponsesTest, LogsOneLinePerSummary) {
    {
        LogCapture logs;
        // The count covers all three rejected entries, while the reasons in brackets are sorted
        // and named once each.
        AnalyticsClient::log(Summary{47, 0, {"too_old", "other", "too_old"}}, 50);
        EXPECT_TRUE(logs.contains(platform::LogLevel::error,
                                  "analytics batch: 3 of 50 rejected (other,too_old)"));
        EXPECT_EQ(logs.records().size(), 1u);
    }
    {
        LogCapture logs;
        // With nothing rejected the line drops from error to debug level.
        AnalyticsClient::log(Summary{49, 1, {}}, 50);
        EXPECT_TRUE(
            logs.contains(platform::LogLevel::debug, "analytics batch: 49 accepted, 1 duplicates"));
        EXPECT_EQ(logs.records().size(), 1u);
    }
    {
        LogCapture logs;
        AnalyticsClient::log(std::nullopt, 50);
        EXPECT_TRUE(logs.records().empty());
    }
}

}  // namespace
}  // namespace OrvoAnalytics
