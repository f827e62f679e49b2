#pragma once
// A speech model download run on its own thread over a manual clock, each
// pause before a retry let pass once the item has told it: what the item's
// line showed while it waited, and how the run ended.

#include "Clock/ManualClock.h"
#include "Orvo/SpeechModelSource.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Orvo::testing {

struct PausedRun {
    // Each "Retrying…" line of the first item, once per pause.
    std::vector<std::string> shown;
    std::optional<OrvoUI::Model::SpeechModelSources> done;
};

// `pauses` are the seconds each told pause lasts, in order.
inline PausedRun runThroughPauses(
    platform::ManualClock& clock, const std::vector<double>& pauses,
    const std::function<OrvoUI::Model::SpeechModelSources(const SpeechModelSource::Report&)>&
        download) {
    PausedRun run;
    std::mutex lock;
    auto running = std::async(std::launch::async, [&] {
        return download([&](const OrvoUI::Model::SpeechModelSources& sources) {
            const std::string line = OrvoUI::Model::detail(sources.items[0]);
            std::lock_guard guard(lock);
            if (line.rfind("Retrying", 0) == 0 && (run.shown.empty() || run.shown.back() != line))
                run.shown.push_back(line);
        });
    });
    // Each pause is told before it starts; only then is the one sleeper the
    // pause rather than a try's stall guard.
    std::size_t resumed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (running.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        std::optional<double> pause;
        {
            std::lock_guard guard(lock);
            if (run.shown.size() > resumed && resumed < pauses.size()) pause = pauses[resumed];
        }
        if (!pause || !clock.waitForSleepers(1, std::chrono::milliseconds(20))) continue;
        clock.advance(*pause);
        ++resumed;
    }
    // Pauses beyond those expected pass at once, so that a run with more
    // of them ends, and fails on what it showed, rather than hanging.
    for (int spare = 0; spare < 100 && running.wait_for(std::chrono::milliseconds(100)) !=
                                           std::future_status::ready;
         ++spare)
        clock.advance(3600);
    if (running.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        run.done = running.get();
    return run;
}

}  // namespace Orvo::testing
