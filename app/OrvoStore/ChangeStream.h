#pragma once
// One listener's stream of store changes. The store delivers every change
// announced after the stream was made; the listener takes them in order.

#include "OrvoStore/StoreChange.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace OrvoStore {

class ChangeStream {
  public:
    // A listener more than this many changes behind is not left with a
    // silent gap: its backlog is replaced by one `all`, which tells it to
    // reload everything.
    static constexpr std::size_t bufferLimit = 256;

    explicit ChangeStream(std::function<void()> onTermination);
    ~ChangeStream();

    ChangeStream(const ChangeStream&) = delete;
    ChangeStream& operator=(const ChangeStream&) = delete;

    // Blocks for the next change. Gives nothing once the stream has ended
    // (the listener finished it, or its store is gone) and is drained, or
    // when `stop` is requested.
    std::optional<StoreChange> next(std::stop_token stop = {});
    std::optional<StoreChange> tryNext();

    // The listener stops listening: the store forgets the stream and
    // buffered changes are dropped. Idempotent.
    void finish();

    std::size_t pending() const;

    // Called by the store.
    void deliver(const StoreChange& change);
    // The store is going away: changes already buffered are still handed out.
    void end();

  private:
    mutable std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<StoreChange> buffer_;
    bool ended_ = false;
    std::function<void()> onTermination_;
};

}  // namespace OrvoStore
