#pragma once
// Keeps the tensor runtime's buffer-cache limit at the smallest ceiling any
// loaded recognizer asked for, and gives the earlier limit back when the last
// one goes (unless someone else changed the limit in the meantime). The only
// lock of the recognizers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace Qwen3ASR {

class Qwen3ASRCacheLimitCoordinator
    : public std::enable_shared_from_this<Qwen3ASRCacheLimitCoordinator> {
  public:
    // Ends its claim when released or destroyed; a second release does nothing.
    class Lease {
      public:
        Lease(std::shared_ptr<Qwen3ASRCacheLimitCoordinator> coordinator, std::uint64_t id);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        void release();
        std::uint64_t id() const { return id_; }

      private:
        std::shared_ptr<Qwen3ASRCacheLimitCoordinator> coordinator_;
        std::uint64_t id_;
        bool released_ = false;
    };

    static std::shared_ptr<Qwen3ASRCacheLimitCoordinator> make(
        std::function<std::int64_t()> getLimit, std::function<void(std::int64_t)> setLimit);
    // Over the runtime's cache limit; built once, on first use.
    static const std::shared_ptr<Qwen3ASRCacheLimitCoordinator>& shared();

    // No lease for a ceiling below 1.
    std::unique_ptr<Lease> acquire(std::int64_t ceiling);
    // An id that holds no ceiling changes nothing.
    void release(std::uint64_t id);

  private:
    Qwen3ASRCacheLimitCoordinator(std::function<std::int64_t()> getLimit,
                                  std::function<void(std::int64_t)> setLimit);
    void updateLimit();

    std::mutex lock_;
    std::function<std::int64_t()> getLimit_;
    std::function<void(std::int64_t)> setLimit_;
    std::map<std::uint64_t, std::int64_t> ceilings_;
    std::optional<std::int64_t> baselineLimit_;
    std::optional<std::int64_t> appliedLimit_;
    std::uint64_t nextId_ = 1;
};

}  // namespace Qwen3ASR
