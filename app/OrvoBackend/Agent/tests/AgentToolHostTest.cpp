// The agent's tools and approvals against a temp tree, a fake environment
// and the fake service's step route.

#include "OrvoBackend/Agent/AgentToolHost.h"
#include "OrvoBackend/Agent/AgentTools.h"

#include "AgentFakes.h"

#include "testing/SimplePdf.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>

namespace OrvoBackend::Agent {
namespace {

using namespace test;
using OrvoUI::Model::AgentApprovalMode;
using Testing::FakeOrvoService;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// Runs the agent's file and meeting tools against a temporary folder, a fake environment and a
// fake service, and checks what they return, ask, log and send. The fixture builds one host in
// auto mode, and a test that needs another mode or environment builds a new one with make. Some
// tests call the host directly: action turns arguments into a card, then run does the work on the
// fake executor. Others put the host behind an AgentLoop and script the service's answers, so
// approval, tool results and the next request are seen together. The host, env and service are
// shared within a test, so loops over cases reset what they compare.
struct Tools : ServiceFixture {
    platform::testing::TemporaryFolder tmp{"orvo-agent-tools"};
    // Set from tmp, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    fs::path root = tmp / "Files";
    std::shared_ptr<AgentToolHost> host;

    Tools() {
        // This one lies beside the allowed folder, not in it, so "../secret.txt" names a file that
        // exists and must still be refused.
        tmp.write("secret.txt", "outside");
        tmp.write("Files/notes.md", "intro\n  Q3 Budget mail x@y.io  \n");
        tmp.write("Files/sub/deep.txt", "budget only");
        tmp.write("Files/photo.bmp", blankBMP(96, 64));
        make(AgentApprovalMode::auto_);
    }

    void make(AgentApprovalMode mode) {
        // Only root is granted, and the clock is fixed so that the sentAt of a log entry can be
        // compared exactly. The host is given the env of this moment, so a test that replaces env
        // calls make again afterwards.
        host = std::make_shared<AgentToolHost>(client, env, mode, AgentFileAccess({root}), executor,
                                               std::stop_token{}, [] { return 1'700'000'000.0; });
    }
    void readPicturesWithTheService() {
        // The lambda holds its own copy of client and does not touch the fixture. It is not a
        // coroutine itself: it passes on the task that describePicture returns.
        host->pictureReader = [client = client](std::vector<std::uint8_t> jpeg, std::string name) {
            return client->describePicture(std::move(jpeg), std::move(name));
        };
    }
    std::optional<AgentAction> shape(const std::string& tool, const Json& args) {
        return host->action(tool, argsOf(args));
    }
    // Shapes the call and runs it; an invalid call fails the test.
    AgentToolOutput call(const std::string& tool, const Json& args) {
        auto action = shape(tool, args);
        // The function returns a value, so a fatal ASSERT cannot be used here. The failure is
        // recorded and an empty output returned, and the test goes on to its other checks.
        if (!action) {
            ADD_FAILURE() << tool << " " << args.dump() << " gave no action";
            return {};
        }
        return executor.runUntilDone(host->run(*action, tool, argsOf(args)));
    }
    // Runs without shaping, as the loop would with these arguments.
    AgentToolOutput runAs(AgentAction::Kind kind, const std::string& tool, const Json& args) {
        // The action is made by hand with an empty summary. Arguments that host->action would turn
        // down, such as a blank query, still reach run this way, which shows that run checks them
        // itself.
        return executor.runUntilDone(
            host->run(AgentAction::make(kind, "", true, false), tool, argsOf(args)));
    }
};

// A row expects either a summary or no action at all. Three things make a call always ask: a
// meeting with AI off, a path that is outside the allowed folder or missing, and a picture that
// may be sent to be described.
TEST_F(Tools, ShapingGivesSummariesAndWhatIsAlwaysAsked) {
    env->add("m1", "Weekly sync");
    env->add("m2", "Board");
    env->aiOff = {"m2"};
    const std::string pictureSummary =
        "Read the picture photo.bmp. If it has no text, the picture itself is sent to the AI to "
        "be described";
    struct Case {
        std::string tool;
        Json args;
        // Whether a picture reader is set for the row. The same photo.bmp must ask when there is
        // one and is a plain file read when there is none.
        bool reader;
        std::optional<std::string> summary;  // none: no action
        bool alwaysAsk;
    };
    // Text arguments are trimmed before they are shown: "  budget \n" becomes “budget”. A meeting
    // is found by part of its title ("weekly") or by its id ("m2"). An optional argument of the
    // wrong type is ignored, as path 7 is, but a required one of the wrong type, as query 42,
    // gives no action.
    const std::vector<Case> cases = {
        {"search_meetings",
         {{"query", "  budget \n"}},
         false,
         "Search meetings for “budget”",
         false},
        {"read_meeting", {{"meeting", "weekly"}}, false, "Read the meeting “Weekly sync”", false},
        {"read_meeting",
         {{"meeting", "m2"}},
         false,
         "Read the meeting “Board” (AI is off for it)",
         true},
        {"list_files", Json::object(), false, "List the allowed folders", false},
        {"list_files", {{"path", " sub "}}, false, "List sub", false},
        {"read_file", {{"path", "notes.md"}}, false, "Read the file notes.md", false},
        {"read_file", {{"path", "sub"}}, false, "Read the file sub", false},
        {"read_file", {{"path", "../secret.txt"}}, false, "Read the file ../secret.txt", true},
        {"read_file", {{"path", "missing.md"}}, false, "Read the file missing.md", true},
        {"read_file", {{"path", "photo.bmp"}}, true, pictureSummary, true},
        {"read_file", {{"path", "photo.bmp"}}, false, "Read the file photo.bmp", false},
        {"search_files", {{"query", "q3"}, {"path", 7}}, false, "Search files for “q3”", false},
        // Invalid calls: a number, white space, no meeting found, no path.
        {"search_meetings", {{"query", 42}}, false, std::nullopt, false},
        {"search_meetings", {{"query", " \t"}}, false, std::nullopt, false},
        {"read_meeting", {{"meeting", "nothing like it"}}, false, std::nullopt, false},
        {"read_file", Json::object(), false, std::nullopt, false},
        {"search_files", {{"path", "sub"}}, false, std::nullopt, false},
        {"delete_files", Json::object(), false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The host is shared by the rows. Without this reset the reader of one photo.bmp row would
        // still be set for the next, which expects a summary without it.
        host->pictureReader = nullptr;
        if (c.reader) readPicturesWithTheService();
        const auto action = shape(c.tool, c.args);
        // Fatal, because the lines below dereference both the action and the expected summary.
        ASSERT_EQ(action.has_value(), c.summary.has_value()) << c.tool << " " << c.args.dump();
        if (!action) continue;
        EXPECT_EQ(action->summary, *c.summary);
        EXPECT_EQ(action->alwaysAsk, c.alwaysAsk) << action->summary;
        EXPECT_TRUE(action->sendsText);
        for (auto mode : {AgentApprovalMode::manual, AgentApprovalMode::auto_}) {
            // The mode is changed on the live host, so approval is worked out from the mode at the
            // time of the question and not stored in the action.
            host->mode = mode;
            EXPECT_EQ(host->isPreApproved(*action),
                      mode == AgentApprovalMode::auto_ && !c.alwaysAsk)
                << action->summary;
        }
    }
    // The card shows at most 500 characters of an argument.
    const auto longQuery = shape("search_meetings", {{"query", std::string(600, 'q')}});
    EXPECT_EQ(longQuery->summary, "Search meetings for “" + std::string(500, 'q') + "”");
}

// Runs the same three calls under both modes and both answers. A denial only reaches a call that
// was asked about: in auto mode with deny, the search and the folder list still run and only the
// Board meeting is refused.
TEST_F(Tools, ApprovalModesThroughTheLoop) {
    env->add("m1", "Weekly sync", {line("l1", 0, "budget talk")});
    env->add("m2", "Board", {line("l1", 0, "board budget")});
    env->aiOff = {"m2"};
    for (auto mode : {AgentApprovalMode::manual, AgentApprovalMode::auto_}) {
        for (auto decision : {AgentDecision::allow, AgentDecision::deny}) {
            SCOPED_TRACE(std::string(OrvoUI::Model::rawValue(mode)) +
                         (decision == AgentDecision::allow ? " allow" : " deny"));
            make(mode);
            // env outlives the host that make replaced, so what the previous round recorded has to
            // be cleared here.
            env->asked.clear();
            env->logged.clear();
            env->decide = [decision](const AgentAction&) { return decision; };
            // The script answers the loop's step requests in this order. A denied call does not
            // end the run: the loop reports the denial and asks for the next step, until the final
            // answer.
            StepScript script(service);
            script.tool("search_meetings", {{"query", "budget"}});
            script.tool("read_meeting", {{"meeting", "Board"}});
            script.tool("list_files", Json::object());
            script.final("done");
            AgentLoop loop(host, AgentTools::specs());
            executor.runUntilDone(loop.run("goal"));

            // Manual asks for everything; auto only for the AI-off meeting.
            std::vector<std::string> asked;
            for (const auto& action : env->asked) asked.push_back(action.summary);
            const std::vector<std::string> expected =
                mode == AgentApprovalMode::manual
                    ? std::vector<std::string>{"Search meetings for “budget”",
                                               "Read the meeting “Board” (AI is off for it)",
                                               "List the allowed folders"}
                    : std::vector<std::string>{"Read the meeting “Board” (AI is off for it)"};
            EXPECT_EQ(asked, expected);

            const auto steps = script.requests().back()["steps"];
            // The last request carries the history of all three calls, two entries each. The
            // results are at the odd places: 1 for the search, 3 for the meeting and 5 for the
            // folder list.
            ASSERT_EQ(steps.size(), 6u);
            const bool boardDenied = decision == AgentDecision::deny;
            const bool allDenied = boardDenied && mode == AgentApprovalMode::manual;
            EXPECT_EQ(steps[1]["content"] == R"({"denied":true})", allDenied);
            EXPECT_EQ(steps[3]["content"] == R"({"denied":true})", boardDenied);
            EXPECT_EQ(steps[5]["content"] == R"({"denied":true})", allDenied);
            // The AI-off meeting is read only after an explicit allow.
            if (!boardDenied) {
                // A line is cited as meeting id, "~" and line id, then its start and end in
                // seconds. This is the form that later steps can refer to.
                EXPECT_EQ(steps[3]["content"], "Board\n[m2~l1 0-0] s1: board budget");
            }
            // Looks for m2 by its id and not for an empty log, because the search can log an entry
            // for m1 in the same run.
            const bool boardLogged =
                std::any_of(env->logged.begin(), env->logged.end(),
                            [](const CloudRequestLog& e) { return e.meetingID == "m2"; });
            EXPECT_EQ(boardLogged, !boardDenied);
        }
    }
}

// What a read_meeting card reads is decided when the user allows it: the
// meeting the card named, by id, and nothing of it once AI is off for it
// unless the card said so.
TEST_F(Tools, AnAllowedReadTakesTheCardsMeetingAsItIsThen) {
    const std::string loanTitle = "Loan Origination – Requirement Workshop";
    struct Case {
        std::string name;
        bool aiOffOnCard;
        // Run inside env->decide, that is after the card was made and before the answer is given.
        std::function<void(FakeEnvironment&)> whileTheCardWaits;
        std::string content;  // of the tool's result in the next step
        bool logged;          // an agent row in the loan meeting's request log
    };
    // When the meeting can no longer be read, the service gets an error, no line id becomes known
    // and nothing is logged. A rename changes only the title line of the result, since the id
    // still leads to the same meeting.
    const std::vector<Case> cases = {
        {"AI still on", false, [](FakeEnvironment&) {},
         loanTitle + "\n[loan~l1 4-4] s1: rates are fixed", true},
        {"AI turned off", false, [](FakeEnvironment& e) { e.aiOff = {"loan"}; },
         R"({"error":"AI is off for this meeting"})", false},
        {"renamed", false, [](FakeEnvironment& e) { e.library[0].title = "Q3 plan"; },
         "Q3 plan\n[loan~l1 4-4] s1: rates are fixed", true},
        {"deleted", false, [](FakeEnvironment& e) { e.library.erase(e.library.begin()); },
         R"({"error":"no such meeting"})", false},
        // The card asked about an AI-off meeting and the user allowed it.
        {"AI off on the card", true, [](FakeEnvironment&) {},
         loanTitle + "\n[loan~l1 4-4] s1: rates are fixed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases edit the library itself, so each starts from a new environment, and make below
        // must follow to give it to the host.
        env = std::make_shared<FakeEnvironment>();
        env->add("loan", loanTitle, {line("l1", 4, "rates are fixed")});
        // This title also contains "Loan". If the tool looked the name up again after the loan
        // meeting was renamed or deleted, it would find this one and send lines the user was never
        // asked about.
        env->add("review", "Loan review", {line("r1", 9, "someone else's numbers")});
        if (c.aiOffOnCard) env->aiOff = {"loan"};
        make(AgentApprovalMode::manual);
        // Captures by reference, which holds because the loop runs to its end within the same
        // pass. The change is made before allow is returned, so the host meets it when it runs the
        // call.
        env->decide = [&](const AgentAction&) {
            c.whileTheCardWaits(*env);
            return AgentDecision::allow;
        };
        StepScript script(service);
        script.tool("read_meeting", {{"meeting", "Loan"}});
        script.final("done");
        AgentLoop loop(host, AgentTools::specs());
        executor.runUntilDone(loop.run("goal"));

        ASSERT_EQ(env->asked.size(), 1u);
        // The card keeps the title it was made with, also in the case where the meeting is renamed
        // while it waits.
        EXPECT_EQ(env->asked[0].summary, "Read the meeting “" + loanTitle + "”" +
                                             (c.aiOffOnCard ? " (AI is off for it)" : ""));
        const auto requests = script.requests();
        // The first request has no steps yet; the second is the one that carries the tool's
        // result.
        ASSERT_EQ(requests.size(), 2u);
        const auto steps = requests[1]["steps"];
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[1]["content"], c.content);
        const auto known = requests[1]["known_ids"];
        // The line ids of a successful result are sent along as known_ids. A failed read adds
        // none.
        EXPECT_EQ(known, c.logged ? Json::array({"loan~l1"}) : Json::array());
        EXPECT_EQ(env->logged.size(), c.logged ? 1u : 0u);
        for (const auto& entry : env->logged) EXPECT_EQ(entry.meetingID, "loan");
    }
}

// Seven ids come back from the search. "off" has AI off and "ghost" is not in the library, so both
// are passed over. m1 to m4 then give 5 lines each, which makes 20, and nothing is left for m5.
TEST_F(Tools, SearchMeetingsTakesFiveLinesEachAndTwentyInAll) {
    env->names = {{"s1", "Ann"}, {"s2", "Bo b@o.io"}};
    env->add("off", "Secret plans", {line("l1", 0, "budget secret")});
    env->aiOff = {"off"};
    for (int m = 1; m <= 5; ++m) {
        std::vector<TranscriptLine> lines;
        lines.push_back(line("f", 0, "{Um,} "));
        // Twelve lines match in each meeting, well over the five that are taken. Line i starts at
        // 10 * (i + 1) seconds and its end is shown as the start of the next line, so l0 reads
        // 10-20.
        for (int i = 0; i < 12; ++i)
            lines.push_back(line("l" + std::to_string(i), 10 * (i + 1),
                                 "the Budget item " + std::to_string(i), i % 2 ? "s2" : "s1"));
        lines.push_back(line("other", 500, "nothing here"));
        env->add("m" + std::to_string(m), "Meeting " + std::to_string(m), lines);
    }
    env->add("missing-from-library", "x");
    env->search = [](const std::string&) {
        return std::vector<std::string>{"off", "ghost", "m1", "m2", "m3", "m4", "m5"};
    };

    // The spaces and the accent are deliberate: the query is trimmed, and "búdget" still has to
    // match "Budget" in the lines.
    const auto out = call("search_meetings", {{"query", "  búdget "}});
    EXPECT_FALSE(out.failed);
    ASSERT_EQ(env->searches.size(), 1u);
    // The environment gets the trimmed query with its accent kept, so folding is left to the
    // matching of lines.
    EXPECT_EQ(env->searches[0], (std::pair<std::string, std::size_t>{"búdget", 8}));
    ASSERT_EQ(out.lineIDs.size(), 20u);
    EXPECT_EQ(out.lineIDs[0], "m1~l0");
    EXPECT_EQ(out.lineIDs[5], "m2~l0");
    // Index 19 is the last of the 20: three meetings of five fill 0 to 14, and the fourth line
    // after m4~l0 is m4~l4.
    EXPECT_EQ(out.lineIDs[19], "m4~l4");
    EXPECT_EQ(out.text.find("secret"), std::string::npos);
    EXPECT_EQ(out.text.find("m5~"), std::string::npos);
    const std::string first = "Meeting 1 · [m1~l0 10-20] Ann: the Budget item 0";
    const std::string second = "Meeting 1 · [m1~l1 20-30] Bo [email]: the Budget item 1";
    EXPECT_TRUE(out.text.starts_with(first + "\n" + second + "\n")) << out.text;
    // One cloud entry per meeting lines were taken from.
    ASSERT_EQ(env->logged.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& entry = env->logged[i];
        EXPECT_EQ(entry.meetingID, "m" + std::to_string(i + 1));
        EXPECT_EQ(entry.kind, OrvoUI::Model::CloudRequestKind::agent);
        EXPECT_EQ(entry.lineCount, 5);
        EXPECT_EQ(entry.meetingCount, 1);
        EXPECT_EQ(entry.sentAt, 1'700'000'000.0);
        EXPECT_TRUE(entry.succeeded);
        EXPECT_EQ(entry.id, 0);
    }
    // "·" is one UTF-16 unit; every entry of meeting 1 counted whole.
    std::int64_t expectedChars = 0;
    // Builds each entry with "." in place of "·", because size() counts bytes and "·" takes two in
    // UTF-8. Ann's three entries have 48 characters and Bo's two have 55, so the sum is 3 * 48 + 2
    // * 55 = 254. The line breaks between entries are not counted.
    for (int i = 0; i < 5; ++i) {
        const std::string speaker = i % 2 ? "Bo [email]" : "Ann";
        expectedChars += static_cast<std::int64_t>(("Meeting 1 . [m1~l" + std::to_string(i) + " " +
                                                    std::to_string(10 * (i + 1)) + "-" +
                                                    std::to_string(10 * (i + 2)) + "] " + speaker +
                                                    ": the Budget item " + std::to_string(i))
                                                       .size());
    }
    EXPECT_EQ(env->logged[0].charCount, expectedChars);

    // The stub returns the same meetings for every query, so they are looked through and no line
    // matches. That is an answer and not a failure.
    const auto none = call("search_meetings", {{"query", "zebra"}});
    EXPECT_EQ(none, (AgentToolOutput{"no matching lines in meetings with AI on", {}, false}));
    EXPECT_EQ(runAs(AgentAction::Kind::searchMeetings, "search_meetings", {{"query", " \n"}}),
              (AgentToolOutput{"no query", {}, true, "there was nothing to search for"}));
    EXPECT_EQ(env->searches.size(), 2u);  // an empty query searches nothing
}

// Covers how a name is resolved to a meeting, which lines are left out, and where a long
// transcript is cut.
TEST_F(Tools, ReadMeetingFindsByIdTitleOrPartAndReadsFourHundredLines) {
    std::vector<TranscriptLine> many;
    for (int i = 0; i < 450; ++i) many.push_back(line("l" + std::to_string(i), i * 10, "line"));
    // Added before w1, so the partial name "weekly", which fits both titles, leads to this one.
    env->add("w2", "Weekly sync notes", many);
    // Lines a and b are left with no text once the part in braces and the white space are gone, so
    // they are neither sent nor counted. In line d only "{so}" is dropped.
    env->add("w1", "Weekly sync a@b.co",
             {line("a", 5, "{Um} "), line("b", 7, "  \n"), line("c", 9, "write to e@f.io", "s2"),
              line("d", 12, "{so} done")});
    // The last line has no next line to take its end from, so its own end is used, with the
    // fraction cut off: 15.7 is shown as 15.
    env->transcripts["w1"].back().endSeconds = 15.7;
    env->names = {{"s2", "Kim 0903 123 456"}};
    env->add("empty", "Empty", {line("a", 0, "{Uh}")});

    const auto read = call("read_meeting", {{"meeting", "w1"}});
    // The title, the speaker name and the spoken text are each redacted. Line c ends at 12, the
    // start of line d.
    EXPECT_EQ(read.text,
              "Weekly sync [email]\n[w1~c 9-12] Kim [phone]: write to [email]\n"
              "[w1~d 12-15] s1: done");
    EXPECT_EQ(read.lineIDs, (std::vector<std::string>{"w1~c", "w1~d"}));
    ASSERT_EQ(env->logged.size(), 1u);
    EXPECT_EQ(env->logged[0].lineCount, 2);

    const auto long_ = call("read_meeting", {{"meeting", "weekly"}});
    ASSERT_EQ(long_.lineIDs.size(), 400u);
    EXPECT_EQ(long_.lineIDs.back(), "w2~l399");
    // The last line sent ends at 4000, the start of l399's successor, although that line itself is
    // beyond the limit of 400.
    EXPECT_TRUE(long_.text.ends_with("\n[w2~l399 3990-4000] s1: line")) << long_.text.substr(0, 80);

    // An exact title beats an earlier partial one; case and accents fold.
    EXPECT_EQ(shape("read_meeting", {{"meeting", "WEEKLY SYNC NÓTES"}})->summary,
              "Read the meeting “Weekly sync notes”");
    // The card is for the user and shows the title as it is. Only the text that is sent has
    // [email] in its place.
    EXPECT_EQ(shape("read_meeting", {{"meeting", "weekly sync a@b.co"}})->summary,
              "Read the meeting “Weekly sync a@b.co”");
    // White space around the name finds the meeting the card showed.
    EXPECT_EQ(call("read_meeting", {{"meeting", " Weekly sync notes "}}).lineIDs.size(), 400u);

    // A meeting whose lines are all empty is a successful read with nothing in it, unlike the
    // unknown meeting below, which fails.
    EXPECT_EQ(call("read_meeting", {{"meeting", "Empty"}}),
              (AgentToolOutput{"the meeting has no transcript text", {}, false}));
    EXPECT_EQ(
        runAs(AgentAction::Kind::readMeeting, "read_meeting", {{"meeting", "zzz"}}),
        (AgentToolOutput{"no such meeting", {}, true, "the meeting is no longer in your library"}));
    // The three reads that returned lines: w1 once and w2 twice. The empty and the unknown meeting
    // sent no transcript and left no entry.
    EXPECT_EQ(env->logged.size(), 3u);
}

TEST_F(Tools, FileToolsRedactWhatTheySend) {
    tmp.write("Files/ann@corp.io notes.txt", "hi");
    const auto listed = call("list_files", Json::object());
    // File names are redacted too, and a folder is marked by a slash at its end.
    EXPECT_EQ(listed, (AgentToolOutput{"[email] notes.txt\nnotes.md\nphoto.bmp\nsub/", {}, false}));
    EXPECT_EQ(call("list_files", {{"path", "sub"}}).text, "deep.txt");

    // The first line is the file's name, then the content with its own spaces and line breaks. The
    // search further down trims the line it found instead.
    EXPECT_EQ(call("read_file", {{"path", "notes.md"}}).text,
              "notes.md\nintro\n  Q3 Budget mail [email]  \n");
    tmp.write("Files/big.txt", std::string(600'000, 'a'));
    const auto big = call("read_file", {{"path", "big.txt"}});
    EXPECT_TRUE(big.text.ends_with(std::string(10, 'a') + "\n[truncated]"));
    // 600'000 bytes are cut to 524'288 (512 KiB). The 12 is the length of "\n[truncated]", a line
    // break and 11 characters, and the 8 characters of "big.txt\n" come first.
    EXPECT_EQ(big.text.size(), std::string("big.txt\n").size() + 524'288 + 12);

    // Both words must be in the line, in any order: "budget q3" finds "Q3 Budget", while "budget
    // only" in sub/deep.txt is left out.
    EXPECT_EQ(call("search_files", {{"query", "budget q3"}}).text,
              "notes.md:2: Q3 Budget mail [email]");
    EXPECT_EQ(call("search_files", {{"query", "zebra"}}),
              (AgentToolOutput{"no matches", {}, false}));
}

// Each of these calls is still shaped into an action; the error only comes from running it. The
// text is the short name for the service, the words are the reason for the user.
TEST_F(Tools, FileFailuresGiveTheirCaseNames) {
    // One byte more than 4 MiB. A file between the two limits, like the 600'000 bytes above, is
    // cut and not refused.
    tmp.write("Files/huge.txt", std::string(4'194'305, 'a'));
    // The length has to be given: built from the literal alone, the string would end at the zero
    // byte and the file would hold plain "ab".
    tmp.write("Files/binary.txt", std::string("ab\0cd", 5));
    struct Case {
        std::string tool;
        Json args;
        std::string text;
        std::string words;
    };
    const std::string notAllowed = "not among the files you allowed";
    const std::vector<Case> cases = {
        {"read_file", {{"path", "../secret.txt"}}, "notGranted", notAllowed},
        {"read_file", {{"path", "/etc/hostname"}}, "notGranted", notAllowed},
        {"read_file", {{"path", "missing.md"}}, "notFound", "nothing is there"},
        {"read_file", {{"path", "sub"}}, "notText", "not a file it can read"},
        {"read_file", {{"path", "binary.txt"}}, "notText", "not a file it can read"},
        {"read_file", {{"path", "huge.txt"}}, "tooLarge", "too large to read"},
        {"list_files", {{"path", "../"}}, "notGranted", notAllowed},
        {"search_files", {{"query", "x"}, {"path", "nope"}}, "notFound", "nothing is there"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.tool, c.args), (AgentToolOutput{c.text, {}, true, c.words}))
            << c.args.dump();
    }
}

// Every step that ran is reported with whether it did its work: a refused or
// failed one with its reason in words, while the service still reads the
// error it is told about.
TEST_F(Tools, AStepThatRanIsReportedAsDoneOrFailedWithWhy) {
    tmp.write("outside/secret.txt", "top secret");
    // Both links have an allowed path but lead to the file outside. The symbolic link shows its
    // target when it is resolved. The hard link has no target to resolve, so a check of paths
    // alone would let it through.
    fs::create_symlink(tmp / "outside/secret.txt", root / "link.txt");
    fs::create_hard_link(tmp / "outside/secret.txt", root / "hard.txt");
    tmp.write("Files/.hidden/h.txt", "hidden");
    // Opening a pipe for reading normally waits until something opens it for writing, and here
    // nothing does. The tool has to see that it is no regular file before it waits on it, or the
    // test would hang.
    ASSERT_EQ(::mkfifo((root / "pipe.txt").c_str(), 0600), 0);
    env->add("m1", "Weekly sync", {line("l1", 0, "budget talk")});
    const std::string notAllowed = "not among the files you allowed";
    struct Case {
        std::string tool;
        Json args;
        std::optional<std::string> failure;  // none: done
        std::string content;                 // the next step's result of it
    };
    // A search without a match counts as done, so its failure stays empty, just as for a file that
    // was read.
    const std::vector<Case> cases = {
        {"read_file", {{"path", "../outside/secret.txt"}}, notAllowed, R"({"error":"notGranted"})"},
        {"read_file", {{"path", "link.txt"}}, notAllowed, R"({"error":"notGranted"})"},
        {"read_file", {{"path", "hard.txt"}}, notAllowed, R"({"error":"notGranted"})"},
        {"read_file", {{"path", "/etc/passwd"}}, notAllowed, R"({"error":"notGranted"})"},
        {"read_file", {{"path", ".hidden/h.txt"}}, notAllowed, R"({"error":"notGranted"})"},
        {"read_file", {{"path", "pipe.txt"}}, "not a file it can read", R"({"error":"notText"})"},
        {"read_file", {{"path", "missing.md"}}, "nothing is there", R"({"error":"notFound"})"},
        {"list_files", {{"path", "nope"}}, "nothing is there", R"({"error":"notFound"})"},
        {"read_file",
         {{"path", "notes.md"}},
         std::nullopt,
         "notes.md\nintro\n  Q3 Budget mail [email]  \n"},
        {"search_files", {{"query", "zebra"}}, std::nullopt, "no matches"},
        {"search_meetings",
         {{"query", "zebra"}},
         std::nullopt,
         "no matching lines in meetings with AI on"},
        {"read_meeting",
         {{"meeting", "weekly"}},
         std::nullopt,
         "Weekly sync\n[m1~l1 0-0] s1: budget talk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + " " + c.args.dump());
        env->events.clear();
        StepScript script(service);
        script.tool(c.tool, c.args);
        script.final("done");
        AgentLoop loop(host, AgentTools::specs());
        executor.runUntilDone(loop.run("goal"));

        ASSERT_EQ(env->events.size(), 2u);
        const auto* step = std::get_if<AgentEvent::Tool>(&env->events[0].kind);
        ASSERT_NE(step, nullptr);
        // Denied stands for the user's answer on the card. A file the tool refuses was not denied
        // but failed, and has its reason in failure.
        EXPECT_FALSE(step->denied);
        EXPECT_EQ(step->failure, c.failure);
        const auto requests = script.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1]["steps"][1]["content"], c.content);
    }
}

TEST_F(Tools, ConvertedDocumentsNotePicturesOrDescribeThem) {
    using platform::testing::SimplePdfPage;
    // A page with nothing to read counts as one picture, so the number of pages gives the number
    // in the note and its singular or plural.
    const SimplePdfPage blank{{}, 12, 300, 400};
    tmp.write("Files/two.pdf", platform::testing::simplePdf({blank, blank}));
    tmp.write("Files/one.pdf", platform::testing::simplePdf({blank}));
    const auto two = call("read_file", {{"path", "two.pdf"}});
    EXPECT_TRUE(two.text.starts_with("two.pdf\n")) << two.text;
    EXPECT_TRUE(two.text.ends_with("\n[2 pictures with no readable text were not read]"))
        << two.text;
    EXPECT_TRUE(call("read_file", {{"path", "one.pdf"}})
                    .text.ends_with("\n[1 picture with no readable text were not read]"));
    // Without a reader a photo is only noted.
    EXPECT_TRUE(call("read_file", {{"path", "photo.bmp"}})
                    .text.ends_with("[1 picture with no readable text were not read]"));

    readPicturesWithTheService();
    const auto photo = call("read_file", {{"path", "photo.bmp"}});
    EXPECT_FALSE(photo.failed);
    EXPECT_TRUE(photo.text.starts_with("photo.bmp\n")) << photo.text;
    EXPECT_TRUE(photo.text.ends_with("[picture description]\n(photo) A whiteboard.")) << photo.text;
    // One photo makes one request to the service. The count is checked again after the PDF below
    // and must not have grown.
    ASSERT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(service.jobs()[0].route, "v1/extractions");
    // A PDF's pictures are never sent, reader or not.
    EXPECT_TRUE(call("read_file", {{"path", "one.pdf"}})
                    .text.ends_with("\n[1 picture with no readable text were not read]"));
    EXPECT_EQ(service.jobs().size(), 1u);

    // The co_return is never reached, but it makes the lambda a coroutine. The exception is
    // therefore kept in the task and thrown where the host awaits it, as with a request that fails
    // on its way.
    host->pictureReader = [](std::vector<std::uint8_t>, std::string) -> QCoro::Task<std::string> {
        throw std::runtime_error("offline");
        co_return "";
    };
    const auto failed = call("read_file", {{"path", "photo.bmp"}});
    // The file itself was read, so a description that could not be had only leaves a note and does
    // not fail the step.
    EXPECT_FALSE(failed.failed);
    EXPECT_TRUE(failed.text.ends_with("\n[the picture could not be described]")) << failed.text;
}

TEST_F(Tools, StepRequestsSendTheRedactedGoalAndTheCatalogue) {
    StepScript script(service);
    // A final answer to the first request means that no tool runs, so exactly one request is made.
    script.final("ok");
    AgentLoop loop(host, AgentTools::specs());
    executor.runUntilDone(loop.run("mail ann@corp.io or call +1 415 555 0100"));
    const auto requests = script.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["goal"], "mail [email] or call [phone]");
    // With nothing done yet, both lists are sent as empty arrays and not left out or null.
    EXPECT_EQ(requests[0]["steps"], Json::array());
    EXPECT_EQ(requests[0]["known_ids"], Json::array());
    // The places are part of the check: search_meetings comes first and the file search last, so
    // reordering the specs changes what is compared here.
    ASSERT_EQ(requests[0]["tools"].size(), 5u);
    EXPECT_EQ(requests[0]["tools"][0]["name"], "search_meetings");
    EXPECT_EQ(requests[0]["tools"][4]["description"],
              R"(Search the allowed files for text. Args: {"query": string, "path": string )"
              R"((optional)}. Returns matching lines with file names.)");
}

}  // namespace
}  // namespace OrvoBackend::Agent
