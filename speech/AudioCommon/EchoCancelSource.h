#pragma once
// The sound server's echo-cancelled microphone, which stands in for the
// system's voice processing: an echo canceller the user already runs is used
// as it is, else one is loaded over the default source and sink.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::pulse {
class PulseContext;
struct ServerInfo;
}  // namespace platform::pulse

namespace AudioCommon {

struct EchoCancelSource {
    std::string sourceName;
    // The module loaded for the caller, who unloads it when done.
    std::optional<std::uint32_t> loadedModule;
};

// Throws platform::pulse::PulseError when no canceller can be had; nothing
// stays loaded then.
EchoCancelSource echoCancelSource(platform::pulse::PulseContext& context,
                                  const platform::pulse::ServerInfo& server);

}  // namespace AudioCommon
