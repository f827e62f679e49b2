/*
 * Models an event as a variant of small case structs built from enums, flags and optionals, and
 * gives the enums their reported texts through constexpr tables. A caller reduces raw values with
 * the static functions, builds one case struct, lets it convert to AnalyticsEvent, and then reads
 * name() and properties(). Two orders carry meaning: the order of the alternatives in Case selects
 * the event name, and the order of the setting keys feeds the table of the switches. Equality
 * compares the typed fields, while the hash declared at the end works from the case index and the
 * reported properties.
 */
#pragma once
// The closed, typed vocabulary of usage events. Every property is a flag or
// one string out of a closed set: measurements and free text are reduced to
// buckets and kinds before an event is built, and no event names a meeting,
// person, file or account.

#include "OrvoAnalytics/PropertyValue.h"
#include "RawValue/RawValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace OrvoAnalytics {

using platform::allCases;
using platform::allRawValues;
using platform::fromRawValue;
using platform::rawValue;

// Wraps exactly one case at a time. The enums and case structs are nested here, while their text
// tables stand outside the struct, as overloads of rawValueTable told apart by the enum type of
// their argument.
struct AnalyticsEvent {
    // Enumerations of the events' values; their texts in the tables below.
    enum class DurationBucket { lt1m, m1to5, m5to15, m15to30, m30to60, m60to120, gt120m };
    // Shared by "summary_generated" and "ask_used", so a changed limit shifts the meaning of
    // "latency_bucket" in both.
    enum class LatencyBucket { lt2s, s2to5, s5to10, s10to30, s30to60, gt60s };
    // Zero is a bucket of its own, so a search without results is still reported as "0".
    enum class CountBucket { zero, one, from2to5, from6to20, from21to100, over100 };
    // Has no zero bucket, unlike CountBucket: speakersBucket() returns an empty optional instead.
    enum class SpeakersBucket { one, two, from3to5, from6to10, over10 };
    // The order matters: onboardingStep() casts the step number minus one straight to this enum,
    // so step 3 is speechModel. Adding, removing or moving a step also means adjusting the range
    // check there.
    enum class OnboardingStep {
        welcome,
        permissions,
        speechModel,
        languages,
        glossary,
        aiFeatures,
        yourVoice,
        ready
    };
    // custom is the fallback for a missing or unrecognised template name, so it also stands for
    // user-written names.
    enum class Template { requirementWorkshop, standup, clientCall, techDiscussion, custom };
    // The enumerators name the interval in seconds. Other lengths are rounded to one of these by
    // liveSummaryInterval().
    enum class LiveSummaryInterval { s60, s120, s180, s300 };
    enum class UILanguage { en, vi };
    enum class Sources { micAndSystem, micOnly, systemOnly };
    enum class LaunchKind { user, loginItem, url, relaunchAfterUpdate };
    // unknown comes last but is the default of CrashDetected, which sets it explicitly.
    enum class CrashType { crash, hang, outOfMemory, unknown };
    enum class RecordingTrigger { manual, shortcut, calendar, overlay };
    enum class EndReason { user, silenceTimeout, error, appQuit };
    // long_ has an underscore because long is a keyword; the reported text is plain "long".
    enum class CaptureConditionKind {
        echo,
        silent,
        memory,
        long_,
        offline,
        modelMissing,
        micDenied
    };
    enum class DownloadOutcome { ok, failed, cancelled };
    enum class SummaryOutcome {
        ok,
        repaired,
        invalidOutput,
        budgetExceeded,
        providerError,
        timeout,
        offline,
        error
    };
    // final is legal as an enumerator, since C++ gives the word a special meaning only in certain
    // places.
    enum class SummaryMode { final, live };
    enum class AskScope { live, meeting, allMeetings };
    enum class AskOutcome { answered, notInTranscript, budgetExceeded, offline, error };
    enum class SearchScope { meeting, global };
    enum class ExportFormat { markdown, pdf, docx, srt };
    enum class ExportDestination { file, clipboard, shareSheet };
    enum class SignInTrigger { onboarding, settings, aiPrompt, gate };
    enum class SignInFailureReason { cancelled, network, invalidGrant, serverError, unknown };
    // export_ avoids the keyword export and is reported as "export".
    enum class ErrorSurface {
        recording,
        summary,
        ask,
        live,
        search,
        export_,
        signIn,
        settings,
        onboarding,
        other
    };
    enum class ErrorCode {
        badRequest,
        unauthorized,
        budgetExceeded,
        forbidden,
        notFound,
        conflict,
        payloadTooLarge,
        rateLimited,
        invalidModelOutput,
        providerError,
        providerTimeout,
        serviceUnavailable,
        internal,
        offline,
        modelMissing,
        micDenied,
        micFailed,
        systemAudioUnavailable,
        pipelineFailed,
        diskFull,
        exportFailed,
        unknown
    };

    // Every setting that "settings_changed" can report.
    enum class SettingKey {
        // The switch keys have to come first and without gaps, from 0 here to 19 at aiFeatures.
        // The table for ToggleSetting is built by counting through exactly that range, so a key
        // that is not a switch must not be placed among them.
        launchAtLogin,
        autoStartCalendar,
        notifySummaryReady,
        showTimestamps,
        showLanguageTags,
        overlayHideWhenSilent,
        noiseSuppression,
        removeFillerWords,
        detectSpeakers,
        autoNameSpeakers,
        micIsMe,
        redactEmails,
        redactPhoneNumbers,
        redactCustomWords,
        requireTouchID,
        mcpAccess,
        realCaptureBeta,
        autoUpdate,
        betaUpdates,
        // The last switch key. ToggleSetting's table takes its length from this position, so a new
        // switch goes before it, together with a ToggleSetting case of the same name.
        aiFeatures,
        // From here on the keys carry an enum value instead of on or off. Each has its own payload
        // type in SettingChange and its own branch in allowedValues().
        uiLanguage,
        liveSummaryInterval,
        defaultTemplate
    };
    // The switch settings: the first twenty setting keys. Each case is the key of
    // its name, so the two cannot drift apart, and its text comes from the key's.
    enum class ToggleSetting {
        // Taking the number from SettingKey is what lets key() turn a switch into its key with a
        // plain cast.
        launchAtLogin = static_cast<int>(SettingKey::launchAtLogin),
        autoStartCalendar = static_cast<int>(SettingKey::autoStartCalendar),
        notifySummaryReady = static_cast<int>(SettingKey::notifySummaryReady),
        showTimestamps = static_cast<int>(SettingKey::showTimestamps),
        showLanguageTags = static_cast<int>(SettingKey::showLanguageTags),
        overlayHideWhenSilent = static_cast<int>(SettingKey::overlayHideWhenSilent),
        noiseSuppression = static_cast<int>(SettingKey::noiseSuppression),
        removeFillerWords = static_cast<int>(SettingKey::removeFillerWords),
        detectSpeakers = static_cast<int>(SettingKey::detectSpeakers),
        autoNameSpeakers = static_cast<int>(SettingKey::autoNameSpeakers),
        micIsMe = static_cast<int>(SettingKey::micIsMe),
        redactEmails = static_cast<int>(SettingKey::redactEmails),
        redactPhoneNumbers = static_cast<int>(SettingKey::redactPhoneNumbers),
        redactCustomWords = static_cast<int>(SettingKey::redactCustomWords),
        requireTouchID = static_cast<int>(SettingKey::requireTouchID),
        mcpAccess = static_cast<int>(SettingKey::mcpAccess),
        realCaptureBeta = static_cast<int>(SettingKey::realCaptureBeta),
        autoUpdate = static_cast<int>(SettingKey::autoUpdate),
        betaUpdates = static_cast<int>(SettingKey::betaUpdates),
        aiFeatures = static_cast<int>(SettingKey::aiFeatures)
    };

    // A changed setting with its new value.
    struct SettingChange {
        // One struct serves all switches; which one changed is data here, whereas for the other
        // settings it follows from the payload type.
        struct Toggle {
            ToggleSetting setting;
            bool on = false;
            bool operator==(const Toggle&) const = default;
        };
        // The active alternative decides the key, so two settings cannot share one payload type
        // without changing key(). A default-built change holds a Toggle with the first switch,
        // launchAtLogin, set to off.
        std::variant<Toggle, UILanguage, LiveSummaryInterval, Template> change;

        // Works from the payload alone: a UILanguage gives uiLanguage, and a Toggle gives the key
        // with the same number as its setting.
        SettingKey key() const;
        // "on"/"off" for a switch, else the payload's string form.
        std::string value() const;
        bool operator==(const SettingChange&) const = default;
    };

    // The strings "settings_changed" may carry as "value" for the key.
    static std::vector<std::string_view> allowedValues(SettingKey key);

    // Bucket and kind initialisers. Thresholds are strict less-than tests in
    // order; NaN fails them all and lands in the last bucket.
    static DurationBucket durationBucket(double seconds);
    // Takes seconds, not milliseconds. A negative value counts as lt2s and infinity as gt60s.
    static LatencyBucket latencyBucket(double seconds);
    // For durations split into whole seconds and attoseconds. The parts are added as doubles, so
    // precision finer than a double can hold is lost before the bucket is chosen.
    static LatencyBucket latencyBucket(std::int64_t seconds, std::int64_t attoseconds);
    // Accepts the whole 64-bit range; nothing is added or multiplied, so no count can overflow.
    static CountBucket countBucket(std::int64_t count);
    // Empty for zero or less. The result can be assigned directly to RecordingStopped::speakers,
    // which is optional for this reason.
    static std::optional<SpeakersBucket> speakersBucket(std::int64_t count);
    // Takes a step number from 1 to 8; 0, 9 and negative numbers give an empty optional. The case
    // structs need an actual step, so the caller must check before building one.
    static std::optional<OnboardingStep> onboardingStep(std::int64_t number);
    // An absent name gives custom, just like an unknown one, so the two cannot be told apart in
    // the reported event.
    static Template templateKind(std::optional<std::string_view> templateName);
    // Always returns an interval: zero and negative seconds give s60, and anything from 240 up
    // gives s300.
    static LiveSummaryInterval liveSummaryInterval(std::int64_t seconds);

    // The cases, in declaration order.
    struct AppLaunched {
        // The one property of this case that is always sent; the optional fields below are sent
        // only when set.
        bool firstLaunch = false;
        // Three states are possible: true and false are reported as such, and an empty optional
        // leaves "signed_in" out altogether.
        std::optional<bool> signedIn;
        std::optional<bool> aiEnabled;
        std::optional<LaunchKind> launchKind;
        bool operator==(const AppLaunched&) const = default;
    };
    struct CrashDetected {
        // The default means that a CrashDetected built without a type is reported as "unknown".
        CrashType type = CrashType::unknown;
        bool operator==(const CrashDetected&) const = default;
    };
    struct OnboardingStepViewed {
        // Has no default, unlike the flags, so the caller must supply a step.
        OnboardingStep step;
        bool operator==(const OnboardingStepViewed&) const = default;
    };
    struct OnboardingStepCompleted {
        // The three onboarding structs hold the same data but stay separate types, because the
        // type is what selects the event name.
        OnboardingStep step;
        bool operator==(const OnboardingStepCompleted&) const = default;
    };
    struct OnboardingStepSkipped {
        OnboardingStep step;
        bool operator==(const OnboardingStepSkipped&) const = default;
    };
    struct RecordingStarted {
        // Required, while the trigger below may stay empty when it is not known.
        Sources sources;
        bool aiOn = false;
        std::optional<RecordingTrigger> trigger;
        bool operator==(const RecordingStarted&) const = default;
    };
    struct RecordingStopped {
        // Comes from durationBucket(), so a recording of 1800 seconds is reported as "30_60m".
        DurationBucket duration;
        Sources sources;
        bool aiOn = false;
        std::optional<EndReason> endReason;
        // Empty when speakersBucket() was given a count of zero or less.
        std::optional<SpeakersBucket> speakers;
        bool operator==(const RecordingStopped&) const = default;
    };
    struct CaptureCondition {
        CaptureConditionKind kind;
        bool operator==(const CaptureCondition&) const = default;
    };
    struct ModelDownloadFinished {
        DownloadOutcome outcome;
        // Uses the same buckets and the same "duration_bucket" key as a stopped recording, but is
        // left out when empty.
        std::optional<DurationBucket> duration;
        bool operator==(const ModelDownloadFinished&) const = default;
    };
    struct SummaryGenerated {
        // The underscore avoids the keyword template; the property key is plain "template".
        Template template_;
        LatencyBucket latency;
        // Reported under "outcome", a key shared with downloads and questions. Each has its own
        // set of texts, so the value must be read together with the event name.
        SummaryOutcome outcome;
        std::optional<SummaryMode> mode;
        bool operator==(const SummaryGenerated&) const = default;
    };
    struct AskUsed {
        AskScope scope;
        // Both the outcome and the latency may be missing, in which case only "scope" is reported.
        std::optional<AskOutcome> outcome;
        std::optional<LatencyBucket> latency;
        bool operator==(const AskUsed&) const = default;
    };
    struct SearchUsed {
        // Holds a bucket, not the count itself: 7 results arrive here as from6to20.
        CountBucket results;
        std::optional<SearchScope> scope;
        bool operator==(const SearchUsed&) const = default;
    };
    struct ExportUsed {
        ExportFormat format;
        std::optional<ExportDestination> destination;
        bool operator==(const ExportUsed&) const = default;
    };
    struct SettingsChanged {
        // Yields two properties, "key" and "value", both derived from this one member.
        SettingChange change;
        bool operator==(const SettingsChanged&) const = default;
    };
    struct SignInCompleted {
        // The only field of this case, so without a trigger the event has a name and no
        // properties.
        std::optional<SignInTrigger> trigger;
        bool operator==(const SignInCompleted&) const = default;
    };
    struct SignInFailed {
        SignInFailureReason reason;
        std::optional<SignInTrigger> trigger;
        bool operator==(const SignInFailed&) const = default;
    };
    struct ErrorShown {
        ErrorCode code;
        // Optional, whereas the code is required: an error can be reported without saying where it
        // was shown.
        std::optional<ErrorSurface> surface;
        bool operator==(const ErrorShown&) const = default;
    };

    using Case =
        std::variant<AppLaunched, CrashDetected, OnboardingStepViewed, OnboardingStepCompleted,
                     OnboardingStepSkipped, RecordingStarted, RecordingStopped, CaptureCondition,
                     ModelDownloadFinished, SummaryGenerated, AskUsed, SearchUsed, ExportUsed,
                     SettingsChanged, SignInCompleted, SignInFailed, ErrorShown>;

    // Lets a case struct be passed where an event is expected. The constraint removes this
    // constructor for arguments that Case cannot be built from, so copying a non-const
    // AnalyticsEvent still uses the copy constructor.
    template <class T>
    requires std::is_constructible_v<Case, T&&> AnalyticsEvent(T&& value)
        : event(std::forward<T>(value)) {}  // NOLINT: implicit by design

    // Its index selects the event name and its contents supply the properties.
    Case event;

    // The snake_case event name; constant per case.
    std::string_view name() const;
    // Built afresh on every call; absent optionals leave their key out.
    Properties properties() const;

    // The variant compares its index first, so a viewed and a completed step are unequal even when
    // the step is the same.
    bool operator==(const AnalyticsEvent&) const = default;
};

// The parameter has no name because only its type matters: it selects the overload. The same holds
// for the other tables. The texts are what gets reported, so editing one changes the output even
// if the enumerator keeps its name.
constexpr auto rawValueTable(AnalyticsEvent::DurationBucket) {
    return platform::rawValues<AnalyticsEvent::DurationBucket>({
        {AnalyticsEvent::DurationBucket::lt1m, "lt_1m"},
        {AnalyticsEvent::DurationBucket::m1to5, "1_5m"},
        {AnalyticsEvent::DurationBucket::m5to15, "5_15m"},
        {AnalyticsEvent::DurationBucket::m15to30, "15_30m"},
        {AnalyticsEvent::DurationBucket::m30to60, "30_60m"},
        {AnalyticsEvent::DurationBucket::m60to120, "60_120m"},
        {AnalyticsEvent::DurationBucket::gt120m, "gt_120m"},
    });
}
// A shared limit belongs to the higher bucket: exactly 5 seconds is reported as "5_10s", not
// "2_5s".
constexpr auto rawValueTable(AnalyticsEvent::LatencyBucket) {
    return platform::rawValues<AnalyticsEvent::LatencyBucket>({
        {AnalyticsEvent::LatencyBucket::lt2s, "lt_2s"},
        {AnalyticsEvent::LatencyBucket::s2to5, "2_5s"},
        {AnalyticsEvent::LatencyBucket::s5to10, "5_10s"},
        {AnalyticsEvent::LatencyBucket::s10to30, "10_30s"},
        {AnalyticsEvent::LatencyBucket::s30to60, "30_60s"},
        {AnalyticsEvent::LatencyBucket::gt60s, "gt_60s"},
    });
}
// The texts for zero and one look like numbers but are sent as strings, as every enum value is.
constexpr auto rawValueTable(AnalyticsEvent::CountBucket) {
    return platform::rawValues<AnalyticsEvent::CountBucket>({
        {AnalyticsEvent::CountBucket::zero, "0"},
        {AnalyticsEvent::CountBucket::one, "1"},
        {AnalyticsEvent::CountBucket::from2to5, "2_5"},
        {AnalyticsEvent::CountBucket::from6to20, "6_20"},
        {AnalyticsEvent::CountBucket::from21to100, "21_100"},
        {AnalyticsEvent::CountBucket::over100, "gt_100"},
    });
}
// "1" and "2" are exact counts; from 3 on the texts are ranges, so 4 speakers are reported as
// "3_5".
constexpr auto rawValueTable(AnalyticsEvent::SpeakersBucket) {
    return platform::rawValues<AnalyticsEvent::SpeakersBucket>({
        {AnalyticsEvent::SpeakersBucket::one, "1"},
        {AnalyticsEvent::SpeakersBucket::two, "2"},
        {AnalyticsEvent::SpeakersBucket::from3to5, "3_5"},
        {AnalyticsEvent::SpeakersBucket::from6to10, "6_10"},
        {AnalyticsEvent::SpeakersBucket::over10, "gt_10"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::OnboardingStep) {
    return platform::rawValues<AnalyticsEvent::OnboardingStep>({
        {AnalyticsEvent::OnboardingStep::welcome, "welcome"},
        {AnalyticsEvent::OnboardingStep::permissions, "permissions"},
        {AnalyticsEvent::OnboardingStep::speechModel, "speech_model"},
        {AnalyticsEvent::OnboardingStep::languages, "languages"},
        {AnalyticsEvent::OnboardingStep::glossary, "glossary"},
        {AnalyticsEvent::OnboardingStep::aiFeatures, "ai_features"},
        {AnalyticsEvent::OnboardingStep::yourVoice, "your_voice"},
        {AnalyticsEvent::OnboardingStep::ready, "ready"},
    });
}
// Uses hyphens where the other tables use underscores. These texts also fit templateKind(): each
// of them, passed in as a name, gives back its own enumerator, with "custom" doing so through the
// fallback.
constexpr auto rawValueTable(AnalyticsEvent::Template) {
    return platform::rawValues<AnalyticsEvent::Template>({
        {AnalyticsEvent::Template::requirementWorkshop, "requirement-workshop"},
        {AnalyticsEvent::Template::standup, "standup"},
        {AnalyticsEvent::Template::clientCall, "client-call"},
        {AnalyticsEvent::Template::techDiscussion, "tech-discussion"},
        {AnalyticsEvent::Template::custom, "custom"},
    });
}
// These texts are also the allowed values of the "live_summary_interval" setting, so a change here
// changes allowedValues() too.
constexpr auto rawValueTable(AnalyticsEvent::LiveSummaryInterval) {
    return platform::rawValues<AnalyticsEvent::LiveSummaryInterval>({
        {AnalyticsEvent::LiveSummaryInterval::s60, "60s"},
        {AnalyticsEvent::LiveSummaryInterval::s120, "120s"},
        {AnalyticsEvent::LiveSummaryInterval::s180, "180s"},
        {AnalyticsEvent::LiveSummaryInterval::s300, "300s"},
    });
}
// A new language needs an enumerator and an entry here; allowedValues() then picks it up without
// further change.
constexpr auto rawValueTable(AnalyticsEvent::UILanguage) {
    return platform::rawValues<AnalyticsEvent::UILanguage>({
        {AnalyticsEvent::UILanguage::en, "en"},
        {AnalyticsEvent::UILanguage::vi, "vi"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::Sources) {
    return platform::rawValues<AnalyticsEvent::Sources>({
        {AnalyticsEvent::Sources::micAndSystem, "mic_and_system"},
        {AnalyticsEvent::Sources::micOnly, "mic_only"},
        {AnalyticsEvent::Sources::systemOnly, "system_only"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::LaunchKind) {
    return platform::rawValues<AnalyticsEvent::LaunchKind>({
        {AnalyticsEvent::LaunchKind::user, "user"},
        {AnalyticsEvent::LaunchKind::loginItem, "login_item"},
        {AnalyticsEvent::LaunchKind::url, "url"},
        {AnalyticsEvent::LaunchKind::relaunchAfterUpdate, "relaunch_after_update"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::CrashType) {
    return platform::rawValues<AnalyticsEvent::CrashType>({
        {AnalyticsEvent::CrashType::crash, "crash"},
        {AnalyticsEvent::CrashType::hang, "hang"},
        {AnalyticsEvent::CrashType::outOfMemory, "out_of_memory"},
        {AnalyticsEvent::CrashType::unknown, "unknown"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::RecordingTrigger) {
    return platform::rawValues<AnalyticsEvent::RecordingTrigger>({
        {AnalyticsEvent::RecordingTrigger::manual, "manual"},
        {AnalyticsEvent::RecordingTrigger::shortcut, "shortcut"},
        {AnalyticsEvent::RecordingTrigger::calendar, "calendar"},
        {AnalyticsEvent::RecordingTrigger::overlay, "overlay"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::EndReason) {
    return platform::rawValues<AnalyticsEvent::EndReason>({
        {AnalyticsEvent::EndReason::user, "user"},
        {AnalyticsEvent::EndReason::silenceTimeout, "silence_timeout"},
        {AnalyticsEvent::EndReason::error, "error"},
        {AnalyticsEvent::EndReason::appQuit, "app_quit"},
    });
}
// Some texts, such as "offline" and "model_missing", also appear in the error codes. The tables
// are independent, so changing one does not change the other.
constexpr auto rawValueTable(AnalyticsEvent::CaptureConditionKind) {
    return platform::rawValues<AnalyticsEvent::CaptureConditionKind>({
        {AnalyticsEvent::CaptureConditionKind::echo, "echo"},
        {AnalyticsEvent::CaptureConditionKind::silent, "silent"},
        {AnalyticsEvent::CaptureConditionKind::memory, "memory"},
        {AnalyticsEvent::CaptureConditionKind::long_, "long"},
        {AnalyticsEvent::CaptureConditionKind::offline, "offline"},
        {AnalyticsEvent::CaptureConditionKind::modelMissing, "model_missing"},
        {AnalyticsEvent::CaptureConditionKind::micDenied, "mic_denied"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::DownloadOutcome) {
    return platform::rawValues<AnalyticsEvent::DownloadOutcome>({
        {AnalyticsEvent::DownloadOutcome::ok, "ok"},
        {AnalyticsEvent::DownloadOutcome::failed, "failed"},
        {AnalyticsEvent::DownloadOutcome::cancelled, "cancelled"},
    });
}
// "timeout" here and "provider_timeout" among the error codes are separate texts in separate
// tables.
constexpr auto rawValueTable(AnalyticsEvent::SummaryOutcome) {
    return platform::rawValues<AnalyticsEvent::SummaryOutcome>({
        {AnalyticsEvent::SummaryOutcome::ok, "ok"},
        {AnalyticsEvent::SummaryOutcome::repaired, "repaired"},
        {AnalyticsEvent::SummaryOutcome::invalidOutput, "invalid_output"},
        {AnalyticsEvent::SummaryOutcome::budgetExceeded, "budget_exceeded"},
        {AnalyticsEvent::SummaryOutcome::providerError, "provider_error"},
        {AnalyticsEvent::SummaryOutcome::timeout, "timeout"},
        {AnalyticsEvent::SummaryOutcome::offline, "offline"},
        {AnalyticsEvent::SummaryOutcome::error, "error"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::SummaryMode) {
    return platform::rawValues<AnalyticsEvent::SummaryMode>({
        {AnalyticsEvent::SummaryMode::final, "final"},
        {AnalyticsEvent::SummaryMode::live, "live"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::AskScope) {
    return platform::rawValues<AnalyticsEvent::AskScope>({
        {AnalyticsEvent::AskScope::live, "live"},
        {AnalyticsEvent::AskScope::meeting, "meeting"},
        {AnalyticsEvent::AskScope::allMeetings, "all_meetings"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::AskOutcome) {
    return platform::rawValues<AnalyticsEvent::AskOutcome>({
        {AnalyticsEvent::AskOutcome::answered, "answered"},
        {AnalyticsEvent::AskOutcome::notInTranscript, "not_in_transcript"},
        {AnalyticsEvent::AskOutcome::budgetExceeded, "budget_exceeded"},
        {AnalyticsEvent::AskOutcome::offline, "offline"},
        {AnalyticsEvent::AskOutcome::error, "error"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::SearchScope) {
    return platform::rawValues<AnalyticsEvent::SearchScope>({
        {AnalyticsEvent::SearchScope::meeting, "meeting"},
        {AnalyticsEvent::SearchScope::global, "global"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::ExportFormat) {
    return platform::rawValues<AnalyticsEvent::ExportFormat>({
        {AnalyticsEvent::ExportFormat::markdown, "markdown"},
        {AnalyticsEvent::ExportFormat::pdf, "pdf"},
        {AnalyticsEvent::ExportFormat::docx, "docx"},
        {AnalyticsEvent::ExportFormat::srt, "srt"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::ExportDestination) {
    return platform::rawValues<AnalyticsEvent::ExportDestination>({
        {AnalyticsEvent::ExportDestination::file, "file"},
        {AnalyticsEvent::ExportDestination::clipboard, "clipboard"},
        {AnalyticsEvent::ExportDestination::shareSheet, "share_sheet"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::SignInTrigger) {
    return platform::rawValues<AnalyticsEvent::SignInTrigger>({
        {AnalyticsEvent::SignInTrigger::onboarding, "onboarding"},
        {AnalyticsEvent::SignInTrigger::settings, "settings"},
        {AnalyticsEvent::SignInTrigger::aiPrompt, "ai_prompt"},
        {AnalyticsEvent::SignInTrigger::gate, "gate"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::SignInFailureReason) {
    return platform::rawValues<AnalyticsEvent::SignInFailureReason>({
        {AnalyticsEvent::SignInFailureReason::cancelled, "cancelled"},
        {AnalyticsEvent::SignInFailureReason::network, "network"},
        {AnalyticsEvent::SignInFailureReason::invalidGrant, "invalid_grant"},
        {AnalyticsEvent::SignInFailureReason::serverError, "server_error"},
        {AnalyticsEvent::SignInFailureReason::unknown, "unknown"},
    });
}
constexpr auto rawValueTable(AnalyticsEvent::ErrorSurface) {
    return platform::rawValues<AnalyticsEvent::ErrorSurface>({
        {AnalyticsEvent::ErrorSurface::recording, "recording"},
        {AnalyticsEvent::ErrorSurface::summary, "summary"},
        {AnalyticsEvent::ErrorSurface::ask, "ask"},
        {AnalyticsEvent::ErrorSurface::live, "live"},
        {AnalyticsEvent::ErrorSurface::search, "search"},
        {AnalyticsEvent::ErrorSurface::export_, "export"},
        {AnalyticsEvent::ErrorSurface::signIn, "sign_in"},
        {AnalyticsEvent::ErrorSurface::settings, "settings"},
        {AnalyticsEvent::ErrorSurface::onboarding, "onboarding"},
        {AnalyticsEvent::ErrorSurface::other, "other"},
    });
}
// Supplies the "code" property of "error_shown"; codes reach the event only as these texts,
// without a message or number.
constexpr auto rawValueTable(AnalyticsEvent::ErrorCode) {
    return platform::rawValues<AnalyticsEvent::ErrorCode>({
        {AnalyticsEvent::ErrorCode::badRequest, "bad_request"},
        {AnalyticsEvent::ErrorCode::unauthorized, "unauthorized"},
        {AnalyticsEvent::ErrorCode::budgetExceeded, "budget_exceeded"},
        {AnalyticsEvent::ErrorCode::forbidden, "forbidden"},
        {AnalyticsEvent::ErrorCode::notFound, "not_found"},
        {AnalyticsEvent::ErrorCode::conflict, "conflict"},
        {AnalyticsEvent::ErrorCode::payloadTooLarge, "payload_too_large"},
        {AnalyticsEvent::ErrorCode::rateLimited, "rate_limited"},
        {AnalyticsEvent::ErrorCode::invalidModelOutput, "invalid_model_output"},
        {AnalyticsEvent::ErrorCode::providerError, "provider_error"},
        {AnalyticsEvent::ErrorCode::providerTimeout, "provider_timeout"},
        {AnalyticsEvent::ErrorCode::serviceUnavailable, "service_unavailable"},
        {AnalyticsEvent::ErrorCode::internal, "internal"},
        {AnalyticsEvent::ErrorCode::offline, "offline"},
        {AnalyticsEvent::ErrorCode::modelMissing, "model_missing"},
        {AnalyticsEvent::ErrorCode::micDenied, "mic_denied"},
        {AnalyticsEvent::ErrorCode::micFailed, "mic_failed"},
        {AnalyticsEvent::ErrorCode::systemAudioUnavailable, "system_audio_unavailable"},
        {AnalyticsEvent::ErrorCode::pipelineFailed, "pipeline_failed"},
        {AnalyticsEvent::ErrorCode::diskFull, "disk_full"},
        {AnalyticsEvent::ErrorCode::exportFailed, "export_failed"},
        {AnalyticsEvent::ErrorCode::unknown, "unknown"},
    });
}
// Keep the entries in the order of the enum. The table for ToggleSetting below reads them by
// position, so a swapped pair would give two switches each other's text.
constexpr auto rawValueTable(AnalyticsEvent::SettingKey) {
    return platform::rawValues<AnalyticsEvent::SettingKey>({
        {AnalyticsEvent::SettingKey::launchAtLogin, "launch_at_login"},
        {AnalyticsEvent::SettingKey::autoStartCalendar, "auto_start_calendar"},
        {AnalyticsEvent::SettingKey::notifySummaryReady, "notify_summary_ready"},
        {AnalyticsEvent::SettingKey::showTimestamps, "show_timestamps"},
        {AnalyticsEvent::SettingKey::showLanguageTags, "show_language_tags"},
        {AnalyticsEvent::SettingKey::overlayHideWhenSilent, "overlay_hide_when_silent"},
        {AnalyticsEvent::SettingKey::noiseSuppression, "noise_suppression"},
        {AnalyticsEvent::SettingKey::removeFillerWords, "remove_filler_words"},
        {AnalyticsEvent::SettingKey::detectSpeakers, "detect_speakers"},
        {AnalyticsEvent::SettingKey::autoNameSpeakers, "auto_name_speakers"},
        {AnalyticsEvent::SettingKey::micIsMe, "mic_is_me"},
        {AnalyticsEvent::SettingKey::redactEmails, "redact_emails"},
        {AnalyticsEvent::SettingKey::redactPhoneNumbers, "redact_phone_numbers"},
        {AnalyticsEvent::SettingKey::redactCustomWords, "redact_custom_words"},
        {AnalyticsEvent::SettingKey::requireTouchID, "require_touch_id"},
        {AnalyticsEvent::SettingKey::mcpAccess, "mcp_access"},
        {AnalyticsEvent::SettingKey::realCaptureBeta, "real_capture_beta"},
        {AnalyticsEvent::SettingKey::autoUpdate, "auto_update"},
        {AnalyticsEvent::SettingKey::betaUpdates, "beta_updates"},
        {AnalyticsEvent::SettingKey::aiFeatures, "ai_features"},
        {AnalyticsEvent::SettingKey::uiLanguage, "ui_language"},
        {AnalyticsEvent::SettingKey::liveSummaryInterval, "live_summary_interval"},
        {AnalyticsEvent::SettingKey::defaultTemplate, "default_template"},
    });
}
// Derives the switch texts from the setting keys instead of listing them again, so renaming a
// key's text renames the switch as well.
constexpr auto rawValueTable(AnalyticsEvent::ToggleSetting) {
    using Toggle = AnalyticsEvent::ToggleSetting;
    // The last switch has the value 19, which makes 20 entries. This holds only while aiFeatures
    // stays the highest switch.
    constexpr std::size_t count = static_cast<std::size_t>(Toggle::aiFeatures) + 1;
    // The SettingKey overload has to be defined above this point, because its deduced return type
    // is needed here. The value of the argument is not read.
    constexpr auto keys = rawValueTable(AnalyticsEvent::SettingKey{});
    // Keeps the indexing below in range: if the key table had fewer entries than there are
    // switches, the build would stop here.
    static_assert(count <= keys.size());
    // The braces initialise the array so that it can be filled during constant evaluation; the
    // loop then overwrites every entry.
    std::array<platform::RawValueEntry<Toggle>, count> toggles{};
    // Entry i pairs the switch numbered i with the text of key i: for 3, showTimestamps gets
    // "show_timestamps". This is correct because both enums give a switch the same number.
    for (std::size_t i = 0; i < count; ++i) toggles[i] = {static_cast<Toggle>(i), keys[i].raw};
    return toggles;
}

}  // namespace OrvoAnalytics

// Has to be visible before an event is first used as a key in an unordered container, so it is
// declared here, with the body in the source file. A new field in a case should also be added to
// properties(), or events that differ only in that field will share a hash.
template <>
struct std::hash<OrvoAnalytics::AnalyticsEvent> {
    // Equal events have equal names and properties, and the properties tell
    // every associated value apart, so hashing them is member-wise.
    std::size_t operator()(const OrvoAnalytics::AnalyticsEvent& event) const noexcept;
};
