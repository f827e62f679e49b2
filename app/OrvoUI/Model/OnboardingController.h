#pragma once
// The first run's container: what its header, footer and continue arrow
// show for a step (pure rules over plain facts), and the forward move with
// its busy window, which runs on the model's executor.
//
// An animated advance notes the step it was pressed on; its delayed
// `continueOnboarding()` runs only while that step is still shown, so a Skip
// or a dot in the window never moves a second step (nor records a step the
// user did not see). Skip and the dots are never blocked; Back and further
// advances are, for the whole window. Main thread only.

#include "OrvoUI/Model/ModelSetup.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/TranslationEngineState.h"

#include "OrvoRuntime/MainExecutor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

class AppModel;

struct OnboardingFacts {
    bool sample = false;  // the model reads the demo library
    std::int64_t step = 1;
    std::vector<std::int64_t> steps{};
    std::optional<SpeechModelStatus> speechModels{};
    bool requiresAccount = false;
};

struct OnboardingFooter {
    enum class Skip { none, speech, plain };

    bool back = false;
    Skip skip = Skip::none;
    std::string skipLabel{};
    std::string skipID{};
    bool continueShown = false;
    bool arrowShown = false;
    bool arrowEnabled = false;
    double arrowOpacity = 1;
};

// What the continue arrow's look is drawn from.
struct ContinueArrowState {
    bool reduceMotion = false;
    bool pressed = false;
    bool advancing = false;
    bool hovering = false;
    bool pulse = false;
    bool enabled = true;
};

struct ContinueArrowLook {
    double labelScale = 1;
    double labelOffset = 0;  // to the trailing side
    double shadowOpacity = 0.2;
    double shadowRadius = 8;
    double shadowOffsetY = 3;
    double circleScale = 1;
    double hoverRingWidth = 0;
    double hoverRingScale = 1;
    double pulseRingScale = 1;
    double pulseRingOpacity = 0;

    bool operator==(const ContinueArrowLook&) const = default;
};

namespace OnboardingRules {

// "Welcome", "Permissions", ... "Ready"; step 7 and unknown steps have none.
std::string stepName(std::int64_t step);
// "Step 4 of 5 · AI features": the position counts from 1, and a step not
// in the list reads as the first.
std::string headerText(std::int64_t step, const std::vector<std::int64_t>& steps);
// "Step 4: AI features": the dot's place among the steps shown, counted
// from 1 as the header counts, not the step's own number.
std::string dotName(std::int64_t step, const std::vector<std::int64_t>& steps);
// The page a step shows: "welcome", "permissions", "speechModel",
// "languages", "glossary", "aiFeatures", else "ready".
std::string pageOf(std::int64_t step);

// Step 3 outside the demo library while speech files are missing or not
// yet measured: the user downloads or skips, plain Continue is not offered.
bool speechDecisionRequired(const OnboardingFacts& facts);
// `transitionBusy` dims and disables the arrow, as a missing decision does.
OnboardingFooter footer(const OnboardingFacts& facts, bool transitionBusy);

ContinueArrowLook arrowLook(const ContinueArrowState& state);
// A button pulses only when it was enabled as it was first shown.
bool arrowStartsPulse(bool enabledWhenShown, bool reduceMotion, bool staticMotion);

// The fraction times 100 rounded half away from zero, "%" after; a fraction
// that is not a finite number reads "Preparing".
std::string percentText(double fraction);
// Both byte counts with a total of at least 1, else the percentage, else
// "Preparing".
std::string downloadProgressText(const DownloadProgress& progress);
// The speech download's header text per setup state.
std::string speechProgressText(const ModelSetup& setup);

}  // namespace OnboardingRules

class OnboardingController {
  public:
    // The advance's two waits, in seconds.
    static constexpr double pressDelay = 0.13;
    static constexpr double settleDelay = 0.36;

    OnboardingController(std::weak_ptr<AppModel> model, OrvoRuntime::MainExecutor& executor);
    // A window still open ends without its delayed step.
    ~OnboardingController();

    OnboardingController(const OnboardingController&) = delete;
    OnboardingController& operator=(const OnboardingController&) = delete;

    // Called after each change of the fields below.
    std::function<void()> onChange;

    bool transitionBusy() const { return state_->busy; }
    bool arrowTravel() const { return state_->travel; }
    // +1 after a forward move, -1 after Back.
    int navigationDirection() const { return state_->direction; }

    OnboardingFacts facts() const;
    bool speechDecisionRequired() const;
    OnboardingFooter footer() const;

    // Continue and the arrow. With reduce motion there is no busy window.
    void advance(bool reduceMotion);
    void back();
    void skip();
    // A dot: records nothing, ignores the busy window, keeps the direction.
    void jump(std::int64_t step);

  private:
    struct State {
        bool busy = false;
        bool travel = false;
        int direction = 1;
        std::function<void()> changed;
        void notify() const {
            if (changed) changed();
        }
    };

    static QCoro::Task<void> advanceTask(std::weak_ptr<AppModel> model,
                                         OrvoRuntime::MainExecutor& executor,
                                         std::shared_ptr<State> state, std::int64_t pressedOn,
                                         std::stop_token stop);

    std::weak_ptr<AppModel> model_;
    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::stop_source stop_;
};

}  // namespace OrvoUI::Model
