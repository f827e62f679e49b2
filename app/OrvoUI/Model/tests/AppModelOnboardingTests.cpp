// The onboarding steps of a real and of the sample library with their
// events, and the live watch that a real analytics sink starts: capture
// conditions as banners appear, and a recording that went idle by itself.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using Event = OrvoAnalytics::AnalyticsEvent;
using Texts = std::vector<std::string>;

namespace {

TEST(AppModelOnboarding, StepsMoveThroughTheLibrarysPagesAndStopAtTheEnds) {
    struct Case {
        bool sample;
        std::int64_t from;
        std::int64_t offset;
        std::int64_t to;
    };
    // The offset counts places in the list of steps, not step numbers: 3 and one forward gives 6
    // in a real library but 4 in the sample. A number not in the list counts as the nearest step
    // below it, so 7 in the sample acts as 6 and one back gives 5. Likewise 99 acts as 8 and leads
    // back to 6, while 0, below them all, acts as 1 and leads to 2.
    const std::vector<Case> cases = {
        {false, 3, 1, 6},  {false, 6, -1, 3}, {false, 7, 1, 8},   {false, 8, 1, 8},
        {false, 1, -1, 1}, {false, 0, 1, 2},  {false, 99, -1, 6}, {true, 3, 1, 4},
        {true, 5, 1, 6},   {true, 7, -1, 5},  {true, 8, -2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.sample ? " in the sample library" : ""));
        AppModelTesting rig;
        // Set after the model is built, so the kind of library must be read when the step is asked
        // for, not kept from construction.
        rig.store->sampleStore = c.sample;
        EXPECT_EQ(onboardingOf(*rig).onboardingStepAfter(c.from, c.offset), c.to);
    }
    AppModelTesting rig;
    EXPECT_EQ(onboardingOf(*rig).onboardingSteps(), (std::vector<std::int64_t>{1, 2, 3, 6, 8}));
}

TEST(AppModelOnboarding, EachPageIsReportedOnceAndEachMoveAsItsKind) {
    AppModelTesting rig;
    AppModel& m = *rig;
    ChangeCounter<AppModel> changes(m);
    onboardingOf(m).onboardingStepShown();
    // The same page shown twice in a row adds no second event.
    onboardingOf(m).onboardingStepShown();
    onboardingOf(m).continueOnboarding();  // 1 to 2
    onboardingOf(m).skipOnboardingStep();  // 2 to 3
    onboardingOf(m).continueOnboarding();  // 3 to 6
    // Going back from 6 to 3 reports nothing itself. Page 3 then gets its first "viewed" event,
    // since until now it was only left, not reported as shown.
    onboardingOf(m).previousOnboardingStep();
    onboardingOf(m).onboardingStepShown();
    EXPECT_EQ(onboardingOf(m).onboardingStep.get(), 3);
    Staging::set(onboardingOf(m).onboardingStep, 8);
    changes.reset();
    onboardingOf(m).continueOnboarding();  // the last page stays
    // Continuing on the last page still reports "ready" as completed, but the step keeps its
    // value, so observers are not notified.
    EXPECT_EQ(changes.of(AppModelOnboardingTopic::onboardingStep), 0u);
    Staging::set(onboardingOf(m).onboardingStep, 9);  // no such step: nothing to report
    onboardingOf(m).onboardingStepShown();
    onboardingOf(m).skipOnboardingStep();
    EXPECT_EQ(rig.analytics->texts(), (Texts{
                                          "onboarding_step_viewed(step=welcome)",
                                          "onboarding_step_completed(step=welcome)",
                                          "onboarding_step_skipped(step=permissions)",
                                          "onboarding_step_completed(step=speech_model)",
                                          "onboarding_step_viewed(step=speech_model)",
                                          "onboarding_step_completed(step=ready)",
                                      }));
    // The skip from 9 reported nothing, yet it moved the model back onto the last real step.
    EXPECT_EQ(onboardingOf(m).onboardingStep.get(), 8);
}

TEST(AppModelOnboarding, ABannerIsReportedWhenItAppearsAndAgainWhenItReturns) {
    AppModelTesting rig;
    rig.live->setBanner(LiveBannerKind::echo);
    // Banners are read when the queue runs, and each reading is compared with the one before. The
    // second echo is therefore no news.
    rig.executor.runQueued();
    rig.live->setBanner(LiveBannerKind::echo);
    rig.live->start();  // no new banner
    rig.executor.runQueued();
    rig.live->setBanner(std::nullopt);
    // The empty state has to be read for the next echo to count as a return; without this run the
    // two echoes would look like one.
    rig.executor.runQueued();
    rig.live->setBanner(LiveBannerKind::echo);
    rig.executor.runQueued();
    rig.live->setBanner(LiveBannerKind::silent);
    rig.live->setBanner(LiveBannerKind::long_);  // one burst, read once
    rig.executor.runQueued();
    // Silent was replaced by long before the queue ran, so it leaves no event.
    EXPECT_EQ(rig.analytics->texts(),
              (Texts{"capture_condition(kind=echo)", "capture_condition(kind=echo)",
                     "capture_condition(kind=long)"}));
}

TEST(AppModelOnboarding, ARecordingThatWentIdleByItselfEndsInErrorAndResetsItsAI) {
    struct Case {
        const char* name;
        // Whether analytics was told that a recording started. Without that there is nothing to
        // end, so no event comes and AI stays on.
        bool counted;
        bool finishing;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"by itself", true, false, true},
        {"while the model finishes it", true, true, false},
        {"not counted", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting rig;
        rig.live->setAIEnabled(true);
        rig.live->start();
        // Lets the running state be seen before the session ends, so that going idle is a change.
        rig.executor.runQueued();
        if (c.counted) analyticsOf(*rig).recordingDidStart(Event::RecordingTrigger::manual);
        ContractKit::AppModelTesting::stageIsFinishing(*rig, c.finishing);
        // Taken after the start was reported, so the difference below covers the ending alone.
        const auto before = rig.analytics->texts().size();
        // The session drops to idle without the model's finish.
        rig.executor.runUntilDone(rig.live->finish());
        rig.executor.runQueued();
        const auto texts = rig.analytics->texts();
        ASSERT_EQ(texts.size(), before + (c.ends ? 1 : 0));
        if (c.ends) {
            EXPECT_NE(texts.back().find("reason=error"), std::string::npos) << texts.back();
        }
        // AI is switched off only along with an ending in error. While the model finishes the
        // recording itself, both the setting and the open analytics recording are left alone.
        EXPECT_EQ(rig.live->aiEnabled(), !c.ends);
        EXPECT_EQ(AppModelTesting::analyticsRecording(*rig).has_value(), c.counted && !c.ends);
    }
}

TEST(AppModelOnboarding, WithoutASinkARecordingThatEndsByItselfStillResetsItsAI) {
    AppModelTesting::Options options;
    // Leaves the model without a sink, though the rig still has one to hand over further down.
    options.recordAnalytics = false;
    AppModelTesting rig(options);
    // The reset goes back to the default for new meetings, so the final check for AI off needs
    // that default to be off.
    ASSERT_FALSE(newMeetingsAIOnOf(*rig));
    // On for this meeting alone, against the default for new ones.
    rig.live->setSpeechModels(SpeechModelState::ready());
    // Started through the model, which opens the analytics recording itself; the test above had to
    // call recordingDidStart.
    recordingOf(*rig).startRecording(Event::RecordingTrigger::manual);
    rig.executor.runQueued();
    ASSERT_TRUE(AppModelTesting::analyticsRecording(*rig).has_value());
    // Without these two asserts the checks after the end could pass with nothing ever recorded.
    ASSERT_NE(rig.live->state(), LiveState::idle);
    rig.live->setAIEnabled(true);
    rig.executor.runUntilDone(rig.live->finish());
    rig.executor.runQueued();
    EXPECT_FALSE(rig.live->aiEnabled());
    EXPECT_EQ(AppModelTesting::analyticsRecording(*rig), std::nullopt);

    // A sink set later reports from then on, the banner already up aside.
    rig.live->setBanner(LiveBannerKind::echo);
    rig.executor.runQueued();
    rig->setAnalytics(rig.analytics);
    // Setting the same sink again must not start a second watch, or the silent banner would be
    // reported twice.
    rig->setAnalytics(rig.analytics);
    rig.live->setBanner(LiveBannerKind::silent);
    rig.executor.runQueued();
    // Echo was up before the sink came and is missing here: only the change to silent counts.
    EXPECT_EQ(rig.analytics->texts(), Texts{"capture_condition(kind=silent)"});
}

}  // namespace
