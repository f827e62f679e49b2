#pragma once
// What a model download runs on: the HTTP client, the clock its pauses and
// stall guard measure time with, and the token that cancels it.

#include "Clock/Clock.h"
#include "Http/Client.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace AudioCommon {

struct DownloadContext {
    std::shared_ptr<const platform::http::Client> http;
    // Monotonic: pauses and idle times must not jump with the wall clock.
    std::shared_ptr<platform::Clock> clock;
    std::stop_token stop;
    // The hub's base URL; empty: HF_ENDPOINT or the default hub. A caller
    // that lets the user name a mirror sets it.
    std::string endpoint;

    // A client and a system clock of its own, for callers that are not handed
    // a context by their owner (tests, tools): nothing is shared behind them.
    static DownloadContext standard(std::stop_token stop = {});
    DownloadContext withStop(std::stop_token other) const {
        return DownloadContext{http, clock, std::move(other), endpoint};
    }
};

// (fraction 0...1, completed bytes, total bytes, repository path of the file).
// May be called from any thread.
using ByteProgressHandler = std::function<void(double fraction, std::int64_t completed,
                                               std::int64_t total, const std::string& file)>;
using FractionProgressHandler = std::function<void(double fraction)>;

}  // namespace AudioCommon
