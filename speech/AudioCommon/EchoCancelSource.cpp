#include "AudioCommon/EchoCancelSource.h"

#include "PulseAudio/PulseContext.h"

#include <cctype>
#include <chrono>
#include <thread>

namespace AudioCommon {

namespace pulse = platform::pulse;

namespace {

// Names handed to the server as module arguments are limited to characters
// that cannot start another argument.
bool isPlainName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == ':')) return false;
    }
    return true;
}

std::optional<std::string> sourceOfModule(pulse::PulseContext& context, std::uint32_t module) {
    for (const auto& source : context.sources()) {
        if (source.ownerModule == module && !source.monitorOfSink) return source.name;
    }
    return std::nullopt;
}

// The canceller's name: "orvo_echo_cancel", with a number after it while
// a source of that name, or of its sink's monitor, is there already.
// PipeWire's server does not rename a source whose name is taken, as
// pulseaudio does; it would make a second one of the same name.
std::string freeCancellerName(pulse::PulseContext& context) {
    const auto sources = context.sources();
    const auto taken = [&](const std::string& name) {
        for (const auto& source : sources) {
            if (source.name == name || source.name == name + "_sink.monitor") return true;
        }
        return false;
    };
    std::string name = "orvo_echo_cancel";
    for (int n = 2; taken(name); ++n) name = "orvo_echo_cancel_" + std::to_string(n);
    return name;
}

// The source the canceller loaded as `module` made under `name`: the one
// the server says the module owns, or where it names no module for it (as
// PipeWire's server does for the canceller), the one of the free name it
// was given.
std::optional<std::string> cancellerSource(pulse::PulseContext& context, std::uint32_t module,
                                           const std::string& name) {
    if (auto owned = sourceOfModule(context, module)) return owned;
    for (const auto& source : context.sources()) {
        if (source.name == name && !source.ownerModule && !source.monitorOfSink) return name;
    }
    return std::nullopt;
}

}  // namespace

EchoCancelSource echoCancelSource(pulse::PulseContext& context, const pulse::ServerInfo& server) {
    std::optional<std::uint32_t> running;
    for (const auto& module : context.modules()) {
        if (module.name == "module-echo-cancel") running = module.index;
    }
    if (running) {
        if (auto name = sourceOfModule(context, *running)) return {*name, std::nullopt};
    }
    const std::string name = freeCancellerName(context);
    std::string arguments = "source_name=" + name + " sink_name=" + name + "_sink";
    if (isPlainName(server.defaultSourceName))
        arguments += " source_master=" + server.defaultSourceName;
    if (isPlainName(server.defaultSinkName)) arguments += " sink_master=" + server.defaultSinkName;
    const std::uint32_t loaded = context.loadModule("module-echo-cancel", arguments);
    // A source made meanwhile may have taken the name, which pulseaudio
    // then changes: ask the server which source the canceller made.
    // PipeWire's server lists it a little after the module loaded.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (auto made = cancellerSource(context, loaded, name)) return {*made, loaded};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    context.unloadModule(loaded);
    throw pulse::PulseError("the echo canceller made no source", 0);
}

}  // namespace AudioCommon
