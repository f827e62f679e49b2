#pragma once
// The clock texts of transcript times: "hh:mm:ss" from the start of a
// recording, hours not wrapped ("100:00:00"). Negative counts read as 0.

#include <cstdint>
#include <string>

namespace OrvoUI::Model {

std::string formatClock(std::int64_t seconds);

// Like formatClock, without a leading "00:" under one hour ("59:59").
std::string formatShortClock(std::int64_t seconds);

}  // namespace OrvoUI::Model
