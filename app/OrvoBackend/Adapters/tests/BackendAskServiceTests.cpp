// Questions against the fake service: the chat request of one meeting, the
// live recording and its catch-up, and the library; histories, notes,
// suggestions, citations and the cloud log entries.

#include "OrvoBackend/Adapters/BackendAskService.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Adapters/RequestLog.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/JobTransport.h"
#include "OrvoBackend/Testing/PlantedSecrets.h"
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include "Lines.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace OrvoBackend::Adapters {
namespace {

using API::ChatAnswer;
using API::ChatNote;
using API::ChatRequest;
using API::ChatTurn;
using API::OrvoAPIError;
using Case = OrvoAPIError::Case;
using OrvoUI::Model::AskScope;
using OrvoUI::Model::CatchUpPrompt;
using OrvoUI::Model::CloudRequestKind;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::LineLanguage;
using OrvoUI::Model::TranscriptLine;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;

using test::appLine;
using test::nameOf;

// AI is switched on and speakers are named through nameOf, so a transcript can be sent as it is.
// Tests that need a glossary, an attachment, a title, a folder or AI switched off change the
// returned copy.
AskTranscript meetingOf(std::string id, std::vector<TranscriptLine> lines) {
    AskTranscript transcript;
    transcript.meetingID = std::move(id);
    transcript.lines = std::move(lines);
    transcript.speakerName = nameOf;
    transcript.aiEnabled = true;
    return transcript;
}

// Lines "<prefix>0"… one second apart from `from`.
std::vector<TranscriptLine> numbered(const std::string& prefix, int count, int from = 0,
                                     const std::string& text = "said something") {
    std::vector<TranscriptLine> lines;
    for (int i = 0; i < count; ++i) {
        // Splits the second count into a clock label: 3661 gives 3661 / 3600 = 1, 61 % 60 = 1 and
        // 3661 % 60 = 1, so "01:01:01". This keeps labels valid for the tests with some 20,000
        // lines.
        const int at = from + i;
        lines.push_back(appLine(prefix + std::to_string(i),
                                fmt::format("{:02}:{:02}:{:02}", at / 3600, at / 60 % 60, at % 60),
                                text));
    }
    return lines;
}

// Builds a complete successful reply and encodes it as the service would, so the client's own
// decoding is exercised too. Citations go in unchecked, which lets tests cite unknown, repeated or
// unsent lines.
FakeAnswer chatAnswer(ChatAnswer::Status status, std::string text,
                      std::vector<std::string> citations,
                      std::optional<std::string> suggestion = std::nullopt) {
    API::ChatResponse response;
    response.answer.schemaVersion = "1";
    response.answer.status = status;
    response.answer.answer = std::move(text);
    response.answer.citations = std::move(citations);
    if (suggestion) response.answer.suggestion = ChatAnswer::Suggestion{*suggestion};
    response.verification.schemaValid = true;
    // These token counts and the model name are what the log tests expect to find in their
    // entries.
    response.usage = {"fake-model", 120, 30, std::nullopt};
    return FakeAnswer::json(200, API::encode(response));
}

// Joins a real client to the fake service and runs everything on an executor the test drives. The
// callbacks read the fixture's fields when a question is asked, so a test can change the meetings
// between two questions.
struct Asking : ::testing::Test {
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    FakeOrvoService service;
    std::shared_ptr<API::OrvoAPIClient> client = std::make_shared<API::OrvoAPIClient>(
        service.baseURL(), std::make_shared<Testing::ScriptedTokenProvider>(), executor);
    std::vector<CloudRequestLog> logged;
    std::map<std::string, AskTranscript> meetings;
    std::optional<AskTranscript> live;
    std::vector<AskTranscript> library;
    std::vector<std::pair<std::string, std::optional<std::string>>> libraryCalls;
    // Declared after the fields its callbacks use, so it is built last and destroyed first. Its
    // clock is a fixed start plus the executor's time, which makes sentAt predictable: after
    // advance(5) it is the start plus 5.
    BackendAskService ask{
        client,
        executor,
        [this](const AskScope& scope) -> std::optional<AskTranscript> {
            if (scope.kind == AskScope::Kind::live) return live;
            const auto found = meetings.find(scope.id);
            // An unknown meeting is reported as no transcript at all, which the service turns into
            // emptyTranscript.
            if (found == meetings.end()) return std::nullopt;
            return found->second;
        },
        {},
        [this](const std::string& question, const std::optional<std::string>& folderID) {
            // Records the arguments and returns the whole library whatever the folder is, so
            // leaving out other workspaces has to be done by the service under test.
            libraryCalls.emplace_back(question, folderID);
            return library;
        },
        [this] { return 1741064767 + executor.now(); }};

    void SetUp() override {
        ask.setRecorder([this](const CloudRequestLog& entry) { logged.push_back(entry); });
    }
    // A test can stop at a failed ASSERT while jobs are still held. Releasing them here keeps held
    // work from outliving the test.
    void TearDown() override {
        service.releaseJobs();
        service.release();
    }

    AskAnswer answer(const std::string& question, const AskScope& scope,
                     std::optional<std::int64_t> lastSeconds = std::nullopt) {
        return executor.runUntilDone(ask.answer(question, scope, lastSeconds));
    }
    // Runs the task and hands back the error it ended with. Success is recorded as a test failure,
    // and the returned unexpected case merely lets the caller's comparison go on. Exceptions of
    // other types pass through.
    OrvoAPIError failureOf(QCoro::Task<AskAnswer> task) {
        try {
            executor.runUntilDone(std::move(task));
        } catch (const OrvoAPIError& error) {
            return error;
        }
        ADD_FAILURE() << "expected a failure";
        return OrvoAPIError(Case::unexpected);
    }
    // Decodes the jobs in the order the service got them, so sent()[1] is the second question that
    // arrived. Questions refused before sending do not appear and take no index.
    std::vector<ChatRequest> sent() const {
        std::vector<ChatRequest> requests;
        for (const auto& job : service.jobs())
            requests.push_back(API::decode<ChatRequest>(job.body));
        return requests;
    }
    void answerWith(std::function<FakeAnswer(const ChatRequest&, std::size_t)> answer) {
        // The counter is shared because the handler may be copied, and all copies must go on
        // counting together. Each answerWith starts again at 0.
        auto calls = std::make_shared<std::size_t>(0);
        service.aiRoute("v1/chat", [answer, calls](const Testing::FakeRequest& inner) {
            return answer(API::decode<ChatRequest>(inner.body), (*calls)++);
        });
    }
    void answerAlways(FakeAnswer answer) {
        answerWith([answer](const ChatRequest&, std::size_t) { return answer; });
    }
};

TEST_F(Asking, OneMeetingRequestIsRedactedAndComplete) {
    // The braces mark filler: "{Um, }" is gone from the body sent. The second line is Vietnamese,
    // which turns the language hint of the request into "mixed".
    auto meeting = meetingOf(
        "m-1", {
                   appLine("l1", "00:00:01", "{Um, }write to a@b.co"),
                   appLine("l2", "00:00:04", "Call 0903 123 456 ok", "s2", LineLanguage::vi),
               });
    // The blank term is left out of the request. A glossary with nothing else in it would not show
    // that.
    meeting.glossary = {"Orvo", " "};
    meeting.attached = "Agenda";
    meetings["m-1"] = meeting;
    ask.setNotes([](const std::string& question, const std::optional<std::string>& meetingID) {
        // The notes callback gets the question trimmed but not yet redacted, so notes can be
        // looked up by the words actually typed.
        EXPECT_EQ(question, "Who mailed x@y.org?");
        EXPECT_EQ(meetingID, std::optional<std::string>("m-1"));
        return AskNotes{{{"n1", "meeting", "q a@b.co", "a"}}, {}};
    });
    ask.remember({"Earlier?", "Yes."}, AskScope::meeting("m-1"));
    // The reply cites an unknown line and repeats l2. The result must keep known lines once each,
    // in the reply's order: l2, then l1.
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "Ann did.", {"l2", "zz", "l2", "l1"}));

    const auto result = answer("  Who mailed x@y.org?\n", AskScope::meeting("m-1"));

    ASSERT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(service.jobs()[0].route, "v1/chat");
    // The whole body is compared, so an added, missing or reordered field fails here. A line ends
    // where the next one starts, which gives l1 1.0 to 4.0. The last line has no successor and
    // ends at its own start.
    EXPECT_EQ(service.jobs()[0].body,
              R"({"meeting_id":"m-1","language_hint":"mixed","glossary":["Orvo"],"lines":[)"
              R"({"id":"l1","start":1.0,"end":4.0,"speaker":"Ann","text":"write to [email]"},)"
              R"({"id":"l2","start":4.0,"end":4.0,"speaker":"Bo","text":"Call [phone] ok"}],)"
              R"("question":"Who mailed [email]?",)"
              R"("history":[{"question":"Earlier?","answer":"Yes."}],)"
              R"("knowledge":[{"id":"n1","scope":"meeting","question":"q [email]","answer":"a"}],)"
              R"("suggest":true,"context":"Agenda"})");
    // The asker gets the question back as typed, apart from the trimmed ends. Redaction applies to
    // what is sent and what is remembered.
    EXPECT_EQ(result.question, "Who mailed x@y.org?");
    EXPECT_EQ(result.status, ChatAnswer::Status::answered);
    EXPECT_EQ(result.text, "Ann did.");
    EXPECT_EQ(result.citations,
              (std::vector<ResolvedCitation>{{"l2", "00:04", "m-1"}, {"l1", "00:01", "m-1"}}));
    EXPECT_FALSE(result.suggestion);
    // Remembered redacted, after the earlier turn.
    EXPECT_EQ(ask.history(AskScope::meeting("m-1")),
              (std::vector<ChatTurn>{{"Earlier?", "Yes."}, {"Who mailed [email]?", "Ann did."}}));
}

TEST_F(Asking, ChecksThatFailBeforeSendingLeaveNoTrace) {
    meetings["m-1"] = meetingOf("m-1", {appLine("l1", "00:00:01", "hello")});
    auto off = meetingOf("m-off", {appLine("l1", "00:00:01", "hello")});
    off.aiEnabled = false;
    meetings["m-off"] = off;
    // The only text of this line is filler, so nothing is left to send and the meeting counts as
    // empty although it has a line.
    meetings["m-empty"] = meetingOf("m-empty", {appLine("l1", "00:00:01", "{uh}")});
    ask.remember({"Earlier?", "Yes."}, AskScope::meeting("m-1"));

    // Named with an underscore because Case is already the alias for the error cases.
    struct Case_ {
        std::string question;
        AskScope scope;
        Case expected;
    };
    // The last two rows use a meeting that could be sent, so the question alone causes the
    // refusal. A question may have 1000 characters, and 1001 is the first length over that.
    const std::vector<Case_> cases = {
        {"What?", AskScope::meeting("nowhere"), Case::emptyTranscript},
        {"What?", AskScope::meeting("m-off"), Case::aiDisabled},
        {"What?", AskScope::meeting("m-empty"), Case::emptyTranscript},
        {"What?", AskScope::live(), Case::emptyTranscript},
        // A blank question goes to the client empty, which refuses it.
        {" \n\t ", AskScope::meeting("m-1"), Case::requestTooLarge},
        {std::string(1001, 'q'), AskScope::meeting("m-1"), Case::requestTooLarge},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf(ask.answer(c.question, c.scope)).errorCase(), c.expected)
            << c.scope.id << " " << c.question.size();
    }
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(logged.empty());
    // A question that failed must not be remembered, and it must not disturb the turns already
    // there.
    EXPECT_EQ(ask.history(AskScope::meeting("m-1")), (std::vector<ChatTurn>{{"Earlier?", "Yes."}}));
}

TEST_F(Asking, HistoryKeepsTheLastTenRedactedClampedTurnsPerScope) {
    const auto scope = AskScope::meeting("m-1");
    // Eleven turns against a limit of ten: q0 is pushed out and q1 becomes the oldest.
    for (int i = 0; i < 11; ++i) {
        ask.remember({"q" + std::to_string(i), "a" + std::to_string(i)}, scope);
    }
    // A turn lacking its question or its answer is ignored. Had these two been stored, q1 and q2
    // would have been pushed out.
    ask.remember({"", "no question"}, scope);
    ask.remember({"no answer", ""}, scope);
    auto history = ask.history(scope);
    ASSERT_EQ(history.size(), 10u);
    EXPECT_EQ(history.front(), (ChatTurn{"q1", "a1"}));
    EXPECT_EQ(history.back(), (ChatTurn{"q10", "a10"}));

    // Cut at a character: "é" written as two code points stays whole.
    const std::string accented = "e\u0301";
    // 999 letters plus the two-unit "é" make 1001, one over the limit of 1000. Cutting at 1000
    // would part the "e" from its accent, so the whole character goes and 999 remain.
    ask.remember(
        {std::string(999, 'q') + accented + "tail", "mail a@b.co " + std::string(4000, 'a')},
        AskScope::live());
    history = ask.history(AskScope::live());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].question, std::string(999, 'q'));
    EXPECT_EQ(history[0].answer.substr(0, 13), "mail [email] ");
    EXPECT_EQ(API::RequestLimits::utf16Length(history[0].answer), 4000);

    // Separate scopes; clearing one leaves the others.
    EXPECT_TRUE(ask.history(AskScope::meeting("m-2")).empty());
    ask.clearHistory(scope);
    EXPECT_TRUE(ask.history(scope).empty());
    EXPECT_EQ(ask.history(AskScope::live()).size(), 1u);

    // What is remembered goes out with the next question of that scope.
    live = meetingOf("rec", {appLine("l1", "00:00:01", "hello")});
    answer("Next?", AskScope::live());
    ASSERT_EQ(sent().size(), 1u);
    // The request carries the turns from before this question. The new turn joins the history once
    // its answer is in, which makes two.
    EXPECT_EQ(sent()[0].history, history);
    EXPECT_EQ(ask.history(AskScope::live()).size(), 2u);
}

TEST_F(Asking, NotesAreDeduplicatedRedactedAndCut) {
    EXPECT_FALSE(ask.noteList("q", std::nullopt));
    ask.setNotes([](const std::string&, const std::optional<std::string>& meetingID) {
        AskNotes notes;
        // A provider that finds nothing gives the same result as having no provider: no list at
        // all, rather than an empty one.
        if (!meetingID) return notes;
        notes.meeting = {{"n0", "meeting", "who is a@b.co", "call 0903 123 456"}};
        // With the meeting's n0 this makes 26 notes. The library's n0 repeats an id and is
        // dropped, and the remaining 25 are cut to 20, so the last one kept is n19.
        for (int i = 0; i < 25; ++i) {
            notes.library.push_back(
                {"n" + std::to_string(i), "library", "q" + std::to_string(i), "a"});
        }
        return notes;
    });
    EXPECT_FALSE(ask.noteList("q", std::nullopt));
    const auto notes = ask.noteList("q", "m-1");
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->size(), 20u);
    // Where ids clash the meeting's own note wins, because meeting notes come before library
    // notes. Question and answer are both redacted.
    EXPECT_EQ(notes->front(), (ChatNote{"n0", "meeting", "who is [email]", "call [phone]"}));
    EXPECT_EQ((*notes)[1], (ChatNote{"n1", "library", "q1", "a"}));
    EXPECT_EQ(notes->back().id, "n19");
}

TEST_F(Asking, SuggestionsOnlyWhenAskedForAndNotInTheTranscript) {
    meetings["m-1"] = meetingOf("m-1", {appLine("l1", "00:00:01", "hello")});
    struct Reply {
        ChatAnswer::Status status;
        std::optional<std::string> suggestion;
        std::optional<std::string> expected;
    };
    // The suggestion is trimmed, and a blank one counts as none. With any status other than
    // notInTranscript it is ignored even if the service sent one.
    const std::vector<Reply> replies = {
        {ChatAnswer::Status::notInTranscript, "  Try the wiki.\n", "Try the wiki."},
        {ChatAnswer::Status::notInTranscript, " \n ", std::nullopt},
        {ChatAnswer::Status::notInTranscript, std::nullopt, std::nullopt},
        {ChatAnswer::Status::answered, "Try the wiki.", std::nullopt},
        {ChatAnswer::Status::fromKnowledge, "Try the wiki.", std::nullopt},
    };
    for (const auto& reply : replies) {
        answerAlways(chatAnswer(reply.status, "Not said.", {}, reply.suggestion));
        const auto result = answer("Where?", AskScope::meeting("m-1"));
        EXPECT_EQ(result.status, reply.status);
        EXPECT_EQ(result.suggestion, reply.expected);
    }
    EXPECT_EQ(sent().back().suggest, std::optional<bool>(true));
    ask.setSuggestsAnswers([] { return false; });
    answer("Where?", AskScope::meeting("m-1"));
    EXPECT_EQ(sent().back().suggest, std::nullopt);
    // Switched off, the field is left out of the body altogether instead of being sent as false.
    EXPECT_EQ(service.jobs().back().body.find("suggest"), std::string::npos);
}

TEST_F(Asking, CitationsAreSentLinesWithTheirTimeLabels) {
    // The lines sit on both sides of the hour to pin the label format: 59:59 has no hour part,
    // while 01:00:00 shows it.
    meetings["m-1"] = meetingOf("m-1", {
                                           appLine("l1", "00:59:59", "before the hour"),
                                           appLine("l2", "01:00:00", "on the hour"),
                                           appLine("l3", "01:00:05", "{um}"),
                                       });
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "Both.", {"l2", "l3", "l1", "l2"}));
    const auto result = answer("When?", AskScope::meeting("m-1"));
    // l3 was dropped as empty, so it was never sent and cannot be cited.
    EXPECT_EQ(result.citations,
              (std::vector<ResolvedCitation>{{"l2", "01:00:00", "m-1"}, {"l1", "59:59", "m-1"}}));
}

TEST_F(Asking, CatchUpSendsTheWindowBeforeTheLastLine) {
    // The window is five minutes back from the start of the last line: 12:00 less 5:00 is 07:00.
    // Line c lies exactly on that edge and is included; b, one second earlier, is not.
    auto lines = std::vector<TranscriptLine>{
        appLine("a", "00:06:00", "early"),
        appLine("b", "00:06:59", "just before the window"),
        appLine("c", "00:07:00", "first in the window"),
        appLine("d", "00:12:00", "last"),
    };
    live = meetingOf("rec", lines);
    // Line b belongs to the meeting but was outside the window. A citation counts only for lines
    // that were sent, so only c may come back.
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "You missed it.", {"b", "c"}));
    const auto result = executor.runUntilDone(ask.answer(CatchUpPrompt::miss, AskScope::live()));

    ASSERT_EQ(sent().size(), 1u);
    const auto request = sent()[0];
    EXPECT_EQ(request.question, "What did I miss (last 5 min)?");
    ASSERT_EQ(request.lines.size(), 2u);
    EXPECT_EQ(request.lines[0].id, "c");
    EXPECT_EQ(request.lines[1].id, "d");
    EXPECT_EQ(result.question, "What did I miss (last 5 min)?");
    EXPECT_EQ(result.citations, (std::vector<ResolvedCitation>{{"c", "07:00", "rec"}}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].kind, CloudRequestKind::catchUp);
    EXPECT_EQ(logged[0].meetingID, std::optional<std::string>("rec"));
    // The window went out whole: its hash, not the transcript's.
    EXPECT_EQ(logged[0].sourceContextHash,
              OrvoUI::Model::SummaryDocument::contextHash(
                  std::vector<TranscriptLine>(lines.begin() + 2, lines.end())));

    // Other prompts send everything and are plain questions.
    executor.runUntilDone(ask.answer(CatchUpPrompt::sum, AskScope::live()));
    EXPECT_EQ(sent().back().question, "Summarize so far");
    EXPECT_EQ(sent().back().lines.size(), 4u);
    EXPECT_EQ(logged.back().kind, CloudRequestKind::ask);

    // With 60 seconds the window opens at 11:00, which leaves just the last line at 12:00.
    ask.setCatchUpWindow(60);
    executor.runUntilDone(ask.answer(CatchUpPrompt::miss, AskScope::live()));
    EXPECT_EQ(sent().back().lines.size(), 1u);

    live = meetingOf("rec", {});
    EXPECT_EQ(failureOf(ask.answer(CatchUpPrompt::miss, AskScope::live())).errorCase(),
              Case::emptyTranscript);
    // Three catch-up or summary questions were sent and logged. The one over an empty recording
    // failed before sending and adds no entry.
    EXPECT_EQ(logged.size(), 3u);
}

TEST_F(Asking, EachPromptAsksItsLabel) {
    live = meetingOf("rec", {appLine("a", "00:01:00", "hello")});
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "Sure.", {"a"}));
    for (const auto prompt : OrvoUI::Model::allCases<CatchUpPrompt>()) {
        executor.runUntilDone(ask.answer(prompt, AskScope::live()));
        const auto entry = std::find_if(
            OrvoUI::Model::SampleData::promptLabels.begin(),
            OrvoUI::Model::SampleData::promptLabels.end(),
            [&](const OrvoUI::Model::PromptLabel& label) { return label.prompt == prompt; });
        // A prompt without an entry in the label table is asked by its raw value, so a newly added
        // prompt still gives a usable question.
        const std::string_view expected = entry == OrvoUI::Model::SampleData::promptLabels.end()
                                              ? OrvoUI::Model::rawValue(prompt)
                                              : entry->label;
        EXPECT_EQ(sent().back().question, expected) << OrvoUI::Model::rawValue(prompt);
    }
}

TEST_F(Asking, TheLivePathKeepsTheLatestLinesThatFit) {
    // Five lines more than the 20,000 a request may hold. The five oldest, l0 to l4, are left out
    // because the end of a live recording matters most for "now".
    live = meetingOf("rec", numbered("l", 20005));
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "Fine.", {"l0", "l20004"}));
    const auto result = answer("What now?", AskScope::live());
    const auto requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    const auto& lines = requests[0].lines;
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.front().id, "l5");
    EXPECT_EQ(lines.back().id, "l20004");
    // The oldest lines were left out, so they cannot be cited.
    EXPECT_EQ(result.citations.size(), 1u);
    EXPECT_EQ(result.citations[0].lineID, "l20004");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].lineCount, 20000);
    // The hash stands for a context that went out whole. With lines missing there must be none, or
    // the entry would claim more than was sent.
    EXPECT_FALSE(logged[0].sourceContextHash);
}

TEST_F(Asking, LogEntriesOfOneMeeting) {
    const std::vector<TranscriptLine> lines = {
        appLine("l1", "00:00:01", "{Um, }mail a@b.co or c@d.io"),
        appLine("l2", "00:00:04", "ring 0903 123 456"),
    };
    meetings["m-1"] = meetingOf("m-1", lines);
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "Ok.", {}));
    // Moves the clock away from its start, so an entry stamped with the bare start time would not
    // match.
    executor.advance(5);
    answer("What?", AskScope::meeting("m-1"));
    ASSERT_EQ(logged.size(), 1u);
    auto expected = CloudRequestLog{};
    expected.meetingID = "m-1";
    expected.kind = CloudRequestKind::ask;
    expected.sentAt = 1741064767 + 5;
    expected.lineCount = 2;
    // Two addresses in the first line and one phone number in the second. The removed filler is
    // not counted as a redaction.
    expected.redactions = 3;
    expected.meetingCount = 1;
    expected.model = "fake-model";
    expected.inputTokens = 120;
    expected.outputTokens = 30;
    expected.succeeded = true;
    // Taken over the original lines, with filler and addresses still in. Cleaning and redacting
    // therefore do not cost the entry its hash, while shortening a line does, as the long meeting
    // below shows.
    expected.sourceContextHash = OrvoUI::Model::SummaryDocument::contextHash(lines);
    // Characters are counted in the text as sent: 23 for the first line and 12 for the second, 35
    // in all.
    expected.charCount = API::RequestLimits::utf16Length("mail [email] or [email]") +
                         API::RequestLimits::utf16Length("ring [phone]");
    EXPECT_EQ(logged[0], expected);

    // A line cut to the length limit is not the window unchanged.
    meetings["m-long"] = meetingOf("m-long", {appLine("l1", "00:00:01", std::string(4001, 'x'))});
    answer("What?", AskScope::meeting("m-long"));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_FALSE(logged[1].sourceContextHash);
    EXPECT_EQ(logged[1].charCount, 4000);
}

TEST_F(Asking, FailuresAreLoggedUnlessNothingReachedTheService) {
    meetings["m-1"] = meetingOf("m-1", {appLine("l1", "00:00:01", "hello")});
    ask.remember({"Earlier?", "Yes."}, AskScope::meeting("m-1"));
    struct Failure {
        FakeAnswer answer;
        Case expected;
    };
    // In each of these the service itself replied, so the request had left the machine and has to
    // appear in the log.
    const std::vector<Failure> failures = {
        {FakeAnswer::nestedError(429, "rate_limited"), Case::rateLimited},
        {FakeAnswer::nestedError(502, "provider_error"), Case::providerError},
        {FakeAnswer::nestedError(403, "forbidden"), Case::forbidden},
    };
    for (const auto& failure : failures) {
        answerAlways(failure.answer);
        EXPECT_EQ(failureOf(ask.answer("What?", AskScope::meeting("m-1"))).errorCase(),
                  failure.expected);
    }
    ASSERT_EQ(logged.size(), failures.size());
    for (const auto& entry : logged) {
        EXPECT_FALSE(entry.succeeded);
        // A failed reply brings no usage, so model and tokens stay empty. The number of lines is
        // known from the request and is still recorded.
        EXPECT_FALSE(entry.model);
        EXPECT_FALSE(entry.inputTokens);
        EXPECT_FALSE(entry.outputTokens);
        EXPECT_EQ(entry.lineCount, 1);
    }

    // Unlogged: cancelled before sending, refused by the limits.
    std::stop_source stop;
    // The stop is requested before the question is asked, so nothing is submitted and the
    // cancellation leaves no entry.
    stop.request_stop();
    EXPECT_EQ(
        failureOf(ask.answer("What?", AskScope::meeting("m-1"), std::nullopt, stop.get_token()))
            .errorCase(),
        Case::cancelled);
    EXPECT_EQ(failureOf(ask.answer("", AskScope::meeting("m-1"))).errorCase(),
              Case::requestTooLarge);
    EXPECT_EQ(logged.size(), failures.size());
    EXPECT_EQ(ask.history(AskScope::meeting("m-1")), (std::vector<ChatTurn>{{"Earlier?", "Yes."}}));
}

TEST_F(Asking, TheExemptListIsExactly) {
    // The exempt cases are those that can end a question before the service has it. A timeout or
    // an unreadable response may come after the request arrived, so both are logged.
    const std::vector<std::pair<OrvoAPIError, bool>> cases = {
        {OrvoAPIError::requestTooLarge(API::RequestLimits::Violation::fieldInvalid("q")), true},
        {OrvoAPIError(Case::notSignedIn), true},
        {OrvoAPIError(Case::aiDisabled), true},
        {OrvoAPIError(Case::emptyTranscript), true},
        {OrvoAPIError(Case::offline), true},
        {OrvoAPIError(Case::cancelled), true},
        {OrvoAPIError(Case::timedOut), false},
        {OrvoAPIError::invalidResponse(200), false},
    };
    for (const auto& [error, exempt] : cases) {
        EXPECT_EQ(RequestLog::isExempt(error), exempt) << static_cast<int>(error.errorCase());
        // Once the service had accepted the job, every ending is logged.
        auto accepted = error;
        // The mark overrides the case: even offline or cancelled, exempt a moment ago, must now be
        // logged.
        accepted.markJobAccepted();
        EXPECT_FALSE(RequestLog::isExempt(accepted)) << static_cast<int>(error.errorCase());
    }
}

// Once the service has accepted the job, the request reached it: its end is
// a failed entry whatever ended it, a connection lost while polling and the
// user's stop included. Before that, the same failures leave no entry.
TEST_F(Asking, AJobTheServiceAcceptedIsLoggedHoweverItEnds) {
    // Wraps the ordinary transport so that submissions and polls can be made to fail separately.
    // That separates a connection lost before the job was accepted from one lost after.
    auto transport = std::make_shared<Testing::JobTransport>(
        std::make_shared<API::PlatformHTTPTransport>(executor));
    BackendAskService over{
        std::make_shared<API::OrvoAPIClient>(service.baseURL(),
                                             std::make_shared<Testing::ScriptedTokenProvider>(),
                                             executor, transport),
        executor, [](const AskScope&) {
            return std::optional(meetingOf("m-1", {appLine("l1", "00:00:01", "hello")}));
        }};
    over.setRecorder([this](const CloudRequestLog& entry) { logged.push_back(entry); });
    struct Row {
        const char* name;
        std::function<void(std::stop_source&)> arrange;
        Case expected;
        bool logs;
    };
    // The rows pair equal errors with different outcomes: offline and cancelled each appear once
    // after the job was accepted, which logs, and once before, which does not.
    const std::vector<Row> rows = {
        {"polls lost", [&](std::stop_source&) { transport->losePolls(true); }, Case::offline, true},
        {"stopped while polling",
         [&](std::stop_source& stop) {
             // Holding the job keeps it unfinished, so the client has to poll. The stop then comes
             // after a poll, when the service has already accepted the job.
             service.holdJobs();
             transport->afterPoll([&stop] { stop.request_stop(); });
         },
         Case::cancelled, true},
        {"a stored failure",
         [&](std::stop_source&) {
             // The job itself is accepted and finishes, but the result stored for it is an error.
             // That counts as a failure after acceptance.
             service.scriptNextJob(
                 {FakeOrvoService::doneJob(FakeAnswer::nestedError(500, "internal_error"))});
         },
         Case::internalError, true},
        {"submission lost", [&](std::stop_source&) { transport->loseSubmissions(true); },
         Case::offline, false},
        {"stopped before sending", [](std::stop_source& stop) { stop.request_stop(); },
         Case::cancelled, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        logged.clear();
        std::stop_source stop;
        row.arrange(stop);
        EXPECT_EQ(failureOf(over.answer("What?", AskScope::meeting("m-1"), std::nullopt,
                                        stop.get_token()))
                      .errorCase(),
                  row.expected);
        ASSERT_EQ(logged.size(), row.logs ? 1u : 0u);
        if (row.logs) {
            EXPECT_EQ(logged[0].kind, CloudRequestKind::ask);
            EXPECT_EQ(logged[0].lineCount, 1);
            EXPECT_FALSE(logged[0].succeeded);
            EXPECT_FALSE(logged[0].model);
        }
        // However a question fails, logged or not, its turn is not remembered.
        EXPECT_TRUE(over.history(AskScope::meeting("m-1")).empty());
        transport->losePolls(false);
        transport->loseSubmissions(false);
        // The callback refers to this round's stop source, which is gone when the round ends. It
        // has to be cleared here, together with the other settings, before the next row.
        transport->afterPoll({});
        service.releaseJobs();
    }
}

// Library questions.

struct AskingTheLibrary : Asking {
    // Adds what matters across meetings: the title shown beside the speaker and the folder used to
    // filter by workspace. Both stay unset unless given.
    AskTranscript libraryMeeting(std::string id, std::vector<TranscriptLine> lines,
                                 std::optional<std::string> title = std::nullopt,
                                 std::optional<std::string> folder = std::nullopt) {
        auto meeting = meetingOf(std::move(id), std::move(lines));
        meeting.title = std::move(title);
        meeting.folderID = std::move(folder);
        return meeting;
    }
};

TEST_F(AskingTheLibrary, OnlyEligibleMeetingsOfTheWorkspaceGoOut) {
    // Five meetings, of which two qualify. The others each fail for one reason: AI switched off,
    // no lines, or another folder.
    auto off = libraryMeeting("m-off", {appLine("x1", "00:00:01", "secret")}, "Off", "f1");
    off.aiEnabled = false;
    auto first = libraryMeeting("m-a", {appLine("a1", "00:00:01", "alpha")}, std::nullopt, "f1");
    first.glossary = {"Alpha"};
    first.attached = "attached text";
    auto empty = libraryMeeting("m-empty", {}, std::nullopt, "f1");
    auto elsewhere = libraryMeeting("m-b", {appLine("b1", "00:00:01", "beta")}, "B", "f2");
    auto third =
        libraryMeeting("m-c", {appLine("c1", "00:00:02", "gamma", "s2")}, std::nullopt, "f1");
    library = {off, first, empty, elsewhere, third};
    // "c1" is a real line id but lacks the meeting prefix it was sent with, so it matches no sent
    // key and is dropped.
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "Across.", {"m2~c1", "c1", "m1~a1"}));

    const auto result = answer("  Which?  ", AskScope::folder("f1"));
    ASSERT_EQ(libraryCalls.size(), 1u);
    // The library provider gets the question exactly as typed, spaces included. Trimming happens
    // later, for the request and the result.
    EXPECT_EQ(libraryCalls[0].first, "  Which?  ");
    EXPECT_EQ(libraryCalls[0].second, std::optional<std::string>("f1"));
    ASSERT_EQ(service.jobs().size(), 1u);
    // Meetings are numbered after filtering, so m-a is m1 and m-c is m2 with no gap for those left
    // out. The prefix keeps equal line ids of different meetings apart. The attached text of a
    // single meeting is not sent here.
    EXPECT_EQ(service.jobs()[0].body,
              R"({"meeting_id":"library","language_hint":"en","glossary":["Alpha"],"lines":[)"
              R"({"id":"m1~a1","start":1.0,"end":1.0,"speaker":"Ann","text":"alpha"},)"
              R"({"id":"m2~c1","start":2.0,"end":2.0,"speaker":"Bo","text":"gamma"}],)"
              R"("question":"Which?","suggest":true})");
    EXPECT_EQ(result.question, "Which?");
    // The prefixed keys are turned back into the line's own id and its meeting, in the order of
    // the reply.
    EXPECT_EQ(result.citations,
              (std::vector<ResolvedCitation>{{"c1", "00:02", "m-c"}, {"a1", "00:01", "m-a"}}));

    // Nothing eligible: why, with nothing sent or logged.
    const auto before = logged.size();
    EXPECT_EQ(failureOf(ask.answer("Which?", AskScope::folder("f9"))).errorCase(),
              Case::emptyTranscript);
    // If a meeting was left out because AI is off, that is the reason given, even though another
    // one was merely empty.
    library = {off, empty};
    EXPECT_EQ(failureOf(ask.answer("Which?", AskScope::allMeetings())).errorCase(),
              Case::aiDisabled);
    library = {};
    EXPECT_EQ(failureOf(ask.answer("Which?", AskScope::allMeetings())).errorCase(),
              Case::emptyTranscript);
    EXPECT_EQ(libraryCalls.back().second, std::nullopt);
    EXPECT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(logged.size(), before);
}

TEST_F(AskingTheLibrary, KeysAndTitleLabels) {
    // "m1~" and 123 + 2 characters make 128; with 4 more the key is too long.
    const std::string longID(123, 'i');
    library = {
        libraryMeeting(
            "m-a",
            {appLine("a1", "00:00:01", "alpha"), appLine(longID + "ok", "00:00:02", "fits"),
             appLine(longID + "long", "00:00:03", "too long a key")},
            "Plan with a@b.co"),
        libraryMeeting("m-b", {appLine("b1", "00:00:01", "beta")}, std::string(300, 't')),
        libraryMeeting("m-c", {appLine("c1", "00:00:01", "gamma")}),
    };
    // The reply also cites the line whose key was too long. It was never sent, so that citation
    // has to disappear.
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "Keys.",
                            {"m1~" + longID + "long", "m3~c1", "m1~" + longID + "ok"}));
    const auto result = answer("Which?", AskScope::allMeetings());
    const auto request = sent().at(0);
    ASSERT_EQ(request.lines.size(), 4u);
    EXPECT_EQ(request.lines[0].id, "m1~a1");
    EXPECT_EQ(request.lines[0].speaker, "Ann \u00b7 Plan with [email]");
    EXPECT_EQ(request.lines[1].id, "m1~" + longID + "ok");
    EXPECT_EQ(request.lines[2].id, "m2~b1");
    // Speaker and title together are cut to 200: "Ann · " takes 6, which leaves 194 of the 300
    // letters.
    EXPECT_EQ(request.lines[2].speaker, "Ann \u00b7 " + std::string(194, 't'));
    EXPECT_EQ(request.lines[3].id, "m3~c1");
    EXPECT_EQ(request.lines[3].speaker, "Ann");
    EXPECT_EQ(result.citations, (std::vector<ResolvedCitation>{{"c1", "00:01", "m-c"},
                                                               {longID + "ok", "00:02", "m-a"}}));
    // One question over the library gives one entry for each included meeting, here three. The
    // count of the first is 2 because the line with the overlong key did not go out.
    EXPECT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].lineCount, 2);
}

TEST_F(AskingTheLibrary, TheEarliestMeetingsFitFirstAndOnlyIncludedOnesAreLogged) {
    // 19,998 lines leave room for two more. The second meeting is therefore cut after b2, and the
    // third gets no place at all, so it must be missing from the log as well.
    library = {
        libraryMeeting("m-a", numbered("a", 19998)),
        libraryMeeting(
            "m-b", {appLine("b1", "00:00:01", "one mail a@b.co"), appLine("b2", "00:00:02", "two"),
                    appLine("b3", "00:00:03", "three")}),
        libraryMeeting("m-c", {appLine("c1", "00:00:01", "left out", "s1", LineLanguage::vi)}),
    };
    // b3 belongs to an included meeting but fell to the cut, so citing it gives nothing.
    answerAlways(chatAnswer(ChatAnswer::Status::answered, "Most.", {"m2~b2", "m2~b3"}));
    executor.advance(2);
    const auto result = answer("Which?", AskScope::allMeetings());
    const auto request = sent().at(0);
    ASSERT_EQ(request.lines.size(), 20000u);
    EXPECT_EQ(request.lines.back().id, "m2~b2");
    // The language of every line of the included meetings only.
    EXPECT_EQ(request.languageHint, API::LanguageHint::en);
    EXPECT_EQ(result.citations, (std::vector<ResolvedCitation>{{"b2", "00:02", "m-b"}}));

    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].meetingID, std::optional<std::string>("m-a"));
    EXPECT_EQ(logged[0].lineCount, 19998);
    EXPECT_EQ(logged[1].meetingID, std::optional<std::string>("m-b"));
    EXPECT_EQ(logged[1].lineCount, 2);
    // Only the two lines that went out count: 16 characters for the redacted b1 and 3 for "two".
    EXPECT_EQ(logged[1].charCount, API::RequestLimits::utf16Length("one mail [email]") + 3);
    EXPECT_EQ(logged[1].redactions, 1);
    for (const auto& entry : logged) {
        EXPECT_EQ(entry.kind, CloudRequestKind::askAcross);
        // Every entry gives the number of meetings that took part, 2, and not the 3 in the
        // library.
        EXPECT_EQ(entry.meetingCount, 2);
        EXPECT_TRUE(entry.succeeded);
        EXPECT_EQ(entry.sentAt, 1741064767 + 2);
        EXPECT_FALSE(entry.sourceContextHash);
    }
    // The question's tokens are counted once, on the first entry.
    EXPECT_EQ(logged[0].model, std::optional<std::string>("fake-model"));
    EXPECT_EQ(logged[0].inputTokens, std::optional<std::int64_t>(120));
    EXPECT_EQ(logged[0].outputTokens, std::optional<std::int64_t>(30));
    EXPECT_FALSE(logged[1].model);
    EXPECT_FALSE(logged[1].inputTokens);
    EXPECT_FALSE(logged[1].outputTokens);

    answerAlways(FakeAnswer::nestedError(500, "internal_error"));
    // A failed library question is logged the same way, with one failed entry for each of the two
    // meetings.
    EXPECT_EQ(failureOf(ask.answer("Which?", AskScope::allMeetings())).errorCase(),
              Case::internalError);
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_FALSE(logged[2].succeeded);
    EXPECT_FALSE(logged[2].model);
    EXPECT_FALSE(logged[3].succeeded);
}

TEST_F(AskingTheLibrary, AConversationLastsWhileItCoversTheSameMeetings) {
    const auto a = libraryMeeting("m-a", {appLine("a1", "00:00:01", "alpha")});
    const auto b = libraryMeeting("m-b", {appLine("b1", "00:00:01", "beta")});
    const auto c = libraryMeeting("m-c", {appLine("c1", "00:00:01", "gamma")});
    // Numbers the answers by call so that each remembered turn can be recognised, and cites the
    // first line sent.
    answerWith([](const ChatRequest& request, std::size_t call) {
        return chatAnswer(ChatAnswer::Status::answered, "Answer " + std::to_string(call),
                          {request.lines.front().id});
    });
    const auto scope = AskScope::folder("f1");
    auto inFolder = [](AskTranscript meeting) {
        meeting.folderID = "f1";
        return meeting;
    };
    library = {inFolder(a), inFolder(b)};
    answer("First?", scope);
    answer("Second?", scope);
    EXPECT_EQ(sent()[0].history, std::nullopt);
    EXPECT_EQ(sent()[1].history, (std::vector<ChatTurn>{{"First?", "Answer 0"}}));
    // The same meetings in another order are the same set.
    library = {inFolder(b), inFolder(a)};
    answer("Third?", scope);
    EXPECT_EQ(sent()[2].history->size(), 2u);
    // A new meeting starts the conversation again, even if the request fails.
    library = {inFolder(a), inFolder(b), inFolder(c)};
    service.aiRoute("v1/chat", [](const Testing::FakeRequest&) {
        return FakeAnswer::nestedError(502, "provider_error");
    });
    EXPECT_EQ(failureOf(ask.answer("Fourth?", scope)).errorCase(), Case::providerError);
    // The failed request had already gone out without history. The old conversation is thus
    // dropped before sending, not when an answer arrives.
    EXPECT_EQ(sent()[3].history, std::nullopt);
    EXPECT_TRUE(ask.history(scope).empty());
    // The whole library is a conversation of its own.
    EXPECT_TRUE(ask.history(AskScope::allMeetings()).empty());
}

TEST_F(AskingTheLibrary, OverlappingQuestionsOverDifferentMeetingsDoNotMixTurns) {
    const auto a = libraryMeeting("m-a", {appLine("a1", "00:00:01", "alpha")});
    const auto b = libraryMeeting("m-b", {appLine("b1", "00:00:01", "beta")});
    const auto scope = AskScope::allMeetings();

    library = {a};
    // Holding the jobs lets both questions be under way at once, so the set of meetings can change
    // between asking and answering.
    service.holdJobs();
    auto first = ask.answer("Over A?", scope);
    // Runs the first question up to the point where it waits for its job, so it reads library {a}
    // before the field is replaced.
    executor.drain();
    ASSERT_EQ(service.jobs().size(), 1u);

    // While the first waits, a second covering other meetings is asked.
    library = {b};
    auto second = ask.answer("Over B?", scope);
    executor.drain();
    ASSERT_EQ(service.jobs().size(), 2u);
    service.releaseJobs();
    // The question over A is finished first, at a time when the conversation already covers B. Its
    // answer still reaches the asker, but its turn must not be stored.
    executor.runUntilDone(std::move(first));
    executor.runUntilDone(std::move(second));

    // Only the turn over B belongs to the conversation that now holds.
    EXPECT_EQ(ask.history(scope), (std::vector<ChatTurn>{{"Over B?", "The answer."}}));
    library = {b};
    answer("Again over B?", scope);
    EXPECT_EQ(sent()[2].history, (std::vector<ChatTurn>{{"Over B?", "The answer."}}));
}

// A forgotten conversation starts again, and a reply to a question asked
// before it was forgotten stays out of the new one.
TEST_F(AskingTheLibrary, AForgottenConversationKeepsALateReplyOut) {
    meetings["m-1"] = meetingOf("m-1", {appLine("l1", "00:00:01", "hello")});
    library = {libraryMeeting("m-a", {appLine("a1", "00:00:01", "alpha")})};
    // Runs for both kinds of scope, since a library conversation is also tied to its set of
    // meetings and a single meeting's is not.
    for (const auto& scope : {AskScope::meeting("m-1"), AskScope::allMeetings()}) {
        SCOPED_TRACE(scope.isAcrossMeetings() ? "library" : "one meeting");
        answer("First?", scope);
        ASSERT_EQ(ask.history(scope).size(), 1u);
        service.holdJobs();
        auto late = ask.answer("Late?", scope);
        executor.drain();
        // Clears the history while the question is still waiting. The reply that follows must be
        // returned to the asker without bringing the forgotten conversation back.
        ask.clearHistory(scope);
        EXPECT_TRUE(ask.history(scope).empty());
        service.releaseJobs();
        EXPECT_EQ(executor.runUntilDone(std::move(late)).text, "The answer.");
        EXPECT_TRUE(ask.history(scope).empty());
        answer("After?", scope);
        EXPECT_EQ(sent().back().question, "After?");
        EXPECT_EQ(sent().back().history, std::nullopt);
    }
}

TEST_F(AskingTheLibrary, AQuestionOnlyLibraryProviderSeesNoWorkspace) {
    std::vector<std::string> questions;
    // The provider here takes the question alone, so it cannot narrow its result to a folder. The
    // transcript callback returns nothing, which shows that library questions do not depend on it.
    BackendAskService plain{
        client, executor, [](const AskScope&) { return std::optional<AskTranscript>(); },
        [&](const std::string& question) {
            questions.push_back(question);
            auto meeting = meetingOf("m-a", {appLine("a1", "00:00:01", "alpha")});
            meeting.folderID = "f1";
            return std::vector<AskTranscript>{meeting};
        }};
    EXPECT_EQ(executor.runUntilDone(plain.answer("Which?", AskScope::folder("f1"))).text,
              "The answer.");
    // Meetings of other workspaces are filtered out here even so.
    EXPECT_EQ(failureOf(plain.answer("Which?", AskScope::folder("f2"))).errorCase(),
              Case::emptyTranscript);
    // The provider was asked both times, so the second question failed through filtering by folder
    // and not for want of a call.
    EXPECT_EQ(questions, (std::vector<std::string>{"Which?", "Which?"}));

    // Without a library provider, a question over all meetings ends like one over an empty
    // library.
    BackendAskService none{client, executor,
                           [](const AskScope&) { return std::optional<AskTranscript>(); }};
    EXPECT_EQ(failureOf(none.answer("Which?", AskScope::allMeetings())).errorCase(),
              Case::emptyTranscript);
}

TEST_F(Asking, TheServiceMayGoAwayWhileAQuestionWaits) {
    auto owned = std::make_unique<BackendAskService>(client, executor, [](const AskScope&) {
        return std::optional(meetingOf("m-1", {appLine("l1", "00:00:01", "hello")}));
    });
    owned->setRecorder([this](const CloudRequestLog& entry) { logged.push_back(entry); });
    service.holdJobs();
    auto task = owned->answer("What?", AskScope::meeting("m-1"));
    // Gets the request submitted before the service object is destroyed; otherwise the test would
    // not cover a question that is already waiting.
    executor.drain();
    // The waiting task must not reach back into the destroyed object. It has to hold the client
    // and the recorder it still needs for the answer and the log entry.
    owned.reset();
    service.releaseJobs();
    EXPECT_EQ(executor.runUntilDone(std::move(task)).text, "The answer.");
    // What left the machine is still logged.
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(AskingTheLibrary, NoBodyCarriesAPlantedAddressOrNumber) {
    // Each seed gives another set of texts with planted values. Seeds that plant nothing are
    // skipped, as they have no secret to look for.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const auto planted = Testing::plantedTexts(seed);
        if (planted.planted.empty()) continue;
        std::vector<TranscriptLine> lines;
        for (std::size_t i = 0; i < planted.texts.size(); ++i) {
            lines.push_back(
                appLine("l" + std::to_string(i), "00:00:0" + std::to_string(i), planted.texts[i]));
        }
        const std::string secret = planted.planted.front();
        // Captures a copy because the callback stays set on the service after this round's
        // variables are gone.
        ask.setNotes([planted](const std::string&, const std::optional<std::string>&) {
            AskNotes notes;
            for (std::size_t i = 0; i < planted.texts.size(); ++i) {
                notes.meeting.push_back({"n" + std::to_string(i), "meeting",
                                         planted.texts[i].substr(0, 400), planted.texts[i]});
            }
            return notes;
        });
        auto meeting = meetingOf("m-" + std::to_string(seed), lines);
        // Puts the secret into the glossary and the speaker name as well, and below into the
        // title, the history, the question and the reply. Each is a separate way into a request
        // body.
        meeting.glossary = {"Orvo " + secret, secret};
        meeting.speakerName = [secret](const std::string&) { return "Ann " + secret; };
        meetings[meeting.meetingID] = meeting;
        auto titled = meeting;
        titled.title = "Call " + secret;
        library = {titled};
        const auto scope = AskScope::meeting(meeting.meetingID);
        // History carries earlier questions and answers with the secrets in.
        ask.remember({"about " + secret, planted.texts.back()}, scope);
        ask.remember({"about " + secret, planted.texts.back()}, AskScope::allMeetings());
        answerAlways(chatAnswer(ChatAnswer::Status::answered, "Reply " + secret, {}));
        answer("Who is " + secret + "?", scope);
        // Asking twice matters: the first reply contains the secret and becomes history, which the
        // second request then sends along. The pair over the library does the same.
        answer("Who is " + secret + "?", scope);
        answer("Who is " + secret + "?", AskScope::allMeetings());
        answer("Who is " + secret + "?", AskScope::allMeetings());
        EXPECT_EQ(Testing::leakedSecrets(service, planted.planted), std::vector<std::string>{})
            << "seed " << seed;
    }
    // Guards against a run that skipped nearly every seed. Four questions go out for each seed
    // used, so more than 20 jobs takes at least six seeds.
    EXPECT_GT(service.jobs().size(), 20u);

    // The scan finds a question sent unredacted.
    const auto planted = Testing::plantedTexts(3);
    ASSERT_FALSE(planted.planted.empty());
    // This request goes straight to the client, past the service that redacts. The scan must
    // report it; otherwise the empty results above would prove nothing.
    ChatRequest leaking;
    leaking.meetingID = "m-1";
    leaking.lines = {API::APITranscriptLine{"l", 0, 0, "s", "text"}};
    leaking.question = "Who is " + planted.planted.front();
    executor.runUntilDone(client->chat(leaking));
    EXPECT_FALSE(Testing::leakedSecrets(service, planted.planted).empty());
}

}  // namespace
}  // namespace OrvoBackend::Adapters
