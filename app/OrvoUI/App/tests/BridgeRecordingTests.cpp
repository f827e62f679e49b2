// The recording area as QML drives it: a start that waits for the speech
// models, the finish and its template, and the signals each step gives.

#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::AppModelRecording;
using Model::SpeechModelState;
using Model::ContractKit::AppModelTesting;
using Signals = std::map<std::string, int>;
using Trigger = AppEnums::RecordingTrigger;

TEST(BridgeRecording, AStartWaitsForTheModelsThenBeginsWithItsTrigger) {
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    AreaSignals spies(bridge);
    RecordingArea& recording = *bridge.recording();
    // A new test model is still loading its speech models, so a start is accepted and kept waiting
    // rather than refused.
    EXPECT_EQ(recording.startAvailability(), AppEnums::StartAvailability::WhenReady);
    EXPECT_EQ(recording.startAvailabilityReason(), "Loading speech models\u2026");
    EXPECT_FALSE(recording.isSampleData());

    recording.startRecording(Trigger::Overlay);
    EXPECT_TRUE(recording.isStartPending());
    EXPECT_EQ(recording.pendingStartReason(), "Loading speech models\u2026");
    // The sidebar's readiness line reads the waiting start and the models too.
    EXPECT_EQ(spies.take(),
              Signals({{"recording.pendingStartChanged", 1}, {"statusCard.readinessChanged", 1}}));
    recording.toggleRecording(Trigger::Manual);  // a second press: nothing
    EXPECT_EQ(spies.take(), Signals{});

    testing.live->setSpeechModels(SpeechModelState::ready());
    EXPECT_EQ(spies.take(), Signals({{"recording.startAvailabilityChanged", 1},
                                     {"statusCard.readinessChanged", 1}}));
    // Ready models alone do not begin the recording. The waiting start is carried on by the
    // executor, so its queue has to run before the recording is active.
    testing.executor.runQueued();
    EXPECT_FALSE(recording.isStartPending());
    EXPECT_TRUE(recording.isRecordingActive());
    // Beginning touches many properties, so this step is checked by name instead of against the
    // whole map, and further signals are allowed.
    const Signals begun = spies.take();
    for (const char* signal :
         {"recording.pendingStartChanged", "recording.isRecordingActiveChanged",
          "recording.recordingFolderChoiceChanged", "navigation.screenChanged"}) {
        // count() on a map tells only whether the name is present. A signal fired twice would pass
        // here too.
        EXPECT_EQ(begun.count(signal), 1u) << signal;
    }
    EXPECT_EQ(navigationOf(*testing).screen.get().kind, Model::Screen::Kind::live);
    // The single event names overlay, the trigger of the first press, so the later press with
    // Manual did not replace it. The size is asserted first because front() needs an element.
    const auto events = testing.analytics->texts();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events.front().find("trigger=overlay"), std::string::npos) << events.front();
}

TEST(BridgeRecording, MissingModelsStartAnAudioRecordingAndACancelEndsTheWait) {
    {
        // The block gives this case a model and a bridge of its own, gone before the second half
        // begins.
        AppModelTesting missing;
        AppBridge bridge(missing.model);
        RecordingArea& recording = *bridge.recording();
        // Unavailable models differ from models still loading: there is nothing to wait for, so
        // the start goes ahead at once, with no reason given and no toast.
        missing.live->setSpeechModels(SpeechModelState::unavailable("The models are missing."));
        EXPECT_EQ(recording.startAvailability(), AppEnums::StartAvailability::Now);
        recording.startRecording(Trigger::Shortcut);
        EXPECT_EQ(recording.startBlockedReason(), "");
        EXPECT_EQ(toastsOf(*missing).toast(), std::nullopt);
        // The session received "start" and nothing else, so no loading of models was asked for on
        // the way.
        EXPECT_EQ(missing.live->commandCalls, std::vector<std::string>{"start"});
    }
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    RecordingArea& recording = *bridge.recording();
    // Models being prepared put the start back into waiting, which gives the cancel below
    // something to end.
    testing.live->setSpeechModels(SpeechModelState::preparing());
    recording.startRecording(Trigger::Shortcut);
    EXPECT_EQ(recording.startBlockedReason(), "");
    EXPECT_TRUE(recording.isStartPending());
    recording.cancelPendingStart();
    EXPECT_FALSE(recording.isStartPending());
    // The models become ready after the cancel, the very event that would let a surviving wait
    // begin. Two poll intervals then give a leftover poll time to fire.
    testing.live->setSpeechModels(SpeechModelState::ready());
    testing.executor.advance(AppModelRecording::pendingStartPollSeconds * 2);
    EXPECT_FALSE(recording.isRecordingActive());

    // Once the model is gone: the defaults, and calls that do nothing.
    testing.live->setSpeechModels(SpeechModelState::unavailable("gone"));
    testing.release();
    EXPECT_EQ(recording.startAvailability(), AppEnums::StartAvailability::Now);
    EXPECT_EQ(recording.startBlockedReason(), "");
    recording.startRecording(Trigger::Manual);
    recording.finishMeeting(true);
    // The fake session can still be read after the release. Its list has no "start", so neither
    // the cancelled wait nor the calls made without a model got through.
    EXPECT_EQ(testing.live->commandCalls, std::vector<std::string>{"loadSpeechModels"});
}

TEST(BridgeRecording, AFinishAppliesTheChosenTemplateAndOpensTheMeeting) {
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    AreaSignals spies(bridge);
    RecordingArea& recording = *bridge.recording();
    // The stored meeting carries General while the title set below leads to Standup, so the
    // suggestion cannot be confused with the template the meeting already has.
    testing.store->templateList = {Model::SummaryTemplate{.name = "General"},
                                   Model::SummaryTemplate{.name = "Standup"}};
    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.template_ = "General";
    testing.store->addMeeting(meeting, {});
    testing.live->setSpeechModels(SpeechModelState::ready());
    recording.startRecording(Trigger::Manual);
    testing.live->setRecordedMeetingID("m1");
    testing.live->setTitle("Daily standup");
    EXPECT_EQ(recording.suggestedEndTemplate(), "Standup");
    spies.take();
    recording.setEndOfMeetingTemplate("General");
    // The repeated choice is equal to the first, so the counts below stay at one for the choice
    // and one for the chosen template that is derived from it.
    recording.setEndOfMeetingTemplate("General");
    EXPECT_EQ(recording.chosenEndTemplate(), "General");
    EXPECT_EQ(spies.take(), Signals({{"recording.endOfMeetingTemplateChanged", 1},
                                     {"recording.chosenEndTemplateChanged", 1}}));
    // An empty name clears the choice, and chosenEndTemplate falls back to the suggestion. This is
    // why Standup, not General, is applied at the end.
    recording.setEndOfMeetingTemplate("");
    EXPECT_EQ(recording.chosenEndTemplate(), "Standup");

    // Holding the finish keeps the recording in its finishing state long enough to be read. The
    // clock is set before the stop because finishingSince takes its value at that moment.
    testing.live->holdFinish = true;
    testing.wallTime = 1'700'000'500;
    recording.stopRecording();
    EXPECT_TRUE(recording.isFinishing());
    EXPECT_EQ(recording.finishingSince(), 1'700'000'500.0);
    recording.finishMeeting(true);  // finishing already
    // One held finish shows that the second request did not start another.
    EXPECT_EQ(testing.live->heldFinishes(), 1u);
    // Letting the finish go is not enough by itself, as the steps after it run from the executor's
    // queue.
    testing.live->releaseFinish();
    testing.executor.runQueued();
    EXPECT_FALSE(recording.isFinishing());
    // Zero stands for no finish in progress, so a reader must not treat it as a time.
    EXPECT_EQ(recording.finishingSince(), 0.0);
    EXPECT_FALSE(recording.isRecordingActive());
    // The template reaches the store in one call with the meeting's id, and the screen then opens
    // on that meeting's summary.
    EXPECT_EQ(testing.store->templateCalls, std::vector<std::string>{"setTemplate(m1, Standup)"});
    EXPECT_EQ(navigationOf(*testing).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::summary));
}

}  // namespace
}  // namespace OrvoUI::App
