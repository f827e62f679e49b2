// Web-page summaries against the fake service: a new page and an edit of a
// passage, the checks that send nothing, the sanitiser's verdict and the
// cloud log entry.

#include "OrvoBackend/Adapters/MeetingSummaryGenerator.h"

#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/PlantedSecrets.h"
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include "Lines.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Adapters {
namespace {

using API::OrvoAPIError;
using API::WebSummaryRequest;
using Case = OrvoAPIError::Case;
using OrvoUI::Model::CloudRequestKind;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::TranscriptLine;
using OrvoUI::Model::WebEdit;
using OrvoUI::Model::WebSummary;
using OrvoUI::Model::WebSummaryLayout;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;

using test::appLine;
using test::nameOf;

using Json = nlohmann::ordered_json;

// The model name and the input token count come back in the log assertions of the first test, so a
// change here has to be made there too.
Json usage() {
    return Json{{"model", "fake-model"}, {"input_tokens", 40}, {"output_tokens", 9}};
}

Json verification() {
    return Json{{"schema_valid", true}, {"repaired", false}, {"citations_verified", true}};
}

// Wraps html in the answer to a new-page request. Layout and schema can be set per call because
// the tests check how the answer's own values shape the result. The citations list stays empty, so
// ids that show up in a returned summary must have been read from the cite tags in the html.
FakeAnswer page(const std::string& html, const std::string& layout = "report",
                const std::string& schema = "web-2") {
    return FakeAnswer::json(200, Json{{"web_summary",
                                       {{"schema_version", schema},
                                        {"template", "standup"},
                                        {"layout", layout},
                                        {"title", "Weekly"},
                                        {"html", html},
                                        {"citations", Json::array()}}},
                                      {"verification", verification()},
                                      {"usage", usage()}}
                                     .dump());
}

// Answer to an edit: the passage sits under "web_edit" rather than "web_summary", and it has no
// template, layout or title.
FakeAnswer editedPassage(const std::string& html) {
    return FakeAnswer::json(
        200, Json{{"web_edit",
                   {{"schema_version", "web-2"}, {"html", html}, {"citations", Json::array()}}},
                  {"verification", verification()},
                  {"usage", usage()}}
                 .dump());
}

// Runs the real client and generator against the fake service and keeps each log entry in logged.
// Members are built in the order they are declared, and that order matters: the client takes the
// service's URL and the executor, and the generator takes the client.
struct WebPages : ::testing::Test {
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    FakeOrvoService service;
    std::shared_ptr<API::OrvoAPIClient> client = std::make_shared<API::OrvoAPIClient>(
        service.baseURL(), std::make_shared<Testing::ScriptedTokenProvider>(), executor);
    std::vector<CloudRequestLog> logged;
    // Both callbacks capture the fixture: the clock adds the executor's time to a fixed base, and
    // the logger appends, so tests can count entries as well as read them.
    MeetingSummaryGenerator generator{
        client, [this] { return 1741064767 + executor.now(); },
        [this](const CloudRequestLog& entry) { logged.push_back(entry); }};
    // The first line holds filler and an e-mail address, the second a phone number. The expected
    // bodies and redaction counts rest on exactly these texts.
    std::vector<TranscriptLine> lines = {
        appLine("l1", "00:00:01", "{Um, }write to a@b.co"),
        appLine("l2", "00:00:04", "Call 0903 123 456 ok", "s2"),
    };

    void TearDown() override { service.release(); }

    // The handler holds its own copy of the answer and gives it to each request until the next
    // call puts another handler on the route.
    void answerWith(FakeAnswer answer) {
        service.aiRoute("v1/summaries-web",
                        [answer](const Testing::FakeRequest&) { return answer; });
    }
    // Asks for the dashboard layout with a length of 30.0, which the request body shows as the end
    // of the last line.
    QCoro::Task<WebSummary> newPage(std::string instruction = "", std::string attached = "") {
        return generator.generateWeb("m-1", lines, nameOf, true, API::TemplateID{"standup"},
                                     WebSummaryLayout::dashboard, {"Orvo"}, 30.0, std::nullopt,
                                     std::move(instruction), std::move(attached));
    }
    // The defaults make a valid edit of a version 2 page, so a test spells out just the argument
    // it is about. The selection has to occur in the document.
    QCoro::Task<WebEdit> edit(std::string document, std::string selection,
                              std::string instruction = "Shorter", std::int64_t version = 2) {
        return generator.editWeb("m-1", lines, nameOf, true, API::TemplateID{"standup"},
                                 WebSummaryLayout::brief, std::move(document), std::move(selection),
                                 version, std::move(instruction), {}, 30.0, std::nullopt, "");
    }
    // Runs the task and hands back the OrvoAPIError it threw. A task that succeeds marks the test
    // as failed, and the placeholder error returned then lets the caller's comparisons go on.
    // Other exception types pass through.
    template <class T>
    OrvoAPIError failureOf(QCoro::Task<T> task) {
        try {
            executor.runUntilDone(std::move(task));
        } catch (const OrvoAPIError& error) {
            return error;
        }
        ADD_FAILURE() << "expected a failure";
        return OrvoAPIError(Case::unexpected);
    }
    // Decodes a request body by its position among the jobs of the whole test, counted from zero,
    // so sent(1) is the second call even after answerWith has changed the answer.
    WebSummaryRequest sent(std::size_t i) const {
        return API::decode<WebSummaryRequest>(service.jobs().at(i).body);
    }
};

TEST_F(WebPages, ANewPageAsksForVersionTwoAndIsSanitised) {
    // The onclick attribute and the script element with its content must be gone from the result,
    // while the cite tag has to survive because the citations depend on it.
    answerWith(page(
        R"html(<p onclick="x()">See <cite data-line="l2">this</cite></p><script>1</script>)html",
        "dashboard"));
    const auto summary =
        executor.runUntilDone(newPage("Mention x@y.org", "attached a@b.co stays as given"));
    ASSERT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(service.jobs()[0].route, "v1/summaries-web");
    // Comparing the whole string pins the key order as well as the values. Each line ends where
    // the next one starts, so l1 runs from 1.0 to 4.0, and the last line ends at the 30.0 passed
    // in. The instruction is redacted, but the attached context goes out exactly as given.
    EXPECT_EQ(service.jobs()[0].body,
              R"({"meeting_id":"m-1","template":"standup","layout":"dashboard",)"
              R"("language_hint":"en","glossary":["Orvo"],"lines":[)"
              R"({"id":"l1","start":1.0,"end":4.0,"speaker":"Ann","text":"write to [email]"},)"
              R"({"id":"l2","start":4.0,"end":30.0,"speaker":"Bo","text":"Call [phone] ok"}],)"
              R"("instruction":"Mention [email]","context":"attached a@b.co stays as given",)"
              R"("version":2})");
    EXPECT_EQ(summary.layout, WebSummaryLayout::dashboard);
    EXPECT_EQ(summary.title, "Weekly");
    EXPECT_EQ(summary.html, R"(<p>See <cite data-line="l2">this</cite></p>)");
    // The answer's own citations list was empty, so this id was taken from the cite tag in the
    // html.
    EXPECT_EQ(summary.citations, std::vector<std::string>{"l2"});
    EXPECT_EQ(summary.version, 2);

    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].kind, CloudRequestKind::finalSummary);
    EXPECT_TRUE(logged[0].succeeded);
    EXPECT_EQ(logged[0].model, std::optional<std::string>("fake-model"));
    EXPECT_EQ(logged[0].inputTokens, std::optional<std::int64_t>(40));
    EXPECT_EQ(logged[0].lineCount, 2);
    // The body holds three placeholders, two in the lines and one in the instruction. The expected
    // count of two matches the lines alone.
    EXPECT_EQ(logged[0].redactions, 2);
    // "{Um, }" is filler, so every line went out as it reads.
    EXPECT_EQ(logged[0].sourceContextHash, OrvoUI::Model::SummaryDocument::contextHash(lines));

    // Neither instruction nor context when both are empty.
    executor.runUntilDone(newPage());
    // Index 1 is the call just made. Empty strings are left out of the request instead of being
    // sent as empty values.
    EXPECT_FALSE(sent(1).instruction);
    EXPECT_FALSE(sent(1).context);
    EXPECT_FALSE(sent(1).operation);
}

TEST_F(WebPages, TheAnswersLayoutAndSchemaDecideWhatIsReturned) {
    struct Answer_ {
        std::string layout;
        std::string schema;
        WebSummaryLayout expectedLayout;
        std::int64_t expectedVersion;
    };
    // Layout names match by exact case: "Brief" and the unknown "poster" both come back as
    // dashboard, which is also what newPage asked for. The schema has to read "web-2" to give
    // version 2; a bare "2" gives version 1.
    const std::vector<Answer_> answers = {
        {"brief", "web-2", WebSummaryLayout::brief, 2},
        {"Brief", "web-2", WebSummaryLayout::dashboard, 2},
        {"poster", "web-1", WebSummaryLayout::dashboard, 1},
        {"free", "2", WebSummaryLayout::free, 1},
    };
    for (const auto& answer : answers) {
        answerWith(page(R"(<p><cite data-line="l1">x</cite></p>)", answer.layout, answer.schema));
        const auto summary = executor.runUntilDone(newPage());
        EXPECT_EQ(summary.layout, answer.expectedLayout) << answer.layout;
        EXPECT_EQ(summary.version, answer.expectedVersion) << answer.schema;
    }
}

TEST_F(WebPages, ARejectedPageFailsAfterItsAnswerWasLogged) {
    // Four ways to fail: no citation, a citation of an id that is not among the lines, nothing but
    // blanks, and a page that is too long at 120001 characters plus 7 for its tags.
    const std::vector<std::string> rejected = {
        "<p>No citation at all</p>",
        R"(<p><cite data-line="l9">a line never sent</cite></p>)",
        "   ",
        "<p>" + std::string(120001, 'x') + "</p>",
    };
    for (const auto& html : rejected) {
        answerWith(page(html));
        const auto error = failureOf(newPage());
        // The service answered 200 each time, so the 422 is raised on this side, after the answer
        // has been checked.
        EXPECT_EQ(error.errorCase(), Case::invalidResponse) << html.substr(0, 40);
        EXPECT_EQ(error.number(), std::optional<std::int64_t>(422));
    }
    // One entry per page, each marked as succeeded: the log records how the call went, not the
    // verdict on the html.
    ASSERT_EQ(logged.size(), rejected.size());
    for (const auto& entry : logged) EXPECT_TRUE(entry.succeeded);
}

TEST_F(WebPages, AnEditSendsTheRedactedPassageAndItsPageVersion) {
    answerWith(editedPassage(R"(<p>Short <img src="x">text</p>)"));
    // The address lies inside the selected passage, so document and selection both have to be
    // redacted, and in the same way, or the passage could no longer be found in the page that is
    // sent.
    const std::string document = "<h1>Plan</h1><p>Mail a@b.co soon</p><p>Rest</p>";
    const auto edited =
        executor.runUntilDone(edit(document, "<p>Mail a@b.co soon</p>", "Call 0903 123 456"));
    auto request = sent(0);
    EXPECT_EQ(request.operation, std::optional<std::string>("edit"));
    EXPECT_EQ(request.version, std::optional<std::int64_t>(2));
    // The whole page goes out with the passage, and the paragraphs around the selection stay as
    // they were.
    EXPECT_EQ(request.document,
              std::optional<std::string>("<h1>Plan</h1><p>Mail [email] soon</p><p>Rest</p>"));
    EXPECT_EQ(request.selection, std::optional<std::string>("<p>Mail [email] soon</p>"));
    EXPECT_EQ(request.instruction, std::optional<std::string>("Call [phone]"));
    EXPECT_EQ(request.layout, "brief");
    // An edit needs no citation; the passage is sanitised all the same.
    EXPECT_EQ(edited.html, "<p>Short text</p>");
    EXPECT_TRUE(edited.citations.empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].succeeded);

    // A version-1 page sends no version and is held to version 1's size.
    answerWith(editedPassage("<p>" + std::string(70000, 'x') + "</p>"));
    // The passage is 70000 characters plus 7 for its tags. That is too long for a version 1 page,
    // while the same answer is accepted below for a page of version 3.
    const auto error = failureOf(edit("<p>a</p>", "<p>a</p>", "Longer", 1));
    EXPECT_EQ(error.number(), std::optional<std::int64_t>(422));
    EXPECT_FALSE(sent(1).version);
    answerWith(editedPassage("<p>" + std::string(70000, 'x') + "</p>"));
    EXPECT_EQ(executor.runUntilDone(edit("<p>a</p>", "<p>a</p>", "Longer", 3)).html.size(), 70007u);
    // The page was at version 3, yet the request says 2: the field does not simply repeat the
    // page's version number.
    EXPECT_EQ(sent(2).version, std::optional<std::int64_t>(2));
}

TEST_F(WebPages, RefusedRequestsSendAndLogNothing) {
    const std::string document = "<p>Alpha beta</p>";
    // The name labels a failing case and also picks the page: the loop looks for "client" and
    // "unredacted" in it, so rewording those two names changes what is tested.
    struct Refused {
        std::string name;
        std::string selection;
        std::string instruction;
    };
    // The NUL case passes its length, 5 + 1 + 2 = 8, because a plain literal would end at the NUL
    // and leave the acceptable instruction "Short".
    const std::vector<Refused> refused = {
        {"2001 characters", "Alpha", std::string(2001, 'i')},
        {"a NUL", "Alpha", std::string("Short\0er", 8)},
        {"a blank instruction", "Alpha", " \n\t "},
        {"an empty selection", "", "Shorter"},
        {"a selection not in the document", "Gamma", "Shorter"},
        // Found in the page as typed, but the number around it goes out redacted.
        {"a selection only the unredacted page holds", "0903 123", "Shorter"},
        {"a selection past the client's size", std::string(60001, 'x'), "Shorter"},
    };
    for (const auto& r : refused) {
        // The oversized selection is appended to the page so that it can be found there, which
        // leaves its size as the one reason to refuse it. The phone case adds the full number,
        // which is replaced as a whole before "0903 123" is looked for.
        const auto page = r.name.find("client") != std::string::npos ? document + r.selection
                          : r.name.find("unredacted") != std::string::npos
                              ? document + "<p>Call 0903 123 456</p>"
                              : document;
        const auto error = failureOf(edit(page, r.selection, r.instruction));
        EXPECT_EQ(error.errorCase(), Case::invalidResponse) << r.name;
        EXPECT_EQ(error.number(), std::optional<std::int64_t>(400)) << r.name;
    }
    // Before any of those: AI off and nothing to send.
    EXPECT_EQ(failureOf(generator.editWeb("m-1", lines, nameOf, false, API::TemplateID{"standup"},
                                          WebSummaryLayout::brief, document, "", 2, "", {},
                                          std::nullopt, std::nullopt, ""))
                  .errorCase(),
              Case::aiDisabled);
    // A line that is all filler has no text left to send. The next two calls also carry a blank or
    // overlong instruction, and the empty transcript must still be the error reported, which fixes
    // the order of the checks.
    lines = {appLine("l1", "00:00:01", "{uh}")};
    EXPECT_EQ(failureOf(edit(document, "", "")).errorCase(), Case::emptyTranscript);
    EXPECT_EQ(failureOf(newPage(std::string(2001, 'i'))).errorCase(), Case::emptyTranscript);
    // Covers every refusal above at once, so it has to stay ahead of the accepted edit below.
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(logged.empty());

    // Exactly 2000 characters is an instruction like any other.
    lines = {appLine("l1", "00:00:01", "hello")};
    answerWith(editedPassage("<p>ok</p>"));
    // The selection and page are those of the 2001 character case, so one character alone decides
    // between refusal and sending.
    executor.runUntilDone(edit(document, "Alpha", std::string(2000, 'i')));
    EXPECT_EQ(service.jobs().size(), 1u);
}

TEST_F(WebPages, FailuresOfTheCallAreLoggedUnlessNothingReachedTheService) {
    // A refusal by the service still counts as a call that was made, so it is logged, but as
    // failed and without model or token counts.
    answerWith(FakeAnswer::nestedError(429, "rate_limited"));
    EXPECT_EQ(failureOf(newPage()).errorCase(), Case::rateLimited);
    std::stop_source stop;
    // The stop is requested before the generator is called, so the call ends as cancelled before a
    // request goes out.
    stop.request_stop();
    EXPECT_EQ(
        failureOf(generator.generateWeb("m-1", lines, nameOf, true, API::TemplateID{"standup"},
                                        WebSummaryLayout::brief, {}, std::nullopt, std::nullopt, "",
                                        "", stop.get_token()))
            .errorCase(),
        Case::cancelled);
    // The single entry belongs to the rate-limited call; the cancelled one added none.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_FALSE(logged[0].succeeded);
    EXPECT_FALSE(logged[0].model);
    EXPECT_FALSE(logged[0].inputTokens);
}

TEST_F(WebPages, NoBodyCarriesAPlantedAddressOrNumber) {
    answerWith(page(R"(<p><cite data-line="l0">x</cite></p>)"));
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const auto planted = Testing::plantedTexts(seed);
        // A seed that planted nothing has nothing to leak. Skipping it here leaves the route
        // untouched, so the next seed still gets a page as its answer.
        if (planted.planted.empty()) continue;
        lines.clear();
        // Ids count up from l0, the id cited by the fake page. Without that match the page would
        // be rejected and the test would stop on an exception.
        for (std::size_t i = 0; i < planted.texts.size(); ++i) {
            lines.push_back(
                appLine("l" + std::to_string(i), "00:00:0" + std::to_string(i), planted.texts[i]));
        }
        const std::string secret = planted.planted.front();
        // The secret also goes into the speaker name, the meeting context, the glossary and the
        // instruction, so each of these has to be redacted as well as the lines. The attached text
        // stays empty because it is sent as given.
        const auto speaker = [&](const std::string&) { return "Ann " + secret; };
        const auto meeting =
            MeetingSummaryGenerator::context("Call " + secret, 1741064767, {secret, "Bo"});
        executor.runUntilDone(generator.generateWeb(
            "m-1", lines, speaker, true, API::TemplateID{"standup"}, WebSummaryLayout::dashboard,
            {"Orvo " + secret}, 30.0, meeting, "mention " + secret, ""));
        // The edit uses the same route but needs an answer of the other shape. The page answer is
        // put back afterwards for the next seed.
        service.aiRoute("v1/summaries-web",
                        [](const Testing::FakeRequest&) { return editedPassage("<p>ok</p>"); });
        const std::string document = "<p>" + planted.texts.front() + "</p><p>rest</p>";
        executor.runUntilDone(generator.editWeb("m-1", lines, speaker, true,
                                                API::TemplateID{"standup"}, WebSummaryLayout::brief,
                                                document, "<p>" + planted.texts.front() + "</p>", 2,
                                                "drop " + secret, {secret}, 30.0, meeting, ""));
        answerWith(page(R"(<p><cite data-line="l0">x</cite></p>)"));
        EXPECT_EQ(Testing::leakedSecrets(service, planted.planted), std::vector<std::string>{})
            << "seed " << seed;
    }
    // Each seed that is not skipped makes two jobs, so more than 20 jobs means at least 11 of the
    // 20 seeds were really tried. Otherwise the loop could pass by skipping.
    EXPECT_GT(service.jobs().size(), 20u);
}

}  // namespace
}  // namespace OrvoBackend::Adapters
