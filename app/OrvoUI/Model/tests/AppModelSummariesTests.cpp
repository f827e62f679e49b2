// Summary jobs, page rewrites and versions over a store whose AI calls are
// held until the test finishes them: the checks before a job starts, one job
// per meeting, how a job ends, the page style and layout, the undo of a
// rewrite, and the three kept preferences.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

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

constexpr const char* instructionToast = "Keep the instruction under 2,000 characters.";
constexpr const char* rewriteToast = "Write what to change, in under 2,000 characters.";

Meeting jobMeeting(std::string id) {
    Meeting meeting;
    meeting.id = std::move(id);
    meeting.title = "Planning";
    return meeting;
}

QCoro::Task<void> awaitJob(QCoro::Task<void> job, std::shared_ptr<bool> done) {
    co_await std::move(job);
    *done = true;
}

// Meetings "m1" and "m2" with AI on and "m3" with AI off.
struct JobDesk {
    AppModelTesting rig;

    JobDesk() {
        for (const char* id : {"m1", "m2", "m3"}) rig.store->addMeeting(jobMeeting(id), {});
        rig.store->setAIAllowed("m1", true);
        rig.store->setAIAllowed("m2", true);
    }
    AppModel& model() { return *rig; }
    // Started now and run as far as it goes without the store's answer;
    // whether it has ended.
    std::shared_ptr<bool> start(QCoro::Task<void> job) {
        auto done = std::make_shared<bool>(false);
        OrvoRuntime::spawn(awaitJob(std::move(job), done), "test job");
        rig.executor.runQueued();
        return done;
    }
    std::string status(const std::string& id) {
        const auto& jobs = model().summaries().summaryJobs.get();
        const auto found = jobs.find(id);
        if (found == jobs.end()) return "none";
        if (found->second.isGenerating()) return "generating";
        const AIServiceError& error = *found->second.failure;
        return "failed: " + error.message() + " (" +
               std::string(rawValue(error.failureKind().value_or(AIFailureKind::unknown))) + ")";
    }
    bool started(const std::string& id) {
        return model().summaries().summaryJobStarted.get().count(id) > 0;
    }
    std::string toast() { return model().toasts().toast().value_or("<none>"); }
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
const std::vector<std::pair<const char*, Starter>> starters = {
    {"summary",
     [](AppModel& m, std::string i) { return m.summaries().generateSummary("m1", std::move(i)); }},
    {"page", [](AppModel& m,
                std::string i) { return m.summaries().generateWebSummary("m1", std::move(i)); }},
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
            Staging::set(desk.model().summaries().summaryGenerationRequest, "m1");
            desk.start(starter(desk.model(), c.instruction));
            EXPECT_EQ(desk.rig.store->aiRequests.size(), c.accepted ? 1u : 0u);
            EXPECT_EQ(desk.status("m1"), c.accepted ? "generating" : "none");
            EXPECT_EQ(desk.started("m1"), c.accepted);
            EXPECT_EQ(desk.toast(), c.accepted ? "<none>" : instructionToast);
            // A refused instruction leaves the composer open.
            EXPECT_EQ(desk.model().summaries().summaryGenerationRequest.get().has_value(),
                      !c.accepted);
        }
    }
}

TEST(AppModelSummaries, OneJobPerMeetingWrittenOrPage) {
    JobDesk desk;
    desk.start(desk.model().summaries().generateSummary("m1", "first"));
    Staging::set(desk.model().summaries().summaryGenerationRequest, "m1");
    const auto second = desk.start(desk.model().summaries().generateWebSummary("m1", "second"));
    EXPECT_TRUE(*second);
    EXPECT_FALSE(desk.model().summaries().summaryGenerationRequest.get().has_value());
    EXPECT_EQ(desk.toast(), "<none>");
    // Another meeting's job runs beside it.
    desk.start(desk.model().summaries().generateSummary("m2", ""));
    EXPECT_EQ(desk.rig.store->aiRequests,
              (std::vector<std::string>{"summary m1 first", "summary m2 "}));
}

TEST(AppModelSummaries, AJobEndsFailedOrWithoutAnEntryAndIsTimedOnlyWhileItRuns) {
    JobDesk desk;
    desk.rig.wallTime = 1'700'000'500;
    auto done = desk.start(desk.model().summaries().generateSummary("m1", "focus on risks"));
    EXPECT_FALSE(*done);
    EXPECT_EQ(desk.status("m1"), "generating");
    EXPECT_EQ(desk.model().summaries().summaryJobStarted.get().at("m1"), 1'700'000'500);

    desk.rig.store->finishAI(std::make_exception_ptr(
        AIServiceError::failed("The service is busy.", AIFailureKind::rateLimited)));
    EXPECT_TRUE(*done);
    EXPECT_EQ(desk.status("m1"), "failed: The service is busy. (rateLimited)");
    EXPECT_FALSE(desk.started("m1"));
    EXPECT_EQ(desk.toast(), "<none>");

    done = desk.start(desk.model().summaries().generateSummary("m1", ""));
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
        desk.start(desk.model().summaries().generateWebSummary("m1", ""));
        desk.rig.store->finishAI(c.thrown);
        EXPECT_EQ(desk.status("m1"), c.status);
        EXPECT_EQ(desk.status("m1").find("https"), std::string::npos);
    }
}

TEST(AppModelSummaries, WithoutAIPermissionNothingStartsAndTheComposerStaysAsItWas) {
    JobDesk desk;
    Staging::set(desk.model().summaries().summaryGenerationRequest, "m2");
    desk.start(desk.model().summaries().generateSummary("m3", ""));
    desk.start(desk.model().summaries().generateWebSummary("m3", ""));
    EXPECT_EQ(desk.status("m3"), "none");
    EXPECT_TRUE(desk.rig.store->aiRequests.empty());
    EXPECT_EQ(desk.model().summaries().summaryGenerationRequest.get(), "m2");
    ASSERT_TRUE(desk.model().aiAccess().aiAccessRequest.get().has_value());

    Staging::set(desk.model().summaries().summaryGenerationRequest, std::nullopt);
    desk.model().summaries().requestRegenerate("m3");
    EXPECT_FALSE(desk.model().summaries().summaryGenerationRequest.get().has_value());
    EXPECT_EQ(desk.model().aiAccess().aiAccessRequest.get()->reason,
              "Enable AI, then choose Generate summary when you\u2019re ready.");
    desk.model().summaries().requestRegenerate("m1");
    EXPECT_EQ(desk.model().summaries().summaryGenerationRequest.get(), "m1");
}

TEST(AppModelSummaries, APageMadeBecomesTheMeetingsStyleAndLayout) {
    JobDesk desk;
    Staging::set(desk.model().summaries().summaryStyleChoice, {{"m1", SummaryStyle::text}});
    Staging::set(desk.model().summaries().webSummaryLayout, WebSummaryLayout::dashboard);
    EXPECT_EQ(desk.model().summaries().summaryStyle("m1"), SummaryStyle::text);
    desk.start(desk.model().summaries().generateWebSummary("m1", "short"));
    EXPECT_EQ(desk.rig.store->aiRequests, std::vector<std::string>{"page m1 dashboard short"});
    // The default changing meanwhile does not move the job's layout.
    Staging::set(desk.model().summaries().webSummaryLayout, WebSummaryLayout::brief);
    desk.rig.store->finishAI();
    EXPECT_EQ(desk.model().summaries().summaryStyle("m1"), SummaryStyle::web);
    EXPECT_EQ(desk.model().summaries().webLayout("m1"), WebSummaryLayout::dashboard);
    EXPECT_EQ(desk.model().summaries().webLayoutChoice.get().at("m1"), WebSummaryLayout::dashboard);

    // A failed page changes neither.
    Staging::set(desk.model().summaries().summaryStyleChoice, {{"m2", SummaryStyle::text}});
    desk.start(desk.model().summaries().generateWebSummary("m2", ""));
    desk.rig.store->finishAI(std::make_exception_ptr(AIServiceError::nothingToSend()));
    EXPECT_EQ(desk.model().summaries().summaryStyle("m2"), SummaryStyle::text);
    EXPECT_FALSE(desk.model().summaries().webLayoutChoice.get().count("m2"));
}

TEST(AppModelSummaries, TheLayoutIsTheChoiceElseTheNewestPageElseTheDefault) {
    JobDesk desk;
    EXPECT_EQ(desk.model().summaries().webLayout("m1"), WebSummaryLayout::report);
    EXPECT_EQ(desk.model().summaries().summaryStyle("m1"), SummaryStyle::text);
    desk.seedPage("m1", WebSummaryLayout::brief, "<p>a</p>");
    desk.seedPage("m1", WebSummaryLayout::free, "<p>b</p>");
    EXPECT_EQ(desk.model().summaries().webLayout("m1"), WebSummaryLayout::free);
    EXPECT_EQ(desk.model().summaries().summaryStyle("m1"), SummaryStyle::web);

    std::vector<WebSummaryLayout> told;
    desk.model().hooks.onWebSummaryLayoutChange = [&](WebSummaryLayout layout) {
        told.push_back(layout);
    };
    desk.model().summaries().chooseWebLayout(WebSummaryLayout::report,
                                             "m1");  // already the default
    EXPECT_EQ(desk.model().summaries().webLayout("m1"), WebSummaryLayout::report);
    EXPECT_TRUE(told.empty());
    desk.model().summaries().chooseWebLayout(WebSummaryLayout::brief, "m2");
    EXPECT_EQ(told, std::vector<WebSummaryLayout>{WebSummaryLayout::brief});
    EXPECT_EQ(desk.model().summaries().webLayout("m3"), WebSummaryLayout::brief);
}

TEST(AppModelSummaries, KeptPreferencesAreToldOnlyWhenTheyChange) {
    JobDesk desk;
    AppModel& m = desk.model();
    EXPECT_EQ(AppModelSummaries::showWebCitationsKey, "OrvoShowWebCitations");
    EXPECT_EQ(AppModelSummaries::summaryViewModeKey, "OrvoSummaryViewMode");
    EXPECT_EQ(AppModelSummaries::webSummaryLayoutKey, "OrvoWebSummaryLayout");
    std::vector<std::string> told;
    m.hooks.onShowWebCitationsChange = [&](bool on) {
        told.push_back(on ? "citations on" : "citations off");
    };
    m.hooks.onSummaryViewModeChange = [&](SummaryViewMode mode) {
        told.push_back("view " + std::string(rawValue(mode)));
    };
    m.hooks.onWebSummaryLayoutChange = [&](WebSummaryLayout layout) {
        told.push_back("layout " + std::string(rawValue(layout)));
    };
    Staging::set(m.summaries().showWebCitations, false);
    Staging::set(m.summaries().summaryViewMode, SummaryViewMode::overview);
    Staging::set(m.summaries().webSummaryLayout, WebSummaryLayout::report);
    EXPECT_TRUE(told.empty());
    Staging::set(m.summaries().showWebCitations, true);
    Staging::set(m.summaries().summaryViewMode, SummaryViewMode::document);
    Staging::set(m.summaries().webSummaryLayout, WebSummaryLayout::free);
    Staging::set(m.summaries().webSummaryLayout, WebSummaryLayout::free);
    EXPECT_EQ(told, (std::vector<std::string>{"citations on", "view document", "layout free"}));
}

TEST(AppModelSummaries, ARewriteNeedsAnInstructionAPageAndNoWorkUnderWay) {
    struct Case {
        const char* name;
        std::function<void(JobDesk&)> setUp;
        std::string instruction;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"spaces and line breaks", [](JobDesk&) {}, " \n\t ", rewriteToast},
        {"2,001 characters", [](JobDesk&) {}, instructionOf("a", 2001), rewriteToast},
        {"no page in the layout",
         [](JobDesk& d) { d.seedPage("m1", WebSummaryLayout::brief, "<p>x</p>"); }, "shorter",
         "<none>"},
        {"a job generating",
         [](JobDesk& d) {
             d.seedPage("m1", WebSummaryLayout::report, "<p>x</p>");
             d.start(d.model().summaries().generateSummary("m1", ""));
         },
         "shorter", "<none>"},
        {"a rewrite running",
         [](JobDesk& d) {
             d.seedPage("m1", WebSummaryLayout::report, "<p>x</p>");
             d.start(d.model().summaries().editWebSelection("m1", "x", "first"));
         },
         "shorter", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobDesk desk;
        // The rewrite works on the report page.
        Staging::set(desk.model().summaries().webLayoutChoice, {{"m1", WebSummaryLayout::report}});
        c.setUp(desk);
        const auto before = desk.rig.store->aiRequests.size();
        desk.start(desk.model().summaries().editWebSelection("m1", "x", c.instruction));
        EXPECT_EQ(desk.rig.store->aiRequests.size(), before);
        EXPECT_EQ(desk.toast(), c.toast);
    }
}

TEST(AppModelSummaries, ARewriteCanBeUndoneAndAFailedUndoSaysSo) {
    JobDesk desk;
    desk.seedPage("m1", WebSummaryLayout::report, "<p>before</p>");
    auto done = desk.start(desk.model().summaries().editWebSelection("m1", "before", " shorter "));
    EXPECT_EQ(desk.rig.store->aiRequests,
              std::vector<std::string>{"edit m1 report before  shorter "});
    EXPECT_EQ(desk.model().summaries().webPartBusy.get(), std::set<std::string>{"m1"});
    // A generation may start while a rewrite runs.
    desk.start(desk.model().summaries().generateSummary("m1", ""));
    EXPECT_EQ(desk.status("m1"), "generating");
    desk.rig.store->finishAI();
    EXPECT_TRUE(*done);
    EXPECT_TRUE(desk.model().summaries().webPartBusy.get().empty());
    EXPECT_EQ(desk.toast(), "Changed that part");
    ASSERT_TRUE(desk.model().toasts().toastCountdown().has_value());
    EXPECT_EQ(desk.pageHTML("m1", WebSummaryLayout::report), "<p>edited</p>");
    EXPECT_EQ(desk.status("m1"), "generating");  // rewrites leave jobs alone

    desk.model().toasts().dismissToast(true);
    desk.rig.executor.runQueued();
    EXPECT_EQ(desk.pageHTML("m1", WebSummaryLayout::report), "<p>before</p>");
    EXPECT_EQ(desk.toast(), "<none>");

    desk.rig.store->finishAI();  // the generation
    desk.start(desk.model().summaries().editWebSelection("m1", "before", "again"));
    desk.rig.store->finishAI();
    desk.rig.store->failWrites = true;
    desk.model().toasts().dismissToast(true);
    desk.rig.executor.runQueued();
    EXPECT_EQ(desk.pageHTML("m1", WebSummaryLayout::report), "<p>edited</p>");
    EXPECT_EQ(desk.toast(), "Couldn\u2019t save the page.");
    EXPECT_FALSE(desk.model().toasts().toastCountdown().has_value());
}

TEST(AppModelSummaries, AFailedRewriteShowsItsMessageWithoutUndo) {
    JobDesk desk;
    desk.seedPage("m1", WebSummaryLayout::report, "<p>before</p>");
    desk.start(desk.model().summaries().editWebSelection("m1", "gone", "shorter"));
    desk.rig.store->finishAI(std::make_exception_ptr(
        AIServiceError::failed("The page changed while the edit was made; select the part again.",
                               AIFailureKind::conflict)));
    EXPECT_EQ(desk.toast(), "The page changed while the edit was made; select the part again.");
    EXPECT_FALSE(desk.model().toasts().toastCountdown().has_value());
    EXPECT_TRUE(desk.model().summaries().webPartBusy.get().empty());
    EXPECT_EQ(desk.status("m1"), "none");
}

TEST(AppModelSummaries, RestoringAVersionEndsTheComparison) {
    JobDesk desk;
    Staging::set(desk.model().summaries().summaryCompare, {{"m1", 1}, {"m2", 3}});
    desk.model().summaries().restoreSummaryVersion("m1", 2);
    EXPECT_EQ(desk.rig.store->restoreCalls, std::vector<std::string>{"restore m1 2"});
    EXPECT_EQ(desk.toast(), "Restored version 2");
    EXPECT_FALSE(desk.model().toasts().toastCountdown().has_value());
    EXPECT_EQ(desk.model().summaries().summaryCompare.get(),
              (std::map<std::string, std::int64_t>{{"m2", 3}}));
}

}  // namespace
