#pragma once
// The sample device with its refreshes counted, so a test can tell whether
// the model asked for the device's facts again.

#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"

#include <cstddef>

namespace OrvoUI::Model::ContractKit {

class ScriptedDeviceStatus final : public SampleDeviceStatus {
  public:
    using SampleDeviceStatus::SampleDeviceStatus;

    std::size_t refreshCount = 0;

    void refresh() override {
        ++refreshCount;
        SampleDeviceStatus::refresh();
    }
};

}  // namespace OrvoUI::Model::ContractKit
