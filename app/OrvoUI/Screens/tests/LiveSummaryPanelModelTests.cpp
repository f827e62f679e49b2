// The live summary panel's rules on the kit's fakes and the manual executor,
// without QML: what fills the scrolling area, the status line and its dot,
// the countdown, the notes and the card, the cadence, the token caption, the
// outline's rows and the hover.

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Screens/Live/LiveSummaryPanelModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AccountState;
using Model::LiveSummaryState;
using Model::ContractKit::AppModelTesting;
using Pause = Model::LiveSummaryScheduler::Pause;
using State = LiveSummaryState;

// The order is part of the content test: each character of its six-letter strings belongs to the
// state at the same index here. Reordering or adding a state means rewriting those strings.
constexpr State allStates[] = {State::ok,    State::offline, State::off,
                               State::error, State::budget,  State::waiting};

// The title is made from the key, so a test can tell from a row's title which section it came
// from. The key is copied, not moved, because the title still needs it.
Model::LiveSummarySection sectionOf(std::string key, std::vector<Model::LiveSummaryItem> items) {
    Model::LiveSummarySection section;
    section.key = key;
    section.title = "Title " + key;
    section.icon = Model::Icon::notes;
    section.items = std::move(items);
    return section;
}

// Items share one citation to line "l1" at 00:12 unless a test replaces it. The values are given
// by position, so they depend on the order of the item's fields; the new, edited and pinned marks
// are set afterwards.
Model::LiveSummaryItem itemOf(std::string id, std::string text,
                              std::optional<std::string> owner = std::nullopt,
                              std::optional<std::string> due = std::nullopt) {
    return {std::move(id), std::move(text), Model::Citation("l1", "00:12", "m1"), std::move(owner),
            std::move(due)};
}

// The fakes must outlive the panel, which is built on their model. Members are destroyed in
// reverse order of declaration, so the panel has to stay declared after the testing kit.
struct SummaryRig {
    AppModelTesting testing;
    std::unique_ptr<LiveSummaryPanelModel> panel;

    // The store mode, the account and the AI switch are set and the queue is drained before the
    // panel exists. Each test thus starts from a settled model, and what it then observes comes
    // from its own changes.
    explicit SummaryRig(bool aiOn = true, bool signedIn = true, bool sample = false) {
        testing.store->sampleStore = sample;
        if (signedIn) signIn();
        testing.live->setAIEnabled(aiOn);
        testing.executor.runQueued();
        panel = std::make_unique<LiveSummaryPanelModel>(testing.model);
    }
    void signIn() {
        testing.account->setAccountState(AccountState::signedIn("Zofia", "me@example.com"));
    }
    // Draining the queue also runs work queued by setters called just before. Tests can therefore
    // set a pause or an update first and finish with this call.
    void state(State state) {
        testing.live->setSummaryState(state);
        testing.executor.runQueued();
    }
    // Sets one section with one item, or none. It does not run the queue itself; the call to
    // state() that follows in the tests does.
    void summary(bool some) {
        testing.live->setSummary(some ? std::vector{sectionOf("decisions", {itemOf("a", "Ship")})}
                                      : std::vector<Model::LiveSummarySection>{});
    }
    std::string status() const { return panel->statusLine().toStdString(); }
};

TEST(LiveSummaryPanelModelTest, ContentFollowsAIAccountStateAndSummary) {
    // Per state ok, offline, off, error, budget, waiting: O the outline, L the
    // last summary under the failure note, M the message card.
    struct Case {
        bool aiOn;
        bool signedIn;
        bool summary;
        // One letter per state, read by index. In "OOMLLM", error and budget at positions 3 and 4
        // keep the last summary. Off and waiting show a card even when a summary exists.
        const char* contents;
    };
    // The first two rows differ only in having a summary, which is what turns the error and budget
    // cards into the last summary. With AI off or nobody signed in, a summary changes nothing and
    // each state shows the card.
    const Case cases[] = {
        {true, true, false, "OOMMMM"},   {true, true, true, "OOMLLM"},
        {true, false, false, "MMMMMM"},  {true, false, true, "MMMMMM"},
        {false, true, false, "MMMMMM"},  {false, true, true, "MMMMMM"},
        {false, false, false, "MMMMMM"}, {false, false, true, "MMMMMM"},
    };
    for (const Case& c : cases) {
        // One rig goes through all six states in turn, so leftovers from the previous state, such
        // as rows or an opacity that was not reset, show up as failures too.
        SummaryRig rig(c.aiOn, c.signedIn);
        rig.summary(c.summary);
        for (std::size_t s = 0; s < std::size(allStates); ++s) {
            const State state = allStates[s];
            rig.state(state);
            SCOPED_TRACE(std::string("ai ") + (c.aiOn ? "on" : "off") + ", signed " +
                         (c.signedIn ? "in" : "out") + ", summary " +
                         (c.summary ? "some" : "none") + ", state " +
                         std::string(Model::rawValue(state)));
            const char expected = c.contents[s];
            const LiveSummaryContent content = rig.panel->content();
            EXPECT_EQ(content, expected == 'O'   ? LiveSummaryContent::outline
                               : expected == 'L' ? LiveSummaryContent::lastSummary
                                                 : LiveSummaryContent::message);
            // The banner asks for AI and the offline state but not for an account, so it can stand
            // above the sign-in card.
            EXPECT_EQ(rig.panel->showsOfflineBanner(), c.aiOn && state == State::offline);
            // Dimming marks a summary that may be out of date: the last one under a failure note,
            // and the outline while offline.
            const bool dimmed = expected == 'L' || (expected == 'O' && state == State::offline);
            EXPECT_DOUBLE_EQ(rig.panel->sectionOpacity(), dimmed ? 0.7 : 1.0);
            // Rows are the outline's only while it shows.
            EXPECT_EQ(rig.panel->rows()->count() > 0, expected != 'M' && c.summary);
            if (expected == 'M') {
                const std::string title = rig.panel->messageContent().title;
                // The order of the reasons matters. AI off wins over a missing account, because
                // signing in would not help a meeting that has AI off. A missing account in turn
                // wins over the state.
                if (c.aiOn && !c.signedIn) {
                    EXPECT_EQ(title, "Sign in to use live summary");
                } else if (!c.aiOn || state == State::off) {
                    EXPECT_EQ(title, "This meeting has AI off");
                }
            }
        }
    }
}

TEST(LiveSummaryPanelModelTest, SignedOutOfflineShowsTheBannerAboveTheSignInCard) {
    SummaryRig rig(true, false);
    rig.state(State::offline);
    EXPECT_TRUE(rig.panel->showsOfflineBanner());
    // The banner does not replace the card: the user still sees that signing in is needed while
    // the connection is down.
    EXPECT_EQ(rig.panel->content(), LiveSummaryContent::message);
    EXPECT_TRUE(rig.panel->messageIsSignIn());
    // The rig sets no colours on the panel, so the bold part carries black. The text is rich text,
    // which is why tags appear in the expectation.
    EXPECT_EQ(rig.panel->offlineBannerText().toStdString(),
              "<b><font color=\"#000000\">Offline</font></b> \u00b7 the summary updates when "
              "you\u2019re back online. Showing the last one.");
}

TEST(LiveSummaryPanelModelTest, StatusTextAndDot) {
    struct Case {
        const char* name;
        bool aiOn;
        bool signedIn;
        bool sample;
        State state;
        bool updating;
        std::optional<Pause> pause;
        const char* text;
        const char* dot;
    };
    const std::optional<Pause> none;
    const std::optional<Pause> paused = Pause::noNewText;
    // The rows fix an order of precedence. AI off beats signed out, signed out beats the sample
    // texts, and those beat updating, which beats a pause. A pause changes the text only in the ok
    // state: offline keeps its own wording. The dot follows its own rule, since a pause with AI
    // off reads "AI off for this meeting" but has the dot "warn" and not "t3".
    const Case cases[] = {
        {"signed out", true, false, false, State::ok, true, paused, "Not signed in", "warn"},
        {"signed out sample", true, false, true, State::error, false, none, "Not signed in",
         "warn"},
        {"sample ok", true, true, true, State::ok, true, paused,
         "Updated 40s ago \u00b7 next update in ~5 min", "warn"},
        {"sample offline", true, true, true, State::offline, false, none,
         "Offline \u00b7 updates queued", "warn"},
        {"sample error", true, true, true, State::error, false, none, "Update failed 12s ago",
         "danger"},
        {"sample budget", true, true, true, State::budget, false, none,
         "Paused \u00b7 budget reached", "warn"},
        {"sample waiting", true, true, true, State::waiting, false, none,
         "Waiting for enough content", "warn"},
        {"sample ai off", false, true, true, State::ok, false, none, "AI off for this meeting",
         "t3"},
        {"updating wins over paused", true, true, false, State::ok, true, paused, "Updating\u2026",
         "warn"},
        {"paused", true, true, false, State::ok, false, paused,
         "Paused \u00b7 the transcript keeps going", "warn"},
        {"paused offline", true, true, false, State::offline, false, paused,
         "Offline \u00b7 updates when you\u2019re back online", "warn"},
        {"paused with ai off", false, true, false, State::ok, false, paused,
         "AI off for this meeting", "warn"},
        {"ai off", false, false, false, State::error, false, none, "AI off for this meeting", "t3"},
        {"ok", true, true, false, State::ok, false, none, "Up to date \u00b7 updates every 5 min",
         "local"},
        {"offline", true, true, false, State::offline, false, none,
         "Offline \u00b7 updates when you\u2019re back online", "warn"},
        {"off", true, true, false, State::off, false, none, "AI off for this meeting", "t3"},
        {"error", true, true, false, State::error, false, none, "Update failed", "danger"},
        {"budget", true, true, false, State::budget, false, none, "Paused \u00b7 budget reached",
         "warn"},
        {"waiting", true, true, false, State::waiting, false, none, "Waiting for enough content",
         "warn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryRig rig(c.aiOn, c.signedIn, c.sample);
        // The update flag and the pause go in before the state, whose helper runs the queue. The
        // panel is then read with all three in place.
        rig.testing.live->setUpdatingSummary(c.updating);
        rig.testing.live->setSummaryPause(c.pause);
        rig.state(c.state);
        EXPECT_EQ(rig.panel->statusText(), c.text);
        // The text is read by both routes, the rule's string and the line the view takes, so
        // neither can drift from the other.
        EXPECT_EQ(rig.status(), c.text);
        EXPECT_EQ(rig.panel->statusDot().toStdString(), c.dot);
    }
}

TEST(LiveSummaryPanelModelTest, MinuteCountOfTheUpToDateText) {
    // Seconds are divided by 60 without rounding up, with at least one minute: 59 gives 0 and is
    // raised to 1, 119 gives 1, 120 gives 2. The empty case leaves the account as the kit made it,
    // which shows as 5.
    const std::pair<std::optional<std::int64_t>, std::int64_t> cases[] = {
        {59, 1}, {60, 1}, {119, 1}, {120, 2}, {1200, 20}, {std::nullopt, 5}};
    for (const auto& [seconds, minutes] : cases) {
        SummaryRig rig;
        if (seconds) rig.testing.account->setLiveSummaryInterval(*seconds);
        rig.state(State::ok);
        EXPECT_EQ(rig.panel->intervalMinutes(), minutes) << seconds.value_or(-1);
        EXPECT_EQ(rig.panel->statusText(),
                  "Up to date \u00b7 updates every " + std::to_string(minutes) + " min");
    }
}

TEST(LiveSummaryPanelModelTest, CadenceFollowsTheAccountAndManualSendsNothing) {
    // The limits lie midway between 300, 600 and 1200 s: 450 and 900. A value exactly on a limit
    // goes to the shorter choice, so 450 is index 0 and 451 is index 1.
    const std::pair<std::optional<std::int64_t>, int> cases[] = {
        {450, 0}, {451, 1}, {900, 1}, {901, 2}, {1200, 2}, {std::nullopt, 0}};
    for (const auto& [seconds, index] : cases) {
        SummaryRig rig;
        if (seconds) rig.testing.account->setLiveSummaryInterval(*seconds);
        rig.testing.executor.runQueued();
        EXPECT_EQ(rig.panel->cadence(), index) << seconds.value_or(-1);
    }

    SummaryRig rig;
    rig.testing.account->setLiveSummaryInterval(300);
    // Setting up the account may itself leave an entry in the recorded calls. Clearing them makes
    // sure that what is found later was sent by the panel.
    rig.testing.account->intervalCalls.clear();
    // Index 3 is the manual choice. It lives in the panel alone: the account receives no call and
    // keeps its 300 s, so the panel must not derive the index from the account again while manual
    // is chosen.
    rig.panel->setCadence(3);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.panel->cadence(), 3);
    EXPECT_TRUE(rig.testing.account->intervalCalls.empty());
    EXPECT_EQ(rig.testing.account->liveSummaryIntervalSeconds(), 300);

    // Leaving manual sends the new interval once, 600 s for index 1. The account then holds the
    // same value, so the index shown and the account agree again.
    rig.panel->setCadence(1);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.testing.account->intervalCalls, std::vector<std::int64_t>{600});
    EXPECT_EQ(rig.testing.account->liveSummaryIntervalSeconds(), 600);
    EXPECT_EQ(rig.panel->cadence(), 1);
}

TEST(LiveSummaryPanelModelTest, UsageCaptionSumsTheRecordedMeetingsTokens) {
    // Input and output counts are optional on their own, because a request may report one, both or
    // neither. A missing count adds nothing to the sum.
    const auto entry = [](std::optional<std::int64_t> in, std::optional<std::int64_t> out,
                          Model::CloudRequestKind kind = Model::CloudRequestKind::liveSummary) {
        Model::CloudRequestLog log;
        log.kind = kind;
        log.inputTokens = in;
        log.outputTokens = out;
        return log;
    };
    struct Case {
        const char* name;
        bool aiOn;
        bool sample;
        std::optional<std::string> recorded;
        std::vector<Model::CloudRequestLog> log;
        const char* caption;
    };
    const std::vector<Model::CloudRequestLog> uncounted = {entry(std::nullopt, std::nullopt)};
    // A total of zero has two wordings, chosen by the AI switch. Otherwise input and output of
    // each request kind add up: 1000 from one and 500 from another give "1.5k". In the sample
    // store the caption is fixed, and the logged 1 and 1 do not reach it.
    const Case cases[] = {
        {"no recorded meeting", true, false, std::nullopt, {entry(500, 500)}, "0 tok sent"},
        {"no counts, ai on", true, false, "m1", uncounted, "0 tok sent"},
        {"no counts, ai off", false, false, "m1", uncounted, "0 tok \u00b7 local"},
        {"850", true, false, "m1", {entry(850, std::nullopt)}, "850 tokens used"},
        {"every kind adds up",
         true,
         false,
         "m1",
         {entry(1000, std::nullopt, Model::CloudRequestKind::ask),
          entry(std::nullopt, 500, Model::CloudRequestKind::catchUp)},
         "1.5k tokens used"},
        {"sample, ai on", true, true, "m1", {entry(1, 1)}, "4.2k tokens used"},
        {"sample, ai off", false, true, "m1", {entry(1, 1)}, "0 tok \u00b7 local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryRig rig(c.aiOn, true, c.sample);
        // The log is filed under "m1" even where no meeting is recorded. The first case can then
        // show that 500 and 500 are left out because of the missing id, not because the log is
        // empty.
        rig.testing.store->setCloudLog("m1", c.log);
        rig.testing.live->setRecordedMeetingID(c.recorded);
        rig.testing.executor.runQueued();
        EXPECT_EQ(rig.panel->usageCaptionText(), c.caption);
    }
}

TEST(LiveSummaryPanelModelTest, BudgetTextNamesLimitPlanAndResetTime) {
    SummaryRig rig;
    // Weekday names and the clock format come from the locale. Fixing it keeps the expected text
    // independent of the machine that runs the test.
    rig.panel->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    rig.state(State::budget);
    // Until the account reports its usage, the card can name neither the limit nor the plan nor
    // the time, so it falls back to a general sentence.
    EXPECT_EQ(rig.panel->budgetText(), "You\u2019ve used all your tokens.");
    // Thursday 15 October 2026, 09:05 UTC (the model's calendar zone).
    rig.testing.account->setUsage(
        Model::AccountUsage::make("P", std::nullopt, 200'000, 200'000, 1'792'055'100, 0, 3));
    const std::string text = rig.panel->budgetText();
    // The first sentence is compared exactly up to " They", with 200'000 shortened to "200k". The
    // sentence about the reset is checked in pieces below.
    EXPECT_EQ(text.substr(0, text.find(" They")),
              "You\u2019ve used all 200k tokens of this week\u2019s P plan.");
    // The time and "AM." are looked for separately, because locale data may put a narrow no-break
    // space between them instead of an ordinary one.
    EXPECT_NE(text.find("They come back Thursday 9:05"), std::string::npos) << text;
    EXPECT_NE(text.find("AM."), std::string::npos) << text;
    EXPECT_EQ(rig.panel->messageContent().body, text);
    // No button here: asking again before the reset would meet the same limit.
    EXPECT_FALSE(rig.panel->messageContent().cta);

    SummaryRig sample(true, true, true);
    sample.state(State::budget);
    EXPECT_EQ(sample.panel->budgetText(), "You\u2019ve used this week\u2019s tokens.");
}

TEST(LiveSummaryPanelModelTest, CardActionPerBranch) {
    {
        SCOPED_TRACE("signed out");
        SummaryRig rig(true, false);
        // The trigger starts with another value on purpose. Finding aiPrompt afterwards then
        // proves that the card action set it.
        Staging::set(serviceOf(*rig.testing).signInTrigger,
                     OrvoAnalytics::AnalyticsEvent::SignInTrigger::settings);
        rig.panel->cardAction();
        EXPECT_EQ(serviceOf(*rig.testing).signInTrigger.get(),
                  OrvoAnalytics::AnalyticsEvent::SignInTrigger::aiPrompt);
        // The next line dereferences the sheet, so a missing one has to end the test here.
        ASSERT_TRUE(navigationOf(*rig.testing).sheet.get());
        EXPECT_EQ(navigationOf(*rig.testing).sheet.get()->kind, Model::SheetKind::Kind::signIn);
        // One action serves all the cards, so each branch also checks that the others stayed
        // quiet: signing in must not count as a retry.
        EXPECT_EQ(rig.testing.live->summaryRetries, 0);
        EXPECT_EQ(rig.panel->messageCta().toStdString(), "Sign in to Orvo");
        EXPECT_EQ(rig.panel->messageSub().toStdString(), "Or switch this meeting to AI off");
        // An account error takes the place of the hint under the button, and the panel returns it
        // on the next read without a run of the queue.
        rig.testing.account->setLastErrorText("Wrong password.");
        EXPECT_EQ(rig.panel->messageSub().toStdString(), "Wrong password.");
        EXPECT_TRUE(rig.panel->messageCtaEnabled());
        // While a sign-in is under way the button is disabled, so it cannot start a second one.
        rig.testing.account->setAccountState(AccountState::signingIn());
        EXPECT_FALSE(rig.panel->messageCtaEnabled());
    }
    {
        SCOPED_TRACE("retry");
        SummaryRig rig;
        rig.state(State::error);
        // A running update does not hold back a retry: the button stays enabled and the call
        // reaches the session. Only the sign-in branch disables it.
        rig.testing.live->setUpdatingSummary(true);
        rig.panel->cardAction();
        EXPECT_EQ(rig.testing.live->summaryRetries, 1);
        EXPECT_TRUE(rig.panel->messageCtaEnabled());
        EXPECT_FALSE(navigationOf(*rig.testing).sheet.get());
    }
    {
        SCOPED_TRACE("ai off");
        SummaryRig rig(false, true);
        rig.state(State::off);
        rig.panel->cardAction();
        EXPECT_EQ(rig.testing.live->summaryRetries, 0);
        // With AI off the card does not switch it on by itself. It raises an access request for
        // the live meeting, and the setting is left to whoever answers that request.
        const auto request = aiAccessOf(*rig.testing).aiAccessRequest.get();
        ASSERT_TRUE(request);
        EXPECT_TRUE(std::holds_alternative<Model::AIAccessTarget::Live>(request->target.kind));
        EXPECT_EQ(request->reason, "");
    }
}

TEST(LiveSummaryPanelModelTest, MessageCardsOfTheFailureStates) {
    SummaryRig rig;
    rig.state(State::error);
    rig.testing.live->setSummaryError("<img src=x>");
    LiveSummaryMessage card = rig.panel->messageContent();
    // The card's body holds the session's error as plain characters. The failure note, which
    // builds markup, has to escape the same text; see the test of the notes below.
    EXPECT_EQ(card.body, "<img src=x> Transcription is unaffected.");
    EXPECT_EQ(card.cta, "Retry");
    // The line about checking the account belongs to the general message only. When the session
    // gives its own reason, that reason stands alone.
    EXPECT_FALSE(card.sub);
    EXPECT_EQ(card.icon, Model::Icon::error);

    rig.testing.live->setSummaryError(std::nullopt);
    card = rig.panel->messageContent();
    EXPECT_EQ(card.body, "The summary service didn\u2019t answer. Transcription is unaffected.");
    EXPECT_EQ(card.sub, "Or check your account in Settings \u203a AI");

    SummaryRig sample(true, true, true);
    sample.state(State::error);
    // The sample store shows its own icon for the error state, so the icon depends on the mode as
    // well as on the state.
    EXPECT_EQ(sample.panel->messageContent().icon, Model::Icon::keyOff);

    // The price is part of the sample's text only; the real account's line below leaves it out.
    SummaryRig off(false, true, true);
    EXPECT_EQ(off.panel->messageContent().sub,
              "Uses your Orvo account \u00b7 about $0.02 per 10 min");
    SummaryRig real(false, true, false);
    EXPECT_EQ(real.panel->messageContent().sub, "Uses your Orvo account");
    // A build that names no service has no account to use.
    SummaryRig alone(false, false, false);
    // The flag is set after the panel was built and still takes effect, so the card has to read it
    // on each request. It also comes before the missing account, since there is no service to sign
    // in to.
    serviceOf(*alone.testing.model).noService = true;
    EXPECT_EQ(alone.panel->messageContent().sub,
              "AI needs an Orvo account on a configured service.");

    SummaryRig waiting;
    // 252 s is 4 minutes and 12 seconds, shown with two-digit minutes.
    waiting.testing.live->setElapsedSeconds(252);
    waiting.state(State::waiting);
    EXPECT_EQ(waiting.panel->messageContent().sub, "04:12 of transcript so far");
    EXPECT_FALSE(waiting.panel->messageContent().cta);

    // Without speech models no transcript, and so no summary, is coming: the
    // card says what the live screen says, and changes when that does.
    QSignalSpy changed(waiting.panel.get(), &LiveSummaryPanelModel::changed);
    // The state stays at waiting while only the audio flag changes. The panel therefore has to
    // watch that flag too, or the card would go on promising a summary.
    waiting.testing.live->setAudioOnly(true);
    waiting.testing.executor.runQueued();
    // At least one signal is enough. The exact number depends on how the changes are grouped, and
    // the test does not fix it.
    EXPECT_GT(changed.count(), 0);
    card = waiting.panel->messageContent();
    EXPECT_EQ(card.title, "Transcript pending");
    EXPECT_EQ(card.body, std::string(Model::transcriptPendingBody));
    EXPECT_FALSE(card.sub);
    EXPECT_FALSE(card.cta);
}

TEST(LiveSummaryPanelModelTest, FailureNotesEscapeTheSessionsErrorText) {
    SummaryRig rig;
    rig.summary(true);
    rig.state(State::error);
    rig.testing.live->setSummaryError("<img src=x> & more");
    // The failure note exists only over a kept summary, which takes both a summary and a failed
    // state. Without this the checks below would read a note that is not shown.
    ASSERT_TRUE(rig.panel->keepsLastSummary());
    // The note is rich text, so the characters <, > and & of the error become entities. The
    // panel's own bold tag stays markup, which means the escaping covers the inserted part and not
    // the whole string.
    EXPECT_EQ(rig.panel->failureNoteText().toStdString(),
              "<b><font color=\"#000000\">Couldn\u2019t update</font></b> \u00b7 &lt;img "
              "src=x&gt; &amp; more Showing the last summary.");
    EXPECT_EQ(rig.panel->failureButtonTitle().toStdString(), "Retry");
    rig.testing.live->setUpdatingSummary(true);
    // The button's title follows the update flag while the state is still error, so the user sees
    // that the retry is running.
    EXPECT_EQ(rig.panel->failureButtonTitle().toStdString(), "Retrying\u2026");

    rig.state(State::budget);
    EXPECT_TRUE(rig.panel->failureIsBudget());
    // An empty title stands for no button: a spent budget cannot be retried.
    EXPECT_EQ(rig.panel->failureButtonTitle().toStdString(), "");
    EXPECT_NE(rig.panel->failureNoteText().toStdString().find(
                  " \u00b7 monthly AI budget reached. Showing the last summary."),
              std::string::npos);
}

TEST(LiveSummaryPanelModelTest, PausedNoteTextPerPause) {
    SummaryRig rig;
    rig.state(State::ok);
    EXPECT_FALSE(rig.panel->showsPausedNote());
    // Each kind of pause has its own reason in the note, and the note shows as soon as a pause is
    // set, with the state still ok.
    rig.testing.live->setSummaryPause(Pause::notRelevant);
    EXPECT_TRUE(rig.panel->showsPausedNote());
    EXPECT_NE(rig.panel->pausedNoteText().toStdString().find(
                  " \u00b7 the last 3 updates added nothing new. Transcription continues."),
              std::string::npos);
    rig.testing.live->setSummaryPause(Pause::noNewText);
    EXPECT_NE(rig.panel->pausedNoteText().toStdString().find(
                  " \u00b7 nothing new was said, so no summary was requested."),
              std::string::npos);
}

TEST(LiveSummaryPanelModelTest, CountdownTicksOnTheExecutorAgainstTheWallClock) {
    SummaryRig rig;
    // The number of timers at rest is taken first, because the kit may run timers of its own. The
    // later comparison then sees only the countdown's tick.
    const std::size_t idleTimers = rig.testing.executor.timerCount();
    int changes = 0;
    QObject::connect(rig.panel.get(), &LiveSummaryPanelModel::statusChanged, [&] { ++changes; });
    // The retry time is a point on the wall clock, not a duration. The panel subtracts the current
    // time from it on each tick, and 90 s ahead reads 1:30.
    rig.testing.live->setSummaryRetryAt(rig.testing.wallTime + 90);
    rig.state(State::error);
    EXPECT_EQ(rig.status(), "Update failed \u00b7 retrying in 1:30");
    // Two clocks have to move. The wall clock decides the number, the executor only makes the tick
    // happen; advancing the executor alone would leave 1:30 standing.
    rig.testing.wallTime += 1;
    rig.testing.executor.advance(1);
    EXPECT_EQ(rig.status(), "Update failed \u00b7 retrying in 1:29");
    // The wall clock jumps 100 s, as after sleep, while just one tick runs. The retry time is now
    // 11 s in the past and the text stops at 0:00 instead of going negative.
    rig.testing.wallTime += 100;
    rig.testing.executor.advance(1);
    EXPECT_EQ(rig.status(), "Update failed \u00b7 retrying in 0:00");
    const int shown = changes;
    // Five more seconds pass at zero. The shown text cannot change any more, so no signal may
    // reach the view.
    rig.testing.executor.advance(5);
    EXPECT_EQ(changes, shown) << "a countdown at zero announces nothing more";

    rig.state(State::offline);
    // From an hour on the format gains a part: 3725 s is 1 hour, 2 minutes and 5 seconds.
    rig.testing.live->setSummaryRetryAt(rig.testing.wallTime + 3725);
    EXPECT_EQ(rig.status(), "Offline \u00b7 retrying in 1:02:05");

    // The tick stops with the countdown.
    rig.testing.live->setSummaryRetryAt(std::nullopt);
    EXPECT_EQ(rig.status(), "Offline \u00b7 updates when you\u2019re back online");
    // The text is right at once, but the timer count is compared only after the queue has run, so
    // that queued cleanup has a chance to finish.
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.testing.executor.timerCount(), idleTimers);

    // The flag fills both the signed-in and the sample argument. The first pass is a signed-in
    // sample, the second a signed-out real store. Neither may show a countdown, and neither may
    // start a timer for it.
    for (const bool sample : {true, false}) {
        SummaryRig other(true, sample, sample);
        const std::size_t before = other.testing.executor.timerCount();
        other.testing.live->setSummaryRetryAt(other.testing.wallTime + 90);
        other.state(State::error);
        EXPECT_FALSE(other.panel->countdownText()) << (sample ? "sample" : "signed out");
        EXPECT_EQ(other.testing.executor.timerCount(), before);
    }
}

TEST(LiveSummaryPanelModelTest, RowsCarryOwnersDueDatesAndMarks) {
    SummaryRig rig;
    // The name holds markup characters on purpose. The initials "AB" and the slot 3 are given
    // here, so the rows must take them from the store and not work them out from the name.
    rig.testing.store->addPerson({"p1", "Ana <b>", "AB", "", 3});
    auto marked = itemOf("c", "Third");
    marked.isNew = marked.edited = marked.pinned = true;
    // Two sections with two items each give six rows, as each section adds a header: header, "a",
    // "b", header, "c", "d". The indexes below count in that order.
    rig.testing.live->setSummary({sectionOf("s1", {itemOf("a", "Send <notes>", "p1", "Fri & Mon"),
                                                   itemOf("b", "Plain <i>x</i>")}),
                                  sectionOf("s2", {marked, itemOf("d", "Who?", "nobody")})});
    rig.panel->setDimColor(QColor("#777777"));
    rig.state(State::ok);
    // The tester watches the model's signals as long as it lives and aborts on a broken contract.
    // It therefore also covers the update at the end of the test.
    QAbstractItemModelTester tester(rig.panel->rows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto& rows = rig.panel->rows()->rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(rows[0].header);
    EXPECT_EQ(rows[0].title, "Title s1");
    EXPECT_EQ(rows[0].icon, "notes");
    // Owner, text and due date are escaped one by one and then joined with the panel's own tags.
    // The due part takes the dim colour set above.
    EXPECT_EQ(rows[1].styled,
              "<b>Ana &lt;b&gt;</b> \u2013 Send &lt;notes&gt;<font color=\"#777777\"> \u00b7 due "
              "Fri &amp; Mon</font>");
    EXPECT_EQ(rows[1].ownerInitials, "AB");
    EXPECT_EQ(rows[1].ownerSlot, 3);
    EXPECT_EQ(rows[1].citeTime, "00:12");
    // An item without an owner or a due date has no styled form. The view gets its text unescaped
    // in the plain field, so that field must not be shown as rich text.
    EXPECT_EQ(rows[2].styled, "");
    EXPECT_EQ(rows[2].text, "Plain <i>x</i>");
    EXPECT_EQ(rows[2].ownerSlot, -1);
    EXPECT_TRUE(rows[4].isNew && rows[4].edited && rows[4].pinned);
    // An unknown owner still gets the store's placeholder person.
    EXPECT_NE(rows[5].styled, "");
    EXPECT_NE(rows[5].ownerSlot, -1);

    // An update keeps the rows that stay and changes only what changed.
    int inserts = 0, removes = 0, changes = 0;
    QObject::connect(rig.panel->rows(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QObject::connect(rig.panel->rows(), &QAbstractItemModel::rowsRemoved, [&] { ++removes; });
    QObject::connect(rig.panel->rows(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    // This is a copy of the current summary with a single text changed. The ids stay the same,
    // which is what lets the model match old rows to new ones.
    auto edited = rig.testing.live->summary();
    edited[0].items[1].text = "Plain again";
    rig.testing.live->setSummary(edited);
    // Inserts and removals would show a rebuilt list, which costs the view its hover and scroll
    // position. One changed text must give one dataChanged signal and nothing else.
    EXPECT_EQ(inserts, 0);
    EXPECT_EQ(removes, 0);
    EXPECT_EQ(changes, 1);
}

TEST(LiveSummaryPanelModelTest, HoverAndCitation) {
    SummaryRig rig;
    // The second item cites another line than the first, so the citation check below can tell
    // which of the two was opened.
    auto second = itemOf("b", "Two");
    second.cite = Model::Citation("l2", "01:05", "m1");
    rig.testing.live->setSummary({sectionOf("s1", {itemOf("a", "One"), second})});
    rig.state(State::ok);
    const Model::Screen screen = navigationOf(*rig.testing).screen.get();
    // Entering B before leaving A, and the usual order.
    rig.panel->enterItem("a");
    rig.panel->enterItem("b");
    // The leave of A arrives after the enter of B, which can happen when the pointer moves between
    // neighbours. It may clear the hover only if A still holds it; otherwise B would lose its
    // highlight.
    rig.panel->leaveItem("a");
    EXPECT_EQ(rig.panel->hoverItem(), "b");
    rig.panel->leaveItem("b");
    EXPECT_EQ(rig.panel->hoverItem(), "");
    rig.panel->enterItem("a");
    rig.panel->leaveItem("a");
    rig.panel->enterItem("b");
    EXPECT_EQ(rig.panel->hoverItem(), "b");

    // The argument is the item's id, not the line's. The panel finds the item, takes its citation
    // and hands over line "l2".
    rig.panel->openCitation("b");
    rig.testing.executor.runQueued();
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l2");
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), screen)
        << "the inspector shows the line in place";
}

TEST(LiveSummaryPanelModelTest, HistoryOnlyInSampleModeAtXL) {
    SummaryRig sample(true, true, true);
    sample.panel->setLayoutSize({1920, 1000});
    EXPECT_TRUE(sample.panel->showsHistory());
    // The two heights fit 40 percent of the layout with a minimum of 220: 1000 gives 400, while
    // 500 would give 200 and is raised.
    EXPECT_DOUBLE_EQ(sample.panel->historyHeight(), 400);
    EXPECT_EQ(sample.panel->history().size(), 3);
    sample.panel->setLayoutSize({1920, 500});
    EXPECT_DOUBLE_EQ(sample.panel->historyHeight(), 220);
    // A width of 1600 is below xl, so the history goes even though the height would leave room for
    // it.
    sample.panel->setLayoutSize({1600, 1000});
    EXPECT_FALSE(sample.panel->showsHistory());

    // The same large layout without the sample store shows no history, so the size alone is not
    // enough.
    SummaryRig real;
    real.panel->setLayoutSize({1920, 1000});
    EXPECT_FALSE(real.panel->showsHistory());
}

TEST(LiveSummaryPanelModelTest, ReadsDefaultsOnceTheModelIsGone) {
    SummaryRig rig;
    rig.state(State::ok);
    // Drops the model while the panel is still alive, as may happen on shutdown. From here on the
    // panel must answer without it.
    rig.testing.release();
    EXPECT_EQ(rig.panel->content(), LiveSummaryContent::message);
    // The defaults are those of a meeting with AI off, although the state was ok a moment ago. The
    // panel must not keep showing a remembered status.
    EXPECT_EQ(rig.panel->statusText(), "AI off for this meeting");
    // Each of these calls normally reaches the model. Without one they must do nothing, and the
    // fakes, still readable through the rig, show that no retry and no interval arrived.
    rig.panel->cardAction();
    rig.panel->updateNow();
    rig.panel->setCadence(1);
    EXPECT_EQ(rig.testing.live->summaryRetries, 0);
    EXPECT_TRUE(rig.testing.account->intervalCalls.empty());
}

}  // namespace
}  // namespace OrvoUI::Screens
