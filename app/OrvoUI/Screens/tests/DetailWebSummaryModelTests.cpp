// A meeting's web-page summary and its style bar over the real application
// model and the kit's scripted store, whose page calls are held until the
// test finishes them: the pieces by job and page, making a page, the page
// and part composers, citations, saving an edit, the style switch and the
// layout menu.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Screens/SummaryTab/DetailWebSummaryModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Screen.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AIServiceError;
using Model::WebSummary;
using Model::WebSummaryLayout;
using Model::ContractKit::AppModelTesting;

// Builds a stored page whose body is fixed at "<p>stored</p>", so the edit test can tell an
// untouched page from a changed one. The layout decides which of the meeting's pages it is, since
// the store is asked for a page by meeting and layout.
WebSummary webDeskPage(WebSummaryLayout layout, std::vector<std::string> citations = {}) {
    return WebSummary{.layout = layout,
                      .title = "Page",
                      .html = "<p>stored</p>",
                      .citations = std::move(citations),
                      .version = 2};
}

// Meetings "m1" and "m2" with three lines each, AI on for "m1", the bridge
// over the model, and the presenter on "m1".
struct WebDesk {
    // Members are destroyed in reverse order: the presenter goes first, then the bridge it points
    // to, then the rig whose model the bridge was built on. Keep this order when adding members.
    AppModelTesting rig;
    std::unique_ptr<App::AppBridge> bridge;
    std::unique_ptr<DetailWebSummaryModel> web;

    // The meetings, their transcripts and the AI setting are in the store before the bridge and
    // the presenter exist, so the presenter's first reading already finds them.
    WebDesk() {
        for (const char* id : {"m1", "m2"}) {
            Model::Meeting meeting;
            meeting.id = id;
            meeting.title = std::string("Review ") + id;
            meeting.durationSeconds = 600;
            rig.store->addMeeting(meeting);
            // The line times matter to the citation test: "00:01:05" on l2 is what becomes the
            // label "01:05". The three lines are also what the line count and the allowed lines
            // are checked against.
            rig.store->setTranscript(id,
                                     {{"l1", "00:00:01", "s1", Model::LineLanguage::en, "one"},
                                      {"l2", "00:01:05", "s1", Model::LineLanguage::en, "two"},
                                      {"l3", "00:02:10", "s2", Model::LineLanguage::en, "three"}});
        }
        rig.store->setAIAllowed("m1", true);
        bridge = std::make_unique<App::AppBridge>(rig.model);
        web = std::make_unique<DetailWebSummaryModel>();
        // The presenter is handed a plain pointer; the desk keeps ownership of the bridge.
        web->setBridge(bridge.get());
        web->setMeetingID(QStringLiteral("m1"));
        // Work the model put on the executor runs only when the queue is drained, so tests start
        // from a settled presenter.
        rig.executor.runQueued();
    }
    Model::AppModel& model() { return *rig.model; }
    // Puts a page in the store for "m1" and brings the presenter up to date: the store is written,
    // the change is announced by hand, then the queue is run. Seeding two layouts gives the
    // meeting two pages side by side.
    void seed(WebSummary page) {
        rig.store->setWebSummary("m1", std::move(page));
        // Seeding announces nothing; the model's next change reads it.
        emit rig.store->changed(Model::MeetingStore::Topic::meetingData);
        rig.executor.runQueued();
    }
    // Leaves a page job under way: the request has reached the store, which holds the call until
    // the test calls finishAI or fail.
    void startJob() {
        web->make();
        rig.executor.runQueued();
    }
    // Ends the held call with an error instead of a page. It is used after startJob, while there
    // is a call to end; the queue is then run so the presenter sees the failed job.
    void fail() {
        rig.store->finishAI(std::make_exception_ptr(
            AIServiceError::failed("Model unavailable", Model::AIFailureKind::unknown)));
        rig.executor.runQueued();
    }
    // Picks a part with known HTML, which the rewrite test later finds inside the request sent to
    // the store.
    void choosePart() { web->pick(SelectedPart{.html = "<p>two</p>", .preview = "two"}); }
};

// The empty state depends on there being neither a page nor a job. AI is switched off halfway to
// show that it changes only aiAllowed and leaves the empty state in place.
TEST(DetailWebSummaryPieces, NoPageAndNoJobShowTheEmptyStateWhateverTheAI) {
    WebDesk desk;
    EXPECT_TRUE(desk.web->showsEmpty());
    EXPECT_FALSE(desk.web->showsJob());
    EXPECT_FALSE(desk.web->showsPage());
    EXPECT_TRUE(desk.web->aiAllowed());
    desk.rig.store->setAIAllowed("m1", false);
    emit desk.rig.store->changed(Model::MeetingStore::Topic::meetingData);
    desk.rig.executor.runQueued();
    EXPECT_FALSE(desk.web->aiAllowed());
    EXPECT_TRUE(desk.web->showsEmpty());
    EXPECT_EQ(desk.web->lineCount(), 3);
}

// The page's empty state of a meeting recorded without its speech models
// says, as the text form's does, that the transcript is pending.
TEST(DetailWebSummaryPieces, AMeetingWaitingForItsTranscriptSaysSoInTheEmptyState) {
    // With three transcript lines in place there is nothing to wait for, so the title is an empty
    // string until the lines are taken away.
    WebDesk desk;
    EXPECT_EQ(desk.web->waitTitle(), QString());
    desk.rig.store->setTranscript("m1", {});
    desk.rig.store->addAudio("m1", {1});
    // On disk: files the store lists but the disk lacks are audio gone.
    desk.rig.store->setAudioFiles("m1",
                                  {{.name = "a60.m4a", .url = "a60.m4a", .isAvailable = true}});
    // The pending text is reached with four things in place: no lines, recorded audio, an audio
    // file marked available and a progress entry for the meeting that stands at 0.0.
    Staging::set(recordingOf(desk.model()).transcriptProgress, {{"m1", 0.0}});
    EXPECT_TRUE(desk.web->showsEmpty());
    EXPECT_EQ(desk.web->waitTitle(), QStringLiteral("Transcript pending"));
    EXPECT_EQ(desk.web->waitDetail(),
              QStringLiteral("Install speech models to transcribe. The audio is kept, and its "
                             "transcript is made once they are installed."));
}

// The scripted store logs a page request as the word page, the meeting, the layout and the
// instruction, separated by spaces. With no instruction the entry ends in a space, "page m1 report
// ", and report is the layout used when none was chosen.
TEST(DetailWebSummaryPieces, MakeClearsEditingAndAsksForThePageWithNoInstruction) {
    WebDesk desk;
    // Turned on first, so that finding it off afterwards shows that make did it.
    desk.web->setEditing(true);
    desk.startJob();
    EXPECT_FALSE(desk.web->editing());
    ASSERT_EQ(desk.rig.store->aiRequests.size(), 1U);
    EXPECT_EQ(desk.rig.store->aiRequests[0], "page m1 report ");
    EXPECT_TRUE(desk.web->showsJob());
    EXPECT_TRUE(desk.web->jobGenerating());
    EXPECT_FALSE(desk.web->showsEmpty()) << "the job stands alone";

    // The held call is released here; until then there is a job and no page. Once the queue has
    // run, the page takes the job's place.
    desk.rig.store->finishAI();
    desk.rig.executor.runQueued();
    EXPECT_TRUE(desk.web->showsPage());
    EXPECT_FALSE(desk.web->showsJob());
    EXPECT_EQ(desk.web->pageHTML(), QStringLiteral("<p>page </p>"));
}

// showsJob covers a failed job as well as a running one, and jobGenerating tells the two apart.
// The empty state stays hidden after a failure although there is no page, so the card is not shown
// beside it.
TEST(DetailWebSummaryPieces, AFailedJobShowsOnlyItsCardWhoseRetryMakesThePageAgain) {
    WebDesk desk;
    desk.startJob();
    desk.fail();
    EXPECT_TRUE(desk.web->showsJob());
    EXPECT_FALSE(desk.web->jobGenerating());
    EXPECT_FALSE(desk.web->showsEmpty());
    EXPECT_FALSE(desk.web->showsPage());
    // The retry goes through the same make call as the first attempt. The count of 2 includes the
    // failed request, and the new job replaces the failure.
    desk.web->make();
    desk.rig.executor.runQueued();
    EXPECT_EQ(desk.rig.store->aiRequests.size(), 2U);
    EXPECT_TRUE(desk.web->jobGenerating());
}

// Part editing is read both from the presenter and from the inputs handed to the page, because the
// two must agree before and during the job.
TEST(DetailWebSummaryPieces, AGeneratingJobHidesThePageComposerAndTurnsPartEditingOff) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report));
    // The request to rewrite holds the ID of the meeting whose composer is open, so setting it to
    // "m1" opens the composer for this presenter.
    Staging::set(summariesOf(desk.model()).webRewriteRequest, "m1");
    desk.rig.executor.runQueued();
    EXPECT_TRUE(desk.web->showsPageComposer());
    EXPECT_TRUE(desk.web->partEditing());
    EXPECT_TRUE(desk.web->inputs().partEditing);

    desk.startJob();
    EXPECT_FALSE(desk.web->showsPageComposer()) << "requested, but the page is being made";
    EXPECT_FALSE(desk.web->partEditing());
    EXPECT_FALSE(desk.web->inputs().partEditing);
    EXPECT_TRUE(desk.web->showsPage()) << "the old page stays under the job";
}

// Having no part can arrive in two forms, an empty optional through pick and an invalid QVariant
// through pickPart. Both must be ignored without a change signal and without closing the page
// composer.
TEST(DetailWebSummaryComposers, APartClosesThePageComposerAndNoPartChangesNothing) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report));
    Staging::set(summariesOf(desk.model()).webRewriteRequest, "m1");
    desk.rig.executor.runQueued();
    // The spy is attached after the seeding and the staging, so it counts only what the two empty
    // picks cause.
    QSignalSpy changes(desk.web.get(), &DetailWebSummaryModel::changed);

    desk.web->pick(std::nullopt);
    desk.web->pickPart(QVariant());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(summariesOf(desk.model()).webRewriteRequest.get(), "m1");

    // A real part arrives as a map with the keys html and preview, and the preview is the text the
    // part composer shows. Choosing it clears the rewrite request, so the two composers are not
    // open together.
    desk.web->pickPart(QVariantMap{{QStringLiteral("html"), QStringLiteral("<li>a</li>")},
                                   {QStringLiteral("preview"), QStringLiteral("a")}});
    EXPECT_FALSE(summariesOf(desk.model()).webRewriteRequest.get());
    EXPECT_TRUE(desk.web->showsPartComposer());
    EXPECT_FALSE(desk.web->showsPageComposer());
    EXPECT_EQ(desk.web->partPreview(), QStringLiteral("a"));
    desk.web->cancelPart();
    EXPECT_FALSE(desk.web->showsPartComposer());
}

// Whitespace and line breaks around the instruction are removed before sending: "  \n Shorter
// please \n" reaches the store as "Shorter please". Sending also ends editing and clears the
// request that kept the composer open.
TEST(DetailWebSummaryComposers, APageRewriteClosesTheComposerAndSendsTheTrimmedInstruction) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report));
    Staging::set(summariesOf(desk.model()).webRewriteRequest, "m1");
    desk.web->setEditing(true);
    desk.web->rewritePage(QStringLiteral("  \n Shorter please \n"));
    desk.rig.executor.runQueued();
    EXPECT_FALSE(summariesOf(desk.model()).webRewriteRequest.get());
    EXPECT_FALSE(desk.web->editing());
    ASSERT_EQ(desk.rig.store->aiRequests.size(), 1U);
    EXPECT_EQ(desk.rig.store->aiRequests[0], "page m1 report Shorter please");

    // The composer is opened a second time to show that cancelling clears the request too.
    Staging::set(summariesOf(desk.model()).webRewriteRequest, "m1");
    desk.web->cancelPageRewrite();
    EXPECT_FALSE(summariesOf(desk.model()).webRewriteRequest.get());
}

// Both layouts have a page, so the part composer cannot close here merely because the new layout
// has no page to show.
TEST(DetailWebSummaryComposers, ALayoutChangeClearsThePart) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report));
    desk.seed(webDeskPage(WebSummaryLayout::brief));
    // The starting layout is chosen explicitly, so the part is picked on report whatever layout
    // the two seeded pages would lead to.
    summariesOf(desk.model()).chooseWebLayout(WebSummaryLayout::report, "m1");
    desk.rig.executor.runQueued();
    desk.choosePart();
    ASSERT_TRUE(desk.web->showsPartComposer());
    // The layout is changed in the summaries area and not through the presenter, which has to
    // notice the change and drop the part itself.
    summariesOf(desk.model()).chooseWebLayout(WebSummaryLayout::brief, "m1");
    desk.rig.executor.runQueued();
    EXPECT_FALSE(desk.web->part());
    EXPECT_FALSE(desk.web->showsPartComposer());
}

// The store logs a part request as edit, the meeting, the layout, the part's HTML and the
// instruction. The two spaces before "Make" are the separator and the one typed by the user, since
// this instruction is not trimmed as the page's is.
TEST(DetailWebSummaryComposers, APartComposerClosesOnlyOnceTheMeetingIsNoLongerBusy) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report));
    desk.choosePart();
    desk.web->rewritePart(QStringLiteral(" Make it short "));
    desk.rig.executor.runQueued();
    ASSERT_EQ(desk.rig.store->aiRequests.size(), 1U);
    EXPECT_EQ(desk.rig.store->aiRequests[0], "edit m1 report <p>two</p>  Make it short ")
        << "the part's instruction goes as typed";
    EXPECT_TRUE(desk.web->partBusy());

    // A second send while the first is awaited returns at once; the meeting
    // is still busy, so the composer stays.
    desk.web->rewritePart(QStringLiteral("Again"));
    desk.rig.executor.runQueued();
    EXPECT_EQ(desk.rig.store->aiRequests.size(), 1U);
    EXPECT_TRUE(desk.web->showsPartComposer());

    // Finishing the held call ends the busy state, and that is what closes the composer; sending
    // alone did not.
    desk.rig.store->finishAI();
    desk.rig.executor.runQueued();
    EXPECT_FALSE(desk.web->partBusy());
    EXPECT_FALSE(desk.web->showsPartComposer());
}

// The label drops the hours of a short time, so "00:01:05" becomes "01:05". A citation whose line
// is not in the transcript keeps its own ID as the label.
TEST(DetailWebSummaryCitations, ALineOpensAtItsShortTimeAndAMissingOneOpensNothing) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report, {"l2", "gone"}));
    EXPECT_EQ(desk.web->citationLabels().value(QStringLiteral("gone")).toString(),
              QStringLiteral("gone"));
    EXPECT_EQ(desk.web->citationLabels().value(QStringLiteral("l2")).toString(),
              QStringLiteral("01:05"));
    // The allowed lines are the whole transcript, not the cited ones: l1 and l3 are listed
    // although the page cites neither, and the missing "gone" is left out.
    EXPECT_EQ(desk.web->allowedLines(), (QStringList{"l1", "l2", "l3"}));

    desk.web->openLine(QStringLiteral("gone"));
    EXPECT_FALSE(playbackOf(desk.model()).playingLineID.get());

    desk.web->setInspectorVisible(true);
    // The screen is remembered before the line is opened, so the check shows that playback started
    // without leaving the page.
    const Model::Screen before = navigationOf(desk.model()).screen.get();
    desk.web->openLine(QStringLiteral("l2"));
    EXPECT_EQ(playbackOf(desk.model()).playingLineID.get(), "l2");
    EXPECT_EQ(navigationOf(desk.model()).screen.get(), before) << "the inspector shows the line";

    // With the inspector hidden there is nowhere beside the page to show the line, so opening it
    // also moves to the transcript tab. A different line is used, so the playing line must change
    // again.
    desk.web->setInspectorVisible(false);
    desk.web->openLine(QStringLiteral("l3"));
    EXPECT_EQ(playbackOf(desk.model()).playingLineID.get(), "l3");
    EXPECT_EQ(navigationOf(desk.model()).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::transcript));
}

// Two ways of saving are covered: the callback given to the page, which is empty while not
// editing, and saveEdit itself, which then ignores the text.
TEST(DetailWebSummaryEdits, AnEditIsSavedOnlyWhileEditingAndARefusedOneSaysSo) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report));
    EXPECT_FALSE(desk.web->callbacks().onEdit) << "no edits reach the store while not editing";
    desk.web->saveEdit(QStringLiteral("<p>ignored</p>"));
    EXPECT_EQ(desk.rig.store->webSummary("m1", WebSummaryLayout::report)->html, "<p>stored</p>");

    desk.web->setEditing(true);
    // The callbacks are asked for again after editing is turned on, because the edit callback is
    // present only while editing.
    ASSERT_TRUE(desk.web->callbacks().onEdit);
    desk.web->callbacks().onEdit("<p>changed</p>");
    EXPECT_EQ(desk.rig.store->webSummary("m1", WebSummaryLayout::report)->html, "<p>changed</p>");
    EXPECT_FALSE(toastsOf(desk.model()).toast());

    // From here the store refuses writes. The stored page keeps the last edit that succeeded,
    // "<p>changed</p>", while the toast tells the user and editing stays on.
    desk.rig.store->failWrites = true;
    desk.web->saveEdit(QStringLiteral("<p>again</p>"));
    EXPECT_EQ(toastsOf(desk.model()).toast(),
              "Couldn\u2019t save the page edit. Your change is still on the page.");
    EXPECT_TRUE(desk.web->editing()) << "the page keeps the edit, and the next one retries";
    EXPECT_EQ(desk.rig.store->webSummary("m1", WebSummaryLayout::report)->html, "<p>changed</p>");
}

// The callback changes the setting in the summaries area, and the presenter's inputs are read from
// there, so both must show the new value. It works without editing being on.
TEST(DetailWebSummaryEdits, TheCitationsToggleFlipsTheKeptSetting) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report));
    EXPECT_FALSE(desk.web->inputs().showCitations);
    desk.web->callbacks().onToggleCitations();
    EXPECT_TRUE(summariesOf(desk.model()).showWebCitations.get());
    EXPECT_TRUE(desk.web->inputs().showCitations);
}

// Segment 0 is the web form and 1 the text form. With no stored choice the page decides: none
// gives 1, and seeding one gives 0. After that the stored choice wins, so text is shown although
// the page still exists.
TEST(DetailWebSummaryStyleBar, TheSegmentFollowsTheStoredChoiceElseWhetherAPageExists) {
    WebDesk desk;
    EXPECT_EQ(desk.web->styleSegment(), 1);
    EXPECT_FALSE(desk.web->webStyle());
    desk.seed(webDeskPage(WebSummaryLayout::brief));
    EXPECT_EQ(desk.web->styleSegment(), 0);

    desk.web->chooseStyle(1);
    EXPECT_EQ(summariesOf(desk.model()).summaryStyleChoice.get().at("m1"),
              Model::SummaryStyle::text);
    EXPECT_EQ(desk.web->styleSegment(), 1);
    desk.web->chooseStyle(0);
    EXPECT_EQ(summariesOf(desk.model()).summaryStyleChoice.get().at("m1"),
              Model::SummaryStyle::web);
    EXPECT_EQ(desk.web->styleSegment(), 0);
}

TEST(DetailWebSummaryStyleBar, OnlyALayoutNotMadeWithAIOnAndNoJobIsMade) {
    struct Row {
        const char* name;
        WebSummaryLayout chosen;
        bool ai;
        bool generating;
        bool makes;
    };
    // The first row meets the conditions for making a page, and each other row breaks one of them:
    // the layout already has a page, AI is off, or a job is running.
    const Row rows[] = {
        {"not made", WebSummaryLayout::dashboard, true, false, true},
        {"made", WebSummaryLayout::brief, true, false, false},
        {"AI off", WebSummaryLayout::dashboard, false, false, false},
        {"a job generating", WebSummaryLayout::dashboard, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new desk for each row keeps requests, jobs and the chosen layout from carrying over.
        WebDesk desk;
        desk.seed(webDeskPage(WebSummaryLayout::brief));
        // The job is started before AI is set and before requests are counted, so its own request
        // is not taken for one made by the layout choice.
        if (row.generating) desk.startJob();
        desk.rig.store->setAIAllowed("m1", row.ai);
        desk.rig.executor.runQueued();
        // Set after startJob, because making a page turns editing off and would undo it.
        desk.web->setEditing(true);
        const std::size_t before = desk.rig.store->aiRequests.size();
        std::vector<WebSummaryLayout> kept;
        // The hook records each call, so comparing with a list of one entry also shows that the
        // choice was reported once and not twice.
        hooksOf(desk.model()).onWebSummaryLayoutChange = [&](WebSummaryLayout layout) {
            kept.push_back(layout);
        };

        desk.web->chooseLayout(static_cast<int>(row.chosen));
        desk.rig.executor.runQueued();
        // The choice itself takes effect in each row, even where no page is made for it.
        EXPECT_EQ(summariesOf(desk.model()).webLayout("m1"), row.chosen);
        EXPECT_EQ(kept, std::vector<WebSummaryLayout>{row.chosen}) << "the default is kept";
        EXPECT_EQ(summariesOf(desk.model()).webLayout("m2"), row.chosen) << "other meetings follow";
        // In the row with a running job the count is 1 before and 1 after, a difference of 0; in
        // the first row it goes from 0 to 1.
        EXPECT_EQ(desk.rig.store->aiRequests.size() - before, row.makes ? 1U : 0U);
        // Editing ends only when a page is made; a mere change of layout leaves it on.
        EXPECT_EQ(desk.web->editing(), !row.makes);
        if (row.makes) {
            EXPECT_EQ(desk.rig.store->aiRequests.back(), "page m1 dashboard ");
        }
    }
}

TEST(DetailWebSummaryStyleBar, EntriesAndButtonsFollowTheMadeLayoutsAndTheJob) {
    WebDesk desk;
    desk.seed(webDeskPage(WebSummaryLayout::report));
    const QList<WebLayoutEntryFace> entries = desk.web->layoutEntries();
    ASSERT_EQ(entries.size(), 4);
    // Report is the layout in use and has a page, so its entry carries the check mark. Brief has
    // none, and its title offers to make it.
    const WebLayoutEntryFace& report = entries[1];
    EXPECT_EQ(report.raw(), QStringLiteral("report"));
    EXPECT_EQ(report.icon(), QStringLiteral("check"));
    EXPECT_TRUE(report.made());
    EXPECT_EQ(entries[0].title(),
              QStringLiteral("Brief \u00b7 make it \u2014 One screen: the outcome, decisions, "
                             "actions and questions"));
    EXPECT_TRUE(desk.web->showsPageButtons());
    EXPECT_TRUE(desk.web->menuEnabled());
    EXPECT_TRUE(desk.web->rewriteEnabled());

    desk.startJob();
    EXPECT_FALSE(desk.web->menuEnabled());
    EXPECT_FALSE(desk.web->rewriteEnabled());
    EXPECT_TRUE(desk.web->showsPageButtons()) << "Edit stays while the page is made again";

    // The job is ended and AI switched off first, so that choosing the free layout starts no new
    // job and leaves a layout with neither a page nor one on its way.
    desk.fail();
    desk.rig.store->setAIAllowed("m1", false);
    desk.rig.executor.runQueued();
    desk.web->chooseLayout(static_cast<int>(WebSummaryLayout::free));
    desk.rig.executor.runQueued();
    EXPECT_FALSE(desk.web->showsPageButtons()) << "the current layout has no page";
    EXPECT_EQ(desk.web->layoutRaw(), QStringLiteral("free"));
    EXPECT_EQ(desk.web->layoutLabel(), QStringLiteral("Free layout"));
}

}  // namespace
}  // namespace OrvoUI::Screens
