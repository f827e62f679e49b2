#include "OrvoCapture/CaptureBackend.h"

namespace OrvoCapture {

std::optional<CaptureCondition> CaptureBackend::preflight() {
    return std::nullopt;
}

std::optional<CaptureCondition> CaptureBackend::health() {
    return std::nullopt;
}

void CaptureBackend::recordAudio(std::shared_ptr<MeetingAudioRecording>) {}

void CaptureBackend::apply(const CaptureSettings&) {}

}  // namespace OrvoCapture
