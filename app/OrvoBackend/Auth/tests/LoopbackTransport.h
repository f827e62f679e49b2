/*
 * Sends each request with a fresh platform client on the executor's background and hands the
 * answer back through a coroutine. send() packs the request into a function, which also translates
 * exceptions: a cancellation becomes a cancelled transport failure and an HttpError an offline
 * one. The executor is held by reference and must outlive the transport and its running requests.
 */
#pragma once
// A transport for sign-in tests: the platform client on the executor's
// background, its failures as transport failures.

#include "OrvoBackend/API/HTTP.h"

#include "Http/Client.h"
#include "Http/HttpError.h"
#include "OrvoRuntime/MainExecutor.h"

#include <functional>

namespace OrvoBackend::Auth::testing {

class LoopbackTransport final : public API::HTTPTransport {
  public:
    explicit LoopbackTransport(OrvoRuntime::MainExecutor& executor) : executor_(executor) {}

    // Not a coroutine: GCC 12 mishandles lambdas with captures built inside
    // one.
    QCoro::Task<platform::http::Response> send(platform::http::Request request,
                                               std::stop_token stop = {}) override {
        std::function<platform::http::Response(std::stop_token)> exchange =
            [request = std::move(request)](std::stop_token token) {
                try {
                    return platform::http::Client().send(request, token);
                } catch (const platform::CancellationError&) {
                    throw API::TransportError(API::TransportFailure::cancelled());
                } catch (const platform::http::HttpError&) {
                    throw API::TransportError(API::TransportFailure::offline());
                }
            };
        return run(executor_, std::move(exchange), std::move(stop));
    }

  private:
    // Static and with the function and stop token taken by value, so the coroutine's own frame
    // keeps them alive while it is suspended and nothing depends on the transport object.
    static QCoro::Task<platform::http::Response> run(
        OrvoRuntime::MainExecutor& executor,
        std::function<platform::http::Response(std::stop_token)> exchange, std::stop_token stop) {
        co_return co_await executor.runInBackground(std::move(exchange), std::move(stop));
    }

    OrvoRuntime::MainExecutor& executor_;
};

}  // namespace OrvoBackend::Auth::testing
