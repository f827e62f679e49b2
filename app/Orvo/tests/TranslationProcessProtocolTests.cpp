/*
 * Checks the line protocol used with a translation process on plain strings, without starting a
 * process. Requests are encoded and parsed back as JSON. In the other direction classify first
 * sorts a line into ready, answer or ignored, and complete then turns an answer into one result
 * per item; the caller has to tell it how many items were asked for. The last test feeds standard
 * error to a buffer that keeps only its end.
 */
#include "Orvo/TranslationProcessProtocol.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Orvo;
using namespace Orvo::TranslationProcessProtocol;
using Error = LocalTranslationError;
using Results = std::vector<LocalTranslationEngine::Result>;

namespace {

// Runs classify and complete on one line. For a line that is no answer it records a test failure;
// the error it then returns is only a filler that no expectation here asks for.
std::variant<Results, Error> answer(std::string_view line, std::size_t items) {
    const Line classified = classify(line);
    const auto* a = std::get_if<Answer>(&classified);
    if (a == nullptr) {
        ADD_FAILURE() << "not an answer: " << line;
        return Error::missingConfiguration();
    }
    return complete(*a, items);
}

}  // namespace

TEST(TranslationProcessProtocol, RequestsAreOneAsciiLine) {
    const std::string line =
        encodeRequest("3", {{"a\nb\u2028c\u0085d \"q\"", "en", "vi"}, {"xin chào", "vi", "en"}});
    ASSERT_EQ(line.back(), '\n');
    // The first newline is also the last character, so the one inside the text was escaped and a
    // reader can split requests by line.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; }));
    // U+2028 and U+0085 are line breaks to some readers, so they too must leave as escapes.
    EXPECT_NE(line.find("a\\nb\\u2028c\\u0085d"), std::string::npos);
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json,
              (nlohmann::json{
                  {"id", "3"},
                  {"op", "translate"},
                  {"items",
                   {{{"text", "a\nb\u2028c\u0085d \"q\""}, {"source", "en"}, {"target", "vi"}},
                    {{"text", "xin chào"}, {"source", "vi"}, {"target", "en"}}}}}));
}

TEST(TranslationProcessProtocol, ClassifiesLines) {
    // An answer needs a string id: the numeric 3 and the missing id are both ignored, like output
    // that is no JSON object.
    for (const char* ignored :
         {"", "loading model...", "[1, 2]", "\"ready\"", R"({"id": 3, "results": []})",
          R"({"results": []})", R"({"event": 5})"}) {
        EXPECT_TRUE(std::holds_alternative<Ignored>(classify(ignored))) << ignored;
    }
    EXPECT_TRUE(std::holds_alternative<Ready>(classify(R"({"event":"ready"})")));
    // Ready wins even when the same line carries an id and results, whereas an unknown event name
    // below does not stop a line from being an answer.
    EXPECT_TRUE(std::holds_alternative<Ready>(
        classify(R"({"event":"ready","id":"1","results":[{"translation":"x"}]})")));
    const auto other = classify(R"({"event":"progress","id":"4","results":[]})");
    ASSERT_TRUE(std::holds_alternative<Answer>(other));
    EXPECT_EQ(std::get<Answer>(other).id, "4");
}

TEST(TranslationProcessProtocol, AnswersBecomeItemResults) {
    const auto two =
        answer(R"({"id":"1","results":[{"translation":"Xin chào"},{"error":"too long"}]})", 2);
    const auto& results = std::get<Results>(two);
    EXPECT_EQ(std::get<std::string>(results[0]), "Xin chào");
    EXPECT_EQ(std::get<Error>(results[1]), Error::rejected("too long"));
    EXPECT_EQ(std::get<Error>(results[1]).userDescription(), "Local translation failed: too long");

    const auto empties = std::get<Results>(answer(
        R"({"id":"2","extra":1,"results":[{"translation":""},{"translation":"","error":""},{},{"translation":3,"error":"e"}]})",
        4));
    // A string in "error" decides, even an empty one. Without it, a missing or empty translation
    // gets the standard text; the number 3 never counts as a translation.
    EXPECT_EQ(std::get<Error>(empties[0]), Error::rejected("empty translation"));
    EXPECT_EQ(std::get<Error>(empties[1]), Error::rejected(""));
    EXPECT_EQ(std::get<Error>(empties[2]), Error::rejected("empty translation"));
    EXPECT_EQ(std::get<Error>(empties[3]), Error::rejected("e"));

    // Two items were asked for. A wrong count, a missing or misshapen list, or one entry that is
    // no object spoils the whole answer and not just one item.
    for (const char* bad : {R"({"id":"1","results":[{"translation":"x"}]})", R"({"id":"1"})",
                            R"({"id":"1","results":[{"translation":"x"},"y"]})",
                            R"({"id":"1","results":{"translation":"x"}})"}) {
        EXPECT_EQ(std::get<Error>(answer(bad, 2)), Error::invalidResponse()) << bad;
    }
}

TEST(TranslationProcessProtocol, KeepsTheTailOfStandardError) {
    ErrorTail tail;
    tail.append("line one\nline two\n");
    EXPECT_EQ(tail.text(), "line one line two ");
    std::string written;
    for (int i = 0; i < 100; ++i) {
        const std::string chunk = "chunk " + std::to_string(i) + "\n";
        written += chunk;
        tail.append(chunk);
        EXPECT_LE(tail.text().size(), ErrorTail::limit);
    }
    const std::string text = tail.text();
    EXPECT_GE(text.size(), ErrorTail::kept);
    // The kept length may lie anywhere between the two bounds, so the expectation is cut to the
    // actual size: whatever is kept must be the exact end of what was written.
    std::string expected = written.substr(written.size() - text.size());
    std::replace(expected.begin(), expected.end(), '\n', ' ');
    EXPECT_EQ(text, expected);
    ErrorTail cut;
    cut.append(std::string(599, 'a') + "\xC3\xA9");  // 601 bytes: the last 400 start mid-text
    // The 398 letters and the two bytes of the last character make up the 400.
    EXPECT_EQ(cut.text(), std::string(398, 'a') + "\u00E9");
}
