#pragma once
// The one-shot HTTP listener that a browser sign-in returns to (RFC 8252's
// loopback redirect). It listens on 127.0.0.1 only, serves its connections
// side by side (a silent one holds nobody else's), reads at most 8 KiB of a
// request head, accepts one GET of its path that the caller takes and then
// closes; any other request is refused and the wait goes on. Its answers
// are fixed texts that reflect nothing of the request.

#include "Error/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace platform::oauth {

// Why the listener could not listen: its fixed port is taken by another
// program, or no socket could be had at all.
class ListenerError : public Error {
  public:
    enum class Kind { portInUse, unavailable };
    ListenerError(Kind kind, const std::string& logDescription)
        : Error(logDescription), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

class RedirectListener {
  public:
    static constexpr std::size_t maxHeadBytes = 8 * 1024;
    // Connections served at once; a new one beyond them drops the oldest.
    static constexpr std::size_t maxConnections = 16;

    // Port 0 takes a free one. Throws ListenerError when it cannot listen.
    explicit RedirectListener(std::uint16_t port = 0, std::string path = "/oauth/callback");
    ~RedirectListener();
    RedirectListener(const RedirectListener&) = delete;
    RedirectListener& operator=(const RedirectListener&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port><path>".
    std::string redirectURI() const;

    // Whether a callback URL belongs to the attempt waiting for it.
    using Acceptor = std::function<bool(const std::string& url)>;

    // Blocks until a GET of the path arrives that `accepts` takes (without
    // one, the first) and returns the URL it asked for
    // ("http://127.0.0.1:<port>/oauth/callback?code=…"), or none once the
    // stop token fires. A GET it does not take gets a failure page and is
    // otherwise ignored. Called once; the listener is closed afterwards.
    std::optional<std::string> waitForCallback(std::stop_token stop, Acceptor accepts = {});

  private:
    void close();

    std::string path_;
    int socket_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace platform::oauth
