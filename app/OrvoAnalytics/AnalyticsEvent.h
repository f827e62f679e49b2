#pragma once
// The closed, typed vocabulary of usage events. Every property is a flag or
// one string out of a closed set: measurements and free text are reduced to
// buckets and kinds before an event is built, and no event names a meeting,
// person, file or account.

#include "OrvoAnalytics/EnumStrings.h"
#include "OrvoAnalytics/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace OrvoAnalytics {

struct AnalyticsEvent {
    // Enumerations of the events' values; string forms in EnumStrings below.
    enum class DurationBucket { lt1m, m1to5, m5to15, m15to30, m30to60, m60to120, gt120m };
    enum class LatencyBucket { lt2s, s2to5, s5to10, s10to30, s30to60, gt60s };
    enum class CountBucket { zero, one, from2to5, from6to20, from21to100, over100 };
    enum class SpeakersBucket { one, two, from3to5, from6to10, over10 };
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
    enum class Template { requirementWorkshop, standup, clientCall, techDiscussion, custom };
    enum class LiveSummaryInterval { s60, s120, s180, s300 };
    enum class UILanguage { en, vi };
    enum class Sources { micAndSystem, micOnly, systemOnly };
    enum class LaunchKind { user, loginItem, url, relaunchAfterUpdate };
    enum class CrashType { crash, hang, outOfMemory, unknown };
    enum class RecordingTrigger { manual, shortcut, calendar, overlay };
    enum class EndReason { user, silenceTimeout, error, appQuit };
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
    enum class SummaryMode { final, live };
    enum class AskScope { live, meeting, allMeetings };
    enum class AskOutcome { answered, notInTranscript, budgetExceeded, offline, error };
    enum class SearchScope { meeting, global };
    enum class ExportFormat { markdown, pdf, docx, srt };
    enum class ExportDestination { file, clipboard, shareSheet };
    enum class SignInTrigger { onboarding, settings, aiPrompt, gate };
    enum class SignInFailureReason { cancelled, network, invalidGrant, serverError, unknown };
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
        aiFeatures,
        uiLanguage,
        liveSummaryInterval,
        defaultTemplate
    };
    // The switch settings: the first twenty setting keys, with the same strings.
    enum class ToggleSetting {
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
        aiFeatures
    };

    // A changed setting with its new value.
    struct SettingChange {
        struct Toggle {
            ToggleSetting setting;
            bool on = false;
            bool operator==(const Toggle&) const = default;
        };
        std::variant<Toggle, UILanguage, LiveSummaryInterval, Template> change;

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
    static LatencyBucket latencyBucket(double seconds);
    static LatencyBucket latencyBucket(std::int64_t seconds, std::int64_t attoseconds);
    static CountBucket countBucket(std::int64_t count);
    static std::optional<SpeakersBucket> speakersBucket(std::int64_t count);
    static std::optional<OnboardingStep> onboardingStep(std::int64_t number);
    static Template templateKind(std::optional<std::string_view> templateName);
    static LiveSummaryInterval liveSummaryInterval(std::int64_t seconds);

    // The cases, in declaration order.
    struct AppLaunched {
        bool firstLaunch = false;
        std::optional<bool> signedIn;
        std::optional<bool> aiEnabled;
        std::optional<LaunchKind> launchKind;
        bool operator==(const AppLaunched&) const = default;
    };
    struct CrashDetected {
        CrashType type = CrashType::unknown;
        bool operator==(const CrashDetected&) const = default;
    };
    struct OnboardingStepViewed {
        OnboardingStep step;
        bool operator==(const OnboardingStepViewed&) const = default;
    };
    struct OnboardingStepCompleted {
        OnboardingStep step;
        bool operator==(const OnboardingStepCompleted&) const = default;
    };
    struct OnboardingStepSkipped {
        OnboardingStep step;
        bool operator==(const OnboardingStepSkipped&) const = default;
    };
    struct RecordingStarted {
        Sources sources;
        bool aiOn = false;
        std::optional<RecordingTrigger> trigger;
        bool operator==(const RecordingStarted&) const = default;
    };
    struct RecordingStopped {
        DurationBucket duration;
        Sources sources;
        bool aiOn = false;
        std::optional<EndReason> endReason;
        std::optional<SpeakersBucket> speakers;
        bool operator==(const RecordingStopped&) const = default;
    };
    struct CaptureCondition {
        CaptureConditionKind kind;
        bool operator==(const CaptureCondition&) const = default;
    };
    struct ModelDownloadFinished {
        DownloadOutcome outcome;
        std::optional<DurationBucket> duration;
        bool operator==(const ModelDownloadFinished&) const = default;
    };
    struct SummaryGenerated {
        Template template_;
        LatencyBucket latency;
        SummaryOutcome outcome;
        std::optional<SummaryMode> mode;
        bool operator==(const SummaryGenerated&) const = default;
    };
    struct AskUsed {
        AskScope scope;
        std::optional<AskOutcome> outcome;
        std::optional<LatencyBucket> latency;
        bool operator==(const AskUsed&) const = default;
    };
    struct SearchUsed {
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
        SettingChange change;
        bool operator==(const SettingsChanged&) const = default;
    };
    struct SignInCompleted {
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
        std::optional<ErrorSurface> surface;
        bool operator==(const ErrorShown&) const = default;
    };

    using Case =
        std::variant<AppLaunched, CrashDetected, OnboardingStepViewed, OnboardingStepCompleted,
                     OnboardingStepSkipped, RecordingStarted, RecordingStopped, CaptureCondition,
                     ModelDownloadFinished, SummaryGenerated, AskUsed, SearchUsed, ExportUsed,
                     SettingsChanged, SignInCompleted, SignInFailed, ErrorShown>;

    template <class T>
    requires std::is_constructible_v<Case, T&&> AnalyticsEvent(T&& value)
        : event(std::forward<T>(value)) {}  // NOLINT: implicit by design

    Case event;

    // The snake_case event name; constant per case.
    std::string_view name() const;
    // Built afresh on every call; absent optionals leave their key out.
    Properties properties() const;

    bool operator==(const AnalyticsEvent&) const = default;
};

ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::DurationBucket, "lt_1m", "1_5m", "5_15m", "15_30m",
                            "30_60m", "60_120m", "gt_120m");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::LatencyBucket, "lt_2s", "2_5s", "5_10s", "10_30s",
                            "30_60s", "gt_60s");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::CountBucket, "0", "1", "2_5", "6_20", "21_100",
                            "gt_100");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::SpeakersBucket, "1", "2", "3_5", "6_10", "gt_10");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::OnboardingStep, "welcome", "permissions",
                            "speech_model", "languages", "glossary", "ai_features", "your_voice",
                            "ready");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::Template, "requirement-workshop", "standup",
                            "client-call", "tech-discussion", "custom");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::LiveSummaryInterval, "60s", "120s", "180s", "300s");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::UILanguage, "en", "vi");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::Sources, "mic_and_system", "mic_only", "system_only");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::LaunchKind, "user", "login_item", "url",
                            "relaunch_after_update");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::CrashType, "crash", "hang", "out_of_memory", "unknown");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::RecordingTrigger, "manual", "shortcut", "calendar",
                            "overlay");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::EndReason, "user", "silence_timeout", "error",
                            "app_quit");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::CaptureConditionKind, "echo", "silent", "memory",
                            "long", "offline", "model_missing", "mic_denied");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::DownloadOutcome, "ok", "failed", "cancelled");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::SummaryOutcome, "ok", "repaired", "invalid_output",
                            "budget_exceeded", "provider_error", "timeout", "offline", "error");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::SummaryMode, "final", "live");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::AskScope, "live", "meeting", "all_meetings");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::AskOutcome, "answered", "not_in_transcript",
                            "budget_exceeded", "offline", "error");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::SearchScope, "meeting", "global");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::ExportFormat, "markdown", "pdf", "docx", "srt");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::ExportDestination, "file", "clipboard", "share_sheet");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::SignInTrigger, "onboarding", "settings", "ai_prompt",
                            "gate");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::SignInFailureReason, "cancelled", "network",
                            "invalid_grant", "server_error", "unknown");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::ErrorSurface, "recording", "summary", "ask", "live",
                            "search", "export", "sign_in", "settings", "onboarding", "other");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::ErrorCode, "bad_request", "unauthorized",
                            "budget_exceeded", "forbidden", "not_found", "conflict",
                            "payload_too_large", "rate_limited", "invalid_model_output",
                            "provider_error", "provider_timeout", "service_unavailable", "internal",
                            "offline", "model_missing", "mic_denied", "mic_failed",
                            "system_audio_unavailable", "pipeline_failed", "disk_full",
                            "export_failed", "unknown");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::SettingKey, "launch_at_login", "auto_start_calendar",
                            "notify_summary_ready", "show_timestamps", "show_language_tags",
                            "overlay_hide_when_silent", "noise_suppression", "remove_filler_words",
                            "detect_speakers", "auto_name_speakers", "mic_is_me", "redact_emails",
                            "redact_phone_numbers", "redact_custom_words", "require_touch_id",
                            "mcp_access", "real_capture_beta", "auto_update", "beta_updates",
                            "ai_features", "ui_language", "live_summary_interval",
                            "default_template");
ORVO_ANALYTICS_ENUM_STRINGS(AnalyticsEvent::ToggleSetting, "launch_at_login", "auto_start_calendar",
                            "notify_summary_ready", "show_timestamps", "show_language_tags",
                            "overlay_hide_when_silent", "noise_suppression", "remove_filler_words",
                            "detect_speakers", "auto_name_speakers", "mic_is_me", "redact_emails",
                            "redact_phone_numbers", "redact_custom_words", "require_touch_id",
                            "mcp_access", "real_capture_beta", "auto_update", "beta_updates",
                            "ai_features");

}  // namespace OrvoAnalytics

template <>
struct std::hash<OrvoAnalytics::AnalyticsEvent> {
    // Equal events have equal names and properties, and the properties tell
    // every associated value apart, so hashing them is member-wise.
    std::size_t operator()(const OrvoAnalytics::AnalyticsEvent& event) const noexcept;
};
