/*
 * Checks how launch options are read from a map of environment variables, mostly with tables that
 * pair a raw text with the field value it must give. Each row builds fresh options, so no parsed
 * state passes between rows. Settings that count only in UI tests are read twice, once through
 * uiTest, which adds ORVO_UITEST=1, and once directly, where the field must keep its default. The
 * real process environment matters only for HOME, the working and temporary folders, and the final
 * probe variable.
 */
#include "Orvo/LaunchOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace Orvo {
namespace {

using OrvoUI::Model::DetailTab;
using OrvoUI::Model::Screen;
using OrvoUI::Model::SpeechModelState;
using OrvoUI::Model::SummaryViewMode;
using Env = std::map<std::string, std::string>;
using namespace std::chrono_literals;

// Takes the map by value, so the flag goes into a copy. Callers reuse their own map afterwards to
// check the same variables outside a UI test.
LaunchOptions uiTest(Env env) {
    env["ORVO_UITEST"] = "1";
    return LaunchOptions(env);
}

// Case is ignored but spaces are not trimmed: "Yes" is on, while "yes " and " 1" are off. Other
// words and numbers, such as "on" and "2", count as off rather than as errors.
TEST(LaunchOptions, FlagsAreOneTrueOrYesInAnyCase) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"TRUE", true}, {"Yes", true}, {"1", true},   {"true", true},  {"on", false},
        {"2", false},   {"", false},   {" 1", false}, {"yes ", false},
    };
    for (const auto& [text, on] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LaunchOptions(Env{{"ORVO_UITEST", text}}).uiTesting, on);
        EXPECT_EQ(LaunchOptions(Env{{"ORVO_REAL_E2E", text}}).realE2E, on);
        EXPECT_EQ(LaunchOptions(Env{{"ORVO_SAMPLE", text}}).forceSample, on);
    }
    const LaunchOptions none{Env{}};
    EXPECT_FALSE(none.uiTesting || none.realE2E || none.forceSample);
}

// Only a UI test draws still frames, so only one can ask for the shipped
// animations back.
TEST(LaunchOptions, AnimationsAsShippedAreAUITestsChoice) {
    EXPECT_TRUE(uiTest({{"ORVO_UITEST_MOTION", "1"}}).animates);
    EXPECT_FALSE(uiTest({}).animates);
    // The field stays false here even though the variable is set, so false alone does not mean
    // that frames are still.
    EXPECT_FALSE(LaunchOptions(Env{{"ORVO_UITEST_MOTION", "1"}}).animates);
}

// The text is split at x or X, pieces that are not numbers are dropped, and exactly two numbers
// must remain. "1400xabcx900" therefore gives 1400 by 900, while "1400pxx900" keeps only 900 and
// gives nothing. Both ends of the range count: 420x480 and 16384x16384 pass, but a width of 400 or
// 16385 or a height of 470 rejects the whole size instead of being clamped.
TEST(LaunchOptions, WindowSizeNeedsTwoNumbersBetweenTheMinimumAndTheLargest) {
    const std::vector<std::pair<std::string, std::optional<LaunchOptions::Size>>> cases{
        {"1400x900", LaunchOptions::Size{1400, 900}},
        {"1400X900", LaunchOptions::Size{1400, 900}},
        {"420x480", LaunchOptions::Size{420, 480}},
        {"1400.5xx900", LaunchOptions::Size{1400.5, 900}},
        {"1400xabcx900", LaunchOptions::Size{1400, 900}},
        {"400x900", std::nullopt},
        {"1400x470", std::nullopt},
        {"1400", std::nullopt},
        {"1400x900x2", std::nullopt},
        {" 1400x900", std::nullopt},
        {"1400pxx900", std::nullopt},
        {"16384x16384", LaunchOptions::Size{16384, 16384}},
        {"16385x900", std::nullopt},
        {"1400x99999", std::nullopt},
        {"infxinf", std::nullopt},
        {"nanx900", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        SCOPED_TRACE(text);
        // Honoured outside UI tests as well.
        EXPECT_EQ(LaunchOptions(Env{{"ORVO_WINDOW_SIZE", text}}).windowSize, size);
    }
}

// A bad half discards the whole point: "-5,10" gives 24,24 and not 24,10. Spaces around a number
// are allowed here, unlike in the window size, and empty pieces are skipped, so ",,30,,40," reads
// as 30,40.
TEST(LaunchOptions, WindowOriginIsSetOnlyInUITestsAndFallsBackTo24) {
    const std::vector<std::pair<std::optional<std::string>, LaunchOptions::Point>> cases{
        {std::nullopt, {24, 24}},  {"-5,10", {24, 24}},   {"10", {24, 24}},
        {"100 , 200", {100, 200}}, {"0,0", {0, 0}},       {",,30,,40,", {30, 40}},
        {"1,2,3", {24, 24}},       {"10px,20", {24, 24}}, {"", {24, 24}},
    };
    for (const auto& [text, point] : cases) {
        SCOPED_TRACE(text.value_or("(absent)"));
        Env env;
        // An absent variable is left out of the map, which makes it a different case from the row
        // with an empty text.
        if (text) env["ORVO_WINDOW_ORIGIN"] = *text;
        EXPECT_EQ(uiTest(env).windowOrigin, point);
        EXPECT_EQ(LaunchOptions(env).windowOrigin, std::nullopt);
    }
}

// The two halves are limited differently. A count above 5000 is cut to 5000, but an interval below
// 20 rejects the setting, so "10x5" gives nothing rather than 20x5. Both must be plain whole
// numbers: a fraction, a space or an interval as large as 99999999999 is refused.
TEST(LaunchOptions, StreamLinesNeedAnIntervalOf20AndAtLeastOneLine) {
    const std::vector<std::pair<std::string, std::optional<LaunchOptions::StreamLines>>> cases{
        {"100x10000", LaunchOptions::StreamLines{100, 5000}},
        {"20X1", LaunchOptions::StreamLines{20, 1}},
        {"10x5", std::nullopt},
        {"100x0", std::nullopt},
        {"100.5x3", std::nullopt},
        {"100x 3", std::nullopt},
        {"100", std::nullopt},
        {"99999999999x3", std::nullopt},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(uiTest({{"ORVO_UITEST_STREAM_LINES", text}}).streamLines, lines);
        EXPECT_EQ(LaunchOptions(Env{{"ORVO_UITEST_STREAM_LINES", text}}).streamLines, std::nullopt);
    }
}

// The text is split at colons and empty pieces are dropped, so "detail::M42::info" equals
// "detail:M42:info". Screen names ignore case, but ids keep theirs. A missing tab, or
// "Transcript", gives the summary tab. People without an id means "me", whereas detail without an
// id names no screen at all.
TEST(LaunchOptions, StartScreenNamesAScreenByItsFirstPiece) {
    const std::vector<std::pair<std::string, std::optional<Screen>>> cases{
        {"Detail:m42:Transcript", Screen::detail("m42", DetailTab::summary)},
        {"detail:m42:chat", Screen::detail("m42", DetailTab::chat)},
        {"detail::M42::info", Screen::detail("M42", DetailTab::info)},
        {"detail:m42", Screen::detail("m42", DetailTab::summary)},
        {"detail", std::nullopt},
        {"PEOPLE", Screen::people("me")},
        {"people:P7", Screen::people("P7")},
        {"Home", Screen{Screen::Kind::home}},
        {"onboarding", Screen{Screen::Kind::onboarding}},
        {"meetings", Screen{Screen::Kind::meetings}},
        {"search", Screen{Screen::Kind::search}},
        {"ask", Screen{Screen::Kind::ask}},
        {"actions", Screen{Screen::Kind::actions}},
        {"templates", Screen{Screen::Kind::templates}},
        {"glossary", Screen{Screen::Kind::glossary}},
        {"live", std::nullopt},
        {"settings", std::nullopt},
        {"templateEditor", std::nullopt},
        {":::", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, screen] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LaunchOptions::screen(text), screen);
        // Read without the UI test flag, so a start screen is honoured in ordinary launches too.
        EXPECT_EQ(LaunchOptions(Env{{"ORVO_START_SCREEN", text}}).startScreen, screen);
    }
}

// The same map is read with and without the UI test flag, so a difference between the two halves
// can come only from that flag.
TEST(LaunchOptions, UITestOnlyFieldsKeepTheirDefaultsOutsideUITests) {
    const Env env{{"ORVO_SUMMARY_VIEW", "document"},
                  {"ORVO_ACCOUNT", "SignedIn"},
                  {"ORVO_UITEST_REQUIRE_ACCOUNT", "yes"},
                  {"ORVO_UPDATE_AVAILABLE", "2.1"},
                  {"ORVO_UITEST_SPEECH_STATE", "notloaded"}};
    const LaunchOptions outside(env);
    EXPECT_EQ(outside.summaryView, std::nullopt);
    EXPECT_FALSE(outside.signedIn);
    EXPECT_FALSE(outside.requireAccount);
    EXPECT_EQ(outside.updateVersion, std::nullopt);
    EXPECT_EQ(outside.simulatedSpeech, std::nullopt);

    const LaunchOptions inside = uiTest(env);
    EXPECT_EQ(inside.summaryView, SummaryViewMode::document);
    EXPECT_TRUE(inside.signedIn);
    EXPECT_TRUE(inside.requireAccount);
    EXPECT_EQ(inside.updateVersion, "2.1");

    // The view name must match in case as well: "Overview" gives nothing, "overview" is accepted.
    EXPECT_EQ(uiTest({{"ORVO_SUMMARY_VIEW", "Overview"}}).summaryView, std::nullopt);
    EXPECT_EQ(uiTest({{"ORVO_SUMMARY_VIEW", "overview"}}).summaryView, SummaryViewMode::overview);
    EXPECT_FALSE(uiTest({{"ORVO_ACCOUNT", "signed-in"}}).signedIn);
    // A variable that is set but empty counts as no update, not as a version with an empty name.
    EXPECT_EQ(uiTest({{"ORVO_UPDATE_AVAILABLE", ""}}).updateVersion, std::nullopt);
}

// An unavailable state wins and drops the delay. Otherwise a valid delay is enough by itself and
// implies a model that is not loaded. "ready" is not a known state and counts as none, so with
// "500" it gives not loaded for 500 ms, and with no delay it gives nothing. Delays are whole
// numbers with one optional sign: "+250" is 250 ms, "+-5" is refused.
TEST(LaunchOptions, SimulatedSpeechFollowsStateAndDelay) {
    using Speech = LaunchOptions::SimulatedSpeech;
    const auto unavailable = SpeechModelState::unavailable("Speech models not installed");
    const auto notLoaded = SpeechModelState::notLoaded();
    struct Case {
        std::optional<std::string> state, delay;
        std::optional<Speech> expected;
    };
    const std::vector<Case> cases{
        {"unavailable", "500", Speech{unavailable, std::nullopt}},
        {"Unavailable", std::nullopt, Speech{unavailable, std::nullopt}},
        {std::nullopt, "500", Speech{notLoaded, 500ms}},
        {"NotLoaded", std::nullopt, Speech{notLoaded, std::nullopt}},
        {"notloaded", "+250", Speech{notLoaded, 250ms}},
        {"ready", "500", Speech{notLoaded, 500ms}},
        {"ready", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "0.5", std::nullopt},
        {std::nullopt, " 500", std::nullopt},
        {std::nullopt, "+-5", std::nullopt},
        // Below zero: ready at once rather than a negative wait.
        {std::nullopt, "-300", Speech{notLoaded, 0ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.value_or("(no state)") + " / " + c.delay.value_or("(no delay)"));
        Env env;
        if (c.state) env["ORVO_UITEST_SPEECH_STATE"] = *c.state;
        if (c.delay) env["ORVO_UITEST_SPEECH_READY_AFTER_MS"] = *c.delay;
        EXPECT_EQ(uiTest(env).simulatedSpeech, c.expected);
    }
}

TEST(LaunchOptions, StoreRootExpandsHomeAndResolvesRelativePaths) {
    const char* home = std::getenv("HOME");
    // Stops the test here, because building a path from a null pointer below would be undefined.
    ASSERT_NE(home, nullptr);
    // The map holds no HOME, so the tilde is expanded from the real process environment.
    EXPECT_EQ(LaunchOptions(Env{{"ORVO_STORE_ROOT", "~/x"}}).storeRoot,
              (std::filesystem::path(home) / "x").lexically_normal());
    // The trailing slash must survive: std::filesystem compares "/srv/lib/" and "/srv/lib" as
    // different paths.
    EXPECT_EQ(LaunchOptions(Env{{"ORVO_STORE_ROOT", "/srv/lib/"}}).storeRoot,
              std::filesystem::path("/srv/lib/"));
    EXPECT_EQ(LaunchOptions(Env{{"ORVO_STORE_ROOT", "lib"}}).storeRoot,
              std::filesystem::current_path() / "lib");
    EXPECT_EQ(LaunchOptions(Env{{"ORVO_STORE_ROOT", ""}}).storeRoot, std::nullopt);
    EXPECT_EQ(LaunchOptions(Env{}).storeRoot, std::nullopt);
}

TEST(LaunchOptions, TemporaryStoreRootsAreFreshFoldersInTheTemporaryFolder) {
    const auto a = LaunchOptions::temporaryStoreRoot();
    const auto b = LaunchOptions::temporaryStoreRoot();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.parent_path(), std::filesystem::temp_directory_path());
    const std::string name = a.filename().string();
    ASSERT_TRUE(name.starts_with("OrvoUITest-"));
    // 36 is the length of a UUID in text form: 32 hex digits and four hyphens.
    EXPECT_EQ(name.size(), std::string("OrvoUITest-").size() + 36);
    // The search starts at 11, just past the prefix, because the "e" in "Test" would otherwise
    // count as a lower-case hex digit.
    EXPECT_EQ(name.find_first_of("abcdef", 11), std::string::npos);
    // The call only makes up a name; creating the folder is left to whoever uses it.
    EXPECT_FALSE(std::filesystem::exists(a));
}

TEST(LaunchOptions, SampleDataKeepsItsSettingsApartFromTheLibrarys) {
    const std::filesystem::path user = "/home/u/.config/Orvo/Orvo.json";
    EXPECT_EQ(LaunchOptions(Env{}).settingsFile(user), user);
    // A UI test alone keeps the usual settings file. Only the sample flag changes it, by putting
    // "-sample" before the extension.
    EXPECT_EQ(LaunchOptions(Env{{"ORVO_UITEST", "1"}}).settingsFile(user), user);
    EXPECT_EQ(LaunchOptions(Env{{"ORVO_SAMPLE", "1"}}).settingsFile(user),
              "/home/u/.config/Orvo/Orvo-sample.json");
}

TEST(LaunchOptions, ProcessEnvironmentIsReadFromTheProcess) {
    ::setenv("ORVO_LAUNCH_OPTIONS_PROBE", "a=b", 1);
    // The value itself contains an equals sign, so the entry "NAME=a=b" has to be split at its
    // first one only.
    EXPECT_EQ(processEnvironment().at("ORVO_LAUNCH_OPTIONS_PROBE"), "a=b");
    ::unsetenv("ORVO_LAUNCH_OPTIONS_PROBE");
}

}  // namespace
}  // namespace Orvo
