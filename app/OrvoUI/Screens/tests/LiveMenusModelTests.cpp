// The live toolbar menus' presenter over the kit's model: the sources
// written only through the model's setter and never both off, the context
// count following the pending list and then the recording's stored
// meeting, the spinner following the coordinator's queue, the download row
// with its progress and cancel, and the full menu's writes.

#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Screens/Live/LiveMenusModel.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::TranslationDisplayMode;
using Model::TranslationEngineState;
using Model::ContractKit::AppModelTesting;

// Drives a LiveMenusModel over the test kit's model and checks both directions: model state
// showing through its getters, and its calls changing the model. Each test builds its own rig.
// State is put in place with Staging::set or through the rig's store and live fakes, and runQueued
// drains the executor before results that pass through it are read. Where notification matters, a
// QSignalSpy counts the changed signal. The helper here makes transcript lines that differ only by
// id and the text built from it.
Model::TranscriptLine liveMenusLine(const std::string& id) {
    Model::TranscriptLine line;
    line.id = id;
    line.time = "00:01";
    line.speakerID = "s1";
    line.text = "We should ship the beta on " + id + ".";
    return line;
}

TEST(LiveMenusModel, SourcesToggleThroughTheSetterAndNeverBothOff) {
    AppModelTesting rig;
    LiveMenusModel menus(rig.model);
    // Width reaches the presenter only through this setter. At 1400 it counts as wide and at 1100,
    // further down, it does not, so the limit lies between the two.
    menus.setWindowWidth(1400);
    EXPECT_EQ(menus.sourceSummary(), "Mic + System");
    EXPECT_EQ(menus.sourceAccessibleName(), "Audio sources: Mic + System");
    EXPECT_TRUE(menus.wide());
    menus.toggleSource("me");
    EXPECT_EQ(menus.sourceSummary(), "System only");
    EXPECT_FALSE(menus.microphoneOn());
    // Taken after the toggle that succeeded, so that equality later proves the refused toggle made
    // no further capture call.
    const auto calls = rig.live->captureCalls;
    // No toast yet, which ties the one read below to the refusal and not to the first toggle.
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    // The microphone is already off, so this would silence the last source: the model stays as it
    // was and a toast gives the reason.
    menus.toggleSource("others");
    EXPECT_EQ(rig.live->captureCalls, calls);
    EXPECT_TRUE(menus.systemAudioOn());
    EXPECT_EQ(toastsOf(*rig).toast(), "At least one source stays on");
    menus.toggleSource("me");
    // An id that names no source is ignored. The summary below still reads as the toggle before it
    // left it.
    menus.toggleSource("unknown");
    EXPECT_EQ(menus.sourceSummary(), "Mic + System");
    menus.setWindowWidth(1100);
    EXPECT_FALSE(menus.wide());
}

TEST(LiveMenusModel, ContextCountFollowsTheRecordingsMeeting) {
    AppModelTesting rig;
    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Planning";
    rig.store->addMeeting(meeting);
    rig.store->setAIAllowed("m1", true);
    rig.live->setAIEnabled(true);
    // Drains the work of the setup, so that it does not mix with what the presenter does later.
    rig.executor.runQueued();
    LiveMenusModel menus(rig.model);
    // The store already holds m1, yet the count is 0: a meeting counts only once the recording is
    // tied to it.
    EXPECT_EQ(menus.contextCount(), 0);
    // An empty optional means the note was accepted. Fatal, as the counts below rest on both notes
    // being there.
    ASSERT_EQ(contextOf(*rig).addContextNote("one", "x"), std::nullopt);
    ASSERT_EQ(contextOf(*rig).addContextNote("two", "y"), std::nullopt);
    EXPECT_EQ(menus.contextCount(), 2);
    // Stored under the meeting directly, not pending, so it joins the count only after the
    // recording gets its meeting id.
    rig.store->saveMeetingContext({.id = "c1", .text = "note"}, "m1");
    QSignalSpy changes(&menus, &LiveMenusModel::changed);
    // Once the library holds the recording's meeting, its stored items
    // count, the two pending ones moved there.
    rig.live->start();
    // Ties the recording to m1. The pending notes are moved into the store by queued work, hence
    // the drain that follows.
    rig.live->setRecordedMeetingID("m1");
    rig.executor.runQueued();
    EXPECT_EQ(rig.store->meetingContext("m1").size(), 3U);
    // Three, from c1 and the two moved notes. Counting the pending list as well as the stored
    // items would give 5.
    EXPECT_EQ(menus.contextCount(), 3);
    // Only checks that something was signalled: one step may emit changed more than once, and the
    // exact number is no part of the contract.
    EXPECT_GT(changes.count(), 0);
    // A store change counts again.
    changes.clear();
    rig.store->saveMeetingContext({.id = "c4", .text = "note"}, "m1");
    rig.executor.runQueued();
    EXPECT_EQ(menus.contextCount(), 4);
    EXPECT_GT(changes.count(), 0);
}

TEST(LiveMenusModel, SpinnerFollowsTheQueue) {
    AppModelTesting rig;
    // Ready and switched on, with nothing queued, is the state that shows the dot; the spinner can
    // then come only from the queue.
    Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
    Staging::set(translationOf(*rig).autoTranslateTranscript, true);
    LiveMenusModel menus(rig.model);
    EXPECT_EQ(menus.translationMark(), "dot");
    QSignalSpy changes(&menus, &LiveMenusModel::changed);
    // No engine is attached, so the lines wait in the queue.
    translationsOf(*rig).translate({liveMenusLine("l1"), liveMenusLine("l2")}, std::nullopt,
                                   Model::TranslationCoordinator::Priority::live);
    // Checked without draining the executor: the signal has to arrive within the translate call
    // itself.
    EXPECT_GT(changes.count(), 0);
    EXPECT_TRUE(menus.translationBusy());
    EXPECT_EQ(menus.translationMark(), "spinner");
    EXPECT_EQ(menus.translationMarkTooltip(), "Translating");
    changes.clear();
    // Drops both waiting lines, which empties the queue without any translation having run.
    translationsOf(*rig).forget({"l1", "l2"});
    EXPECT_GT(changes.count(), 0);
    EXPECT_FALSE(menus.translationBusy());
    EXPECT_EQ(menus.translationMark(), "dot");
}

TEST(LiveMenusModel, DownloadRowProgressAndCancel) {
    AppModelTesting rig;
    int downloads = 0;
    int cancels = 0;
    // The hooks only count and download nothing, so the changes of row below come from the model's
    // own state.
    hooksOf(*rig).onDownloadTranslator = [&] { ++downloads; };
    hooksOf(*rig).onCancelTranslationDownload = [&] { ++cancels; };
    Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::needsDownload());
    LiveMenusModel menus(rig.model);
    EXPECT_EQ(menus.translationContent(), "downloadRow");
    EXPECT_EQ(menus.translationMark(), "ring");
    menus.downloadModel();
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(menus.translationContent(), "downloadingRow");
    // The download has just been asked for and no fraction is known yet.
    EXPECT_EQ(menus.downloadDetail(), "Preparing · recording continues");
    Staging::set(translationOf(*rig).translationEngine,
                 TranslationEngineState::downloading({0.5, {}, {}}));
    EXPECT_EQ(menus.downloadDetail(), "50% · recording continues");
    Staging::set(translationOf(*rig).translationEngine,
                 TranslationEngineState::downloading({0.5, 1'500'000, 3'000'000}));
    EXPECT_EQ(menus.downloadDetail(), "1.5 MB / 3 MB");
    menus.cancelDownload();
    EXPECT_EQ(cancels, 1);
    // Cancelling leads back to the row that offers the download, so the user can start it again.
    EXPECT_EQ(menus.translationContent(), "downloadRow");
    // After the end, cancel does nothing.
    Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
    // The count stays at 1 and the engine stays ready. A late cancel that reset the state would
    // take the full menu away from a model that is already there.
    menus.cancelDownload();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(translationOf(*rig).translationEngine.get(), TranslationEngineState::ready());
    EXPECT_EQ(menus.translationContent(), "fullMenu");
}

TEST(LiveMenusModel, FullMenuWrites) {
    AppModelTesting rig;
    Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
    LiveMenusModel menus(rig.model);
    EXPECT_FALSE(menus.translationOn());
    menus.toggleTranslation();
    EXPECT_TRUE(translationOf(*rig).autoTranslateTranscript.get());
    EXPECT_EQ(menus.translationValue(), "Live translation on, Side by side, Translation ready");
    const std::vector<TranslationDisplayMode> order = {
        TranslationDisplayMode::inline_, TranslationDisplayMode::sideBySide,
        TranslationDisplayMode::translationOnly, TranslationDisplayMode::off};
    for (int i = 0; i < 4; ++i) {
        menus.setDisplaySegment(i);
        EXPECT_EQ(translationOf(*rig).translationDisplayMode.get(),
                  order[static_cast<std::size_t>(i)]);
        EXPECT_EQ(menus.displaySegment(), i);
    }
    // No segment has this index. The loop ended on segment 3, so a mode still at off shows that
    // nothing was written.
    menus.setDisplaySegment(7);
    EXPECT_EQ(translationOf(*rig).translationDisplayMode.get(), TranslationDisplayMode::off);

    // A current target that is not offered is still listed, and checked.
    Staging::set(translationOf(*rig).enabledTranslationLanguages,
                 std::set<Model::TranslationDestination>{Model::TranslationDestination::english});
    // Vietnamese is left out of the enabled set on purpose: the list must add it, or the menu
    // would show no checked target.
    Staging::set(translationOf(*rig).translationDestination,
                 Model::TranslationDestination::vietnamese);
    QStringList codes;
    QString checked;
    for (const App::TranslationChoice& row : menus.targets()) {
        codes << row.code();
        if (row.selected()) checked = row.code();
    }
    EXPECT_TRUE(codes.contains("vi"));
    EXPECT_TRUE(codes.contains("en"));
    EXPECT_EQ(checked, "vi");
    menus.setTarget("en");
    EXPECT_EQ(translationOf(*rig).translationDestination.get(),
              Model::TranslationDestination::english);
    // An unknown code leaves the target at the English chosen just before.
    menus.setTarget("zz");
    EXPECT_EQ(translationOf(*rig).translationDestination.get(),
              Model::TranslationDestination::english);

    // Translate all lines: off becomes side by side, then every line queues.
    menus.toggleTranslation();
    // Automatic translation has to be off here. Otherwise the new lines could queue by themselves
    // and the checks at the end would prove nothing about translateAllLines.
    ASSERT_FALSE(translationOf(*rig).autoTranslateTranscript.get());
    rig.live->start();
    rig.live->addLine(liveMenusLine("l1"));
    rig.live->addLine(liveMenusLine("l2"));
    rig.executor.runQueued();
    ASSERT_FALSE(translationsOf(*rig).entry("l1").has_value());
    menus.translateAllLines();
    // The mode was still off from the segment loop. Translating everything has to bring the
    // translations into view as well as queue them.
    EXPECT_EQ(translationOf(*rig).translationDisplayMode.get(), TranslationDisplayMode::sideBySide);
    EXPECT_TRUE(translationsOf(*rig).entry("l1").has_value());
    EXPECT_TRUE(translationsOf(*rig).entry("l2").has_value());
}

}  // namespace
}  // namespace OrvoUI::Screens
