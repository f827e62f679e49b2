#pragma once
// A box that hands one loaded model to exactly one user: the first take()
// gets it, from any thread; every later one gets nothing, which the taker
// treats as an error of its own.

#include <mutex>
#include <optional>
#include <utility>

namespace OrvoSpeech {

template <class T>
class Handoff {
  public:
    explicit Handoff(T value) : value_(std::move(value)) {}

    Handoff(const Handoff&) = delete;
    Handoff& operator=(const Handoff&) = delete;

    std::optional<T> take() {
        std::lock_guard guard(lock_);
        std::optional<T> taken = std::move(value_);
        value_.reset();
        return taken;
    }

  private:
    std::mutex lock_;
    std::optional<T> value_;
};

}  // namespace OrvoSpeech
