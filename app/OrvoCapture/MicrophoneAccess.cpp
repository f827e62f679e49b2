#include "OrvoCapture/MicrophoneAccess.h"

#include "PulseAudio/PulseContext.h"

#include <pulse/def.h>

#include <utility>

namespace OrvoCapture {

using OrvoUI::Model::MicrophonePermission;

SoundServerMicrophone::SoundServerMicrophone(std::string server) : server_(std::move(server)) {}

MicrophoneFacts SoundServerMicrophone::current() {
    try {
        const auto context = platform::pulse::PulseContext::connect("Orvo", server_);
        const std::string name = context->serverInfo().defaultSourceName;
        if (name.empty()) return {};
        for (const auto& source : context->sources()) {
            if (source.name != name) continue;
            // A monitor records what is played, not a microphone.
            if (source.monitorOfSink) return {};
            return {MicrophonePermission::granted,
                    source.description.empty() ? source.name : source.description};
        }
        return {};
    } catch (const platform::pulse::PulseError& error) {
        return {permissionAfterFailure(error.code()), std::nullopt};
    }
}

bool SoundServerMicrophone::requestAccess() {
    return current().permission != MicrophonePermission::denied;
}

MicrophonePermission permissionAfterFailure(int pulseErrorCode) {
    switch (pulseErrorCode) {
        case PA_ERR_ACCESS:
        case PA_ERR_AUTHKEY:
            return MicrophonePermission::denied;
        default:
            return MicrophonePermission::notDetermined;
    }
}

}  // namespace OrvoCapture
