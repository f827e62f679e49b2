// Each wire record against a small fixture: every required key missing, null
// and mistyped fails naming the key; every optional key absent or null reads
// as absent; extra keys are ignored; and golden encodings byte for byte.

#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/ModelBundleManifest.h"
#include "OrvoBackend/API/SummaryEditRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/API/WebSummaryRecords.h"
#include "OrvoBackend/API/WireJSON.h"
#include "WireShape.h"

#include <gtest/gtest.h>

namespace OrvoBackend::API {
namespace {

using wire_testing::checkShape;

// The fixtures here are pasted into one another and into larger bodies below, so a change to one
// reaches several shape checks. The line breaks inside them fall between members, where JSON
// ignores white space.
const std::string usage = R"({"model":"m1","input_tokens":120,"output_tokens":30,
    "cache_read_tokens":500})";
const std::string verification = R"({"schema_valid":true,"repaired":false,
    "invalid_citations":["l9"],"citations_verified":true})";
// The start is a whole number on purpose: a time field has to accept 12 as well as 13.5.
const std::string lineJSON = R"({"id":"l1","start":12,"end":13.5,"speaker":"Ann","text":"Hi"})";
const std::string actionItem = R"({"owner":"Ann","task":"Send it","due":"Friday",
    "due_date":"2025-03-07","citations":["l1"]})";
const std::string point = R"({"text":"Budget","citations":["l1","l2"]})";
// Built from the strings above when the program starts. Constants in one file are initialised in
// the order they are defined, so "point" and "actionItem" must stay above this one, or it would be
// joined from strings that do not exist yet.
const std::string meetingSummary = R"({"schema_version":"3","template":"standup",
    "topics":[)" + point + R"(],"decisions":[{"text":"Go","reason":"cheap","citations":[]}],
    "open_questions":[{"text":"When?","owner":"Bo","citations":["l2"]}],
    "action_items":[)" + actionItem +
                                   R"(],"overview":)" + point + R"(,
    "subjects":[{"title":"T","details":"D","points":[)" +
                                   point + R"(],"citations":[]}]})";
// Its topics are cited points, as in a meeting summary. The same text serves as the response's
// outline and as the previous outline in a live request.
const std::string outline = R"({"schema_version":"live-1","topics":[)" + point +
                            R"(],"decisions":[],"open_questions":[],"action_items":[)" +
                            actionItem + "]}";

// Each check gives a complete body, then the keys it cannot do without, then those it can. A field
// added to a record belongs both in the fixture and in one of the lists, or its rule goes
// untested.
TEST(WireRecordShapes, SharedRecords) {
    checkShape<LLMUsage>(usage,
                         {{"model", "input_tokens", "output_tokens"}, {"cache_read_tokens"}});
    checkShape<Verification>(
        verification, {{"schema_valid", "repaired"}, {"invalid_citations", "citations_verified"}});
    checkShape<APITranscriptLine>(lineJSON, {{"id", "start", "end", "speaker", "text"}, {}});
    checkShape<CitedPoint>(point, {{"text", "citations"}, {}});
    // The "due" key stands in neither list, although the fixture has it. It differs from
    // "due_date" when written: the golden test below shows that an absent due is encoded as null,
    // while an absent due date leaves no key.
    checkShape<CitedActionItem>(actionItem, {{"owner", "task", "citations"}, {"due_date"}});
    checkShape<CitedDecision>(R"({"text":"Go","reason":"cheap","citations":["l1"]})",
                              {{"text", "citations"}, {"reason"}});
    checkShape<CitedQuestion>(R"({"text":"Why","owner":"Bo","citations":["l1"]})",
                              {{"text", "citations"}, {"owner"}});
    checkShape<MinutesSubject>(
        R"({"title":"T","details":"D","points":[)" + point + R"(],"citations":["l1"]})",
        {{"title", "details", "points", "citations"}, {}});
}

TEST(WireRecordShapes, SummaryRecords) {
    checkShape<MeetingSummary>(meetingSummary, {{"schema_version", "template", "decisions",
                                                 "open_questions", "action_items"},
                                                {"overview"},
                                                {"topics", "subjects"}});
    checkShape<SummaryResponse>(R"({"summary":)" + meetingSummary + R"(,"verification":)" +
                                    verification + R"(,"usage":)" + usage + "}",
                                {{"summary", "verification", "usage"}, {}});
    // No key is required, so an empty object is a valid context. The web request fixture below
    // relies on this with its "meeting":{}.
    checkShape<MeetingContext>(R"({"title":"Sync","date":"2025-03-04",
        "started_at":"2025-03-04T09:00:00Z","attendees":["Ann"]})",
                               {{}, {"title", "date", "started_at", "attendees"}});
    checkShape<SummaryRequest>(
        R"({"meeting_id":"m1","template":"standup","language_hint":"vi",
        "custom_template_id":"c1","glossary":["Orvo"],"lines":[)" +
            lineJSON + R"(],"format":"minutes","meeting":{"title":"Sync"},"instruction":"short",
        "context":"notes"})",
        {{"meeting_id", "template", "lines"},
         {"language_hint", "custom_template_id", "glossary", "format", "meeting", "instruction",
          "context"}});
}

TEST(WireRecordShapes, WebSummaryRecords) {
    const std::string page = R"({"schema_version":"web-2","template":"standup","layout":"brief",
        "title":"Sync","html":"<p>x</p>","citations":["l1"]})";
    checkShape<WebSummaryPage>(
        page, {{"schema_version", "template", "layout", "title", "html", "citations"}, {}});
    checkShape<WebSummaryResponse>(R"({"web_summary":)" + page + R"(,"verification":)" +
                                       verification + R"(,"usage":)" + usage + "}",
                                   {{"web_summary", "verification", "usage"}, {}});
    // An edited page carries less than a full one: template, layout and title are not part of it,
    // so it cannot be read as a WebSummaryPage, which requires them.
    const std::string edit = R"({"schema_version":"e1","html":"<p>y</p>","citations":[]})";
    checkShape<WebEditPage>(edit, {{"schema_version", "html", "citations"}, {}});
    checkShape<WebEditResponse>(R"({"web_edit":)" + edit + R"(,"verification":)" + verification +
                                    R"(,"usage":)" + usage + "}",
                                {{"web_edit", "verification", "usage"}, {}});
    // Unlike a summary request, this one requires a layout. The keys that belong to an edit are
    // optional, so the same record serves for creating a page and for changing one.
    checkShape<WebSummaryRequest>(
        R"({"meeting_id":"m1","template":"standup","layout":"report","language_hint":"en",
        "glossary":[],"lines":[)" +
            lineJSON + R"(],"meeting":{},"instruction":"i","context":"c","version":2,
        "operation":"edit","document":"<p>x</p>","selection":"x"})",
        {{"meeting_id", "template", "layout", "lines"},
         {"language_hint", "glossary", "meeting", "instruction", "context", "version", "operation",
          "document", "selection"}});
}

TEST(WireRecordShapes, LiveSummaryAndSummaryEditRecords) {
    checkShape<LiveOutline>(
        outline, {{"schema_version", "topics", "decisions", "open_questions", "action_items"}, {}});
    checkShape<LiveSummaryResponse>(R"({"live_summary":)" + outline + R"(,"verification":)" +
                                        verification + R"(,"usage":)" + usage + "}",
                                    {{"live_summary", "verification", "usage"}, {}});
    // The previous outline is a whole LiveOutline, the same record that arrives in a response, so
    // a received outline can be sent back with the next request.
    checkShape<LiveSummaryRequest>(
        R"({"meeting_id":"m1","language_hint":"mixed",
        "glossary":["a"],"lines":[)" +
            lineJSON + R"(],"previous":)" + outline + R"(,"context":"c"})",
        {{"meeting_id", "lines"}, {"language_hint", "glossary", "previous", "context"}});
    // The selection is required here, but the empty string satisfies it; an edit without a
    // selection sends "" and does not leave the key out. In the web request the selection is
    // optional.
    checkShape<SummaryEditRequest>(
        R"({"meeting_id":"m1","instruction":"i","document":"d",
        "selection":"","operation":"refine","lines":[)" +
            lineJSON + R"(],"meeting":{"title":"T"},"glossary":["g"]})",
        {{"meeting_id", "instruction", "document", "selection", "operation", "lines"},
         {"meeting", "glossary"}});
    checkShape<SummaryEditResponse>(R"({"document":{"markdown":"# S","citations":["l1"]},
        "usage":)" + usage + "}",
                                    {{"document", "usage"}, {}});
    checkShape<SummaryEditResponse::Document>(R"({"markdown":"# S","citations":[]})",
                                              {{"markdown", "citations"}, {}});
}

// The lengths are exact: 64 hex digits for the digest, and 86 characters plus "==" for the
// signature. Those 88 base64 characters stand for 66 bytes less the 2 of padding, which makes 64.
const std::string manifestJSON = R"({"bundle_id":"speech","version":"2025.3","minimum_app_build":41,
    "size_bytes":5000000000,"sha256":")" +
                                 std::string(64, 'a') + R"(","signature":")" +
                                 std::string(86, 'A') +
                                 R"(==",
    "download_url":"https://cdn.example.com/b.zip","expires_at":"2025-03-04T05:06:07Z"})";

TEST(ModelBundleManifest, ReadsStrictlyAndKeepsWhatTheInstallerChecks) {
    checkShape<ModelBundleManifest>(
        manifestJSON, {{"bundle_id", "version", "minimum_app_build", "size_bytes", "sha256",
                        "signature", "download_url", "expires_at"},
                       {}});
    const auto read = decode<ModelBundleManifest>(manifestJSON);
    EXPECT_EQ(read.sizeBytes, 5000000000);  // beyond 32 bits
    EXPECT_EQ(read.bundleID, "speech");
    // The expiry text becomes seconds since 1970 in UTC, the same moment that the timestamp tests
    // use as their base.
    EXPECT_DOUBLE_EQ(read.expiresAt, 1741064767);

    struct Case {
        const char* key;
        Json value;
        const char* reason;
    };
    // Each value breaks one rule. The digest fails on upper case, on length and on the letter g.
    // The first signature has 86 characters, which is no multiple of four; the second has the
    // right length, but "-" is outside the standard base64 alphabet.
    const Case cases[] = {
        {"sha256", std::string(64, 'A'), "not 64 lower-case hex digits"},
        {"sha256", std::string(63, 'a'), "not 64 lower-case hex digits"},
        {"sha256", std::string(63, 'a') + "g", "not 64 lower-case hex digits"},
        {"signature", std::string(84, 'A') + "==", "not the base64 of a 64-byte signature"},
        {"signature", std::string(86, '-') + "==", "not the base64 of a 64-byte signature"},
        {"download_url", "http://cdn.example.com/b.zip", "not an https URL"},
        {"download_url", "not a url", "not an https URL"},
        {"expires_at", "2025-03-04", "not an RFC 3339 timestamp"},
        {"minimum_app_build", 4.5, "expected an integer"},
    };
    for (const auto& c : cases) {
        // A fresh copy with one value replaced keeps the other seven keys valid, so the reported
        // path and reason can come from this value alone.
        Json broken = Json::parse(manifestJSON);
        broken[c.key] = c.value;
        try {
            ModelBundleManifest::read(Reader(broken, ""));
            // Reached when the read returns normally, so a value that is wrongly accepted fails
            // the test instead of passing in silence.
            ADD_FAILURE() << c.key << " " << c.value.dump() << " decoded";
        } catch (const DecodingError& error) {
            // The reader starts with an empty path, so the path in the error is the bare key.
            EXPECT_EQ(error.path(), c.key);
            EXPECT_EQ(error.reason(), c.reason) << c.value.dump();
        }
    }
    // One second on the expiry must make two manifests unequal, which shows that the comparison
    // includes that field.
    auto later = read;
    later.expiresAt += 1;
    EXPECT_NE(later, read);
}

// The start is the whole number 1, which the golden texts below expect as 1.0.
APITranscriptLine sampleLine() {
    return {"l1", 1, 2.5, "Ann", "Hi"};
}

TEST(WireGoldens, SummaryRequestsInTheirKeyOrder) {
    // Optional members without a value leave no key behind, while the empty list of lines is still
    // written as [], because that key is required.
    SummaryRequest bare = SummaryRequest::make("m1", TemplateID::standup(), {}, {}, {}, {});
    EXPECT_EQ(encode(bare), R"({"meeting_id":"m1","template":"standup","lines":[]})");

    // An optional that holds something empty is not the same as an absent one: the glossary is
    // written as [] and the meeting as {}. The instruction is set on its own line below, after
    // make has filled in the rest.
    SummaryRequest full = SummaryRequest::make("m1", TemplateID{"custom"}, LanguageHint::mixed,
                                               "c7", std::vector<std::string>{}, {sampleLine()},
                                               "minutes", MeetingContext{}, "ctx");
    full.instruction = "short";
    // The comparison is byte for byte, so it also fixes the order of the keys. Moving a member in
    // the encoder breaks it even though the JSON would mean the same.
    EXPECT_EQ(encode(full),
              R"({"meeting_id":"m1","template":"custom","language_hint":"mixed",)"
              R"("custom_template_id":"c7","glossary":[],"lines":[{"id":"l1","start":1.0,)"
              R"("end":2.5,"speaker":"Ann","text":"Hi"}],"format":"minutes","meeting":{},)"
              R"("instruction":"short","context":"ctx"})");

    WebSummaryRequest page =
        WebSummaryRequest::make("m1", TemplateID::standup(), "brief", {}, {}, {sampleLine()}, {});
    page.version = 2;
    EXPECT_EQ(encode(page),
              R"({"meeting_id":"m1","template":"standup","layout":"brief","lines":[{"id":"l1",)"
              R"("start":1.0,"end":2.5,"speaker":"Ann","text":"Hi"}],"version":2})");
    // The edit starts as a copy of the page request, so the resets and assignments below are the
    // whole difference. Clearing the version removes its key from the text.
    WebSummaryRequest edit = page;
    edit.version.reset();
    edit.operation = "edit";
    // The accent, the slashes and the angle brackets must reach the wire as they are, without
    // escapes.
    edit.document = "<p>a/b é</p>";
    edit.selection = "a/b";
    edit.instruction = "shorter";
    EXPECT_EQ(encode(edit),
              R"({"meeting_id":"m1","template":"standup","layout":"brief","lines":[{"id":"l1",)"
              R"("start":1.0,"end":2.5,"speaker":"Ann","text":"Hi"}],"instruction":"shorter",)"
              R"("operation":"edit","document":"<p>a/b é</p>","selection":"a/b"})");
    EXPECT_NE(page, edit);
}

TEST(WireGoldens, ActionItemsAndSummaryEdits) {
    // An absent due is written as null and an absent due date is left out. Reading the text back
    // gives both as absent, so the null does not turn into a value.
    CitedActionItem item{"Ann", "Ship", {}, {}, {}};
    EXPECT_EQ(encode(item), R"({"owner":"Ann","task":"Ship","due":null,"citations":[]})");
    const auto back = decode<CitedActionItem>(encode(item));
    EXPECT_FALSE(back.due);
    EXPECT_FALSE(back.dueDate);

    // The members are filled by position: "ask" is the operation, after an empty instruction, the
    // document and an empty selection. The two empty strings are still written, since their keys
    // are required.
    SummaryEditRequest request{"m1", "", "# Doc", "", "ask", {}, {}, {}};
    EXPECT_EQ(encode(request),
              R"({"meeting_id":"m1","instruction":"","document":"# Doc","selection":"",)"
              R"("operation":"ask","lines":[]})");
    // Giving the optional an empty list is enough to make the key appear, and it comes after the
    // lines.
    request.glossary = std::vector<std::string>{};
    EXPECT_TRUE(encode(request).ends_with(R"(,"lines":[],"glossary":[]})")) << encode(request);
}

TEST(WireValues, DerivedMembers) {
    // Every member of the web request gets a value before the conversion, so one that is lost on
    // the way, or copied where it does not belong, shows up in the checks below.
    WebSummaryRequest web = WebSummaryRequest::make(
        "m1", TemplateID::clientCall(), "report", LanguageHint::en,
        std::vector<std::string>{"Orvo"}, {sampleLine()}, MeetingContext{"T", {}, {}, {}});
    web.version = 2;
    web.operation = "edit";
    web.instruction = "tighter";
    web.context = "attached";
    web.document = "<p>x</p>";
    web.selection = "x";
    const SummaryRequest asSummary = web.asSummaryRequest();
    EXPECT_EQ(asSummary.meetingID, "m1");
    EXPECT_EQ(asSummary.template_, TemplateID::clientCall());
    EXPECT_EQ(asSummary.languageHint, LanguageHint::en);
    EXPECT_EQ(asSummary.glossary, web.glossary);
    EXPECT_EQ(asSummary.lines, web.lines);
    EXPECT_EQ(asSummary.meeting, web.meeting);
    EXPECT_EQ(asSummary.context, "attached");
    EXPECT_EQ(asSummary.instruction, "tighter");
    // The web request has no custom template, so that member stays empty. The format is set by the
    // conversion itself, to "minutes", although the web request asked for the layout "report".
    EXPECT_FALSE(asSummary.customTemplateID);
    EXPECT_EQ(asSummary.format, "minutes");
    const Json written = asSummary.toJSON();
    // The keys that belong to web pages must be gone from the written text, not merely absent from
    // the C++ type.
    for (const char* key : {"layout", "version", "operation", "document", "selection"}) {
        EXPECT_FALSE(written.contains(key)) << key;
    }

    // Version 2 needs the exact label "web-2". A capital letter, a trailing space and an empty
    // label all fall back to 1.
    for (const auto& [label, version] : std::vector<std::pair<std::string, std::int64_t>>{
             {"web-2", 2}, {"Web-2", 1}, {"", 1}, {"web-2 ", 1}, {"web-1", 1}}) {
        WebSummaryPage page;
        page.schemaVersion = label;
        EXPECT_EQ(page.version(), version) << label;
    }

    LiveOutline live{"v9", {}, {}, {}, {}};
    // The schema version does not count as content: the outline has the label "v9" and is still
    // empty.
    EXPECT_TRUE(live.isEmpty());
    live.openQuestions = {CitedPoint{"Who?", {"l4", "l2"}}};
    EXPECT_FALSE(live.isEmpty());
    // The citations were given as l4, l2 and come back as a sorted set without duplicates.
    EXPECT_EQ(live.citedLineIDs(), (std::set<std::string>{"l2", "l4"}));
    live.topics = {CitedPoint{"A", {"l2"}}};
    live.actionItems = {CitedActionItem{"Ann", "T", {}, {}, {"l2", "l7"}}};
    // Topics, questions and action items all contribute. The id l2 is cited in each of the three
    // and appears once, and l7 comes from the action item.
    EXPECT_EQ(live.citedLineIDs(), (std::set<std::string>{"l2", "l4", "l7"}));

    // The total is input plus output, 120 + 30 = 150. The 500 tokens read from the cache are not
    // added.
    EXPECT_EQ((LLMUsage{"m", 120, 30, 500}).totalTokens(), 150);

    const auto builtIn = TemplateID::builtIn();
    std::vector<std::string> ids;
    for (const auto& id : builtIn) ids.push_back(id.rawValue);
    // The comparison is between lists, so the order of the built-in templates is fixed along with
    // their names.
    EXPECT_EQ(ids, (std::vector<std::string>{"requirement-workshop", "standup", "client-call",
                                             "tech-discussion"}));

    EXPECT_EQ(languageHintFromRawValue("mixed"), LanguageHint::mixed);
    // The raw value has to match exactly: there is no folding of case and no trimming, so "EN" and
    // "vi " give no hint.
    for (const char* bad : {"EN", "", "English", "vi "}) {
        EXPECT_FALSE(languageHintFromRawValue(bad)) << bad;
    }
    // A hint that is present but unknown fails the whole request. It is not treated like an absent
    // one, even though the key is optional.
    EXPECT_THROW(decode<SummaryRequest>(R"({"meeting_id":"m","template":"t","lines":[],
        "language_hint":"EN"})"),
                 DecodingError);
    // The template travels as a plain string, so an object with an id is refused.
    EXPECT_THROW(decode<SummaryRequest>(R"({"meeting_id":"m","template":{"id":"standup"},
        "lines":[]})"),
                 DecodingError);
    // Citations keep their order in a comparison: the same two ids swapped make a different point,
    // unlike the sorted set that the outline collects.
    EXPECT_NE((CitedPoint{"x", {"a", "b"}}), (CitedPoint{"x", {"b", "a"}}));
}

}  // namespace
}  // namespace OrvoBackend::API
