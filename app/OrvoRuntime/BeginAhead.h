#pragma once
// Work a launch begins on a thread of its own, beside the main thread's
// (reading the fonts and the brand images, loading the QML plugins,
// connecting the session bus). Each such piece is also done, or waited for,
// by its first user, so a process that has no thread to spare goes on
// without it.

#include <future>
#include <system_error>
#include <utility>

namespace OrvoRuntime {

// `work` begun on a new thread; an empty future when no thread could be made.
template <typename Work>
std::future<void> beginAhead(Work&& work) {
    try {
        return std::async(std::launch::async, std::forward<Work>(work));
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace OrvoRuntime
