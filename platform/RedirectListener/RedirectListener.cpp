/*
 * Serves HTTP on a loopback socket until one GET of the expected path is taken. The constructor
 * already binds and listens, so the redirect URI can be handed out before waitForCallback runs.
 * The wait is one thread polling a stop event, the listening socket and the open connections; a
 * connection collects bytes until its head is complete, gets one answer and is closed. A taken
 * callback or a stop ends the loop, and the listening socket is closed after it.
 */
#include "RedirectListener/RedirectListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::oauth {

namespace {

// A client gets this long to send its request head; a silent one cannot hold
// the wait.
constexpr int headTimeoutMs = 5000;

// A send may take only part of the bytes, so the rest is offered again until none is left. An
// interrupted call is repeated; other failures end the answer quietly, a full send buffer among
// them, as client sockets are non-blocking. MSG_NOSIGNAL keeps a client that has gone from raising
// SIGPIPE.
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

using Clock = std::chrono::steady_clock;

// One connection whose request head is still coming in.
struct Connection {
    // Not closed by the struct: drop or the end of the wait does that.
    int fd = -1;
    // Set once on accepting and not moved by arriving bytes, so a client that trickles its head is
    // cut off too.
    Clock::time_point deadline;
    std::string head;
};

// "GET <target> HTTP/1.1": the method and the target.
std::pair<std::string_view, std::string_view> requestLine(std::string_view head) {
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives "GET" and the six
    // characters "/a?x=1". A line with fewer than two spaces gives an empty target. Both results
    // are views into the head and must not outlive it.
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const auto firstSpace = line.find(' ');
    const auto lastSpace = line.rfind(' ');
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = firstSpace == std::string_view::npos || lastSpace <= firstSpace
                                        ? std::string_view()
                                        : line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    return {method, target};
}

}  // namespace

RedirectListener::RedirectListener(std::uint16_t port, std::string path) : path_(std::move(path)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        throw ListenerError(ListenerError::Kind::unavailable, "sign-in listener: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A fixed port stays usable for the next attempt while the last one's
    // connections linger in TIME_WAIT; a live listener still refuses it.
    const int reuse = 1;
    // The option has to be set before bind to have an effect on it. getsockname comes last and
    // overwrites the address with the bound one, which is how port 0 turns into the real port.
    if (::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 8) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved first, since closing the socket may change errno. The explicit close is needed
        // because the destructor does not run when a constructor throws.
        const int error = errno;
        close();
        throw ListenerError(
            error == EADDRINUSE ? ListenerError::Kind::portInUse : ListenerError::Kind::unavailable,
            "sign-in listener: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    port_ = ntohs(address.sin_port);
}

RedirectListener::~RedirectListener() {
    close();
}

void RedirectListener::close() {
    if (socket_ >= 0) ::close(socket_);
    // Lets the destructor call this again after a finished wait without closing a descriptor
    // number that may have been reused.
    socket_ = -1;
}

std::string RedirectListener::redirectURI() const {
    return "http://127.0.0.1:" + std::to_string(port_) + path_;
}

std::optional<std::string> RedirectListener::waitForCallback(std::stop_token stop,
                                                             Acceptor accepts) {
    if (socket_ < 0) return std::nullopt;
    // Gives poll a descriptor that a stop request on another thread can make readable.
    const int stopEvent = ::eventfd(0, EFD_CLOEXEC);
    if (stopEvent < 0) throw Error("sign-in listener: no event");
    std::optional<std::string> result;
    std::deque<Connection> connections;
    const auto drop = [&](std::size_t i) {
        ::close(connections[i].fd);
        connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
    };
    // Answers a complete head, and keeps its URL when it is the callback.
    const auto serve = [&](int fd, std::string_view head) {
        const auto [method, target] = requestLine(head);
        // The path is compared without its query, and before the method: a POST to another path
        // gets 404, not 405.
        const std::string_view targetPath = target.substr(0, target.find('?'));
        if (targetPath != path_) {
            answer(fd, "404 Not Found", "Not found.\n");
            return;
        }
        if (method != "GET") {
            answer(fd, "405 Method Not Allowed", "Not allowed.\n");
            return;
        }
        // Keeps the target as sent, with its query still percent-encoded. The origin comes from
        // the bound port, not from the request's Host header.
        std::string url = "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
        if (accepts && !accepts(url)) {
            answer(fd, "400 Bad Request",
                   "This sign-in could not be completed. Return to Orvo and try again.\n");
            return;
        }
        answer(fd, "200 OK", "Sign-in is complete. You can close this page and return to Orvo.\n");
        result = std::move(url);
    };
    {
        // Runs at once if the stop was already requested, so the first poll sees it. The enclosing
        // block ends this callback before stopEvent is closed; its destructor waits for a call
        // still running on another thread, so the write cannot reach a closed descriptor.
        std::stop_callback onStop(stop, [stopEvent] {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(stopEvent, &one, sizeof one);
        });
        bool stopped = false;
        while (!stopped && !result) {
            const auto now = Clock::now();
            // Without connections there is no deadline, and -1 lets poll wait indefinitely.
            int timeoutMs = -1;
            for (std::size_t i = 0; i < connections.size();) {
                if (connections[i].deadline <= now) {
                    answer(connections[i].fd, "408 Request Timeout", "Bad request.\n");
                    drop(i);
                    continue;
                }
                // Rounded up: 0.4 ms left becomes 1. Rounded down to 0, poll would return at once
                // and the loop would spin until the deadline.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(connections[i].deadline - now)
                        .count();
                if (timeoutMs < 0 || left < timeoutMs) timeoutMs = static_cast<int>(left);
                ++i;
            }
            // Rebuilt each round, because connections come and go. Entry 0 is the stop event,
            // entry 1 the listening socket, and connection i sits at i + 2.
            std::vector<pollfd> fds{{stopEvent, POLLIN, 0}, {socket_, POLLIN, 0}};
            for (const auto& connection : connections) fds.push_back({connection.fd, POLLIN, 0});
            const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            if (fds[0].revents != 0) {
                stopped = true;
                break;
            }
            // Connections first, from the back, so erasing keeps indices of
            // those not yet seen.
            for (std::size_t i = connections.size(); i-- > 0 && !result;) {
                // Any event counts, not just POLLIN, so that a hang-up or error also reaches recv
                // and the connection is dropped.
                if (fds[i + 2].revents == 0) continue;
                Connection& connection = connections[i];
                char buffer[2048];
                const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
                if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                    continue;
                if (got <= 0) {
                    drop(i);
                    continue;
                }
                connection.head.append(buffer, static_cast<std::size_t>(got));
                // Searches everything gathered so far, as the blank line may be split between two
                // reads.
                const auto end = connection.head.find("\r\n\r\n");
                // The limit includes the four bytes of the blank line: an end at 8188 makes 8192
                // and still fits, one at 8189 is refused. A head that ends too late falls to the
                // branch below, since the gathered size is then over the limit as well.
                if (end != std::string::npos && end + 4 <= maxHeadBytes) {
                    serve(connection.fd, std::string_view(connection.head).substr(0, end));
                    drop(i);
                } else if (connection.head.size() > maxHeadBytes) {
                    answer(connection.fd, "431 Request Header Fields Too Large", "Bad request.\n");
                    drop(i);
                }
            }
            if (result || fds[1].revents == 0) continue;
            // Non-blocking, so no single client can stall the loop that serves them all.
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0) continue;
            // New connections join at the back, so index 0 is the oldest. It is closed without an
            // answer.
            if (connections.size() >= maxConnections) drop(0);
            connections.push_back(
                {client, Clock::now() + std::chrono::milliseconds(headTimeoutMs), {}});
        }
    }
    for (const auto& connection : connections) ::close(connection.fd);
    ::close(stopEvent);
    close();
    return result;
}

}  // namespace platform::oauth
