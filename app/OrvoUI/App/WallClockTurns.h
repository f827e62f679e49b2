#pragma once
// The moments a screen's texts turn at by the wall clock (midnight for
// Today, the greeting's hours), waited for so that the texts move on while
// the app stays open with nothing else changing.

#include "OrvoRuntime/MainExecutor.h"

#include <functional>
#include <optional>
#include <stop_token>

namespace OrvoUI::App {

struct WallClockTurns {
    // False once whoever waits is gone: the waits end.
    std::function<bool()> present;
    // Seconds from now until the next turn; none when the calendar cannot
    // say (a day is waited then).
    std::function<std::optional<double>()> untilNext;
    // At each turn, and whenever the wall clock was set.
    std::function<void()> turn;
};

// Waits turn after turn until `stop` or until `turns.present` says no.
QCoro::Task<void> followWallClock(OrvoRuntime::MainExecutor& executor, WallClockTurns turns,
                                  std::stop_token stop);

}  // namespace OrvoUI::App
