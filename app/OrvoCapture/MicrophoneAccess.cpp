#include "OrvoCapture/MicrophoneAccess.h"

#include "AudioCommon/AudioIO.h"
#include "PulseAudio/PulseContext.h"

#include <pulse/def.h>

#include <utility>

namespace OrvoCapture {

using OrvoUI::Model::MicrophonePermission;

SoundServerMicrophone::SoundServerMicrophone(std::string server) : server_(std::move(server)) {}

MicrophoneFacts SoundServerMicrophone::current() {
    try {
        const auto context = platform::pulse::PulseContext::connect("Orvo", server_);
        // The microphone a recording would take, which is not always the
        // default input.
        const auto sources = context->sources();
        const auto name =
            AudioCommon::microphoneOf(context->serverInfo().defaultSourceName, sources);
        if (!name) return {};
        for (const auto& source : sources) {
            if (source.name != *name) continue;
            return {MicrophonePermission::granted,
                    source.description.empty() ? source.name : source.description};
        }
        return {};
    } catch (const platform::pulse::PulseError& error) {
        const MicrophonePermission permission = permissionAfterFailure(error.code());
        if (permission != MicrophonePermission::notDetermined) return {permission, std::nullopt};
        return {permission, std::nullopt, error.userDescription()};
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
