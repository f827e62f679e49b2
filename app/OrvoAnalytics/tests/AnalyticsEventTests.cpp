/*
 * Pins the names, property strings and bucket limits of analytics events, and the JSON form of
 * their property values. Event structs convert to AnalyticsEvent, whose name() and properties()
 * are compared with literal tables, while rawValue, fromRawValue and allCases are checked from the
 * enum side. Raw measurements go through the static bucketing functions, which return the enums
 * that event structs carry. The tests share no state, so their order doesn't matter.
 */
#include "OrvoAnalytics/AnalyticsEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace OrvoAnalytics {
namespace {

using Ev = AnalyticsEvent;
PropertyValue en(const char* s) {
    return PropertyValue::enumValue(s);
}
PropertyValue b(bool v) {
    return PropertyValue::boolean(v);
}

struct PropertiesCase {
    Ev event;
    std::string_view name;
    Properties properties;
};

// An optional field without a value leaves its key out altogether; it is not sent as null or as an
// empty string. The two app_launched rows show this: with signed_in and launch_kind absent two
// properties remain, with both set there are four.
TEST(AnalyticsEventTest, NamesAndPropertiesFollowTheWireKeys) {
    // The strings can't be derived from the enumerator names by one rule. Templates use hyphens
    // (clientCall gives client-call), other words use underscores (budgetExceeded gives
    // budget_exceeded), and ranges put the unit last (m1to5 gives 1_5m). long_ and export_ end in
    // an underscore because the bare words are C++ keywords; their strings drop it.
    // SettingsChanged derives its key from the alternative it holds: a Toggle names its setting
    // and sends false as off, while a Template, UILanguage or LiveSummaryInterval implies the key.
    const std::vector<PropertiesCase> cases = {
        {Ev::AppLaunched{true, std::nullopt, false, std::nullopt},
         "app_launched",
         {{"first_launch", b(true)}, {"ai_enabled", b(false)}}},
        {Ev::AppLaunched{false, true, true, Ev::LaunchKind::loginItem},
         "app_launched",
         {{"first_launch", b(false)},
          {"signed_in", b(true)},
          {"ai_enabled", b(true)},
          {"launch_kind", en("login_item")}}},
        {Ev::CrashDetected{Ev::CrashType::outOfMemory},
         "crash_detected",
         {{"type", en("out_of_memory")}}},
        {Ev::OnboardingStepViewed{Ev::OnboardingStep::speechModel},
         "onboarding_step_viewed",
         {{"step", en("speech_model")}}},
        {Ev::OnboardingStepCompleted{Ev::OnboardingStep::ready},
         "onboarding_step_completed",
         {{"step", en("ready")}}},
        {Ev::OnboardingStepSkipped{Ev::OnboardingStep::yourVoice},
         "onboarding_step_skipped",
         {{"step", en("your_voice")}}},
        {Ev::RecordingStarted{Ev::Sources::micAndSystem, true, Ev::RecordingTrigger::overlay},
         "recording_started",
         {{"sources", en("mic_and_system")}, {"ai_on", b(true)}, {"trigger", en("overlay")}}},
        {Ev::RecordingStopped{Ev::DurationBucket::m1to5, Ev::Sources::micOnly, false, {}, {}},
         "recording_stopped",
         {{"duration_bucket", en("1_5m")}, {"sources", en("mic_only")}, {"ai_on", b(false)}}},
        {Ev::RecordingStopped{Ev::DurationBucket::gt120m, Ev::Sources::systemOnly, true,
                              Ev::EndReason::appQuit, Ev::SpeakersBucket::from3to5},
         "recording_stopped",
         {{"duration_bucket", en("gt_120m")},
          {"sources", en("system_only")},
          {"ai_on", b(true)},
          {"end_reason", en("app_quit")},
          {"speakers_bucket", en("3_5")}}},
        {Ev::CaptureCondition{Ev::CaptureConditionKind::long_},
         "capture_condition",
         {{"kind", en("long")}}},
        {Ev::ModelDownloadFinished{Ev::DownloadOutcome::failed, {}},
         "model_download_finished",
         {{"outcome", en("failed")}}},
        {Ev::ModelDownloadFinished{Ev::DownloadOutcome::ok, Ev::DurationBucket::lt1m},
         "model_download_finished",
         {{"outcome", en("ok")}, {"duration_bucket", en("lt_1m")}}},
        {Ev::SummaryGenerated{Ev::Template::clientCall, Ev::LatencyBucket::s10to30,
                              Ev::SummaryOutcome::budgetExceeded, Ev::SummaryMode::live},
         "summary_generated",
         {{"template", en("client-call")},
          {"latency_bucket", en("10_30s")},
          {"outcome", en("budget_exceeded")},
          {"mode", en("live")}}},
        {Ev::AskUsed{Ev::AskScope::allMeetings, {}, {}},
         "ask_used",
         {{"scope", en("all_meetings")}}},
        {Ev::AskUsed{Ev::AskScope::live, Ev::AskOutcome::notInTranscript, Ev::LatencyBucket::gt60s},
         "ask_used",
         {{"scope", en("live")},
          {"outcome", en("not_in_transcript")},
          {"latency_bucket", en("gt_60s")}}},
        {Ev::SearchUsed{Ev::CountBucket::over100, Ev::SearchScope::global},
         "search_used",
         {{"result_count_bucket", en("gt_100")}, {"scope", en("global")}}},
        {Ev::ExportUsed{Ev::ExportFormat::srt, Ev::ExportDestination::shareSheet},
         "export_used",
         {{"format", en("srt")}, {"destination", en("share_sheet")}}},
        {Ev::SettingsChanged{{Ev::SettingChange::Toggle{Ev::ToggleSetting::micIsMe, false}}},
         "settings_changed",
         {{"key", en("mic_is_me")}, {"value", en("off")}}},
        {Ev::SettingsChanged{{Ev::Template::techDiscussion}},
         "settings_changed",
         {{"key", en("default_template")}, {"value", en("tech-discussion")}}},
        {Ev::SettingsChanged{{Ev::UILanguage::vi}},
         "settings_changed",
         {{"key", en("ui_language")}, {"value", en("vi")}}},
        {Ev::SettingsChanged{{Ev::LiveSummaryInterval::s120}},
         "settings_changed",
         {{"key", en("live_summary_interval")}, {"value", en("120s")}}},
        {Ev::SignInCompleted{}, "sign_in_completed", {}},
        {Ev::SignInFailed{Ev::SignInFailureReason::invalidGrant, Ev::SignInTrigger::aiPrompt},
         "sign_in_failed",
         {{"reason", en("invalid_grant")}, {"trigger", en("ai_prompt")}}},
        {Ev::ErrorShown{Ev::ErrorCode::systemAudioUnavailable, Ev::ErrorSurface::export_},
         "error_shown",
         {{"code", en("system_audio_unavailable")}, {"surface", en("export")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(c.event.name(), c.name);
        // Comparing the whole collection makes an unexpected extra property fail as well as a
        // missing or wrong one.
        EXPECT_EQ(c.event.properties(), c.properties);
    }
}

// The lists are compared in order and by length, so adding, removing or moving a bucket in
// allCases fails here even when the other strings stay the same.
TEST(AnalyticsEventTest, EnumerationsHaveTheirExactStringForms) {
    // The results are kept as views, so rawValue has to return text that outlives the loop, such
    // as a literal.
    const auto strings = [](auto cases) {
        std::vector<std::string_view> out;
        for (auto c : cases) out.push_back(rawValue(c));
        return out;
    };
    using V = std::vector<std::string_view>;
    EXPECT_EQ(strings(allCases<Ev::DurationBucket>()),
              (V{"lt_1m", "1_5m", "5_15m", "15_30m", "30_60m", "60_120m", "gt_120m"}));
    EXPECT_EQ(strings(allCases<Ev::LatencyBucket>()),
              (V{"lt_2s", "2_5s", "5_10s", "10_30s", "30_60s", "gt_60s"}));
    EXPECT_EQ(strings(allCases<Ev::CountBucket>()),
              (V{"0", "1", "2_5", "6_20", "21_100", "gt_100"}));
    EXPECT_EQ(strings(allCases<Ev::SpeakersBucket>()), (V{"1", "2", "3_5", "6_10", "gt_10"}));
    EXPECT_EQ(strings(allCases<Ev::Template>()),
              (V{"requirement-workshop", "standup", "client-call", "tech-discussion", "custom"}));
    EXPECT_EQ(strings(allCases<Ev::LiveSummaryInterval>()), (V{"60s", "120s", "180s", "300s"}));
    EXPECT_EQ(allCases<Ev::ErrorCode>().size(), 22u);
    EXPECT_EQ(rawValue(Ev::ErrorCode::internal), "internal");
    // The 23 keys are the 20 switches checked below plus the three settings with their own value
    // lists: default_template, ui_language and live_summary_interval.
    EXPECT_EQ(allCases<Ev::SettingKey>().size(), 23u);
    EXPECT_EQ(rawValue(Ev::SettingKey::requireTouchID), "require_touch_id");
    EXPECT_EQ(rawValue(Ev::SettingKey::defaultTemplate), "default_template");

    // Every switch maps to the setting key of the same position and string.
    ASSERT_EQ(allCases<Ev::ToggleSetting>().size(), 20u);
    // Two parallel enums describe the switches, and this loop ties them together by string and by
    // position. A switch inserted in the middle of one enum but not of the other shifts the later
    // positions and fails here.
    for (const auto toggle : allCases<Ev::ToggleSetting>()) {
        const auto key = fromRawValue<Ev::SettingKey>(rawValue(toggle));
        ASSERT_TRUE(key.has_value()) << rawValue(toggle);
        EXPECT_EQ(static_cast<int>(*key), static_cast<int>(toggle));
        const Ev::SettingChange change{Ev::SettingChange::Toggle{toggle, true}};
        EXPECT_EQ(change.key(), *key);
    }
}

// Parsing does no trimming or case folding, unlike templateKind further down: "Final" and "final "
// give no value rather than the nearest match.
TEST(AnalyticsEventTest, ParsingAStringFormIsExactAndCaseSensitive) {
    EXPECT_EQ(fromRawValue<Ev::SummaryMode>("final"), Ev::SummaryMode::final);
    EXPECT_EQ(fromRawValue<Ev::SummaryMode>("Final"), std::nullopt);
    EXPECT_EQ(fromRawValue<Ev::SummaryMode>("final "), std::nullopt);
    EXPECT_EQ(fromRawValue<Ev::CountBucket>("gt_100"), Ev::CountBucket::over100);
    EXPECT_EQ(fromRawValue<Ev::ErrorSurface>("export"), Ev::ErrorSurface::export_);
}

// Time buckets include their lower limit and exclude their upper one: 59.999 s is still lt1m, 60 s
// is already m1to5. Many rows sit on or just beside a limit, where a swapped < and <= would show.
TEST(AnalyticsEventTest, MeasurementsLandInTheirBuckets) {
    // NaN compares false with any number, so a chain of less-than checks lets it fall through to
    // the last bucket. Both time tables expect that result.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, Ev::DurationBucket>> durations = {
        {59.999, Ev::DurationBucket::lt1m},  {60, Ev::DurationBucket::m1to5},
        {299.9, Ev::DurationBucket::m1to5},  {300, Ev::DurationBucket::m5to15},
        {1800, Ev::DurationBucket::m30to60}, {7199.9, Ev::DurationBucket::m60to120},
        {7200, Ev::DurationBucket::gt120m},  {-5, Ev::DurationBucket::lt1m},
        {nan, Ev::DurationBucket::gt120m},
    };
    for (const auto& [seconds, bucket] : durations) {
        EXPECT_EQ(Ev::durationBucket(seconds), bucket) << seconds;
    }

    const std::vector<std::pair<double, Ev::LatencyBucket>> latencies = {
        {1.999, Ev::LatencyBucket::lt2s},  {2, Ev::LatencyBucket::s2to5},
        {9.99, Ev::LatencyBucket::s5to10}, {30, Ev::LatencyBucket::s30to60},
        {60, Ev::LatencyBucket::gt60s},    {nan, Ev::LatencyBucket::gt60s},
    };
    for (const auto& [seconds, bucket] : latencies) {
        EXPECT_EQ(Ev::latencyBucket(seconds), bucket) << seconds;
    }
    // This form takes whole seconds and a remainder in attoseconds, 10^18 to the second, so the
    // half second here makes 4.5 s.
    EXPECT_EQ(Ev::latencyBucket(4, 500'000'000'000'000'000), Ev::LatencyBucket::s2to5);
    // 4 s + (1 s - 1 as) is exactly 5.0 in double precision.
    EXPECT_EQ(Ev::latencyBucket(4, 999'999'999'999'999'999), Ev::LatencyBucket::s5to10);

    const std::vector<std::pair<std::int64_t, Ev::CountBucket>> counts = {
        {-1, Ev::CountBucket::zero},         {0, Ev::CountBucket::zero},
        {1, Ev::CountBucket::one},           {2, Ev::CountBucket::from2to5},
        {5, Ev::CountBucket::from2to5},      {6, Ev::CountBucket::from6to20},
        {20, Ev::CountBucket::from6to20},    {21, Ev::CountBucket::from21to100},
        {100, Ev::CountBucket::from21to100}, {101, Ev::CountBucket::over100},
    };
    for (const auto& [count, bucket] : counts) EXPECT_EQ(Ev::countBucket(count), bucket) << count;

    // Unlike counts, zero or fewer speakers has no bucket at all. The empty optional fits the
    // speakers field of RecordingStopped, where an absent value drops the speakers_bucket
    // property.
    const std::vector<std::pair<std::int64_t, std::optional<Ev::SpeakersBucket>>> speakers = {
        {-3, std::nullopt},
        {0, std::nullopt},
        {1, Ev::SpeakersBucket::one},
        {2, Ev::SpeakersBucket::two},
        {5, Ev::SpeakersBucket::from3to5},
        {10, Ev::SpeakersBucket::from6to10},
        {11, Ev::SpeakersBucket::over10},
    };
    for (const auto& [count, bucket] : speakers)
        EXPECT_EQ(Ev::speakersBucket(count), bucket) << count;

    EXPECT_EQ(Ev::onboardingStep(0), std::nullopt);
    EXPECT_EQ(Ev::onboardingStep(9), std::nullopt);
    EXPECT_EQ(Ev::onboardingStep(1), Ev::OnboardingStep::welcome);
    EXPECT_EQ(Ev::onboardingStep(6), Ev::OnboardingStep::aiFeatures);
    EXPECT_EQ(Ev::onboardingStep(8), Ev::OnboardingStep::ready);

    // Arbitrary seconds snap to the nearest interval on offer, and a tie goes up: 90 is midway
    // between 60 and 120 and gives s120, 240 is midway between 180 and 300 and gives s300. A
    // negative value gives the smallest, s60.
    const std::vector<std::pair<std::int64_t, Ev::LiveSummaryInterval>> intervals = {
        {-1, Ev::LiveSummaryInterval::s60},   {89, Ev::LiveSummaryInterval::s60},
        {90, Ev::LiveSummaryInterval::s120},  {149, Ev::LiveSummaryInterval::s120},
        {150, Ev::LiveSummaryInterval::s180}, {239, Ev::LiveSummaryInterval::s180},
        {240, Ev::LiveSummaryInterval::s300},
    };
    for (const auto& [seconds, interval] : intervals) {
        EXPECT_EQ(Ev::liveSummaryInterval(seconds), interval) << seconds;
    }
}

// Names are matched after trimming and without regard to case, and several spellings lead to one
// kind: "Tech Discussion" and "TECHNICAL DISCUSSION" are both techDiscussion. An absent, empty or
// unmatched name becomes custom.
TEST(AnalyticsEventTest, TemplateNamesReduceToKinds) {
    const std::vector<std::pair<std::optional<std::string_view>, Ev::Template>> names = {
        {std::nullopt, Ev::Template::custom},
        {"  Daily Stand-Up ", Ev::Template::standup},
        {"\tStandup\u00a0", Ev::Template::standup},  // tab and no-break space are trimmed
        {"Tech Discussion", Ev::Template::techDiscussion},
        {"TECHNICAL DISCUSSION", Ev::Template::techDiscussion},
        {"client-call", Ev::Template::clientCall},
        {"Requirement Workshop", Ev::Template::requirementWorkshop},
        {"Standup\n", Ev::Template::custom},  // line breaks are not trimmed
        {"Weekly sync", Ev::Template::custom},
        {"", Ev::Template::custom},
    };
    for (const auto& [name, kind] : names) {
        EXPECT_EQ(Ev::templateKind(name), kind) << (name ? *name : "<absent>");
    }
}

// These are the strings that settings_changed sends as its value, and for templates and intervals
// they come in the same order as allCases gives them.
TEST(AnalyticsEventTest, SettingKeysListTheirAllowedValues) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(Ev::allowedValues(Ev::SettingKey::launchAtLogin), (V{"on", "off"}));
    EXPECT_EQ(Ev::allowedValues(Ev::SettingKey::aiFeatures), (V{"on", "off"}));
    EXPECT_EQ(Ev::allowedValues(Ev::SettingKey::uiLanguage), (V{"en", "vi"}));
    EXPECT_EQ(Ev::allowedValues(Ev::SettingKey::liveSummaryInterval),
              (V{"60s", "120s", "180s", "300s"}));
    EXPECT_EQ(Ev::allowedValues(Ev::SettingKey::defaultTemplate),
              (V{"requirement-workshop", "standup", "client-call", "tech-discussion", "custom"}));
}

TEST(AnalyticsEventTest, EqualityIsMemberWiseWithOptionals) {
    const Ev withoutMode = Ev::SummaryGenerated{Ev::Template::standup, Ev::LatencyBucket::lt2s,
                                                Ev::SummaryOutcome::ok, std::nullopt};
    const Ev withMode = Ev::SummaryGenerated{Ev::Template::standup, Ev::LatencyBucket::lt2s,
                                             Ev::SummaryOutcome::ok, Ev::SummaryMode::final};
    EXPECT_NE(withoutMode, withMode);
    EXPECT_EQ(withMode, withMode);
    // Hashing a fresh copy shows that the hash depends on the contents, not on the object's
    // address. Unequal events get no hash check, because collisions are allowed.
    EXPECT_EQ(std::hash<Ev>{}(withMode), std::hash<Ev>{}(Ev(withMode)));
    // Same payload shape, different case.
    EXPECT_NE(Ev(Ev::OnboardingStepViewed{Ev::OnboardingStep::welcome}),
              Ev(Ev::OnboardingStepCompleted{Ev::OnboardingStep::welcome}));
}

// The JSON type picks the form, not how the text looks: 7 becomes an integer, while "7" and "true"
// in quotes stay strings.
TEST(PropertyValueTest, DecodesBoolThenIntThenString) {
    struct Case {
        const char* json;
        std::optional<PropertyValue> expected;
    };
    // 2.5 is refused rather than cut to 2, and -9223372036854775808 is the smallest integer that
    // fits. 18446744073709551615 parses as an unsigned JSON number, and a plain cast to 64-bit
    // signed would turn it into -1, so it needs a range check.
    const std::vector<Case> cases = {
        {"true", PropertyValue::boolean(true)},
        {"false", PropertyValue::boolean(false)},
        {"7", PropertyValue::integer(7)},
        {"-9223372036854775808", PropertyValue::integer(std::numeric_limits<std::int64_t>::min())},
        {"\"7\"", PropertyValue::enumValue("7")},
        {"\"true\"", PropertyValue::enumValue("true")},
        {"2.5", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {"{}", std::nullopt},
        {"18446744073709551615", std::nullopt},  // beyond 64-bit signed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto json = nlohmann::json::parse(c.json);
        if (c.expected) {
            EXPECT_EQ(json.get<PropertyValue>(), *c.expected);
        } else {
            EXPECT_THROW(json.get<PropertyValue>(), nlohmann::json::type_error);
        }
    }
}

// No wrapper or type tag is written, which is why decoding has to work from the JSON type.
TEST(PropertyValueTest, EncodesAsABareValue) {
    EXPECT_EQ(nlohmann::json(PropertyValue::integer(-3)).dump(), "-3");
    EXPECT_EQ(nlohmann::json(PropertyValue::boolean(false)).dump(), "false");
    EXPECT_EQ(nlohmann::json(PropertyValue::enumValue("mic_only")).dump(), "\"mic_only\"");
}

}  // namespace
}  // namespace OrvoAnalytics
