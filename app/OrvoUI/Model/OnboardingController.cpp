/*
 * Drives the first-run screens: pure rules derive texts, footer and arrow look from plain facts,
 * and the controller gathers those facts from the model and carries out the moves. An animated
 * advance marks the shared State busy, then a coroutine waits, moves the step, waits again and
 * clears the mark. State is shared between controller and coroutine, so the coroutine can finish
 * after the controller is gone. The model is held weakly and locked for each use, and moves do
 * nothing once it has expired.
 */
#include "OrvoUI/Model/OnboardingController.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Error/Error.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace OrvoUI::Model {

namespace OnboardingRules {

std::string stepName(std::int64_t step) {
    switch (step) {
        case 1:
            return "Welcome";
        case 2:
            return "Permissions";
        case 3:
            return "Speech model";
        case 4:
            return "Languages";
        case 5:
            return "Glossary";
        case 6:
            return "AI features";
        case 8:
            return "Ready";
        default:
            return {};
    }
}

namespace {

// Where a step stands among those listed, from 1; the first for one not listed.
std::ptrdiff_t positionOf(std::int64_t step, const std::vector<std::int64_t>& steps) {
    const auto found = std::find(steps.begin(), steps.end(), step);
    // Step numbers have gaps, so the position is looked up: in {1, 2, 3, 6, 8} step 6 stands at
    // index 3 and reads as 4.
    return found == steps.end() ? 1 : (found - steps.begin()) + 1;
}

}  // namespace

std::string headerText(std::int64_t step, const std::vector<std::int64_t>& steps) {
    return "Step " + std::to_string(positionOf(step, steps)) + " of " +
           std::to_string(steps.size()) + " \u00b7 " + stepName(step);
}

std::string dotName(std::int64_t step, const std::vector<std::int64_t>& steps) {
    return "Step " + std::to_string(positionOf(step, steps)) + ": " + stepName(step);
}

std::string pageOf(std::int64_t step) {
    switch (step) {
        case 1:
            return "welcome";
        case 2:
            return "permissions";
        case 3:
            return "speechModel";
        case 4:
            return "languages";
        case 5:
            return "glossary";
        case 6:
            return "aiFeatures";
        default:
            // Step 7 and unknown steps also land here, although stepName() has no name for them.
            return "ready";
    }
}

bool speechDecisionRequired(const OnboardingFacts& facts) {
    if (facts.step != 3 || facts.sample) return false;
    // No status yet counts as undecided, so Continue does not appear briefly before the files have
    // been measured.
    return !facts.speechModels || !facts.speechModels->missing.empty();
}

// Steps up to 7 get the navigation controls and the ready step gets none. A pending speech
// decision replaces Continue with its own Skip and leaves the arrow visible but disabled. The busy
// window affects only the arrow here; back() refuses on its own.
OnboardingFooter footer(const OnboardingFacts& facts, bool transitionBusy) {
    OnboardingFooter footer;
    const bool decision = speechDecisionRequired(facts);
    const bool beforeReady = facts.step <= 7;
    footer.back = facts.step >= 2 && beforeReady;
    if (facts.step == 3 && decision) {
        footer.skip = OnboardingFooter::Skip::speech;
        footer.skipLabel = "Skip for now";
        footer.skipID = "onboarding.speech.skip";
    } else if (facts.step == 5 || facts.step == 6) {
        footer.skip = OnboardingFooter::Skip::plain;
        // Without a required account, skipping step 6 means going on without one, and the label
        // says so.
        footer.skipLabel =
            facts.step == 6 && !facts.requiresAccount ? "Skip, stay on this computer" : "Skip";
        footer.skipID = "onboarding.skip";
    }
    footer.continueShown = beforeReady && !decision;
    footer.arrowShown = beforeReady;
    footer.arrowEnabled = !decision && !transitionBusy;
    footer.arrowOpacity = footer.arrowEnabled ? 1 : 0.42;
    return footer;
}

// With reduce motion the scales and the offset keep their defaults, while the shadow and the hover
// ring's width still react, so hovering stays visible.
ContinueArrowLook arrowLook(const ContinueArrowState& s) {
    const bool moves = !s.reduceMotion;
    ContinueArrowLook look;
    if (moves) {
        // Pressed wins over advancing, and advancing over hovering. The circle below puts hovering
        // first, so a hovered, pressed arrow shrinks its label to 0.88 while the circle stays at
        // 1.04.
        look.labelScale = s.pressed ? 0.88 : s.advancing ? 0.94 : s.hovering ? 1.08 : 1;
        look.labelOffset = s.pressed ? 0 : s.advancing ? 12 : s.hovering ? 2 : 0;
        look.circleScale = s.hovering ? 1.04 : s.pressed ? 0.96 : 1;
    }
    look.shadowOpacity = s.hovering ? 0.46 : s.pulse ? 0.28 : 0.2;
    look.shadowRadius = s.hovering ? 16 : s.pulse ? 12 : 8;
    look.shadowOffsetY = s.hovering ? 6 : 3;
    look.hoverRingWidth = s.hovering ? 2 : 0;
    look.hoverRingScale = s.hovering && moves ? 1.08 : 1;
    // The pulse ring grows from 1 to 1.38 while fading from 0.55 to 0. When disabled or with
    // reduce motion it keeps the default opacity of 0 and is not seen.
    if (moves && s.enabled) {
        look.pulseRingScale = s.pulse ? 1.38 : 1;
        look.pulseRingOpacity = s.pulse ? 0 : 0.55;
    }
    return look;
}

bool arrowStartsPulse(bool enabledWhenShown, bool reduceMotion, bool staticMotion) {
    return enabledWhenShown && !reduceMotion && !staticMotion;
}

std::string percentText(double fraction) {
    // Must come before the cast, since converting NaN or infinity to an integer is undefined
    // behaviour.
    if (!std::isfinite(fraction)) return "Preparing";
    return std::to_string(static_cast<long long>(std::round(fraction * 100))) + "%";
}

std::string downloadProgressText(const DownloadProgress& progress) {
    if (auto bytes = CountFormat::byteProgress(progress.bytesWritten, progress.totalBytes)) {
        return std::move(*bytes);
    }
    if (progress.fraction) return percentText(*progress.fraction);
    return "Preparing";
}

std::string speechProgressText(const ModelSetup& setup) {
    switch (setup.kind) {
        case ModelSetup::Kind::downloading:
            return downloadProgressText(setup.progress);
        case ModelSetup::Kind::starting:
            return "Connecting";
        case ModelSetup::Kind::finishing:
            return "Finishing";
        case ModelSetup::Kind::idle:
        case ModelSetup::Kind::failed:
            break;
    }
    return "Preparing";
}

}  // namespace OnboardingRules

OnboardingController::OnboardingController(std::weak_ptr<AppModel> model,
                                           OrvoRuntime::MainExecutor& executor)
    : model_(std::move(model)), executor_(executor) {
    // Looks up onChange at each call, so the owner may set or replace it after construction.
    state_->changed = [this] {
        if (onChange) onChange();
    };
}

OnboardingController::~OnboardingController() {
    // Cleared before the stop request: the coroutine may still hold the State, and a later
    // notify() through this callback would reach a destroyed controller.
    state_->changed = nullptr;
    stop_.request_stop();
}

OnboardingFacts OnboardingController::facts() const {
    OnboardingFacts facts;
    const auto model = model_.lock();
    // The defaults stand for an expired model: step 1, which asks for no speech decision.
    if (!model) return facts;
    facts.sample = storeOf(*model).isSampleStore();
    facts.step = onboardingOf(*model).onboardingStep.get();
    facts.steps = onboardingOf(*model).onboardingSteps();
    facts.speechModels = deviceOf(*model).speechModels();
    facts.requiresAccount = serviceOf(*model).requiresAccount.get();
    return facts;
}

bool OnboardingController::speechDecisionRequired() const {
    return OnboardingRules::speechDecisionRequired(facts());
}

OnboardingFooter OnboardingController::footer() const {
    return OnboardingRules::footer(facts(), state_->busy);
}

void OnboardingController::advance(bool reduceMotion) {
    executor_.assertMainThread();
    const auto model = model_.lock();
    // The busy check keeps a second press from starting another coroutine during the window.
    if (!model || speechDecisionRequired() || state_->busy) return;
    const bool turned = state_->direction != 1;
    state_->direction = 1;
    if (reduceMotion) {
        // Views hear of the changed direction before the step moves, so that a transition can
        // start the right way. Without a turn there is nothing to announce.
        if (turned) state_->notify();
        onboardingOf(*model).continueOnboarding();
        return;
    }
    state_->busy = true;
    state_->travel = true;
    state_->notify();
    // Spawned after busy is set and announced. The step shown now is passed along for comparison
    // after the wait.
    OrvoRuntime::spawn(advanceTask(model_, executor_, state_,
                                   onboardingOf(*model).onboardingStep.get(), stop_.get_token()),
                       "onboarding.advance");
}

// Static, with its own copies of the pointers and the token, so that it does not touch the
// controller after a suspension. The executor is a reference and must outlive the task.
QCoro::Task<void> OnboardingController::advanceTask(std::weak_ptr<AppModel> model,
                                                    OrvoRuntime::MainExecutor& executor,
                                                    std::shared_ptr<State> state,
                                                    std::int64_t pressedOn, std::stop_token stop) {
    try {
        co_await executor.sleep(pressDelay, stop);
    } catch (const platform::CancellationError&) {
        // Leaves busy and travel set, which does no harm: a stop is requested only by the
        // destructor, so nobody reads them any more.
        co_return;
    }
    // A Skip or a dot in the window already moved on from the pressed step.
    if (const auto held = model.lock();
        held && onboardingOf(*held).onboardingStep.get() == pressedOn) {
        onboardingOf(*held).continueOnboarding();
    }
    // Travel ends whether or not the step moved; busy stays on for the settle delay, about 0.49 s
    // in all with the press delay.
    state->travel = false;
    state->notify();
    try {
        co_await executor.sleep(settleDelay, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    state->busy = false;
    state->notify();
}

void OnboardingController::back() {
    executor_.assertMainThread();
    const auto model = model_.lock();
    if (!model || state_->busy) return;
    // Direction is announced before the step changes, as in advance(), and only when it differs.
    if (state_->direction != -1) {
        state_->direction = -1;
        state_->notify();
    }
    onboardingOf(*model).previousOnboardingStep();
}

void OnboardingController::skip() {
    executor_.assertMainThread();
    // Needs no busy check: a pending advance finds that the step has changed and does not move
    // again.
    if (const auto model = model_.lock()) onboardingOf(*model).skipOnboardingStep();
}

void OnboardingController::jump(std::int64_t step) {
    executor_.assertMainThread();
    const auto model = model_.lock();
    if (!model || onboardingOf(*model).onboardingStep.get() == step) return;
    const auto steps = onboardingOf(*model).onboardingSteps();
    // Steps not offered in this run are ignored, since the list can leave some out.
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) return;
    onboardingOf(*model).jumpToOnboardingStep(step);
}

}  // namespace OrvoUI::Model
