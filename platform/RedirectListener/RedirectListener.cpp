#include "RedirectListener/RedirectListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

namespace platform::oauth {

namespace {

// A client gets this long to send its request head; a silent one cannot hold
// the wait.
constexpr int headTimeoutMs = 5000;

void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            if (sent < 0 && errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void answer(int fd, std::string_view status, std::string_view text) {
    std::string response = "HTTP/1.1 ";
    response += status;
    response += "\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n";
    response += "Connection: close\r\nContent-Length: " + std::to_string(text.size());
    response += "\r\n\r\n";
    response += text;
    sendAll(fd, response);
}

// Polls the fd and the stop event; false once stop fired or the time ran out.
bool readable(int fd, int stopEvent, int timeoutMs, bool& stopped) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopEvent, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        if (fds[1].revents != 0) {
            stopped = true;
            return false;
        }
        return fds[0].revents != 0;
    }
}

struct Head {
    bool complete = false;
    std::string data;
};

Head readHead(int fd, int stopEvent, bool& stopped) {
    Head head;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(headTimeoutMs);
    char buffer[2048];
    while (head.data.size() <= RedirectListener::maxHeadBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !readable(fd, stopEvent, static_cast<int>(left), stopped)) return head;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return head;
        head.data.append(buffer, static_cast<std::size_t>(got));
        const auto end = head.data.find("\r\n\r\n");
        if (end != std::string::npos && end + 4 <= RedirectListener::maxHeadBytes) {
            head.complete = true;
            head.data.resize(end);
            return head;
        }
    }
    return head;
}

}  // namespace

RedirectListener::RedirectListener(std::uint16_t port, std::string path) : path_(std::move(path)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw Error("sign-in listener: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A fixed port stays usable for the next attempt while the last one's
    // connections linger in TIME_WAIT; a live listener still refuses it.
    const int reuse = 1;
    if (::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 8) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close();
        throw Error("sign-in listener: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    port_ = ntohs(address.sin_port);
}

RedirectListener::~RedirectListener() {
    close();
}

void RedirectListener::close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

std::string RedirectListener::redirectURI() const {
    return "http://127.0.0.1:" + std::to_string(port_) + path_;
}

std::optional<std::string> RedirectListener::waitForCallback(std::stop_token stop) {
    if (socket_ < 0) return std::nullopt;
    const int stopEvent = ::eventfd(0, EFD_CLOEXEC);
    if (stopEvent < 0) throw Error("sign-in listener: no event");
    std::optional<std::string> result;
    {
        std::stop_callback onStop(stop, [stopEvent] {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(stopEvent, &one, sizeof one);
        });
        bool stopped = false;
        while (!stopped && !result) {
            if (!readable(socket_, stopEvent, -1, stopped)) continue;
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const Head head = readHead(client, stopEvent, stopped);
            if (!head.complete) {
                if (!stopped)
                    answer(client, "431 Request Header Fields Too Large", "Bad request.\n");
            } else {
                // "GET <target> HTTP/1.1"
                const std::string_view line(head.data.data(),
                                            std::min(head.data.find("\r\n"), head.data.size()));
                const auto firstSpace = line.find(' ');
                const auto lastSpace = line.rfind(' ');
                const std::string_view method = line.substr(0, firstSpace);
                const std::string_view target =
                    firstSpace == std::string_view::npos || lastSpace <= firstSpace
                        ? std::string_view()
                        : line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
                const std::string_view targetPath = target.substr(0, target.find('?'));
                if (targetPath != path_) {
                    answer(client, "404 Not Found", "Not found.\n");
                } else if (method != "GET") {
                    answer(client, "405 Method Not Allowed", "Not allowed.\n");
                } else {
                    answer(client, "200 OK",
                           "Sign-in is complete. You can close this page and return to Orvo.\n");
                    result = "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
                }
            }
            ::close(client);
        }
    }
    ::close(stopEvent);
    close();
    return result;
}

}  // namespace platform::oauth
