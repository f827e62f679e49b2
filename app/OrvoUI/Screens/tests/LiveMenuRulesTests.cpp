// The live toolbar menus on plain values: the sources' summary and toggle,
// and the translation menu's face over every engine state, on and off,
// busy, held and a running batch; the download detail and the segments.

#include "OrvoUI/Screens/Live/LiveMenuRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::CaptureSources;
using Model::SizeClass;
using Model::Track;
using Model::TranslationDisplayMode;
using Model::TranslationEngineState;
using Content = TranslationMenuContent;
using Mark = TranslationMark;

// Hands plain values to the menu rule functions and compares what they return with literal
// strings, flags and enum values, so no model, queue or QML takes part. Most tests walk a table of
// inputs and expected results. The largest table pairs the facts built by liveMenuFacts with a
// TranslationFaceCase row, and one loop checks the resulting face field by field. Other tests
// chain calls instead, feeding one result into the next or changing one fact at a time. The tests
// share no mutable state and may run in any order.
TEST(LiveSourceMenu, SummaryAndWidth) {
    struct Case {
        CaptureSources sources;
        SizeClass sizeClass;
        LiveSourceSummary expected;
    };
    // The width changes only the closing flag, true at l and xl and false at m and s. The two rows
    // with both sources differ in nothing else, so the text must not shorten when the window
    // narrows.
    const std::vector<Case> cases = {
        {CaptureSources::both(),
         SizeClass::l,
         {"Mic + System", "Audio sources: Mic + System", true}},
        {CaptureSources::microphoneOnly(),
         SizeClass::xl,
         {"Mic only", "Audio sources: Mic only", true}},
        {CaptureSources::systemAudioOnly(),
         SizeClass::m,
         {"System only", "Audio sources: System only", false}},
        {CaptureSources::both(),
         SizeClass::s,
         {"Mic + System", "Audio sources: Mic + System", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(liveSourceSummary(c.sources, c.sizeClass), c.expected) << c.expected.text;
}

// toggledSources returns the new set, or an empty optional when the toggle would switch off the
// last source. The caller can tell a refusal from a change without comparing sets.
TEST(LiveSourceMenu, ToggleNeverLeavesBothOff) {
    // From both: the microphone goes, then the system audio cannot.
    const auto systemOnly = toggledSources(CaptureSources::both(), Track::me);
    // Fatal, because the next lines dereference the optional, and that is undefined when it is
    // empty.
    ASSERT_TRUE(systemOnly.has_value());
    EXPECT_EQ(*systemOnly, CaptureSources::systemAudioOnly());
    // The result of the first toggle is the input here, so this is the second step of a real
    // sequence: both, then system only, then a refusal.
    EXPECT_FALSE(toggledSources(*systemOnly, Track::others).has_value());
    // From the microphone alone: it stays, the system audio comes back.
    EXPECT_FALSE(toggledSources(CaptureSources::microphoneOnly(), Track::me).has_value());
    // An optional compared with a plain value is unequal when empty, so this checks that a set
    // came back as well as which one.
    EXPECT_EQ(toggledSources(CaptureSources::microphoneOnly(), Track::others),
              CaptureSources::both());
    EXPECT_EQ(toggledSources(CaptureSources::both(), Track::others),
              CaptureSources::microphoneOnly());
    EXPECT_EQ(sourceRowValue(true), "On");
    EXPECT_EQ(sourceRowValue(false), "Off");
}

// One row of the face table: a name for the failure trace, the input facts, then the expected
// fields of the face. Rows are filled by position and several neighbours are strings, so a swapped
// pair still compiles; keep the order when adding a field.
struct TranslationFaceCase {
    const char* name;
    LiveTranslationFacts facts;
    std::string icon;
    // Not the same as being on: with a download needed the button is tinted while translation is
    // off.
    bool tinted;
    std::string text;
    Mark mark;
    // Empty in the rows whose mark is none, and filled wherever a mark is drawn.
    std::string markTooltip;
    std::string help;
    std::string value;
    Content content;
};

// Builds the facts for a row with the common case as defaults: idle, not held, no batch. The flags
// are positional, so a row that gives progress must spell out busy and held first, as in true,
// true, false, {12, 40}.
LiveTranslationFacts liveMenuFacts(TranslationEngineState engine, bool on, bool busy = false,
                                   bool held = false, Model::TranslationProgress progress = {}) {
    // Designated initialisers must keep the order in which the struct declares its members. The
    // fixed side by side mode is why the spoken values of the rows that are on say "Side by side",
    // and the fixed wide flag is why the button has text.
    return {.on = on,
            .engine = std::move(engine),
            .busy = busy,
            .held = held,
            .progress = progress,
            .displayMode = TranslationDisplayMode::sideBySide,
            .wide = true};
}

TEST(LiveTranslationMenu, FaceOverEngineStates) {
    // The fraction 0.2 appears in none of the expected strings: the face only says that a download
    // runs, and the figures belong to translationDownloadDetail.
    const auto downloading = TranslationEngineState::downloading({0.2, {}, {}});
    // Shared by the rows that are on and ready with no unfinished batch. Being busy turns the dot
    // into a spinner but leaves this help as it is.
    const std::string onReady = "Live translation is on · Translation ready";
    // The rows fix which fact wins. Needing a download or having failed shows the download row,
    // while unavailable keeps the full menu. Busy shows only when translation is on: the off row
    // that is busy has no mark. A batch of 12 of 40 takes over the help even when off, a finished
    // 40 of 40 does not, and held beats a running batch.
    const std::vector<TranslationFaceCase> cases = {
        {"off ready", liveMenuFacts(TranslationEngineState::ready(), false), "translate", false,
         "Translate", Mark::none, "", "Translation", "Off", Content::fullMenu},
        {"on ready", liveMenuFacts(TranslationEngineState::ready(), true), "translate", true,
         "Translating", Mark::dot, "Translation ready", onReady,
         "Live translation on, Side by side, Translation ready", Content::fullMenu},
        {"on ready busy", liveMenuFacts(TranslationEngineState::ready(), true, true), "translate",
         true, "Translating", Mark::spinner, "Translating", onReady,
         "Live translation on, Side by side, translating", Content::fullMenu},
        {"on not loaded", liveMenuFacts(TranslationEngineState::notLoaded(), true), "translate",
         true, "Translating", Mark::dot, "Translation loads when needed",
         "Live translation is on · Translation loads when needed",
         "Live translation on, Side by side, Translation loads when needed", Content::fullMenu},
        {"off not loaded busy", liveMenuFacts(TranslationEngineState::notLoaded(), false, true),
         "translate", false, "Translate", Mark::none, "", "Translation", "Off", Content::fullMenu},
        {"on loading", liveMenuFacts(TranslationEngineState::loading(), true), "translate", true,
         "Translating", Mark::spinner, "Loading translation model…",
         "Live translation is on · Loading translation model…",
         "Live translation on, Side by side, Loading translation model…", Content::fullMenu},
        {"off needs download", liveMenuFacts(TranslationEngineState::needsDownload(), false),
         "download", true, "Download translation", Mark::ring, "Translation model not downloaded",
         "Translation", "Translation download required", Content::downloadRow},
        {"on downloading", liveMenuFacts(downloading, true), "download", true, "Downloading",
         Mark::spinner, "Downloading translation model…",
         "Live translation is on · Downloading translation model…", "Downloading translation",
         Content::downloadingRow},
        {"on failed", liveMenuFacts(TranslationEngineState::failed("Disk full"), true), "download",
         true, "Download translation", Mark::warningDot, "Disk full",
         "Live translation is on · Disk full", "Translation download required",
         Content::downloadRow},
        {"on unavailable", liveMenuFacts(TranslationEngineState::unavailable("No model"), true),
         "translate", true, "Translating", Mark::warningDot, "No model",
         "Live translation is on · No model", "Live translation on, Side by side, No model",
         Content::fullMenu},
        {"off unavailable", liveMenuFacts(TranslationEngineState::unavailable("No model"), false),
         "translate", false, "Translate", Mark::none, "", "Translation", "Off", Content::fullMenu},
        {"12 of 40", liveMenuFacts(TranslationEngineState::ready(), true, true, false, {12, 40}),
         "translate", true, "Translating", Mark::spinner, "Translating",
         "Translating 12 of 40 lines", "Live translation on, Side by side, translating",
         Content::fullMenu},
        {"12 of 40 off",
         liveMenuFacts(TranslationEngineState::ready(), false, false, false, {12, 40}), "translate",
         false, "Translate", Mark::none, "", "Translating 12 of 40 lines", "Off",
         Content::fullMenu},
        {"held wins", liveMenuFacts(TranslationEngineState::ready(), true, false, true, {12, 40}),
         "translate", true, "Translating", Mark::dot, "Translation ready",
         "Lines are translated after the meeting, to fit the memory for models (Settings)",
         "Live translation on, Side by side, Translation ready", Content::fullMenu},
        {"40 of 40", liveMenuFacts(TranslationEngineState::ready(), true, false, false, {40, 40}),
         "translate", true, "Translating", Mark::dot, "Translation ready", onReady,
         "Live translation on, Side by side, Translation ready", Content::fullMenu},
    };
    for (const auto& c : cases) {
        const LiveTranslationFace face = liveTranslationFace(c.facts);
        // The expectations below don't stop the loop, so one run can report several rows; the
        // trace tells which row each failure belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(face.icon, c.icon);
        EXPECT_EQ(face.tinted, c.tinted);
        // Has no column of its own, since the fill follows the on flag in all engine states.
        EXPECT_EQ(face.filled, c.facts.on);
        EXPECT_EQ(face.text, c.text);
        EXPECT_EQ(face.mark, c.mark);
        EXPECT_EQ(face.markTooltip, c.markTooltip);
        EXPECT_EQ(face.help, c.help);
        EXPECT_EQ(face.accessibleValue, c.value);
        EXPECT_EQ(face.content, c.content);
    }
}

// Changes one set of facts step by step, so each expectation depends on the fields set before it.
TEST(LiveTranslationMenu, NarrowTextModeNamesAndToggleDetail) {
    auto facts = liveMenuFacts(TranslationEngineState::ready(), true);
    // Narrow drops the visible "Translating" but must not touch the accessible value, which is
    // then the only wording of the state on the button.
    facts.wide = false;
    facts.displayMode = TranslationDisplayMode::translationOnly;
    const auto face = liveTranslationFace(facts);
    EXPECT_EQ(face.text, "");
    EXPECT_EQ(face.accessibleValue, "Live translation on, Translation only, Translation ready");
    EXPECT_EQ(face.toggleDetail, "Translation ready");
    // The toggle's detail has its own short wording for held; the long sentence in the table above
    // is the button's help.
    facts.held = true;
    EXPECT_EQ(liveTranslationFace(facts).toggleDetail, "After the meeting, to fit memory");
    // Held is cleared first, so that the last check differs from the first one by the display mode
    // alone.
    facts.held = false;
    facts.displayMode = TranslationDisplayMode::inline_;
    EXPECT_EQ(liveTranslationFace(facts).accessibleValue,
              "Live translation on, Inline, Translation ready");
}

TEST(LiveTranslationMenu, DownloadDetail) {
    // Neither value can become a percentage: converting a non-finite double to an integer is
    // undefined, so the rule has to treat them as an unknown fraction.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Model::DownloadProgress progress;
        std::string expected;
    };
    // With both byte counts known, the sizes replace the percentage, in decimal units and without
    // a trailing zero: 3'000'000 gives "3 MB". Otherwise the fraction is used, and 0.125 is
    // exactly 12.5, which rounds up to 13%. Received bytes without a fraction or a total are not
    // enough and stay at "Preparing".
    const std::vector<Case> cases = {
        {{}, "Preparing · recording continues"},
        {{0.5, {}, {}}, "50% · recording continues"},
        {{0.125, {}, {}}, "13% · recording continues"},
        {{0.5, 1'500'000, 3'000'000}, "1.5 MB / 3 MB"},
        {{{}, 1'500'000, {}}, "Preparing · recording continues"},
        {{nan, {}, {}}, "Preparing · recording continues"},
        {{inf, {}, {}}, "Preparing · recording continues"},
    };
    for (const Case& c : cases) EXPECT_EQ(translationDownloadDetail(c.progress), c.expected);
}

TEST(LiveTranslationMenu, SegmentsRoundTrip) {
    // The position in this list is the segment's index, so off is segment 3. Both directions are
    // checked against it, which catches a mapping that is consistent with itself but in the wrong
    // order.
    const std::vector<TranslationDisplayMode> order = {
        TranslationDisplayMode::inline_, TranslationDisplayMode::sideBySide,
        TranslationDisplayMode::translationOnly, TranslationDisplayMode::off};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(displayModeSegment(order[static_cast<std::size_t>(i)]), i);
        EXPECT_EQ(displayModeAtSegment(i), order[static_cast<std::size_t>(i)]);
    }
    // The nearest indices outside 0 to 3 on either side give an empty optional rather than being
    // clamped to a mode.
    EXPECT_FALSE(displayModeAtSegment(-1).has_value());
    EXPECT_FALSE(displayModeAtSegment(4).has_value());
}

}  // namespace
}  // namespace OrvoUI::Screens
