#pragma once
// A TCP listener on 127.0.0.1 that answers every connection with fixed bytes
// (nothing at all, or something that is not HTTP) once the request head has
// arrived, then closes it: the peers a real HTTP server cannot play.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace OrvoBackend::Testing {

class RawLoopbackPeer {
  public:
    explicit RawLoopbackPeer(std::string reply);
    ~RawLoopbackPeer();
    RawLoopbackPeer(const RawLoopbackPeer&) = delete;
    RawLoopbackPeer& operator=(const RawLoopbackPeer&) = delete;

    std::string baseURL() const;
    std::size_t connections() const { return connections_; }

  private:
    void serve();

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> connections_{0};
    std::thread thread_;
};

}  // namespace OrvoBackend::Testing
