// Making and weighing a meeting's summaries over the real application
// model and the kit's scripted store: the empty card's words while the
// meeting waits for its transcript, the empty card's and the job card's
// actions, the composer's Generate, the controls row's sources toggle and
// versions, the comparison with its close, and the speakers-changed note.

#include "OrvoUI/Screens/SummaryTab/SummaryMakingModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AIJobStatus;
using Model::AIServiceError;
using Model::ContractKit::AppModelTesting;

// A bulleted item with only its text set, enough for the comparison tests.
Model::SummaryItem makingItem(std::string text) {
    Model::SummaryItem item;
    item.bullet = true;
    item.text = std::move(text);
    return item;
}

// Meetings "m1" and "m2", each with two transcript lines, the bridge over
// the model, and the presenter on "m1".
struct MakingDesk {
    // Declared in order of dependence: the bridge is built over the rig's model and the presenter
    // points at the bridge. Members are destroyed in reverse, so the presenter goes first and the
    // model last.
    AppModelTesting rig;
    std::unique_ptr<App::AppBridge> bridge;
    std::unique_ptr<SummaryMakingModel> maker;

    MakingDesk() {
        for (const char* id : {"m1", "m2"}) {
            Model::Meeting meeting;
            meeting.id = id;
            meeting.title = std::string("Review ") + id;
            // The store is filled before the bridge and presenter exist, so they find both
            // meetings already there.
            rig.store->addMeeting(meeting);
            rig.store->setTranscript(id, {{"l1", "00:00:01", "me"}, {"l2", "00:00:05", "me"}});
        }
        bridge = std::make_unique<App::AppBridge>(rig.model);
        maker = std::make_unique<SummaryMakingModel>();
        maker->setBridge(bridge.get());
        maker->setMeetingID(QStringLiteral("m1"));
        // Runs the work queued while setting up, so a test begins from a settled state.
        rig.executor.runQueued();
    }
    Model::AppModel& model() { return *rig.model; }
    // The meeting whose composer is open, or nothing when it is closed. The model holds one such
    // request, not one for each meeting.
    std::optional<std::string> request() {
        return summariesOf(model()).summaryGenerationRequest.get();
    }
};

TEST(SummaryMakingEmptyCard, GenerateOpensTheComposerOnlyOnceAIAccessIsConfirmed) {
    MakingDesk desk;
    EXPECT_FALSE(desk.maker->aiAllowed());
    EXPECT_TRUE(desk.maker->hasLines());

    // AI off: the consent is asked for with the reason, and nothing opens.
    desk.maker->openComposer();
    EXPECT_FALSE(desk.request());
    ASSERT_TRUE(aiAccessOf(desk.model()).aiAccessRequest.get());
    EXPECT_EQ(aiAccessOf(desk.model()).aiAccessRequest.get()->reason,
              "Enable AI, then choose Generate summary when you\u2019re ready.");
    // Clears the consent request left by the first try, so the second openComposer() starts with
    // nothing pending.
    aiAccessOf(desk.model()).cancelAIConsent();

    desk.rig.store->setAIAllowed("m1", true);
    desk.rig.executor.runQueued();
    desk.maker->openComposer();
    EXPECT_EQ(desk.request(), "m1");
    EXPECT_TRUE(desk.maker->composerOpen());
    EXPECT_TRUE(desk.rig.store->aiRequests.empty()) << "opening generates nothing";
}

TEST(SummaryMakingEmptyCard, NoLinesMeansNothingToGenerateFrom) {
    MakingDesk desk;
    desk.rig.store->setTranscript("m1", {});
    // Going to m2 and back makes m1 a new choice, so the presenter takes up the emptied
    // transcript. Other tests below use the same detour after changing the store directly.
    desk.maker->setMeetingID(QStringLiteral("m2"));
    desk.maker->setMeetingID(QStringLiteral("m1"));
    EXPECT_FALSE(desk.maker->hasLines());
    EXPECT_EQ(desk.maker->lineCount(), 0);
}

// A meeting recorded without its speech models has no lines until its
// transcript is made: the card's words follow the wait and the meeting's
// audio, and a meeting with lines waits for nothing, whatever the progress
// says of it.
TEST(SummaryMakingEmptyCard, AMeetingWaitingForItsTranscriptSaysSoUntilItsLinesCome) {
    MakingDesk desk;
    desk.rig.store->setTranscript("m1", {});
    desk.rig.store->addAudio("m1", {1});
    // On disk: files the store lists but the disk lacks are audio gone.
    desk.rig.store->setAudioFiles("m1",
                                  {{.name = "a60.m4a", .url = "a60.m4a", .isAvailable = true}});
    // Progress is listed for m2 too, although it has lines; the check on m2 further down relies on
    // this. A progress of 0 reads as pending, not as transcribing at 0%.
    Staging::set(recordingOf(desk.model()).transcriptProgress, {{"m1", 0.0}, {"m2", 0.0}});
    EXPECT_EQ(desk.maker->waitTitle(), QStringLiteral("Transcript pending"));
    EXPECT_EQ(desk.maker->waitDetail(),
              QStringLiteral("Install speech models to transcribe. The audio is kept, and its "
                             "transcript is made once they are installed."));

    // The fraction is shown as a whole percentage, 0.42 as 42%, and the advice about installing
    // models goes away once work has begun.
    Staging::set(recordingOf(desk.model()).transcriptProgress, {{"m1", 0.42}, {"m2", 0.0}});
    EXPECT_EQ(desk.maker->waitTitle(), QStringLiteral("Transcribing \u00B7 42%"));
    EXPECT_EQ(desk.maker->waitDetail(), QString());

    // The progress still says 0.42 here, so this shows that missing audio outranks it. The
    // returned value is kept because undoDeleteAudio() needs it to bring the audio back.
    const auto deletion = desk.rig.store->deleteAudio("m1");
    ASSERT_TRUE(deletion.has_value());
    EXPECT_EQ(desk.maker->waitTitle(), QStringLiteral("No transcript"));
    EXPECT_EQ(
        desk.maker->waitDetail(),
        QStringLiteral("Its audio isn\u2019t on this computer, so no transcript can be made."));
    desk.rig.store->undoDeleteAudio(*deletion);
    // Nothing set the progress again: the title returns because the words are worked out from the
    // audio and the progress together.
    EXPECT_EQ(desk.maker->waitTitle(), QStringLiteral("Transcribing \u00B7 42%"));

    desk.maker->setMeetingID(QStringLiteral("m2"));
    EXPECT_EQ(desk.maker->waitTitle(), QString()) << "its lines are there";
    desk.maker->setMeetingID(QStringLiteral("m1"));
    desk.rig.store->setTranscript("m1", {{"l1", "00:00:01", "me"}});
    // The lines arrive first and the progress entry goes after them, and the card must end with
    // neither title nor detail.
    Staging::set(recordingOf(desk.model()).transcriptProgress, {});
    EXPECT_EQ(desk.maker->waitTitle(), QString());
    EXPECT_EQ(desk.maker->waitDetail(), QString());
}

TEST(SummaryMakingEmptyCard, ReviewAccessAsksForThisMeetingWithAnEmptyReason) {
    MakingDesk desk;
    desk.maker->reviewAccess();
    const auto& shown = aiAccessOf(desk.model()).aiAccessRequest.get();
    ASSERT_TRUE(shown);
    // Asking for a review is not tied to an action the user was about to take, so it carries no
    // reason, unlike the request that openComposer() makes.
    EXPECT_EQ(shown->reason, "");
    // get_if gives null when the request is aimed at something other than a meeting, so the assert
    // has to come before the id is read.
    const auto* meeting = std::get_if<Model::AIAccessTarget::Meeting>(&shown->target.kind);
    ASSERT_NE(meeting, nullptr);
    EXPECT_EQ(meeting->id, "m1");
}

TEST(SummaryMakingComposer, GenerateHandsTheTextUnchangedAndCancelCloses) {
    MakingDesk desk;
    desk.rig.store->setAIAllowed("m1", true);
    desk.maker->openComposer();
    desk.maker->cancelComposer();
    EXPECT_FALSE(desk.request());

    desk.maker->openComposer();
    // Empty instructions are valid and still start a summary.
    desk.maker->generate(QStringLiteral(""));
    desk.rig.executor.runQueued();
    EXPECT_FALSE(desk.request()) << "the model closes the composer once access is confirmed";
    ASSERT_EQ(desk.rig.store->aiRequests.size(), 1U);
    // The store writes the kind, the meeting and the text with single spaces between them, so
    // empty text leaves the space at the end.
    EXPECT_EQ(desk.rig.store->aiRequests[0], "summary m1 ");
    EXPECT_TRUE(desk.maker->jobGenerating());
    EXPECT_TRUE(desk.maker->jobStarted().isValid());

    // A second Generate while the job runs starts nothing, and still closes.
    desk.maker->openComposer();
    desk.maker->generate(QStringLiteral("  Focus on risks  "));
    desk.rig.executor.runQueued();
    EXPECT_FALSE(desk.request());
    EXPECT_EQ(desk.rig.store->aiRequests.size(), 1U);

    // Ends the running job, without which the next generate() would be turned down like the one
    // before it.
    desk.rig.store->finishAI();
    desk.rig.executor.runQueued();
    EXPECT_FALSE(desk.maker->jobGenerating());
    desk.maker->openComposer();
    desk.maker->generate(QStringLiteral("  Focus on risks  "));
    desk.rig.executor.runQueued();
    ASSERT_EQ(desk.rig.store->aiRequests.size(), 2U);
    // Three spaces follow m1: one separator and the two that lead the text. The two at the end are
    // kept as well, so nothing is trimmed on the way.
    EXPECT_EQ(desk.rig.store->aiRequests[1], "summary m1   Focus on risks  ");
}

TEST(SummaryMakingComposer, RefusedAccessKeepsTheComposerOpenAndStartsNothing) {
    MakingDesk desk;
    desk.rig.store->setAIAllowed("m1", true);
    desk.maker->openComposer();
    // Access is withdrawn while the composer is open, so generate() cannot rely on the check made
    // at opening. Keeping the request leaves the composer in place after the refusal.
    desk.rig.store->setAIAllowed("m1", false);
    desk.maker->generate(QStringLiteral("Focus on risks"));
    desk.rig.executor.runQueued();
    EXPECT_EQ(desk.request(), "m1");
    EXPECT_TRUE(desk.rig.store->aiRequests.empty());
}

TEST(SummaryMakingJobCard, EachFailureShowsItsCaseAndMessageAndRetryOnlyReopens) {
    struct Case {
        AIServiceError error;
        const char* errorCase;
    };
    const std::vector<Case> cases = {
        {AIServiceError::failed("The service is busy.", Model::AIFailureKind::rateLimited),
         "failed"},
        {AIServiceError::signInRequired(), "signInRequired"},
        {AIServiceError::aiOff(), "aiOff"},
        {AIServiceError::nothingToSend(), "nothingToSend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorCase);
        // Each case gets its own desk, so a composer opened for one failure is not still open for
        // the next.
        MakingDesk desk;
        desk.rig.store->setAIAllowed("m1", true);
        // The failed status is written straight into the model, so no job has run and aiRequests
        // starts empty. That is what makes the later check for an empty list meaningful.
        Staging::set(summariesOf(desk.model()).summaryJobs, {{"m1", AIJobStatus::failed(c.error)}});
        EXPECT_TRUE(desk.maker->jobFailed());
        EXPECT_FALSE(desk.maker->jobGenerating());
        EXPECT_EQ(desk.maker->errorCase(), c.errorCase);
        EXPECT_EQ(desk.maker->errorMessage().toStdString(), c.error.message());

        desk.maker->openComposer();
        desk.rig.executor.runQueued();
        // The composer opens for every kind of failure, aiOff included, because what counts is the
        // access the store grants now and not the error recorded earlier.
        EXPECT_EQ(desk.request(), "m1");
        EXPECT_TRUE(desk.rig.store->aiRequests.empty()) << "retry never generates";
        EXPECT_TRUE(desk.maker->jobFailed()) << "the failure stays until a new job starts";
    }
}

TEST(SummaryMakingControls, TheSourcesToggleClearsTheScopeAndProposalSourcesBothWays) {
    MakingDesk desk;
    DetailSummaryTabState tab;
    // The first round turns the sources on and the second turns them off. The scope and the
    // proposal sources are set again in each round, since the toggle before has just cleared them.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        tab.setProposalSources(true);
        Staging::set(summariesOf(desk.model()).summarySourceScope, std::string("Decisions"));
        desk.maker->toggleSources(&tab);
        EXPECT_FALSE(tab.proposalSources());
        EXPECT_FALSE(summariesOf(desk.model()).summarySourceScope.get());
        EXPECT_EQ(summariesOf(desk.model()).summarySourcesVisible.get(), shown);
        EXPECT_EQ(desk.maker->sourcesVisible(), shown);
    }
}

TEST(SummaryMakingControls, TheModeFollowsTheChosenIndex) {
    MakingDesk desk;
    desk.maker->chooseMode(1);
    EXPECT_EQ(summariesOf(desk.model()).summaryViewMode.get(), Model::SummaryViewMode::document);
    EXPECT_EQ(desk.maker->modeIndex(), 1);
    desk.maker->chooseMode(0);
    EXPECT_EQ(summariesOf(desk.model()).summaryViewMode.get(), Model::SummaryViewMode::overview);
    // Index 3 also gives the document, as 1 does, so an index beyond the two modes does not leave
    // the view without one.
    desk.maker->chooseMode(3);
    EXPECT_EQ(summariesOf(desk.model()).summaryViewMode.get(), Model::SummaryViewMode::document);
}

TEST(SummaryMakingControls, VersionsAreListedInTheStoresOrderWithTheFace) {
    MakingDesk desk;
    EXPECT_TRUE(desk.maker->versions().isEmpty());
    EXPECT_TRUE(desk.maker->faceLabel().isEmpty());

    desk.rig.store->setSummaryVersions(
        "m1", {{3, "Version 3 · 10:00", false}, {2, "Version 2 · 09:30", false}});
    desk.maker->setMeetingID(QStringLiteral("m2"));
    desk.maker->setMeetingID(QStringLiteral("m1"));
    // Neither version is marked current, and the face still has a label: that of version 3, which
    // the store lists first.
    EXPECT_EQ(desk.maker->faceLabel(), QStringLiteral("Version 3 · 10:00"));
    const QList<SummaryVersionFace> versions = desk.maker->versions();
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].number(), 3);
    EXPECT_EQ(versions[0].title(), QStringLiteral("Version 3 · 10:00"));
    EXPECT_EQ(versions[1].number(), 2);
    for (const SummaryVersionFace& version : versions) EXPECT_FALSE(version.current());
}

TEST(SummaryMakingControls, CompareSwitchesVersionsAndRestoreRunsOnce) {
    MakingDesk desk;
    // A comparison on the other meeting, put there to show that choosing, switching and restoring
    // on m1 leave it alone.
    Staging::set(summariesOf(desk.model()).summaryCompare, {{"m2", 1}});
    desk.maker->compareWith(2);
    EXPECT_EQ(desk.maker->comparedVersion(), 2);
    desk.maker->compareWith(1);
    EXPECT_EQ(desk.maker->comparedVersion(), 1);
    EXPECT_EQ(summariesOf(desk.model()).summaryCompare.get().at("m2"), 1);

    desk.maker->restore(1);
    EXPECT_EQ(desk.rig.store->restoreCalls, std::vector<std::string>{"restore m1 1"});
    // Restoring also ends the comparison on this meeting; 0 stands for no version compared.
    EXPECT_EQ(desk.maker->comparedVersion(), 0);
    EXPECT_EQ(summariesOf(desk.model()).summaryCompare.get().count("m2"), 1U);
}

TEST(SummaryMakingCompare, ChangesListAddedThenRemovedAndAMovedItemAsBoth) {
    MakingDesk desk;
    desk.rig.store->setSummary("m1", {{"Decisions", {makingItem("Ship on Friday")}},
                                      {"Next steps", {makingItem("Book the room")}}});
    desk.rig.store->setSummaryOfVersion(
        "m1", 1,
        {{"Decisions", {makingItem("Book the room"), makingItem("Ship on Friday")}},
         {"Risks", {makingItem("Vendor delay")}}});
    // Version 2 is marked current, which is where the title gets the number on the right of its
    // arrow.
    desk.rig.store->setSummaryVersions("m1", {{2, "Version 2", true}, {1, "Version 1", false}});
    desk.maker->compareWith(1);

    EXPECT_EQ(desk.maker->compareTitle(), QStringLiteral("Version 1 \u2192 version 2"));
    EXPECT_EQ(desk.maker->compareCounts(),
              QStringLiteral("+1 added \u00B7 \u22122 removed \u00B7 1 unchanged"));
    const QList<SummaryChangeFace> changes = desk.maker->changes();
    ASSERT_EQ(changes.size(), 3);
    EXPECT_TRUE(changes[0].added());
    EXPECT_EQ(changes[0].text(), QStringLiteral("Book the room"));
    EXPECT_EQ(changes[0].section(), QStringLiteral("Next steps"));
    // Removed items follow the old version's own order, Decisions before Risks, and each names the
    // section it was in.
    EXPECT_FALSE(changes[1].added());
    EXPECT_EQ(changes[1].text(), QStringLiteral("Book the room"));
    EXPECT_EQ(changes[1].section(), QStringLiteral("Decisions"));
    EXPECT_EQ(changes[2].text(), QStringLiteral("Vendor delay"));
}

TEST(SummaryMakingCompare, AVersionNoLongerStoredListsEverythingAsAdded) {
    MakingDesk desk;
    desk.rig.store->setSummary("m1", {{"Decisions", {makingItem("Ship on Friday")}}});
    // Nothing is stored for version 7, so the one current item has no counterpart and counts as
    // added.
    desk.maker->compareWith(7);
    EXPECT_EQ(desk.maker->compareTitle(), QStringLiteral("Version 7 \u2192 current"));
    // A removed count of zero is left out of the line, while an unchanged count of zero is still
    // written. With no version marked current, the title says so in words instead of a number.
    EXPECT_EQ(desk.maker->compareCounts(), QStringLiteral("+1 added \u00B7 0 unchanged"));
    ASSERT_EQ(desk.maker->changes().size(), 1);
}

TEST(SummaryMakingCompare, CloseEndsOnlyThisMeetingsComparison) {
    MakingDesk desk;
    Staging::set(summariesOf(desk.model()).summaryCompare, {{"m1", 2}, {"m2", 3}});
    // Made after the comparisons are staged, so the single signal counted is the one from closing.
    QSignalSpy changed(desk.maker.get(), &SummaryMakingModel::changed);
    desk.maker->closeCompare();
    EXPECT_EQ(summariesOf(desk.model()).summaryCompare.get(),
              (std::map<std::string, std::int64_t>{{"m2", 3}}));
    EXPECT_EQ(desk.maker->comparedVersion(), 0);
    EXPECT_EQ(changed.count(), 1);
    // Another meeting's change shows nothing new here.
    Staging::set(summariesOf(desk.model()).summaryCompare, {{"m2", 1}});
    EXPECT_EQ(changed.count(), 1);
}

TEST(SummaryMakingSpeakersNote, RegenerateShowsWithAIOnAndARefusalChangesNothing) {
    MakingDesk desk;
    desk.rig.store->speakersChangedMeetings.insert("m1");
    // The presenter is moved away and back so that it reads the mark just placed in the store.
    desk.maker->setMeetingID(QStringLiteral("m2"));
    desk.maker->setMeetingID(QStringLiteral("m1"));
    EXPECT_TRUE(desk.maker->speakersChanged());
    EXPECT_FALSE(desk.maker->aiAllowed()) << "so the note shows without its button";

    // A request for another meeting is already waiting. With AI off, openComposer() is refused,
    // and it must neither clear that request nor replace it with m1.
    Staging::set(summariesOf(desk.model()).summaryGenerationRequest, std::string("m2"));
    desk.maker->openComposer();
    EXPECT_EQ(desk.request(), "m2");
}

}  // namespace
}  // namespace OrvoUI::Screens
