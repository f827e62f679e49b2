/*
 * Checks that the demo dataset is consistent with itself: ids, citations, times, templates and
 * glossary terms in one table must resolve in the others. The helpers at the top look up lines of
 * the main meeting "loan", which most citations refer to by line id and short time. Further tests
 * pin the order and flags of meetings and action items, the shared first build of the meeting
 * list, the transcript fallback, the prompt and schema texts, and a web page that has to pass the
 * sanitizer unchanged. Changing a line's id or time in the dataset therefore means updating
 * whatever cites it.
 */
#include "OrvoUI/Model/HTMLTokens.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"
#include "OrvoUI/Model/SpeakerKeys.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include "Text/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <latch>
#include <set>
#include <thread>

namespace OrvoUI::Model {
namespace {

namespace Demo = SampleData;

// Returns a pointer into the dataset's own list, or null when the main meeting has no line with
// this id.
const TranscriptLine* demoLoanLine(std::string_view id) {
    for (const auto& l : Demo::meetingLines())
        if (l.id == id) return &l;
    return nullptr;
}

// Keeps the order of the lines, so comparing the result checks order as well as membership.
std::vector<std::string> demoIDs(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.id);
    return out;
}

// A citation of the dataset: a "loan" line, cited by its time without hours.
void expectDemoCitation(const Citation& c, const std::string& where) {
    EXPECT_EQ(c.meetingID, "loan") << where;
    EXPECT_FALSE(c.label) << where;
    const TranscriptLine* line = demoLoanLine(c.lineID);
    // Stops before the null pointer is used below. It leaves only this helper, so the caller goes
    // on with its next citation.
    ASSERT_TRUE(line) << where << " cites " << c.lineID;
    EXPECT_EQ(c.time, line->shortTime()) << where << " cites " << c.lineID;
}

// A display time that is the short time of some "loan" line.
bool isDemoLineTime(std::string_view time) {
    // Compares display texts, so a time has to be written exactly as shortTime writes it.
    const auto& lines = Demo::meetingLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const TranscriptLine& l) { return l.shortTime() == time; });
}

bool demoSpeakerResolves(const std::string& id) {
    // An id counts as known if it belongs to a demo person or if SpeakerKeys can name it by
    // itself, as it does for "s2" and "pending".
    return Demo::peopleByID().contains(id) || SpeakerKeys::person(id, std::nullopt).has_value();
}

TEST(SampleDataIntegrity, EveryReferenceResolvesInsideTheDataset) {
    // The ids and names that can be referred to are gathered first; the checks below look
    // references up in these sets.
    std::set<std::string> meetingIDs, shortTitles, templateNames, folderIDs;
    for (const auto& m : Demo::meetings()) {
        meetingIDs.insert(m.id);
        shortTitles.insert(m.short_);
    }
    for (const auto& t : Demo::templates()) templateNames.insert(t.name);
    for (const auto& f : Demo::folders()) folderIDs.insert(f.id);

    // Speakers of meetings, lines, owners, the roster and the live summary.
    for (const auto& m : Demo::meetings()) {
        for (const auto& s : m.speakerIDs) EXPECT_TRUE(demoSpeakerResolves(s)) << m.id << " " << s;
        // A meeting may have no folder, but one that is named has to exist.
        if (m.folderID) {
            EXPECT_TRUE(folderIDs.contains(*m.folderID)) << m.id;
        }
        EXPECT_TRUE(templateNames.contains(m.template_)) << m.id;
    }
    // Iterates over pointers because a braced list of the vectors themselves would copy them.
    for (const auto* lines : {&Demo::meetingLines(), &Demo::roomMeetingLines()})
        for (const auto& l : *lines) EXPECT_TRUE(demoSpeakerResolves(l.speakerID)) << l.id;
    for (const auto& info : Demo::roomMeetingRoster()) EXPECT_TRUE(demoSpeakerResolves(info.key));
    for (const auto& a : Demo::actionItems()) {
        EXPECT_TRUE(demoSpeakerResolves(a.ownerID)) << a.id;
        EXPECT_TRUE(meetingIDs.contains(a.meetingID)) << a.id;
    }
    std::set<std::string> directoryIDs, peopleIDs;
    for (const auto& p : Demo::people()) peopleIDs.insert(p.id);
    for (const auto& d : Demo::directory()) directoryIDs.insert(d.personID);
    // Equality works both ways: a person without a directory entry fails just as an entry without
    // a person does.
    EXPECT_EQ(directoryIDs, peopleIDs);
    // A map keeps a repeated id once, so equal sizes mean that no two people share an id.
    EXPECT_EQ(Demo::peopleByID().size(), Demo::people().size());

    // The summary is laid out by its meeting's template.
    const auto& workshop = Demo::templates().front();
    // The test relies on this template being first in the list, so the name is asserted before its
    // sections are used.
    ASSERT_EQ(workshop.name, "Requirement workshop");
    std::vector<std::string> titles;
    for (const auto& s : Demo::summaryDoc()) titles.push_back(s.title);
    // Titles must match in number, wording and order. The template editor's sections below are
    // held to the same list, so renaming a section means changing all three places.
    EXPECT_EQ(titles, workshop.sections);
    std::vector<std::string> editorTitles;
    for (const auto& s : Demo::templateSections()) editorTitles.push_back(s.title);
    EXPECT_EQ(editorTitles, workshop.sections);

    // Every citation names a "loan" line with that line's time.
    for (const auto& section : Demo::summaryDoc())
        for (const auto& item : section.items)
            for (const auto& c : item.cites) expectDemoCitation(c, "summary " + item.text);
    for (const auto& a : Demo::actionItems())
        if (a.meetingID == "loan") {
            // Only items of "loan" are checked, because isDemoLineTime knows the lines of that
            // meeting alone.
            EXPECT_TRUE(isDemoLineTime(a.sourceTime)) << a.id;
        }
    for (const auto& section : Demo::liveSummary())
        for (const auto& item : section.items) {
            expectDemoCitation(item.cite, "live " + item.id);
            if (item.ownerID) {
                EXPECT_TRUE(demoSpeakerResolves(*item.ownerID)) << item.id;
            }
        }
    for (const auto& [prompt, answer] : Demo::answers())
        for (const auto& c : answer.cites) expectDemoCitation(c, answer.question);
    for (const auto& c : Demo::chatCites()) expectDemoCitation(c, "chat");
    for (const auto& h : Demo::answerHistory())
        for (const auto& t : h.cites) EXPECT_TRUE(isDemoLineTime(t)) << h.question << " " << t;
    // The web summary cites by line id alone, so there is no time to compare.
    for (const auto& id : Demo::webSummary().citations) EXPECT_TRUE(demoLoanLine(id)) << id;

    // Sources written as "<short title> · <time>" name a meeting, and a time
    // of the main one is one of its lines.
    std::vector<std::string> sources;
    for (const auto& p : Demo::askPoints()) sources.push_back(p.source);
    for (const auto& c : Demo::voiceClips()) sources.push_back(c.source);
    for (const auto& source : sources) {
        const auto dot = source.find(" · ");
        ASSERT_NE(dot, std::string::npos) << source;
        // The text before the separator is the meeting's short title.
        const std::string title = source.substr(0, dot);
        EXPECT_TRUE(shortTitles.contains(title)) << source;
        if (title == "Loan Origination") {
            // The separator is four bytes long, since the middle dot takes two bytes in UTF-8
            // between its two spaces. In "Loan Origination · 12:27" it is found at 16 and the time
            // starts at 20.
            EXPECT_TRUE(isDemoLineTime(source.substr(dot + 4))) << source;
        }
    }
    for (const auto& s : Demo::glossarySuggestions()) EXPECT_TRUE(shortTitles.contains(s.meeting));

    // Search hits open existing meetings, lines and items.
    for (const auto& group : Demo::searchGroups())
        for (const auto& hit : group.hits) {
            // Every hit has to name a meeting, while its line and action item are optional and are
            // checked only when present.
            ASSERT_TRUE(hit.meetingID);
            EXPECT_TRUE(meetingIDs.contains(*hit.meetingID)) << hit.before;
            if (hit.lineID) {
                const TranscriptLine* line = demoLoanLine(*hit.lineID);
                ASSERT_TRUE(line) << *hit.lineID;
                EXPECT_EQ(hit.time, line->shortTime());
            }
            if (hit.actionItemID) {
                const auto& items = Demo::actionItems();
                EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const ActionItem& a) {
                    return a.id == *hit.actionItemID;
                }));
            }
        }
    for (const auto& folder : Demo::smartFolders())
        if (folder.kind.case_ == SmartFolder::Kind::Case::template_) {
            // Other kinds of smart folder put something else in the name, a tag for example, so
            // only template folders are looked up here.
            EXPECT_TRUE(templateNames.contains(folder.kind.name));
        }

    // The room roster's first sightings are its speakers' first lines.
    for (const auto& info : Demo::roomMeetingRoster()) {
        const auto& lines = Demo::roomMeetingLines();
        // Lines are searched from the top, so the result is the speaker's earliest line, and the
        // roster must repeat its time in seconds and its speaker uid.
        const auto first = std::find_if(lines.begin(), lines.end(), [&](const TranscriptLine& l) {
            return l.speakerID == info.key;
        });
        ASSERT_NE(first, lines.end()) << info.key;
        EXPECT_EQ(static_cast<double>(first->seconds()), info.firstSeen) << info.key;
        EXPECT_EQ(first->speakerUID, info.uid) << info.key;
    }
}

// Each meeting's summary is laid out by that meeting's template, and cites
// lines of that meeting by their time without hours.
TEST(SampleDataIntegrity, EachSummaryFitsItsMeeting) {
    // The main meeting's summary is available in two ways, and both must give the same document.
    ASSERT_EQ(Demo::summaries().at("loan"), Demo::summaryDoc());
    for (const auto& [meetingID, sections] : Demo::summaries()) {
        // Comparing iterators from separate calls is valid because meetings() returns a reference
        // to one shared list; templates() is used the same way.
        const auto meeting = std::find_if(Demo::meetings().begin(), Demo::meetings().end(),
                                          [&](const Meeting& m) { return m.id == meetingID; });
        ASSERT_NE(meeting, Demo::meetings().end()) << meetingID;
        const auto layout =
            std::find_if(Demo::templates().begin(), Demo::templates().end(),
                         [&](const SummaryTemplate& t) { return t.name == meeting->template_; });
        ASSERT_NE(layout, Demo::templates().end()) << meetingID;
        std::vector<std::string> titles;
        for (const auto& s : sections) titles.push_back(s.title);
        EXPECT_EQ(titles, layout->sections) << meetingID;
        // For a meeting without lines of its own, transcript returns the main meeting's lines, so
        // its citations are checked against those while still having to carry the meeting's own
        // id.
        const auto lines = Demo::transcript(meetingID);
        for (const auto& section : sections)
            for (const auto& item : section.items)
                for (const auto& c : item.cites) {
                    EXPECT_EQ(c.meetingID, meetingID) << item.text;
                    const auto line =
                        std::find_if(lines.begin(), lines.end(),
                                     [&](const TranscriptLine& l) { return l.id == c.lineID; });
                    ASSERT_NE(line, lines.end()) << item.text << " cites " << c.lineID;
                    EXPECT_EQ(c.time, line->shortTime()) << item.text;
                }
    }
}

TEST(SampleDataIntegrity, TextsAreComposedAndTipsCoverTheMarkedTerms) {
    std::set<std::string> marked;
    for (const auto* lines : {&Demo::meetingLines(), &Demo::roomMeetingLines()})
        for (const auto& l : *lines) {
            // A text already in composed form (NFC) is unchanged by normalizing. A Vietnamese
            // letter stored as a base letter plus a combining mark would come back different and
            // fail.
            EXPECT_EQ(platform::text::nfc(l.text), l.text) << l.id;
            // Collects the terms exactly as they are marked in the lines, inflected forms
            // included.
            for (const auto& s : l.segments())
                if (s.kind == LineSegment::Kind::glossary) marked.insert(s.text);
        }
    std::set<std::string> tips;
    for (const auto& [term, tip] : Demo::glossaryTips()) tips.insert(term);
    // Fails in both directions: for a marked term without a tip and for a tip whose term is never
    // marked.
    EXPECT_EQ(tips, marked);
    EXPECT_TRUE(marked.contains("sprints"));

    std::set<std::string> terms;
    for (const auto& g : Demo::glossary()) {
        terms.insert(g.term);
        EXPECT_EQ(platform::text::nfc(g.aliases), g.aliases) << g.term;
    }
    // Tips are keyed by the form that occurs in a line, here "sprints", while the glossary lists
    // the singular. The two tables must not be expected to share keys.
    EXPECT_TRUE(terms.contains("sprint"));
    EXPECT_FALSE(terms.contains("sprints"));
    for (const auto& f : Demo::folders()) EXPECT_EQ(platform::text::nfc(f.name), f.name);
}

TEST(SampleDataPeople, PersonOfAnIdTriesTheDemoPeopleThenTheSpeakerKeys) {
    struct Case {
        std::string id;
        Person expected;
    };
    // Covers the lookup steps in order: demo people first, then ids that SpeakerKeys can name. Any
    // other id, the empty one included, becomes a person named after the id itself with "?" as
    // initials.
    const std::vector<Case> cases = {
        {"me", {"me", "Me", "ME", "Business Analyst · you", 0}},
        {"thanh", {"thanh", "Thanh Trieu", "TT", "Client stakeholder", 3}},
        {"s2", *SpeakerKeys::person("s2", std::nullopt)},
        {"pending", *SpeakerKeys::person("pending", std::nullopt)},
        {"zz", {"zz", "zz", "?", "", 1}},
        {"", {"", "", "?", "", 1}},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(Demo::person(id), expected) << id;
    // Both sources know "me" but describe it differently, so this shows that the demo entry wins.
    EXPECT_NE(Demo::person("me"), *SpeakerKeys::person("me", std::nullopt));
    EXPECT_EQ(Demo::person("s2").name, "Speaker 2");
}

TEST(SampleDataMeetings, DurationsFoldersAndFlags) {
    std::vector<std::pair<std::string, std::int64_t>> durations;
    for (const auto& m : Demo::meetings()) durations.emplace_back(m.id, m.durationSeconds);
    // A vector of pairs, not a map, so the order of the meetings is pinned together with their
    // lengths; 3120 seconds are 52 minutes and 11520 are 3 hours 12 minutes.
    EXPECT_EQ(durations, (std::vector<std::pair<std::string, std::int64_t>>{{"loan", 3120},
                                                                            {"standup", 840},
                                                                            {"vqb", 2280},
                                                                            {"arch", 11520},
                                                                            {"uat", 1620},
                                                                            {"plan", 3900}}));
    const auto inFolder = [](const std::string& folder) {
        std::vector<std::string> ids;
        for (const auto& m : Demo::meetings())
            if (m.folderID == folder) ids.push_back(m.id);
        return ids;
    };
    EXPECT_EQ(inFolder("f-kelvara"), (std::vector<std::string>{"loan", "vqb", "uat"}));
    EXPECT_TRUE(inFolder("f-class").empty());
    for (const auto& m : Demo::meetings()) {
        // Written as an equality so that it checks both sides: "plan" must have room voices and
        // every other meeting must have none.
        EXPECT_EQ(m.roomVoices.has_value(), m.id == "plan") << m.id;
        EXPECT_EQ(m.speakerEngine.has_value(), m.id == "plan") << m.id;
        EXPECT_FALSE(m.startedAt) << m.id;
    }

    std::vector<std::string> suggested, overdue, done;
    for (const auto& a : Demo::actionItems()) {
        if (a.aiSuggested) suggested.push_back(a.id);
        if (a.overdue) overdue.push_back(a.id);
        if (a.status == ActionStatus::done) done.push_back(a.id);
        // An action item has a key exactly when it has been sent; a key on an unsent item fails,
        // and so does a sent item without one.
        EXPECT_EQ(a.key.has_value(), a.sync == SyncState::sent) << a.id;
    }
    EXPECT_EQ(suggested, (std::vector<std::string>{"a3", "a9"}));
    EXPECT_EQ(overdue, (std::vector<std::string>{"a6"}));
    EXPECT_EQ(done, (std::vector<std::string>{"a7", "a8"}));
    EXPECT_EQ(Demo::templates().back().rule, "Participants include @vqb.example");
}

TEST(SampleDataMeetings, EightFirstReadersShareOneBuild) {
    // The death test style is a process-wide flag, so it is saved here and put back at the end for
    // the tests that follow.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the check in a fresh process, so the eight
    // readers there are the list's first.
    EXPECT_EXIT(
        {
            std::latch start(8);
            std::vector<const std::vector<Meeting>*> seen(8);
            std::vector<std::thread> readers;
            for (std::size_t i = 0; i < 8; ++i)
                readers.emplace_back([&, i] {
                    // No reader goes on until all eight have arrived, which makes their first
                    // calls overlap as closely as possible.
                    start.arrive_and_wait();
                    // Each thread writes only its own slot and the slots are read after the joins,
                    // so no lock is needed. Equal addresses then show that all eight got the same
                    // list.
                    seen[i] = &Demo::meetings();
                });
            for (auto& t : readers) t.join();
            const bool same = std::all_of(seen.begin(), seen.end(),
                                          [&](const auto* list) { return list == seen[0]; });
            std::exit(same && seen[0]->size() == 6 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(SampleDataTranscripts, TranscriptOfAMeetingAndTheLiveLines) {
    EXPECT_EQ(demoIDs(Demo::transcript("plan")),
              (std::vector<std::string>{"rm1", "rm2", "rm3", "rm4", "rm5", "rm6"}));
    const std::vector<std::string> main = {"l1", "l1b", "l2",  "l2b", "l3", "l4",  "l5",  "l6",
                                           "l7", "l7b", "l7c", "l8",  "l9", "l10", "l11", "l12"};
    for (std::string_view id : {"loan", "arch", "nope"})
        EXPECT_EQ(demoIDs(Demo::transcript(id)), main) << id;
    const auto& live = Demo::liveLines();
    ASSERT_EQ(live.size(), 13u);
    // The live lines are the first 13 of the main meeting's 16, ending at "l9". This form of
    // std::equal takes no end for the second list, so the main list must be at least as long as
    // the live one.
    EXPECT_TRUE(std::equal(live.begin(), live.end(), Demo::meetingLines().begin()));
    EXPECT_EQ(live.back().id, "l9");

    const auto& words = Demo::partialWords();
    ASSERT_EQ(words.size(), 20u);
    EXPECT_EQ(words[12], "file,");
    EXPECT_EQ(words.back(), "đủ");
}

TEST(SampleDataTranscripts, PreviewTranslationOfALine) {
    // The looked-up line is dereferenced directly, so the ids used in this test have to be lines
    // of the main meeting.
    EXPECT_EQ(Demo::previewTranslation(*demoLoanLine("l4")),
              "Right, it is mostly verifying documents by hand.");
    EXPECT_EQ(Demo::previewTranslation(*demoLoanLine("l11")),
              "so max 10 MB per file, PDF and JPG. Should we accept PNG too? most phones save "
              "screenshots as PNG.");
    EXPECT_EQ(Demo::previewTranslation(*demoLoanLine("l6")),
              "So the requirement is self-service document upload in the mobile app. Do we need "
              "e-KYC verification at that step?");
    // Every Vietnamese or mixed line of the main meeting has an English text.
    for (const auto& l : Demo::meetingLines())
        if (l.language != LineLanguage::en) {
            // Lines already in English are left out, since they need no translation.
            EXPECT_TRUE(Demo::previewTranslations().contains(l.id)) << l.id;
        }
}

TEST(SampleDataTemplates, PromptIsBuiltFromTheSections) {
    const std::string prompt = Demo::templatePrompt();
    EXPECT_EQ(prompt, Demo::templatePrompt());
    EXPECT_TRUE(prompt.ends_with("\nTranscript: {transcript}"));
    std::vector<std::string> lines;
    // Splits at line breaks and keeps empty lines. When no break is left, find returns npos and
    // min turns it into the text's size; at then becomes size + 1 and ends the loop. For "a\nb"
    // the pieces are "a" from 0 and "b" from 2.
    for (std::size_t at = 0; at <= prompt.size();) {
        const auto end = std::min(prompt.find('\n', at), prompt.size());
        lines.push_back(prompt.substr(at, end - at));
        at = end + 1;
    }
    // Two introductory lines, seven for the sections and the ten closing lines compared below make
    // 19.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "You are a senior business analyst. Summarize the");
    EXPECT_EQ(lines[1], "workshop transcript below into these sections:");
    std::vector<std::string> numbered;
    for (const auto& l : lines)
        if (!l.empty() && l[0] >= '0' && l[0] <= '9') numbered.push_back(l);
    std::vector<std::string> expected;
    const auto& sections = Demo::templateSections();
    // Sections are numbered from 1, and each takes a single line; an instruction containing a line
    // break would no longer match.
    for (std::size_t i = 0; i < sections.size(); ++i)
        expected.push_back(std::to_string(i + 1) + ". " + sections[i].title + ": " +
                           sections[i].instruction);
    EXPECT_EQ(numbered, expected);
    EXPECT_EQ(numbered.front(),
              "1. Overview: 3–5 sentences: goal of the workshop and the outcome.");
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 9, lines.end()),
        (std::vector<std::string>{"", "Rules:", "- Keep requirement IDs stable (REQ-01, REQ-02…).",
                                  "- Quote terms exactly as spoken; do not translate",
                                  "  Vietnamese/English jargon.",
                                  "- Every point must cite line ids, e.g. [L-0412].",
                                  "- Write the summary in: {summary_language}.", "",
                                  "Glossary: {glossary_terms}", "Transcript: {transcript}"}));
}

TEST(SampleDataTemplates, ActionItemSchemaIsJSON) {
    const std::string_view text = Demo::actionItemSchema();
    const auto schema = nlohmann::json::parse(text);
    EXPECT_EQ(schema["type"], "array");
    std::vector<std::string> members;
    // Here ["items"] is the schema's member of that name, while items() is the library's way to
    // walk over its keys and values.
    for (const auto& [key, value] : schema["items"].items()) members.push_back(key);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{"due", "owner", "priority", "source", "task"}));
    // This is the pattern after parsing, with a single backslash. The raw text checked below holds
    // two, because JSON has to escape it.
    EXPECT_EQ(schema["items"]["source"]["pattern"], "L-\\d+");
    EXPECT_EQ(schema["items"]["priority"]["enum"], (nlohmann::json{"High", "Medium", "Low"}));
    // Parsing discards spacing, so the layout of the text is checked on the text itself: nine line
    // breaks and the aligned "source" row.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
    EXPECT_NE(text.find(R"("source":   { "type": "string", "pattern": "L-\\d+" })"),
              std::string_view::npos);
}

TEST(SampleDataWebSummary, ThePagePassesTheSanitizerUnchanged) {
    const WebSummary summary = Demo::webSummary();
    EXPECT_EQ(summary, Demo::webSummary());
    EXPECT_EQ(summary.layout, WebSummaryLayout::report);
    EXPECT_EQ(summary.version, 2);
    // Every line of the main meeting may be cited, including those the page leaves out.
    std::unordered_set<std::string> allowed;
    for (const auto& l : Demo::meetingLines()) allowed.insert(l.id);
    const auto result = WebSummarySanitizer::sanitize(summary.html, allowed, summary.version, true);
    ASSERT_TRUE(result);
    // Unchanged HTML means the sanitizer found nothing to remove or rewrite, and the citations it
    // reports must match the summary's stored list, order included.
    EXPECT_EQ(result->html, summary.html);
    EXPECT_EQ(result->citations, summary.citations);

    std::vector<std::string> uncited;
    for (const auto& l : Demo::meetingLines())
        if (std::find(summary.citations.begin(), summary.citations.end(), l.id) ==
            summary.citations.end())
            uncited.push_back(l.id);
    // Of the 16 lines, 12 are cited. The four left over are listed by name, so adding or dropping
    // a citation shows up here.
    EXPECT_EQ(uncited, (std::vector<std::string>{"l1", "l1b", "l3", "l7b"}));

    // Only the page's elements, citations written as their line id, and SVG
    // colours only through the page's five variables.
    const std::set<std::string> elements = {
        "header",     "h1",    "p",     "div",   "section", "h2",  "ul", "li",
        "span",       "table", "thead", "tbody", "tr",      "th",  "td", "figure",
        "figcaption", "svg",   "title", "rect",  "text",    "cite"};
    const std::set<std::string> colours = {"var(--accent)", "var(--surface)", "var(--border)",
                                           "var(--t1)", "var(--t2)"};
    HTMLTokens tokens(summary.html);
    // Holds the line id between a cite's opening tag and the text that follows it, and is empty
    // otherwise.
    std::optional<std::string> openCite;
    while (const auto t = tokens.next()) {
        if (t->kind == HTMLTokens::Token::Kind::open) {
            EXPECT_TRUE(elements.contains(t->text)) << t->text;
            // at() throws when the attribute is missing, so a cite without data-line fails the
            // test.
            if (t->text == "cite") openCite = t->attributes.at("data-line");
            // An element may leave out either attribute; only the values that are present have to
            // be among the allowed variables.
            for (const char* paint : {"fill", "stroke"})
                if (const auto it = t->attributes.find(paint); it != t->attributes.end()) {
                    EXPECT_TRUE(colours.contains(it->second)) << it->second;
                }
        } else if (t->kind == HTMLTokens::Token::Kind::text && openCite) {
            EXPECT_EQ(t->text, *openCite);
            // Cleared after one text so that the ordinary text behind the citation is not
            // compared. A cite without text would leave the id set, and the next text on the page
            // would then fail the comparison.
            openCite.reset();
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Model
