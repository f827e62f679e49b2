#pragma once
// Fixed demo values of sample mode that the model's samples start from.

#include "OrvoUI/Model/DeviceStatus.h"

#include <vector>

namespace OrvoUI::Model::SampleData {

// Two upcoming calendar meetings: today at 14:00, recorded automatically,
// and one on Thursday that is not.
const std::vector<UpcomingMeeting>& upcoming();

}  // namespace OrvoUI::Model::SampleData
