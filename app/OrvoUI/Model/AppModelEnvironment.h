#pragma once
// What the application model takes from its process besides the six
// services: where it suspends, the clocks and calendar it reads, the
// machine's memory and how the player makes its audio compositions.

#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/MeetingPlayer.h"

#include "OrvoRuntime/MainExecutor.h"

#include <cstdint>
#include <functional>

namespace OrvoUI::Model {

struct AppModelEnvironment {
    // Outlives the model; every wait of the model and its owned objects.
    OrvoRuntime::MainExecutor& executor;
    // Seconds since 1970, for times the user sees (a toast's countdown).
    std::function<double()> wallClock;
    Calendar calendar{};
    // Bytes, as sysconf(_SC_PHYS_PAGES) x _SC_PAGESIZE.
    std::uint64_t physicalMemory = 0;
    MeetingPlayer::CompositionFactory makeComposition{};
};

}  // namespace OrvoUI::Model
