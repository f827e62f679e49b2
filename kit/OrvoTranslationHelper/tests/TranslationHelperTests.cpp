/*
 * Tests the helper at three levels. Argument parsing is called directly, the protocol runs through
 * answer and serve on string streams with FakeModel in place of a translator, and the last test
 * starts the real program and watches its exit status and output. FakeModel marks its translations
 * with the target language and keeps the items it was given, so a test can tell both what was
 * answered and what reached the model.
 */
#include "OrvoTranslationHelper/TranslationHelper.h"
#include "Process/ChildProcess.h"
#include "testing/Deadline.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <sstream>

using namespace OrvoTranslationHelper;
using OrvoTranslation::M2M100Error;
using OrvoTranslation::M2M100Translator;
using Json = nlohmann::json;

namespace {

// Upper-cases ASCII letters, fails items whose text is "bad", and remembers
// what it was asked.
struct FakeModel {
    // One entry per call of the function, holding the items of that call.
    std::vector<std::vector<M2M100Translator::Item>> calls;

    Translate translate() {
        // The function refers back to this object, so the model must outlive it. Functions from
        // separate translate() calls add to the same list.
        return [this](const std::vector<M2M100Translator::Item>& items) {
            calls.push_back(items);
            std::vector<M2M100Translator::Result> out;
            for (const auto& item : items) {
                if (item.text == "bad") {
                    // The error names the item's source language, which lets a test predict its
                    // exact text.
                    out.emplace_back(M2M100Error::unsupportedLanguage(item.source));
                    continue;
                }
                std::string text = item.text;
                // The cast to unsigned char matters: toupper is undefined for negative values, and
                // the bytes of UTF-8 text can be negative as char.
                for (char& c : text)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                out.emplace_back(text + "@" + item.target);
            }
            return out;
        };
    }
};

// Splits at LF only, and a final LF adds no empty line. An unescaped LF inside an answer would
// therefore show up as an extra line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(line);
    return out;
}

}  // namespace

TEST(TranslationHelper, ArgumentsTheAppPasses) {
    // Without "--bits" the value stays 0.
    EXPECT_EQ(parseArguments({"--base-dir", "/m/base", "--weights", "/m/w.safetensors", "--serve"}),
              (Arguments{"/m/base", "/m/w.safetensors", 0}));
    EXPECT_EQ(
        parseArguments({"--base-dir", "/b", "--weights", "/w", "--serve", "--bits", "4"}).bits, 4);
    EXPECT_EQ(
        parseArguments({"--serve", "--bits", "8", "--weights", "/w", "--base-dir", "/b"}).bits, 8);
    // Each row breaks one rule: no "--serve", no "--weights", an unsupported number, a word for a
    // number, a missing value and an unknown option.
    const std::vector<std::vector<std::string>> refused = {
        {"--base-dir", "/b", "--weights", "/w"},
        {"--base-dir", "/b", "--serve"},
        {"--base-dir", "/b", "--weights", "/w", "--serve", "--bits", "16"},
        {"--base-dir", "/b", "--weights", "/w", "--serve", "--bits", "abc"},
        {"--base-dir", "/b", "--weights", "/w", "--serve", "--bits"},
        {"--base-dir", "/b", "--weights", "/w", "--serve", "--verbose"},
    };
    for (const auto& arguments : refused) {
        EXPECT_THROW(parseArguments(arguments), UsageError) << ::testing::PrintToString(arguments);
    }
}

TEST(TranslationHelper, ReadyFirstThenOneAsciiAnswerPerRequest) {
    FakeModel model;
    std::istringstream input(
        R"({"op":"translate","id":"1","items":[{"text":"hi","source":"en","target":"de"},{"source":"en","text":"bad","target":"fr"}]})"
        "\n"
        R"({"items":[{"target":"vi","source":"en","text":"caf\u00e9 \u2028 \u0085 \u2029 \n"}],"id":"2","op":"translate"})"
        "\n");
    std::ostringstream output, diagnostics;
    serve(input, output, diagnostics, model.translate());

    const auto written = lines(output.str());
    // The ready line and one answer for each of the two requests.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(Json::parse(written[0]), (Json{{"event", "ready"}}));
    const Json first = Json::parse(written[1]);
    EXPECT_EQ(first["id"], "1");
    EXPECT_EQ(first["results"][0], (Json{{"translation", "HI@de"}}));
    // The failed item keeps its place beside the translated one, so one failure does not sink the
    // request.
    EXPECT_EQ(first["results"][1],
              (Json{{"error", M2M100Error::unsupportedLanguage("en").userDescription()}}));
    // The two items of the first request arrive in one call, hence two calls for three items.
    ASSERT_EQ(model.calls.size(), 2u);
    EXPECT_EQ(model.calls[1][0].text, "caf\u00e9 \u2028 \u0085 \u2029 \n");

    // The translation's NEL, LS, PS and LF stay escaped on one ASCII line.
    for (char c : written[2]) EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << written[2];
    // Parsing restores the separators unchanged. Only the ASCII letters were upper-cased, so the
    // accented letter stays small.
    EXPECT_EQ(Json::parse(written[2])["results"][0]["translation"],
              "CAF\u00e9 \u2028 \u0085 \u2029 \n@vi");
}

TEST(TranslationHelper, LinesThatAreNoRequestGetNoAnswerAndBrokenItemsAnError) {
    FakeModel model;
    std::ostringstream diagnostics;
    // In turn: an empty line, no JSON, JSON that is no object, an id that is a number, and no id
    // at all. Without a string id there is nothing to address an answer to.
    for (const char* line :
         {"", "free text", "[1,2]", R"({"id":3,"items":[]})", R"({"op":"translate"})"}) {
        EXPECT_EQ(answer(line, model.translate(), diagnostics), std::nullopt) << line;
    }
    EXPECT_TRUE(model.calls.empty());
    EXPECT_FALSE(diagnostics.str().empty());

    // The first item has a number as text and the second is no object. Both get their error in
    // place, and the good third item is still translated.
    const auto broken = answer(
        R"({"id":"7","op":"translate","items":[{"text":1,"source":"en","target":"de"},"x",{"text":"ok","source":"en","target":"de"}]})",
        model.translate(), diagnostics);
    ASSERT_TRUE(broken);
    EXPECT_EQ(
        Json::parse(*broken)["results"],
        Json::parse(
            R"([{"error":"malformed item"},{"error":"malformed item"},{"translation":"OK@de"}])"));
    // Only the well-formed item was passed on.
    ASSERT_EQ(model.calls.size(), 1u);
    EXPECT_EQ(model.calls[0].size(), 1u);

    // No item list: an empty answer, which the app takes as an unusable reply.
    EXPECT_EQ(
        Json::parse(*answer(R"({"id":"8","op":"translate"})", model.translate(), diagnostics)),
        Json::parse(R"({"id":"8","results":[]})"));
    EXPECT_EQ(Json::parse(*answer(
                  R"({"id":"9","op":"detect","items":[{"text":"a","source":"en","target":"de"}]})",
                  model.translate(), diagnostics))["results"],
              Json::parse(R"([{"error":"unknown operation"}])"));
    // Still one call: neither the request without items nor the one with an unknown operation got
    // as far as the model.
    EXPECT_EQ(model.calls.size(), 1u);
}

TEST(TranslationHelper, ProgramRefusesABadCommandLineAndAModelItCannotLoad) {
    // The exit status tells the two failures apart: 2 for a bad command line, 1 for a model that
    // does not load. The message need only occur somewhere in standard error.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--serve", "--bits", "16", "--base-dir", "/b", "--weights", "/w"}, 2, "--bits must be"},
        {{"--serve", "--base-dir", "/nonexistent", "--weights", "/nonexistent/w"},
         1,
         "cannot load the model"},
    };
    for (const auto& c : cases) {
        // The callbacks write to these locals, guarded by the mutex. They are declared before the
        // helper and so are destroyed after it.
        std::mutex mutex;
        std::string error;
        std::optional<int> status;
        // A flag of its own is needed because the status handed to the exit callback may be empty,
        // which would look the same as still running.
        bool ended = false;
        std::vector<std::string> output;
        auto helper = platform::process::ChildProcess::launch(
            {ORVO_TRANSLATION_HELPER_PROGRAM, c.arguments, {"LANG=C"}},
            {[&](std::string line) {
                 std::lock_guard lock(mutex);
                 output.push_back(line);
             },
             [&](std::string_view chunk) {
                 std::lock_guard lock(mutex);
                 // Error text comes in chunks that need not match lines, so it is collected and
                 // searched as a whole.
                 error.append(chunk);
             },
             [&](std::optional<int> s) {
                 std::lock_guard lock(mutex);
                 status = s;
                 ended = true;
             }});
        // The lock is taken anew for each look, so the callbacks can get in between. On a timeout
        // the assertion leaves the test.
        ASSERT_TRUE(platform::testing::eventually([&] {
            std::lock_guard lock(mutex);
            return ended;
        }));
        std::lock_guard lock(mutex);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Standard output must stay empty: a ready line before the failure would tell the app that
        // the model is loaded.
        EXPECT_TRUE(output.empty());
    }
}
