/*
 * Checks the text that CountFormat and ClockText produce for counts, byte sizes, countdowns and
 * clock times. The tests mostly run tables of input and expected text through one loop, with rows
 * placed on both sides of the points where the unit or rounding changes. The formatters are called
 * with plain values, so rows don't depend on one another; the locale test alone sets up
 * surrounding state first.
 */
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/CountFormat.h"

#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OrvoUI::Model {
namespace {

// One decimal is kept and a trailing ".0" dropped. 999'949 is 999.949k and stays "999.9k", while
// 999'950 would round to 1000.0k and so moves up to "1M". INT64_MIN has no positive counterpart in
// 64 bits, so its sign can't be removed by plain negation.
TEST(CountFormatCompact, ThresholdsAndRounding) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0"},
        {999, "999"},
        {-42, "-42"},
        {-999, "-999"},
        {1000, "1k"},
        {1234, "1.2k"},
        {1250, "1.2k"},  // 1.25 is exact: the tie goes to the even digit
        {1350, "1.4k"},
        {15300, "15.3k"},
        {999'949, "999.9k"},
        // The unit is picked after rounding: never "1000k".
        {999'950, "1M"},
        {999'999, "1M"},
        {-999'999, "-1M"},
        {1'000'000, "1M"},
        {2'500'000, "2.5M"},
        {-1500, "-1.5k"},
        {INT64_MIN, "-9223372036854.8M"},
    };
    for (const auto& [value, text] : cases) {
        // The streamed value names the failing row, as a loop gives the same line for each of
        // them.
        EXPECT_EQ(CountFormat::compact(value), text) << value;
    }
}

// KB amounts are whole numbers, larger units keep one decimal. 999'499 rounds to 999 KB, but
// 999'500 would round to 1000 KB and so becomes "1 MB".
TEST(CountFormatBytes, DecimalUnitsAtEachThreshold) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0 KB"},
        {499, "0 KB"},
        {500, "1 KB"},  // halves away from zero
        {-499, "0 KB"},
        {-500, "-1 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'250'000, "1.2 MB"},
        {1'500'000, "1.5 MB"},
        {999'949'999, "999.9 MB"},
        {999'999'999, "1 GB"},
        {1'234'567'890, "1.2 GB"},
        {2'000'000'000, "2 GB"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(CountFormat::bytes(value), text) << value;
    }
}

TEST(CountFormatBytes, WritesADecimalPointUnderADecimalCommaLocale) {
    // Qt gives the app the user's locale; the texts stay as the other tests
    // have them, never "~0,0 KB".
    const platform::testing::CommaDecimalLocale comma;
    struct Case {
        // A plain function pointer lets bytes and compact share one table.
        std::string (*format)(std::int64_t);
        std::int64_t value;
        std::string text;
    };
    const Case cases[] = {
        {CountFormat::bytes, 0, "0 KB"},
        {CountFormat::bytes, 1000, "1 KB"},
        {CountFormat::bytes, 1'250'000, "1.2 MB"},
        {CountFormat::bytes, 999'999'999, "1 GB"},
        {CountFormat::bytes, 1'234'567'890, "1.2 GB"},
        {CountFormat::compact, 1000, "1k"},
        {CountFormat::compact, -1500, "-1.5k"},
        {CountFormat::compact, 999'950, "1M"},
        {CountFormat::compact, 2'500'000, "2.5M"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.format(c.value), c.text) << c.value;
    EXPECT_EQ(CountFormat::byteProgress(1'500'000, 3'000'000), "1.5 MB / 3 MB");
}

TEST(CountFormatBytes, Progress) {
    EXPECT_EQ(CountFormat::byteProgress(1'500'000, 3'000'000), "1.5 MB / 3 MB");
    // -5 comes out as zero, in line with the -499 row above.
    EXPECT_EQ(CountFormat::byteProgress(-5, 1000), "0 KB / 1 KB");
    // A total of zero gives no text at all, as does a missing amount on either side.
    EXPECT_EQ(CountFormat::byteProgress(0, 0), std::nullopt);
    EXPECT_EQ(CountFormat::byteProgress(std::nullopt, 10), std::nullopt);
    EXPECT_EQ(CountFormat::byteProgress(10, std::nullopt), std::nullopt);
}

// Parts are cut off, not rounded: 3659 s is 1h 0m 59s and reads "1h". A zero second part is left
// out, and from one day on minutes are dropped.
TEST(CountFormatTimeUntil, Countdown) {
    const double now = 1'700'000'000;
    const std::vector<std::pair<double, std::string>> cases = {
        {0.5, "now"},    {-30, "now"},       {0, "now"},
        {1, "under 1m"}, {59.9, "under 1m"}, {60, "1m"},
        {3599, "59m"},   {3600, "1h"},       {3659, "1h"},
        {3660, "1h 1m"}, {86399, "23h 59m"}, {86400, "1d"},
        {89999, "1d"},   {90000, "1d 1h"},   {2 * 86400 + 23 * 3600 + 59 * 60, "2d 23h"},
    };
    for (const auto& [ahead, text] : cases) {
        EXPECT_EQ(CountFormat::timeUntil(now + ahead, now), text) << ahead;
    }
    EXPECT_EQ(CountFormat::timeUntil(NAN, now), "now");
    EXPECT_EQ(CountFormat::timeUntil(now, NAN), "now");
    // The text equals a span of 1e15 seconds: 11574074074 days leave 6400 s, which holds one full
    // hour.
    EXPECT_EQ(CountFormat::timeUntil(INFINITY, now), "11574074074d 1h");
}

// Hours run past 24 without turning into days, so 90000 s is 25:00:00. The short form gains its
// hours field at 3600 s.
TEST(ClockText, HoursUnwrappedNegativeClamped) {
    const std::vector<std::tuple<std::int64_t, std::string, std::string>> cases = {
        {0, "00:00:00", "00:00"},        {59, "00:00:59", "00:59"},
        {3599, "00:59:59", "59:59"},     {3600, "01:00:00", "01:00:00"},
        {3725, "01:02:05", "01:02:05"},  {86399, "23:59:59", "23:59:59"},
        {90000, "25:00:00", "25:00:00"}, {360000, "100:00:00", "100:00:00"},
        {-5, "00:00:00", "00:00"},       {INT64_MIN, "00:00:00", "00:00"},
    };
    for (const auto& [seconds, clock, shortClock] : cases) {
        EXPECT_EQ(formatClock(seconds), clock) << seconds;
        EXPECT_EQ(formatShortClock(seconds), shortClock) << seconds;
    }
}

}  // namespace
}  // namespace OrvoUI::Model
