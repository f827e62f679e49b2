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

namespace {

struct ServerWatch final : MicrophoneWatch {
    std::shared_ptr<platform::pulse::PulseContext> context;
    std::unique_ptr<platform::pulse::EventSubscription> subscription;

    bool isWatching() const override { return context->isConnected(); }
};

}  // namespace

std::shared_ptr<MicrophoneWatch> SoundServerMicrophone::watch(std::function<void()> onChange) {
    using Facility = platform::pulse::ServerEvent::Facility;
    using Kind = platform::pulse::ServerEvent::Kind;
    try {
        auto watch = std::make_shared<ServerWatch>();
        watch->context = platform::pulse::PulseContext::connect("Orvo", server_);
        // Told too when the server goes away, so that a watch is made anew.
        watch->context->whenLost(onChange);
        watch->subscription = watch->context->subscribe(
            [onChange = std::move(onChange)](const platform::pulse::ServerEvent& event) {
                // The default input is the server's; the one recorded
                // depends on the sources there are. A source's own changes
                // (its state, its volume) come many times a second while
                // audio flows and change neither.
                if (event.facility == Facility::server ||
                    (event.facility == Facility::source && event.kind != Kind::changed)) {
                    onChange();
                }
            },
            {Facility::server, Facility::source});
        return watch;
    } catch (const platform::pulse::PulseError&) {
        return nullptr;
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
