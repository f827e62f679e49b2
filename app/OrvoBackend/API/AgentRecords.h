#pragma once
// One step of the client-driven agent: the request with the goal, the tools
// offered, the steps so far and the line ids already known; the answer with
// a tool call or a final answer. Tool arguments are arbitrary JSON, kept whole
// as generic values beside the string arguments the tools read.

#include "OrvoBackend/API/SharedRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace OrvoBackend::API {

// Any JSON value, in seven kinds. Integral numbers that fit int64 are
// integers (2, 2.0 and 1e3 alike) and are written back as integers.
struct AnyDecodable {
    struct Member;
    using Array = std::vector<AnyDecodable>;
    using Object = std::vector<Member>;  // in the order the members came
    using Value =
        std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object>;

    // Defined below, once Member is complete.
    AnyDecodable();
    AnyDecodable(Value value);

    Value value;

    static AnyDecodable read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const AnyDecodable& other) const;
};

struct AnyDecodable::Member {
    std::string key;
    AnyDecodable value;
    bool operator==(const Member&) const = default;
};

inline AnyDecodable::AnyDecodable() : value(nullptr) {}
inline AnyDecodable::AnyDecodable(Value value) : value(std::move(value)) {}
inline bool AnyDecodable::operator==(const AnyDecodable& other) const {
    return value == other.value;
}

// A JSON object read from any object or array; an array gives an empty
// object, any other value fails.
struct LooseJSON {
    AnyDecodable::Object object;

    static LooseJSON read(const Reader& reader);
};

struct AgentToolSpec {
    std::string name;
    std::string description;

    static AgentToolSpec read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const AgentToolSpec&) const = default;
};

struct AgentStepMessage {
    std::string role;  // "assistant" for a tool call, "tool" for its result
    std::string content;

    static AgentStepMessage read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const AgentStepMessage&) const = default;
};

struct AgentStep {
    struct Tool {
        std::string name;
        std::map<std::string, std::string> args;  // the string members of the arguments
        bool operator==(const Tool&) const = default;
    };
    struct Final {
        std::string markdown;
        std::vector<std::string> citations;
        bool operator==(const Final&) const = default;
    };
    using Kind = std::variant<Tool, Final>;

    Kind kind;
    std::optional<std::string> thought;
    AnyDecodable::Object rawArgs;  // the whole argument object; empty for a final answer

    // rawArgs takes no part: the tools read only `args`.
    bool operator==(const AgentStep& other) const {
        return kind == other.kind && thought == other.thought;
    }
};

struct AgentStepRequest {
    std::string goal;
    std::vector<AgentToolSpec> tools;
    std::vector<AgentStepMessage> steps;
    std::vector<std::string> knownIDs;

    static AgentStepRequest read(const Reader& reader);
    Json toJSON() const;
};

struct AgentStepResponse {
    AgentStep step;
    LLMUsage usage;

    // "usage" is read before "step", so an answer lacking both names "usage".
    static AgentStepResponse read(const Reader& reader);
};

}  // namespace OrvoBackend::API
