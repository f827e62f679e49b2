/*
 * Serves loopback connections one at a time on its own thread: it reads up to the end of the
 * request head, sends the fixed reply and closes. The constructor is listening and knows its port
 * before the thread starts, so baseURL can be used as soon as the object exists. Both waits time
 * out after 20 ms to look at the stopping flag, which lets the destructor join.
 */
#include "OrvoBackend/Testing/RawLoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace OrvoBackend::Testing {

RawLoopbackPeer::RawLoopbackPeer(std::string reply) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // A throwing constructor gets no destructor call, so the socket is closed here.
        close(listener_);
        throw std::runtime_error("could not listen on a loopback port");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawLoopbackPeer::~RawLoopbackPeer() {
    stopping_ = true;
    // Joined before the close, so the thread never polls a descriptor that is closed or already
    // reused.
    thread_.join();
    close(listener_);
}

std::string RawLoopbackPeer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void RawLoopbackPeer::serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        ++connections_;
        std::string received;
        char buffer[4096];
        // Searches all bytes so far, as the blank line may be split between two reads.
        while (received.find("\r\n\r\n") == std::string::npos && !stopping_) {
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 20) <= 0) continue;
            const ssize_t count = read(connection, buffer, sizeof buffer);
            if (count <= 0) break;
            received.append(buffer, static_cast<std::size_t>(count));
        }
        if (!reply_.empty()) {
            [[maybe_unused]] const ssize_t written =
                send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        }
        close(connection);
    }
}

}  // namespace OrvoBackend::Testing
