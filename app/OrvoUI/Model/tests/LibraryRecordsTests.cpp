/*
 * Checks small value types of the library: the text shown for a logged cloud request, the bars
 * drawn for a meeting's waveform, the start of a search date range, and whether search filters
 * narrow anything. The types are independent of each other, and each test builds its own values.
 * Enum cases are read back from their stored raw values, which can differ both from the
 * enumerator's name and from its label. Dates are seconds in UTC, built with the shared utc
 * helper, while the calendar passed in decides what a day is.
 */
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/MeetingWaveform.h"
#include "OrvoUI/Model/SearchFilters.h"

#include "UtcTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace OrvoUI::Model {
namespace {

using test_support::utc;

TEST(CloudRequestLogText, SummaryPartsAndTokens) {
    CloudRequestLog entry{.kind = CloudRequestKind::ask,
                          .lineCount = 1,
                          .charCount = 1200,
                          .redactions = 0,
                          .meetingCount = 1,
                          .succeeded = true};
    // One meeting, zero redactions and a success each add nothing to the text. 1200 characters are
    // shortened to 1.2k.
    EXPECT_EQ(entry.summary(), "1 line · 1.2k chars");
    entry.lineCount = 12;
    entry.meetingCount = 3;
    entry.redactions = 2;
    entry.succeeded = false;
    EXPECT_EQ(entry.summary(), "12 lines · 1.2k chars · 3 meetings · 2 redacted · failed");
    entry.lineCount = 0;
    entry.charCount = 1;
    entry.meetingCount = 0;
    entry.redactions = 0;
    entry.succeeded = true;
    // Only the line count has a singular form; the character count keeps its plural even for 1.
    EXPECT_EQ(entry.summary(), "0 lines · 1 chars");

    // The label needs both token counts, so it stays empty after the input count alone is set.
    EXPECT_EQ(entry.tokensLabel(), std::nullopt);
    entry.inputTokens = 15300;
    EXPECT_EQ(entry.tokensLabel(), std::nullopt);
    entry.outputTokens = 340;
    EXPECT_EQ(entry.tokensLabel(), "15.3k / 340");
    EXPECT_EQ(entry.sourceContextHash, std::nullopt);
}

TEST(CloudRequestLogText, KindsReadByRawValueOnly) {
    // The stored value is "ask-all", so the enumerator's own name must not be accepted.
    EXPECT_EQ(fromRawValue<CloudRequestKind>("ask-all"), CloudRequestKind::askAcross);
    EXPECT_EQ(fromRawValue<CloudRequestKind>("askAcross"), std::nullopt);
    EXPECT_EQ(label(CloudRequestKind::askAcross), "Ask · all meetings");
    EXPECT_EQ(label(CloudRequestKind::catchUp), "Catch me up");
    EXPECT_EQ(allCases<CloudRequestKind>().size(), 7u);
    EXPECT_EQ(fromRawValue<LineMark>("highlight"), LineMark::highlight);
    // Raw values are matched with their case: "Bookmark" is not a LineMark.
    EXPECT_EQ(fromRawValue<LineMark>("Bookmark"), std::nullopt);
}

TEST(MeetingWaveformBars, CoversEveryPeakAndScalesHeights) {
    // Ten peaks in three bars: bar i starts at peak i * 10 / 3 rounded down, giving starts 0, 3
    // and 6, and the last bar takes the remainder. A bar's height is 0.12 plus 0.84 times its
    // highest peak, so a peak of 1 gives 0.96.
    MeetingWaveform waveform{{0, 0.5, 0.25, 1, 0, 0, 0.75, 0, 0, 0.1}, 100};
    std::vector<double> asked;
    // The speaker look-up runs once per bar, with the time at which the bar starts: 0, 33.3 and
    // 66.7 of the 100 seconds. The last is past 50, gets no speaker and ends up with an empty id.
    const auto bars = waveform.bars(3, [&](double t) -> std::optional<std::string> {
        asked.push_back(t);
        return t < 50 ? std::optional<std::string>("s1") : std::nullopt;
    });
    ASSERT_EQ(bars.size(), 3u);
    // Peaks 0–2, 3–5 and 6–9.
    EXPECT_DOUBLE_EQ(bars[0].height, 0.12 + 0.84 * 0.5);
    EXPECT_DOUBLE_EQ(bars[1].height, 0.96);
    EXPECT_DOUBLE_EQ(bars[2].height, 0.12 + 0.84 * 0.75);
    EXPECT_EQ(bars[0].speakerID, "s1");
    EXPECT_EQ(bars[2].speakerID, "");
    // x is a fraction of the whole width, the bar's index over the bar count.
    EXPECT_DOUBLE_EQ(bars[1].x, 1.0 / 3.0);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_DOUBLE_EQ(asked[2], 100.0 * 2.0 / 3.0);

    // More bars than peaks: each peak is repeated over two bars, so no bar is left without a peak.
    // Peaks are held to the range 0 to 1 before scaling. A null look-up is allowed.
    const MeetingWaveform two{{-1, 2}, 10};
    const auto four = two.bars(4, nullptr);
    ASSERT_EQ(four.size(), 4u);
    for (int i : {0, 1}) EXPECT_DOUBLE_EQ(four[i].height, 0.12);  // a negative peak
    for (int i : {2, 3}) EXPECT_DOUBLE_EQ(four[i].height, 0.96);  // capped at 1

    EXPECT_TRUE(two.bars(0, nullptr).empty());
    EXPECT_TRUE(two.bars(-3, nullptr).empty());
    EXPECT_TRUE(MeetingWaveform{}.bars(5, nullptr).empty());

    // NaN peaks are passed over, so 0.5 is still the highest; a bar with nothing but NaN falls
    // back to the base height of 0.12.
    const MeetingWaveform odd{{NAN, 0.5, NAN}, 3};
    const auto oddBars = odd.bars(1, nullptr);
    EXPECT_DOUBLE_EQ(oddBars[0].height, 0.12 + 0.84 * 0.5);
    EXPECT_DOUBLE_EQ(MeetingWaveform({NAN}, 1).bars(1, nullptr)[0].height, 0.12);
}

TEST(SearchDateRangeSince, FollowsTheCalendarAcrossDaylightSaving) {
    const Calendar london{.timeZone = "Europe/London", .locale = "en_GB"};
    struct Case {
        SearchDateRange range;
        double now;
        std::optional<double> since;
    };
    // Longer ranges count calendar days and keep the local time. Month: 15 April 12:00 BST less 30
    // days is 16 March 12:00 GMT, so the UTC hour moves from 11 to 12. In the quarter row both
    // ends are in summer time and the UTC hour stays.
    const std::vector<Case> cases = {
        {SearchDateRange::any, utc(2025, 3, 30, 12, 0), std::nullopt},
        // Midnight of today, not 24 hours back: on the spring change day
        // midnight was still winter time (UTC).
        {SearchDateRange::today, utc(2025, 3, 30, 12, 0), utc(2025, 3, 30, 0, 0)},
        {SearchDateRange::today, utc(2025, 10, 26, 12, 0), utc(2025, 10, 25, 23, 0)},
        // A week back keeps the wall-clock time: 13:00 BST then 12:00 GMT.
        {SearchDateRange::week, utc(2025, 4, 2, 12, 0), utc(2025, 3, 26, 13, 0)},
        {SearchDateRange::week, utc(2025, 10, 30, 12, 0), utc(2025, 10, 23, 11, 0)},
        {SearchDateRange::month, utc(2025, 4, 15, 11, 0), utc(2025, 3, 16, 12, 0)},
        {SearchDateRange::quarter, utc(2025, 6, 30, 11, 0), utc(2025, 4, 1, 11, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.range)));
        EXPECT_EQ(since(c.range, c.now, london), c.since);
    }
    // The default calendar has no clock change in this week, so the same moment goes back exactly
    // seven times 24 hours, an hour earlier than in London.
    const Calendar utcCalendar;
    EXPECT_EQ(since(SearchDateRange::week, utc(2025, 4, 2, 12, 0), utcCalendar),
              utc(2025, 3, 26, 12, 0));
    // A time that is not a number falls on no day, so there is no start to return.
    EXPECT_EQ(since(SearchDateRange::today, NAN, london), std::nullopt);
    EXPECT_EQ(label(SearchDateRange::quarter), "Past 90 days");
    EXPECT_EQ(fromRawValue<SearchDateRange>("week"), SearchDateRange::week);
}

TEST(SearchFiltersState, ActiveWhenAnyFieldDiffers) {
    EXPECT_FALSE(SearchFilters::none().isActive());
    SearchFilters filters;
    filters.hasActionItems = true;
    EXPECT_TRUE(filters.isActive());
    SearchFilters unfiled;
    // Asking for meetings without a folder is a filter too, distinct from leaving the folder open.
    unfiled.folder = FolderScope::unfiled();
    EXPECT_TRUE(unfiled.isActive());
    EXPECT_NE(unfiled, SearchFilters::none());
    // Scopes compare by kind and by folder id.
    EXPECT_NE(FolderScope::folder("w1"), FolderScope::unfiled());
    EXPECT_EQ(FolderScope::folder("w1"), FolderScope::folder("w1"));
    EXPECT_NE(FolderScope::folder("w1"), FolderScope::folder("w2"));
}

}  // namespace
}  // namespace OrvoUI::Model
