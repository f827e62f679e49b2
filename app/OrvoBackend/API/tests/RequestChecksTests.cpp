// The checks that refuse a request before it is sent: each limit at its
// edge, the order in which violations are found, and how text is counted.

#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/API/SharedRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/API/WireJSON.h"

#include "RecordFixtures.h"

#include <gtest/gtest.h>

namespace OrvoBackend::API {
namespace {

using RequestLimits::check;
using RequestLimits::Violation;

using fixtures::emoji;
using fixtures::line;
using fixtures::outlineOfSize;
using fixtures::repeated;

using Lines = std::vector<APITranscriptLine>;
using Glossary = std::optional<std::vector<std::string>>;

// Compares the violations themselves, and also the message when both are present and a text is
// given. An empty description means that the row does not pin the wording, not that the message
// must be empty.
void expectViolation(const std::optional<Violation>& found, const std::optional<Violation>& wanted,
                     const std::string& description = "") {
    EXPECT_EQ(found, wanted);
    if (found && wanted && !description.empty()) {
        EXPECT_EQ(found->description(), description);
    }
}

TEST(TextCounting, TheThreeUnitsDiffer) {
    // e + combining acute, an emoji, and a family joined with U+200D.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";
    EXPECT_EQ(RequestLimits::utf16Length("e\xCC\x81"), 2);
    EXPECT_EQ(RequestLimits::graphemeLength("e\xCC\x81"), 1);
    // One byte for the letter and two for the combining accent.
    EXPECT_EQ(RequestLimits::utf8Length("e\xCC\x81"), 3);
    EXPECT_EQ(RequestLimits::utf16Length(emoji), 2);
    EXPECT_EQ(RequestLimits::utf16Length(family), 5);
    EXPECT_EQ(RequestLimits::graphemeLength(family), 1);
    // A byte that is not valid UTF-8 still counts as one unit, so malformed text is measured and
    // not rejected or ignored.
    EXPECT_EQ(RequestLimits::utf16Length("\xFF"), 1);
}

TEST(TranscriptCheck, EachLimitAtItsEdge) {
    struct Row {
        const char* what;
        std::string meetingID;
        Lines lines;
        Glossary glossary;
        std::optional<Violation> expected;
        // The expected message, or empty where only the violation is compared.
        std::string description;
    };
    // 150 lines of 4000 characters reach the total limit of 600,000 exactly, with each line also
    // at its own limit. The extra one-character line below then breaks only the total.
    const Lines fullTranscript(150, line(std::string(4000, 'a')));
    Lines overTranscript = fullTranscript;
    overTranscript.push_back(line("b"));
    const std::vector<std::string> manyTerms(500, "term");
    // Every term is also one unit too long, so the list breaks two limits at once and shows that
    // the number of terms is checked before their length.
    std::vector<std::string> tooManyTerms(501, std::string(101, 't'));
    // Rows with two faults fix the order of the checks: an empty meeting id is found before
    // missing lines, and a line's text before its id. Text is measured in UTF-16 units, so 2000
    // emoji make 4000 and pass, while 2001 make 4002 and fail. Indexes in violations start at 0.
    const Row rows[] = {
        {"2000 emoji", "m", {line(repeated(emoji, 2000))}, std::nullopt, std::nullopt, ""},
        {"2001 emoji",
         "m",
         {line(repeated(emoji, 2001))},
         std::nullopt,
         Violation::lineTextTooLong(0, 4002),
         "lines[0].text has 4002 characters; at most 4000"},
        {"empty meeting id before no lines",
         "",
         {},
         std::nullopt,
         Violation::meetingIDMissing(),
         "meeting_id is empty"},
        {"blank meeting id is content", " ", {line("x")}, std::nullopt, std::nullopt, ""},
        {"no lines", "m", {}, std::nullopt, Violation::noLines(), "no transcript lines"},
        {"20000 lines", "m", Lines(20000, line("x")), std::nullopt, std::nullopt, ""},
        {"20001 lines", "m", Lines(20001, line("x")), std::nullopt, Violation::tooManyLines(20001),
         "20001 lines; at most 20000"},
        {"text before id",
         "m",
         {line("ok"), line(std::string(4001, 'a'), "")},
         std::nullopt,
         Violation::lineTextTooLong(1, 4001),
         ""},
        {"id of 0",
         "m",
         {line("x", "")},
         std::nullopt,
         Violation::lineIDInvalid(0),
         "lines[0].id must have 1...128 characters"},
        {"id of 1", "m", {line("x", "a")}, std::nullopt, std::nullopt, ""},
        {"id of 128", "m", {line("x", std::string(128, 'i'))}, std::nullopt, std::nullopt, ""},
        {"id of 129",
         "m",
         {line("x", std::string(129, 'i'))},
         std::nullopt,
         Violation::lineIDInvalid(0),
         ""},
        {"speaker 200",
         "m",
         {line("x", "a", std::string(200, 's'))},
         std::nullopt,
         std::nullopt,
         ""},
        {"speaker 201",
         "m",
         {line("x", "a", std::string(201, 's'))},
         std::nullopt,
         Violation::speakerTooLong(0),
         "lines[0].speaker is longer than 200 characters"},
        {"total 600000", "m", fullTranscript, std::nullopt, std::nullopt, ""},
        {"total 600001", "m", overTranscript, std::nullopt, Violation::transcriptTooLong(600001),
         "the transcript has 600001 characters; at most 600000"},
        {"empty glossary", "m", {line("x")}, std::vector<std::string>{}, std::nullopt, ""},
        {"500 terms and an empty one", "m", {line("x")}, manyTerms, std::nullopt, ""},
        {"501 terms before their length",
         "m",
         {line("x")},
         tooManyTerms,
         Violation::tooManyGlossaryTerms(501),
         "glossary has 501 terms; at most 500"},
        {"a 101-unit term",
         "m",
         {line("x")},
         std::vector<std::string>{"", std::string(100, 't'), std::string(101, 't')},
         Violation::glossaryTermTooLong(2),
         "glossary[2] is longer than 100 characters"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // An absent glossary and an empty one both pass, and so does an empty term. In the last
        // row the terms at 0 and 1 are accepted and the one at 2 is reported.
        expectViolation(check(row.meetingID, row.lines, row.glossary), row.expected,
                        row.description);
    }
}

// Everything but the question is valid, so a violation can come only from the question or from
// what a test changes afterwards.
ChatRequest chat(std::string question) {
    ChatRequest request;
    request.meetingID = "m";
    request.lines = {line("hello")};
    request.question = std::move(question);
    return request;
}

TEST(ChatCheck, QuestionKnowledgeAndHistory) {
    const ChatNote goodNote{"n1", "meeting", "q", "a"};
    // Replaces the notes of an otherwise valid request, so the row's result depends on the notes
    // alone. withHistory does the same for earlier turns.
    auto withNotes = [&](std::vector<ChatNote> notes) {
        auto request = chat("q");
        request.knowledge = std::move(notes);
        return request;
    };
    auto withHistory = [&](std::vector<ChatTurn> turns) {
        auto request = chat("q");
        request.history = std::move(turns);
        return request;
    };
    // Ten turns are just within the limit, so the empty answer is the only fault. It sits third
    // and is reported as index 2.
    std::vector<ChatTurn> thirdEmpty(10, ChatTurn{"q", "a"});
    thirdEmpty[2].answer = "";
    auto emptyLines = chat("q");
    emptyLines.lines.clear();
    struct Row {
        const char* what;
        ChatRequest request;
        std::optional<Violation> expected;
    };
    // Every fault in the notes gives the same violation for "knowledge", without saying which note
    // or field is wrong. History is more exact: too many turns gives their number, and a bad turn
    // gives its index. Scopes are compared by case, so "meeting" passes and "Meeting" does not.
    const Row rows[] = {
        {"transcript first", emptyLines, Violation::noLines()},
        {"question of 0", chat(""), Violation::questionInvalid(0)},
        {"question of 1", chat("?"), std::nullopt},
        {"question of 1000", chat(std::string(1000, 'q')), std::nullopt},
        {"question of 1001", chat(std::string(1001, 'q')), Violation::questionInvalid(1001)},
        {"20 notes", withNotes(std::vector<ChatNote>(20, goodNote)), std::nullopt},
        {"21 notes", withNotes(std::vector<ChatNote>(21, goodNote)),
         Violation::fieldInvalid("knowledge")},
        {"library scope", withNotes({{"n", "library", "q", "a"}}), std::nullopt},
        {"capitalised scope", withNotes({{"n", "Meeting", "q", "a"}}),
         Violation::fieldInvalid("knowledge")},
        {"note id of 129", withNotes({{std::string(129, 'n'), "meeting", "q", "a"}}),
         Violation::fieldInvalid("knowledge")},
        {"note question of 500", withNotes({{"n", "meeting", std::string(500, 'q'), "a"}}),
         std::nullopt},
        {"note question of 501", withNotes({{"n", "meeting", std::string(501, 'q'), "a"}}),
         Violation::fieldInvalid("knowledge")},
        {"note answer of 2001", withNotes({{"n", "meeting", "q", std::string(2001, 'a')}}),
         Violation::fieldInvalid("knowledge")},
        {"empty note answer", withNotes({{"n", "meeting", "q", ""}}),
         Violation::fieldInvalid("knowledge")},
        {"10 turns", withHistory(std::vector<ChatTurn>(10, ChatTurn{"q", "a"})), std::nullopt},
        {"11 turns", withHistory(std::vector<ChatTurn>(11, ChatTurn{"q", "a"})),
         Violation::tooManyHistoryTurns(11)},
        {"an empty answer", withHistory(thirdEmpty), Violation::historyTurnInvalid(2)},
        {"an answer of 4001", withHistory({{"q", std::string(4001, 'a')}}),
         Violation::historyTurnInvalid(0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(check(row.request), row.expected);
    }
}

TEST(LiveSummaryCheck, ThePreviousOutlineIsMeasuredAsCompactJSON) {
    LiveSummaryRequest request;
    request.meetingID = "m";
    request.lines = {line("x")};
    EXPECT_EQ(check(request), std::nullopt);

    // The fixture pads the outline with emoji until its compact JSON has the wanted size. The next
    // line confirms that size, so a wrong fixture is not mistaken for a wrong limit.
    request.previous = outlineOfSize(65536);
    EXPECT_EQ(RequestLimits::previousOutlineChars(*request.previous), 65536);
    // Bytes are not the measure.
    EXPECT_GT(RequestLimits::utf8Length(encode(*request.previous)), 65536);
    EXPECT_EQ(check(request), std::nullopt);

    // One unit over the limit. As emoji add 2 units each, one of the two outlines needs a single
    // ASCII letter to reach its exact size.
    request.previous = outlineOfSize(65537);
    const auto violation = check(request);
    EXPECT_EQ(violation, Violation::previousOutlineTooLong(65537));
    EXPECT_EQ(violation->description(), "previous has 65537 characters as JSON; at most 65536");

    // "/" is not escaped, so it counts once.
    LiveOutline slashes;
    slashes.schemaVersion = "a/b";
    // Written as "\/", the slash would count twice. The measure has to agree with the JSON that
    // encode produces, or an outline near the limit could be judged by a size it does not have.
    EXPECT_EQ(RequestLimits::previousOutlineChars(slashes),
              RequestLimits::utf16Length(encode(slashes)));
    EXPECT_NE(encode(slashes).find("a/b"), std::string::npos);

    // The transcript is checked first.
    request.lines.clear();
    // The outline of 65537 is still set, so the request has two faults at once and the missing
    // lines are the one reported.
    EXPECT_EQ(check(request), Violation::noLines());
}

TEST(SummaryCheck, IsTheTranscriptCheck) {
    SummaryRequest request;
    request.meetingID = "m";
    request.lines = {line("x")};
    // A fault in the glossary, the last part of the transcript check, shows that all three fields
    // are passed on to it. Removing the glossary makes the same request valid.
    request.glossary = std::vector<std::string>{std::string(101, 'g')};
    EXPECT_EQ(check(request), Violation::glossaryTermTooLong(0));
    request.glossary.reset();
    EXPECT_EQ(check(request), std::nullopt);
}

TEST(ProfileUpdateCheck, DisplayNamesAndLocales) {
    // Sets the name alone and leaves the locale absent; located does the reverse. An absent field
    // is not checked, so each row tests one field by itself.
    auto named = [](std::string name) { return MeUpdate{std::move(name), std::nullopt}; };
    auto located = [](std::string locale) { return MeUpdate{std::nullopt, std::move(locale)}; };
    const auto badName = Violation::fieldInvalid("display_name");
    const auto badLocale = Violation::fieldInvalid("locale");
    struct Row {
        const char* what;
        MeUpdate update;
        std::optional<Violation> expected;
    };
    // A name may be empty but may not start or end with white space, the no-break space included,
    // nor hold control characters or invisible marks inside. A locale may not be empty: its
    // language has 2 to 8 letters, and parts are joined by "-" and not "_". The long locales are 3
    // + 27 + 5 = 35 units, which passes, and 3 + 27 + 6 = 36, which does not. An update with
    // neither field is refused as "body".
    const Row rows[] = {
        {"a plain name", named("Ann Lee"), std::nullopt},
        {"an empty name", named(""), std::nullopt},
        {"a name of 200", named(std::string(200, 'n')), std::nullopt},
        {"a name of 201", named(std::string(201, 'n')), badName},
        {"100 emoji are 200 units", named(repeated(emoji, 100)), std::nullopt},
        {"101 emoji are 202 units", named(repeated(emoji, 101)), badName},
        {"a leading space", named(" Ann"), badName},
        {"a trailing space", named("Ann "), badName},
        {"a trailing no-break space", named("Ann\xC2\xA0"), badName},
        {"a trailing line break", named("Ann\n"), badName},
        {"a tab inside", named("Ann\tLee"), badName},
        {"a bell inside", named("Ann\x07Lee"), badName},
        {"a zero-width joiner", named("Ann\xE2\x80\x8DLee"), badName},
        {"a right-to-left mark", named("Ann\xE2\x80\x8FLee"), badName},
        {"nothing at all", MeUpdate{}, Violation::fieldInvalid("body")},
        {"a bad name before an absent locale", named("\x07"), badName},
        {"vi", located("vi"), std::nullopt},
        {"en-US", located("en-US"), std::nullopt},
        {"zh-Hant-TW", located("zh-Hant-TW"), std::nullopt},
        {"e", located("e"), badLocale},
        {"en_US", located("en_US"), badLocale},
        {"a 9-letter language", located("abcdefghi"), badLocale},
        {"a 36-unit locale", located("en-" + repeated("abcdefgh-", 3) + "abcdef"), badLocale},
        {"a 35-unit locale", located("en-" + repeated("abcdefgh-", 3) + "abcde"), std::nullopt},
        {"a trailing line break", located("en\n"), badLocale},
        {"a non-ASCII letter", located("\xC3\xA9n"), badLocale},
        {"an empty locale", located(""), badLocale},
        {"both good", MeUpdate{"Ann", "vi"}, std::nullopt},
        {"the name is checked first", MeUpdate{"Ann ", "e"}, badName},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // For the last row both fields are bad and only the name is reported, so the order of the
        // two checks is part of what callers see.
        EXPECT_EQ(check(row.update), row.expected);
    }
}

}  // namespace
}  // namespace OrvoBackend::API
