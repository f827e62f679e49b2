#pragma once
// co_await PostedResume{executor}: the coroutine goes on from the executor's
// queue, after the work queued before it, so the caller returns first.

#include "OrvoRuntime/MainExecutor.h"

#include <coroutine>

namespace OrvoUI::Model {

struct PostedResume {
    OrvoRuntime::MainExecutor& executor;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        executor.post([handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace OrvoUI::Model
