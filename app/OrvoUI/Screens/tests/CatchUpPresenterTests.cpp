// The catch-up views' rules without QML: which questions the bar sends, the
// answer's words and the transcript's minutes, the word-by-word stream on
// the manual executor, and the presenter over the kit's fakes: the card's
// state and source note, copying, retrying, closing, signing in and what
// the AI error message may offer.

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Live/AnswerStream.h"
#include "OrvoUI/Screens/Live/CatchUpPresenter.h"
#include "OrvoUI/Screens/Live/CatchUpRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AIFailureKind;
using Model::AIServiceError;
using Model::Answer;
using Model::AskScope;
using Model::AskTurn;
using Model::CatchUpPrompt;
using Model::ContractKit::AppModelTesting;

// Gives "w0 w1 w2" with single spaces and none at the end, so wordsOfCount(10) is exactly the
// start of wordsOfCount(100). The streaming test relies on this to compare a half-revealed answer
// with a shorter call.
std::string wordsOfCount(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " w" : "w") + std::to_string(i);
    return text;
}

TEST(CatchUpRules, OnlyTextBeyondSpacesAndTabsIsSent) {
    struct Case {
        const char* text;
        bool sent;
        const char* trimmed;
    };
    // Spaces and tabs are cut from both ends, but line breaks count as text: "\n" is sendable by
    // this rule, and "\r\n " loses just its last space. The model applies a stricter rule of its
    // own, which the presenter test for sending covers.
    const Case cases[] = {
        {"", false, ""},      {"   ", false, ""},      {"\t \t", false, ""},
        {" q ", true, "q"},   {"\n", true, "\n"},      {" \tWhy?\t ", true, "Why?"},
        {"a b", true, "a b"}, {"\r\n ", true, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
        EXPECT_EQ(isSendableQuestion(c.text), c.sent);
        EXPECT_EQ(askTextTrimmed(c.text), c.trimmed);
    }
}

TEST(CatchUpRules, WordsAreSplitAtSpacesOnly) {
    struct Case {
        const char* text;
        std::int64_t words;
        std::int64_t streamed;
        const char* shown;
    };
    // Showing words joins them with one space, so leading, trailing and repeated spaces vanish,
    // while a tab or line break stays inside its word: "a\nb c" is two words. The wholeAnswer
    // marker shows everything, 0 shows nothing, and a count past the end, such as 7 of 3 words,
    // shows what there is.
    const Case cases[] = {
        {"", 0, wholeAnswer, ""},
        {"a  b", 2, wholeAnswer, "a b"},
        {"  lead and trail  ", 3, 2, "lead and"},
        {"one", 1, 0, ""},
        {"one", 1, 1, "one"},
        {"tab\tis\tno\tbreak", 1, wholeAnswer, "tab\tis\tno\tbreak"},
        {"a\nb c", 2, 1, "a\nb"},
        {"x y z", 3, 7, "x y z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\" streamed " << c.streamed);
        EXPECT_EQ(answerWordCount(c.text), c.words);
        EXPECT_EQ(streamedAnswerText(c.text, c.streamed), c.shown);
    }
}

Model::TranscriptLine catchUpLineAt(const std::string& id, const std::string& time) {
    Model::TranscriptLine line;
    line.id = id;
    line.time = time;
    line.text = "Words.";
    return line;
}

TEST(CatchUpRules, MinutesOfTranscriptDropTheRemainder) {
    struct Case {
        std::vector<std::string> times;
        std::int64_t minutes;
    };
    // The span runs from the first line's time to the last one's, not from zero: 00:00:01 to
    // 00:02:00 is 119 s and gives 1, where counting from zero would give 2. No lines, or a single
    // line, span nothing and give 0.
    const std::vector<Case> cases = {
        {{}, 0},
        {{"00:00:10"}, 0},
        {{"00:00:01", "00:01:00"}, 0},              // 59 s
        {{"00:00:00", "00:01:00"}, 1},              // 60 s
        {{"00:00:01", "00:00:30", "00:02:00"}, 1},  // 119 s
        {{"00:00:00", "01:00:30"}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.times.size() << " lines, " << c.minutes << " min");
        std::vector<Model::TranscriptLine> lines;
        for (const std::string& time : c.times) lines.push_back(catchUpLineAt("l" + time, time));
        EXPECT_EQ(minutesOfTranscript(lines), c.minutes);
    }
}

// The order of the members matters: the stream is built with the executor and a callback that
// writes to changes, so both must exist before it and outlive it. The callback captures this, so a
// rig must stay where it was made.
struct StreamRig {
    OrvoRuntime::ManualMainExecutor executor;
    int changes = 0;
    AnswerStream stream{executor, [this] { ++changes; }};
};

TEST(AnswerStream, RevealsOneWordEvery45Milliseconds) {
    struct Case {
        std::int64_t words;
        double at;
        std::int64_t shown;
    };
    // Word n is due at n times 0.045 s, so 200 words take 9 s and 100 take 4.5 s. At 8.99 s the
    // quotient is 199.8, which shows 199. A word due exactly at the asked time is already counted,
    // and time beyond the end leaves the count at the total.
    const Case cases[] = {
        {200, 0, 0},    {200, 0.044, 0}, {200, 0.045, 1}, {200, 8.99, 199}, {200, 9.0, 200},
        {200, 30, 200}, {100, 4.49, 99}, {100, 4.5, 100}, {1, 0.045, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.words << " words at " << c.at << " s");
        StreamRig rig;
        rig.stream.restart(c.words, false);
        rig.executor.runQueued();
        // advanceTo takes a time on the executor's clock, whereas advance adds to the current
        // time. The rig is new for each case, so its clock starts from zero.
        rig.executor.advanceTo(c.at);
        EXPECT_EQ(rig.stream.streamed(), c.shown);
    }
}

TEST(AnswerStream, StillMotionEmptyAnswersAndPendingTurnsNeedNoSteps) {
    StreamRig rig;
    EXPECT_EQ(rig.stream.streamed(), wholeAnswer) << "whole until a run starts";
    // The second argument asks for still motion, which skips the count and goes straight to the
    // wholeAnswer marker even with 50 words to show.
    rig.stream.restart(50, true);
    EXPECT_EQ(rig.stream.streamed(), wholeAnswer);
    rig.stream.restart(0, false);
    EXPECT_EQ(rig.stream.streamed(), 0) << "an empty answer is complete at once";
    rig.stream.restart(std::nullopt, false);
    EXPECT_EQ(rig.stream.streamed(), 0) << "a turn without an answer leaves the count";
    // Five seconds would be ample for the 50 words asked for above, which need 2.25 s, so a step
    // left scheduled by one of these restarts would show here.
    rig.executor.advance(5);
    EXPECT_EQ(rig.stream.streamed(), 0);
}

TEST(AnswerStream, ARestartCancelsTheRunBefore) {
    StreamRig rig;
    rig.stream.restart(10, false);
    // 0.2 s divided by 0.045 s is 4.4, so four of the ten words are out when the second run cuts
    // in.
    rig.executor.advanceTo(0.2);
    ASSERT_EQ(rig.stream.streamed(), 4);
    rig.stream.restart(3, false);
    EXPECT_EQ(rig.stream.streamed(), 0);
    // Three words need 0.135 s, counted from the restart at 0.2 s and not from the start of the
    // clock.
    rig.executor.advanceTo(0.2 + 0.135);
    EXPECT_EQ(rig.stream.streamed(), 3);
    // Long enough for the first run to have reached its ten words, had the restart left its steps
    // scheduled.
    rig.executor.advance(10);
    EXPECT_EQ(rig.stream.streamed(), 3) << "the first run went on counting";
    rig.stream.stop();
    // Taken after stop(), so a change the stop itself may announce isn't counted against the quiet
    // that must follow.
    const int changes = rig.changes;
    rig.executor.advance(10);
    EXPECT_EQ(rig.changes, changes);
}

class RecordingClipboard : public DesignSystem::Clipboard {
  public:
    void setPlainText(const QString& text) override { texts.push_back(text.toStdString()); }
    std::vector<std::string> texts;
};

// A catch-up presenter over a started live meeting. The ask fake holds its calls until the test
// releases or fails them, which keeps the "asking" state open long enough to be checked. Members
// are destroyed in reverse order, so the presenter goes before the testing kit whose model it was
// built on.
struct CatchUpRig {
    AppModelTesting testing;
    std::unique_ptr<CatchUpPresenter> presenter;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();

    explicit CatchUpRig(bool aiOn = true) {
        testing.ask->holdCalls = true;
        testing.live->start();
        testing.live->setAIEnabled(aiOn);
        // Lets the meeting's start and its AI flag reach the model before the presenter is built
        // on it.
        testing.executor.runQueued();
        presenter = std::make_unique<CatchUpPresenter>(testing.model);
        presenter->setClipboard(clipboard);
        presenter->setActive(true);
    }
    // Runs what is queued without moving the clock, so an answer can arrive while its stream still
    // stands at 0 words. Tests move time themselves through the executor.
    void settle() { testing.executor.runQueued(); }
    // Answers the last held call.
    void answer(std::string text, std::vector<Model::Citation> cites = {}) {
        // A question just sent may still be queued; settling first makes it a recorded call. At
        // least one call must exist by the next lines, since size() - 1 on an empty list wraps
        // round to a huge index. The second settle brings the answer to the presenter.
        settle();
        Answer answer;
        answer.text = std::move(text);
        answer.cites = std::move(cites);
        testing.ask->release(testing.ask->calls.size() - 1, answer);
        settle();
    }
    // Ends the last held call with the error, delivered as an exception the way a failing service
    // would. It needs a call to have been made, just as answer() does.
    void fail(const AIServiceError& error) {
        settle();
        testing.ask->fail(testing.ask->calls.size() - 1, std::make_exception_ptr(error));
        settle();
    }
    // Puts a turn straight into the model without asking the service, so a test can show
    // combinations of answer and error at will.
    void show(AskTurn turn) {
        Staging::set(askOf(*testing).catchUpTurn, std::move(turn));
        settle();
    }
};

// The answer and the error are independent, and a turn may carry both or neither; with neither it
// counts as still asking.
AskTurn catchUpTurnOf(std::int64_t id, std::optional<Answer> answer = std::nullopt,
                      std::optional<AIServiceError> error = std::nullopt) {
    AskTurn turn;
    turn.id = id;
    turn.question = "What changed?";
    turn.scope = AskScope::live();
    turn.answer = std::move(answer);
    turn.error = std::move(error);
    return turn;
}

// The answer's own question, "Asked", differs on purpose from the turn's "What changed?", so a
// test can tell which of the two the card is reading.
Answer catchUpAnswerOf(std::string text, bool notInTranscript = false, bool fromNotes = false,
                       std::vector<Model::Citation> cites = {}) {
    Answer answer;
    answer.question = "Asked";
    answer.text = std::move(text);
    answer.notInTranscript = notInTranscript;
    answer.fromNotes = fromNotes;
    answer.cites = std::move(cites);
    return answer;
}

TEST(CatchUpPresenter, SendsOnlyWhatTheModelTakes) {
    struct Case {
        const char* name;
        bool aiOn;
        const char* text;
        bool taken;
        std::size_t calls;
    };
    // The lone line break gets past the bar's trimming rule but is refused by the model, so send()
    // must report the model's decision and not just its own check.
    const Case cases[] = {
        {"spaces only", true, "   ", false, 0},
        {"spaces around", true, " q ", true, 1},
        {"a lone line break, refused by the model", true, "\n", false, 0},
        {"AI off", false, "Why?", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpRig rig(c.aiOn);
        // The return value is checked before settling and the recorded calls after it, because the
        // call reaches the service through the queue.
        EXPECT_EQ(rig.presenter->send(QString::fromUtf8(c.text)), c.taken);
        rig.settle();
        EXPECT_EQ(rig.testing.ask->calls.size(), c.calls);
        EXPECT_EQ(rig.presenter->hasTurn(), c.taken);
        if (c.taken) {
            EXPECT_EQ(rig.testing.ask->calls.front().question, "q");
            EXPECT_EQ(rig.presenter->state(), "asking");
        }
    }
}

TEST(CatchUpPresenter, StreamsEachNewAnswerFromItsFirstWord) {
    CatchUpRig rig;
    ASSERT_TRUE(rig.presenter->send("First?"));
    rig.answer(wordsOfCount(100));
    EXPECT_EQ(rig.presenter->streamed(), 0) << "the answer's arrival starts from 0";
    EXPECT_FALSE(rig.presenter->complete());
    // The tenth word is due at 0.45 s and the eleventh at 0.495 s. The extra millisecond keeps the
    // check clear of rounding at the tenth word's exact time.
    rig.testing.executor.advance(0.045 * 10 + 0.001);
    EXPECT_EQ(rig.presenter->streamed(), 10);
    EXPECT_EQ(rig.presenter->visibleText().toStdString(), wordsOfCount(10));

    // A chip while streaming: a new turn id, the old stream stops.
    rig.presenter->askPrompt(App::AppEnums::CatchUpPrompt::Sum);
    rig.settle();
    EXPECT_EQ(rig.presenter->state(), "asking");
    // A second is enough for some 22 more words of the first answer, so a stream left running
    // would have moved on before the new answer arrives and must start from 0.
    rig.testing.executor.advance(1);
    rig.answer("two words");
    EXPECT_EQ(rig.presenter->streamed(), 0);
    rig.testing.executor.advance(0.09);
    EXPECT_TRUE(rig.presenter->complete());

    // Leaving and coming back streams the open answer again.
    rig.presenter->setActive(false);
    // Becoming active again restarts the stream for the answer already held, though no new turn
    // came in.
    rig.presenter->setActive(true);
    EXPECT_EQ(rig.presenter->streamed(), 0);
    EXPECT_FALSE(rig.presenter->complete());

    rig.presenter->setStill(true);
    rig.presenter->setActive(false);
    rig.presenter->setActive(true);
    EXPECT_TRUE(rig.presenter->complete()) << "still motion shows the answer whole";
}

TEST(CatchUpPresenter, AnErrorReplyShowsFailedWithoutAStream) {
    CatchUpRig rig;
    ASSERT_TRUE(rig.presenter->send("Why?"));
    // Compared with the count from before the failure and not with a fixed number, because a turn
    // without an answer leaves the stream's count as it was.
    const auto before = rig.presenter->streamed();
    rig.fail(AIServiceError::failed("The service is busy.", AIFailureKind::rateLimited));
    EXPECT_EQ(rig.presenter->state(), "failed");
    EXPECT_EQ(rig.presenter->errorCase(), "failed");
    EXPECT_EQ(rig.presenter->errorMessage(), "The service is busy.");
    EXPECT_EQ(rig.presenter->streamed(), before);
}

TEST(CatchUpPresenter, TheCardShowsTheAnswerItsSourceAndItsState) {
    const Model::Citation cite("l7", "00:12", "live");
    struct Case {
        const char* name;
        AskTurn turn;
        const char* state;
        const char* question;
        const char* source;
    };
    // An answer outranks an error, so a turn with both is "answered". The question comes from the
    // answer when there is one, otherwise from the turn. For the source note, cites come before
    // notInTranscript, which comes before fromNotes; the fourth case sets all three and the next
    // ones remove them from the top.
    const std::vector<Case> cases = {
        {"asking", catchUpTurnOf(1), "asking", "What changed?", ""},
        {"failed", catchUpTurnOf(2, std::nullopt, AIServiceError::aiOff()), "failed",
         "What changed?", ""},
        {"answer and error", catchUpTurnOf(3, catchUpAnswerOf("A."), AIServiceError::aiOff()),
         "answered", "Asked", ""},
        {"cites win over not in transcript",
         catchUpTurnOf(4, catchUpAnswerOf("A.", true, true, {cite})), "answered", "Asked",
         "sources"},
        {"not in transcript", catchUpTurnOf(5, catchUpAnswerOf("A.", true, true)), "answered",
         "Asked", "notInTranscript"},
        {"from notes", catchUpTurnOf(6, catchUpAnswerOf("A.", false, true)), "answered", "Asked",
         "fromNotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpRig rig;
        rig.show(c.turn);
        EXPECT_EQ(rig.presenter->state(), c.state);
        EXPECT_EQ(rig.presenter->question(), c.question);
        EXPECT_EQ(rig.presenter->sourceNote(), c.source);
    }
}

TEST(CatchUpPresenter, TheThinkingTextCountsWholeMinutes) {
    CatchUpRig rig;
    EXPECT_EQ(rig.presenter->thinkingText(), "Thinking with 0 min of transcript…");
    rig.testing.live->addLine(catchUpLineAt("a", "00:00:05"));
    // From 00:00:05 to 00:02:10 is 125 s, which is two whole minutes with 5 s dropped.
    rig.testing.live->addLine(catchUpLineAt("b", "00:02:10"));
    rig.settle();
    EXPECT_EQ(rig.presenter->minutes(), 2);
    EXPECT_EQ(rig.presenter->thinkingText(), "Thinking with 2 min of transcript…");
}

TEST(CatchUpPresenter, CopyPutsTheExactTextOnTheClipboard) {
    CatchUpRig rig;
    // The displayed words are joined with single spaces, so the repeated spaces here show that the
    // copy comes from the answer's original text. The clock hasn't moved since the turn appeared,
    // so copying doesn't wait for the stream either.
    rig.show(catchUpTurnOf(1, catchUpAnswerOf("Runs  of   spaces stay.")));
    rig.presenter->copyAnswer();
    EXPECT_EQ(rig.clipboard->texts, std::vector<std::string>{"Runs  of   spaces stay."});
}

TEST(CatchUpPresenter, RetryAsksAgainAndClosingClearsTheTurn) {
    struct Case {
        const char* name;
        bool chip;
        std::optional<CatchUpPrompt> prompt;
        const char* question;
    };
    // A typed question is repeated by its trimmed text with no prompt, a chip by its prompt with
    // an empty question. Retry has to keep the two apart.
    const Case cases[] = {
        {"typed question", false, std::nullopt, "Who owns the launch?"},
        {"chip", true, CatchUpPrompt::oq, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpRig rig;
        if (c.chip) {
            rig.presenter->askPrompt(App::AppEnums::CatchUpPrompt::Oq);
        } else {
            ASSERT_TRUE(rig.presenter->send(" Who owns the launch? "));
        }
        rig.fail(AIServiceError::nothingToSend());
        // Kept before retrying, because the retry replaces the failed turn with one under a new
        // id.
        const auto failed = rig.presenter->turnID();
        rig.presenter->retry();
        rig.settle();
        ASSERT_EQ(rig.testing.ask->calls.size(), 2u);
        const auto& again = rig.testing.ask->calls.back();
        EXPECT_EQ(again.prompt, c.prompt);
        EXPECT_EQ(again.question, c.question);
        EXPECT_NE(rig.presenter->turnID(), failed);
        EXPECT_EQ(rig.presenter->state(), "asking");
        rig.presenter->dismiss();
        EXPECT_FALSE(rig.presenter->hasTurn());
        // Closing has to clear the turn in the model itself, not merely hide it in the presenter.
        EXPECT_FALSE(askOf(*rig.testing).catchUpTurn.get().has_value());
    }
}

TEST(CatchUpPresenter, SignInOpensTheSheetOnlyWhenSignedOutAndIdle) {
    using Model::AccountState;
    struct Case {
        const char* name;
        AccountState account;
        bool sheet;
    };
    // A sign-in already under way or finished must not open the sheet again; signingIn() is true
    // for the middle case alone.
    const Case cases[] = {
        {"signed out", AccountState::signedOut(), true},
        {"signing in", AccountState::signingIn(), false},
        {"signed in", AccountState::signedIn("Ann", "ann@example.com"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpRig rig;
        rig.testing.account->setAccountState(c.account);
        rig.settle();
        EXPECT_EQ(rig.presenter->signingIn(), c.account.kind == AccountState::Kind::signingIn);
        rig.presenter->signIn();
        const bool open = navigationOf(*rig.testing).sheet.get() ==
                          Model::SheetKind::of(Model::SheetKind::Kind::signIn);
        EXPECT_EQ(open, c.sheet);
        if (c.sheet) {
            EXPECT_EQ(serviceOf(*rig.testing).signInTrigger.get(),
                      Model::AppModelService::AnalyticsEvent::SignInTrigger::aiPrompt);
        }
    }
}

TEST(CatchUpPresenter, AccessFollowsWhatIsOnScreenAndReviewNeverTurnsAIOff) {
    struct Case {
        const char* name;
        bool liveAI;
        bool askScopeOnScreen;
        bool meetingAI;
        bool allowed;
    };
    // With the Ask screen showing, the meeting's own permission decides and the live flag is
    // ignored. The last two cases set the two flags against each other: live off with the meeting
    // on is allowed, live on with the meeting off is not.
    const Case cases[] = {
        {"live on", true, false, false, true},
        {"live off", false, false, false, false},
        {"ask scope with AI on", false, true, true, true},
        {"ask scope with AI off", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpRig rig(c.liveAI);
        if (c.askScopeOnScreen) {
            Model::Meeting meeting;
            meeting.id = "m1";
            meeting.title = "Planning";
            rig.testing.store->addMeeting(meeting, {});
            rig.testing.store->setAIAllowed("m1", c.meetingAI);
            // Widens the ask scope to all meetings, of which m1, added just above, is the one this
            // test puts in the store.
            Staging::set(askOf(*rig.testing).askAllMeetings, true);
            Model::Screen ask;
            ask.kind = Model::Screen::Kind::ask;
            Staging::set(navigationOf(*rig.testing).screen, ask);
            rig.settle();
        }
        EXPECT_EQ(rig.presenter->accessAllowed(), c.allowed);
        rig.presenter->reviewAccess();
        rig.settle();
        // Reviewing raises an access request just when access is refused. It merely asks: the
        // checks below confirm that neither the live flag nor the meeting's permission has
        // changed.
        EXPECT_EQ(aiAccessOf(*rig.testing).aiAccessRequest.get().has_value(), !c.allowed);
        EXPECT_EQ(rig.testing.live->aiEnabled(), c.liveAI) << "the live flag is unchanged";
        if (c.askScopeOnScreen) {
            EXPECT_EQ(rig.testing.store->isAIAllowed("m1"), c.meetingAI);
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
