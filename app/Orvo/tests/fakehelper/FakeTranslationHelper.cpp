// A stand-in for the translation helper, scripted by ORVO_FAKE_HELPER_MODE.
// Every launch (with its arguments) and every request id it reads is
// appended to the file ORVO_FAKE_HELPER_LOG; the launch number comes from it.
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// Without a log file nothing is kept, so every launch counts as the first.
std::string logPath() {
    const char* path = std::getenv("ORVO_FAKE_HELPER_LOG");
    return path ? path : "/dev/null";
}

// Opens and closes the file for each line, so a note is already written when the helper exits
// right after it.
void note(const std::string& line) {
    std::ofstream(logPath(), std::ios::app) << line << '\n';
}

int launchNumber() {
    std::ifstream log(logPath());
    int launches = 0;
    // rfind at position 0 tests the start of the line, so "request" lines are not counted.
    for (std::string line; std::getline(log, line);) launches += line.rfind("launch", 0) == 0;
    return launches;
}

// Flushes each line, since output to a pipe would otherwise stay in the buffer while the reader
// waits.
void say(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}

void ready() {
    say(R"({"event":"ready"})");
}

// The next request, or nothing at the end of the input.
std::optional<Json> nextRequest() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    Json request = Json::parse(line);
    note("request " + request["id"].get<std::string>());
    return request;
}

// Gives one result per item, in the items' order: "Hi" for target "de" becomes "Hi [de]", while a
// text containing "fail" gets an error without failing the others.
void answer(const Json& request) {
    Json results = Json::array();
    for (const auto& item : request["items"]) {
        const std::string text = item["text"];
        if (text.find("fail") != std::string::npos) {
            results.push_back({{"error", "no good"}});
        } else {
            results.push_back(
                {{"translation", text + " [" + item["target"].get<std::string>() + "]"}});
        }
    }
    // Dumped without indentation and with non-ASCII escaped, so an answer stays on one line.
    say(Json{{"id", request["id"]}, {"results", results}}.dump(-1, ' ', true));
}

int echo() {
    ready();
    while (auto request = nextRequest()) answer(*request);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode =
        std::getenv("ORVO_FAKE_HELPER_MODE") ? std::getenv("ORVO_FAKE_HELPER_MODE") : "";
    std::string launch = "launch";
    for (int i = 1; i < argc; ++i) launch += std::string(" ") + argv[i];
    // Counted before this launch is noted; the other way round, the first launch would be number
    // 2.
    const int number = launchNumber() + 1;
    note(launch);

    if (mode == "echo") return echo();
    if (mode == "crash-after-two" || mode == "mute-first") {
        if (number > 1) return echo();
        ready();
        // Both requests are read and noted but left unanswered; a later launch echoes.
        for (int i = 0; i < 2 && nextRequest(); ++i) {
        }
        if (mode == "crash-after-two") return 3;
        while (nextRequest()) {
        }
        return 0;
    }
    if (mode == "crash-before-ready") {
        std::cerr << std::string(700, 'e') << "\nlast words\n" << std::flush;
        return 5;
    }
    if (mode == "reverse") {
        ready();
        // None of these four lines is an answer to a request read so far: plain text, two unasked
        // results (one with a numeric id) and an empty line.
        say("free text on standard output");
        say(R"({"id":"99","results":[{"translation":"foreign"}]})");
        say(R"({"id":1,"results":[{"translation":"numeric"}]})");
        say("");
        auto first = nextRequest();
        auto second = nextRequest();
        if (!first || !second) return 1;
        // Swapped order, so the reader has to match answers by id.
        answer(*second);
        answer(*first);
        return echo();
    }
    if (mode == "crash-on-request") {
        ready();
        return nextRequest() ? 7 : 0;
    }
    if (mode == "overlong") {
        if (number > 1) return echo();
        ready();
        if (!nextRequest()) return 0;
        // One byte over the engine's line limit, then the answer's end.
        const std::string piece(1024 * 1024, 'x');
        // 64 pieces of 1,048,576 bytes make 67,108,864, and the x below adds one more before the
        // newline.
        for (int i = 0; i < 64; ++i) std::cout << piece;
        std::cout << "x\n" << std::flush;
        while (nextRequest()) {
        }
        return 0;
    }
    if (mode == "silent") {
        // Reads on without ever saying ready.
        while (nextRequest()) {
        }
        return 0;
    }
    // An unknown or unset mode ends here, before any output.
    return 64;
}
