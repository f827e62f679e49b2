#include "AudioCommon/EchoCancelSource.h"

#include "PulseAudio/PulseContext.h"

#include <cctype>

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

}  // namespace

EchoCancelSource echoCancelSource(pulse::PulseContext& context, const pulse::ServerInfo& server) {
    std::optional<std::uint32_t> running;
    for (const auto& module : context.modules()) {
        if (module.name == "module-echo-cancel") running = module.index;
    }
    if (running) {
        if (auto name = sourceOfModule(context, *running)) return {*name, std::nullopt};
    }
    std::string arguments = "source_name=orvo_echo_cancel sink_name=orvo_echo_cancel_sink";
    if (isPlainName(server.defaultSourceName))
        arguments += " source_master=" + server.defaultSourceName;
    if (isPlainName(server.defaultSinkName)) arguments += " sink_master=" + server.defaultSinkName;
    const std::uint32_t loaded = context.loadModule("module-echo-cancel", arguments);
    // The server renames a source whose name is taken: ask it which one the
    // canceller made.
    if (auto name = sourceOfModule(context, loaded)) return {*name, loaded};
    context.unloadModule(loaded);
    throw pulse::PulseError("the echo canceller made no source", 0);
}

}  // namespace AudioCommon
