// Each AI operation against the fake: its route and decoded answer, and its
// own rules, which refuse a request before anything is sent.

#include "ClientTestSupport.h"
#include "RecordFixtures.h"

#include "OrvoBackend/API/WireJSON.h"

#include <gmock/gmock.h>

namespace OrvoBackend::API {
namespace {

using fixtures::line;
using fixtures::outlineOfSize;
using fixtures::repeated;
using Testing::FakeAnswer;
using testsupport::ClientFixture;
using testsupport::failureOf;
using Case = OrvoAPIError::Case;
using RequestLimits::Violation;

// Runs the client's AI calls against a fake service that records what reaches it, so a test can
// check both the answer and whether a request went out. The helpers below build requests that pass
// the checks, and a test then spoils one property at a time. `run` yields the decoded answer and
// `failureOf` the error, while `service.jobs()` lists the requests sent so far in order. A refusal
// counts as correct only if that list has not grown, so the job counts depend on the order of
// calls within a test.
const std::vector<APITranscriptLine> lines = {line("Hello there", "line-1"),
                                              line("General Kenobi", "line-2", "Ben")};

// The template and the other arguments are fixed, so the lines are what a caller varies. An empty
// vector therefore isolates the rule on missing lines.
WebSummaryRequest webRequest(std::vector<APITranscriptLine> with) {
    return WebSummaryRequest::make("m-1", TemplateID{"general"}, "brief", std::nullopt,
                                   std::nullopt, std::move(with), std::nullopt);
}

// Turns a web summary request into an edit by setting the four fields that the edit rules look at.
// The default instruction is acceptable, so a row that passes only a document and a selection
// tests those two alone. The selection has to occur in the document for the request to go out.
WebSummaryRequest webEdit(std::string document, std::string selection,
                          std::string instruction = "Shorter") {
    auto request = webRequest(lines);
    request.operation = "edit";
    request.document = std::move(document);
    request.selection = std::move(selection);
    request.instruction = std::move(instruction);
    return request;
}

// Strings are taken as given, even empty ones, because the limits of a summary edit have no lower
// bound. The meeting, operation and lines stay the same, so a refusal can only come from the three
// arguments.
SummaryEditRequest summaryEdit(std::string instruction, std::string document,
                               std::string selection) {
    SummaryEditRequest request;
    request.meetingID = "m-1";
    request.instruction = std::move(instruction);
    request.document = std::move(document);
    request.selection = std::move(selection);
    request.operation = "refine";
    request.lines = lines;
    return request;
}

using AIOperations = ClientFixture;

TEST_F(AIOperations, EachGoesToItsRouteAndDecodesItsAnswer) {
    SummaryRequest summary;
    summary.meetingID = "m-1";
    summary.template_ = TemplateID{"general"};
    summary.lines = lines;
    EXPECT_EQ(run(client.createSummary(summary)).summary.topics.at(0).citations,
              std::vector<std::string>{"line-1"});

    const auto web = webRequest(lines);
    EXPECT_EQ(run(client.createWebSummary(web)).webSummary.citations,
              std::vector<std::string>{"line-1"});
    // Creating and editing a web summary share one route, which is why `v1/summaries-web` appears
    // twice in the list below. The selection `a b` occurs inside the document, otherwise the
    // client would refuse the edit and the route would be missing.
    EXPECT_EQ(run(client.editWebSummary(webEdit("<p>a b</p>", "a b"))).webEdit.html,
              "<p>Edited</p>");
    EXPECT_EQ(
        run(client.editSummary(summaryEdit("Tighter", "# Notes", "Notes"))).document.citations,
        std::vector<std::string>{"line-1"});

    LiveSummaryRequest live;
    live.meetingID = "m-1";
    live.lines = lines;
    EXPECT_EQ(run(client.updateLiveSummary(live)).liveSummary.topics.size(), 1u);

    ChatRequest chat;
    chat.meetingID = "m-1";
    chat.lines = lines;
    chat.question = "Who spoke?";
    EXPECT_EQ(run(client.chat(chat)).answer.status, ChatAnswer::Status::answered);

    const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xD9};
    EXPECT_EQ(run(client.extract(ExtractRequest::fromJPEG(jpeg))).extraction.kind, "photo");

    AgentStepRequest agent;
    agent.goal = "Find the decision";
    EXPECT_TRUE(std::holds_alternative<AgentStep::Final>(run(client.agentStep(agent)).step.kind));

    // The jobs are compared in sending order, so a new operation added to this test must have its
    // route inserted at the matching position.
    std::vector<std::string> routes;
    for (const auto& job : service.jobs()) routes.push_back(job.route);
    EXPECT_THAT(routes,
                ::testing::ElementsAre("v1/summaries", "v1/summaries-web", "v1/summaries-web",
                                       "v1/summary-edits", "v1/live-summaries", "v1/chat",
                                       "v1/extractions", "v1/agent/step"));
}

TEST_F(AIOperations, TheRequestChecksRefuseBeforeSending) {
    // The meeting ID is left unset while the template and lines are filled in, so the missing ID
    // is the rule that gets reported.
    SummaryRequest summary;
    summary.template_ = TemplateID{"general"};
    summary.lines = lines;
    EXPECT_EQ(failureOf(executor, client.createSummary(summary)),
              OrvoAPIError::requestTooLarge(Violation::meetingIDMissing()));

    auto web = webRequest({});
    EXPECT_EQ(failureOf(executor, client.createWebSummary(web)),
              OrvoAPIError::requestTooLarge(Violation::noLines()));

    ChatRequest chat;
    chat.meetingID = "m-1";
    chat.lines = lines;
    // A question that was never set is reported as one of length 0, the same violation as an empty
    // one.
    EXPECT_EQ(failureOf(executor, client.chat(chat)),
              OrvoAPIError::requestTooLarge(Violation::questionInvalid(0)));

    LiveSummaryRequest live;
    live.meetingID = "m-1";
    live.lines = lines;
    // The outline's length is measured as JSON: 65536 characters still go out and 65537 are
    // refused with the measured size in the error. The accepted call is the one job counted at the
    // end; the refusals around it add none.
    live.previous = outlineOfSize(65536);
    run(client.updateLiveSummary(live));
    live.previous = outlineOfSize(65537);
    EXPECT_EQ(failureOf(executor, client.updateLiveSummary(live)),
              OrvoAPIError::requestTooLarge(Violation::previousOutlineTooLong(65537)));
    EXPECT_EQ(service.jobs().size(), 1u);
}

TEST_F(AIOperations, WebEditRulesInOrder) {
    const std::string threeBytes = "\xE2\x82\xAC";  // €
    // 40000 characters of three bytes make exactly 120000 bytes, the largest document accepted.
    // One more character gives 120003 bytes, so the limit is shown to count bytes: 40001
    // characters alone would be far below it.
    const std::string fits = repeated(threeBytes, 40000);
    auto noOperation = webEdit("<p>a</p>", "a");
    noOperation.operation.reset();
    auto otherOperation = webEdit("<p>a</p>", "a");
    otherOperation.operation = "create";
    // Resetting the member tests an absent document, which is a different state from an empty
    // string.
    auto noDocument = webEdit("", "a");
    noDocument.document.reset();
    // An edit rule is reported before a line limit.
    auto alsoNoLines = webEdit("<p>a</p>", "b");
    alsoNoLines.lines.clear();
    auto onlyNoLines = webEdit("<p>a</p>", "a");
    onlyNoLines.lines.clear();
    // A row without a value in `refused` must be sent and answered.
    struct Row {
        const char* what;
        WebSummaryRequest request;
        std::optional<OrvoAPIError> refused;
    };
    // A broken edit rule is reported as an invalid response with status 400 although no response
    // exists, whereas the line limits use `requestTooLarge`. The last two rows rely on that
    // difference to tell which check fired.
    const auto editRefused = OrvoAPIError::invalidResponse(400);
    // The selection of 60003 bytes is 20001 repeats of a character that the document repeats 40000
    // times. It does occur in the document, so only its size can be the reason for the refusal.
    const Row rows[] = {
        {"no operation", noOperation, editRefused},
        {"another operation", otherOperation, editRefused},
        {"an empty instruction", webEdit("<p>a</p>", "a", ""), editRefused},
        {"an instruction of 2000", webEdit("<p>a</p>", "a", std::string(2000, 'i')), std::nullopt},
        {"an instruction of 2001", webEdit("<p>a</p>", "a", std::string(2001, 'i')), editRefused},
        {"no document", noDocument, editRefused},
        {"120000 bytes", webEdit(fits, threeBytes), std::nullopt},
        {"120003 bytes", webEdit(fits + threeBytes, threeBytes), editRefused},
        {"an empty selection", webEdit("<p>a</p>", ""), editRefused},
        {"a selection of 60003 bytes", webEdit(fits, repeated(threeBytes, 20001)), editRefused},
        {"a selection not in the document", webEdit("<p>a</p>", "b"), editRefused},
        {"the edit rule before the lines", alsoNoLines, editRefused},
        {"then the lines", onlyNoLines, OrvoAPIError::requestTooLarge(Violation::noLines())},
    };
    std::size_t sent = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.refused) {
            EXPECT_EQ(failureOf(executor, client.editWebSummary(row.request)), *row.refused);
        } else {
            run(client.editWebSummary(row.request));
            ++sent;
        }
        // Checked after each row rather than once at the end, so a refused request that was sent
        // anyway fails under its own row's trace.
        EXPECT_EQ(service.jobs().size(), sent);
    }
}

TEST_F(AIOperations, SummaryEditsCountUserPerceivedCharacters) {
    const std::string accented = "e\xCC\x81";  // one character, two UTF-16 units
    struct Row {
        const char* what;
        SummaryEditRequest request;
        bool sent;
    };
    // The accented rows sit exactly on a limit in characters but well over it in other units: 2000
    // of them are 4000 UTF-16 units and 6000 bytes. They would be refused if the client counted
    // either of those. The last row is 120003 bytes, the size a web edit refuses, but only 40001
    // characters against a limit of 160000.
    const Row rows[] = {
        {"all empty", summaryEdit("", "", ""), true},
        {"instruction 2000", summaryEdit(repeated(accented, 2000), "", ""), true},
        {"instruction 2001", summaryEdit(std::string(2001, 'i'), "", ""), false},
        {"document 160000", summaryEdit("", repeated(accented, 160000), ""), true},
        {"document 160001", summaryEdit("", repeated(accented, 160001), ""), false},
        {"selection 16000", summaryEdit("", "", repeated(accented, 16000)), true},
        {"selection 16001", summaryEdit("", "", std::string(16001, 's')), false},
        // 40,001 three-byte characters are too many bytes for a web edit, not here.
        {"a long three-byte document", summaryEdit("", repeated("\xE2\x82\xAC", 40001), ""), true},
    };
    std::size_t sent = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.sent) {
            run(client.editSummary(row.request));
            ++sent;
        } else {
            EXPECT_EQ(failureOf(executor, client.editSummary(row.request)),
                      OrvoAPIError::invalidResponse(400));
        }
        EXPECT_EQ(service.jobs().size(), sent);
    }
}

TEST_F(AIOperations, AgentStepLimits) {
    // Takes the four sizes in the order goal, tools, steps, known IDs. The goal is built from
    // emoji, so its limit of 8000 is tested with text whose byte count is much larger than its
    // character count.
    auto request = [](std::size_t goal, std::size_t tools, std::size_t steps, std::size_t ids) {
        AgentStepRequest r;
        r.goal = repeated(fixtures::emoji, goal);
        r.tools.assign(tools, AgentToolSpec{"search", "Searches"});
        r.steps.assign(steps, AgentStepMessage{"tool", "ok"});
        r.knownIDs.assign(ids, "line-1");
        return r;
    };
    run(client.agentStep(request(8000, 16, 24, 5000)));
    // Nothing is required to be present: an empty goal with no tools, steps or IDs is still sent.
    run(client.agentStep(request(0, 0, 0, 0)));
    // Each request exceeds one limit by one and keeps the other three at their maximum, so no
    // refusal can be caused by another field. The error names `agent` in all four cases and does
    // not tell which limit was passed.
    const AgentStepRequest over[] = {request(8001, 16, 24, 5000), request(8000, 17, 24, 5000),
                                     request(8000, 16, 25, 5000), request(8000, 16, 24, 5001)};
    for (const auto& r : over) {
        EXPECT_EQ(failureOf(executor, client.agentStep(r)),
                  OrvoAPIError::requestTooLarge(Violation::fieldInvalid("agent")));
    }
    EXPECT_EQ(service.jobs().size(), 2u);
}

TEST_F(AIOperations, PicturesAreReadThroughAnExtraction) {
    const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0xFF, 0xD9};
    // A default request has no image and is refused before sending. The empty job list matters
    // further down, where `jobs().at(0)` must be the first picture.
    EXPECT_EQ(failureOf(executor, client.extract(ExtractRequest{})),
              OrvoAPIError::requestTooLarge(Violation::fieldInvalid("image")));
    EXPECT_TRUE(service.jobs().empty());

    // The text has whitespace at both ends and the kind starts with a space. The expected result
    // shows that only the text is trimmed: the kind goes between the parentheses unchanged, as `(
    // Chart)`.
    service.aiRoute("v1/extractions", [](const Testing::FakeRequest&) {
        return FakeAnswer::json(200,
                                R"({"extraction":{"kind":" Chart","text":" \n Q3 up 4% \t\n"},)"
                                R"("usage":{"model":"m","input_tokens":1,"output_tokens":1}})");
    });
    // 250 two-byte characters are cut to 200 characters, which is 400 bytes, so the cut counts
    // characters and cannot split one. The second comparison shows that `describePicture` sends
    // the same request that `fromJPEG` builds from the full name.
    const std::string name = repeated("\xC3\xA9", 250);
    EXPECT_EQ(run(client.describePicture(jpeg, name)), "( Chart) Q3 up 4%");
    const auto sent = decode<ExtractRequest>(service.jobs().at(0).body);
    EXPECT_EQ(sent.name, repeated("\xC3\xA9", 200));
    EXPECT_EQ(sent, ExtractRequest::fromJPEG(jpeg, name));

    // Registering the route again replaces its answer for the calls that follow. The text here is
    // blank once trimmed, the ideographic space U+3000 included, and a picture without text is a
    // failure even though the service answered 200.
    service.aiRoute("v1/extractions", [](const Testing::FakeRequest&) {
        return FakeAnswer::json(200,
                                R"({"extraction":{"kind":"photo","text":" \n\u3000 "},)"
                                R"("usage":{"model":"m","input_tokens":1,"output_tokens":1}})");
    });
    EXPECT_EQ(failureOf(executor, client.describePicture(jpeg, "p.jpg")),
              OrvoAPIError::invalidResponse(200));

    // The largest picture whose data URL fits, and one byte more.
    const std::vector<std::uint8_t> largest(254982, 0x41);
    service.aiRoute("v1/extractions", [](const Testing::FakeRequest&) {
        return FakeAnswer::json(200,
                                R"({"extraction":{"kind":"photo","text":"x"},)"
                                R"("usage":{"model":"m","input_tokens":1,"output_tokens":1}})");
    });
    EXPECT_EQ(run(client.describePicture(largest, "big")), "(photo) x");
    auto tooLarge = largest;
    tooLarge.push_back(0x41);
    EXPECT_EQ(failureOf(executor, client.describePicture(tooLarge, "big")),
              OrvoAPIError::requestTooLarge(Violation::fieldInvalid("image")));
    // The three jobs are the chart, the blank text and the largest picture. The blank one counts
    // because its failure was found in the answer, not in the request.
    EXPECT_EQ(service.jobs().size(), 3u);
}

}  // namespace
}  // namespace OrvoBackend::API
