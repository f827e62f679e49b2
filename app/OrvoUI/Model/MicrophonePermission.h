#pragma once
// Whether the app may record the microphone; Qt-free, so the capture
// backend can use it without the observable device status.

#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class MicrophonePermission { granted, denied, notDetermined };

constexpr auto rawValueTable(MicrophonePermission) {
    return platform::rawValues<MicrophonePermission>({
        {MicrophonePermission::granted, "granted"},
        {MicrophonePermission::denied, "denied"},
        {MicrophonePermission::notDetermined, "notDetermined"},
    });
}

}  // namespace OrvoUI::Model
