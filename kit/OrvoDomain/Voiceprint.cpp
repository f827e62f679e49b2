/*
 * Builds, stores, reloads and compares voiceprints. make normalises a raw embedding, encoded turns
 * the result into JSON text, and decode checks such text field by field before filling a new
 * voiceprint. Failures found by these checks are thrown as VoiceprintError, whose kind also
 * selects the sentence meant for the user.
 */
#include "OrvoDomain/Voiceprint.h"

#include "OrvoDomain/SpeakerMath.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace OrvoDomain {

namespace {

std::string userText(VoiceprintError::Kind kind) {
    switch (kind) {
        case VoiceprintError::Kind::unusableVector:
            return "The voice sample could not be used. Please enroll your voice again.";
        case VoiceprintError::Kind::malformed:
            return "The saved voice profile could not be read. Please enroll your voice again.";
        case VoiceprintError::Kind::notEncodable:
            return "The voice profile could not be saved.";
    }
    return "The voice profile could not be used.";
}

// The shortest decimal that reads back as the same float, so 0.6f is
// written as 0.6 rather than as its double expansion. Both conversions
// ignore the process locale: strtod under a decimal-comma one would read
// "0.6" as 0 and store a profile of zeros.
double shortestDouble(float value) {
    const std::string text = fmt::format("{}", value);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

}  // namespace

// The detail goes into the technical message only; the user's text depends on the kind alone.
VoiceprintError::VoiceprintError(Kind kind, const std::string& detail)
    : platform::Error("voiceprint: " + detail, userText(kind)), kind_(kind) {}

Voiceprint Voiceprint::make(std::span<const float> vector, std::string model, std::int64_t version,
                            double speechSeconds, double consistency) {
    // An empty result means no unit vector exists, so nothing is constructed. The two speech
    // figures are not checked here; encoded does that.
    auto unit = SpeakerMath::normalized(vector);
    if (!unit) {
        throw VoiceprintError(VoiceprintError::Kind::unusableVector,
                              "embedding cannot be normalised");
    }
    return Voiceprint{std::move(*unit), std::move(model), version, speechSeconds, consistency};
}

std::string Voiceprint::encoded() const {
    // nlohmann would write NaN or infinity as null, which decode rejects as a non-number, so the
    // profile is refused now instead of failing when it is next loaded.
    if (!std::isfinite(speechSeconds) || !std::isfinite(consistency)) {
        throw VoiceprintError(VoiceprintError::Kind::notEncodable, "non-finite number");
    }
    nlohmann::json values = nlohmann::json::array();
    for (float x : vector) {
        if (!std::isfinite(x)) {
            throw VoiceprintError(VoiceprintError::Kind::notEncodable, "non-finite vector element");
        }
        values.push_back(shortestDouble(x));
    }
    // nlohmann::json keeps object keys sorted, which is the stored order.
    nlohmann::json j = {{"vector", std::move(values)},
                        {"model", model},
                        {"version", version},
                        {"speechSeconds", speechSeconds},
                        {"consistency", consistency}};
    return j.dump();
}

Voiceprint Voiceprint::decode(std::string_view data) {
    auto malformed = [](const std::string& detail) {
        return VoiceprintError(VoiceprintError::Kind::malformed, detail);
    };
    // With exceptions off, a syntax error yields a discarded value, which the next line turns into
    // a VoiceprintError, so callers don't meet nlohmann's parse exception.
    nlohmann::json j = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) throw malformed("not JSON");
    if (!j.is_object()) throw malformed("not an object");
    // The explicit return type hands out a reference into j instead of a copy, so the fields below
    // are valid only while j lives.
    auto field = [&](const char* key) -> const nlohmann::json& {
        auto it = j.find(key);
        if (it == j.end()) throw malformed(std::string("missing \"") + key + "\"");
        return *it;
    };
    // All five keys are looked up before any type is checked, so a missing key is reported ahead
    // of a wrong type.
    const auto& vector = field("vector");
    const auto& model = field("model");
    const auto& version = field("version");
    const auto& speech = field("speechSeconds");
    const auto& consistency = field("consistency");
    if (!vector.is_array()) throw malformed("\"vector\" is not an array");
    if (!model.is_string()) throw malformed("\"model\" is not a string");
    // 1 passes but 1.0 does not, since nlohmann parses the latter as floating point. The value is
    // not compared with currentVersion.
    if (!version.is_number_integer()) throw malformed("\"version\" is not an integer");
    // Integers count as numbers here, so both 12 and 12.5 are accepted.
    if (!speech.is_number()) throw malformed("\"speechSeconds\" is not a number");
    if (!consistency.is_number()) throw malformed("\"consistency\" is not a number");

    Voiceprint print;
    print.vector.reserve(vector.size());
    for (const auto& x : vector) {
        if (!x.is_number()) throw malformed("\"vector\" holds a non-number");
        print.vector.push_back(x.get<float>());
    }
    // Only whether normalising succeeds matters; its result is discarded. An array such as [] or
    // [0, 0] passes the type checks above and is stopped here.
    if (!SpeakerMath::normalized(std::span<const float>(print.vector))) {
        throw VoiceprintError(VoiceprintError::Kind::unusableVector,
                              "stored embedding cannot be normalised");
    }
    print.model = model.get<std::string>();
    print.version = version.get<std::int64_t>();
    print.speechSeconds = speech.get<double>();
    print.consistency = consistency.get<double>();
    return print;
}

double Voiceprint::similarity(std::span<const float> other) const {
    return SpeakerMath::cosine(vector, other);
}

}  // namespace OrvoDomain
