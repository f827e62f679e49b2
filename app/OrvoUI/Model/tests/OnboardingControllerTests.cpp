// The first run's container: header, footer and arrow per step and flow,
// the speech decision, the arrow's look, the progress texts, and the
// forward move's busy window on the manual executor.

#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/OnboardingController.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using Skip = OnboardingFooter::Skip;
using Texts = std::vector<std::string>;

namespace {

// Step numbers are identities, not positions: the real flow leaves out 4 and 5, so step 6 is its
// fourth step. 7 is in neither list, which lets the tests use it as an unlisted number.
const std::vector<std::int64_t> realSteps{1, 2, 3, 6, 8};
const std::vector<std::int64_t> sampleSteps{1, 2, 3, 4, 5, 6, 8};

// An empty list means that the speech files are all there. The other values are the same for every
// caller.
SpeechModelStatus speechWithMissing(std::vector<std::string> missing) {
    return SpeechModelStatus{"Standard", std::move(missing), 1'100'000'000, {}};
}

TEST(OnboardingRules, HeaderAndFooterFollowTheStepTheFlowAndTheSpeechFiles) {
    struct Case {
        const char* name;
        bool sample;
        std::int64_t step;
        // No value means the files have not been measured yet, which the rules treat like missing
        // files.
        std::optional<SpeechModelStatus> speech;
        bool requiresAccount;
        std::string header;
        bool back;
        Skip skip;
        std::string skipLabel;
        std::string skipID;
        bool continueShown;
        bool arrowShown;
        bool arrowEnabled;
    };
    const auto ready = speechWithMissing({});
    const auto missing = speechWithMissing({"asr"});
    // The speech step is the special one: in the real flow, missing or unmeasured files replace
    // Continue with the speech skip and disable the arrow, while the sample flow lets the same
    // step pass. The ready step hides back, Continue and the arrow, yet arrowEnabled stays true
    // there, so enabling does not follow visibility. Step 7 is not in the list, so its place falls
    // back to 1 and its title is empty.
    const std::vector<Case> cases = {
        {"real welcome", false, 1, ready, false, "Step 1 of 5 \u00b7 Welcome", false, Skip::none,
         "", "", true, true, true},
        {"real permissions", false, 2, ready, false, "Step 2 of 5 \u00b7 Permissions", true,
         Skip::none, "", "", true, true, true},
        {"real speech, files missing", false, 3, missing, false, "Step 3 of 5 \u00b7 Speech model",
         true, Skip::speech, "Skip for now", "onboarding.speech.skip", false, true, false},
        {"real speech, not measured yet", false, 3, std::nullopt, false,
         "Step 3 of 5 \u00b7 Speech model", true, Skip::speech, "Skip for now",
         "onboarding.speech.skip", false, true, false},
        {"real speech, all there", false, 3, ready, false, "Step 3 of 5 \u00b7 Speech model", true,
         Skip::none, "", "", true, true, true},
        {"real AI, no account needed", false, 6, ready, false, "Step 4 of 5 \u00b7 AI features",
         true, Skip::plain, "Skip, stay on this computer", "onboarding.skip", true, true, true},
        {"real AI, account needed", false, 6, ready, true, "Step 4 of 5 \u00b7 AI features", true,
         Skip::plain, "Skip", "onboarding.skip", true, true, true},
        {"real ready", false, 8, ready, false, "Step 5 of 5 \u00b7 Ready", false, Skip::none, "",
         "", false, false, true},
        {"sample speech, files missing", true, 3, missing, false, "Step 3 of 7 \u00b7 Speech model",
         true, Skip::none, "", "", true, true, true},
        {"sample languages", true, 4, ready, false, "Step 4 of 7 \u00b7 Languages", true,
         Skip::none, "", "", true, true, true},
        {"sample glossary", true, 5, ready, false, "Step 5 of 7 \u00b7 Glossary", true, Skip::plain,
         "Skip", "onboarding.skip", true, true, true},
        {"sample ready", true, 8, ready, false, "Step 7 of 7 \u00b7 Ready", false, Skip::none, "",
         "", false, false, true},
        {"a step not in the list", false, 7, ready, false, "Step 1 of 5 \u00b7 ", true, Skip::none,
         "", "", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OnboardingFacts facts{c.sample, c.step, c.sample ? sampleSteps : realSteps, c.speech,
                                    c.requiresAccount};
        EXPECT_EQ(OnboardingRules::headerText(c.step, facts.steps), c.header);
        // The second argument says whether a move is under way. It is false here so that the
        // footer depends on the facts alone.
        const auto footer = OnboardingRules::footer(facts, false);
        EXPECT_EQ(footer.back, c.back);
        EXPECT_EQ(footer.skip, c.skip);
        EXPECT_EQ(footer.skipLabel, c.skipLabel);
        EXPECT_EQ(footer.skipID, c.skipID);
        EXPECT_EQ(footer.continueShown, c.continueShown);
        EXPECT_EQ(footer.arrowShown, c.arrowShown);
        EXPECT_EQ(footer.arrowEnabled, c.arrowEnabled);
        EXPECT_EQ(footer.arrowOpacity, c.arrowEnabled ? 1 : 0.42);
        // The decision and the footer have to agree: the speech skip is offered in just those
        // cases where the files block Continue.
        EXPECT_EQ(OnboardingRules::speechDecisionRequired(facts), c.skip == Skip::speech);
    }
}

TEST(OnboardingRules, ABusyWindowDimsTheArrowButKeepsContinueAndSkip) {
    const OnboardingFacts facts{false, 6, realSteps, speechWithMissing({}), false};
    // With these facts and no move under way the arrow is enabled, as the table above shows for
    // step 6, so the dimming comes from the busy argument alone.
    const auto footer = OnboardingRules::footer(facts, true);
    EXPECT_FALSE(footer.arrowEnabled);
    EXPECT_EQ(footer.arrowOpacity, 0.42);
    EXPECT_TRUE(footer.continueShown);
    EXPECT_EQ(footer.skip, Skip::plain);
}

// A dot counts as the header does: by its place among the steps shown,
// whose numbers skip the steps a flow leaves out.
TEST(OnboardingRules, DotsAreNamedByTheirPlaceAmongTheStepsAndPagesByStep) {
    struct Case {
        std::int64_t step;
        std::vector<std::int64_t> steps;
        const char* name;
    };
    // The same step 8 is fifth in the real list, seventh in the sample list and fourth in a list
    // of four, and its dot is numbered accordingly.
    const Case cases[] = {
        {1, realSteps, "Step 1: Welcome"},         {6, realSteps, "Step 4: AI features"},
        {8, realSteps, "Step 5: Ready"},           {8, {1, 2, 3, 8}, "Step 4: Ready"},
        {8, sampleSteps, "Step 7: Ready"},         {5, sampleSteps, "Step 5: Glossary"},
        {3, {1, 2, 3, 8}, "Step 3: Speech model"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnboardingRules::dotName(c.step, c.steps), c.name)
            << c.step << " of " << c.steps.size();
    }
    EXPECT_EQ(OnboardingRules::pageOf(3), "speechModel");
    // Numbers without a page of their own end up on the ready page, unlike the header, which
    // leaves the title of step 7 empty.
    EXPECT_EQ(OnboardingRules::pageOf(7), "ready");
    EXPECT_EQ(OnboardingRules::pageOf(42), "ready");
}

// When states combine, press beats travel (label scale 0.88 and offset 0, not 0.94 and 12), and
// hover beats pulse for the shadow (0.46, not 0.28). Reduce motion holds the scales at 1 and the
// label offset at 0 but keeps the hover's shadow and ring width, so hovering still shows without
// movement.
TEST(OnboardingRules, TheArrowsLookFollowsPressTravelHoverPulseAndMotion) {
    struct Case {
        const char* name;
        ContinueArrowState state;
        // The pulse ring rests at scale 1 with opacity 0.55, and its far end is scale 1.38 with
        // opacity 0, so it fades as it grows. Being disabled or reducing motion keeps it at scale
        // 1 and opacity 0.
        ContinueArrowLook look;
    };
    // labelScale, labelOffset, shadowOpacity, shadowRadius, shadowOffsetY,
    // circleScale, hoverRingWidth, hoverRingScale, pulseRingScale, pulseRingOpacity
    const std::vector<Case> cases = {
        {"at rest", {}, {1, 0, 0.2, 8, 3, 1, 0, 1, 1, 0.55}},
        {"pulsing", {.pulse = true}, {1, 0, 0.28, 12, 3, 1, 0, 1, 1.38, 0}},
        {"hovered", {.hovering = true}, {1.08, 2, 0.46, 16, 6, 1.04, 2, 1.08, 1, 0.55}},
        {"pressed", {.pressed = true}, {0.88, 0, 0.2, 8, 3, 0.96, 0, 1, 1, 0.55}},
        {"travelling", {.advancing = true}, {0.94, 12, 0.2, 8, 3, 1, 0, 1, 1, 0.55}},
        {"pressed while travelling",
         {.pressed = true, .advancing = true},
         {0.88, 0, 0.2, 8, 3, 0.96, 0, 1, 1, 0.55}},
        {"disabled", {.enabled = false}, {1, 0, 0.2, 8, 3, 1, 0, 1, 1, 0}},
        {"reduce motion, hovered and pressed",
         {.reduceMotion = true, .pressed = true, .hovering = true, .pulse = true},
         {1, 0, 0.46, 16, 6, 1, 2, 1, 1, 0}},
        {"reduce motion, travelling",
         {.reduceMotion = true, .advancing = true},
         {1, 0, 0.2, 8, 3, 1, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = OnboardingRules::arrowLook(c.state);
        // These comparisons are exact, so a look has to come out as the very double in the table;
        // a product that rounds differently would fail.
        EXPECT_EQ(look.labelScale, c.look.labelScale);
        EXPECT_EQ(look.labelOffset, c.look.labelOffset);
        EXPECT_EQ(look.shadowOpacity, c.look.shadowOpacity);
        EXPECT_EQ(look.shadowRadius, c.look.shadowRadius);
        EXPECT_EQ(look.shadowOffsetY, c.look.shadowOffsetY);
        EXPECT_EQ(look.circleScale, c.look.circleScale);
        EXPECT_EQ(look.hoverRingWidth, c.look.hoverRingWidth);
        EXPECT_EQ(look.hoverRingScale, c.look.hoverRingScale);
        EXPECT_EQ(look.pulseRingScale, c.look.pulseRingScale);
        EXPECT_EQ(look.pulseRingOpacity, c.look.pulseRingOpacity);
    }
    // Disabled as first shown, a button never starts its pulse.
    EXPECT_TRUE(OnboardingRules::arrowStartsPulse(true, false, false));
    // Each of these three calls flips one argument of the call above, and any one of them is
    // enough to keep the pulse from starting.
    EXPECT_FALSE(OnboardingRules::arrowStartsPulse(false, false, false));
    EXPECT_FALSE(OnboardingRules::arrowStartsPulse(true, true, false));
    EXPECT_FALSE(OnboardingRules::arrowStartsPulse(true, false, true));
}

// Bytes win over the fraction, but only with a total above zero: {0.2, -5, 10'000} reads `0 KB /
// 10 KB`, the negative count raised to 0, while {0.42, 5, 0} falls back to `42%`. Units are
// decimal, so 418'000'000 bytes are 418 MB. Halves round up: 0.385 gives 38.5 and thus 39, where
// rounding to even would give 38. A NaN or infinite fraction counts as none.
TEST(OnboardingRules, ProgressReadsBytesElseARoundedPercentageElsePreparing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        DownloadProgress progress;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{0.385, std::nullopt, std::nullopt}, "39%"},
        {{0.38, std::nullopt, std::nullopt}, "38%"},
        {{0.005, std::nullopt, std::nullopt}, "1%"},
        {{std::nullopt, 418'000'000, 1'100'000'000}, "418 MB / 1.1 GB"},
        {{0.2, -5, 10'000}, "0 KB / 10 KB"},
        {{0.42, 5, 0}, "42%"},
        {{0.42, 5, std::nullopt}, "42%"},
        {{nan, std::nullopt, std::nullopt}, "Preparing"},
        {{std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt}, "Preparing"},
        {{std::nullopt, std::nullopt, std::nullopt}, "Preparing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OnboardingRules::downloadProgressText(c.progress), c.text);
    }
    EXPECT_EQ(OnboardingRules::speechProgressText(ModelSetup::starting()), "Connecting");
    EXPECT_EQ(OnboardingRules::speechProgressText(ModelSetup::finishing()), "Finishing");
    // A failure reads like a download with nothing to show yet; its message does not reach this
    // text.
    EXPECT_EQ(OnboardingRules::speechProgressText(ModelSetup::failed("x")), "Preparing");
    // The downloading stage reads its progress by the same rules as the table above, hence 39%
    // again.
    EXPECT_EQ(OnboardingRules::speechProgressText(
                  ModelSetup::downloading({0.385, std::nullopt, std::nullopt})),
              "39%");
}

// A real-library model with its speech files in place, on step `step`,
// and a controller over it.
struct AdvanceRig {
    explicit AdvanceRig(std::int64_t step = 2) {
        // With no files missing, the speech decision stays out of the way, so a test that starts
        // on step 3 can move on.
        rig.device->setSpeechModels(speechWithMissing({}));
        // Writes the step straight into the model instead of moving there, so the setup leaves no
        // analytics event behind.
        Staging::set(onboardingOf(*rig).onboardingStep, step);
        controller.onChange = [this] { ++changes; };
    }
    // Declared before the controller, which is built from its model and executor. Members are
    // created in this order and destroyed in reverse, so the controller is gone before they are.
    AppModelTesting rig;
    OnboardingController controller{rig.model, rig.executor};
    int changes = 0;
};

// Time moves only by the executor. The press at 0 opens the window, its step has landed by 0.15 s
// and ended the arrow's travel, and the window is still open at 0.45 s but closed at 0.55 s. The
// presses at 0.1 and 0.15 s fall inside it and are dropped, not queued.
TEST(OnboardingController, TwoContinuesInTheWindowMoveOneStepAndTheWindowCloses) {
    AdvanceRig r;
    r.controller.advance(false);
    EXPECT_TRUE(r.controller.transitionBusy());
    EXPECT_TRUE(r.controller.arrowTravel());
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 2);
    r.rig.executor.advance(0.1);
    r.controller.advance(false);
    r.rig.executor.advance(0.05);  // the first press's step
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 3);
    EXPECT_FALSE(r.controller.arrowTravel());
    EXPECT_TRUE(r.controller.transitionBusy());
    r.controller.advance(false);
    r.rig.executor.advance(0.3);
    EXPECT_TRUE(r.controller.transitionBusy());
    r.rig.executor.advance(0.1);
    EXPECT_FALSE(r.controller.transitionBusy());
    // Runs well past the window, so that a step left over from one of the dropped presses would
    // show up.
    r.rig.executor.advance(1);
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 3);
    EXPECT_EQ(r.controller.navigationDirection(), 1);
}

TEST(OnboardingController, ReduceMotionAdvancesAtOnceWithNoWindow) {
    AdvanceRig r;
    // Each call moves before it returns, 2 to 3 and then 3 to 6, without the executor being
    // advanced.
    r.controller.advance(true);
    r.controller.advance(true);
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 6);
    EXPECT_FALSE(r.controller.transitionBusy());
}

TEST(OnboardingController, ASkipOrADotInTheWindowIsTheOnlyMove) {
    struct Case {
        const char* name;
        std::function<void(OnboardingController&)> act;
        std::int64_t lands;
        Texts events;
    };
    const std::vector<Case> cases = {
        {"skip",
         [](OnboardingController& c) { c.skip(); },
         3,
         {"onboarding_step_skipped(step=permissions)"}},
        {"dot", [](OnboardingController& c) { c.jump(6); }, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvanceRig r;
        r.controller.advance(false);
        r.rig.executor.advance(0.05);
        // At 0.05 s the step of the Continue is still pending, and this act has to cancel it; if
        // both ran, the skip could end on 6 instead of 3. The event of the Continue goes with it,
        // so the skip is recorded alone and the dot leaves the list empty.
        c.act(r.controller);
        r.rig.executor.advance(1);
        EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), c.lands);
        EXPECT_EQ(r.rig.analytics->texts(), c.events);
        EXPECT_FALSE(r.controller.transitionBusy());
    }
}

TEST(OnboardingController, BackIsBlockedInTheWindowAndTurnsTheDirection) {
    AdvanceRig r(3);
    r.controller.advance(false);
    // Back is dropped here and, unlike a skip or a dot, leaves the pending step in place, which
    // then lands on 6.
    r.controller.back();
    // 0.2 s is late enough for the step to have landed yet still inside the window, so the next
    // Back is refused even though nothing is left to wait for.
    r.rig.executor.advance(0.2);
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 6);
    r.controller.back();  // still in the window
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 6);
    EXPECT_EQ(r.controller.navigationDirection(), 1);
    r.rig.executor.advance(0.3);
    r.controller.back();
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 3);
    EXPECT_EQ(r.controller.navigationDirection(), -1);
    // A dot keeps the direction of the last Back.
    r.controller.jump(8);
    EXPECT_EQ(r.controller.navigationDirection(), -1);
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 8);
    // Neither the Back that went through nor the jump to 8 adds an event.
    EXPECT_TRUE(r.rig.analytics->texts().size() == 1);  // the one Continue
}

TEST(OnboardingController, ADotJumpRecordsNothingAndIgnoresUnlistedAndCurrentSteps) {
    AdvanceRig r(2);
    r.controller.jump(2);
    r.controller.jump(4);  // not in the real list
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 2);
    r.controller.jump(8);
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 8);
    EXPECT_TRUE(r.rig.analytics->texts().empty());
}

TEST(OnboardingController, TheSpeechDecisionBlocksBothContinuesUntilTheFilesArePresent) {
    AdvanceRig r(3);
    // Replaces the complete status set by the rig. The controller is not told of this or of the
    // later change, so it has to look the status up when it is asked.
    r.rig.device->setSpeechModels(speechWithMissing({"asr"}));
    EXPECT_TRUE(r.controller.speechDecisionRequired());
    r.controller.advance(false);
    r.controller.advance(true);
    // If either call had scheduled a step, it would land here. The refusal comes before the window
    // opens, so nothing is busy afterwards.
    r.rig.executor.advance(1);
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 3);
    EXPECT_FALSE(r.controller.transitionBusy());
    r.rig.device->setSpeechModels(speechWithMissing({}));
    r.controller.advance(true);
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 6);
}

TEST(OnboardingController, AGoneControllerEndsItsWindowWithoutItsStep) {
    AdvanceRig r;
    // A second controller over the same model and executor, on the heap so that it can be
    // destroyed while its step is pending. The rig's own controller stays idle.
    auto controller = std::make_unique<OnboardingController>(r.rig.model, r.rig.executor);
    controller->advance(false);
    controller.reset();
    // The executor outlives the controller and runs past the moment of the step. A callback left
    // behind would reach a destroyed object, so the pending work has to end with its controller,
    // and the model stays on step 2.
    r.rig.executor.advance(1);
    EXPECT_EQ(onboardingOf(*r.rig).onboardingStep.get(), 2);
}

}  // namespace
