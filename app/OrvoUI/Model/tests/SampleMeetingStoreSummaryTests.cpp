// The sample store's summary side: demo versions and restoring them, edited
// Markdown, templates, the simulated regeneration, and the web pages with
// their generation, selection edits and saved HTML, on virtual time.

#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace OrvoUI::Model {
namespace {

using SummaryChanges = ContractKit::ChangeCounter<MeetingStore>;
using SummaryTopic = MeetingStore::Topic;
using Layout = WebSummaryLayout;

// Keeps an executor and a store together so a test can build one with its own latency. The
// executor comes first because the store is constructed with a reference to it.
struct SummaryStoreRig {
    OrvoRuntime::ManualMainExecutor executor;
    SampleMeetingStore store;

    explicit SummaryStoreRig(double latency = 0) : store(executor, {{}, latency, {}, {}}) {
        // Web pages have a delay of their own, apart from the latency. It is set to 0 here so that
        // pages can be generated without waiting; tests that need a wait set it again.
        store.setWebGenerationDelay(0);
    }

    // The AI error the task ends with; fails the test when it ends otherwise.
    template <class T>
    AIServiceError failureOf(QCoro::Task<T> task) {
        // Only AI errors are caught. Another exception, such as a cancellation, passes through,
        // which is why the cancellation tests use EXPECT_THROW on the executor and not this
        // helper.
        try {
            executor.runUntilDone(std::move(task));
        } catch (const AIServiceError& error) {
            return error;
        }
        ADD_FAILURE() << "the task did not fail with an AI error";
        // ADD_FAILURE records the failure but lets the function go on, so it still has to return
        // some error. The test has already failed at this point.
        return AIServiceError::nothingToSend();
    }

    // Runs the task to its end, so the page is stored when this returns.
    void generate(const std::string& meetingID, Layout layout) {
        executor.runUntilDone(store.generateWebSummary(meetingID, layout, ""));
    }
};

// For refusals that carry a message. The aiOff refusals are a different case, so those tests check
// errorCase directly.
void expectFailedWith(const AIServiceError& error, const std::string& message) {
    EXPECT_EQ(error.errorCase(), AIServiceError::Case::failed);
    EXPECT_EQ(error.message(), message);
    EXPECT_EQ(error.failureKind(), AIFailureKind::unknown);
}

// Returns a pointer into the given vector, or null when no title matches. Callers must keep the
// vector alive while they use the result, so pass a named variable and not a temporary.
const SummarySection* sectionTitled(const std::vector<SummarySection>& sections,
                                    const std::string& title) {
    for (const SummarySection& section : sections) {
        if (section.title == title) return &section;
    }
    return nullptr;
}

// Each test gets a new rig without latency, so version 3 is current and no web page exists at its
// start.
class SampleSummaryTest : public ::testing::Test {
  protected:
    SummaryStoreRig rig;
    SampleMeetingStore& store = rig.store;
};

// Versions

TEST_F(SampleSummaryTest, AFreshStoreShowsVersionThreeAndListsVersionsForLoanOnly) {
    for (const Meeting& meeting : SampleData::meetings())
        EXPECT_EQ(store.summary(meeting.id), SampleData::summaryDoc()) << meeting.id;

    // The list runs from newest to oldest, so index 1 is version 2. Tests further down rely on
    // that.
    const std::vector<SummaryVersion> expected{
        {3, "Version 3 \u00b7 11:04", true},
        {2, "Version 2 \u00b7 10:58", false},
        {1, "Version 1 \u00b7 10:53", false},
    };
    EXPECT_EQ(store.summaryVersions("loan"), expected);
    EXPECT_TRUE(store.summaryVersions("plan").empty());
    EXPECT_TRUE(store.summaryVersions("no-such-meeting").empty());

    // Restored through plan and read back through loan: the current version is one value shared by
    // the whole store.
    store.restoreSummary("plan", 2);  // one version for every meeting
    const auto versions = store.summaryVersions("loan");
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_FALSE(versions[0].isCurrent);
    EXPECT_TRUE(versions[1].isCurrent);
    EXPECT_FALSE(versions[2].isCurrent);
}

TEST_F(SampleSummaryTest, OlderVersionsDropEditedDecisionsAndTrimOrDropNextSteps) {
    const auto& demo = SampleData::summaryDoc();
    const SummarySection* decisions = sectionTitled(demo, "Decisions");
    const SummarySection* nextSteps = sectionTitled(demo, "Next steps");
    ASSERT_TRUE(decisions && nextSteps);
    // The demo has what the older versions take away.
    ASSERT_TRUE(std::any_of(decisions->items.begin(), decisions->items.end(),
                            [](const SummaryItem& item) { return item.edited; }));
    // Version 2 keeps the first two next steps, so at least three are needed for the trim to
    // remove something.
    ASSERT_GE(nextSteps->items.size(), 3u);

    // Version 1 has no next steps at all, and its decisions lose the edited items. One section
    // less than the demo is therefore expected for each meeting.
    store.restoreSummary("loan", 1);
    for (const Meeting& meeting : SampleData::meetings()) {
        const auto sections = store.summary(meeting.id);
        EXPECT_FALSE(sectionTitled(sections, "Next steps")) << meeting.id;
        const SummarySection* kept = sectionTitled(sections, "Decisions");
        ASSERT_TRUE(kept) << meeting.id;
        EXPECT_FALSE(std::any_of(kept->items.begin(), kept->items.end(),
                                 [](const SummaryItem& item) { return item.edited; }));
        EXPECT_EQ(sections.size(), demo.size() - 1);
    }

    // Version 2 keeps the number and order of the sections. Next steps is cut to its first two
    // items, the decisions are compared here by title only, and the other sections must equal the
    // demo's.
    store.restoreSummary("loan", 2);
    const auto second = store.summary("standup");
    ASSERT_EQ(second.size(), demo.size());
    for (std::size_t i = 0; i < demo.size(); ++i) {
        EXPECT_EQ(second[i].title, demo[i].title);
        if (demo[i].title == "Next steps") {
            const std::vector<SummaryItem> firstTwo(demo[i].items.begin(),
                                                    demo[i].items.begin() + 2);
            EXPECT_EQ(second[i].items, firstTwo);
        } else if (demo[i].title != "Decisions") {
            EXPECT_EQ(second[i], demo[i]);
        }
    }
    // Reading a version does not check the range the way restoring does: 7 gives the full demo
    // summary, and 0 gives the same as version 2.
    EXPECT_EQ(store.summaryOfVersion("any", 7), demo);
    // Only version 1 lacks the next steps.
    EXPECT_EQ(store.summaryOfVersion("any", 0), store.summaryOfVersion("any", 2));
}

TEST_F(SampleSummaryTest, RestoringAnOutOfRangeOrTheCurrentVersionIsSilent) {
    SummaryChanges changes(store);
    // Versions run from 1 to 3, so 0, 4 and -1 are out of range, and 3 is already current on a new
    // store. None of them may announce anything.
    for (std::int64_t version : {0, 4, 3, -1}) store.restoreSummary("loan", version);
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_EQ(store.summary("loan"), SampleData::summaryDoc());

    store.restoreSummary("loan", 2);
    EXPECT_EQ(changes.of(SummaryTopic::meetingData), 1u);
    store.restoreSummary("no-such-meeting", 2);  // the id is not used, the version is current
    EXPECT_EQ(changes.total(), 1u);
}

// Markdown and templates

TEST_F(SampleSummaryTest, MarkdownBelongsToTheVersionItWasSavedAt) {
    SummaryChanges changes(store);
    store.saveSummaryMarkdown("# Notes\n\nAgreed.", "loan");
    EXPECT_EQ(changes.of(SummaryTopic::meetingData), 1u);
    EXPECT_EQ(store.summaryMarkdown("loan"), "# Notes\n\nAgreed.");
    EXPECT_FALSE(store.summaryMarkdown("plan"));

    // The text is stored under the meeting and the version together. Version 2 starts without one,
    // gets "Second", and going back to version 3 shows the first text untouched.
    store.restoreSummary("loan", 2);
    EXPECT_FALSE(store.summaryMarkdown("loan"));
    store.saveSummaryMarkdown("Second", "loan");
    store.restoreSummary("loan", 3);
    EXPECT_EQ(store.summaryMarkdown("loan"), "# Notes\n\nAgreed.");

    changes.reset();
    store.saveSummaryMarkdown("# Notes\n\nAgreed.", "loan");  // equal: silent
    store.saveSummaryMarkdown("Kept anyway", "no-such-meeting");
    // The equal text adds nothing, so the one announcement comes from the unknown meeting: the id
    // isn't checked when Markdown is saved.
    EXPECT_EQ(changes.total(), 1u);
    EXPECT_EQ(store.summaryMarkdown("no-such-meeting"), "Kept anyway");
}

TEST_F(SampleSummaryTest, UnsafeMarkdownIsRefusedAndStoresNothing) {
    store.saveSummaryMarkdown("Before", "loan");
    SummaryChanges changes(store);
    // A script tag, a remote image and a javascript link, each refused on its own. The error is
    // thrown by the call itself, not through a task, so a plain try block is enough.
    for (const char* unsafe : {"<script>alert(1)</script>", "![x](https://example.com/a.png)",
                               "[go](javascript:alert(1))"}) {
        try {
            store.saveSummaryMarkdown(unsafe, "loan");
            ADD_FAILURE() << "accepted " << unsafe;
        } catch (const AIServiceError& error) {
            expectFailedWith(error, "Invalid Markdown document.");
        }
    }
    EXPECT_EQ(store.summaryMarkdown("loan"), "Before");
    EXPECT_EQ(changes.total(), 0u);
}

TEST_F(SampleSummaryTest, ATemplateNameIsStoredOnTheMeetingAndLeavesTheSummary) {
    SummaryChanges changes(store);
    store.setTemplate("loan", "Sales call");
    EXPECT_EQ(store.meeting("loan")->template_, "Sales call");
    // The template is part of the meeting, so the topic is meetings and not meetingData. The same
    // name again and an unknown meeting are both silent, which keeps the total at 1.
    EXPECT_EQ(changes.of(SummaryTopic::meetings), 1u);
    store.setTemplate("loan", "Sales call");
    store.setTemplate("no-such-meeting", "Sales call");
    EXPECT_EQ(changes.total(), 1u);
    EXPECT_EQ(store.summary("loan"), SampleData::summaryDoc());
}

// Regeneration

TEST(SampleSummaryRegeneration, RefusesUnknownMeetingsAndAIOffBeforeAnyTimer) {
    SummaryStoreRig rig(0.6);
    expectFailedWith(rig.failureOf(rig.store.regenerateSummary("no-such-meeting")),
                     "This meeting no longer exists.");

    auto off = rig.store.regenerateSummary("vqb");
    // Read before the task is run any further. With a latency of 0.6 a started wait would show up
    // as a timer, so 0 proves that the refusal comes before the wait.
    EXPECT_EQ(rig.executor.timerCount(), 0u);
    EXPECT_EQ(rig.failureOf(std::move(off)).errorCase(), AIServiceError::Case::aiOff);
}

TEST(SampleSummaryRegeneration, WithoutLatencyItEndsAtOnceAndKeepsTheVersion) {
    SummaryStoreRig rig;
    // Version 2 is made current so the test can tell that regenerating doesn't switch back to
    // version 3.
    rig.store.restoreSummary("loan", 2);
    ASSERT_TRUE(rig.store.reassignLines("plan", {"rm3"}, "s1"));
    auto task = rig.store.regenerateSummary("plan");
    // The task is ready before the executor has run: the coroutine starts inside the call and,
    // without latency, reaches its end there.
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(rig.executor.timerCount(), 0u);
    rig.executor.runUntilDone(std::move(task));
    EXPECT_FALSE(rig.store.speakersChangedSinceSummary("plan"));
    EXPECT_TRUE(rig.store.summaryVersions("loan")[1].isCurrent);
    EXPECT_EQ(rig.store.summary("plan"), rig.store.summaryOfVersion("plan", 2));
}

TEST(SampleSummaryRegeneration, OtherMembersRunDuringTheWaitAndTheMarkClearsAfterIt) {
    SummaryStoreRig rig(0.6);
    ASSERT_TRUE(rig.store.reassignLines("plan", {"rm3"}, "s1"));
    auto task = rig.store.regenerateSummary("plan");
    // Half of the 0.6 latency. The store stays usable meanwhile: the rename below takes effect at
    // once, while the mark is cleared only after the second half.
    rig.executor.advance(0.3);
    EXPECT_FALSE(task.isReady());
    rig.store.setTitle("plan", "Renamed during the wait");
    EXPECT_EQ(rig.store.meeting("plan")->title, "Renamed during the wait");
    EXPECT_TRUE(rig.store.speakersChangedSinceSummary("plan"));
    rig.executor.advance(0.3);
    rig.executor.runUntilDone(std::move(task));
    EXPECT_FALSE(rig.store.speakersChangedSinceSummary("plan"));
}

TEST(SampleSummaryRegeneration, ACancelledWaitEndsWithTheCancellationAndChangesNothing) {
    SummaryStoreRig rig(0.6);
    ASSERT_TRUE(rig.store.reassignLines("plan", {"rm3"}, "s1"));
    std::stop_source cancel;
    auto task = rig.store.regenerateSummary("plan", cancel.get_token());
    rig.executor.advance(0.3);
    // The counter is created after the reassignment, so it sees only what the cancellation causes.
    SummaryChanges changes(rig.store);
    cancel.request_stop();
    EXPECT_THROW(rig.executor.runUntilDone(std::move(task)), platform::CancellationError);
    // Goes well past the 0.6 latency to show that the cancelled wait doesn't wake up later and
    // clear the mark after all.
    rig.executor.advance(1);
    EXPECT_TRUE(rig.store.speakersChangedSinceSummary("plan"));
    EXPECT_EQ(changes.total(), 0u);
}

// Web pages

TEST_F(SampleSummaryTest, GeneratingPutsTheDemoPageFirstUnderTheLayout) {
    EXPECT_TRUE(store.webSummaryLayouts("loan").empty());
    rig.generate("loan", Layout::brief);
    rig.generate("loan", Layout::report);
    EXPECT_EQ(store.webSummaryLayouts("loan"),
              (std::vector<Layout>{Layout::report, Layout::brief}));
    // Generating a layout that already has a page replaces it and moves it to the front, so brief
    // is listed once and now comes before report.
    rig.generate("loan", Layout::brief);
    EXPECT_EQ(store.webSummaryLayouts("loan"),
              (std::vector<Layout>{Layout::brief, Layout::report}));
    EXPECT_TRUE(store.webSummaryLayouts("plan").empty());

    const auto page = store.webSummary("loan", Layout::brief);
    ASSERT_TRUE(page);
    // The generated page is the demo page with only its layout replaced, so the whole value can be
    // compared.
    WebSummary expected = SampleData::webSummary();
    expected.layout = Layout::brief;
    EXPECT_EQ(*page, expected);
    EXPECT_EQ(page->title, "Loan Origination: Phase 1 document upload scope");
    EXPECT_EQ(page->version, 2);
    EXPECT_FALSE(store.webSummary("loan", Layout::dashboard));
}

TEST_F(SampleSummaryTest, GenerationAnnouncesTheRemovalThenTheNewPage) {
    rig.generate("loan", Layout::report);
    rig.generate("loan", Layout::brief);
    // The handler captures this by reference, so the same connection follows another meeting once
    // the value changes below.
    std::string watched = "loan";
    std::vector<std::vector<Layout>> seen;
    QObject::connect(&store, &MeetingStore::changed, [&](SummaryTopic topic) {
        EXPECT_EQ(topic, SummaryTopic::meetingData);
        // The layouts are read while the signal is being handled, so each entry shows what a
        // listener finds at that moment and not the final state.
        seen.push_back(store.webSummaryLayouts(watched));
    });
    rig.generate("loan", Layout::report);
    // The list was brief, report before this call. The old report page goes first, leaving brief
    // alone, and then the new one is put in front.
    const std::vector<std::vector<Layout>> replaced{{Layout::brief},
                                                    {Layout::report, Layout::brief}};
    EXPECT_EQ(seen, replaced);

    seen.clear();
    watched = "plan";
    rig.generate("plan", Layout::free);  // the meeting's first list
    // The first step is announced even though plan had no page to remove, so a listener sees an
    // empty list before the new page appears.
    const std::vector<std::vector<Layout>> first{{}, {Layout::free}};
    EXPECT_EQ(seen, first);
}

TEST(SampleSummaryPages, GenerationWaitsTheDelayAndRefusesBeforeIt) {
    SummaryStoreRig rig;
    expectFailedWith(
        rig.failureOf(rig.store.generateWebSummary("no-such-meeting", Layout::brief, "")),
        "This meeting no longer exists.");
    rig.store.setWebGenerationDelay(4);
    auto off = rig.store.generateWebSummary("vqb", Layout::brief, "");
    // The delay is 4 by now, so a started wait would hold a timer. None is there: AI being off is
    // found before the wait.
    EXPECT_EQ(rig.executor.timerCount(), 0u);
    EXPECT_EQ(rig.failureOf(std::move(off)).errorCase(), AIServiceError::Case::aiOff);

    auto task = rig.store.generateWebSummary("loan", Layout::brief, "shorter");
    // The page must still be missing at 3.9 and appears once the remaining 0.1 completes the delay
    // of 4.
    rig.executor.advance(3.9);
    EXPECT_FALSE(rig.store.webSummary("loan", Layout::brief));
    rig.executor.advance(0.1);
    rig.executor.runUntilDone(std::move(task));
    EXPECT_TRUE(rig.store.webSummary("loan", Layout::brief));

    std::stop_source cancel;
    auto cancelled = rig.store.generateWebSummary("loan", Layout::report, "", cancel.get_token());
    cancel.request_stop();
    EXPECT_THROW(rig.executor.runUntilDone(std::move(cancelled)), platform::CancellationError);
    // The cancelled generation leaves no trace: report is not listed, and the brief page made
    // before is kept.
    EXPECT_EQ(rig.store.webSummaryLayouts("loan"), std::vector<Layout>{Layout::brief});
}

// Occurs twice in the demo page, at the ends of two list items; the marker
// goes before the last of its closing tags.
constexpr const char* twiceSelection = "</cite> <cite data-line=\"l12\">l12</cite></li>";
// The selection ends with two closing tags, cite and then li. The marker goes between them, before
// the last one only, so it stays inside the list item.
constexpr const char* twiceMarked = "</cite> <cite data-line=\"l12\">l12</cite> (edited)</li>";

// Counts occurrences that don't overlap by moving on by the length of the part each time. The part
// must not be empty, or the search would find the same place again without end.
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST_F(SampleSummaryTest, AnEditMarksEveryOccurrenceBeforeItsLastClosingTag) {
    rig.generate("loan", Layout::brief);
    // The second page has the same HTML but another layout, so the test can show that the edit
    // touches brief alone. It also puts brief second in the list.
    rig.generate("loan", Layout::report);
    const WebSummary before = *store.webSummary("loan", Layout::brief);
    // The counts after the edit, 2 marked and 0 unmarked, mean something only if the demo page
    // holds the selection exactly twice.
    ASSERT_EQ(countOf(before.html, twiceSelection), 2u);

    SummaryChanges changes(store);
    const WebSummary edited = rig.executor.runUntilDone(
        store.editWebSummary("loan", Layout::brief, twiceSelection, "Say it is edited"));
    EXPECT_EQ(countOf(edited.html, twiceMarked), 2u);
    EXPECT_EQ(countOf(edited.html, twiceSelection), 0u);
    EXPECT_EQ(edited.layout, Layout::brief);
    EXPECT_EQ(edited.title, before.title);
    EXPECT_EQ(edited.version, before.version);
    EXPECT_EQ(edited.citations, before.citations);
    EXPECT_EQ(store.webSummary("loan", Layout::brief), edited);
    EXPECT_EQ(store.lastWebEditInstruction(), "Say it is edited");
    // The instruction, then the html; the citations did not change.
    EXPECT_EQ(changes.of(SummaryTopic::meetingData), 2u);
    // An edit changes the page in place. Brief stays second, whereas generating it again would
    // have moved it to the front.
    EXPECT_EQ(store.webSummaryLayouts("loan"),
              (std::vector<Layout>{Layout::report, Layout::brief}));
    EXPECT_EQ(store.webSummary("loan", Layout::report)->html, before.html);

    // Without a closing tag the marker goes at the end.
    const WebSummary again = rig.executor.runUntilDone(
        store.editWebSummary("loan", Layout::brief, "Most phones", "Say it is edited"));
    // This edits the page that was already edited. The selection has no closing tag, so "Most
    // phones" becomes "Most phones (edited)" and the sentence goes on after it.
    EXPECT_NE(again.html.find("Most phones (edited) save"), std::string::npos);
}

TEST_F(SampleSummaryTest, AnEditOfAMissingSelectionOrPageChangesNothing) {
    rig.generate("loan", Layout::brief);
    // Set before the counter is created, so the expected total stays 0. The value shows that a
    // refused selection leaves the earlier instruction in place.
    store.setLastWebEditInstruction("earlier");
    SummaryChanges changes(store);
    struct Case {
        const char* name;
        std::string meeting;
        Layout layout;
        std::string selection;
    };
    const Case cases[] = {
        {"selection not in the page", "loan", Layout::brief, "Not in the page"},
        {"empty selection", "loan", Layout::brief, ""},
        {"no page of the layout", "loan", Layout::report, "Decisions"},
        {"no pages at all", "plan", Layout::brief, "Decisions"},
    };
    // The four cases share one store because none of them may change it. They end with the same
    // message, whether the page or only the selection is missing.
    for (const Case& c : cases) {
        expectFailedWith(
            rig.failureOf(store.editWebSummary(c.meeting, c.layout, c.selection, "new")),
            "The page changed; select the part again.");
        EXPECT_EQ(store.lastWebEditInstruction(), "earlier") << c.name;
    }
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_EQ(store.webSummary("loan", Layout::brief)->html, SampleData::webSummary().html);
}

TEST_F(SampleSummaryTest, AnEditTheSanitizerRefusesKeepsThePageButNotTheOldInstruction) {
    rig.generate("loan", Layout::brief);
    const WebSummary before = *store.webSummary("loan", Layout::brief);
    // Marked, the selection cites a line that does not exist.
    const std::string selection = "data-line=\"l11";
    ASSERT_EQ(countOf(before.html, selection), 1u);
    expectFailedWith(
        rig.failureOf(store.editWebSummary("loan", Layout::brief, selection, "Break it")),
        "The edit couldn\u2019t be applied.");
    EXPECT_EQ(store.webSummary("loan", Layout::brief), before);
    // The instruction is stored before the HTML is checked, so it stays although the page didn't
    // change. A missing selection fails earlier and leaves the old instruction.
    EXPECT_EQ(store.lastWebEditInstruction(), "Break it");
}

TEST(SampleSummaryPages, AnEditWaitsAndFindsItsPageAgainAfterTheWait) {
    // A generation of the same layout during the wait: the new page still
    // holds the selection, so the edit applies to it.
    {
        SummaryStoreRig rig;
        rig.generate("loan", Layout::brief);
        rig.generate("loan", Layout::report);
        rig.store.setWebGenerationDelay(4);
        auto edit = rig.store.editWebSummary("loan", Layout::brief, twiceSelection, "mark");
        rig.executor.advance(1);
        // A changed delay applies to waits started from now on. The edit began at 0 and still ends
        // at 4, while the generation starts at 1 and ends at 2, inside the edit's wait.
        rig.store.setWebGenerationDelay(1);
        auto generation = rig.store.generateWebSummary("loan", Layout::brief, "");
        rig.executor.advance(1);
        rig.executor.runUntilDone(std::move(generation));
        // Brief was second when the edit began and is first now. The edit still reaches the right
        // page because it looks it up again by its layout.
        EXPECT_EQ(rig.store.webSummaryLayouts("loan"),
                  (std::vector<Layout>{Layout::brief, Layout::report}));
        EXPECT_FALSE(edit.isReady());
        rig.executor.advance(2);
        const WebSummary edited = rig.executor.runUntilDone(std::move(edit));
        EXPECT_EQ(countOf(edited.html, twiceMarked), 2u);
        EXPECT_EQ(rig.store.webSummary("loan", Layout::brief), edited);
        EXPECT_EQ(rig.store.webSummary("loan", Layout::report)->html,
                  SampleData::webSummary().html);
    }
    // The page the edit saw is replaced by one without the selection.
    {
        SummaryStoreRig rig;
        rig.generate("loan", Layout::brief);
        rig.generate("loan", Layout::report);
        const std::string extra =
            SampleData::webSummary().html + "\n<p>Extra part <cite data-line=\"l2\">l2</cite></p>";
        // Gives the brief page a part that the demo page lacks. It cites l2, a line that exists,
        // so the sanitizer lets it through; the assertion below makes sure of it.
        rig.store.saveWebSummaryHTML(extra, "loan", Layout::brief);
        ASSERT_NE(rig.store.webSummary("loan", Layout::brief)->html.find("Extra part"),
                  std::string::npos);
        rig.store.setWebGenerationDelay(4);
        auto edit = rig.store.editWebSummary("loan", Layout::brief, "Extra part", "mark");
        rig.store.setWebGenerationDelay(1);
        auto generation = rig.store.generateWebSummary("loan", Layout::brief, "");
        // The generation's delay of 1 ends before the edit's 4, so the demo page is back, without
        // the extra part, when the edit wakes up.
        rig.executor.runUntilDone(std::move(generation));
        expectFailedWith(rig.failureOf(std::move(edit)),
                         "The page changed; select the part again.");
        // The search for the selection failed after the wait, before the instruction would have
        // been stored, so it is still empty.
        EXPECT_EQ(rig.store.lastWebEditInstruction(), "");
        EXPECT_EQ(rig.store.webSummary("loan", Layout::brief)->html, SampleData::webSummary().html);
        EXPECT_EQ(rig.store.webSummary("loan", Layout::report)->html,
                  SampleData::webSummary().html);
    }
    // Cancelled during its wait, the edit changes nothing.
    {
        SummaryStoreRig rig;
        rig.generate("loan", Layout::brief);
        rig.store.setWebGenerationDelay(4);
        std::stop_source cancel;
        auto edit = rig.store.editWebSummary("loan", Layout::brief, twiceSelection, "mark",
                                             cancel.get_token());
        // Halfway through the delay of 4. The edit has written nothing so far, so cancelling it
        // needs no rollback.
        rig.executor.advance(2);
        cancel.request_stop();
        EXPECT_THROW(rig.executor.runUntilDone(std::move(edit)), platform::CancellationError);
        EXPECT_EQ(rig.store.lastWebEditInstruction(), "");
        EXPECT_EQ(rig.store.webSummary("loan", Layout::brief)->html, SampleData::webSummary().html);
    }
}

TEST_F(SampleSummaryTest, SavedHTMLIsSanitizedAndAnnouncesHtmlThenCitations) {
    rig.generate("loan", Layout::brief);
    // One snapshot for each announcement, holding the two fields that are stored one after the
    // other.
    struct Seen {
        std::string html;
        std::vector<std::string> citations;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    QObject::connect(&store, &MeetingStore::changed, [&](SummaryTopic) {
        // The page is dereferenced without a check, so the brief page must be generated before the
        // handler is connected.
        const auto page = store.webSummary("loan", Layout::brief);
        seen.push_back({page->html, page->citations});
    });
    const std::vector<std::string> demoCitations = SampleData::webSummary().citations;

    // Refused: no page of the layout, an unknown line, script only.
    store.saveWebSummaryHTML("<p>Fine <cite data-line=\"l2\">l2</cite></p>", "loan",
                             Layout::report);
    store.saveWebSummaryHTML("<p>Bad <cite data-line=\"zz\">zz</cite></p>", "loan", Layout::brief);
    store.saveWebSummaryHTML("<script>alert(1)</script>", "loan", Layout::brief);
    // Valid HTML, but plan has no page to replace: saving changes an existing page and doesn't
    // create one. The refusals here are silent and throw nothing.
    store.saveWebSummaryHTML("<p>Fine <cite data-line=\"l2\">l2</cite></p>", "plan", Layout::brief);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(store.webSummary("loan", Layout::report));
    EXPECT_EQ(store.webSummary("loan", Layout::brief)->html, SampleData::webSummary().html);

    // The input has outer whitespace and an onclick attribute. Both are gone from the stored text,
    // while the citation stays.
    store.saveWebSummaryHTML("  <p onclick=\"x()\">Only <cite data-line=\"l2\">l2</cite></p>\n",
                             "loan", Layout::brief);
    const std::string kept = "<p>Only <cite data-line=\"l2\">l2</cite></p>";
    // At the first announcement the new HTML stands beside the old citations; only the second
    // shows them reduced to l2. A listener must expect that state in between.
    const std::vector<Seen> expected{{kept, demoCitations}, {kept, {"l2"}}};
    EXPECT_EQ(seen, expected);
    // Only the HTML and its citations are replaced; the page keeps its title.
    EXPECT_EQ(store.webSummary("loan", Layout::brief)->title, SampleData::webSummary().title);
}

}  // namespace
}  // namespace OrvoUI::Model
