// The slide-to-allow control's state machine over the real model's consent
// flow (its clamp, snap and confirmation), with every haptic recorded: the
// grab, the release short of the end and at it, the quarter ticks of a drag,
// the arrow keys, and a control made at full slide.

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Sheets/AIAccess/AIConsentSlideState.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Sheets {
namespace {

using Model::ContractKit::AppModelTesting;

class RecordedHaptics final : public AIConsentHaptics {
  public:
    std::vector<std::string> moments;
    void quarterReached() override { moments.push_back("alignment"); }
    void fellShort() override { moments.push_back("generic"); }
    void completed() override { moments.push_back("levelChange"); }
    void allowPressed() override { moments.push_back("allow"); }
    std::vector<std::string> take() { return std::exchange(moments, {}); }
};

// The model's consent flow, as the bridge forwards it.
class ModelProgress final : public AIConsentSlideState::Progress {
  public:
    explicit ModelProgress(Model::AppModel& model) : model_(model) {}
    double value() const override { return aiAccessOf(model_).aiConsentProgress.get(); }
    void update(double progress) override { aiAccessOf(model_).updateAIConsentSlide(progress); }
    void finish() override { aiAccessOf(model_).finishAIConsentSlide(); }
    void confirm(const std::string& requestID) override {
        confirmed.push_back(aiAccessOf(model_).confirmAIConsent(requestID));
    }
    std::vector<bool> confirmed;

  private:
    Model::AppModel& model_;
};

// A consent request for new meetings and a slide for it, 300 wide.
struct SlideRig {
    static constexpr double width = 300;
    AppModelTesting testing;
    RecordedHaptics haptics;
    ModelProgress progress{*testing};
    std::string requestID = openRequest(*testing);
    AIConsentSlideState slide{progress, haptics, requestID};

    static std::string openRequest(Model::AppModel& model) {
        aiAccessOf(model).requestAIChange(
            Model::AIAccessTarget{Model::AIAccessTarget::NewMeetings{}}, "");
        return aiAccessOf(model).aiAccessRequest.get()->id;
    }
    double p() const { return aiAccessOf(*testing).aiConsentProgress.get(); }
    // A drag from the knob's centre to where p would be.
    void dragTo(double target) { slide.dragChanged(width, 26, target * 248); }
};

TEST(AIConsentSlideState, ADragTakesHoldOnlyNearTheKnobCentre) {
    struct Case {
        double startX;
        bool holds;
    };
    // The centre is at 26 at rest.
    const Case cases[] = {{26 + 31, true},
                          {26 + 32, false},
                          {26 - 31.9, true},
                          {26 - 32, false},
                          {std::nan(""), false}};
    for (const Case& c : cases) {
        SlideRig rig;
        EXPECT_EQ(rig.slide.dragChanged(SlideRig::width, c.startX, 10), c.holds) << c.startX;
        EXPECT_EQ(rig.slide.dragging(), c.holds);
        EXPECT_EQ(rig.p(), c.holds ? 10.0 / 248 : 0.0);
        // A refused drag stays refused to its end, which does nothing.
        rig.slide.dragEnded();
        EXPECT_EQ(rig.slide.needsFullSlide(), c.holds);
    }
    SlideRig rig;
    ASSERT_TRUE(rig.slide.dragChanged(SlideRig::width, 20, 124));
    EXPECT_EQ(rig.p(), 0.5);
    EXPECT_EQ(rig.slide.dragStart(), 0.0);
}

TEST(AIConsentSlideState, AShortReleaseShakesAndWarnsAFullOneMerges) {
    {
        SlideRig rig;
        rig.dragTo(0.949);
        // One jump into the last quarter: one tick.
        EXPECT_EQ(rig.haptics.take(), std::vector<std::string>{"alignment"});
        rig.slide.dragEnded();
        EXPECT_EQ(rig.p(), 0.0);
        EXPECT_TRUE(rig.slide.needsFullSlide());
        EXPECT_EQ(rig.slide.shake(), 1);
        EXPECT_FALSE(rig.slide.dragging());
        EXPECT_EQ(rig.haptics.take(), std::vector<std::string>{"generic"});
        // Taking hold again clears the warning.
        rig.dragTo(0.1);
        EXPECT_FALSE(rig.slide.needsFullSlide());
    }
    {
        SlideRig rig;
        rig.slide.setAnimates(false);
        rig.dragTo(0.5);
        rig.slide.dragEnded();
        EXPECT_EQ(rig.slide.shake(), 0);  // no motion, no shake; the haptic stays
        EXPECT_EQ(rig.haptics.take().back(), "generic");
    }
    {
        SlideRig rig;
        rig.dragTo(0.95);
        rig.haptics.take();
        EXPECT_EQ(rig.slide.merge(), 0);  // not while the drag holds it
        rig.slide.dragEnded();
        EXPECT_EQ(rig.p(), 1.0);
        EXPECT_TRUE(rig.slide.complete());
        EXPECT_EQ(rig.slide.merge(), 1);
        EXPECT_FALSE(rig.slide.needsFullSlide());
        EXPECT_EQ(rig.slide.shake(), 0);
        EXPECT_EQ(rig.haptics.take(), std::vector<std::string>{"levelChange"});
        rig.slide.pressAllow();
        EXPECT_EQ(rig.haptics.take(), std::vector<std::string>{"allow"});
        EXPECT_EQ(rig.progress.confirmed, std::vector<bool>{true});
        EXPECT_TRUE(Model::newMeetingsAIOnOf(*rig.testing));
    }
}

TEST(AIConsentSlideState, ADragTicksAtTheQuartersBothWaysButNotAtTheEnds) {
    SlideRig rig;
    std::vector<std::string> at;
    for (int step = 0; step <= 100; ++step) {
        rig.dragTo(step / 100.0);
        if (!rig.haptics.take().empty()) at.push_back("right " + std::to_string(step));
    }
    // Holding at the end completes nothing until the release.
    EXPECT_FALSE(rig.slide.complete());
    for (int step = 100; step >= 0; --step) {
        rig.dragTo(step / 100.0);
        if (!rig.haptics.take().empty()) at.push_back("left " + std::to_string(step));
    }
    EXPECT_EQ(at, (std::vector<std::string>{"right 25", "right 50", "right 75", "left 99",
                                            "left 74", "left 49"}));
}

TEST(AIConsentSlideState, ArrowKeysStepByQuartersWithoutTicks) {
    SlideRig rig;
    for (int i = 0; i < 3; ++i) rig.slide.stepRight();
    EXPECT_EQ(rig.p(), 0.75);
    EXPECT_EQ(rig.haptics.take(), std::vector<std::string>{});
    rig.slide.stepRight();
    EXPECT_EQ(rig.p(), 1.0);
    EXPECT_TRUE(rig.slide.complete());
    EXPECT_EQ(rig.slide.merge(), 1);
    EXPECT_EQ(rig.haptics.take(), std::vector<std::string>{"levelChange"});
    // At the end a step asks for 1.25, which the model keeps at 1.
    rig.slide.stepRight();
    EXPECT_EQ(rig.p(), 1.0);
    EXPECT_EQ(rig.haptics.take(), std::vector<std::string>{});
    rig.slide.stepLeft();
    EXPECT_EQ(rig.p(), 0.75);
    EXPECT_FALSE(rig.slide.complete());
    EXPECT_EQ(rig.slide.merge(), 0);
    // The allow press does nothing once split.
    rig.slide.pressAllow();
    EXPECT_TRUE(rig.progress.confirmed.empty());
}

TEST(AIConsentSlideState, AControlMadeAtFullSlideStartsMergedWithoutAHaptic) {
    AppModelTesting testing;
    RecordedHaptics haptics;
    ModelProgress progress(*testing);
    const std::string id = SlideRig::openRequest(*testing);
    aiAccessOf(*testing).updateAIConsentSlide(1);
    AIConsentSlideState slide(progress, haptics, id);
    EXPECT_TRUE(slide.complete());
    EXPECT_EQ(slide.merge(), 1);
    slide.progressChanged();
    EXPECT_TRUE(haptics.moments.empty());
    // A short slide after a short release: the warning goes when p reaches 1.
    aiAccessOf(*testing).updateAIConsentSlide(0);
    slide.progressChanged();
    EXPECT_EQ(slide.merge(), 0);
}

}  // namespace
}  // namespace OrvoUI::Sheets
