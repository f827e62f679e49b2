// Summary jobs, page rewrites and versions over a store whose AI calls are
// held until the test finishes them: the checks before a job starts, one job
// per meeting, how a job ends, the page style and layout, the undo of a
// rewrite, and the three kept preferences.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/SummaryViewMode.h"
#include "OrvoUI/Model/WebSummary.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;

namespace {

// The texts are written out in full and compared with the shown toast as exact strings, so a
// change in wording on either side fails these tests.
constexpr const char* instructionToast = "Keep the instruction under 2,000 characters.";
constexpr const char* rewriteToast = "Write what to change, in under 2,000 characters.";

Meeting jobMeeting(std::string id) {
    Meeting meeting;
    meeting.id = std::move(id);
    meeting.title = "Planning";
    return meeting;
}

// The job and the flag are taken by value so both live in this coroutine's frame, which can
// outlast the call to start(). The flag is set only after the job returns: a job still waiting, or
// one that throws, leaves it false.
QCoro::Task<void> awaitJob(QCoro::Task<void> job, std::shared_ptr<bool> done) {
    co_await std::move(job);
    *done = true;
}

// Meetings "m1" and "m2" with AI on and "m3" with AI off.
struct JobDesk {
    AppModelTesting rig;

    // "m3" is added like the others but never given AI permission, which makes it the meeting for
    // the refusal tests.
    JobDesk() {
        for (const char* id : {"m1", "m2", "m3"}) rig.store->addMeeting(jobMeeting(id), {});
        rig.store->setAIAllowed("m1", true);
        rig.store->setAIAllowed("m2", true);
    }
    AppModel& model() { return *rig; }
    // Started now and run as far as it goes without the store's answer;
    // whether it has ended.
    std::shared_ptr<bool> start(QCoro::Task<void> job) {
        // The flag is on the heap because the job may still be suspended when this function
        // returns; the test and the coroutine then share it.
        auto done = std::make_shared<bool>(false);
        OrvoRuntime::spawn(awaitJob(std::move(job), done), "test job");
        // Without this the spawned job might not have reached the store yet, and checks on
        // aiRequests or on the job's entry would come too early. A job held by the store stays
        // suspended, so the returned flag reads false until finishAI.
        rig.executor.runQueued();
        return done;
    }
    // Turns a meeting's job entry into one comparable string. An entry that is not generating must
    // hold a failure, since it is dereferenced without a check. A failure without a kind reads as
    // unknown, so a busy service gives "failed: The service is busy. (rateLimited)".
    std::string status(const std::string& id) {
        const auto& jobs = summariesOf(model()).summaryJobs.get();
        const auto found = jobs.find(id);
        if (found == jobs.end()) return "none";
        if (found->second.isGenerating()) return "generating";
        const AIServiceError& error = *found->second.failure;
        return "failed: " + error.message() + " (" +
               std::string(rawValue(error.failureKind().value_or(AIFailureKind::unknown))) + ")";
    }
    // The start time is kept in a map apart from the jobs, so tests check both to see that they
    // are filled and cleared together.
    bool started(const std::string& id) {
        return summariesOf(model()).summaryJobStarted.get().count(id) > 0;
    }
    std::string toast() { return toastsOf(model()).toast().value_or("<none>"); }
    // Puts a page straight into the store, with no job and no AI request. Title and version are
    // the same for each seeded page, so tests tell pages apart by layout and html.
    void seedPage(const std::string& id, WebSummaryLayout layout, std::string html) {
        rig.store->setWebSummary(id, WebSummary{.layout = layout,
                                                .title = "Page",
                                                .html = std::move(html),
                                                .citations = {},
                                                .version = 2});
    }
    std::string pageHTML(const std::string& id, WebSummaryLayout layout) {
        const auto page = rig.store->webSummary(id, layout);
        return page ? page->html : "<no page>";
    }
};

using Starter = std::function<QCoro::Task<void>(AppModel&, std::string instruction)>;
// Both entries work on "m1", which has AI permission, so a refusal in the cases run through them
// comes from the instruction and not from access.
const std::vector<std::pair<const char*, Starter>> starters = {
    {"summary",
     [](AppModel& m, std::string i) { return summariesOf(m).generateSummary("m1", std::move(i)); }},
    {"page", [](AppModel& m,
                std::string i) { return summariesOf(m).generateWebSummary("m1", std::move(i)); }},
};

std::string instructionOf(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(AppModelSummaries, InstructionsAreCountedInCharactersAndRefusedBeforeAnything) {
    struct Case {
        const char* name;
        std::string instruction;
        bool accepted;
    };
    // These pin both sides of the limit: 2,000 characters pass and 2,001 do not. The accented case
    // would fail if code points were counted, as it has 4,000. The NUL case gives its length, 5 +
    // 1 + 4 = 10, because a string built from the bare literal would stop at "plain" and be an
    // acceptable instruction.
    const std::vector<Case> cases = {
        {"empty", "", true},
        // Two code points, one character, each.
        {"2,000 accented characters", instructionOf("e\u0301", 2000), true},
        {"2,001 characters", instructionOf("a", 2001), false},
        {"a NUL", std::string("plain\0text", 10), false},
    };
    for (const auto& [kind, starter] : starters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.name);
            JobDesk desk;
            // Stands for an open composer, so the last check can tell whether starting the job
            // closed it.
            Staging::set(summariesOf(desk.model()).summaryGenerationRequest, "m1");
            desk.start(starter(desk.model(), c.instruction));
            // The store records a call when it is made, so an accepted job counts here although
            // its answer is still held.
            EXPECT_EQ(desk.rig.store->aiRequests.size(), c.accepted ? 1u : 0u);
            EXPECT_EQ(desk.status("m1"), c.accepted ? "generating" : "none");
            EXPECT_EQ(desk.started("m1"), c.accepted);
            EXPECT_EQ(desk.toast(), c.accepted ? "<none>" : instructionToast);
            // A refused instruction leaves the composer open.
            EXPECT_EQ(summariesOf(desk.model()).summaryGenerationRequest.get().has_value(),
                      !c.accepted);
        }
    }
}

TEST(AppModelSummaries, OneJobPerMeetingWrittenOrPage) {
    JobDesk desk;
    desk.start(summariesOf(desk.model()).generateSummary("m1", "first"));
    Staging::set(summariesOf(desk.model()).summaryGenerationRequest, "m1");
    const auto second = desk.start(summariesOf(desk.model()).generateWebSummary("m1", "second"));
    // The first job is still held by the store, so a second one that has ended already was turned
    // away and not queued behind it. It still closes the composer and shows no toast.
    EXPECT_TRUE(*second);
    EXPECT_FALSE(summariesOf(desk.model()).summaryGenerationRequest.get().has_value());
    EXPECT_EQ(desk.toast(), "<none>");
    // Another meeting's job runs beside it.
    desk.start(summariesOf(desk.model()).generateSummary("m2", ""));
    // "second" is missing, so the refused page job never reached the store. The last entry ends in
    // a space because its instruction is empty.
    EXPECT_EQ(desk.rig.store->aiRequests,
              (std::vector<std::string>{"summary m1 first", "summary m2 "}));
}

TEST(AppModelSummaries, AJobEndsFailedOrWithoutAnEntryAndIsTimedOnlyWhileItRuns) {
    JobDesk desk;
    // Set before the job starts, because the start time is read from this clock at that moment.
    desk.rig.wallTime = 1'700'000'500;
    auto done = desk.start(summariesOf(desk.model()).generateSummary("m1", "focus on risks"));
    EXPECT_FALSE(*done);
    EXPECT_EQ(desk.status("m1"), "generating");
    EXPECT_EQ(summariesOf(desk.model()).summaryJobStarted.get().at("m1"), 1'700'000'500);

    // No runQueued follows, so finishAI itself has to carry the waiting job to its end before the
    // checks below.
    desk.rig.store->finishAI(std::make_exception_ptr(
        AIServiceError::failed("The service is busy.", AIFailureKind::rateLimited)));
    EXPECT_TRUE(*done);
    EXPECT_EQ(desk.status("m1"), "failed: The service is busy. (rateLimited)");
    EXPECT_FALSE(desk.started("m1"));
    // A failed generation is reported through its job entry and not as a toast, unlike a failed
    // rewrite.
    EXPECT_EQ(desk.toast(), "<none>");

    // The failed entry from the first run does not block a new job; it is replaced by a generating
    // one, and success then removes the entry altogether.
    done = desk.start(summariesOf(desk.model()).generateSummary("m1", ""));
    EXPECT_EQ(desk.status("m1"), "generating");
    EXPECT_TRUE(desk.started("m1"));
    desk.rig.store->finishAI();
    EXPECT_TRUE(*done);
    EXPECT_EQ(desk.status("m1"), "none");
    EXPECT_FALSE(desk.started("m1"));
    EXPECT_EQ(desk.rig.analytics->events().size(), 3u);  // two summaries and one error shown
}

TEST(AppModelSummaries, OtherErrorsBecomeUnknownFailuresWithoutTheirLogText) {
    struct Case {
        const char* name;
        std::exception_ptr thrown;
        std::string status;
    };
    // The first error carries a log text and a text for the user, and only the second may appear.
    // For the foreign error the expected message is built from an empty runtime_error, so the case
    // passes only if the message does not depend on what().
    const std::vector<Case> cases = {
        {"the app's own error",
         std::make_exception_ptr(platform::Error("disk write failed", "The disk is full.")),
         "failed: The disk is full. (unknown)"},
        {"a foreign error",
         std::make_exception_ptr(std::runtime_error("https://ai.example/v1 502")),
         "failed: " + AIServiceError::from(std::runtime_error("")).message() + " (unknown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobDesk desk;
        desk.start(summariesOf(desk.model()).generateWebSummary("m1", ""));
        desk.rig.store->finishAI(c.thrown);
        EXPECT_EQ(desk.status("m1"), c.status);
        EXPECT_EQ(desk.status("m1").find("https"), std::string::npos);
    }
}

TEST(AppModelSummaries, WithoutAIPermissionNothingStartsAndTheComposerStaysAsItWas) {
    JobDesk desk;
    // The composer is open for a different meeting than the one refused, so closing it by mistake
    // on a refusal would show.
    Staging::set(summariesOf(desk.model()).summaryGenerationRequest, "m2");
    desk.start(summariesOf(desk.model()).generateSummary("m3", ""));
    desk.start(summariesOf(desk.model()).generateWebSummary("m3", ""));
    EXPECT_EQ(desk.status("m3"), "none");
    EXPECT_TRUE(desk.rig.store->aiRequests.empty());
    EXPECT_EQ(summariesOf(desk.model()).summaryGenerationRequest.get(), "m2");
    // The refusal surfaces as a request for AI access, whose reason is read further down.
    ASSERT_TRUE(aiAccessOf(desk.model()).aiAccessRequest.get().has_value());

    // Cleared first, so that a composer wrongly opened for "m3" could not be confused with the
    // value left from above.
    Staging::set(summariesOf(desk.model()).summaryGenerationRequest, std::nullopt);
    summariesOf(desk.model()).requestRegenerate("m3");
    EXPECT_FALSE(summariesOf(desk.model()).summaryGenerationRequest.get().has_value());
    EXPECT_EQ(aiAccessOf(desk.model()).aiAccessRequest.get()->reason,
              "Enable AI, then choose Generate summary when you\u2019re ready.");
    summariesOf(desk.model()).requestRegenerate("m1");
    EXPECT_EQ(summariesOf(desk.model()).summaryGenerationRequest.get(), "m1");
}

TEST(AppModelSummaries, APageMadeBecomesTheMeetingsStyleAndLayout) {
    JobDesk desk;
    Staging::set(summariesOf(desk.model()).summaryStyleChoice, {{"m1", SummaryStyle::text}});
    // "m1" has neither a chosen layout nor a page, so the job takes this default; the store's
    // record "page m1 dashboard short" shows it.
    Staging::set(summariesOf(desk.model()).webSummaryLayout, WebSummaryLayout::dashboard);
    EXPECT_EQ(summariesOf(desk.model()).summaryStyle("m1"), SummaryStyle::text);
    desk.start(summariesOf(desk.model()).generateWebSummary("m1", "short"));
    EXPECT_EQ(desk.rig.store->aiRequests, std::vector<std::string>{"page m1 dashboard short"});
    // The default changing meanwhile does not move the job's layout.
    Staging::set(summariesOf(desk.model()).webSummaryLayout, WebSummaryLayout::brief);
    // Style and layout are recorded when the page arrives. The layout has to read dashboard
    // although the default is now brief, which proves it comes from the job.
    desk.rig.store->finishAI();
    EXPECT_EQ(summariesOf(desk.model()).summaryStyle("m1"), SummaryStyle::web);
    EXPECT_EQ(summariesOf(desk.model()).webLayout("m1"), WebSummaryLayout::dashboard);
    EXPECT_EQ(summariesOf(desk.model()).webLayoutChoice.get().at("m1"),
              WebSummaryLayout::dashboard);

    // A failed page changes neither.
    Staging::set(summariesOf(desk.model()).summaryStyleChoice, {{"m2", SummaryStyle::text}});
    desk.start(summariesOf(desk.model()).generateWebSummary("m2", ""));
    // The failure must leave "m2" on text and without a layout entry; otherwise the meeting would
    // switch to a page that was never made.
    desk.rig.store->finishAI(std::make_exception_ptr(AIServiceError::nothingToSend()));
    EXPECT_EQ(summariesOf(desk.model()).summaryStyle("m2"), SummaryStyle::text);
    EXPECT_FALSE(summariesOf(desk.model()).webLayoutChoice.get().count("m2"));
}

TEST(AppModelSummaries, TheLayoutIsTheChoiceElseTheNewestPageElseTheDefault) {
    JobDesk desk;
    // With no choice and no page, the layout falls through to the default, report, and the style
    // to text.
    EXPECT_EQ(summariesOf(desk.model()).webLayout("m1"), WebSummaryLayout::report);
    EXPECT_EQ(summariesOf(desk.model()).summaryStyle("m1"), SummaryStyle::text);
    desk.seedPage("m1", WebSummaryLayout::brief, "<p>a</p>");
    // Both seeds carry version 2, so the later one has to win by being set last. Having a page
    // also turns the style to web without any choice made.
    desk.seedPage("m1", WebSummaryLayout::free, "<p>b</p>");
    EXPECT_EQ(summariesOf(desk.model()).webLayout("m1"), WebSummaryLayout::free);
    EXPECT_EQ(summariesOf(desk.model()).summaryStyle("m1"), SummaryStyle::web);

    std::vector<WebSummaryLayout> told;
    hooksOf(desk.model()).onWebSummaryLayoutChange = [&](WebSummaryLayout layout) {
        told.push_back(layout);
    };
    // Going from free to report shows that a choice outranks the newest page. The hook stays
    // silent because the default was report before.
    summariesOf(desk.model())
        .chooseWebLayout(WebSummaryLayout::report,
                         "m1");  // already the default
    EXPECT_EQ(summariesOf(desk.model()).webLayout("m1"), WebSummaryLayout::report);
    EXPECT_TRUE(told.empty());
    // A choice for one meeting also moves the default: "m3", with no choice or page of its own,
    // reads brief afterwards.
    summariesOf(desk.model()).chooseWebLayout(WebSummaryLayout::brief, "m2");
    EXPECT_EQ(told, std::vector<WebSummaryLayout>{WebSummaryLayout::brief});
    EXPECT_EQ(summariesOf(desk.model()).webLayout("m3"), WebSummaryLayout::brief);
}

TEST(AppModelSummaries, KeptPreferencesAreToldOnlyWhenTheyChange) {
    JobDesk desk;
    AppModel& m = desk.model();
    // The key names are spelled out so that renaming one in the class fails here.
    EXPECT_EQ(AppModelSummaries::showWebCitationsKey, "OrvoShowWebCitations");
    EXPECT_EQ(AppModelSummaries::summaryViewModeKey, "OrvoSummaryViewMode");
    EXPECT_EQ(AppModelSummaries::webSummaryLayoutKey, "OrvoWebSummaryLayout");
    std::vector<std::string> told;
    hooksOf(m).onShowWebCitationsChange = [&](bool on) {
        told.push_back(on ? "citations on" : "citations off");
    };
    hooksOf(m).onSummaryViewModeChange = [&](SummaryViewMode mode) {
        told.push_back("view " + std::string(rawValue(mode)));
    };
    hooksOf(m).onWebSummaryLayoutChange = [&](WebSummaryLayout layout) {
        told.push_back("layout " + std::string(rawValue(layout)));
    };
    // These three set the values already in place, so no hook may fire.
    Staging::set(summariesOf(m).showWebCitations, false);
    Staging::set(summariesOf(m).summaryViewMode, SummaryViewMode::overview);
    Staging::set(summariesOf(m).webSummaryLayout, WebSummaryLayout::report);
    EXPECT_TRUE(told.empty());
    Staging::set(summariesOf(m).showWebCitations, true);
    Staging::set(summariesOf(m).summaryViewMode, SummaryViewMode::document);
    Staging::set(summariesOf(m).webSummaryLayout, WebSummaryLayout::free);
    // Setting free a second time must not add another "layout free" to the list.
    Staging::set(summariesOf(m).webSummaryLayout, WebSummaryLayout::free);
    EXPECT_EQ(told, (std::vector<std::string>{"citations on", "view document", "layout free"}));
}

TEST(AppModelSummaries, ARewriteNeedsAnInstructionAPageAndNoWorkUnderWay) {
    struct Case {
        const char* name;
        std::function<void(JobDesk&)> setUp;
        std::string instruction;
        std::string toast;
    };
    // The first two cases have no page either, yet expect the toast, so the instruction is checked
    // before the page. The other three refuse silently.
    const std::vector<Case> cases = {
        {"spaces and line breaks", [](JobDesk&) {}, " \n\t ", rewriteToast},
        {"2,001 characters", [](JobDesk&) {}, instructionOf("a", 2001), rewriteToast},
        {"no page in the layout",
         [](JobDesk& d) { d.seedPage("m1", WebSummaryLayout::brief, "<p>x</p>"); }, "shorter",
         "<none>"},
        {"a job generating",
         [](JobDesk& d) {
             // The page is seeded in the chosen layout so that the running job is the only reason
             // left to refuse.
             d.seedPage("m1", WebSummaryLayout::report, "<p>x</p>");
             d.start(summariesOf(d.model()).generateSummary("m1", ""));
         },
         "shorter", "<none>"},
        {"a rewrite running",
         [](JobDesk& d) {
             d.seedPage("m1", WebSummaryLayout::report, "<p>x</p>");
             d.start(summariesOf(d.model()).editWebSelection("m1", "x", "first"));
         },
         "shorter", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobDesk desk;
        // The rewrite works on the report page.
        Staging::set(summariesOf(desk.model()).webLayoutChoice, {{"m1", WebSummaryLayout::report}});
        c.setUp(desk);
        // Counted after setUp, which may have made a request of its own: 0 for the first three
        // cases and 1 for the last two.
        const auto before = desk.rig.store->aiRequests.size();
        desk.start(summariesOf(desk.model()).editWebSelection("m1", "x", c.instruction));
        EXPECT_EQ(desk.rig.store->aiRequests.size(), before);
        EXPECT_EQ(desk.toast(), c.toast);
    }
}

TEST(AppModelSummaries, ARewriteCanBeUndoneAndAFailedUndoSaysSo) {
    JobDesk desk;
    desk.seedPage("m1", WebSummaryLayout::report, "<p>before</p>");
    // The instruction goes to the store untrimmed, hence the two spaces in "before  shorter "
    // below. Blank text is refused, but surrounding spaces are kept.
    auto done = desk.start(summariesOf(desk.model()).editWebSelection("m1", "before", " shorter "));
    EXPECT_EQ(desk.rig.store->aiRequests,
              std::vector<std::string>{"edit m1 report before  shorter "});
    EXPECT_EQ(summariesOf(desk.model()).webPartBusy.get(), std::set<std::string>{"m1"});
    // A generation may start while a rewrite runs.
    desk.start(summariesOf(desk.model()).generateSummary("m1", ""));
    EXPECT_EQ(desk.status("m1"), "generating");
    // Two calls are held here, and this ends the older one, the rewrite; the generation stays held
    // until the next finishAI.
    desk.rig.store->finishAI();
    EXPECT_TRUE(*done);
    EXPECT_TRUE(summariesOf(desk.model()).webPartBusy.get().empty());
    EXPECT_EQ(desk.toast(), "Changed that part");
    // The countdown marks a toast that offers undo; without it, the dismissal below would have
    // nothing to take back.
    ASSERT_TRUE(toastsOf(desk.model()).toastCountdown().has_value());
    EXPECT_EQ(desk.pageHTML("m1", WebSummaryLayout::report), "<p>edited</p>");
    EXPECT_EQ(desk.status("m1"), "generating");  // rewrites leave jobs alone

    // Passing true takes the undo. The old page is written back in queued work, so the executor
    // has to run before the page is read.
    toastsOf(desk.model()).dismissToast(true);
    desk.rig.executor.runQueued();
    EXPECT_EQ(desk.pageHTML("m1", WebSummaryLayout::report), "<p>before</p>");
    EXPECT_EQ(desk.toast(), "<none>");

    desk.rig.store->finishAI();  // the generation
    // Possible only because the generation has just ended; a rewrite is refused while a job is
    // generating.
    desk.start(summariesOf(desk.model()).editWebSelection("m1", "before", "again"));
    desk.rig.store->finishAI();
    // Turned on after the rewrite was saved, so only the undo's write fails. The page then stays
    // edited, and the new toast offers no further undo.
    desk.rig.store->failWrites = true;
    toastsOf(desk.model()).dismissToast(true);
    desk.rig.executor.runQueued();
    EXPECT_EQ(desk.pageHTML("m1", WebSummaryLayout::report), "<p>edited</p>");
    EXPECT_EQ(desk.toast(), "Couldn\u2019t save the page.");
    EXPECT_FALSE(toastsOf(desk.model()).toastCountdown().has_value());
}

TEST(AppModelSummaries, AFailedRewriteShowsItsMessageWithoutUndo) {
    JobDesk desk;
    desk.seedPage("m1", WebSummaryLayout::report, "<p>before</p>");
    desk.start(summariesOf(desk.model()).editWebSelection("m1", "gone", "shorter"));
    desk.rig.store->finishAI(std::make_exception_ptr(
        AIServiceError::failed("The page changed while the edit was made; select the part again.",
                               AIFailureKind::conflict)));
    EXPECT_EQ(desk.toast(), "The page changed while the edit was made; select the part again.");
    EXPECT_FALSE(toastsOf(desk.model()).toastCountdown().has_value());
    EXPECT_TRUE(summariesOf(desk.model()).webPartBusy.get().empty());
    // The error went to the toast alone; a rewrite makes no job entry, not even when it fails.
    EXPECT_EQ(desk.status("m1"), "none");
}

TEST(AppModelSummaries, RestoringAVersionEndsTheComparison) {
    JobDesk desk;
    // Two comparisons are open so the last check can show that only the restored meeting's is
    // removed.
    Staging::set(summariesOf(desk.model()).summaryCompare, {{"m1", 1}, {"m2", 3}});
    // Called directly, with no start or runQueued, so the store call, the toast and the end of the
    // comparison must be done by the time it returns.
    summariesOf(desk.model()).restoreSummaryVersion("m1", 2);
    EXPECT_EQ(desk.rig.store->restoreCalls, std::vector<std::string>{"restore m1 2"});
    EXPECT_EQ(desk.toast(), "Restored version 2");
    EXPECT_FALSE(toastsOf(desk.model()).toastCountdown().has_value());
    EXPECT_EQ(summariesOf(desk.model()).summaryCompare.get(),
              (std::map<std::string, std::int64_t>{{"m2", 3}}));
}

}  // namespace
