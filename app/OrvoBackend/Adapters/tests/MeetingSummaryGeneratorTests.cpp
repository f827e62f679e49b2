// Summary generation against the fake service: the request it sends, the
// checks that send nothing, the cloud log entry, and the meeting context.

#include "OrvoBackend/Adapters/MeetingSummaryGenerator.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/PlantedSecrets.h"
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include "Lines.h"
#include "testing/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Adapters {
namespace {

using API::OrvoAPIError;
using Case = OrvoAPIError::Case;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::LineLanguage;
using OrvoUI::Model::TranscriptLine;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;

using test::appLine;
using test::nameOf;

// Fixture for the generator tests. The generator calls the fake service through a real client, and
// the executor both runs the tasks and supplies the time. Members are built in the order they
// stand: the client needs the service's address and the executor, and the generator needs the
// client, so keep that order.
struct Generation : ::testing::Test {
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    FakeOrvoService service;
    std::shared_ptr<API::OrvoAPIClient> client = std::make_shared<API::OrvoAPIClient>(
        service.baseURL(), std::make_shared<Testing::ScriptedTokenProvider>(), executor);
    std::vector<CloudRequestLog> logged;
    // The clock is a fixed start plus the executor's own time, so a logged time shows exactly how
    // long a call waited. Entries are collected in the order they are logged.
    MeetingSummaryGenerator generator{
        client, [this] { return 1741064767 + executor.now(); },
        [this](const CloudRequestLog& entry) { logged.push_back(entry); }};

    void TearDown() override { service.release(); }

    // Fixes the arguments the tests don't vary. The blank glossary term is there to be dropped,
    // and 30.0 becomes the end of the last line.
    QCoro::Task<GeneratedSummary> generate(std::vector<TranscriptLine> lines,
                                           std::string instruction = "", bool aiEnabled = true,
                                           std::string attached = "") {
        return generator.generate("m-1", std::move(lines), nameOf, aiEnabled,
                                  API::TemplateID{"standup"}, std::nullopt, {"Orvo", " "}, 30.0,
                                  std::nullopt, std::move(instruction), std::move(attached));
    }

    // Runs the task to its end and hands back the error for comparison. Another exception type
    // passes through and fails the test. A task that succeeds adds a failure and returns a
    // placeholder, so the caller's own check can still run.
    OrvoAPIError failureOf(QCoro::Task<GeneratedSummary> task) {
        try {
            executor.runUntilDone(std::move(task));
        } catch (const OrvoAPIError& error) {
            return error;
        }
        ADD_FAILURE() << "expected a failure";
        return OrvoAPIError(Case::unexpected);
    }
};

TEST_F(Generation, SendsTheWholeTranscriptRedactedAsOneRequest) {
    const std::vector<TranscriptLine> lines = {
        appLine("l1", "00:00:01", "{Um, }write to a@b.co"),
        appLine("l2", "00:00:04", "Call 0903 123 456 ok", "s2", LineLanguage::vi),
    };
    const auto summary =
        executor.runUntilDone(generate(lines, "Mention x@y.org", true, "notes a@b.co"));
    ASSERT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(service.jobs()[0].route, "v1/summaries");
    // The body is compared byte for byte, so key order counts too. A line ends where the next one
    // starts: l1 runs from 1.0 to 4.0, and l2, the last, to the 30.0 passed in. The filler in
    // braces is gone. The attached context is expected as it was given, unlike the lines and the
    // instruction.
    EXPECT_EQ(service.jobs()[0].body,
              R"({"meeting_id":"m-1","template":"standup","language_hint":"mixed",)"
              R"("glossary":["Orvo"],"lines":[)"
              R"({"id":"l1","start":1.0,"end":4.0,"speaker":"Ann","text":"write to [email]"},)"
              R"({"id":"l2","start":4.0,"end":30.0,"speaker":"Bo","text":"Call [phone] ok"}],)"
              R"("format":"minutes","instruction":"Mention [email]","context":"notes a@b.co"})");
    // The fake cites the first sent line.
    ASSERT_EQ(summary.topics.size(), 1u);
    EXPECT_EQ(summary.topics[0].citations.at(0).lineID, "l1");
}

TEST_F(Generation, ChecksInOrderSendNothing) {
    const std::vector<TranscriptLine> fillerOnly = {appLine("l1", "00:00:01", "{Uh} ")};
    // No lines and AI off would fail two checks; getting aiDisabled shows that the permission is
    // looked at first.
    EXPECT_EQ(failureOf(generate({}, "", false)).errorCase(), Case::aiDisabled);
    // The only line is filler, so nothing is left to send and it counts as an empty transcript.
    EXPECT_EQ(failureOf(generate(fillerOnly)).errorCase(), Case::emptyTranscript);
    const std::vector<TranscriptLine> lines = {appLine("l1", "00:00:01", "Hello")};
    EXPECT_EQ(failureOf(generate(lines, std::string(2001, 'i'))),
              OrvoAPIError::invalidResponse(400));
    // The explicit length keeps the NUL inside the string; the bare literal would end after "a"
    // and pass.
    EXPECT_EQ(failureOf(generate(lines, std::string("a\0b", 3))),
              OrvoAPIError::invalidResponse(400));
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(logged.empty());

    // 2000 characters is the longest instruction accepted; 2001 was refused above.
    executor.runUntilDone(generate(lines, std::string(2000, 'i')));
    executor.runUntilDone(generate(lines));
    ASSERT_EQ(service.jobs().size(), 2u);
    // An empty instruction or context leaves its key out of the body instead of sending an empty
    // string. Index 1 is the second of the two requests.
    EXPECT_EQ(service.jobs()[1].body.find("\"instruction\""), std::string::npos);
    EXPECT_EQ(service.jobs()[1].body.find("\"context\""), std::string::npos);
}

TEST_F(Generation, LogsOneEntryAfterTheCall) {
    const std::vector<TranscriptLine> lines = {appLine("l1", "00:00:01", "mail a@b.co or c@d.io"),
                                               appLine("l2", "00:00:05", "fine")};
    // Two "running" answers make the client wait twice before the job finishes, which moves the
    // clock by 2 seconds.
    service.scriptNextJob({FakeOrvoService::runningJob(), FakeOrvoService::runningJob()});
    executor.runUntilDone(generate(lines));
    ASSERT_EQ(logged.size(), 1u);
    const auto& entry = logged[0];
    EXPECT_EQ(entry.meetingID, "m-1");
    EXPECT_EQ(entry.kind, OrvoUI::Model::CloudRequestKind::finalSummary);
    EXPECT_EQ(entry.sentAt, 1741064767 + 2);  // after two waits, not at the start
    EXPECT_EQ(entry.lineCount, 2);
    EXPECT_EQ(entry.charCount, 23 + 4);  // "mail [email] or [email]" and "fine"
    // Each replacement counts, not each line: both are in l1.
    EXPECT_EQ(entry.redactions, 2);
    EXPECT_EQ(entry.meetingCount, 1);
    EXPECT_EQ(entry.model, "fake-model");
    EXPECT_EQ(entry.inputTokens, 10);
    EXPECT_EQ(entry.outputTokens, 5);
    EXPECT_TRUE(entry.succeeded);
    // The hash is taken over the lines as the app holds them, before redaction, so it can be
    // compared with the stored transcript later.
    EXPECT_EQ(entry.sourceContextHash, OrvoUI::Model::SummaryDocument::contextHash(lines));

    // A line left out, or cut to the line limit, leaves the hash out.
    for (const auto& changed :
         {std::vector<TranscriptLine>{lines[0], appLine("l3", "00:00:09", "{Um}")},
          std::vector<TranscriptLine>{appLine("l4", "00:00:01", std::string(4001, 'x'))}}) {
        // The first list loses its filler line and the second has a line of 4001 characters. Both
        // requests still go out, as the line count shows, but neither carries the transcript
        // whole.
        executor.runUntilDone(generate(changed));
        EXPECT_FALSE(logged.back().sourceContextHash);
        EXPECT_GT(logged.back().lineCount, 0);
    }
}

TEST_F(Generation, FailuresAreLoggedUnlessExempt) {
    const std::vector<TranscriptLine> lines = {appLine("l1", "00:00:01", "Hello")};
    // 200 "running" answers outlast the client's patience, so the call ends in a timeout.
    service.scriptNextJob(std::vector<FakeAnswer>(200, FakeOrvoService::runningJob()));
    EXPECT_EQ(failureOf(generate(lines)).errorCase(), Case::timedOut);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_FALSE(logged[0].succeeded);
    // No finished answer came back, so there is no model or token count, yet the entry still says
    // how much was sent.
    EXPECT_FALSE(logged[0].model);
    EXPECT_FALSE(logged[0].inputTokens);
    EXPECT_EQ(logged[0].lineCount, 1);

    service.aiRoute("v1/summaries", [](const Testing::FakeRequest&) {
        return FakeAnswer::nestedError(502, "provider_error", "down", "r");
    });
    EXPECT_EQ(failureOf(generate(lines)).errorCase(), Case::providerError);
    EXPECT_EQ(logged.size(), 2u);

    // Offline, too large and cancelled are not logged.
    auto offlineClient = std::make_shared<API::OrvoAPIClient>(
        "http://127.0.0.1:1", std::make_shared<Testing::ScriptedTokenProvider>(), executor);
    // A second generator whose client points at a local port where no server is expected. It logs
    // to the same list, so a stray entry would show in the last count.
    MeetingSummaryGenerator offline(
        offlineClient, [] { return 0.0; },
        [this](const CloudRequestLog& entry) { logged.push_back(entry); });
    EXPECT_EQ(failureOf(offline.generate("m-1", lines, nameOf, true, API::TemplateID{"standup"},
                                         std::nullopt, {}, std::nullopt, std::nullopt, "", ""))
                  .errorCase(),
              Case::offline);
    // 20001 lines is too many for one request. Each gets its own id, so the number of lines is the
    // only thing out of the ordinary.
    std::vector<TranscriptLine> tooMany(20001, appLine("l", "00:00:01", "x"));
    for (std::size_t i = 0; i < tooMany.size(); ++i) tooMany[i].id = "l" + std::to_string(i);
    EXPECT_EQ(failureOf(generate(tooMany)).errorCase(), Case::requestTooLarge);
    std::stop_source stop;
    // Stopped before the call starts, so the run must end as cancelled.
    stop.request_stop();
    EXPECT_EQ(failureOf(generator.generate("m-1", lines, nameOf, true, API::TemplateID{"standup"},
                                           std::nullopt, {}, std::nullopt, std::nullopt, "", "",
                                           stop.get_token()))
                  .errorCase(),
              Case::cancelled);
    // Still the timeout and the provider error alone: none of the three failures since then added
    // an entry.
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(Generation, NoBodyCarriesAPlantedAddressOrNumber) {
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        const auto planted = Testing::plantedTexts(seed);
        std::vector<TranscriptLine> lines;
        for (std::size_t i = 0; i < planted.texts.size(); ++i) {
            lines.push_back(
                appLine("l" + std::to_string(i), "00:00:0" + std::to_string(i), planted.texts[i]));
        }
        const std::string secret = planted.planted.front();
        // The transcript, the speakers' names, the glossary, the title, the
        // attendees and the instruction all carry it.
        executor.runUntilDone(generator.generate(
            "m-1", lines, [&](const std::string&) { return "Ann " + secret; }, true,
            API::TemplateID{"standup"}, std::nullopt, {"Orvo " + secret, secret}, 30.0,
            MeetingSummaryGenerator::context("Call " + secret, 1741064767, {secret, "Bo"}),
            "mention " + secret, ""));
        // Comparing with an empty list, not just testing for emptiness, makes a failure print the
        // secrets that leaked.
        EXPECT_EQ(Testing::leakedSecrets(service, planted.planted), std::vector<std::string>{})
            << "seed " << seed;
    }
    // One job for each seed. Without this, the leak check could pass because nothing was sent.
    EXPECT_EQ(service.jobs().size(), 25u);

    // The scan itself finds what is sent unredacted, escaped or not.
    const auto planted = Testing::plantedTexts(7);
    ASSERT_FALSE(planted.planted.empty());
    API::SummaryRequest leaking;
    leaking.meetingID = "m-1";
    leaking.template_ = API::TemplateID{"standup"};
    leaking.lines = {API::APITranscriptLine{"l", 0, 0, "s", planted.texts.front()}};
    for (const auto& text : planted.texts) leaking.lines.push_back({"l", 0, 0, "s", text});
    // Goes straight to the client, past the generator and its redaction, so the planted texts
    // leave as they are and the scan must report them.
    executor.runUntilDone(client->createSummary(leaking));
    EXPECT_FALSE(Testing::leakedSecrets(service, planted.planted).empty());
}

TEST(MeetingContextOfAMeeting, InTheLocalZone) {
    const double start = 1741325400;  // 2025-03-07T05:30:00Z
    {
        // Set for this block only, so the second half can choose its own zone.
        platform::testing::ScopedTimeZone zone("UTC");
        const auto context = MeetingSummaryGenerator::context("Plan with a@b.co", start, {});
        EXPECT_EQ(context.title, "Plan with [email]");
        EXPECT_EQ(context.date, "2025-03-07");
        EXPECT_EQ(context.startedAt, "2025-03-07T05:30:00Z");
        // An empty attendee list is left out, not sent as an empty list.
        EXPECT_FALSE(context.attendees);
    }
    platform::testing::ScopedTimeZone zone("Asia/Ho_Chi_Minh");
    std::vector<std::string> attendees;
    for (int i = 0; i < 150; ++i) attendees.push_back("Person " + std::to_string(i));
    // Put in front so the cap can't hide them. " Ann " is trimmed and repeats "Ann", "ann" differs
    // by case and stays, the name of 201 characters is dropped, and the address is redacted.
    attendees.insert(attendees.begin(), {"Ann", " Ann ", "ann", std::string(201, 'n'), "b@c.io"});
    // Six hours earlier is 23:30 on 6 March in UTC but 06:30 on 7 March at +07:00, so the date
    // must come from the local zone.
    const auto context = MeetingSummaryGenerator::context("", start - 6 * 3600, attendees);
    EXPECT_FALSE(context.title);
    EXPECT_EQ(context.date, "2025-03-07");
    EXPECT_EQ(context.startedAt, "2025-03-07T06:30:00+07:00");
    ASSERT_TRUE(context.attendees);
    // Of 155 names two are dropped, which leaves 153, and the list is cut to the first 100.
    ASSERT_EQ(context.attendees->size(), 100u);
    EXPECT_EQ(
        (std::vector<std::string>(context.attendees->begin(), context.attendees->begin() + 4)),
        (std::vector<std::string>{"Ann", "ann", "[email]", "Person 0"}));
    // A title of 500 characters is cut to 400, not refused.
    EXPECT_EQ(MeetingSummaryGenerator::context(std::string(500, 't'), start, {}).title->size(),
              400u);
}

}  // namespace
}  // namespace OrvoBackend::Adapters
