/*
 * Lets a test play both sides of an agent run. The test fills FakeEnvironment's public containers
 * and queues steps in StepScript, the code under test talks to both through its usual interfaces,
 * and the test then reads back what was recorded. ServiceFixture owns the service, the client and
 * the environment, and StepScript attaches to that service, so it is created after the fixture's
 * members. The helpers at the end build arguments and picture bytes.
 */
#pragma once
// What the agent tests run against: an application environment of meetings
// and transcripts that records approvals, events and cloud log entries, and
// a scripted "v1/agent/step" route on the fake service.

#include "OrvoBackend/Agent/AgentLoop.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"
#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace OrvoBackend::Agent::test {

using OrvoUI::Model::AgentAction;
using OrvoUI::Model::AgentDecision;
using OrvoUI::Model::AgentEvent;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::Meeting;
using OrvoUI::Model::TranscriptLine;

// Writes the start as a clock text, since that is how the line stores its time: 3725 seconds
// become "01:02:05".
inline TranscriptLine line(std::string id, std::int64_t seconds, std::string text,
                           std::string speaker = "s1") {
    TranscriptLine made;
    made.id = std::move(id);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    made.time = clock;
    made.text = std::move(text);
    made.speakerID = std::move(speaker);
    return made;
}

class FakeEnvironment : public AgentEnvironment {
  public:
    std::vector<Meeting> library;
    std::map<std::string, std::vector<TranscriptLine>> transcripts;
    std::map<std::string, std::string> names;  // speaker id -> name
    // Holds the ids of meetings with AI off; an id that is not listed counts as allowed, so new
    // meetings start with AI on.
    std::set<std::string> aiOff;
    // Every meeting, in library order, unless set.
    std::function<std::vector<std::string>(const std::string&)> search;

    // Each entry keeps the query and the limit as they were passed, before any shortening.
    std::vector<std::pair<std::string, std::size_t>> searches;
    std::vector<AgentAction> asked;
    // Allows by default, so a test replaces this only when the answer matters.
    std::function<AgentDecision(const AgentAction&)> decide = [](const AgentAction&) {
        return AgentDecision::allow;
    };
    std::vector<AgentEvent> events;
    std::vector<CloudRequestLog> logged;

    // The returned reference points into the library vector, so the next add() may invalidate it.
    // Adding the same id twice leaves two meetings but only the later transcript.
    Meeting& add(std::string id, std::string title, std::vector<TranscriptLine> lines = {}) {
        Meeting meeting;
        meeting.id = id;
        meeting.title = std::move(title);
        library.push_back(meeting);
        transcripts[id] = std::move(lines);
        return library.back();
    }

    std::vector<Meeting> meetings() const override { return library; }
    std::vector<TranscriptLine> transcript(const std::string& meetingID) const override {
        // Uses find() because the method is const; an unknown meeting reads as one without lines.
        auto found = transcripts.find(meetingID);
        return found == transcripts.end() ? std::vector<TranscriptLine>{} : found->second;
    }
    std::string speakerName(const std::string& speakerID, const std::string&) const override {
        auto found = names.find(speakerID);
        // A speaker without a name is shown by id, so the default speaker appears as "s1" in tool
        // output.
        return found == names.end() ? speakerID : found->second;
    }
    bool isAIAllowed(const std::string& meetingID) const override {
        return !aiOff.contains(meetingID);
    }
    std::vector<std::string> searchMeetings(const std::string& query,
                                            std::size_t limit) const override {
        // The interface declares this method const, yet the call has to be recorded. The cast is
        // valid as long as the environment object itself was not created const.
        const_cast<FakeEnvironment*>(this)->searches.emplace_back(query, limit);
        std::vector<std::string> ids;
        if (search) {
            ids = search(query);
        } else {
            for (const auto& meeting : library) ids.push_back(meeting.id);
        }
        // Applied to scripted results too, so a custom search function may return more ids than
        // were asked for.
        if (ids.size() > limit) ids.resize(limit);
        return ids;
    }
    QCoro::Task<AgentDecision> ask(AgentAction action) override {
        // Recorded before deciding, so a decide callback already finds its own action at the end
        // of the list.
        asked.push_back(action);
        co_return decide(action);
    }
    void emitEvent(const AgentEvent& event) override { events.push_back(event); }
    void logCloud(const CloudRequestLog& entry) override { logged.push_back(entry); }
};

// The fake service and a client of it on a test executor whose background
// work runs at once, with an empty fake environment.
struct ServiceFixture : ::testing::Test {
    // Declared ahead of the client because members are initialised in this order and the client is
    // built from both the executor and the service.
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    Testing::FakeOrvoService service;
    std::shared_ptr<API::OrvoAPIClient> client = std::make_shared<API::OrvoAPIClient>(
        service.baseURL(), std::make_shared<Testing::ScriptedTokenProvider>(), executor);
    std::shared_ptr<FakeEnvironment> env = std::make_shared<FakeEnvironment>();

    void TearDown() override {
        service.release();
        service.releaseJobs();
    }
};

// Answers each step request with the next scripted step and keeps every
// request body, in order. A step is the "step" object of the answer.
class StepScript {
  public:
    // The handler keeps a pointer to this object, so the script must stay alive for as long as the
    // service can receive a step request.
    explicit StepScript(Testing::FakeOrvoService& service) {
        service.aiRoute("v1/agent/step", [this](const Testing::FakeRequest& inner) {
            std::lock_guard lock(mutex_);
            bodies_.push_back(inner.body);
            // With nothing queued the answer is a final step, so a run that outlasts its script
            // ends instead of waiting.
            nlohmann::json step = steps_.empty()
                                      ? nlohmann::json{{"type", "final"}, {"markdown", "end"}}
                                      : steps_.front();
            if (!steps_.empty()) steps_.pop_front();
            const nlohmann::json answer{
                {"step", step},
                {"usage", {{"model", "fake-model"}, {"input_tokens", 1}, {"output_tokens", 1}}}};
            return Testing::FakeAnswer::json(200, answer.dump());
        });
    }

    void push(nlohmann::json step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    void tool(const std::string& name, nlohmann::json args) {
        push({{"type", "tool"}, {"tool", name}, {"args", std::move(args)}});
    }
    void final(const std::string& markdown, std::vector<std::string> citations = {}) {
        push({{"type", "final"}, {"markdown", markdown}, {"citations", std::move(citations)}});
    }

    // Returns a copy made under the lock, so the caller can go through it while further requests
    // arrive.
    std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> parsed;
        // Takes no lock itself: bodies() already does, and locking a std::mutex twice on one
        // thread is undefined.
        for (const auto& body : bodies()) parsed.push_back(nlohmann::json::parse(body));
        return parsed;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<nlohmann::json> steps_;
    std::vector<std::string> bodies_;
};

}  // namespace OrvoBackend::Agent::test

namespace OrvoBackend::Agent::test {

// The integer test has to precede the general number test, which is true for integers as well;
// otherwise 7 would arrive as a double. Null, scalars and arrays return early, leaving objects for
// the end.
inline API::AnyDecodable anyOf(const nlohmann::json& value) {
    using API::AnyDecodable;
    if (value.is_null()) return AnyDecodable{};
    if (value.is_boolean()) return AnyDecodable{value.get<bool>()};
    if (value.is_number_integer()) return AnyDecodable{value.get<std::int64_t>()};
    if (value.is_number()) return AnyDecodable{value.get<double>()};
    if (value.is_string()) return AnyDecodable{value.get<std::string>()};
    if (value.is_array()) {
        AnyDecodable::Array array;
        for (const auto& element : value) array.push_back(anyOf(element));
        return AnyDecodable{std::move(array)};
    }
    AnyDecodable::Object object;
    // A nlohmann::json object holds each key once and in sorted order, so argument lists with
    // duplicate keys have to be built by hand.
    for (const auto& [key, member] : value.items()) object.push_back({key, anyOf(member)});
    return AnyDecodable{std::move(object)};
}

inline API::AnyDecodable::Object argsOf(const nlohmann::json& object) {
    // Throws std::bad_variant_access unless the JSON value is an object.
    return std::get<API::AnyDecodable::Object>(anyOf(object).value);
}

// A white picture of the given size as BMP bytes, which holds no text.
inline std::string blankBMP(int width, int height) {
    // BMP rows are padded to a multiple of four bytes: a width of 10 needs 30 bytes and takes 32.
    const int row = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = static_cast<std::uint32_t>(row * height);
    std::string out;
    // BMP numbers are little-endian, so the low byte goes first; u32 likewise writes its low half
    // first.
    auto u16 = [&](std::uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    // The two headers take 14 and 40 bytes, so the pixels start at 54. A 10 by 10 picture has 320
    // pixel bytes and a total size of 374.
    u32(54 + pixels);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    u32(static_cast<std::uint32_t>(height));
    u16(1);
    // 24 bits per pixel, which must agree with the three bytes per pixel used for the row length.
    u16(24);
    u32(0);
    u32(pixels);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // All bits set is white in each channel; the row padding is filled the same way.
    out.append(pixels, '\xFF');
    return out;
}

}  // namespace OrvoBackend::Agent::test
