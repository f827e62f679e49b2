#include "OrvoUI/App/WallClockTurns.h"

#include "Error/Error.h"

namespace OrvoUI::App {

QCoro::Task<void> followWallClock(OrvoRuntime::MainExecutor& executor, WallClockTurns turns,
                                  std::stop_token stop) {
    while (!stop.stop_requested() && turns.present()) {
        const std::optional<double> wait = turns.untilNext();
        try {
            // A second past the turn, so the clock the texts read has
            // passed it. A wall clock set meanwhile ends the wait early:
            // the texts are read again and the next turn is found from the
            // clock as it now reads.
            co_await executor.sleepOnWallClock(wait ? *wait + 1 : 24 * 60 * 60, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        if (stop.stop_requested() || !turns.present()) co_return;
        turns.turn();
    }
}

}  // namespace OrvoUI::App
