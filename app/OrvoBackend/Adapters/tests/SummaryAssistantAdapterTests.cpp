// The summary assistant against the fake service and the contract kit's
// fake store: the context it gathers from mentions and files, the checks
// that send nothing, the re-check after the answer and the cloud log.

#include "OrvoBackend/Adapters/SummaryAssistantAdapter.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/PlantedSecrets.h"
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"

#include "Lines.h"
#include "testing/TemporaryFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace OrvoBackend::Adapters {
namespace {

using API::SummaryEditRequest;
using OrvoUI::Model::AIFailureKind;
using OrvoUI::Model::AIServiceError;
using OrvoUI::Model::Citation;
using OrvoUI::Model::CloudRequestKind;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::GlossaryTerm;
using OrvoUI::Model::Meeting;
using OrvoUI::Model::Person;
using OrvoUI::Model::SummaryAssistantRequest;
using OrvoUI::Model::SummaryAssistantResult;
using OrvoUI::Model::SummaryMention;
using OrvoUI::Model::TranscriptLine;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;

using test::appLine;
using Json = nlohmann::ordered_json;

// The contract kit's store with what the assistant reads beyond it: AI
// permissions, a glossary, transcripts that change and the cloud log.
class AssistantStore : public OrvoUI::Model::ContractKit::FakeMeetingStore {
  public:
    // Meetings listed here have AI turned off; the others in the store are allowed.
    std::set<std::string> aiOff;
    std::vector<GlossaryTerm> terms;
    // A transcript here replaces the stored one entirely. Tests fill it while a call is under way
    // to imitate an edit.
    std::map<std::string, std::vector<TranscriptLine>> changed;
    std::vector<CloudRequestLog> recorded;

    bool isAIAllowed(const std::string& meetingID) const override {
        // A meeting the store doesn't know is not allowed either.
        return meeting(meetingID).has_value() && !aiOff.contains(meetingID);
    }
    std::vector<GlossaryTerm> glossary() const override { return terms; }
    std::vector<TranscriptLine> transcript(const std::string& meetingID) const override {
        const auto found = changed.find(meetingID);
        if (found != changed.end()) return found->second;
        return FakeMeetingStore::transcript(meetingID);
    }
    void recordCloudRequest(const CloudRequestLog& entry) override { recorded.push_back(entry); }
};

// Sets only what the assistant tests depend on. Pass no start time to get a meeting that is sent
// without a description, and a folder to make it reachable through a workspace mention.
Meeting meetingRecord(std::string id, std::string title, std::optional<double> startedAt,
                      std::optional<std::string> folder = std::nullopt) {
    Meeting meeting;
    meeting.id = std::move(id);
    meeting.title = std::move(title);
    meeting.startedAt = startedAt;
    meeting.folderID = std::move(folder);
    return meeting;
}

// A successful answer with the given text and cited line ids. The usage figures are fixed. The
// inner brace pairs become JSON objects because each starts with a string key.
FakeAnswer proposal(const std::string& markdown, const std::vector<std::string>& citations) {
    return FakeAnswer::json(
        200, Json{{"document", {{"markdown", markdown}, {"citations", citations}}},
                  {"usage", {{"model", "fake-model"}, {"input_tokens", 70}, {"output_tokens", 8}}}}
                 .dump());
}

// Fixture for the assistant tests: a run reads the store, calls the fake service through a real
// client, and writes its log entries back to the store. The adapter is given the store with each
// run, not when it is built. Keep the member order, since the client uses the service and the
// executor, and the adapter uses the client.
struct Assisting : ::testing::Test {
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    FakeOrvoService service;
    std::shared_ptr<API::OrvoAPIClient> client = std::make_shared<API::OrvoAPIClient>(
        service.baseURL(), std::make_shared<Testing::ScriptedTokenProvider>(), executor);
    std::shared_ptr<AssistantStore> store = std::make_shared<AssistantStore>();
    SummaryAssistantAdapter assistant{client, [this] { return 1741064767 + executor.now(); }};
    platform::testing::TemporaryFolder folder{"orvo-assistant"};
    // Holds an address to be redacted and a precomposed accent for the test that compares
    // spellings of the same letter.
    const std::string document = "## Notes\n\nPlan with a@b.co caf\u00e9\n";

    // The edited meeting has three lines, but l2 is only filler, so two are sent. Addresses sit in
    // the title, a speaker's name and a line, which makes a default request exercise redaction in
    // each of them.
    void SetUp() override {
        store->addPerson(Person{"s1", "Ann", "A", "", 1});
        store->addPerson(Person{"s2", "Bo b@c.io", "B", "", 2});
        store->addMeeting(
            meetingRecord("m-1", "Plan for a@b.co", 1741000000),
            {appLine("l1", "00:00:01", "{Um, }write to a@b.co"), appLine("l2", "00:00:04", "{uh}"),
             appLine("l3", "00:00:06", "Call 0903 123 456", "s2")});
        answerWith(proposal("## Notes\n\nBetter", {"l1"}));
    }
    void TearDown() override {
        // A test that stops early may leave jobs held, so they are let go before the service
        // itself is released.
        service.releaseJobs();
        service.release();
    }

    void answerWith(FakeAnswer answer) {
        // The handler outlives this call, so it keeps its own copy of the answer. Calling again
        // replaces the answer for later requests.
        service.aiRoute("v1/summary-edits",
                        [answer](const Testing::FakeRequest&) { return answer; });
    }
    // A valid request about m-1. The selection must be found in the document, and an empty one
    // means that nothing is selected.
    SummaryAssistantRequest request(std::string instruction = "Tighten it",
                                    std::vector<SummaryMention> mentions = {},
                                    std::string selection = "") const {
        return {"m-1",    document,           std::move(selection), std::move(instruction),
                "refine", std::move(mentions)};
    }
    SummaryAssistantResult run(SummaryAssistantRequest r) {
        return executor.runUntilDone(assistant.run(std::move(r), store));
    }
    AIServiceError failureOf(SummaryAssistantRequest r) {
        try {
            executor.runUntilDone(assistant.run(std::move(r), store));
        } catch (const AIServiceError& error) {
            return error;
        }
        ADD_FAILURE() << "expected a failure";
        return AIServiceError::nothingToSend();
    }
    SummaryEditRequest sent(std::size_t i = 0) const {
        // Reads the body back through the API's own decoder. Jobs are numbered from the start of
        // the test, and a missing one throws instead of reading past the end.
        return API::decode<SummaryEditRequest>(service.jobs().at(i).body);
    }
    // For refusals that carry their own message. Those share one case and the unknown kind, so the
    // text is what tells them apart.
    void expectRefused(SummaryAssistantRequest r, const std::string& text) {
        const auto error = failureOf(std::move(r));
        EXPECT_EQ(error.errorCase(), AIServiceError::Case::failed);
        EXPECT_EQ(error.message(), text);
        EXPECT_EQ(error.failureKind(), std::optional<AIFailureKind>(AIFailureKind::unknown));
    }
};

TEST_F(Assisting, SendsTheMeetingAndEachMentionedMeetingOnceRedacted) {
    store->addMeeting(meetingRecord("m-2", "Budget with x@y.org", 1741100000, "f1"),
                      {appLine("b1", "00:00:02", "budget line"),
                       appLine("b2", "00:00:03", "second budget line", "s2")});
    store->addMeeting(meetingRecord("m-3", "Hiring", 1741050000, "f1"),
                      {appLine("c1", "00:01:00", "hiring line")});
    store->terms = {{"Orvo"}, {"ops@orvo.io"}};
    // Cites the edited meeting, both related meetings, a line that was not sent, and one line
    // twice, to test how each maps back.
    answerWith(proposal("## Notes\n\nBetter", {"l1", "related0~1", "related1~0", "l2", "l1"}));

    // Of the four mentions, m-2 becomes related0. The meeting's mention of itself adds nothing,
    // the workspace adds m-3 as related1, and the unknown meeting is passed over without an error.
    const auto result = run(
        request("Tighten, ask x@y.org",
                {SummaryMention::meeting("m-2", "Budget"), SummaryMention::meeting("m-1", "Itself"),
                 SummaryMention::folder("f1", "Work"), SummaryMention::meeting("nowhere", "Gone")},
                "Plan with a@b.co"));

    ASSERT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(service.jobs()[0].route, "v1/summary-edits");
    const auto edit = sent();
    EXPECT_EQ(edit.meetingID, "m-1");
    EXPECT_EQ(edit.instruction, "Tighten, ask [email]");
    EXPECT_EQ(edit.document, "## Notes\n\nPlan with [email] caf\u00e9\n");
    EXPECT_EQ(edit.selection, "Plan with [email]");
    EXPECT_EQ(edit.operation, "refine");
    // Glossary terms are redacted as well, since a user can type an address into one.
    EXPECT_EQ(edit.glossary, (std::vector<std::string>{"Orvo", "[email]"}));
    ASSERT_TRUE(edit.meeting);
    EXPECT_EQ(edit.meeting->title, std::optional<std::string>("Plan for [email]"));
    EXPECT_EQ(edit.meeting->attendees, (std::vector<std::string>{"Ann", "Bo [email]"}));
    std::vector<std::string> ids;
    std::vector<std::string> speakers;
    for (const auto& line : edit.lines) {
        ids.push_back(line.id);
        speakers.push_back(line.speaker);
    }
    // m-2 once, though mentioned directly and through its workspace.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"l1", "l3", "related0~0", "related0~1", "related1~0"}));
    EXPECT_EQ(speakers[1], "Bo [email]");
    // A related line names its meeting after the speaker, with the title redacted, so its source
    // can be told from the edited meeting's own lines.
    EXPECT_EQ(speakers[2], "Ann \u00b7 Budget with [email]");
    EXPECT_EQ(speakers[4], "Ann \u00b7 Hiring");

    EXPECT_EQ(result.markdown, "## Notes\n\nBetter");
    // l2 was not sent (only filler) but is the meeting's own line; repeats stay.
    EXPECT_EQ(result.citations, (std::vector<Citation>{{"l1", "00:01", "m-1"},
                                                       {"b2", "00:03", "m-2"},
                                                       {"c1", "01:00", "m-3"},
                                                       {"l2", "00:04", "m-1"},
                                                       {"l1", "00:01", "m-1"}}));

    // One entry for each meeting whose content took part, with the edited meeting first.
    ASSERT_EQ(store->recorded.size(), 3u);
    const std::vector<std::string> meetings = {"m-1", "m-2", "m-3"};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& entry = store->recorded[i];
        EXPECT_EQ(entry.meetingID, std::optional<std::string>(meetings[i]));
        EXPECT_EQ(entry.kind, CloudRequestKind::summaryEdit);
        EXPECT_EQ(entry.meetingCount, 3);
        EXPECT_TRUE(entry.succeeded);
        // The model and the tokens belong to the single call, so they stand on the first entry
        // alone; repeating them would count the usage three times.
        EXPECT_EQ(entry.model.has_value(), i == 0);
        EXPECT_EQ(entry.inputTokens.has_value(), i == 0);
    }
    EXPECT_EQ(store->recorded[0].lineCount, 2);
    // The address in l1 and the number in l3. What was replaced in the title, the document and the
    // instruction is not part of this figure.
    EXPECT_EQ(store->recorded[0].redactions, 2);
    // l2 made no line, so m-1 did not go out whole; m-2 did.
    EXPECT_FALSE(store->recorded[0].sourceContextHash);
    EXPECT_EQ(store->recorded[1].sourceContextHash,
              OrvoUI::Model::SummaryDocument::contextHash(store->transcript("m-2")));
    EXPECT_EQ(store->recorded[1].lineCount, 2);
}

TEST_F(Assisting, AWorkspaceStandsForItsFiveLatestMeetingsWithAIOn) {
    for (int i = 0; i < 7; ++i) {
        const std::string id = "w" + std::to_string(i);
        // The start times rise by 1000 seconds with i, so w6 is the latest of the seven.
        store->addMeeting(
            meetingRecord(id, "Week " + std::to_string(i), 1741000000 + i * 1000.0, "f1"),
            {appLine(id + "-l", "00:00:01", "line of " + id)});
    }
    store->addMeeting(meetingRecord("w-off", "Off", 1742000000, "f1"),
                      {appLine("x", "00:00:01", "secret")});
    // The latest meeting of all, but with AI off. It must be passed over before five are picked;
    // otherwise it would take a place and Week 2 would be missing.
    store->aiOff.insert("w-off");
    run(request("Tighten it", {SummaryMention::folder("f1", "Work")}));
    std::vector<std::string> speakers;
    for (const auto& line : sent().lines) speakers.push_back(line.speaker);
    // The edited meeting's two lines come first, then the workspace's meetings from newest to
    // oldest, cut after five.
    EXPECT_EQ(speakers, (std::vector<std::string>{"Ann", "Bo [email]", "Ann \u00b7 Week 6",
                                                  "Ann \u00b7 Week 5", "Ann \u00b7 Week 4",
                                                  "Ann \u00b7 Week 3", "Ann \u00b7 Week 2"}));
    // The edited meeting and the five from the workspace.
    EXPECT_EQ(store->recorded.size(), 6u);
}

TEST_F(Assisting, MentionsWithAIOffAndBeyondTheEighth) {
    store->addMeeting(meetingRecord("m-off", "Board \u201cQ3\u201d", 1741100000),
                      {appLine("o1", "00:00:01", "secret")});
    store->aiOff.insert("m-off");
    // Mentioning a meeting directly with AI off refuses the whole request, whereas a workspace
    // just leaves such a meeting out. The message shows the stored title, not the older one held
    // in the mention.
    expectRefused(
        request("Tighten it", {SummaryMention::meeting("m-off", "Old title")}),
        "AI is off for \u201cBoard \u201cQ3\u201d\u201d. Turn it on to use this meeting.");
    // A ninth mention is not looked at.
    std::vector<SummaryMention> mentions(8, SummaryMention::meeting("m-1", "Itself"));
    mentions.push_back(SummaryMention::meeting("m-off", "Off"));
    run(request("Tighten it", mentions));
    EXPECT_EQ(sent(0).lines.size(), 2u);

    store->aiOff.insert("m-1");
    // AI off for the edited meeting itself has its own case, unlike the refusal for a mentioned
    // one.
    EXPECT_EQ(failureOf(request()).errorCase(), AIServiceError::Case::aiOff);
    // Only the run with nine mentions reached the service, and it alone was logged.
    EXPECT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(store->recorded.size(), 1u);
}

TEST_F(Assisting, RequestChecksSendNothing) {
    // Each refusal says what to change; "" passes.
    const std::string shorter = "Use a shorter instruction or selection.";
    const std::string blank = "Type an instruction first.";
    const std::string reselect =
        "The selected passage is no longer in the summary. Select it again.";
    const std::string unsafe =
        "The summary holds embedded images or executable content, which can\u2019t be sent. "
        "Remove them, then try again.";
    struct Check {
        std::string name;
        SummaryAssistantRequest request;
        std::string refusal;
    };
    // Starts from a valid request and applies one change, so each check below has a single cause.
    auto with = [&](auto change) {
        auto r = request();
        change(r);
        return r;
    };
    // Pairs of values on either side of a limit show where it lies: 2000 characters pass for the
    // instruction and 2001 don't, and 16000 pass for the selection and 16001 don't.
    const std::vector<Check> checks = {
        {"2000 characters", with([](auto& r) { r.instruction = std::string(2000, 'i'); }), ""},
        {"2001 characters", with([](auto& r) { r.instruction = std::string(2001, 'i'); }), shorter},
        {"blank", with([](auto& r) { r.instruction = " \n\t\n "; }), blank},
        {"NUL", with([](auto& r) { r.instruction = std::string("a\0b", 3); }), shorter},
        {"16000 selection", with([](auto& r) {
             // The selection is also added to the document. Otherwise it would be refused as not
             // found, and its length would not be tested.
             r.selection = std::string(16000, 's');
             r.document += r.selection;
         }),
         ""},
        {"16001 selection", with([](auto& r) {
             r.selection = std::string(16001, 's');
             r.document += r.selection;
         }),
         shorter},
        {"other case", with([](auto& r) { r.selection = "PLAN with"; }), reselect},
        {"not in the document", with([](auto& r) { r.selection = "Budget"; }), reselect},
        // The document holds U+00E9; the selection spells it with a combining accent.
        {"canonically equal", with([](auto& r) { r.selection = "cafe\u0301"; }), ""},
        {"operation Ask", with([](auto& r) { r.operation = "Ask"; }),
         "The assistant can only ask or refine."},
        {"operation ask", with([](auto& r) { r.operation = "ask"; }), ""},
        {"unsafe document", with([](auto& r) { r.document = "![x](http://e/x.png)"; }), unsafe},
        {"tag in the document", with([](auto& r) { r.document = "Dana <script>: go"; }), unsafe},
        {"escaped tag", with([](auto& r) { r.document = "Dana \\<script>: go"; }), ""},
    };
    std::size_t sentCount = 0;
    for (const auto& check : checks) {
        if (check.refusal.empty()) {
            run(check.request);
            // Each passing check must add exactly one job, and a refused one none, so the running
            // count catches a request sent too early.
            EXPECT_EQ(service.jobs().size(), ++sentCount) << check.name;
        } else {
            expectRefused(check.request, check.refusal);
            EXPECT_EQ(service.jobs().size(), sentCount) << check.name;
        }
    }
    EXPECT_EQ(store->recorded.size(), sentCount);
    // Matching ignores how an accent is encoded but not the case: "e" plus a combining accent
    // finds the single-character form, and a capital does not.
    EXPECT_TRUE(SummaryAssistantAdapter::containsCanonically("\u00e9t\u00e9", "e\u0301t"));
    EXPECT_FALSE(SummaryAssistantAdapter::containsCanonically("\u00e9t\u00e9", "E\u0301t"));
}

TEST_F(Assisting, TaggedFilesAreReadOnceAndWithinTheirLimits) {
    // Starts at the closing quote, so the opening quote and the file's name are put in front of it
    // below.
    const std::string refusal = "\u201d is not a plain text file of up to 64 KB.";
    // These two files put a zero byte at the last place the probe covers and at the first place
    // past it. The probe looks at the first 4096 bytes, offsets 0 to 4095.
    std::string zeroAt4095(5000, 'a');
    zeroAt4095[4095] = '\0';
    std::string zeroAt4096(5000, 'a');
    zeroAt4096[4096] = '\0';
    struct File {
        std::string name;
        std::string contents;
        bool accepted;
    };
    // 64 KB is 65536 bytes, and exactly that much is accepted. The lone byte 0xE9 is not valid
    // UTF-8. The PDF is refused although its bytes are plain ASCII.
    const std::vector<File> files = {
        {"exact.txt", std::string(65536, 'a'), true},
        {"over.txt", std::string(65537, 'a'), false},
        {"zero4095.md", zeroAt4095, false},
        {"zero4096.md", zeroAt4096, true},
        {"latin1.txt", "caf\xe9", false},
        {"report.pdf", "%PDF-1.4 plain enough", false},
    };
    for (const auto& file : files) {
        const auto path = folder.write(file.name, file.contents);
        if (file.accepted) {
            // Read directly, not through a run, because files this long would be refused later for
            // the length of the instruction.
            const auto read = SummaryAssistantAdapter::readFile(path);
            EXPECT_EQ(read.name, file.name);
            EXPECT_EQ(read.text, file.contents);
        } else {
            expectRefused(request("Tighten it", {SummaryMention::file(path.string())}),
                          "\u201c" + file.name + refusal);
        }
    }
    // A pipe is no plain file, and opening it must not wait for a writer.
    const auto fifo = folder / "pipe.txt";
    // Nothing ever opens the pipe for writing, so an ordinary blocking open for reading would hang
    // the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    expectRefused(request("Tighten it", {SummaryMention::file(fifo.string())}),
                  "\u201cpipe.txt" + refusal);
    // A missing file gets the same message as one of the wrong kind.
    expectRefused(request("Tighten it", {SummaryMention::file((folder / "missing.txt").string())}),
                  "\u201cmissing.txt" + refusal);

    // A zero byte past the probe is read, then fails the instruction check.
    expectRefused(request("Tighten it", {SummaryMention::file(folder / "zero4096.md")}),
                  "The tagged files are too long to send with this request. Tag fewer or shorter "
                  "files.");
    // The size is fine for a file, but its text joins the instruction, where 2000 characters is
    // the limit.
    expectRefused(request("Tighten it", {SummaryMention::file(folder / "exact.txt")}),
                  "The tagged files are too long to send with this request. Tag fewer or shorter "
                  "files.");
    // Covers every refusal above: none reached the service or the log.
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(store->recorded.empty());

    // A short file goes out appended to the instruction, redacted.
    const auto notes = folder.write("notes.txt", "Ring 0903 123 456\nthen write a@b.co.");
    run(request("Tighten it", {SummaryMention::file(notes.string())}));
    // A blank line and a header with the file's name separate the file from what the user typed.
    // Its line breaks are kept.
    EXPECT_EQ(sent().instruction,
              "Tighten it\n\n--- File: notes.txt ---\nRing [phone]\nthen write [email].");
}

TEST_F(Assisting, RelatedLinesAreKeyedByPositionAndMapBack) {
    // Long enough that the speaker label must be cut.
    const std::string longTitle(300, 't');
    store->addMeeting(meetingRecord("m-2", longTitle, 1741100000),
                      {appLine("b1", "00:00:02", "{um}"), appLine("b2", "00:00:03", "budget"),
                       appLine("b3", "01:00:03", "late budget", "s2")});
    const auto mention = SummaryMention::meeting("m-2", "Budget");
    answerWith(proposal("ok", {"related0~1", "related0~0"}));
    const auto result = run(request("Tighten it", {mention}));
    const auto edit = sent();
    ASSERT_EQ(edit.lines.size(), 4u);
    // b1 made no line, so the keys count the lines made.
    EXPECT_EQ(edit.lines[2].id, "related0~0");
    EXPECT_EQ(edit.lines[3].id, "related0~1");
    // "Ann", a space, the dot and a space take 6 units, which leaves 194 of the 200 for the title.
    EXPECT_EQ(edit.lines[2].speaker, "Ann \u00b7 " + std::string(194, 't'));
    // The limit is on the whole label, so the longer name "Bo [email]" leaves less room for the
    // title. Its length is counted in UTF-16 units, not in the bytes of the string.
    EXPECT_EQ(API::RequestLimits::utf16Length(edit.lines[3].speaker), 200);
    // The keys turn back into the stored ids and keep the order of the answer, not that of the
    // transcript.
    EXPECT_EQ(result.citations,
              (std::vector<Citation>{{"b3", "00:03", "m-2"}, {"b2", "00:03", "m-2"}}));

    // A related line cited by its own id is not a line that was sent.
    answerWith(proposal("ok", {"b2"}));
    expectRefused(request("Tighten it", {mention}),
                  "The proposed text failed its source or content checks.");
    // An embedded image and a script link: the answer is checked for unsafe content just as the
    // document is before sending.
    for (const auto& unsafe : {"See ![chart](http://x/c.png)", "[open](javascript:alert(1))"}) {
        answerWith(proposal(unsafe, {}));
        expectRefused(request("Tighten it", {mention}),
                      "The proposed text failed its source or content checks.");
    }
    // Each refused answer was still logged as received.
    EXPECT_EQ(store->recorded.size(), 8u);
    for (const auto& entry : store->recorded) EXPECT_TRUE(entry.succeeded);
}

TEST_F(Assisting, AContextThatChangesDuringTheCallIsRefusedAfterLogging) {
    store->addMeeting(meetingRecord("m-2", "Budget", 1741100000),
                      {appLine("b1", "00:00:02", "budget")});
    const auto mention = SummaryMention::meeting("m-2", "Budget");
    // Each change happens between sending and answering. The second one touches the edited meeting
    // itself, and only by adding a line, so comparing just the lines that were sent would miss it.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"a related transcript edited",
         [&] { store->changed["m-2"] = {appLine("b1", "00:00:02", "budget, edited")}; }},
        {"the edited transcript grew",
         [&] {
             auto lines = store->transcript("m-1");
             lines.push_back(appLine("l9", "00:00:09", "new"));
             store->changed["m-1"] = lines;
         }},
        {"AI turned off", [&] { store->aiOff.insert("m-2"); }},
    };
    for (const auto& [name, change] : changes) {
        // Undo the previous change, so each round starts from the same context and fails for its
        // own reason alone.
        store->changed.clear();
        store->aiOff.clear();
        store->recorded.clear();
        // The order matters: hold the answer, start the run, let it gather its context and send,
        // then change the store and let the answer through. A change made before drain() would
        // simply become part of the context.
        service.holdJobs();
        auto task = assistant.run(request("Tighten it", {mention}), store);
        executor.drain();
        change();
        service.releaseJobs();
        try {
            executor.runUntilDone(std::move(task));
            ADD_FAILURE() << name;
        } catch (const AIServiceError& error) {
            EXPECT_EQ(error.message(),
                      "Meeting context changed. Try again with its current content and "
                      "permissions.")
                << name;
        }
        // The content had already gone out, so both meetings are logged as sent even though the
        // result is refused.
        ASSERT_EQ(store->recorded.size(), 2u) << name;
        EXPECT_TRUE(store->recorded[0].succeeded);
        EXPECT_TRUE(store->recorded[1].succeeded);
    }
    // Unchanged, the same run succeeds.
    store->changed.clear();
    store->aiOff.clear();
    answerWith(proposal("ok", {}));
    // Shows that the refusals came from the changes and not from the request or the way it was
    // run.
    EXPECT_EQ(run(request("Tighten it", {mention})).markdown, "ok");
}

TEST_F(Assisting, WhatIsSentAndTheLimitsOfTheWholeContext) {
    // Without lines of its own, the mentioned meeting's lines go alone.
    store->addMeeting(meetingRecord("m-empty", "Empty", std::nullopt), {});
    store->addMeeting(meetingRecord("m-2", "Budget", 1741100000),
                      {appLine("b1", "00:00:02", "budget")});
    auto empty = request();
    empty.meetingID = "m-empty";
    // No lines of its own and no mentions leave nothing to work from.
    EXPECT_EQ(failureOf(empty).errorCase(), AIServiceError::Case::nothingToSend);
    empty.mentions = {SummaryMention::meeting("m-2", "Budget")};
    answerWith(proposal("ok", {}));
    run(empty);
    EXPECT_EQ(sent(0).lines.size(), 1u);
    // Position keys start at 0 even when the edited meeting contributes no line.
    EXPECT_EQ(sent(0).lines[0].id, "related0~0");
    // No start time: no meeting description, and the request still goes.
    EXPECT_FALSE(sent(0).meeting);

    // One line too long fails, whichever meeting holds it.
    store->addMeeting(meetingRecord("m-long", "Long", 1741100000),
                      {appLine("x1", "00:00:02", std::string(3993, 'x') + " a@b.co")});
    expectRefused(request("Tighten it", {SummaryMention::meeting("m-long", "Long")}),
                  "A transcript paragraph exceeds the context limit. Split it before requesting "
                  "assistance.");
    // Too many lines altogether: nothing is cut to fit.
    std::vector<TranscriptLine> many;
    // 20000 lines here and the edited meeting's own two make 20002 in all.
    for (int i = 0; i < 20000; ++i)
        many.push_back(appLine("y" + std::to_string(i), "00:00:01", "y"));
    store->addMeeting(meetingRecord("m-many", "Many", 1741100000), many);
    expectRefused(request("Tighten it", {SummaryMention::meeting("m-many", "Many")}),
                  "Full meeting context exceeds the request limit. No partial context was sent.");
    // Only the run for m-empty was sent. Its two entries are for m-empty and m-2, so a meeting
    // without lines is logged too.
    EXPECT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(store->recorded.size(), 2u);
}

TEST_F(Assisting, FailuresOfTheServiceAsTheAppsErrors) {
    // The service's error codes must arrive as the app's own error kinds, since callers see
    // AIServiceError and not the client's error type.
    answerWith(FakeAnswer::nestedError(429, "rate_limited"));
    const auto limited = failureOf(request());
    EXPECT_EQ(limited.errorCase(), AIServiceError::Case::failed);
    EXPECT_EQ(limited.failureKind(), std::optional<AIFailureKind>(AIFailureKind::rateLimited));
    ASSERT_EQ(store->recorded.size(), 1u);  // the edited meeting alone
    EXPECT_FALSE(store->recorded[0].succeeded);
    EXPECT_FALSE(store->recorded[0].model);

    answerWith(FakeAnswer::nestedError(403, "forbidden"));
    EXPECT_EQ(failureOf(request()).failureKind(),
              std::optional<AIFailureKind>(AIFailureKind::forbidden));

    std::stop_source stop;
    // Stopped before the run begins. It must still end in an AIServiceError, as another type would
    // escape the catch below.
    stop.request_stop();
    try {
        executor.runUntilDone(assistant.run(request(), store, stop.get_token()));
        ADD_FAILURE() << "cancelled";
    } catch (const AIServiceError& error) {
        EXPECT_EQ(error.failureKind(), std::optional<AIFailureKind>(AIFailureKind::unknown));
    }
    // One entry each for the rate limit and the forbidden answer; the cancelled run added none.
    EXPECT_EQ(store->recorded.size(), 2u);
}

TEST_F(Assisting, NoBodyCarriesAPlantedAddressOrNumber) {
    answerWith(proposal("ok", {}));
    for (std::uint32_t seed = 1; seed <= 15; ++seed) {
        const auto planted = Testing::plantedTexts(seed, 6);
        // Some seeds may plant nothing, and front() on an empty list is undefined.
        if (planted.planted.empty()) continue;
        const std::string secret = planted.planted.front();
        std::vector<TranscriptLine> lines;
        for (std::size_t i = 0; i < planted.texts.size(); ++i) {
            // Each seed has its own speaker id, so the name added below, which also holds the
            // secret, belongs to these lines.
            lines.push_back(appLine("p" + std::to_string(i), "00:00:0" + std::to_string(i),
                                    planted.texts[i], "s" + std::to_string(seed)));
        }
        const std::string related = "r-" + std::to_string(seed);
        store->addMeeting(meetingRecord(related, "Title " + secret, 1741100000), lines);
        store->addPerson(Person{"s" + std::to_string(seed), "Name " + secret, "", "", 3});
        store->terms = {{"Orvo " + secret}, {secret}};
        const auto file = folder.write("file" + std::to_string(seed) + ".txt",
                                       planted.texts.front() + "\n" + secret);
        // Used as the selection and also placed in the document; a selection the document lacks
        // would be refused and nothing would be sent.
        const std::string passage = planted.texts.back();
        // The secret is now in the related lines, title, speaker, glossary, file and instruction,
        // and the passage carries a planted text through the document and the selection.
        SummaryAssistantRequest r{
            "m-1",   "## Notes\n\n" + passage + "\n",
            passage, "Use " + secret,
            "ask",   {SummaryMention::meeting(related, "R"), SummaryMention::file(file.string())}};
        run(r);
        EXPECT_EQ(Testing::leakedSecrets(service, planted.planted), std::vector<std::string>{})
            << "seed " << seed;
    }
    // Skipped seeds send nothing, so this makes sure that enough requests were really scanned.
    EXPECT_GE(service.jobs().size(), 10u);
}

}  // namespace
}  // namespace OrvoBackend::Adapters
