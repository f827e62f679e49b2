#pragma once
// The one HTTP client of Orvo, on libcurl. Every call blocks the calling
// thread until the exchange ends and can be cancelled through its stop token
// (CancellationError). Only https is fetched, except plain http to loopback;
// redirects are followed without credentials; time-outs are idle time-outs
// unless the request asks for a total one. A response head (with any interim
// heads before it) over maxHeadBytes ends the exchange as transferFailed.
// Safe to use from any thread.

#include "Http/HttpError.h"
#include "Http/Request.h"
#include "Http/Response.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace platform::http {

// Receives a response as it arrives instead of collecting its body. Either
// callback may return false to stop the transfer (the response then comes
// back with complete == false) or throw, which ends the call with that
// exception. Neither sees the answers of redirect hops.
struct StreamHandler {
    std::function<bool(const ResponseHead&)> onHead;
    // When absent the body is collected into Response::body.
    std::function<bool(std::span<const std::uint8_t>)> onBody;
};

// Collects the body into `body`, at most `limit` bytes: an answer that
// announces more (Content-Length) or sends more stops the transfer and sets
// `exceeded`. Both must outlive the transfer.
StreamHandler collectingAtMost(std::size_t limit, std::string& body, bool& exceeded);

struct Transfer {
    Request request;
    StreamHandler handler;
};

class Client {
  public:
    // Well below where curl itself would give up on a head as a broken
    // connection.
    static constexpr std::size_t maxHeadBytes = 128 * 1024;

    Client();

    Response send(const Request& request, std::stop_token stop = {}) const;
    Response send(const Request& request, const StreamHandler& handler,
                  std::stop_token stop = {}) const;

    // Runs the transfers with at most maxConcurrent in flight (at least one),
    // starting them in order and sharing connections. Each transfer ends on
    // its own, on the calling thread: onFinished when it got a response (any
    // status), onFailed with its failure (a transport error, a time-out or
    // an exception from its handler) while those in flight run on; the ones
    // not yet started then are never started nor told. An exception
    // from onFinished or onFailed, or the stop token (CancellationError),
    // cancels the transfers still in flight and is rethrown.
    void sendAll(const std::vector<Transfer>& transfers, std::size_t maxConcurrent,
                 const std::function<void(std::size_t index, Response&)>& onFinished,
                 const std::function<void(std::size_t index, std::exception_ptr)>& onFailed,
                 std::stop_token stop = {}) const;
};

}  // namespace platform::http
