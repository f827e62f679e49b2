#pragma once
// The sample device with its refreshes counted, so a test can tell whether
// the model asked for the device's facts again.

#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"

#include <cstddef>
#include <optional>
#include <string>

namespace OrvoUI::Model::ContractKit {

class ScriptedDeviceStatus final : public SampleDeviceStatus {
  public:
    using SampleDeviceStatus::SampleDeviceStatus;

    std::size_t refreshCount = 0;

    void refresh() override {
        ++refreshCount;
        SampleDeviceStatus::refresh();
    }

    // Set: no sound server answers, so a request changes nothing and
    // tells this.
    std::optional<std::string> requestProblem;

    QCoro::Task<void> requestMicrophoneAccess() override {
        if (!requestProblem) co_await SampleDeviceStatus::requestMicrophoneAccess();
    }
    std::optional<std::string> microphoneRequestProblem() const override { return requestProblem; }
};

}  // namespace OrvoUI::Model::ContractKit
