/*
 * Tables of inputs and expected values for the states that decide whether a recording can start
 * and what the interface says about its models. Speech model state feeds both the start decision
 * and the summary line, while translation and model setup have state types of their own with
 * labels, tones or flags. The tests build states through named constructors and compare by value,
 * so they also fix what equality means for each type. No state is shared apart from one constant
 * text.
 */
#include "OrvoUI/Model/ModelSetup.h"
#include "OrvoUI/Model/SpeechReadinessSummary.h"
#include "OrvoUI/Model/StartAvailability.h"
#include "OrvoUI/Model/TranslationEngineState.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

namespace {

// Serves both as the reason for a delayed start and as the summary text while models load, so the
// two must stay identical to the last character.
const std::string loading = "Loading speech models\u2026";

// Sample mode starts at once whatever the speech state is. Otherwise only notLoaded and preparing
// wait; ready and unavailable both start now, the latter even when its message is empty.
TEST(StartAvailability, EvaluateTable) {
    struct Case {
        SpeechModelState speech;
        bool sample;
        StartAvailability expected;
    };
    const Case cases[] = {
        {SpeechModelState::unavailable("No space"), true, StartAvailability::now()},
        {SpeechModelState::notLoaded(), true, StartAvailability::now()},
        {SpeechModelState::preparing(), true, StartAvailability::now()},
        // Without its models a recording keeps its audio alone.
        {SpeechModelState::unavailable("No space left for the models."), false,
         StartAvailability::now()},
        {SpeechModelState::unavailable(""), false, StartAvailability::now()},
        {SpeechModelState::notLoaded(), false, StartAvailability::whenReady(loading)},
        {SpeechModelState::preparing(), false, StartAvailability::whenReady(loading)},
        {SpeechModelState::ready(), false, StartAvailability::now()},
    };
    for (const auto& c : cases) {
        const auto got = StartAvailability::evaluate(c.speech, c.sample);
        EXPECT_EQ(got, c.expected) << c.speech.message << " sample " << c.sample;
        // Waiting has exactly one reason, whatever the state.
        if (got.kind == StartAvailability::Kind::whenReady) {
            EXPECT_EQ(got.reason, loading);
        }
    }
    // Equality covers the kind and the reason: the same kind with other text differs, and so does
    // the same text under another kind.
    EXPECT_NE(StartAvailability::blocked("a"), StartAvailability::blocked("b"));
    EXPECT_NE(StartAvailability::blocked("a"), StartAvailability::whenReady("a"));
}

// Both the trigger and the reason take part in equality, so a start asked for by the calendar is
// not mistaken for one from the shortcut.
TEST(StartAvailability, PendingStartKeepsTheTrigger) {
    const PendingStart a{RecordingTrigger::calendar, loading};
    EXPECT_EQ(a, (PendingStart{RecordingTrigger::calendar, loading}));
    EXPECT_NE(a, (PendingStart{RecordingTrigger::shortcut, loading}));
    EXPECT_NE(a, (PendingStart{RecordingTrigger::calendar, "other"}));
}

// The rows fix which condition wins when several hold. What is known about the disk outranks the
// loaded state: with no disk status the text is "checking" even for ready models, and with missing
// parts it is "missing" even though the state carries its own message "x" and a start is pending.
// Past those checks, an unavailable state shows its own message, also during a recording.
TEST(SpeechReadinessSummary, FirstMatchWins) {
    using Tone = SpeechReadinessSummary::Tone;
    const SpeechModelStatus complete{"Speech model", {}, 10, {}};
    const SpeechModelStatus missing{"Speech model", {"Recognizer"}, 10, {}};
    // The second member lists required parts and the last one optional parts. A missing optional
    // part does not block anything: this status still reaches "ready" and "load at start", where
    // the one above ends in "missing".
    const SpeechModelStatus optionalOnly{"Speech model", {}, 10, {"Denoiser"}};
    struct Case {
        std::optional<SpeechModelStatus> onDisk;
        SpeechModelState loaded;
        bool pending;
        bool recording;
        std::string text;
        Tone tone;
    };
    const Case cases[] = {
        {complete, SpeechModelState::ready(), false, true, "Speech models \u00B7 in use",
         Tone::ready},
        // A recording without its models keeps audio only: it uses none.
        {std::nullopt, SpeechModelState::notLoaded(), false, true,
         "Speech models \u00B7 checking\u2026", Tone::idle},
        {missing, SpeechModelState::unavailable("x"), true, true, "Speech models \u00B7 missing",
         Tone::problem},
        {complete, SpeechModelState::unavailable("The speech engine could not be loaded."), false,
         true, "The speech engine could not be loaded.", Tone::problem},
        {std::nullopt, SpeechModelState::ready(), false, false,
         "Speech models \u00B7 checking\u2026", Tone::idle},
        {missing, SpeechModelState::ready(), false, false, "Speech models \u00B7 missing",
         Tone::problem},
        {optionalOnly, SpeechModelState::ready(), false, false, "Speech models \u00B7 ready",
         Tone::ready},
        {optionalOnly, SpeechModelState::notLoaded(), false, false,
         "Speech models \u00B7 load at start", Tone::idle},
        {complete, SpeechModelState::preparing(), true, false,
         "Loading models \u00B7 starting soon", Tone::working},
        {complete, SpeechModelState::preparing(), false, false, loading, Tone::working},
        {complete, SpeechModelState::unavailable("Models are damaged."), false, false,
         "Models are damaged.", Tone::problem},
    };
    // A pending start changes the text only in the preparing rows: the same complete, preparing
    // input reads "starting soon" with it and the plain loading text without it.
    for (const auto& c : cases) {
        EXPECT_EQ(SpeechReadinessSummary::make(c.onDisk, c.loaded, c.pending, c.recording),
                  (SpeechReadinessSummary{c.text, c.tone}))
            << c.text;
    }
    // The summary and the badge have separate tone enums. All four values are mapped here one by
    // one, so a new tone needs its own line.
    EXPECT_EQ(badge(Tone::ready), ReadinessBadge::Tone::ready);
    EXPECT_EQ(badge(Tone::working), ReadinessBadge::Tone::working);
    EXPECT_EQ(badge(Tone::idle), ReadinessBadge::Tone::idle);
    EXPECT_EQ(badge(Tone::problem), ReadinessBadge::Tone::problem);
}

// The unavailable and failed states show their message as the whole label, with no prefix, and
// both take the problem tone. Progress stays out of the label: a download at 0.5 reads the same as
// one with no figures at all. A model that is not downloaded counts as idle, not as a problem.
TEST(TranslationEngineState, LabelsAndTones) {
    using Badge = ReadinessBadge::Tone;
    struct Case {
        TranslationEngineState state;
        std::string label;
        Badge tone;
    };
    const Case cases[] = {
        {TranslationEngineState::notLoaded(), "Translation loads when needed", Badge::idle},
        {TranslationEngineState::loading(), "Loading translation model\u2026", Badge::working},
        {TranslationEngineState::ready(), "Translation ready", Badge::ready},
        {TranslationEngineState::needsDownload(), "Translation model not downloaded", Badge::idle},
        {TranslationEngineState::downloading({}), "Downloading translation model\u2026",
         Badge::working},
        {TranslationEngineState::downloading({0.5, 10, 20}), "Downloading translation model\u2026",
         Badge::working},
        {TranslationEngineState::unavailable("Not enough memory."), "Not enough memory.",
         Badge::problem},
        {TranslationEngineState::failed("Download failed."), "Download failed.", Badge::problem},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.state.label(), c.label);
        EXPECT_EQ(c.state.badgeTone(), c.tone) << c.label;
    }
    // Payloads take part in equality; two absent optionals are equal.
    EXPECT_EQ(TranslationEngineState::downloading({}), TranslationEngineState::downloading({}));
    // A known fraction of zero is not the same as an unknown one, so a display can tell a download
    // that has not moved from one that has no figures yet.
    EXPECT_NE(TranslationEngineState::downloading({}),
              TranslationEngineState::downloading({0.0, std::nullopt, std::nullopt}));
    // The kind is compared as well as the text; the same message "a" does not make these two
    // equal.
    EXPECT_NE(TranslationEngineState::failed("a"), TranslationEngineState::unavailable("a"));
}

// Both flags follow from the kind and not from the payload. A failure with an empty message is
// still failed, and a download at 5 of 5 is still running because finishing comes after it. Idle
// is the one state here with neither flag set.
TEST(ModelSetup, Flags) {
    struct Case {
        ModelSetup setup;
        bool running;
        bool failed;
    };
    const Case cases[] = {
        {ModelSetup::idle(), false, false},
        {ModelSetup::starting(), true, false},
        {ModelSetup::downloading({}), true, false},
        {ModelSetup::downloading({1.0, 5, 5}), true, false},
        {ModelSetup::finishing(), true, false},
        {ModelSetup::failed(""), false, true},
        {ModelSetup::failed("Disk full"), false, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The row index is the failure message because the states have no label to print here.
        EXPECT_EQ(cases[i].setup.isRunning(), cases[i].running) << i;
        EXPECT_EQ(cases[i].setup.isFailed(), cases[i].failed) << i;
    }
    // The fraction is 0.25 on both sides; the last figure, 4 against 5, is enough to make them
    // differ.
    EXPECT_NE(ModelSetup::downloading({0.25, 1, 4}), ModelSetup::downloading({0.25, 1, 5}));
}

}  // namespace
