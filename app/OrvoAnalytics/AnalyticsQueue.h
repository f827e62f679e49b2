#pragma once
// The events waiting for upload: a first-in-first-out list bounded by a
// number of events and of bytes, mirrored to one JSON file so that waiting
// events survive a quit or a crash. The file is read lazily on first use
// and rewritten whole, atomically, on a serial worker; bursts of changes
// coalesce into one write. Safe to use from any thread.

#include "OrvoAnalytics/QueuedEvent.h"
#include "OrvoAnalytics/SerialQueue.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace OrvoAnalytics {

class AnalyticsQueue {
  public:
    // <analytics data folder>/queue.json; nothing when there is no data folder.
    static std::optional<std::filesystem::path> defaultFileURL();

    // Without a file the queue lives in memory only. Touches no file.
    AnalyticsQueue(std::optional<std::filesystem::path> fileURL, std::size_t maxEvents,
                   std::size_t maxBytes);
    // Finishes the pending write first.
    ~AnalyticsQueue();

    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }
    std::size_t maxEvents() const { return maxEvents_; }
    std::size_t maxBytes() const { return maxBytes_; }

    std::size_t count();
    // Oldest first.
    std::vector<QueuedEvent> all();
    // Adds the event at the end, trims, and returns the count afterwards.
    std::size_t append(const QueuedEvent& event);
    // The oldest `limit` events, without removing them.
    std::vector<QueuedEvent> peek(std::size_t limit);
    void remove(const std::unordered_set<std::string>& ids);
    // Removes events that occurred before the instant (seconds since 1970);
    // an unreadable time stamp counts as the distant past.
    void removeEvents(double olderThan);
    // Empties the queue; the file is deleted without ever being read.
    void removeAll();
    // Blocks until every write scheduled before the call has finished. Not
    // from the hook.
    void waitForWrites();

    // Runs on the writer at the end of every write job that had a file to
    // handle (tests observe writes with it).
    void setDidWriteHook(std::function<void()> hook);

    // Bytes of the event's compact JSON encoding; 512 when it cannot be encoded.
    static std::size_t size(const QueuedEvent& event);

  private:
    struct Entry {
        QueuedEvent event;
        std::size_t size;
    };

    void loadLocked();
    void trimLocked();
    void scheduleWrite();
    void write();

    const std::optional<std::filesystem::path> fileURL_;
    const std::size_t maxEvents_;
    const std::size_t maxBytes_;

    std::mutex mutex_;
    std::vector<Entry> events_;
    std::size_t bytes_ = 0;
    bool loaded_ = false;
    bool writeScheduled_ = false;
    std::function<void()> didWriteHook_;

    // Last, so it stops (finishing its jobs) before the fields above go.
    SerialQueue io_{"orvoapp.analytics.queue"};
};

}  // namespace OrvoAnalytics
