/*
 * Lets callers that want the same destination share one fetch. The first claim of a path gets a
 * hold, and later ones block in FileInFlight::wait until that hold is destroyed. The map keeps
 * only weak pointers, so the hold owns the transfer's state and waiters borrow it. Progress flows
 * from the hold through FileInFlight to each waiter's follow callback.
 */
#include "AudioCommon/FileTransfers.h"

#include "Error/Error.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace AudioCommon {

namespace {

// One destination's transfer, as its waiters see it.
class FileInFlight {
  public:
    void finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }

    // Keeps the highest count seen: after 500, a report of 300 leaves 500, so waiters don't see
    // progress go back.
    void progressed(std::int64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            bytes_ = std::max(bytes_, bytes);
        }
        changed_.notify_all();
    }

    // Returns once the transfer is over, whether it succeeded or not. If finish comes before the
    // waiter wakes, the last byte count is not passed on.
    void wait(std::stop_token stop, const std::function<void(std::int64_t)>& follow) {
        std::unique_lock lock(mutex_);
        // No real count is -1, so a waiter is told the current count at once, even when it is 0.
        std::int64_t told = -1;
        while (!finished_) {
            if (bytes_ != told) {
                told = bytes_;
                // follow is the caller's code and runs unlocked, so a slow one does not hold up
                // the fetching thread. The state may change meanwhile, hence the fresh look at the
                // loop's top.
                lock.unlock();
                if (follow) follow(told);
                lock.lock();
                continue;
            }
            changed_.wait(lock, stop, [&] { return finished_ || bytes_ != told; });
            if (stop.stop_requested()) throw platform::CancellationError();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool finished_ = false;
    std::int64_t bytes_ = 0;
};

class DestinationRegistry final : public FileTransfers,
                                  public std::enable_shared_from_this<DestinationRegistry> {
  public:
    std::unique_ptr<Transfer> claim(const std::filesystem::path& destination, std::stop_token stop,
                                    const std::function<void(std::int64_t)>& follow) override {
        // Purely textual: "models/./a" and "models/a" share a key, but a relative and an absolute
        // path to one file do not.
        std::string key = destination.lexically_normal().string();
        std::shared_ptr<FileInFlight> running;
        {
            std::lock_guard lock(mutex_);
            auto& slot = files_[key];
            running = slot.lock();
            if (!running) {
                auto fetch = std::make_shared<FileInFlight>();
                slot = fetch;
                // The hold keeps the registry alive, even if share replaces it during the
                // transfer.
                return std::make_unique<HeldTransfer>(shared_from_this(), std::move(key),
                                                      std::move(fetch));
            }
        }
        // Waits with mutex_ released, so other destinations can still be claimed and the running
        // hold can release its own.
        running->wait(std::move(stop), follow);
        return nullptr;
    }

  private:
    class HeldTransfer final : public Transfer {
      public:
        HeldTransfer(std::shared_ptr<DestinationRegistry> registry, std::string key,
                     std::shared_ptr<FileInFlight> fetch)
            : registry_(std::move(registry)), key_(std::move(key)), fetch_(std::move(fetch)) {}
        HeldTransfer(const HeldTransfer&) = delete;
        HeldTransfer& operator=(const HeldTransfer&) = delete;
        ~HeldTransfer() override {
            // Release comes before finish: a woken waiter that claims again must find the key
            // free, not this ended transfer.
            registry_->release(key_, fetch_);
            fetch_->finish();
        }
        void progressed(std::int64_t bytes) override { fetch_->progressed(bytes); }

      private:
        std::shared_ptr<DestinationRegistry> registry_;
        std::string key_;
        std::shared_ptr<FileInFlight> fetch_;
    };

    void release(const std::string& key, const std::shared_ptr<FileInFlight>& fetch) {
        std::lock_guard lock(mutex_);
        auto entry = files_.find(key);
        // Erases the entry only while it still belongs to this transfer.
        if (entry != files_.end() && entry->second.lock() == fetch) files_.erase(entry);
    }

    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<FileInFlight>> files_;
};

std::mutex& sharedRegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<FileTransfers>& sharedRegistry() {
    static std::shared_ptr<FileTransfers> registry = std::make_shared<DestinationRegistry>();
    return registry;
}

}  // namespace

std::shared_ptr<FileTransfers> FileTransfers::current() {
    std::lock_guard lock(sharedRegistryMutex());
    return sharedRegistry();
}

void FileTransfers::share(std::shared_ptr<FileTransfers> registry) {
    // Null is ignored, so current() has a registry to return. Callers that already took the old
    // one keep using it.
    if (!registry) return;
    std::lock_guard lock(sharedRegistryMutex());
    sharedRegistry() = std::move(registry);
}

}  // namespace AudioCommon
