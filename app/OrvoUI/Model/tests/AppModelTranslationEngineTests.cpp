// The translation engine as the model sees it: the gate and its toasts, the
// download, losing the engine, one text through it, and the memory plan
// beside a recording.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationUnavailable.h"
#include "TranslationRig.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using namespace OrvoUI::Model::TranslationTesting;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using EngineState = TranslationEngineState;
using Plan = ModelResidency::TranslationPlan;

TEST(AppModelTranslationEngine, TheGateSaysWhyPerStateAndAMissingModelStartsItsDownloadOnce) {
    // "after" is the engine state expected once the gate has been asked, and "downloads" how often
    // the shell's hook ran. The two differ from "unchanged" and 0 in one row alone, the missing
    // model.
    struct Case {
        const char* what;
        EngineState state;
        bool available;
        std::optional<std::string> toast;
        EngineState after;
        int downloads;
    };
    const std::string downloadingText = "The translation model is still downloading.";
    // An engine that is not loaded or still loading counts as available, so requests go through.
    // Unavailable and failed pass on their own message as the toast, while downloading has a fixed
    // text that ignores the progress.
    const Case cases[] = {
        {"not loaded", EngineState::notLoaded(), true, std::nullopt, EngineState::notLoaded(), 0},
        {"loading", EngineState::loading(), true, std::nullopt, EngineState::loading(), 0},
        {"ready", EngineState::ready(), true, std::nullopt, EngineState::ready(), 0},
        {"unavailable", EngineState::unavailable("Translation model not installed"), false,
         "Translation model not installed",
         EngineState::unavailable("Translation model not installed"), 0},
        {"failed", EngineState::failed("The model file is damaged"), false,
         "The model file is damaged", EngineState::failed("The model file is damaged"), 0},
        {"downloading", EngineState::downloading({0.5, 10, 20}), false, downloadingText,
         EngineState::downloading({0.5, 10, 20}), 0},
        {"needs download", EngineState::needsDownload(), false,
         "Downloading the translation model (1.7 GB). Translating starts when it is ready.",
         EngineState::downloading({}), 1},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        int downloads = 0;
        hooksOf(*rig).onDownloadTranslator = [&] { ++downloads; };
        Staging::set(translationOf(*rig).translationEngine, c.state);
        // Asking is not a plain query: a closed gate sets the toast, and a missing model also
        // moves to downloading and calls the hook. The checks below read those effects, so the
        // question must be put exactly once per case.
        EXPECT_EQ(translationOf(*rig).translatorAvailable(), c.available) << c.what;
        EXPECT_EQ(toastsOf(*rig).toast(), c.toast) << c.what;
        EXPECT_EQ(translationOf(*rig).translationEngine.get(), c.after) << c.what;
        EXPECT_EQ(downloads, c.downloads) << c.what;
    }

    AppModelTesting rig;
    int downloads = 0;
    hooksOf(*rig).onDownloadTranslator = [&] { ++downloads; };
    Staging::set(translationOf(*rig).translationEngine, EngineState::needsDownload());
    // The first ask moves the state to downloading. The second therefore meets a different state,
    // replaces the toast with the progress text and starts nothing, which leaves the count at 1.
    EXPECT_FALSE(translationOf(*rig).translatorAvailable());
    EXPECT_FALSE(translationOf(*rig).translatorAvailable());
    EXPECT_EQ(toastsOf(*rig).toast(), downloadingText);
    EXPECT_EQ(downloads, 1);
}

TEST(AppModelTranslationEngine, ADownloadStartsOnlyFromAMissingOrFailedModel) {
    struct Case {
        const char* what;
        EngineState state;
        bool starts;
    };
    // A failed model may be started again here, whereas the gate only reports the failure. From
    // the other states the command is ignored, so a running download keeps its progress of 0.1
    // instead of beginning anew.
    const Case cases[] = {
        {"needs download", EngineState::needsDownload(), true},
        {"failed", EngineState::failed("Download interrupted"), true},
        {"not loaded", EngineState::notLoaded(), false},
        {"loading", EngineState::loading(), false},
        {"ready", EngineState::ready(), false},
        {"downloading", EngineState::downloading({0.1, 1, 10}), false},
        {"unavailable", EngineState::unavailable("Translation model not installed"), false},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        int downloads = 0;
        hooksOf(*rig).onDownloadTranslator = [&] { ++downloads; };
        Staging::set(translationOf(*rig).translationEngine, c.state);
        translationOf(*rig).downloadTranslationModel();
        EXPECT_EQ(translationOf(*rig).translationEngine.get(),
                  c.starts ? EngineState::downloading({}) : c.state)
            << c.what;
        EXPECT_EQ(downloads, c.starts ? 1 : 0) << c.what;
        // Unlike the gate, the command itself says nothing, whether it starts a download or not.
        EXPECT_FALSE(toastsOf(*rig).toast()) << c.what;
    }
    // Without the shell's hook the state still moves, so a second start is refused.
    AppModelTesting rig;
    Staging::set(translationOf(*rig).translationEngine, EngineState::needsDownload());
    translationOf(*rig).downloadTranslationModel();
    EXPECT_EQ(translationOf(*rig).translationEngine.get(), EngineState::downloading({}));
}

TEST(AppModelTranslationEngine, LosingTheEngineFailsWaitingWorkAndSaysWhyOnlyWhenSomethingWaited) {
    const std::vector<TranscriptLine> lines = {
        translationLine("l1", "00:00:01", "Good morning everyone"),
        translationLine("l2", "00:00:03", "Let us begin"),
    };
    const TranscriptParagraph paragraph = standardGrouping(lines).front();
    for (const bool needsDownload : {false, true}) {
        const char* what = needsDownload ? "needs download" : "unavailable";
        // The engine can be lost in two ways, with separate end states and separate rules for the
        // toast. The same checks run for both.
        auto lose = [&](AppModelTesting& rig) {
            if (needsDownload) {
                translationOf(*rig).setTranslationNeedsDownload();
            } else {
                translationOf(*rig).setTranslationUnavailable("Translation model not installed");
            }
        };
        const EngineState lost = needsDownload
                                     ? EngineState::needsDownload()
                                     : EngineState::unavailable("Translation model not installed");
        {
            // Nothing is waiting in this block. The state still changes and the callable is
            // dropped, but no toast appears even when a reason was given.
            AppModelTesting rig;
            ScriptedTranslator engine;
            translationOf(*rig).setTranslateTexts(engine.engine());
            lose(rig);
            EXPECT_EQ(translationOf(*rig).translationEngine.get(), lost) << what;
            EXPECT_FALSE(translationOf(*rig).translateTexts()) << what;
            EXPECT_FALSE(toastsOf(*rig).toast()) << what;
        }
        AppModelTesting rig;
        ScriptedTranslator engine;
        Staging::set(translationOf(*rig).translationEngine, EngineState::ready());
        translationOf(*rig).setTranslateTexts(engine.engine());
        // Two kinds of work now wait: the lines in the coordinator's queue and the paragraph as a
        // request of its own. The lines carry no meeting id, which queueing allows.
        translationOf(*rig).translateLines(lines, std::nullopt,
                                           TranslationCoordinator::Priority::backlog);
        translationOf(*rig).requestTranslation(paragraph, false);
        ASSERT_EQ(translationOf(*rig).translatingParagraphs.get(), std::set<std::string>{"p.l1"})
            << what;
        // Attached after the work is queued, so the count below covers what losing the engine
        // causes.
        ChangeCounter<AppModel> changes(*rig);

        lose(rig);
        // The waiting work has failed by the time the call returns, with no executor run in
        // between. A paragraph left in the translating set would wait for an answer nobody will
        // use.
        EXPECT_EQ(translationOf(*rig).translatingParagraphs.get(), std::set<std::string>{}) << what;
        EXPECT_EQ(translationOf(*rig).failedParagraphs.get(), std::set<std::string>{"p.l1"})
            << what;
        EXPECT_TRUE(AppModelTesting::paragraphTranslationRequests(*rig).empty()) << what;
        for (const auto& line : lines) {
            EXPECT_EQ(translationsOf(*rig).entry(line.id)->state,
                      TranslationCoordinator::Entry::State::failed())
                << what;
        }
        EXPECT_FALSE(translationsOf(*rig).isBusy()) << what;
        // A missing model stays silent even though work was waiting; only the unavailable engine
        // gives its reason.
        EXPECT_EQ(toastsOf(*rig).toast(),
                  needsDownload ? std::nullopt
                                : std::optional<std::string>("Translation model not installed"))
            << what;
        // The failed paragraphs are published in a single change, so observers do not see the loss
        // twice.
        EXPECT_EQ(changes.of(AppModelTranslationTopic::failedParagraphs), 1u) << what;

        // The call that was out comes back to a paragraph nobody waits for.
        answerEngineCalls(rig);
        // Time enough for a reveal, had the late answer been accepted. The paragraph must stay
        // failed and without a text.
        rig.executor.advance(1.0);
        EXPECT_EQ(translationOf(*rig).translatedParagraphs.get(),
                  (std::map<std::string, std::string>{}))
            << what;
        EXPECT_EQ(translationOf(*rig).failedParagraphs.get(), std::set<std::string>{"p.l1"})
            << what;
        // Leaves open whether the held call still reaches the engine. What counts is that the loss
        // adds no further calls.
        EXPECT_TRUE(engine.calls.size() <= 1) << what;
    }
}

TEST(AppModelTranslationEngine, OneTextGoesThroughTheEngineOnAWorkerAndFailsTyped) {
    // A case with a result expects success and ignores "failure"; one without expects an exception
    // whose text equals "failure". "calls" tells a refusal before the engine from a failure inside
    // it.
    struct Case {
        const char* what;
        std::string source;
        bool attached;
        std::function<Results(const std::vector<Request>&)> script;
        std::optional<std::string> result;  // none: expect a failure
        std::string failure;                // the what() expected
        std::size_t calls;
    };
    // Taken from the exception itself, so the cases compare against whatever wording it uses.
    const std::string unavailable = TranslationUnavailable().what();
    // The target is "vi", so a Vietnamese source comes back unchanged and needs no engine, not
    // even an attached one. A missing result and an empty list both end as the unavailable error,
    // while an exception thrown by the engine keeps its own text, "engine crashed".
    const Case cases[] = {
        {"same language, no engine", "vi", false, {}, "Xin chào", "", 0},
        {"no engine", "en", false, {}, std::nullopt, unavailable, 0},
        {"translated", "en", true, {}, "T(Xin chào)", "", 1},
        {"no result for the item", "en", true, [](const auto&) { return Results{std::nullopt}; },
         std::nullopt, unavailable, 1},
        {"an empty list", "en", true, [](const auto&) { return Results{}; }, std::nullopt,
         unavailable, 1},
        {"the engine throws", "en", true,
         [](const auto&) -> Results { throw std::runtime_error("engine crashed"); }, std::nullopt,
         "engine crashed", 1},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        // The engine runs on a worker of its own, which runUntilDone waits for.
        rig.executor.setBackgroundMode(OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
        ScriptedTranslator engine;
        engine.script = c.script;
        if (c.attached) translationOf(*rig).setTranslateTexts(engine.engine());
        auto call = translationOf(*rig).translateOne("Xin chào", c.source);
        if (c.result) {
            EXPECT_EQ(rig.executor.runUntilDone(std::move(call)), *c.result) << c.what;
        } else {
            try {
                rig.executor.runUntilDone(std::move(call));
                // Reached when a case that should fail returns normally. It records the failure
                // without throwing, so the catch below does not swallow it.
                ADD_FAILURE() << c.what << ": no failure";
            } catch (const std::exception& error) {
                EXPECT_EQ(std::string(error.what()), c.failure) << c.what;
            }
        }
        // Must stop the test on a mismatch, because the next check reads the first call and would
        // run past the end of an empty list.
        ASSERT_EQ(engine.calls.size(), c.calls) << c.what;
        if (c.calls) {
            EXPECT_EQ(engine.calls[0], (std::vector<Request>{{"Xin chào", c.source, "vi"}}))
                << c.what;
        }
    }
}

TEST(AppModelTranslationEngine, TheMemoryPlanHoldsTranslationOnlyWhileARecordingNeedsTheMemory) {
    // The last three fields are separate outcomes: the plan the model publishes, whether the live
    // session handles speakers in the background, and whether the coordinator holds its queue. A
    // plan of afterRecording does not by itself mean held.
    struct Case {
        const char* what;
        ModelMemoryBudget budget;
        SpeechModelState speech;
        bool record;  // recording, else idle
        bool pause;
        bool autoTranslate;
        Plan plan;
        bool speakers;
        bool held;
    };
    const auto ready = SpeechModelState::ready();
    const auto notLoaded = SpeechModelState::notLoaded();
    // At 2 GB with speech ready, translation is planned for after the recording, yet nothing is
    // held while idle. Recording holds it, and pausing keeps the hold, since a paused recording is
    // not over. With nothing loaded and no recording, even 2 GB lets it run. For the speakers, 4
    // GB lies between the two sums noted below, so they give way only when automatic translation
    // is on; 6 GB exceeds both.
    const Case cases[] = {
        {"2 GB, models ready, idle", ModelMemoryBudget::gb2, ready, false, false, true,
         Plan::afterRecording, false, false},
        {"2 GB, recording", ModelMemoryBudget::gb2, notLoaded, true, false, true,
         Plan::afterRecording, false, true},
        {"2 GB, paused", ModelMemoryBudget::gb2, notLoaded, true, true, true, Plan::afterRecording,
         false, true},
        {"2 GB, nothing loaded, idle", ModelMemoryBudget::gb2, notLoaded, false, false, true,
         Plan::run, false, false},
        {"no limit, recording", ModelMemoryBudget::unlimited, ready, true, false, true, Plan::run,
         true, false},
        {"no limit, idle", ModelMemoryBudget::unlimited, notLoaded, false, false, false, Plan::run,
         true, false},
        // 3400 MiB fit the speakers beside speech, 4400 MiB with translation.
        {"4 GB, translating while recording", ModelMemoryBudget::gb4, ready, true, false, true,
         Plan::run, false, false},
        {"4 GB, automatic translation off", ModelMemoryBudget::gb4, ready, true, false, false,
         Plan::run, true, false},
        {"6 GB, recording", ModelMemoryBudget::gb6, ready, true, false, true, Plan::run, true,
         false},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        rig.live->setSpeechModels(c.speech);
        // The recording is started before it is paused, and both come before the residency is
        // staged, so the plan is worked out for the session as the case describes it.
        if (c.record) rig.live->start();
        if (c.pause) rig.live->pause();
        Staging::set(translationOf(*rig).autoTranslateTranscript, c.autoTranslate);
        ContractKit::AppModelTesting::stageModelResidency(*rig,
                                                          ModelResidency{c.budget, 16ULL << 30});
        // Applies the plan once more on top of the staging. The result must be the same, as the
        // plan depends on the current state and not on how often it is applied.
        translationOf(*rig).applyResidency();
        EXPECT_EQ(translationOf(*rig).translationPlan.get(), c.plan) << c.what;
        EXPECT_EQ(rig.live->speakersInBackground(), c.speakers) << c.what;
        EXPECT_EQ(translationsOf(*rig).held(), c.held) << c.what;
    }
}

TEST(AppModelTranslationEngine,
     ResidencyWritesTheSessionAndCoordinatorOnlyOnChangeAndNamesThePlan) {
    AppModelTesting rig;
    std::vector<ModelResidency> told;
    hooksOf(*rig).onResidencyChange = [&](const ModelResidency& residency) {
        told.push_back(residency);
    };
    // Speech ready, recording under way and automatic translation on: together with a 2 GB budget
    // this is the combination that must hold translation.
    rig.live->setSpeechModels(SpeechModelState::ready());
    rig.live->start();
    Staging::set(translationOf(*rig).autoTranslateTranscript, true);
    // Drops the calls made while setting up, so the list shows only what the residency changes
    // write to the session.
    rig.live->captureCalls.clear();
    ChangeCounter<TranslationCoordinator> coordinator(translationsOf(*rig));

    // Staging is enough to tell the hook, choose the plan and set the hold; applyResidency is not
    // called here.
    ContractKit::AppModelTesting::stageModelResidency(
        *rig, ModelResidency{ModelMemoryBudget::gb2, 16ULL << 30});
    EXPECT_EQ(told, (std::vector<ModelResidency>{{ModelMemoryBudget::gb2, 16ULL << 30}}));
    EXPECT_EQ(translationOf(*rig).translationPlan.get(), Plan::afterRecording);
    EXPECT_EQ(translationOf(*rig).translationPlanLabel(), "After the meeting, to fit 2 GB");
    EXPECT_TRUE(translationsOf(*rig).held());
    EXPECT_EQ(coordinator.of(TranslationCoordinator::Topic::held), 1u);

    // The same value again re-plans nothing and tells nobody.
    ContractKit::AppModelTesting::stageModelResidency(
        *rig, ModelResidency{ModelMemoryBudget::gb2, 16ULL << 30});
    translationOf(*rig).applyResidency();
    EXPECT_EQ(told.size(), 1u);
    // Still empty after two stagings and a direct call. At 2 GB the speakers stay out of the
    // background, which is how the session already was, so there was nothing to write.
    EXPECT_TRUE(rig.live->captureCalls.empty());
    EXPECT_EQ(coordinator.of(TranslationCoordinator::Topic::held), 1u);

    // Lifting the limit reverses both outcomes: the hold ends, and the speakers move to the
    // background with a single write.
    ContractKit::AppModelTesting::stageModelResidency(
        *rig, ModelResidency{ModelMemoryBudget::unlimited, 16ULL << 30});
    EXPECT_EQ(translationOf(*rig).translationPlanLabel(), "While recording");
    EXPECT_FALSE(translationsOf(*rig).held());
    EXPECT_EQ(rig.live->captureCalls, (std::vector<std::string>{"setSpeakersInBackground(1)"}));
    rig.live->stop();
    // Stopping the recording does not change the outcome without a limit. The speakers stay in the
    // background, so applying again adds no second call.
    translationOf(*rig).applyResidency();
    EXPECT_EQ(rig.live->captureCalls.size(), 1u);
}

TEST(AppModelTranslationEngine, TurningAutomaticTranslationOnStartsANeededDownloadAndWarmsUp) {
    struct Case {
        const char* what;
        EngineState state;
        int downloads;
    };
    // Of these states only the missing model starts a download. A failed one is left alone,
    // although the explicit download command would start it again, so switching the setting does
    // not repeat a failed download.
    const Case cases[] = {
        {"needs download", EngineState::needsDownload(), 1},
        {"downloading", EngineState::downloading({}), 0},
        {"failed", EngineState::failed("Download interrupted"), 0},
        {"unavailable", EngineState::unavailable("Translation model not installed"), 0},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        int downloads = 0;
        int warmUps = 0;
        int saved = 0;
        hooksOf(*rig).onDownloadTranslator = [&] { ++downloads; };
        // The warm-up is called whatever the engine's state, even where no engine can be used yet;
        // the expected count is the same for the four cases.
        translationsOf(*rig).setWarmUp([&] { ++warmUps; });
        hooksOf(*rig).onTranslationPreferencesChange = [&] { ++saved; };
        Staging::set(translationOf(*rig).translationEngine, c.state);
        Staging::set(translationOf(*rig).autoTranslateTranscript, true);
        // Setting the same value again must not count as turning it on. A second download, warm-up
        // or save would show in the counts below.
        Staging::set(translationOf(*rig).autoTranslateTranscript, true);
        EXPECT_EQ(downloads, c.downloads) << c.what;
        EXPECT_EQ(warmUps, 1) << c.what;
        EXPECT_EQ(saved, 1) << c.what;
        // Turning it off is a change worth saving, so that count rises to 2, but there is nothing
        // to warm up and that one stays at 1.
        Staging::set(translationOf(*rig).autoTranslateTranscript, false);
        EXPECT_EQ(warmUps, 1) << c.what;
        EXPECT_EQ(saved, 2) << c.what;
    }
}
