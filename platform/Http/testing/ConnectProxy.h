/*
 * Runs an acceptor thread that starts a tunnel thread for each client it accepts. A tunnel reads
 * the request head, records its first line, then answers with a refusal or copies bytes both ways
 * until one side ends. Waits for input are polls of 50 ms that look at stopping_ in between, which
 * is how the destructor gets the threads to finish before it joins them. The mutex guards the
 * recorded lines, which may be read while tunnels run.
 */
#pragma once
// A forward proxy on 127.0.0.1 for tests, which answers every CONNECT with
// a tunnel to one loopback port, whatever host the client asked for, or
// refuses it with a given status and a page, as a company's proxy does; it
// keeps the request lines it got. Tests that include this link
// HttpTestServer.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform::http::testing {

class ConnectProxy {
  public:
    // refusal: 0 to tunnel, else the status every CONNECT is refused with.
    explicit ConnectProxy(int targetPort, int refusal = 0)
        : targetPort_(targetPort), refusal_(refusal) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the kernel pick a free port, which getsockname then writes back into
        // address.
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("could not set up the proxy");
        }
        port_ = ntohs(address.sin_port);
        // Started last, because the thread polls listener_ at once.
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~ConnectProxy() {
        // The order matters: the acceptor appends to tunnels_, so it must be joined before that
        // list is walked, and the listener is closed when no thread polls it any more.
        stopping_ = true;
        acceptor_.join();
        for (std::thread& tunnel : tunnels_) tunnel.join();
        ::close(listener_);
    }
    // The threads hold this, so the object must stay where it was built; deleting the copies rules
    // out moves too.
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> requestLines() {
        std::lock_guard lock(mutex_);
        return requestLines_;
    }

  private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    // Waits for `fd` to be readable, giving up when the proxy stops.
    bool readable(int fd) const {
        pollfd entry{fd, POLLIN, 0};
        while (!stopping_) {
            // A time-out goes round again to look at stopping_. A hang-up also counts as ready,
            // and the recv that follows reports it.
            if (::poll(&entry, 1, 50) > 0) return true;
        }
        return false;
    }

    void acceptAll() {
        while (readable(listener_)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept is skipped, and the loop goes on to the next client.
            if (client >= 0) tunnels_.emplace_back([this, client] { tunnel(client); });
        }
    }

    void tunnel(int client) {
        std::string head;
        char buffer[16384];
        // The head may come in several pieces, and the last read may also take bytes that follow
        // it; those are passed on once the tunnel is open.
        while (head.find("\r\n\r\n") == std::string::npos && readable(client)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t end = head.find("\r\n\r\n");
        // The client left, or the proxy is stopping, before a whole head came, so no line is
        // recorded.
        if (end == std::string::npos) {
            ::close(client);
            return;
        }
        {
            // Recorded before an answer is sent, so a client that has its answer will find its
            // line in requestLines().
            std::lock_guard lock(mutex_);
            requestLines_.push_back(head.substr(0, head.find("\r\n")));
        }
        if (refusal_ != 0) {
            const std::string page = "<html><body>Access denied</body></html>";
            const std::string answer = "HTTP/1.1 " + std::to_string(refusal_) +
                                       " Refused\r\nContent-Type: text/html\r\nContent-Length: " +
                                       std::to_string(page.size()) +
                                       "\r\nConnection: close\r\n\r\n" + page;
            sendAll(client, answer.data(), answer.size());
            ::close(client);
            return;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in target = loopback(targetPort_);
        // rfind with position 0 matches at the start of the head only. Another method, or a target
        // that cannot be reached, gets the 502 below.
        if (head.rfind("CONNECT ", 0) != 0 || server < 0 ||
            ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            const std::string refusal = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
            ::send(client, refusal.data(), refusal.size(), MSG_NOSIGNAL);
            if (server >= 0) ::close(server);
            ::close(client);
            return;
        }
        const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and end the
        // whole test process.
        bool open = ::send(client, established.data(), established.size(), MSG_NOSIGNAL) > 0;
        // The 4 skips the blank line's "\r\n\r\n"; what follows was meant for the server.
        const std::string early = head.substr(end + 4);
        if (open && !early.empty()) open = sendAll(server, early.data(), early.size());
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (open && !stopping_) {
            if (::poll(ends, 2, 50) <= 0) continue;
            for (int side = 0; side < 2 && open; ++side) {
                // Hang-ups and errors set revents without being asked for, so they reach recv as
                // well and end the tunnel there.
                if (ends[side].revents == 0) continue;
                const ssize_t got = ::recv(ends[side].fd, buffer, sizeof buffer, 0);
                // 1 - side is the other end. When either side ends, the loop stops and both
                // sockets are closed; there is no half-open state.
                open = got > 0 && sendAll(ends[1 - side].fd, buffer, static_cast<std::size_t>(got));
            }
        }
        ::close(server);
        ::close(client);
    }

    static bool sendAll(int fd, const char* data, std::size_t size) {
        // send may take fewer bytes than it was given, so the rest is offered again.
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    int targetPort_;
    int refusal_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor's thread sets it while the acceptor and tunnels read it.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    // Finished threads stay here too, until the destructor joins them.
    std::vector<std::thread> tunnels_;
    std::mutex mutex_;
    std::vector<std::string> requestLines_;
};

}  // namespace platform::http::testing
