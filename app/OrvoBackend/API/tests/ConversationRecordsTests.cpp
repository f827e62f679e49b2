// Chat, agent step, picture extraction and account records: fixture tables
// per record, the loose JSON of tool arguments, and the derived values.

#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/API/AgentRecords.h"
#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/API/ExtractRecords.h"
#include "OrvoBackend/API/WireJSON.h"
#include "WireShape.h"

#include <gtest/gtest.h>

namespace OrvoBackend::API {
namespace {

using wire_testing::checkShape;

// Shared fragments spliced into larger records below. Usage is needed by the chat, agent step and
// extraction answers alike, and its output count of 2 is checked again in the tool step test.
const std::string usageJSON = R"({"model":"m1","input_tokens":1,"output_tokens":2})";
const std::string verificationJSON = R"({"schema_valid":true,"repaired":false})";
const std::string chatLineJSON = R"({"id":"l1","start":1,"end":2,"speaker":"Ann","text":"Hi"})";

// Turns a decoding error into its text, "path: reason", so a test can compare it with a plain
// string. "decoded" means that nothing was thrown. Exceptions of other types pass through and fail
// the test.
std::string decodeFailure(const std::function<void()>& read) {
    try {
        read();
    } catch (const DecodingError& error) {
        return error.what();
    }
    return "decoded";
}

// The JSON given to checkShape holds all keys of a record. The first list names the keys it cannot
// do without, the second those that may be missing. A new field belongs in both the JSON and one
// of the lists.
TEST(ChatRecords, Shapes) {
    checkShape<ChatTurn>(R"({"question":"Q","answer":"A"})", {{"question", "answer"}, {}});
    checkShape<ChatNote>(R"({"id":"n1","scope":"meeting","question":"Q","answer":"A"})",
                         {{"id", "scope", "question", "answer"}, {}});
    checkShape<ChatRequest>(
        R"({"meeting_id":"m1","language_hint":"en","glossary":["Orvo"],
        "lines":[)" +
            chatLineJSON + R"(],"question":"Why?","history":[{"question":"Q","answer":"A"}],
        "knowledge":[{"id":"n1","scope":"s","question":"Q","answer":"A"}],"suggest":true,
        "context":"c"})",
        {{"meeting_id", "lines", "question"},
         {"language_hint", "glossary", "history", "knowledge", "suggest", "context"}});
    // Used twice: checked alone as a ChatAnswer, then nested as the "answer" of a ChatResponse.
    const std::string answer = R"({"schema_version":"1","status":"from_knowledge","answer":"A",
        "citations":["l1"],"knowledge_ids":["n1"],"suggestion":{"text":"Save it"}})";
    checkShape<ChatAnswer>(answer, {{"schema_version", "status", "answer", "citations"},
                                    {"knowledge_ids", "suggestion"}});
    checkShape<ChatAnswer::Suggestion>(R"({"text":"T"})", {{"text"}, {}});
    checkShape<ChatResponse>(R"({"answer":)" + answer + R"(,"verification":)" + verificationJSON +
                                 R"(,"usage":)" + usageJSON + "}",
                             {{"answer", "verification", "usage"}, {}});
}

TEST(ChatRecords, StatusIsAClosedSetAndSuggestIsWrittenWhenFalse) {
    // Builds an answer that is complete apart from the status under test, so a failure can come
    // only from that value.
    const auto status = [](const char* text) {
        return decodeFailure([&] {
            decode<ChatAnswer>(std::string(R"({"schema_version":"1","status":")") + text +
                               R"(","answer":"A","citations":[]})");
        });
    };
    EXPECT_EQ(status("not_in_transcript"), "decoded");
    EXPECT_EQ(status("from_knowledge"), "decoded");
    // The match is exact, capital letter included, and an empty status is refused like an unknown
    // one instead of falling back to a default.
    EXPECT_EQ(status("Answered"), "status: unknown value");
    EXPECT_EQ(status(""), "status: unknown value");
    // An empty suggestion object does not count as an absent one: once the key is there, its text
    // is required. The error path joins the nested names with a dot.
    EXPECT_EQ(decodeFailure([] {
                  decode<ChatAnswer>(R"({"schema_version":"1","status":"answered","answer":"A",
                    "citations":[],"suggestion":{}})");
              }),
              "suggestion.text: missing");

    // Two kinds of empty meet here. "lines" is required and is written as [] when empty, while the
    // unset optional fields leave no key. A suggest of false is a value, so it is written.
    ChatRequest request{"m1", {}, {}, {}, "Why?", {}, {}, false, {}};
    EXPECT_EQ(encode(request),
              R"({"meeting_id":"m1","lines":[],"question":"Why?","suggest":false})");
    // Resetting differs from false: the key disappears from the body.
    request.suggest.reset();
    EXPECT_EQ(encode(request), R"({"meeting_id":"m1","lines":[],"question":"Why?"})");
    // An optional list that is set but empty is written as [], unlike one that was never set.
    request.history = std::vector<ChatTurn>{};
    request.languageHint = LanguageHint::vi;
    request.context = "c/d";
    // Keys come out in the record's own order, whatever order they were assigned in: language_hint
    // stands before lines. The slash in "c/d" is not escaped.
    EXPECT_EQ(encode(request), R"({"meeting_id":"m1","language_hint":"vi","lines":[],)"
                               R"("question":"Why?","history":[],"context":"c/d"})");
}

// Wraps a bare step in a full answer, since usage is required beside it. For that reason the error
// paths in these tests begin with "step.".
AgentStepResponse step(const std::string& stepJSON) {
    return decode<AgentStepResponse>(R"({"usage":)" + usageJSON + R"(,"step":)" + stepJSON + "}");
}

std::string stepFailure(const std::string& stepJSON) {
    return decodeFailure([&] { step(stepJSON); });
}

// A tool step gives its arguments in two forms: kind.args holds just the string values, ready to
// use, and rawArgs holds the object as it was sent.
TEST(AgentRecords, ToolStepsKeepStringArgumentsAndTheWholeArgumentObject) {
    const auto tool =
        step(R"({"type":"tool","tool":"search","thought":"look","args":{"q":"budget","limit":5,
        "exact":true,"nested":{"a":[1,2.5]},"none":null}})");
    const auto& kind = std::get<AgentStep::Tool>(tool.step.kind);
    EXPECT_EQ(kind.name, "search");
    // Of the five arguments only "q" is a string. The number, boolean, object and null are dropped
    // here and not converted to text.
    EXPECT_EQ(kind.args, (std::map<std::string, std::string>{{"q", "budget"}}));
    EXPECT_EQ(tool.step.thought, "look");
    // All five arguments survive in rawArgs, in the order they arrived, nested values and null
    // included. Wrapping them in AnyDecodable gives access to toJSON.
    EXPECT_EQ(AnyDecodable{tool.step.rawArgs}.toJSON().dump(),
              R"({"q":"budget","limit":5,"exact":true,"nested":{"a":[1,2.5]},"none":null})");
    EXPECT_EQ(tool.usage.outputTokens, 2);

    // A missing key, a null and an array, even one with elements, all read as no arguments, so the
    // step is still usable.
    for (const char* args : {"", R"(,"args":null)", R"(,"args":[])", R"(,"args":[1,2])"}) {
        const auto empty = step(std::string(R"({"type":"tool","tool":"list")") + args + "}");
        EXPECT_TRUE(std::get<AgentStep::Tool>(empty.step.kind).args.empty()) << args;
        EXPECT_TRUE(empty.step.rawArgs.empty()) << args;
    }
    // A bare string, number or boolean is refused. The exact message is fixed just for the string;
    // for the other two it is enough that decoding fails.
    EXPECT_EQ(stepFailure(R"({"type":"tool","tool":"list","args":"x"})"),
              "step.args: expected an object or an array");
    EXPECT_NE(stepFailure(R"({"type":"tool","tool":"list","args":5})"), "decoded");
    EXPECT_NE(stepFailure(R"({"type":"tool","tool":"list","args":true})"), "decoded");
    EXPECT_EQ(stepFailure(R"({"type":"tool"})"), "step.tool: missing");
}

// A final step needs its markdown; citations and thought may be missing. The type decides which
// keys are read.
TEST(AgentRecords, FinalStepsTypesAndThoughts) {
    // Missing and null citations both become an empty list. The step also carries "args", which
    // belong to tool steps, and rawArgs must stay empty in spite of them.
    for (const char* citations : {"", R"(,"citations":null)"}) {
        const auto final =
            step(std::string(R"({"type":"final","markdown":"# Done","args":{"a":"b"})") +
                 citations + "}");
        const auto& kind = std::get<AgentStep::Final>(final.step.kind);
        EXPECT_EQ(kind.markdown, "# Done");
        EXPECT_TRUE(kind.citations.empty());
        EXPECT_TRUE(final.step.rawArgs.empty());
        EXPECT_FALSE(final.step.thought);
    }
    EXPECT_EQ(std::get<AgentStep::Final>(
                  step(R"({"type":"final","markdown":"x","citations":["l1","l2"]})").step.kind)
                  .citations,
              (std::vector<std::string>{"l1", "l2"}));
    EXPECT_EQ(stepFailure(R"({"type":"final"})"), "step.markdown: missing");
    // The markdown is present in each case, so only the type can be at fault. "Tool" shows that
    // the match is case-sensitive.
    for (const char* type : {"Tool", "answer", "", "plan"}) {
        EXPECT_EQ(stepFailure(std::string(R"({"type":")") + type + R"(","markdown":"x"})"),
                  "step.type: unknown step type")
            << type;
    }
    EXPECT_EQ(stepFailure(R"({"markdown":"x"})"), "step.type: missing");
    // A thought of the wrong type fails the whole step, while null, tested below, counts as no
    // thought.
    EXPECT_EQ(stepFailure(R"({"type":"final","markdown":"x","thought":5})"),
              "step.thought: expected a string");
    EXPECT_FALSE(step(R"({"type":"final","markdown":"x","thought":null})").step.thought);
    // "usage" is read first, so an answer lacking both names it.
    EXPECT_EQ(decodeFailure([] { decode<AgentStepResponse>("{}"); }), "usage: missing");
    EXPECT_EQ(decodeFailure([] { decode<AgentStepResponse>(R"({"usage":)" + usageJSON + "}"); }),
              "step: missing");
    // The step is complete here, which shows that usage is required in its own right and not just
    // read first.
    EXPECT_EQ(decodeFailure(
                  [] { decode<AgentStepResponse>(R"({"step":{"type":"final","markdown":"x"}})"); }),
              "usage: missing");
}

// Steps are equal when their decoded parts are equal. Here a and b differ only in the number "n",
// which never enters kind.args, so they compare equal.
TEST(AgentRecords, StepEqualityIgnoresTheRawArguments) {
    const auto a = step(R"({"type":"tool","tool":"t","args":{"q":"x","n":1}})");
    const auto b = step(R"({"type":"tool","tool":"t","args":{"q":"x","n":2}})");
    // Makes sure that the raw arguments really differ; otherwise the equality below would prove
    // nothing.
    EXPECT_NE(AnyDecodable{a.step.rawArgs}, AnyDecodable{b.step.rawArgs});
    EXPECT_EQ(a.step, b.step);
    // A differing string argument does reach kind.args, so it makes the steps unequal.
    const auto c = step(R"({"type":"tool","tool":"t","args":{"q":"y"}})");
    EXPECT_NE(a.step, c.step);
}

TEST(AgentRecords, RequestsAndTheirParts) {
    checkShape<AgentToolSpec>(R"({"name":"n","description":"d"})", {{"name", "description"}, {}});
    checkShape<AgentStepMessage>(R"({"role":"tool","content":"c"})", {{"role", "content"}, {}});
    // The three lists are required in the request and are written as [] when empty, not left out.
    const AgentStepRequest empty{"Find it", {}, {}, {}};
    EXPECT_EQ(encode(empty), R"({"goal":"Find it","tools":[],"steps":[],"known_ids":[]})");
    const AgentStepRequest full{"g", {{"search", "Searches"}}, {{"assistant", "call"}}, {"l1"}};
    EXPECT_EQ(encode(full),
              R"({"goal":"g","tools":[{"name":"search","description":"Searches"}],)"
              R"("steps":[{"role":"assistant","content":"call"}],"known_ids":["l1"]})");
    const auto back = decode<AgentStepRequest>(encode(full));
    EXPECT_EQ(back.tools, full.tools);
    EXPECT_EQ(back.steps, full.steps);
    EXPECT_EQ(back.knownIDs, full.knownIDs);
}

AnyDecodable any(const char* json) {
    return decode<AnyDecodable>(json);
}

// Each row is read, checked for its kind, written, and read again. The written text may differ
// from the input, but the value read back from it must be equal.
TEST(AnyDecodable, ReadsSevenKindsAndWritesThemBack) {
    struct Case {
        const char* json;
        // Since this is a position, reordering the alternatives of Value would break the table
        // even if reading still worked.
        std::size_t kind;  // index in AnyDecodable::Value
        const char* written;
    };
    // A number's value picks its kind, not its spelling: 2.0 and 1e3 are whole and fit in 64 bits,
    // so they are stored as integers and written as 2 and 1000. 1.5 has a fraction and 1e300 is
    // too large, so both are stored as doubles. 9223372036854775808 is one above the largest
    // signed 64-bit integer, so it becomes a double too and is written rounded. Object keys keep
    // their order: "z" stays before "a".
    const Case cases[] = {
        {"null", 0, "null"},
        {"true", 1, "true"},
        {"2", 2, "2"},
        {"2.0", 2, "2"},
        {"1e3", 2, "1000"},
        {"-7", 2, "-7"},
        {"1.5", 3, "1.5"},
        {"1e300", 3, "1e+300"},
        {"9223372036854775808", 3, "9.223372036854776e+18"},
        {"\"a/é\"", 4, "\"a/é\""},
        {"[1,[true,null]]", 5, "[1,[true,null]]"},
        {R"({"a":[1,{"b":null}]})", 6, R"({"a":[1,{"b":null}]})"},
        {R"({"z":1,"a":2})", 6, R"({"z":1,"a":2})"},
    };
    for (const auto& c : cases) {
        const AnyDecodable value = any(c.json);
        EXPECT_EQ(value.value.index(), c.kind) << c.json;
        EXPECT_EQ(encode(value.toJSON()), c.written) << c.json;
        EXPECT_EQ(decode<AnyDecodable>(encode(value.toJSON())), value) << c.json;
    }
    EXPECT_EQ(encode(AnyDecodable{std::int64_t(2)}.toJSON()), "2");
    // The brackets balance, so depth is the only fault. Nesting this deep must end in a
    // DecodingError that callers can catch, not in unbounded recursion.
    std::string deep(300, '[');
    deep += std::string(300, ']');
    EXPECT_THROW(any(deep.c_str()), DecodingError);
}

TEST(ExtractRecords, PicturesBecomeDataURLs) {
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF};
    // Base64 turns three bytes into four characters: FF D8 FF becomes "/9j/". Empty input leaves
    // just the prefix.
    EXPECT_EQ(ExtractRequest::fromJPEG(jpeg).image, "data:image/jpeg;base64,/9j/");
    EXPECT_EQ(ExtractRequest::fromJPEG({}).image, "data:image/jpeg;base64,");
    // 254982 bytes are 84994 groups of three, giving 339976 characters; with the 23 of the prefix
    // that makes 339999. One byte more needs another padded group of four, hence 340003 below.
    const std::vector<std::uint8_t> largest(254982, 0x41);
    const auto fits = ExtractRequest::fromJPEG(largest);
    EXPECT_EQ(fits.image.size(), 339999u);
    EXPECT_TRUE(fits.image.starts_with("data:image/jpeg;base64,"));
    EXPECT_LE(fits.image.size(), ExtractRequest::maxImageCharacters);
    const std::vector<std::uint8_t> larger(254983, 0x41);
    // fromJPEG neither cuts nor refuses the larger picture; it returns the full text, so comparing
    // it with maxImageCharacters is left to the caller.
    EXPECT_EQ(ExtractRequest::fromJPEG(larger).image.size(), 340003u);

    std::string accented;
    // Each round adds one visible character made of two code points and three bytes. Names are cut
    // to 200 visible characters, so 600 of the 750 bytes remain. Counting bytes or code points
    // would keep fewer and could part a letter from its accent.
    for (int i = 0; i < 250; ++i) accented += "e\u0301";  // e and a combining acute
    const auto named = ExtractRequest::fromJPEG(jpeg, accented);
    EXPECT_EQ(*named.name, accented.substr(0, 200 * 3));
    // A name of exactly 200 characters is kept whole.
    EXPECT_EQ(*ExtractRequest::fromJPEG(jpeg, std::string(200, 'a')).name, std::string(200, 'a'));
    EXPECT_EQ(encode(ExtractRequest{"data:x", {}, {}}), R"({"image":"data:x"})");

    checkShape<ExtractRequest>(R"({"image":"data:x","name":"n","language_hint":"Vietnamese"})",
                               {{"image"}, {"name", "language_hint"}});
    // "extra" is in neither list: it stands for a key the record does not know, which must not
    // stop the decoding.
    checkShape<ExtractResponse::Extraction>(R"({"kind":"slide","text":"T","has_readable_text":true,
        "extra":1})",
                                            {{"kind", "text"}, {"has_readable_text"}});
    checkShape<ExtractResponse>(
        R"({"extraction":{"kind":"k","text":"t"},"usage":)" + usageJSON + "}",
        {{"extraction", "usage"}, {}});
    EXPECT_EQ(decode<ExtractResponse::Extraction>(R"({"kind":"k","text":"t",
        "has_readable_text":false})")
                  .hasReadableText,
              false);
}

// Used for the shape check and for the values below. The timestamps differ on purpose in form: one
// has a fraction of a second, one an offset from UTC, one neither.
const std::string usageAnswer = R"({"plan":{"id":"pro","name":"Pro",
    "expires_at":"2026-01-01T00:00:00.5Z"},"weekly":{"limit":200,"used":50,"remaining":150,
    "resets_at":"2025-03-10T00:00:00+07:00"},"extra":{"remaining":10,"grants":[{"tokens":10,
    "remaining":10,"expires_at":"2025-06-01T00:00:00Z"}]},"available_tokens":160,"requests":4})";

TEST(AccountRecords, Shapes) {
    checkShape<Me>(R"({"id":"u1","subject":"s","display_name":"","locale":"vi",
        "created_at":"2025-03-04T05:06:07.123Z"})",
                   {{"id", "subject", "display_name", "locale", "created_at"}, {}});
    // Both fields are optional, so an empty object is a valid MeUpdate as far as the record goes;
    // refusing to send one is the client's task.
    checkShape<MeUpdate>(R"({"display_name":"Ann","locale":"en-US"})",
                         {{}, {"display_name", "locale"}});
    checkShape<UserSettings>(R"({"default_template":"standup","live_summary_interval_s":600})",
                             {{}, {"default_template", "live_summary_interval_s"}});
    checkShape<Usage>(usageAnswer,
                      {{"plan", "weekly", "extra", "available_tokens", "requests"}, {}});
    // The expiry of a plan or grant may be missing, but the weekly reset time may not.
    checkShape<Usage::Plan>(R"({"id":"p","name":"P","expires_at":"2025-03-04T05:06:07Z"})",
                            {{"id", "name"}, {"expires_at"}});
    checkShape<Usage::Weekly>(R"({"limit":1,"used":0,"remaining":1,
        "resets_at":"2025-03-04T05:06:07Z"})",
                              {{"limit", "used", "remaining", "resets_at"}, {}});
    checkShape<Usage::Extra>(R"({"remaining":0,"grants":[]})", {{"remaining", "grants"}, {}});
    checkShape<Usage::Grant>(R"({"tokens":5,"remaining":1,"expires_at":"2025-03-04T05:06:07Z"})",
                             {{"tokens", "remaining"}, {"expires_at"}});
}

TEST(AccountRecords, ValuesTimestampsAndSettings) {
    struct Case {
        std::int64_t limit, used;
        double fraction;
    };
    // 50 of 200 gives 0.25. Use above the limit is held at 1 (300 of 200) and negative use at 0. A
    // limit of zero or less counts as fully used, whatever the use, which also avoids dividing by
    // zero.
    for (const auto& c : {Case{200, 50, 0.25}, Case{200, 300, 1.0}, Case{100, -10, 0.0},
                          Case{0, 5, 1.0}, Case{-3, 0, 1.0}}) {
        Usage u;
        u.weekly.limit = c.limit;
        u.weekly.used = c.used;
        EXPECT_DOUBLE_EQ(u.weeklyFractionUsed(), c.fraction) << c.limit << "/" << c.used;
    }
    const auto read = decode<Usage>(usageAnswer);
    // Times are seconds since 1970 in UTC, and the half second is kept.
    EXPECT_DOUBLE_EQ(*read.plan.expiresAt, 1767225600.5);
    // Midnight at +07:00 is 17:00 UTC on the day before, 9 March; ignoring the offset would give a
    // value 25200 seconds higher.
    EXPECT_DOUBLE_EQ(read.weekly.resetsAt, 1741539600);
    auto other = read;
    // A change deep inside, in one grant of the list, must still make two Usage values unequal.
    other.extra.grants[0].remaining = 9;
    EXPECT_NE(other, read);

    std::string dateOnly = usageAnswer;
    // 25 is the length of the full timestamp, so the whole of it is replaced by the bare date. A
    // date without a time is refused, not taken as midnight.
    dateOnly.replace(dateOnly.find("2025-03-10T00:00:00+07:00"), 25, "2025-03-10");
    EXPECT_EQ(decodeFailure([&] { decode<Usage>(dateOnly); }),
              "weekly.resets_at: not an RFC 3339 timestamp");
    EXPECT_EQ(decodeFailure([] {
                  decode<Me>(R"({"id":"u","subject":"s","display_name":"A","locale":"vi",
                    "created_at":"yesterday"})");
              }),
              "created_at: not an RFC 3339 timestamp");

    // Unset fields leave no key, so an update says nothing about what it does not change.
    EXPECT_EQ(encode(MeUpdate{{}, "vi"}), R"({"locale":"vi"})");
    EXPECT_EQ(encode(MeUpdate{}), "{}");
    const std::string interval = encode(UserSettings{{}, 600});
    EXPECT_EQ(interval, R"({"live_summary_interval_s":600})");
    EXPECT_EQ(std::string_view("live_summary_interval_s").size(), 23u);
    // Settings with both fields, one or none must survive writing and reading unchanged; an unset
    // field must not come back as a default.
    for (const UserSettings& settings :
         {UserSettings{TemplateID::standup(), 600}, UserSettings{{}, 600}, UserSettings{}}) {
        EXPECT_EQ(decode<UserSettings>(encode(settings)), settings) << encode(settings);
    }
    EXPECT_EQ(decode<UserSettings>("{}"), UserSettings{});
}

}  // namespace
}  // namespace OrvoBackend::API
