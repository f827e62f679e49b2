/*
 * Reads and writes the messages of one agent step. Arbitrary JSON is read by a recursive function
 * into a variant tree, and a visitor turns that tree back into JSON. The step response builds on
 * this: its arguments pass through LooseJSON, are kept whole, and their string members are then
 * copied into the tool call. The "type" member decides whether the step becomes a tool call or a
 * final answer.
 */
#include "OrvoBackend/API/AgentRecords.h"

#include "OrvoBackend/API/WireJSON.h"

namespace OrvoBackend::API {

namespace {

// Deeper values are refused rather than read by ever deeper recursion.
constexpr int maxDepth = 256;

AnyDecodable readAny(const Reader& r, int depth) {
    // The outermost value has depth 0, so a value at depth 256 is still read and one at 257 is
    // refused. The test comes before any descent, which bounds the stack that hostile or broken
    // input can use.
    if (depth > maxDepth) r.fail("nested too deeply");
    const Json& json = r.json();
    switch (json.type()) {
        case Json::value_t::null:
            return {nullptr};
        case Json::value_t::boolean:
            return {r.asBoolean()};
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // The integer reading is tried first and its failure is the signal to use a double:
            // 2.0 becomes the integer 2, while 2.5 or a number beyond int64 ends up as a double.
            try {
                return {r.asInteger()};
            } catch (const DecodingError&) {
                return {r.asNumber()};
            }
        case Json::value_t::string:
            return {r.asString()};
        case Json::value_t::array: {
            AnyDecodable::Array array;
            array.reserve(json.size());
            for (std::size_t i = 0; i < json.size(); ++i) {
                // The index is added to the path so that an error deep inside names its place, for
                // example "items[2]".
                array.push_back(
                    readAny(Reader(json[i], r.path() + "[" + std::to_string(i) + "]"), depth + 1));
            }
            return {std::move(array)};
        }
        case Json::value_t::object: {
            AnyDecodable::Object object;
            object.reserve(json.size());
            for (auto it = json.begin(); it != json.end(); ++it) {
                // At the top level the path is empty and the key stands alone, which avoids a
                // leading dot; below that the result looks like "args.query".
                const std::string path = r.path().empty() ? it.key() : r.path() + "." + it.key();
                object.push_back({it.key(), readAny(Reader(it.value(), path), depth + 1)});
            }
            return {std::move(object)};
        }
        default:
            // This call must not return, since no value follows the switch.
            r.fail("not a JSON value");
    }
}

}  // namespace

AnyDecodable AnyDecodable::read(const Reader& reader) {
    return readAny(reader, 0);
}

Json AnyDecodable::toJSON() const {
    // std::visit needs an overload for each alternative of Value, so a new kind of value needs one
    // here too.
    struct Visitor {
        Json operator()(std::nullptr_t) const { return nullptr; }
        Json operator()(bool b) const { return b; }
        Json operator()(std::int64_t i) const { return i; }
        Json operator()(double d) const { return d; }
        Json operator()(const std::string& s) const { return s; }
        Json operator()(const Array& array) const {
            // Starting from an explicit array keeps an empty one as [], because a default Json is
            // null. The object case below does the same for {}.
            Json out = Json::array();
            for (const auto& element : array) out.push_back(element.toJSON());
            return out;
        }
        Json operator()(const Object& object) const {
            Json out = Json::object();
            // Assignment by key means that if a key occurs twice in the vector, the later value
            // wins.
            for (const auto& member : object) out[member.key] = member.value.toJSON();
            return out;
        }
    };
    return std::visit(Visitor{}, value);
}

LooseJSON LooseJSON::read(const Reader& reader) {
    // The whole value is read first, so the depth limit also applies to an array whose elements
    // are then dropped.
    AnyDecodable any = AnyDecodable::read(reader);
    if (auto* object = std::get_if<AnyDecodable::Object>(&any.value)) return {std::move(*object)};
    if (std::holds_alternative<AnyDecodable::Array>(any.value)) return {};
    reader.fail("expected an object or an array");
}

AgentToolSpec AgentToolSpec::read(const Reader& r) {
    return {r.required<std::string>("name"), r.required<std::string>("description")};
}

Json AgentToolSpec::toJSON() const {
    return Writer().put("name", name).put("description", description).take();
}

AgentStepMessage AgentStepMessage::read(const Reader& r) {
    return {r.required<std::string>("role"), r.required<std::string>("content")};
}

Json AgentStepMessage::toJSON() const {
    return Writer().put("role", role).put("content", content).take();
}

AgentStepRequest AgentStepRequest::read(const Reader& r) {
    return {r.required<std::string>("goal"), r.required<std::vector<AgentToolSpec>>("tools"),
            r.required<std::vector<AgentStepMessage>>("steps"),
            r.required<std::vector<std::string>>("known_ids")};
}

Json AgentStepRequest::toJSON() const {
    return Writer()
        .put("goal", goal)
        .put("tools", tools)
        .put("steps", steps)
        .put("known_ids", knownIDs)
        .take();
}

AgentStepResponse AgentStepResponse::read(const Reader& r) {
    AgentStepResponse response;
    response.usage = r.required<LLMUsage>("usage");
    const Reader step = r.member("step");
    step.requireObject();
    response.step.thought = step.optional<std::string>("thought");
    const std::string type = step.required<std::string>("type");
    if (type == "tool") {
        AgentStep::Tool tool{step.required<std::string>("tool"), {}};
        // Without "args" both the raw object and the string map stay empty, and the call is still
        // valid.
        if (auto args = step.optional<LooseJSON>("args")) response.step.rawArgs = args->object;
        for (const auto& member : response.step.rawArgs) {
            // Members that are not strings are skipped, not converted: {"q": "x", "n": 3} leaves
            // only q in tool.args, while rawArgs holds both.
            if (auto* text = std::get_if<std::string>(&member.value.value)) {
                tool.args[member.key] = *text;
            }
        }
        response.step.kind = std::move(tool);
    } else if (type == "final") {
        response.step.kind = AgentStep::Final{step.required<std::string>("markdown"),
                                              step.lenientArray<std::string>("citations")};
    } else {
        // Failing on the reader of "type" rather than on the step ties the error to the member
        // that is wrong.
        step.member("type").fail("unknown step type");
    }
    return response;
}

}  // namespace OrvoBackend::API
