#pragma once
// The session bus connected on a thread of its own, from the moment the
// application object exists: connecting takes a few round trips to the bus
// daemon, which the main thread need not wait for while it makes the QML
// engine. The first user on the main thread (the single-instance service,
// the window's portal settings) waits for it with wait().

#include <future>

namespace Orvo {

class SessionBusAhead {
  public:
    SessionBusAhead();
    ~SessionBusAhead();
    SessionBusAhead(const SessionBusAhead&) = delete;
    SessionBusAhead& operator=(const SessionBusAhead&) = delete;

    // Returns once the connection is made or has failed; at once after the
    // first time.
    void wait();

  private:
    std::future<void> connecting_;
};

}  // namespace Orvo
