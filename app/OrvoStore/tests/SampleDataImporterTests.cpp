/*
 * Tests the import of a sample data set into an empty library and the parsing of its display
 * labels ("Yesterday, 15:30", "3 h 12 min") into times and seconds. sampleData() builds a small
 * set with deliberate irregularities, the fixture imports it, and the tests read the store back.
 * Labels are relative, so results depend on the given now and calendar; the fixed time used here
 * lies just after a clock change, where a day is not 24 hours long. Label tests call the parsers
 * directly and need no store.
 */
#include "OrvoStore/SampleDataImporter.h"

#include "StoreFixture.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

namespace Importer = SampleDataImporter;
using namespace OrvoUI::Model;

const Calendar kLondon{"Europe/London", "en_GB"};
// Monday 26 October 2026, 12:00 in London, the day after clocks went back.
constexpr double kNow = 1'793'016'000;

// Makes a line whose time text and start second agree. The second must stay between 0 and 59,
// since nothing carries over into minutes; callers pass 1 to 16.
TranscriptLine sampleLine(const std::string& id, const std::string& speaker, int second) {
    TranscriptLine l;
    l.id = id;
    l.time = "00:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second);
    l.speakerID = speaker;
    l.text = "Line " + id;
    l.startSeconds = second;
    return l;
}

// A data set of the documented shape: 9 people, 9 directory entries, 2
// folders, 6 meetings, 16 + 6 lines, 3 roster entries, 7 sections, 9 action
// items, 9 terms and 6 templates.
SampleData sampleData() {
    SampleData d;
    d.people.push_back(Person{"me", "You", "Y", "Owner", 0});
    for (int i = 1; i < 9; ++i)
        d.people.push_back(Person{"p" + std::to_string(i), "Person " + std::to_string(i),
                                  "P" + std::to_string(i), "Role", i});
    for (const auto& p : d.people)
        d.directory.push_back(
            PersonSummary{p.id, p.id == "p1" ? VoiceProfile::enrolled : VoiceProfile::learning, 2});
    // p2's entry now names p1 as well, with the learning voice. The import must still give p1 the
    // enrolled voice of the earlier entry.
    d.directory[2].personID = "p1";  // a repeat: the first entry wins
    d.folders = {MeetingFolder{"work", "Work", std::nullopt, std::nullopt, 0},
                 MeetingFolder{"home", "Home", std::nullopt, std::nullopt, 1}};
    // The labels cover each form the importer has to read: relative days, dates with and without a
    // time, an incomplete time and an empty duration. "Wed 5 Oct" names the wrong weekday, as that
    // day is a Monday in 2026.
    const std::vector<std::tuple<const char*, const char*, const char*, MeetingTone>> meetings = {
        {"loan", "Today, 10:00", "52 min", MeetingTone::ready},
        {"room", "Yesterday, 15:30", "3 h 12 min", MeetingTone::local},
        {"m3", "Sat 24 Oct, 09:00", "1 h 05 min", MeetingTone::queued},
        {"m4", "Wed 5 Oct, 08:15", "2 h", MeetingTone::ready},
        {"m5", "Today", "", MeetingTone::ready},
        {"m6", "Sun 25 Oct, 7", "<1 min", MeetingTone::local},
    };
    for (const auto& [id, when, duration, tone] : meetings) {
        Meeting m;
        m.id = id;
        m.title = std::string("Title ") + id;
        m.short_ = id;
        m.when = when;
        m.duration = duration;
        m.template_ = std::string(id) == "loan" ? "Loan review" : "General";
        m.speakerIDs = {"me", "p1"};
        m.tone = tone;
        m.starred = std::string(id) == "m3";
        m.tags = {"demo"};
        m.folderID = std::string(id) == "loan" ? std::optional<std::string>("work") : std::nullopt;
        d.meetings.push_back(m);
    }
    for (int i = 1; i <= 16; ++i)
        d.meetingLines.push_back(sampleLine("l" + std::to_string(i), i % 2 ? "me" : "p1", i));
    d.roomMeetingID = "room";
    // Speakers rotate through r2, r3 and r1, so each of the three roster entries below has two
    // lines.
    for (int i = 1; i <= 6; ++i)
        d.roomMeetingLines.push_back(
            sampleLine("r" + std::to_string(i), "r" + std::to_string(1 + i % 3), i));
    for (std::int64_t uid = 1; uid <= 3; ++uid)
        d.roomMeetingRoster.push_back(MeetingSpeakerInfo{"r" + std::to_string(uid), uid, uid == 1,
                                                         std::nullopt, 10.0 * uid, 0, 1, false,
                                                         std::vector<float>{0.5f}});
    // Only "loan" gets a summary. "m4" and "m5" are also marked ready but have none, which the
    // import has to handle.
    for (int i = 0; i < 7; ++i) {
        SummaryItem item;
        item.text = "Point " + std::to_string(i);
        item.bullet = true;
        item.cites = {Citation("l7", "00:07", "loan")};
        d.summaries["loan"].push_back(SummarySection{"Section " + std::to_string(i), {item}});
    }
    for (int i = 0; i < 9; ++i) {
        ActionItem a;
        a.id = "a" + std::to_string(i);
        a.task = "Task " + std::to_string(i);
        a.ownerID = i == 0 ? "" : "p1";
        // Three kinds of due text: one that names a day and is overdue, one that is overdue but
        // names no day, and readable dates on items that are not overdue.
        a.due = i == 1 ? "Yesterday" : i == 2 ? "Soon" : "Fri 30 Oct";
        a.overdue = i == 1 || i == 2;
        a.meetingID = "loan";
        a.key = i == 3 ? std::optional<std::string>("OPS-1") : std::nullopt;
        a.aiSuggested = i == 4;
        d.actionItems.push_back(a);
    }
    // Counts arrive as text, so some are empty, not numeric or signed.
    const std::vector<std::string> seen = {"12", "", "lots", "-3", "+4", "0", "7", "1", "2"};
    for (int i = 0; i < 9; ++i)
        d.glossary.push_back(GlossaryTerm{"Term" + std::to_string(i), "Jargon", "", "Means it",
                                          "EN", seen[static_cast<std::size_t>(i)]});
    for (int i = 0; i < 6; ++i)
        d.templates.push_back(SummaryTemplate{
            Icon::notes, "Template " + std::to_string(i), "Built-in", "About", {"Decisions"}, ""});
    return d;
}

class SampleImport : public test::WatchedStoreTest {
  protected:
    // Imports the fixture's data, which a test may change first. Passing nullopt leaves the
    // current time to the store's clock.
    Importer::Report run(std::optional<double> now = kNow) {
        return Importer::importSampleData(*store, data, now, kLondon);
    }
    double startedAt(const std::string& id) { return store->meeting(id)->startedAt; }
    SampleData data = sampleData();
};

TEST_F(SampleImport, FillsAnEmptyLibraryInOneTransaction) {
    test::LogCapture logs;
    const auto report = run();
    // The 22 lines are loan's 16 plus room's 6.
    EXPECT_EQ(report, (Importer::Report{9, 6, 22, 1, 9, 9, 6, 2}));
    // The whole import shows up as one change, not one for each meeting or line.
    EXPECT_EQ(announced(), std::vector{StoreChange::all()});
    EXPECT_EQ(logs.messages("store"),
              std::vector<std::string>{"sample data imported: 6 meetings, 22 lines"});

    EXPECT_EQ(store->people().size(), 9u);
    EXPECT_EQ(store->person("me")->name, "You");
    EXPECT_EQ(store->person("p1")->voice, VoiceProfile::enrolled);
    const auto loan = store->meeting("loan");
    ASSERT_TRUE(loan);
    EXPECT_EQ(loan->folderID, "work");
    EXPECT_EQ(loan->aiState, AIState::ready);
    EXPECT_EQ(loan->privacy, PrivacyState::cloudAllowed);
    EXPECT_EQ(loan->lifecycle, MeetingLifecycle::finished);
    // The tone sets privacy as well as AI state: "local" keeps a meeting on the device, while a
    // ready one such as "loan" allows the cloud.
    EXPECT_EQ(store->meeting("room")->privacy, PrivacyState::localOnly);
    EXPECT_EQ(store->meeting("room")->roomVoices, RoomVoices::separate);
    EXPECT_EQ(store->meeting("room")->speakerEngine, SpeakerEngine::unified);
    EXPECT_EQ(store->meeting("m3")->aiState, AIState::queued);
    // Ready in the data set, but without a summary to show.
    EXPECT_EQ(store->meeting("m4")->aiState, AIState::off);
    EXPECT_EQ(store->lineCount("loan"), 16);
    EXPECT_EQ(store->roster("room").size(), 3u);
    // The sample roster carries voices, but the import drops them and keeps only the rows.
    EXPECT_EQ(count("SELECT count(*) FROM meeting_roster WHERE voice IS NULL"), 3);
    // The sample data sets no marks; the importer adds these two itself.
    EXPECT_EQ(store->marks(LineMark::bookmark, "loan"), std::set<std::string>{"l7"});
    EXPECT_EQ(store->marks(LineMark::highlight, "loan"), std::set<std::string>{"l8"});
    const auto summary = store->currentSummary("loan");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->template_, "Loan review");
    EXPECT_EQ(summary->sections.size(), 7u);
    // The citation still points at l7, so line ids must survive the import unchanged.
    EXPECT_EQ(summary->sections[0].items[0].citations[0].lineID, "l7");

    // Audio rows without files.
    const auto audio = store->audioFiles("loan", true);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].relativePath, "loan/mic-me.m4a");
    EXPECT_EQ(audio[0].byteSize, 24'100'000);
    EXPECT_EQ(audio[1].track, Track::others);
    // The length comes from the meeting's "52 min": 52 * 60 = 3120 seconds.
    EXPECT_EQ(audio[1].durationSeconds, 3120.0);
    EXPECT_FALSE(std::filesystem::exists(store->audioURL(audio[0])));

    const auto items = store->actionItems(std::nullopt, true);
    ASSERT_EQ(items.size(), 9u);
    // An empty owner id is stored as no owner.
    EXPECT_FALSE(items[0].ownerID);
    // Only overdue items get a due date. Others keep just the label, so "Fri 30 Oct" is not turned
    // into a time.
    EXPECT_EQ(items[1].dueDate, 1'792'882'800.0);  // yesterday at midnight
    EXPECT_FALSE(items[2].dueDate) << "a due text that names no day";
    EXPECT_FALSE(items[5].dueDate) << "not overdue";
    EXPECT_EQ(items[5].dueLabel, "Fri 30 Oct");
    EXPECT_EQ(items[3].externalKey, "OPS-1");
    EXPECT_EQ(items[4].suggestion, SuggestionState::pending);
    std::vector<std::int64_t> counts;
    for (const auto& g : store->glossary()) counts.push_back(g.seenCount);
    // Text that is not a number counts as 0; signs are read, so "-3" stays negative and "+4" gives
    // 4.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{12, 0, 0, -3, 4, 0, 7, 1, 2}));
    EXPECT_EQ(store->glossary().front().source, "sample");
    EXPECT_EQ(store->templates().front().icon, std::string(rawValue(Icon::notes)));
}

TEST_F(SampleImport, LabelsBecomeTimesInTheCalendarsZone) {
    run();
    EXPECT_EQ(startedAt("loan"), 1'793'008'800);  // today 10:00 GMT
    // Yesterday had 25 hours, so its midnight lies 90000 seconds before today's. Taking off 86400
    // instead would land on 01:00 summer time.
    EXPECT_EQ(startedAt("room"), 1'792'942'200);  // yesterday 15:30 GMT
    EXPECT_EQ(startedAt("m3"), 1'792'828'800);    // Saturday 09:00 BST
    // Midnight of 5 October in summer time, plus 08:15. The wrong weekday in the label is ignored.
    EXPECT_EQ(startedAt("m4"), 1'791'154'800 + 8 * 3600 + 15 * 60);
    EXPECT_EQ(startedAt("m5"), 1'792'972'800);  // midnight
    EXPECT_EQ(startedAt("m6"), 1'792'882'800);  // one number: midnight of that day
    // "<1 min" counts as a full minute, and an empty label as 0.
    const std::vector<std::pair<std::string, std::int64_t>> durations = {
        {"loan", 3120}, {"room", 11520}, {"m3", 3900}, {"m4", 7200}, {"m5", 0}, {"m6", 60}};
    for (const auto& [id, seconds] : durations)
        EXPECT_EQ(store->meeting(id)->durationSeconds, seconds) << id;
}

TEST(SampleDataLabels, DaysAroundLeapDaysYearEndsAndClockChanges) {
    struct Case {
        const char* label;
        double now;
        std::optional<double> expected;
    };
    // The first two run at ten past midnight on 1 March, where yesterday depends on the leap year.
    // A date without a year means its latest past occurrence: seen from January 2027, 5 October is
    // in 2026. Impossible dates, full month names and missing numbers give no day.
    const std::vector<Case> days = {
        {"Yesterday", 1'835'482'200, 1'835'395'200},  // 1 Mar 2028 → 29 Feb
        {"Yesterday", 1'803'859'800, 1'803'772'800},  // 1 Mar 2027 → 28 Feb
        {"Mon 5 Oct", 1'798'977'600, 1'791'154'800},  // 3 Jan 2027 → Oct 2026
        {"Mon 5 Oct", 1'792'494'000, 1'791'154'800},  // 20 Oct 2026 → same year
        {"Tue 30 Feb", kNow, std::nullopt},
        {"Oct", kNow, std::nullopt},
        {"5 October", kNow, std::nullopt},
        {"x Oct", kNow, std::nullopt},
        {"", kNow, std::nullopt},
    };
    for (const auto& c : days)
        EXPECT_EQ(Importer::parseDay(c.label, c.now, kLondon), c.expected) << c.label;

    // parseWhen falls back part by part where parseDay gives nothing: an unreadable day becomes
    // today, and an unreadable time such as 25:00 becomes midnight. On 29 March clocks jump from
    // 01:00 to 02:00, so 01:30 becomes 02:00 summer time. On 25 October 01:30 occurs twice, and
    // the summer time one, 00:30 UTC, is taken.
    const std::vector<Case> times = {
        {"Yesterday, 15:30", 1'835'482'200, 1'835'451'000},   // 29 Feb 2028 15:30
        {"Yesterday, 15:30", 1'803'859'800, 1'803'828'600},   // 28 Feb 2027
        {"Sun 29 Mar, 01:30", 1'774'800'000, 1'774'746'000},  // skipped: the next valid time
        {"Sun 25 Oct, 01:30", kNow, 1'792'888'200},           // repeated: the first
        {"Today, 25:00", kNow, 1'792'972'800},
        {"Today, 10:00:30", kNow, 1'792'972'800},
        {"Nonsense, 10:00", kNow, 1'793'008'800},
    };
    for (const auto& c : times)
        EXPECT_EQ(Importer::parseWhen(c.label, c.now, kLondon), c.expected) << c.label;

    // Hours and minutes add up: 3 * 3600 + 12 * 60 = 11520. A unit without a number adds nothing.
    for (const auto& [label, seconds] :
         std::vector<std::pair<const char*, std::int64_t>>{{"3 h 12 min", 11520},
                                                           {"1 h 05 min", 3900},
                                                           {"52 min", 3120},
                                                           {"2 h", 7200},
                                                           {"", 0},
                                                           {"h", 0}})
        EXPECT_EQ(Importer::parseDuration(label), seconds) << label;
}

TEST(SampleDataLabels, MonthsAndYearsAreGregorianInEveryLocale) {
    // Midnight of 5 October and 09:00 of 24 October 2026 in London.
    const std::vector<std::pair<const char*, double>> labels = {
        {"Mon 5 Oct", 1'791'154'800},
        {"Sat 24 Oct, 09:00", 1'792'828'800},
    };
    // These locales can bring another calendar or other month names. In the Thai calendar 2026 is
    // the year 2569, so the labels must be read with English months and Gregorian years whatever
    // the locale says.
    for (const char* locale : {"ar_SA", "th_TH", "fa_IR", "ja_JP@calendar=japanese"}) {
        const Calendar calendar{"Europe/London", locale};
        EXPECT_EQ(Importer::parseDay(labels[0].first, kNow, calendar), labels[0].second) << locale;
        EXPECT_EQ(Importer::parseWhen(labels[1].first, kNow, calendar), labels[1].second) << locale;
    }
}

TEST_F(SampleImport, ASecondImportIsRefusedAndWritesNothing) {
    run();
    // Discards the change announced by the first import, so that the final check covers only the
    // refused one.
    announced();
    const auto before = dump();
    EXPECT_EQ(platform::testing::errorOf([&] { run(); }, StoreError::notFound("x")),
              StoreError::storeNotEmpty());
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

TEST_F(SampleImport, AnExistingFolderIsKeptAndNotCounted) {
    // A folder alone does not make the library count as non-empty. The clashing "home" keeps its
    // own name and position, and only "work" is counted as imported.
    exec(
        "INSERT INTO folders (id, name, position, created_at, updated_at) VALUES ('home', "
        "'Mine', 7, 1, 1)");
    // With no time passed, labels are resolved against the store's clock; loan's start time below
    // shows it.
    clock = kNow;
    EXPECT_EQ(run(std::nullopt).folders, 1);
    EXPECT_EQ(store->folder("home")->name, "Mine");
    EXPECT_EQ(store->folder("home")->position, 7);
    EXPECT_EQ(startedAt("loan"), 1'793'008'800);
}

TEST_F(SampleImport, TheAppsDemoDatasetFillsAnEmptyLibrary) {
    data = Importer::demoData();
    // The demo set has the shape of sampleData(), except for 4 instead of 1 in the fourth count.
    // Its room meeting is "plan".
    EXPECT_EQ(run(), (Importer::Report{9, 6, 22, 4, 9, 9, 6, 2}));
    EXPECT_EQ(store->lineCount("loan"), 16);
    EXPECT_EQ(store->lineCount("plan"), 6);
    EXPECT_EQ(store->roster("plan").size(), 3u);
    EXPECT_EQ(store->meeting("plan")->roomVoices, RoomVoices::separate);
    const auto summary = store->currentSummary("loan");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->template_, "Requirement workshop");
    EXPECT_EQ(store->person("me")->voice, VoiceProfile::enrolled);
    EXPECT_EQ(store->meeting("arch")->durationSeconds, 11520);
    // The one overdue item gets a real due date, in the past.
    for (const auto& item : store->actionItems(std::nullopt, true)) {
        // Requires a date on a6 and, just as strictly, none on the other items.
        EXPECT_EQ(item.dueDate.has_value(), item.id == "a6") << item.id;
        if (item.dueDate) {
            EXPECT_LT(*item.dueDate, kNow);
        }
    }
}

}  // namespace
}  // namespace OrvoStore
