#pragma once
// The thread an object of the app's services belongs to: the one that made
// it, which is the main thread. Implementations check each call, so a call
// from a worker stops debug builds at the call instead of racing.

#include "OrvoRuntime/CallSite.h"

#include <thread>
#include <utility>

namespace OrvoUI::Model {

class MainThreadBound {
  public:
    MainThreadBound() : owner_(std::this_thread::get_id()) {}

    bool isOnOwnerThread() const { return std::this_thread::get_id() == owner_; }
    // Aborts debug builds with a message naming the caller when called from
    // another thread; does nothing in release builds. The text form names
    // what is checked where no one function is meant.
    void assertMainThread(OrvoRuntime::CallSite where = OrvoRuntime::CallSite::here()) const;
    void assertMainThread(const char* what) const;

  private:
    std::thread::id owner_;
};

// Assigns `value` to `field` and calls `notify` only when they differ, so an
// observable service announces actual changes only. Returns whether it did.
template <class T, class U, class Notify>
bool setIfChanged(T& field, U&& value, Notify&& notify) {
    if (field == value) return false;
    field = std::forward<U>(value);
    notify();
    return true;
}

}  // namespace OrvoUI::Model
