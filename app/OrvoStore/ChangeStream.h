#pragma once
// One listener's stream of store changes. The store delivers every change
// announced after the stream was made; the listener takes them in order.

#include "OrvoStore/StoreChange.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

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
    // Blocks until a change is buffered (true) or the stream has ended and
    // is drained, or `stop` is requested (false). Takes nothing.
    bool waitForChange(std::stop_token stop = {});

    // A change with whether the listener's own thread announced it inside
    // an OwnWrites scope, and then which one: the outermost scope's serial,
    // the same for every change announced while it lived (0 when not own).
    struct Delivered {
        StoreChange change;
        bool own = false;
        std::uint64_t write = 0;
    };
    std::optional<Delivered> tryNextDelivered();

    // While it lives, changes the constructing thread delivers are marked
    // as the listener's own: a listener that already showed what its own
    // writes changed need not announce their echo again. Scopes nest; they
    // are opened and closed on one thread.
    class OwnWrites {
      public:
        explicit OwnWrites(ChangeStream* stream);
        ~OwnWrites();
        OwnWrites(const OwnWrites&) = delete;
        OwnWrites& operator=(const OwnWrites&) = delete;
        // What the changes announced in it carry as `write`: the outermost
        // scope's serial, never 0 (0 without a stream).
        std::uint64_t serial() const { return serial_; }

      private:
        ChangeStream* stream_;
        std::uint64_t serial_ = 0;
    };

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
    std::deque<Delivered> buffer_;
    bool ended_ = false;
    std::thread::id ownThread_{};
    int ownDepth_ = 0;
    std::uint64_t ownSerial_ = 0;  // the open outermost scope's, or the last one's
    std::function<void()> onTermination_;
};

}  // namespace OrvoStore
