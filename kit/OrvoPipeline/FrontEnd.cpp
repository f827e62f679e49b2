/*
 * Supplies the two preset configurations and converts the front-end enums to and from their text
 * form. Parsing searches the arrays of values through rawValue, so each spelling is written only
 * once.
 */
#include "OrvoPipeline/FrontEnd.h"

namespace OrvoPipeline {

using OrvoDomain::Track;

const FrontEnd& FrontEnd::off() {
    // Built on the first call and shared by all later ones, so the returned reference stays valid
    // between calls.
    static const FrontEnd value{
        DenoiserKind::off, {Track::me}, DenoiseTarget::vad, EchoCancellerKind::off};
    return value;
}

const FrontEnd& FrontEnd::recommended() {
    static const FrontEnd value{
        DenoiserKind::off, {Track::me}, DenoiseTarget::vad, EchoCancellerKind::ambrel};
    return value;
}

std::string_view rawValue(FrontEnd::DenoiserKind kind) {
    switch (kind) {
        case FrontEnd::DenoiserKind::off:
            return "off";
        case FrontEnd::DenoiserKind::rnnoise:
            return "rnnoise";
        case FrontEnd::DenoiserKind::deepFilterNet:
            return "deepfilternet";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string_view rawValue(FrontEnd::EchoCancellerKind kind) {
    return kind == FrontEnd::EchoCancellerKind::off ? "off" : "ambrel";
}

std::string_view rawValue(FrontEnd::DenoiseTarget target) {
    return target == FrontEnd::DenoiseTarget::vad ? "vad" : "all";
}

namespace {

// A value absent from the array can't be parsed even if rawValue spells it. Text that matches
// nothing, including the empty string, gives nullopt.
template <class T, std::size_t N>
std::optional<T> fromRaw(const std::array<T, N>& all, std::string_view raw) {
    for (T value : all) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<FrontEnd::DenoiserKind> denoiserKindFromRawValue(std::string_view raw) {
    return fromRaw(allDenoiserKinds, raw);
}
std::optional<FrontEnd::EchoCancellerKind> echoCancellerKindFromRawValue(std::string_view raw) {
    return fromRaw(allEchoCancellerKinds, raw);
}
std::optional<FrontEnd::DenoiseTarget> denoiseTargetFromRawValue(std::string_view raw) {
    return fromRaw(allDenoiseTargets, raw);
}

}  // namespace OrvoPipeline
