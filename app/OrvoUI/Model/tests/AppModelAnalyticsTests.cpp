// Usage analytics hooks on the application model: one recording counted
// from its start to one end, and what each feature's hook sends for each
// outcome, read back from the kit's recording sink as sent texts.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/SettingsAnalytics.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using Event = OrvoAnalytics::AnalyticsEvent;
using Texts = std::vector<std::string>;

namespace {

// The lines built here differ only in their id and speaker. Time, language and text are constant,
// so when a test counts speakers the result depends on the speaker ids alone.
TranscriptLine spokenBy(const std::string& id, const std::string& speakerID) {
    return TranscriptLine{id, "00:00:01", speakerID, LineLanguage::en, "Hello"};
}

// The template's display name is what the summary events turn into their template value: "Daily
// stand-up" is sent as standup and "Client call" as client-call. The title is plain filler that
// must not show up in what is sent.
Meeting meetingWithTemplate(const std::string& id, const std::string& templateName) {
    Meeting meeting;
    meeting.id = id;
    meeting.title = "Standup";
    meeting.template_ = templateName;
    return meeting;
}

}  // namespace

// Both halves run the hooks directly, without starting a recording on the live fake. The start and
// end hooks read AI, elapsed time and lines from the live service, so these values have to be set
// before the end hook is called.
TEST(AppModelAnalytics, ARecordingIsCountedFromItsStartToOneEnd) {
    AppModelTesting rig;
    rig.live->setAIEnabled(true);
    analyticsOf(*rig).recordingDidStart(Event::RecordingTrigger::shortcut);
    // Three lines come from two distinct speakers, "me" and "s1", so the end event must carry
    // speakers_bucket=2 and not 3.
    rig.live->addLine(spokenBy("l1", "me"));
    rig.live->addLine(spokenBy("l2", "s1"));
    rig.live->addLine(spokenBy("l3", "me"));
    // 400 seconds are 6 minutes 40 seconds, which falls in the 5_15m duration bucket.
    rig.live->setElapsedSeconds(400);
    // This first end closes the recording. The quit hook called after it finds nothing open and
    // must stay silent, as applications also quit after a normal stop.
    analyticsOf(*rig).recordingDidEnd(Event::EndReason::user);
    // Quitting after the meeting was completed ends nothing more.
    analyticsOf(*rig).recordingInterruptedByQuit();
    // The whole list is compared, so a second recording_stopped from the quit hook would fail here
    // just as a wrong value would.
    EXPECT_EQ(rig.analytics->texts(),
              (Texts{"recording_started(ai_on=true sources=mic_and_system trigger=shortcut)",
                     "recording_stopped(ai_on=true duration_bucket=5_15m end_reason=user "
                     "sources=mic_and_system speakers_bucket=2)"}));
    // The hooks' own record of the running recording has to be empty after the end. Were it kept,
    // a later quit could count the same recording twice.
    EXPECT_EQ(AppModelTesting::analyticsRecording(*rig), std::nullopt);

    // Quitting during a recording without lines: no speakers bucket.
    AppModelTesting quitting;
    // This rig keeps its defaults: AI was not turned on and no time has passed, hence ai_on=false
    // and the lowest duration bucket, lt_1m.
    analyticsOf(*quitting).recordingDidStart(Event::RecordingTrigger::manual);
    analyticsOf(*quitting).recordingInterruptedByQuit();
    // With no lines the speakers field is left out altogether; it is not sent as a bucket of zero.
    EXPECT_EQ(quitting.analytics->texts(),
              (Texts{"recording_started(ai_on=false sources=mic_and_system trigger=manual)",
                     "recording_stopped(ai_on=false duration_bucket=lt_1m end_reason=app_quit "
                     "sources=mic_and_system)"}));
}

TEST(AppModelAnalytics, TheSourcesAreThoseChosenAtTheStartAndItsBannerIsNotAChange) {
    // Pairs a choice of sources with the word expected for it in both the start and the end event.
    struct Case {
        CaptureSources chosen;
        const char* sent;
    };
    // Case is spelled out for each element because a bare braced list in a range-for needs
    // elements of one deducible type.
    for (const auto& c : {Case{CaptureSources::both(), "mic_and_system"},
                          Case{CaptureSources::microphoneOnly(), "mic_only"},
                          Case{CaptureSources::systemAudioOnly(), "system_only"}}) {
        AppModelTesting rig;
        settingsOf(*rig).setCaptureSources(c.chosen);
        // The banner is already up when the recording starts. The start hook must take it as the
        // last banner seen; the exact count of two events further down shows that it was not
        // reported as a new one.
        rig.live->setBanner(LiveBannerKind::echo);
        analyticsOf(*rig).recordingDidStart(Event::RecordingTrigger::overlay);
        EXPECT_EQ(AppModelTesting::analyticsLastBanner(*rig), LiveBannerKind::echo);
        // Changing the sources during the recording changes nothing counted.
        settingsOf(*rig).setCaptureSources(c.chosen == CaptureSources::both()
                                               ? CaptureSources::microphoneOnly()
                                               : CaptureSources::both());
        // The setting now differs from the one at the start. For microphoneOnly it reads both by
        // this point, yet the end event must still say mic_only, so the sources have to be
        // remembered from the start.
        analyticsOf(*rig).recordingDidEnd(Event::EndReason::error);
        const auto texts = rig.analytics->texts();
        // This is an ASSERT because the next lines index both texts. A failure leaves the whole
        // test, so the remaining cases are not run.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], std::string("recording_started(ai_on=false sources=") + c.sent +
                                " trigger=overlay)");
        // Only the sources are looked for in the end event; its duration and end reason are
        // covered by the test above.
        EXPECT_NE(texts[1].find(std::string("sources=") + c.sent), std::string::npos) << texts[1];
    }
}

TEST(AppModelAnalytics, QuestionsReportTheirOutcomeLatencyAndShownErrors) {
    // A case must set either an answer or an error. The loop dereferences the error whenever the
    // answer is empty, so a case with neither would read an empty optional.
    struct Case {
        const char* what;
        AskScope scope;
        std::optional<Answer> answer;
        std::optional<AIServiceError> error;
        Texts sent;
    };
    // The flag alone selects the outcome not_in_transcript. The answer carries no text here, just
    // like the one of the answered case.
    Answer missing;
    missing.notInTranscript = true;
    // Some values are coarser than their input: a folder is reported as all_meetings, and a
    // timeout as the plain outcome error while its error code stays exact. AI off, signed out and
    // nothing to send give a bare ask_used with no latency, no outcome and no error_shown. The
    // surface is live for the live scope and ask for the others.
    const Case cases[] = {
        {"answered",
         AskScope::meeting("m1"),
         Answer{},
         std::nullopt,
         {"ask_used(latency_bucket=2_5s outcome=answered scope=meeting)"}},
        {"not in the transcript",
         AskScope::folder("f1"),
         missing,
         std::nullopt,
         {"ask_used(latency_bucket=2_5s outcome=not_in_transcript scope=all_meetings)"}},
        {"over budget",
         AskScope::allMeetings(),
         std::nullopt,
         AIServiceError::failed("Weekly limit reached", AIFailureKind::budgetExceeded),
         {"ask_used(latency_bucket=2_5s outcome=budget_exceeded scope=all_meetings)",
          "error_shown(code=budget_exceeded surface=ask)"}},
        {"offline",
         AskScope::meeting("m1"),
         std::nullopt,
         AIServiceError::failed("No connection", AIFailureKind::offline),
         {"ask_used(latency_bucket=2_5s outcome=offline scope=meeting)",
          "error_shown(code=offline surface=ask)"}},
        {"any other failure, live",
         AskScope::live(),
         std::nullopt,
         AIServiceError::failed("Timed out", AIFailureKind::timedOut),
         {"ask_used(latency_bucket=2_5s outcome=error scope=live)",
          "error_shown(code=provider_timeout surface=live)"}},
        {"AI off",
         AskScope::live(),
         std::nullopt,
         AIServiceError::aiOff(),
         {"ask_used(scope=live)"}},
        {"signed out",
         AskScope::meeting("m1"),
         std::nullopt,
         AIServiceError::signInRequired(),
         {"ask_used(scope=meeting)"}},
        {"nothing to send",
         AskScope::meeting("m1"),
         std::nullopt,
         AIServiceError::nothingToSend(),
         {"ask_used(scope=meeting)"}},
    };
    for (const auto& c : cases) {
        // The clock starts at 50 and not at 0 so that a latency taken from the current time alone
        // would show: 53 - 50 = 3 seconds lands in 2_5s, while 53 would not.
        AppModelTesting rig({.startTime = 50});
        const double started = rig.executor.now();
        rig.executor.advance(3);
        // The two overloads of trackAsk stand for the two ends of a question, a returned answer
        // and a thrown error.
        if (c.answer) {
            analyticsOf(*rig).trackAsk(c.scope, started, *c.answer);
        } else {
            analyticsOf(*rig).trackAsk(c.scope, started, *c.error);
        }
        EXPECT_EQ(rig.analytics->texts(), c.sent) << c.what;
    }
}

TEST(AppModelAnalytics, SummariesReportTheirOutcomeAndTheSilentRefusalsNothing) {
    struct Case {
        std::optional<AIServiceError> error;
        Texts sent;
    };
    // The message is the same for every kind, so the outcome and code sent can only come from the
    // kind.
    const auto failed = [](AIFailureKind kind) { return AIServiceError::failed("Failed", kind); };
    // The summary is tracked with the current time as its start, so the latency is zero and falls
    // in lt_2s.
    const auto made = [](const char* outcome) {
        return std::string("summary_generated(latency_bucket=lt_2s mode=final outcome=") + outcome +
               " template=standup)";
    };
    const auto shown = [](const char* code) {
        return std::string("error_shown(code=") + code + " surface=summary)";
    };
    // The outcome groups what the error code keeps apart: internalError, rateLimited and unknown
    // all have the outcome error but three different codes. The two timeouts share both values.
    // The last three errors send nothing at all, not even the summary event.
    const Case cases[] = {
        {std::nullopt, {made("ok")}},
        {failed(AIFailureKind::budgetExceeded),
         {made("budget_exceeded"), shown("budget_exceeded")}},
        {failed(AIFailureKind::invalidModelOutput),
         {made("invalid_output"), shown("invalid_model_output")}},
        {failed(AIFailureKind::providerError), {made("provider_error"), shown("provider_error")}},
        {failed(AIFailureKind::providerTimeout), {made("timeout"), shown("provider_timeout")}},
        {failed(AIFailureKind::timedOut), {made("timeout"), shown("provider_timeout")}},
        {failed(AIFailureKind::offline), {made("offline"), shown("offline")}},
        {failed(AIFailureKind::internalError), {made("error"), shown("internal")}},
        {failed(AIFailureKind::rateLimited), {made("error"), shown("rate_limited")}},
        {failed(AIFailureKind::unknown), {made("error"), shown("unknown")}},
        {AIServiceError::signInRequired(), {}},
        {AIServiceError::aiOff(), {}},
        {AIServiceError::nothingToSend(), {}},
    };
    for (const auto& c : cases) {
        AppModelTesting rig;
        // The hook is given only a meeting id and looks the template up in the store, so the
        // meeting has to be there before the call.
        rig.store->addMeeting(meetingWithTemplate("m1", "Daily stand-up"));
        analyticsOf(*rig).trackSummary("m1", rig.executor.now(), c.error);
        EXPECT_EQ(rig.analytics->texts(), c.sent) << (c.error ? c.error->what() : "made");
    }

    // A meeting the store does not know has no template name.
    AppModelTesting rig;
    // An unknown id does not suppress the event. The summary still counts as ok, and the template
    // falls back to custom.
    analyticsOf(*rig).trackSummary("gone", rig.executor.now(), std::nullopt);
    EXPECT_EQ(rig.analytics->texts(),
              Texts{"summary_generated(latency_bucket=lt_2s mode=final outcome=ok "
                    "template=custom)"});
}

TEST(AppModelAnalytics, EveryFailureKindIsReportedWithTheErrorCodeOfItsName) {
    // Going through all cases of the enum means that a newly added kind is checked without
    // touching this test. It then needs a code of the same name or an exception below.
    for (const auto kind : allCases<AIFailureKind>()) {
        // The codes are sent in snake case, the kinds named in camel case.
        std::string sent;
        bool capital = false;
        // Turns the code back into the form of the kind's name: an underscore is dropped and the
        // letter after it is raised, so "rate_limited" becomes "rateLimited".
        for (const char c : rawValue(errorCode(kind))) {
            if (c == '_') {
                capital = true;
            } else {
                // The arithmetic holds for the letters a to z, so an underscore in a code must be
                // followed by a lowercase letter.
                sent += capital ? static_cast<char>(c - 'a' + 'A') : c;
                capital = false;
            }
        }
        // Two kinds do not match by name: internalError has the shorter code internal, and
        // timedOut shares its code with providerTimeout.
        const std::string expected = kind == AIFailureKind::internalError ? "internal"
                                     : kind == AIFailureKind::timedOut
                                         ? "providerTimeout"
                                         : std::string(rawValue(kind));
        EXPECT_EQ(sent, expected);
    }
}

// One rig serves all steps, because whether a failure is shown depends on the state left by the
// steps before. Reordering the table changes what is expected.
TEST(AppModelAnalytics, ALiveSummaryShowsARepeatedFailureOnceUntilAnOkReArmsIt) {
    AppModelTesting rig;
    rig.store->addMeeting(meetingWithTemplate("m1", "Client call"));
    const auto made = [](const char* outcome) {
        return std::string("summary_generated(latency_bucket=5_10s mode=live outcome=") + outcome +
               " template=client-call)";
    };
    // The texts of a step are only those it adds, not everything sent so far.
    struct Step {
        LiveSummaryState state;
        std::optional<AIFailureKind> failure;
        Texts sent;
    };
    // The summary event goes out each time, but error_shown only when the state differs from the
    // last stored one. Off and waiting send and store nothing, so offline, waiting, offline shows
    // one error; ok in between makes the next offline show again. The comparison is by state and
    // not by failure kind: error with timedOut is shown, and error with offline right after it is
    // not.
    const Step steps[] = {
        {LiveSummaryState::off, std::nullopt, {}},
        {LiveSummaryState::waiting, std::nullopt, {}},
        {LiveSummaryState::offline,
         std::nullopt,
         {made("offline"), "error_shown(code=offline surface=live)"}},
        {LiveSummaryState::offline, std::nullopt, {made("offline")}},
        {LiveSummaryState::waiting, std::nullopt, {}},  // not stored: still offline
        {LiveSummaryState::offline, std::nullopt, {made("offline")}},
        {LiveSummaryState::ok, std::nullopt, {made("ok")}},
        {LiveSummaryState::offline,
         std::nullopt,
         {made("offline"), "error_shown(code=offline surface=live)"}},
        {LiveSummaryState::budget,
         std::nullopt,
         {made("budget_exceeded"), "error_shown(code=budget_exceeded surface=live)"}},
        {LiveSummaryState::error,
         AIFailureKind::timedOut,
         {made("timeout"), "error_shown(code=provider_timeout surface=live)"}},
        {LiveSummaryState::error, AIFailureKind::offline, {made("offline")}},
        {LiveSummaryState::ok, std::nullopt, {made("ok")}},
        {LiveSummaryState::error,
         std::nullopt,
         {made("error"), "error_shown(code=unknown surface=live)"}},
    };
    std::size_t seen = 0;
    for (const auto& step : steps) {
        // Here the latency is handed in directly instead of being measured: 7.5 seconds fall in
        // 5_10s.
        analyticsOf(*rig).trackLiveSummary(step.state, step.failure, 7.5, "m1");
        const auto texts = rig.analytics->texts();
        // The sink keeps everything, so the texts from index seen onwards are the ones this step
        // added.
        EXPECT_EQ(Texts(texts.begin() + static_cast<std::ptrdiff_t>(seen), texts.end()), step.sent)
            << rawValue(step.state) << " after " << seen << " events";
        seen = texts.size();
    }
    EXPECT_EQ(AppModelTesting::analyticsLiveSummaryState(*rig), LiveSummaryState::error);
}

TEST(AppModelAnalytics, SearchExportAndSettingsSendTheirEventAsGiven) {
    AppModelTesting rig;
    // Seven results fall in the bucket 6_20; the exact count is not sent.
    analyticsOf(*rig).trackSearch(7, Event::SearchScope::global);
    // The lookup uses the label of the format row. at() throws for a missing label, so a renamed
    // row fails the test here instead of sending something else.
    analyticsOf(*rig).trackExport(SettingsAnalytics::exportFormats().at("SRT/VTT"),
                                  Event::ExportDestination::clipboard);
    // The row key "redPhone" and the sent key redact_phone_numbers are different names for one
    // setting, joined by the table. The value true is sent as on.
    analyticsOf(*rig).trackSettingChange(Event::SettingChange{
        Event::SettingChange::Toggle{SettingsAnalytics::toggles().at("redPhone"), true}});
    EXPECT_EQ(rig.analytics->texts(),
              (Texts{"search_used(result_count_bucket=6_20 scope=global)",
                     "export_used(destination=clipboard format=srt)",
                     "settings_changed(key=redact_phone_numbers value=on)"}));

    // Sixteen switch rows; rows and formats without an entry report nothing.
    EXPECT_EQ(SettingsAnalytics::toggles().size(), 16u);
    EXPECT_EQ(SettingsAnalytics::toggles().at("touchId"), Event::ToggleSetting::requireTouchID);
    // A caller has to look before it reads: a row that is absent from the table, such as "theme",
    // has no event to send.
    EXPECT_FALSE(SettingsAnalytics::toggles().contains("theme"));
    EXPECT_EQ(SettingsAnalytics::exportFormats().size(), 4u);
    EXPECT_FALSE(SettingsAnalytics::exportFormats().contains("JSON"));
}

TEST(AppModelAnalytics, ASignInReportsItsReasonAndShowsEveryFailureButACancel) {
    // The error text matters only when no failure reason is set. A message then means a real
    // failure of unknown reason, which is shown, while neither reason nor message is taken as a
    // cancel.
    struct Case {
        const char* what;
        std::optional<SignInFailure> failure;
        std::optional<std::string> lastError;
        bool signedIn;
        Texts sent;
    };
    const Case cases[] = {
        {"signed in", std::nullopt, std::nullopt, true, {"sign_in_completed(trigger=gate)"}},
        {"network",
         SignInFailure::network,
         std::nullopt,
         false,
         {"sign_in_failed(reason=network trigger=gate)",
          "error_shown(code=offline surface=sign_in)"}},
        {"invalid grant",
         SignInFailure::invalidGrant,
         std::nullopt,
         false,
         {"sign_in_failed(reason=invalid_grant trigger=gate)",
          "error_shown(code=unauthorized surface=sign_in)"}},
        {"server error",
         SignInFailure::serverError,
         std::nullopt,
         false,
         {"sign_in_failed(reason=server_error trigger=gate)",
          "error_shown(code=service_unavailable surface=sign_in)"}},
        {"unknown",
         SignInFailure::unknown,
         std::nullopt,
         false,
         {"sign_in_failed(reason=unknown trigger=gate)",
          "error_shown(code=unknown surface=sign_in)"}},
        {"cancelled",
         SignInFailure::cancelled,
         std::nullopt,
         false,
         {"sign_in_failed(reason=cancelled trigger=gate)"}},
        {"no reason, a message",
         std::nullopt,
         "Incorrect email or password.",
         false,
         {"sign_in_failed(reason=unknown trigger=gate)",
          "error_shown(code=unknown surface=sign_in)"}},
        {"no reason, no message",
         std::nullopt,
         std::nullopt,
         false,
         {"sign_in_failed(reason=cancelled trigger=gate)"}},
    };
    for (const auto& c : cases) {
        AppModelTesting rig;
        // The hook receives only the trigger and reads the result from the account service, so the
        // account must be in its final state before the call.
        rig.account->setLastSignInFailure(c.failure);
        rig.account->setLastErrorText(c.lastError);
        // Being signed in is what makes the event a success. The failing cases leave the account
        // state as the rig made it.
        if (c.signedIn)
            rig.account->setAccountState(AccountState::signedIn("Ann", "ann@example.com"));
        analyticsOf(*rig).trackSignIn(Event::SignInTrigger::gate);
        EXPECT_EQ(rig.analytics->texts(), c.sent) << c.what;
    }
}

TEST(AppModelAnalytics, ConsentIsToldOnlyOfAChangeAndAResetTellsTheClientAndTheUser) {
    AppModelTesting rig;
    EXPECT_TRUE(analyticsOf(*rig).shareDiagnostics.get());
    // The change hook is not installed yet, so this first write cannot be counted. It leaves the
    // value at false for the sequence below.
    Staging::set(analyticsOf(*rig).shareDiagnostics,
                 false);  // the root copying the client's consent in
    std::vector<bool> told;
    int resets = 0;
    hooksOf(*rig).onShareDiagnosticsChange = [&](bool on) { told.push_back(on); };
    hooksOf(*rig).onResetAnalyticsID = [&] { ++resets; };

    // Starting from false, the first write repeats the value and is not told, true is told, the
    // second true is not, and the last false is: two calls, true then false.
    for (const bool on : {false, true, true, false})
        Staging::set(analyticsOf(*rig).shareDiagnostics, on);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    analyticsOf(*rig).resetAnalyticsID();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(toastsOf(*rig).toast(), "New analytics ID \u00b7 unsent events deleted");
    // Neither the consent changes nor the reset may send an event of their own.
    EXPECT_TRUE(rig.analytics->events().empty());
}
