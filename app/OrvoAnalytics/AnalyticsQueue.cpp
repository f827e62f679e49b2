/*
 * Holds events in memory in arrival order and mirrors them to a JSON file. Operations that need
 * the stored events load the file on first use, under the mutex, and then work on the list.
 * Changes ask for a write after the mutex is released, since the scheduling step takes it again.
 * The write job copies the list under the mutex and does its file work outside it, so callers do
 * not wait for the disk. The byte total must match the sizes of the listed entries, because
 * trimming relies on it.
 */
#include "OrvoAnalytics/AnalyticsQueue.h"

#include "OrvoAnalytics/AnalyticsClock.h"
#include "OrvoAnalytics/AnalyticsPaths.h"
#include "OrvoAnalytics/AnalyticsPreferences.h"

#include "Error/ExceptionTypeName.h"
#include "Files/Files.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace OrvoAnalytics {
namespace fs = std::filesystem;

std::optional<fs::path> AnalyticsQueue::defaultFileURL() {
    const auto folder = analyticsDataFolder();
    if (!folder) return std::nullopt;
    return *folder / "queue.json";
}

AnalyticsQueue::AnalyticsQueue(std::optional<fs::path> fileURL, std::size_t maxEvents,
                               std::size_t maxBytes)
    : fileURL_(std::move(fileURL)), maxEvents_(maxEvents), maxBytes_(maxBytes) {}

AnalyticsQueue::~AnalyticsQueue() {
    // Queued jobs capture this object, so they have to finish while its members still exist.
    io_.shutdown();
}

// Measures the event alone; the array commas and the version wrapper of the file are not part of
// the byte bound. Encoding can throw, for example on text that is not valid UTF-8, and the fixed
// figure keeps such an event countable.
std::size_t AnalyticsQueue::size(const QueuedEvent& event) {
    try {
        return nlohmann::ordered_json(event).dump().size();
    } catch (const std::exception&) {
        return 512;
    }
}

std::size_t AnalyticsQueue::count() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return events_.size();
}

std::vector<QueuedEvent> AnalyticsQueue::all() {
    std::lock_guard lock(mutex_);
    loadLocked();
    std::vector<QueuedEvent> result;
    result.reserve(events_.size());
    for (const auto& entry : events_) result.push_back(entry.event);
    return result;
}

// Measured before the lock is taken, so encoding does not hold up other threads. The returned
// count is taken after trimming, so at a full queue it stays at the limit instead of growing.
std::size_t AnalyticsQueue::append(const QueuedEvent& event) {
    Entry entry{event, size(event)};
    std::size_t count;
    {
        std::lock_guard lock(mutex_);
        loadLocked();
        bytes_ += entry.size;
        events_.push_back(std::move(entry));
        trimLocked();
        count = events_.size();
    }
    scheduleWrite();
    return count;
}

std::vector<QueuedEvent> AnalyticsQueue::peek(std::size_t limit) {
    std::lock_guard lock(mutex_);
    loadLocked();
    const std::size_t n = std::min(limit, events_.size());
    std::vector<QueuedEvent> result;
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i) result.push_back(events_[i].event);
    return result;
}

void AnalyticsQueue::remove(const std::unordered_set<std::string>& ids) {
    if (ids.empty()) return;
    {
        std::lock_guard lock(mutex_);
        loadLocked();
        std::erase_if(events_,
                      [&ids](const Entry& entry) { return ids.contains(entry.event.eventID); });
        // Summed afresh from the sizes stored at insertion, so nothing is encoded again. An id
        // that matches nothing is ignored, though a write is still scheduled.
        bytes_ = 0;
        for (const auto& entry : events_) bytes_ += entry.size;
    }
    scheduleWrite();
}

void AnalyticsQueue::removeEvents(double olderThan) {
    bool changed;
    {
        std::lock_guard lock(mutex_);
        loadLocked();
        const std::size_t before = events_.size();
        std::erase_if(events_, [olderThan](const Entry& entry) {
            const auto occurred = AnalyticsClock::parse(entry.event.occurredAt);
            // An event exactly at the limit stays: with olderThan 1000, one from 999.9 goes and
            // one from 1000 is kept.
            return !occurred || *occurred < olderThan;
        });
        bytes_ = 0;
        for (const auto& entry : events_) bytes_ += entry.size;
        changed = events_.size() != before;
    }
    if (changed) scheduleWrite();
}

void AnalyticsQueue::removeAll() {
    {
        std::lock_guard lock(mutex_);
        // Marks the file as read, so that a later call does not load the old events back. The
        // scheduled write finds an empty list and deletes the file.
        loaded_ = true;
        events_.clear();
        bytes_ = 0;
    }
    scheduleWrite();
}

void AnalyticsQueue::waitForWrites() {
    // Must be called without the mutex held, because the write job needs it to finish.
    io_.sync();
}

void AnalyticsQueue::setDidWriteHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    didWriteHook_ = std::move(hook);
}

void AnalyticsQueue::loadLocked() {
    if (loaded_) return;
    // Set before reading, so a missing or malformed file is tried once and the queue then starts
    // empty.
    loaded_ = true;
    if (!fileURL_) return;
    nlohmann::json file;
    try {
        file = nlohmann::json::parse(platform::files::readFile(*fileURL_));
    } catch (const std::exception&) {
        return;
    }
    if (!file.is_object()) return;
    const auto version = file.find("version");
    const auto events = file.find("events");
    if (version == file.end() || !version->is_number_integer() || events == file.end() ||
        !events->is_array()) {
        return;
    }
    // One record that does not decode costs only itself.
    std::size_t dropped = 0;
    for (const auto& item : *events) {
        try {
            QueuedEvent event = item.get<QueuedEvent>();
            const std::size_t eventSize = size(event);
            bytes_ += eventSize;
            events_.push_back(Entry{std::move(event), eventSize});
        } catch (const std::exception&) {
            ++dropped;
        }
    }
    if (dropped > 0) {
        AnalyticsLog::log().error("analytics queue: {} unreadable events dropped",
                                  platform::pub(dropped));
    }
    // The file may hold more than the current limits allow, for example when it was saved under
    // larger ones.
    trimLocked();
}

// Counts how many of the oldest entries must go, then erases them in one step. With a limit of 100
// bytes and sizes 60, 50 and 30, the total of 140 drops to 80 after the first entry, and the loop
// stops.
void AnalyticsQueue::trimLocked() {
    std::size_t drop = 0;
    std::size_t bytes = bytes_;
    while (events_.size() - drop > 0) {
        const std::size_t remaining = events_.size() - drop;
        // The byte limit applies from two events up, so a single event larger than the limit is
        // kept and can still be sent. The count limit has no such exception.
        if (remaining > maxEvents_ || (remaining >= 2 && bytes > maxBytes_)) {
            bytes -= events_[drop].size;
            ++drop;
        } else {
            break;
        }
    }
    if (drop == 0) return;
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
    bytes_ = bytes;
}

void AnalyticsQueue::scheduleWrite() {
    if (!fileURL_) return;
    {
        std::lock_guard lock(mutex_);
        // A job that is already scheduled has not copied the list yet, so it will pick up this
        // change as well.
        if (writeScheduled_) return;
        writeScheduled_ = true;
    }
    io_.async([this] { write(); });
}

// Does not load the file itself: each caller of scheduleWrite() has loaded or cleared the list
// first. Otherwise an empty list here would delete events that had not been read.
void AnalyticsQueue::write() {
    if (!fileURL_) return;
    std::vector<QueuedEvent> events;
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        // Cleared under the same lock as the copy below. A change made before this point is in the
        // copy, and one made after it schedules a new job, so none falls between.
        writeScheduled_ = false;
        events.reserve(events_.size());
        for (const auto& entry : events_) events.push_back(entry.event);
        hook = didWriteHook_;
    }
    if (events.empty()) {
        std::error_code ignored;
        fs::remove(*fileURL_, ignored);
    } else {
        try {
            createOwnerOnlyFolders(fileURL_->parent_path());
            nlohmann::ordered_json file = nlohmann::ordered_json::object();
            file["version"] = 1;
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const auto& event : events) list.push_back(event);
            file["events"] = std::move(list);
            platform::files::writeAtomically(*fileURL_, file.dump());
        } catch (const std::exception& error) {
            // The events stay in memory after a failure, and the next scheduled write saves the
            // whole list again. The log names the exception type alone, not its message.
            AnalyticsLog::log().error("analytics queue not saved: {}",
                                      platform::pub(platform::exceptionTypeName(error)));
        }
    }
    // Called without the mutex, so the hook may use methods that lock it.
    if (hook) hook();
}

}  // namespace OrvoAnalytics
