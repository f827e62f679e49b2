// The meeting export's text documents: the fixture meeting against the
// checked-in golden files byte for byte, the options that leave sections
// out, the text file's summary, absolute dates in the user's zone, SRT cue
// timing, the JSON's keys and dates, and file names.

#include "OrvoUI/Model/ContractKit/ExportStore.h"
#include "OrvoUI/Model/Export/MeetingExport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace OrvoUI::Model;
using ContractKit::exportLine;
using ContractKit::ExportStore;

namespace {

// The folder comes from a macro that the build has to define. It is read by the comparison and
// written to when the golden files are renewed.
const std::filesystem::path goldenFolder = ORVO_EXPORT_GOLDEN_DIR;

// Binary mode keeps line ends as they are on disk, so no platform translates them before the
// comparison. A file that cannot be opened gives an empty string and shows up as a mismatch.
std::string goldenText(const std::string& name) {
    std::ifstream in(goldenFolder / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<ExportStore> fixtureStore() {
    auto store = std::make_unique<ExportStore>();
    ContractKit::addExportFixture(*store);
    return store;
}

std::string rendered(ExportFormat format, const ExportStore& store,
                     const ExportOptions& options = {}, const std::string& id = "m1") {
    std::optional<std::string> document = MeetingExport::render(format, id, store, options);
    EXPECT_TRUE(document) << rawValue(format);
    return document.value_or("<none>");
}

// Turns off the sections and the details of how lines are written, so that a test can switch on
// just what it is about. What is left is the title and the meta line.
ExportOptions nothingChosen() {
    ExportOptions options;
    options.summary = options.transcript = options.actionItems = false;
    options.timestamps = options.speakerNames = options.paragraphs = options.translations = false;
    return options;
}

// Only the summary chosen.
ExportOptions summaryAlone() {
    ExportOptions options = nothingChosen();
    options.summary = true;
    return options;
}

// A meeting of today, 5 minutes long; its header line reads
// "Today · 5 min · ".
Meeting todaysMeeting(std::string id, std::string title) {
    // startedAt stays unset, so the word "Today" is written as it stands and the expected text
    // does not depend on the day of the run. The template is empty too, which is why the header
    // line ends in a separator and a space.
    Meeting meeting;
    meeting.id = std::move(id);
    meeting.title = std::move(title);
    meeting.when = "Today";
    meeting.duration = "5 min";
    return meeting;
}

// Whether every object in `value`, at every depth, lists its keys in
// ascending order as written in `text`.
void expectKeysAscending(const nlohmann::ordered_json& value) {
    // This works only on ordered_json, which keeps the order of the text; the plain json type
    // sorts its keys, and the check would pass whatever was written.
    if (value.is_object()) {
        // Starting from an empty string lets the first key pass, as long as it is not empty
        // itself.
        std::string previous;
        for (const auto& [key, member] : value.items()) {
            EXPECT_LT(previous, key);
            previous = key;
            expectKeysAscending(member);
        }
    } else if (value.is_array()) {
        // Arrays have no keys of their own but can hold objects, so the walk goes on into them.
        for (const auto& member : value) expectKeysAscending(member);
    }
}

}  // namespace

TEST(MeetingExport, FixtureMatchesTheGoldenFiles) {
    const auto store = fixtureStore();
    const struct {
        ExportFormat format;
        const char* golden;
    } goldens[] = {{ExportFormat::markdown, "launch-review.md"},
                   {ExportFormat::text, "launch-review.txt"},
                   {ExportFormat::subtitles, "launch-review.srt"},
                   {ExportFormat::json, "launch-review.json"}};
    for (const auto& g : goldens) {
        SCOPED_TRACE(g.golden);
        const std::string document = rendered(g.format, *store);
        // ORVO_WRITE_GOLDENS=1 rewrites them after a deliberate change of format.
        if (std::getenv("ORVO_WRITE_GOLDENS")) {
            // While rewriting, the comparison is skipped, so a run with the variable set proves
            // nothing about the format. Run the test again without it.
            std::ofstream(goldenFolder / g.golden, std::ios::binary) << document;
            continue;
        }
        EXPECT_EQ(document, goldenText(g.golden));
    }
    // The PDF format yields the Markdown text at this level.
    EXPECT_EQ(rendered(ExportFormat::pdf, *store), rendered(ExportFormat::markdown, *store));
    // An unknown meeting gives no document at all, not an empty one; a meeting without cues gives
    // an empty subtitle file instead.
    EXPECT_EQ(MeetingExport::render(ExportFormat::json, "missing", *store, {}), std::nullopt);
    EXPECT_EQ(MeetingExport::render(ExportFormat::subtitles, "missing", *store, {}), std::nullopt);
}

TEST(MeetingExport, OptionsLeaveSectionsOut) {
    const auto store = fixtureStore();
    const std::string meta = "Tue 5 Mar 2024, 09:30 \u00B7 1 h 03 min \u00B7 Standup";
    // With everything off, Markdown still has a blank line between title and meta line, and the
    // text file has none.
    EXPECT_EQ(rendered(ExportFormat::markdown, *store, nothingChosen()),
              "# Launch review\n\n" + meta + "\n");
    EXPECT_EQ(rendered(ExportFormat::text, *store, nothingChosen()),
              "Launch review\n" + meta + "\n");
    EXPECT_EQ(rendered(ExportFormat::pdf, *store, nothingChosen()),
              rendered(ExportFormat::markdown, *store, nothingChosen()));

    // Bookmarks only, with no line bookmarked.
    ExportOptions bookmarksOnly;
    bookmarksOnly.bookmarksOnly = true;
    // This is a toggle: it clears the mark only because the fixture has l3 bookmarked. If the
    // fixture bookmarked another line, or not this one, the checks below would fail.
    store->toggleMark(LineMark::bookmark, "m1", "l3");
    EXPECT_EQ(rendered(ExportFormat::markdown, *store, bookmarksOnly).find("## Transcript"),
              std::string::npos);
    EXPECT_EQ(rendered(ExportFormat::text, *store, bookmarksOnly).find("TRANSCRIPT"),
              std::string::npos);
    // A chosen section with nothing in it stays in the JSON as an empty array, while Markdown and
    // text drop its heading. A section that was not chosen has no key at all, as checked further
    // down.
    EXPECT_EQ(
        nlohmann::json::parse(rendered(ExportFormat::json, *store, bookmarksOnly))["transcript"],
        nlohmann::json::array());
    EXPECT_EQ(rendered(ExportFormat::subtitles, *store, bookmarksOnly), "");

    // Summary chosen, no sections, an edited document stored.
    ExportStore edited;
    // The meeting has an edited summary but no generated sections. Markdown and text then write no
    // summary, while the JSON carries the edited document under its own key beside the empty list
    // of sections.
    edited.addMeeting(todaysMeeting("e", "E"));
    edited.setSummaryDocument("e", "## Mine\n\n- kept");
    const ExportOptions summaryOnly = summaryAlone();
    EXPECT_EQ(rendered(ExportFormat::markdown, edited, summaryOnly, "e"),
              "# E\n\nToday \u00B7 5 min \u00B7 \n");
    EXPECT_EQ(rendered(ExportFormat::text, edited, summaryOnly, "e"),
              "E\nToday \u00B7 5 min \u00B7 \n");
    const auto json = nlohmann::json::parse(rendered(ExportFormat::json, edited, summaryOnly, "e"));
    EXPECT_EQ(json["summary"], nlohmann::json::array());
    EXPECT_EQ(json["summaryMarkdown"], "## Mine\n\n- kept");
    EXPECT_FALSE(json.contains("startedAt"));
    EXPECT_FALSE(json.contains("transcript"));
    EXPECT_FALSE(json.contains("actionItems"));

    // Without any stored translation the headings have no suffix.
    ExportOptions french;
    french.translationTarget = TranslationDestination::french;
    // The line end after the heading is part of the search, so a heading with a suffix would not
    // match.
    EXPECT_NE(rendered(ExportFormat::markdown, *store, french).find("\n## Transcript\n"),
              std::string::npos);
    EXPECT_NE(rendered(ExportFormat::text, *store, french).find("\nTRANSCRIPT\n"),
              std::string::npos);
}

// The text file's summary is the one the Markdown file has, the user's
// edited document when there is one, written as the app shows it: marks and
// escapes gone, headings in upper case.
TEST(MeetingExport, TextSummaryIsTheShownSummary) {
    // The two items cover what has to go from the text: bold marks, a backslash escape and code
    // marks. The escaped asterisk must survive as a plain one.
    SummaryItem three;
    three.text = "Ship **three** builds";
    SummaryItem escaped;
    escaped.text = "5 \\* 3 is `15`";
    // The second section has no items, yet its heading is still written.
    const std::vector<SummarySection> generated = {{"Decisions", {three, escaped}},
                                                   {"Open *questions*", {}}};
    const struct {
        const char* name;
        std::optional<std::string> edited;
        std::string summary;  // what follows the meta line
    } cases[] = {
        {"generated sections", std::nullopt,
         "\nDECISIONS\n\u2022 Ship three builds\n\u2022 5 * 3 is 15\n\nOPEN QUESTIONS\n"},
        {"edited document",
         "## Decisions\n\n- Ship **two** builds, _edited_\n- 5 \\* 3\n\n## Risks\n\n"
         "1. Vendor [late](https://example.com)\n2. Budget\n\nA paragraph that\nwraps.",
         "\nDECISIONS\n\u2022 Ship two builds, edited\n\u2022 5 * 3\n\nRISKS\n1. Vendor late\n"
         "2. Budget\nA paragraph that wraps.\n"},
        {"edited document without a first heading",
         "Prose first.\n\n- top\n  - nested\n\n> quoted\n\n# Next\n\n```\nx = 1\n```",
         "\nProse first.\n\u2022 top\n  \u2022 nested\n> quoted\n\nNEXT\nx = 1\n"},
    };
    // In the edited documents, dashes become bullets while list numbers, the nested indent and the
    // quote mark stay. A paragraph's wrapped lines are joined by a space, so "that\nwraps."
    // becomes "that wraps.", and code keeps its text without the fences.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportStore store;
        store.addMeeting(todaysMeeting("s", "S"));
        // The generated sections are stored in each case, so the edited cases show that the user's
        // document takes their place.
        store.setSummary("s", generated);
        if (c.edited) store.setSummaryDocument("s", *c.edited);
        EXPECT_EQ(rendered(ExportFormat::text, store, summaryAlone(), "s"),
                  "S\nToday \u00B7 5 min \u00B7 \n" + c.summary);
    }
}

// A file is read on later days than the list's "Today" was true on: the
// meeting's date and a relative due word are written as days, in the
// user's zone, and the list's texts stay only where no day is known.
TEST(MeetingExport, DatesAreAbsoluteInTheUsersZone) {
    // A Saturday evening in New York, already Sunday in UTC.
    const Calendar newYork{"America/New_York", "en_US"};
    // 20:45 in New York on 2 January is 01:45 UTC on 3 January. Counting days in UTC would turn
    // "tomorrow" into 4 January, so each relative word below would expose a wrong zone.
    const std::optional<double> start = dateAt(newYork, 2027, 1, 2, 20, 45, 0);
    const std::optional<double> resolved = dateAt(newYork, 2027, 1, 15, 0, 0, 0);
    ASSERT_TRUE(start && resolved);
    ExportOptions options = nothingChosen();
    options.actionItems = true;
    options.calendar = newYork;

    ExportStore store;
    Meeting meeting;
    meeting.id = "r";
    meeting.title = "Stand-up";
    meeting.when = "Today, 20:45";
    meeting.duration = "14 min";
    meeting.template_ = "Stand-up";
    meeting.startedAt = start;
    // A copy with the same texts but no start, to show what is written when there is no day to
    // count from.
    Meeting undated = meeting;
    undated.id = "u";
    undated.startedAt = std::nullopt;
    store.addMeeting(meeting);
    store.addMeeting(undated);

    // "Today", "tomorrow" and "Yesterday" are counted from the meeting's start, whatever their
    // case or surrounding spaces. A weekday name becomes a date only with a resolved day. Text
    // that already names a date, such as "Fri 9 Oct", stays even when a resolved day is there.
    const struct {
        const char* due;
        std::optional<double> dueDate;
        const char* written;
    } dues[] = {
        {"Today", std::nullopt, "Sat 2 Jan 2027"},
        {"tomorrow", std::nullopt, "Sun 3 Jan 2027"},
        {" Yesterday ", std::nullopt, "Fri 1 Jan 2027"},
        {"Monday", std::nullopt, "Monday"},  // which week is the summary's to say
        {"FRI", std::nullopt, "FRI"},
        {"Friday", resolved, "Fri 15 Jan 2027"},  // the summary's own resolution
        {"next week", std::nullopt, "next week"},
        {"Fri 9 Oct", resolved, "Fri 9 Oct"},
        {"Fridays", std::nullopt, "Fridays"},
    };
    // Both meetings get the items in table order, because the checks below use the table's index
    // as the position in the JSON list.
    for (std::size_t i = 0; i < std::size(dues); ++i) {
        ActionItem item;
        item.id = "a" + std::to_string(i);
        item.task = "Task " + std::to_string(i);
        item.due = dues[i].due;
        item.dueDate = dues[i].dueDate;
        item.meetingID = "r";
        store.addActionItem(item);
        item.meetingID = "u";
        // The undated meeting's item loses its resolved day too; otherwise "Friday" could still be
        // written as a date.
        item.dueDate = std::nullopt;
        store.addActionItem(item);
    }

    const std::string meta = "Sat 2 Jan 2027, 20:45 \u00B7 14 min \u00B7 Stand-up";
    const std::string markdown = rendered(ExportFormat::markdown, store, options, "r");
    // rfind with position 0 looks only at the start of the string, so this checks that the
    // document begins with the title and the meta line.
    EXPECT_EQ(markdown.rfind("# Stand-up\n\n" + meta + "\n", 0), 0u) << markdown;
    EXPECT_EQ(
        rendered(ExportFormat::text, store, options, "r").rfind("Stand-up\n" + meta + "\n", 0), 0u);
    const auto json = nlohmann::json::parse(rendered(ExportFormat::json, store, options, "r"));
    EXPECT_EQ(json["when"], "Sat 2 Jan 2027, 20:45");
    // The JSON has the moment twice: "when" in the user's zone for reading, and "startedAt" in
    // UTC, here already the next day.
    EXPECT_EQ(json["startedAt"], "2027-01-03T01:45:00Z");
    const auto undatedJson =
        nlohmann::json::parse(rendered(ExportFormat::json, store, options, "u"));
    EXPECT_EQ(undatedJson["when"], "Today, 20:45");
    EXPECT_EQ(rendered(ExportFormat::text, store, nothingChosen(), "u"),
              "Stand-up\nToday, 20:45 \u00B7 14 min \u00B7 Stand-up\n");

    const std::string undatedMarkdown = rendered(ExportFormat::markdown, store, options, "u");
    for (std::size_t i = 0; i < std::size(dues); ++i) {
        SCOPED_TRACE(dues[i].due);
        // The search text runs from the task to the closing bracket and line end, so a due text
        // with anything added or missing is not found.
        const std::string task = "- [ ] Task " + std::to_string(i) + " (due ";
        EXPECT_NE(markdown.find(task + dues[i].written + ")\n"), std::string::npos) << markdown;
        EXPECT_EQ(json["actionItems"][i]["due"], dues[i].written);
        // No start to count from: the words stay as the summary wrote them.
        EXPECT_NE(undatedMarkdown.find(task + dues[i].due + ")\n"), std::string::npos);
        EXPECT_EQ(undatedJson["actionItems"][i]["due"], dues[i].due);
    }
}

TEST(MeetingExport, SubtitleCues) {
    struct Case {
        const char* name;
        std::vector<TranscriptLine> lines;
        bool speakerNames;
        std::string expected;
    };
    // A cue ends where the next one starts, within limits. In the first case, "One" would end at
    // once because "Two" starts at the same second, so it is raised to 1 s; "Two" has 35 s until
    // "Three" and is cut to 10 s; "Three" has no next cue and gets 4 s. In the last case, each
    // break character becomes one space, so "\r\n" leaves two; a blank line would end the cue in
    // an SRT file.
    const std::vector<Case> cases = {
        {"at least 1 s, at most 10 s, the last 4 s",
         {exportLine("a", "00:00:05", "ana", "One", 5, 1),
          exportLine("b", "00:00:05", "ana", "Two", 5, 1),
          exportLine("c", "00:00:40", "ana", "Three", 40, 1)},
         false,
         "1\n00:00:05,000 --> 00:00:06,000\nOne\n\n"
         "2\n00:00:05,000 --> 00:00:15,000\nTwo\n\n"
         "3\n00:00:40,000 --> 00:00:44,000\nThree\n"},
        {"hours past two digits, marks dropped, the speaker's name",
         {exportLine("a", "01:02:03", "ana", "[e-KYC] {um }ready", 3723, 1),
          exportLine("b", "100:00:00", "bao", "Late", 360000, 1)},
         true,
         "1\n01:02:03,000 --> 01:02:13,000\nAna: e-KYC ready\n\n"
         "2\n100:00:00,000 --> 100:00:04,000\nbao: Late\n"},
        {"a line break cannot split a cue",
         {exportLine("a", "00:00:01", "ana", "Top\n\nBottom\r\nEnd", 1, 1)},
         false,
         "1\n00:00:01,000 --> 00:00:05,000\nTop  Bottom  End\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportStore store;
        // Only "ana" has a person record. "bao" has none, so the cue falls back to the id as the
        // name.
        store.addPerson({"ana", "Ana", "A", "", 1});
        Meeting meeting;
        meeting.id = "s";
        store.addMeeting(meeting, c.lines);
        ExportOptions options;
        options.speakerNames = c.speakerNames;
        options.transcript = false;  // subtitles read the lines all the same
        EXPECT_EQ(rendered(ExportFormat::subtitles, store, options, "s"), c.expected);
    }
}

TEST(MeetingExport, JsonKeysDatesAndBrokenText) {
    const auto store = fixtureStore();
    const std::string text = rendered(ExportFormat::json, *store);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Parsed in written order, as the key check needs.
    const auto ordered = nlohmann::ordered_json::parse(text);
    expectKeysAscending(ordered);
    EXPECT_EQ(ordered["startedAt"], "2024-03-05T09:30:00Z");
    // The two spaces at the end belong to the line and must not be trimmed.
    EXPECT_EQ(ordered["transcript"][0]["text"], "welcome to the e-KYC review.  ");

    // Fractions of a second are rounded down, not to the nearest and not towards zero: 0.999 stays
    // in second 0, and -0.5 belongs to the last second of 1969. The third value, a tenth of a
    // second before 2100, must not reach the new year.
    const struct {
        double startedAt;
        const char* expected;
    } dates[] = {{0.999, "1970-01-01T00:00:00Z"},
                 {-0.5, "1969-12-31T23:59:59Z"},
                 {4102444799.9, "2099-12-31T23:59:59Z"}};
    for (const auto& d : dates) {
        ExportStore dated;
        Meeting meeting;
        meeting.id = "d";
        meeting.startedAt = d.startedAt;
        dated.addMeeting(meeting);
        EXPECT_EQ(nlohmann::json::parse(rendered(ExportFormat::json, dated, {}, "d"))["startedAt"],
                  d.expected);
    }

    // Bytes that are not UTF-8 (a damaged store) cost only themselves.
    ExportStore broken;
    Meeting meeting;
    meeting.id = "b";
    // 0xC3 opens a two-byte character, but the "(" after it cannot continue one. Only the first
    // byte is replaced and the bracket survives.
    meeting.title = "Bad \xC3\x28 title";
    // These are the first two bytes of a three-byte character that is cut off. They become one
    // replacement character together, not one each.
    broken.addMeeting(meeting, {exportLine("x", "00:00:01", "ana", "cut \xE2\x82", 1, 1)});
    const auto json = nlohmann::json::parse(rendered(ExportFormat::json, broken, {}, "b"));
    EXPECT_EQ(json["title"], "Bad \uFFFD( title");
    EXPECT_EQ(json["transcript"][0]["text"], "cut \uFFFD");
}

// Text from an older build or a paste can hold carriage returns and bytes
// that are not UTF-8. Every text file is UTF-8 throughout with "\n" line
// ends: a title, the meta line, a task, a name and a cue stay on their line,
// and the summary's "\r" ends its line as its "\n" does.
TEST(MeetingExport, StoredLineEndsAndBrokenBytesLeaveWellFormedFiles) {
    ExportStore store;
    // The broken byte is followed by "(", which stays in the name. That is why the brackets in the
    // expected texts look unbalanced.
    store.addPerson({"ana", "Ana\rLee \xC3\x28", "A", "", 1});
    Meeting meeting = todaysMeeting("b", "Plan\rReview \xFF");
    // On a single-line field each break character becomes a space, so "\r\n" leaves two spaces in
    // the meta line.
    meeting.template_ = "Stand\r\nup";
    store.addMeeting(meeting, {exportLine("x", "00:00:01", "ana", "cut\r\xE2\x82", 1, 1)});
    // In the summary, line ends keep their meaning: "\r\r" is an end of line and a blank line, and
    // "\r\n" is one end, not two. Markdown therefore keeps "first" and "second" on two lines,
    // while the text file joins them as one paragraph.
    store.setSummaryDocument("b", "## Notes\r\rfirst\r\nsecond \xC3");
    SummaryItem point;
    point.text = "one";
    // A generated section has to exist for the summary to be written, but its "one" must not
    // appear, because the edited document replaces it.
    store.setSummary("b", {{"Notes", {point}}});
    ActionItem item;
    item.id = "a1";
    item.task = "Send\rnotes \xFF";
    item.ownerID = "ana";
    item.meetingID = "b";
    store.addActionItem(item);

    const std::string meta = "Today \u00B7 5 min \u00B7 Stand  up\n";
    // The Markdown task names its owner in brackets; the text file's task does not. The subtitle
    // cue takes the name and the line's text, both mended in the same way.
    const struct {
        ExportFormat format;
        std::string expected;
    } cases[] = {
        {ExportFormat::markdown,
         "# Plan Review \uFFFD\n\n" + meta +
             "\n## Summary\n\n## Notes\n\nfirst\nsecond \uFFFD\n"
             "\n## Action items\n\n- [ ] Send notes \uFFFD (Ana Lee \uFFFD()\n"
             "\n## Transcript\n\n### Ana Lee \uFFFD(\n\n`00:00:01` cut \uFFFD\n"},
        {ExportFormat::text, "Plan Review \uFFFD\n" + meta +
                                 "\nNOTES\nfirst second \uFFFD\n"
                                 "\nACTION ITEMS\n[ ] Send notes \uFFFD\n"
                                 "\nTRANSCRIPT\n\nAna Lee \uFFFD(\n00:00:01  cut \uFFFD\n"},
        {ExportFormat::subtitles,
         "1\n00:00:01,000 --> 00:00:05,000\nAna Lee \uFFFD(: cut \uFFFD\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.format));
        // Default options, so the summary, the tasks, the transcript, the names and the times are
        // all written.
        EXPECT_EQ(rendered(c.format, store, {}, "b"), c.expected);
    }
}

TEST(MeetingExport, FileNames) {
    // Each refused character becomes one dash, so "?" after a quote gives two in a row. Spaces and
    // line breaks at the ends are trimmed rather than replaced, as the title ending in " \n"
    // shows, and leading dots go with them. When nothing is left the name is "Meeting"; a lone
    // control character still leaves its dash.
    const struct {
        const char* title;
        ExportFormat format;
        const char* expected;
    } cases[] = {
        {"Q3: Plan/Review", ExportFormat::markdown, "Q3- Plan-Review.md"},
        {"   ", ExportFormat::pdf, "Meeting.pdf"},
        {"  Inner  spaces kept \n", ExportFormat::text, "Inner  spaces kept.txt"},
        {"a\\b", ExportFormat::subtitles, "a-b.srt"},
        {"Tab\there\nand\x01there", ExportFormat::json, "Tab-here-and-there.json"},
        {"\x7F", ExportFormat::markdown, "-.md"},
        // What a FAT, exFAT or NTFS stick refuses.
        {"Budget \"Q3\"? review*", ExportFormat::markdown, "Budget -Q3-- review-.md"},
        {"<draft> | final", ExportFormat::text, "-draft- - final.txt"},
        // Not hidden in the folder it is saved to.
        {".NET 8 migration", ExportFormat::pdf, "NET 8 migration.pdf"},
        {" . . notes", ExportFormat::markdown, "notes.md"},
        {"..", ExportFormat::json, "Meeting.json"},
    };
    for (const auto& c : cases) {
        Meeting meeting;
        meeting.title = c.title;
        EXPECT_EQ(MeetingExport::fileName(meeting, c.format), c.expected) << c.title;
    }
    Meeting withNul;
    // The length is passed because a string built from the literal alone would stop at the zero
    // byte: three letters, the zero and four letters make 8.
    withNul.title = std::string("Nul\0here", 8);
    EXPECT_EQ(MeetingExport::fileName(withNul, ExportFormat::markdown), "Nul-here.md");

    // 300 bytes of three-byte characters: cut between characters, extension kept.
    Meeting longTitle;
    // The limit is 255 bytes for the whole name, extension included, and it counts bytes, not
    // characters.
    for (int i = 0; i < 100; ++i) longTitle.title += "\u20AC";
    const std::string cut = MeetingExport::fileName(longTitle, ExportFormat::json);
    EXPECT_EQ(cut.size(), 254u);  // 83 characters and ".json"; one more would be 257 bytes
    EXPECT_TRUE(cut.ends_with("\u20AC.json"));
    Meeting exact;
    // 251 bytes and ".md" make 254, so nothing is cut. At 300 the title is cut to 252, which fills
    // the limit exactly.
    exact.title = std::string(251, 'x');
    EXPECT_EQ(MeetingExport::fileName(exact, ExportFormat::markdown).size(), 254u);
    exact.title = std::string(300, 'x');
    EXPECT_EQ(MeetingExport::fileName(exact, ExportFormat::markdown),
              std::string(252, 'x') + ".md");
}

TEST(MeetingExport, FormatLabelsAndExtensions) {
    EXPECT_EQ(allRawValues<ExportFormat>().size(), 5u);
    // The rows follow the order of the enum's cases, which the loop compares by index.
    const struct {
        ExportFormat format;
        const char* label;
        const char* extension;
    } formats[] = {{ExportFormat::markdown, "Markdown", "md"},
                   {ExportFormat::pdf, "PDF", "pdf"},
                   {ExportFormat::text, "TXT", "txt"},
                   {ExportFormat::subtitles, "SRT/VTT", "srt"},
                   {ExportFormat::json, "JSON", "json"}};
    for (std::size_t i = 0; i < std::size(formats); ++i) {
        EXPECT_EQ(allCases<ExportFormat>()[i], formats[i].format);
        // The raw value doubles as the label, so changing a label also changes what fromRawValue
        // accepts.
        EXPECT_EQ(rawValue(formats[i].format), formats[i].label);
        EXPECT_EQ(fromRawValue<ExportFormat>(formats[i].label), formats[i].format);
        EXPECT_EQ(fileExtension(formats[i].format), formats[i].extension);
    }
    // Half of the label "SRT/VTT" is not enough; the whole text has to match.
    EXPECT_EQ(fromRawValue<ExportFormat>("SRT"), std::nullopt);
    // This default applies to each export rendered with untouched options, including those in the
    // tests above.
    EXPECT_EQ(ExportOptions{}.translationTarget, TranslationDestination::vietnamese);
}
