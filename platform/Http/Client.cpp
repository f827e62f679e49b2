/*
 * Runs HTTP transfers on libcurl's multi interface, one or many at a time, and tells how each
 * ended. Both ways of sending end in run, which validates the whole batch, then keeps up to
 * maxConcurrent Exchange objects attached to one Multi. An Exchange carries a request across its
 * redirect hops: configure sets up a hop, curl's callbacks fill its state during multi_perform,
 * and complete turns the result into a response, another hop or an exception. Failures of one
 * transfer go to onFailed; cancellation, an invalid request or a failing loop leave run as
 * exceptions.
 */
#include "Http/Client.h"

#include "Error/Error.h"
#include "Http/Url.h"
#include "Log/Log.h"

#include "Http/CurlLibrary.h"
#include "Http/TrustedAuthorities.h"

#include <strings.h>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::http {

namespace {

using Clock = std::chrono::steady_clock;

const Logger& logger() {
    // Built on the first call rather than at program start; C++ guards that first call against
    // several threads.
    static const Logger instance("orvo.platform", "Http");
    return instance;
}

// Header names ignore case, hence strncasecmp. The sizes are compared first because a string_view
// has no terminator, and so that a longer name such as "Cookie2" does not match "cookie".
bool isCredentialHeader(std::string_view name) {
    for (std::string_view credential : {"authorization", "proxy-authorization", "cookie"}) {
        if (name.size() == credential.size() &&
            strncasecmp(name.data(), credential.data(), name.size()) == 0) {
            return true;
        }
    }
    return false;
}

bool isTokenChar(char c) {
    // The ranges are spelled out, so the answer does not depend on the locale. A NUL is refused
    // too, since the view over the literal leaves out its terminator.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!isTokenChar(c)) return false;
    }
    return true;
}

// A CR or LF would end the header line and turn the rest of the value into another header; a NUL
// would cut the line short, because appendHeader passes it as a C string. An empty value passes,
// so validate checks the bearer token for emptiness itself.
bool isSafeValue(std::string_view text) {
    for (unsigned char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

void validate(const Request& request) {
    if (!isToken(request.method)) {
        throw HttpError(HttpError::Kind::invalidRequest, "unusable HTTP method");
    }
    for (const auto& [name, value] : request.headers) {
        // The message names the header but leaves out its value, which may be a credential.
        if (!isToken(name) || !isSafeValue(value)) {
            throw HttpError(HttpError::Kind::invalidRequest, "unusable header " + name);
        }
    }
    if (request.bearerToken &&
        (request.bearerToken->empty() || !isSafeValue(*request.bearerToken))) {
        throw HttpError(HttpError::Kind::invalidRequest, "unusable bearer token");
    }
    // complete stops at exactly zero redirects left, so a count that began at -1 would be
    // decremented past that test and never limit anything.
    if (request.maxRedirects < 0) {
        throw HttpError(HttpError::Kind::invalidRequest, "negative redirect limit");
    }
    checkFetchable(request.url);
}

// The text starts with the host instead of the whole URL and ends with curl's own detail in
// parentheses when there is one. The curl code travels along beside the coarser kind.
HttpError errorFor(CURLcode code, const std::string& host, const char* detail) {
    std::string message = host + ": " + curl().easy_strerror(code);
    if (detail != nullptr && detail[0] != '\0') message += std::string(" (") + detail + ")";
    const auto kind = [code] {
        switch (code) {
            case CURLE_OPERATION_TIMEDOUT:
                return HttpError::Kind::timedOut;
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_ISSUER_ERROR:
                return HttpError::Kind::untrustedCertificate;
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_CONNECT:
            case CURLE_SSL_CONNECT_ERROR:
            // These two concern local certificate files, not the certificate the server showed, so
            // they do not count as untrustedCertificate.
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CACERT_BADFILE:
                return HttpError::Kind::connectionFailed;
            case CURLE_UNSUPPORTED_PROTOCOL:
                return HttpError::Kind::insecureUrl;
            case CURLE_URL_MALFORMAT:
                return HttpError::Kind::invalidUrl;
            default:
                return HttpError::Kind::transferFailed;
        }
    }();
    return HttpError(kind, message, static_cast<int>(code));
}

// One request and the hops of its redirects, driven by a multi handle.
class Exchange {
  public:
    // URL, method and body are copied because a redirect may change them, while the request itself
    // stays as the caller gave it.
    Exchange(const Request& request, const StreamHandler& handler)
        : request_(request),
          handler_(handler),
          url_(request.url),
          method_(request.method),
          body_(request.body),
          redirectsLeft_(request.maxRedirects) {
        easy_ = curl().easy_init();
        if (easy_ == nullptr) throw std::bad_alloc();
    }
    ~Exchange() {
        // The easy handle goes first, since it still points to the header list. It must already be
        // detached from the multi handle.
        curl().easy_cleanup(easy_);
        curl().slist_free_all(headerList_);
    }
    // curl keeps the address of this object and of its error buffer, so an exchange must stay
    // where it was made.
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    CURL* easy() const { return easy_; }
    // Position of the request in the batch, handed to onFinished and onFailed.
    std::size_t index = 0;

    // Prepares the easy handle for the current hop.
    void configure() {
        // The reset drops every option, which is why all of them are set again for each hop, but
        // it keeps live connections for reuse. It also comes before the old header list is freed,
        // so the handle never points to freed memory. stoppedByHandler_ and callbackError_ are not
        // cleared, because either one ends the exchange in complete.
        curl().easy_reset(easy_);
        curl().slist_free_all(headerList_);
        headerList_ = nullptr;
        head_ = ResponseHead{};
        statusOfBlock_ = 0;
        hopIsRedirect_ = false;
        headDelivered_ = false;
        errorBuffer_[0] = '\0';

        host_ = originOf(url_).host;
        curl().easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed by complete and a second configure, not by curl, so that
        // credentials can be left out and the target checked. curl still works out the target for
        // CURLINFO_REDIRECT_URL.
        curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
        // Without this curl may use signals for its time-outs, which does not suit a program with
        // several threads.
        curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(easy_, CURLOPT_VERBOSE, 0L);
        curl().easy_setopt(easy_, CURLOPT_USERAGENT, "Orvo");
        curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
        // Lets run find the exchange again from the easy handle in a completion message.
        curl().easy_setopt(easy_, CURLOPT_PRIVATE, this);
        curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request_.connectTimeout));
        // Idleness is watched by the transfer loop (idleDeadline): curl's
        // low-speed check averages over several seconds and fired at about
        // two and a half times the idle time-out.
        curl().easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
        // curl calls this only while NOPROGRESS is 0.
        curl().easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Exchange::onProgress);
        curl().easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
        curl().easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &Exchange::onConnected);
        curl().easy_setopt(easy_, CURLOPT_PREREQDATA, this);
        // Left true from the hop before, it would make idleDeadline count the new hop's connecting
        // as idleness.
        connected_ = false;
        lastUploaded_ = 0;
        lastDownloaded_ = 0;
        headBytes_ = 0;
        if (request_.totalTimeout) {
            curl().easy_setopt(easy_, CURLOPT_TIMEOUT_MS, milliseconds(*request_.totalTimeout));
        }
        const TrustedAuthorities& authorities = processTrustedAuthorities();
        // An empty path leaves libcurl's built-in default in force.
        if (!authorities.file.empty())
            curl().easy_setopt(easy_, CURLOPT_CAINFO, authorities.file.c_str());
        if (!authorities.folder.empty())
            curl().easy_setopt(easy_, CURLOPT_CAPATH, authorities.folder.c_str());
        // A proxy's answer to CONNECT is no part of the response: a handler
        // that saw its "200 Connection established" took it for the server's
        // head and refused a range as not partial.
        curl().easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        // A proxy from the environment has no business seeing loopback test
        // traffic.
        if (isLoopbackHost(host_)) curl().easy_setopt(easy_, CURLOPT_PROXY, "");

        curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Exchange::onHeaderLine);
        curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Exchange::onBodyBytes);
        curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);

        if (method_ == "GET") {
            curl().easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        } else if (method_ == "HEAD") {
            // NOBODY also tells curl not to wait for the body that a HEAD answer's Content-Length
            // announces; changing only the method's name would leave it waiting.
            curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        } else {
            if (method_ != "POST")
                curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method_.c_str());
            // Every other method, PUT or DELETE for instance, is sent as a POST with its name
            // replaced, so its body takes the same path.
            curl().easy_setopt(easy_, CURLOPT_POST, 1L);
            // With the size given, the body may hold NUL bytes; otherwise curl would measure it
            // with strlen.
            curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(body_.size()));
            // curl does not copy these bytes, so body_ must stay unchanged until the hop has
            // ended. complete clears it only after that.
            curl().easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
        }

        for (const auto& [name, value] : request_.headers) {
            // Credentials go out on the first hop alone, even when a redirect stays on the same
            // host; the bearer token below follows the same rule.
            if (!firstHop_ && isCredentialHeader(name)) continue;
            appendHeader(name + ": " + value);
        }
        if (firstHop_ && request_.bearerToken) {
            appendHeader("Authorization: Bearer " + *request_.bearerToken);
        }
        // Bodies go straight out instead of waiting for "100 Continue".
        appendHeader("Expect:");
        // curl keeps only the pointer. The list is freed by the next configure or by the
        // destructor, once the hop is over.
        curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
    }

    enum class Outcome { finished, redirected };

    // When the hop times out unless a byte moves before; nothing while it
    // connects, which the connect time-out covers.
    std::optional<Clock::time_point> idleDeadline() const {
        if (!connected_) return std::nullopt;
        return lastActivity_ + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(request_.idleTimeout));
    }
    // run ends an idle transfer itself, so curl has no error for it. The kind and code match
    // curl's own time-out, which lets callers treat both alike.
    HttpError idleError() const {
        return HttpError(
            HttpError::Kind::timedOut,
            host_ + ": nothing arrived for " + std::to_string(request_.idleTimeout) + " s",
            CURLE_OPERATION_TIMEDOUT);
    }

    // Called when the hop's transfer ended; throws the hop's failure.
    Outcome complete(CURLcode code) {
        // A callback that stops a transfer makes curl report a mere write error, so the stored
        // exception and the handler's stop are looked at before the code.
        if (callbackError_) std::rethrow_exception(callbackError_);
        if (stoppedByHandler_) {
            // A stop the handler asked for is no failure: what arrived so far is returned, marked
            // as incomplete.
            response_.complete = false;
            fillResponse();
            return Outcome::finished;
        }
        // curl refuses a single header line over its own limit as if memory
        // ran out; both are a head too large to take.
        if (code == CURLE_OUT_OF_MEMORY && !headDelivered_ && !hopIsRedirect_) {
            throw headTooLarge();
        }
        if (code != CURLE_OK) {
            // curl tells a refused tunnel as a receive error (56), which
            // would read as a broken connection; the proxy's own answer
            // says what happened.
            long connectStatus = 0;
            curl().easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
            // The status is 0 when no proxy answered a CONNECT. A 407 is reported as the proxy's
            // refusal, while a failure after a 200 came later than the tunnel and falls through to
            // errorFor.
            if (connectStatus != 0 && (connectStatus < 200 || connectStatus > 299)) {
                throw HttpError::proxyRefused(host_ + ": the proxy refused the tunnel (HTTP " +
                                                  std::to_string(connectStatus) + ")",
                                              connectStatus, static_cast<int>(code));
            }
            throw errorFor(code, host_, errorBuffer_);
        }
        if (hopIsRedirect_) {
            // curl has already resolved a relative Location against the current URL. The string
            // belongs to the easy handle, so it is copied before anything resets it.
            char* target = nullptr;
            curl().easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &target);
            std::string next = target != nullptr ? std::string(target) : std::string();
            // With no target to follow, the redirect answer itself becomes the response, without
            // its body, which onBodyBytes has dropped.
            if (next.empty()) {
                fillResponse();
                return Outcome::finished;
            }
            // Tested before the decrement: with maxRedirects at 2, two redirects are followed and
            // the third throws; with 0 the first one throws.
            if (redirectsLeft_ == 0) {
                throw HttpError(
                    HttpError::Kind::tooManyRedirects,
                    host_ + ": more than " + std::to_string(request_.maxRedirects) + " redirects");
            }
            --redirectsLeft_;
            // The target passes the same check as the request's own URL did in validate, before
            // any state moves to the next hop.
            checkFetchable(next);
            long status = head_.status;
            // A 303 turns every method but HEAD into GET, and a 301 or 302 does so only for POST;
            // the body is dropped with it. A 307 or 308 repeats the method and the body, as does a
            // 301 answering a PUT.
            if (status == 303 || ((status == 301 || status == 302) && method_ == "POST")) {
                if (method_ != "HEAD") method_ = "GET";
                body_.clear();
            }
            // Only the hosts are logged, since a path or query may carry something private.
            logger().debug("redirect {} from {} to {}", pub(status), pub(host_),
                           pub(originOf(next).host));
            url_ = std::move(next);
            firstHop_ = false;
            return Outcome::redirected;
        }
        fillResponse();
        logger().debug("{} {} answered {}", pub(method_), pub(host_), pub(head_.status));
        return Outcome::finished;
    }

    // Not const, so that onFinished can move the response out, as Client::send does.
    Response& response() { return response_; }

  private:
    HttpError headTooLarge() const {
        return HttpError(
            HttpError::Kind::transferFailed,
            host_ + ": response head over " + std::to_string(Client::maxHeadBytes) + " bytes");
    }

    void touched() { lastActivity_ = Clock::now(); }

    // curl calls this once the connection is ready, just before it sends the request, also when it
    // reuses a connection. The idle time starts counting here; any other return value would abort
    // the transfer.
    static int onConnected(void* self, char*, char*, int, int) {
        auto* exchange = static_cast<Exchange*>(self);
        exchange->connected_ = true;
        exchange->touched();
        return CURL_PREREQFUNC_OK;
    }

    // curl also calls this while nothing moves, so only a changed count is activity. Sent bytes
    // are noticed nowhere else, which keeps a long upload from looking idle.
    static int onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t,
                          curl_off_t uploaded) {
        auto* exchange = static_cast<Exchange*>(self);
        if (downloaded != exchange->lastDownloaded_ || uploaded != exchange->lastUploaded_) {
            exchange->lastDownloaded_ = downloaded;
            exchange->lastUploaded_ = uploaded;
            exchange->touched();
        }
        return 0;
    }

    // Rounded up and never below 1, because curl reads 0 as no limit or as its own default: 1.5 s
    // gives 1500, 0.0002 s gives 1, and 0 gives 1 too.
    static long milliseconds(double seconds) {
        return std::max(1L, static_cast<long>(std::ceil(seconds * 1000.0)));
    }

    void appendHeader(const std::string& line) {
        // On failure curl returns null and leaves the old list intact, so headerList_ is replaced
        // only after the check and the destructor can still free it.
        curl_slist* grown = curl().slist_append(headerList_, line.c_str());
        if (grown == nullptr) throw std::bad_alloc();
        headerList_ = grown;
    }

    void fillResponse() {
        response_.status = head_.status;
        response_.headers = head_.headers;
        // The URL of the last hop, which differs from the request's after a redirect.
        response_.url = url_;
    }

    // The end of a header block: an interim answer, a redirect hop, or the
    // final head that the handler gets to see.
    bool headerBlockEnded() {
        head_.status = statusOfBlock_;
        if (head_.status >= 100 && head_.status < 200) {
            // An interim answer such as 103 is followed by another block, whose headers must not
            // mix with these.
            head_.headers.clear();
            return true;
        }
        // A 304 answers a conditional request and leads nowhere. Without a Location, or under
        // another policy, a 3xx is an ordinary final head and goes to the handler.
        bool redirect = head_.status >= 300 && head_.status < 400 && head_.status != 304 &&
                        request_.redirects == RedirectPolicy::followWithoutCredentials &&
                        head_.headers.value("Location").has_value();
        if (redirect) {
            hopIsRedirect_ = true;
            return true;
        }
        headDelivered_ = true;
        head_.url = url_;
        if (handler_.onHead && !handler_.onHead(head_)) {
            stoppedByHandler_ = true;
            // Makes onHeaderLine return 0, which has curl abort the transfer; the flag lets
            // complete tell this from an error.
            return false;
        }
        return true;
    }

    // curl hands over one whole header line per call, without a terminating NUL. A status line
    // opens a block, an empty line closes it, and returning anything but the length aborts the
    // transfer.
    static std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* self) {
        auto* exchange = static_cast<Exchange*>(self);
        std::size_t length = size * count;
        exchange->touched();
        try {
            // Counted over the hop's interim and final heads, as curl counts
            // them, and refused well before curl's own limit would call it
            // a broken connection.
            exchange->headBytes_ += length;
            if (exchange->headBytes_ > Client::maxHeadBytes) throw exchange->headTooLarge();
            std::string_view line(data, length);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.remove_suffix(1);
            }
            if (line.rfind("HTTP/", 0) == 0) {
                exchange->head_.headers.clear();
                // Takes the three characters after the first space: "HTTP/1.1 404 Not Found" gives
                // 404 and "HTTP/2 200" gives 200. The status waits in statusOfBlock_ until the
                // block ends.
                std::size_t space = line.find(' ');
                exchange->statusOfBlock_ =
                    space == std::string_view::npos
                        ? 0
                        : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
            } else if (line.empty()) {
                if (!exchange->headerBlockEnded()) return 0;
            } else if (line.front() != ' ' && line.front() != '\t') {
                // Lines that start with a space or tab, the old way to continue a header, never
                // get here, and a line without a colon is passed over.
                std::size_t colon = line.find(':');
                if (colon != std::string_view::npos) {
                    std::string_view value = line.substr(colon + 1);
                    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                        value.remove_prefix(1);
                    }
                    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                        value.remove_suffix(1);
                    }
                    exchange->head_.headers.add(std::string(line.substr(0, colon)),
                                                std::string(value));
                }
            }
            return length;
        } catch (...) {
            // An exception must not pass through curl's C code, so it is kept here and complete
            // throws it again.
            exchange->callbackError_ = std::current_exception();
            return 0;
        }
    }

    static std::size_t onBodyBytes(char* data, std::size_t size, std::size_t count, void* self) {
        auto* exchange = static_cast<Exchange*>(self);
        std::size_t length = size * count;
        exchange->touched();
        // The body of a followed redirect is read and dropped rather than refused, so the hop ends
        // normally and its connection can be reused.
        if (exchange->hopIsRedirect_) return length;
        try {
            if (!exchange->headDelivered_) {
                // A body without a finished head (HTTP/0.9 style) is refused.
                throw HttpError(HttpError::Kind::transferFailed,
                                exchange->host_ + ": body before response headers");
            }
            // Counted before the handler decides, so the piece at which it stops is included.
            exchange->response_.bodyBytes += static_cast<long long>(length);
            if (exchange->handler_.onBody) {
                // A view into curl's buffer, valid only during the call; a handler that needs the
                // bytes later must copy them.
                auto bytes = std::span<const std::uint8_t>(
                    reinterpret_cast<const std::uint8_t*>(data), length);
                if (!exchange->handler_.onBody(bytes)) {
                    exchange->stoppedByHandler_ = true;
                    return 0;
                }
            } else {
                exchange->response_.body.append(data, length);
            }
            return length;
        } catch (...) {
            exchange->callbackError_ = std::current_exception();
            return 0;
        }
    }

    // References, so the caller's request and handler must outlive the exchange.
    const Request& request_;
    const StreamHandler& handler_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};

    std::string url_;
    std::string host_;
    std::string method_;
    std::string body_;
    int redirectsLeft_;
    bool firstHop_ = true;

    ResponseHead head_;
    long statusOfBlock_ = 0;
    bool hopIsRedirect_ = false;
    bool headDelivered_ = false;
    bool stoppedByHandler_ = false;
    std::exception_ptr callbackError_;
    Response response_;
    // Has meaning only once connected_ is true; onConnected sets both.
    Clock::time_point lastActivity_{};
    curl_off_t lastUploaded_ = 0;
    curl_off_t lastDownloaded_ = 0;
    std::size_t headBytes_ = 0;
    bool connected_ = false;
};

// Owns the multi handle and removes every easy handle still attached, so an
// exception anywhere leaves nothing behind.
class Multi {
  public:
    Multi() : multi_(curl().multi_init()) {
        if (multi_ == nullptr) throw std::bad_alloc();
    }
    ~Multi() {
        // Handles must be detached before the multi handle is cleaned up.
        for (CURL* easy : attached_) curl().multi_remove_handle(multi_, easy);
        curl().multi_cleanup(multi_);
    }
    Multi(const Multi&) = delete;
    Multi& operator=(const Multi&) = delete;

    CURLM* get() const { return multi_; }
    void add(CURL* easy) {
        CURLMcode code = curl().multi_add_handle(multi_, easy);
        if (code != CURLM_OK) {
            throw HttpError(
                HttpError::Kind::transferFailed,
                std::string("could not start a transfer: ") + curl().multi_strerror(code));
        }
        // Recorded only after curl accepted the handle, so the destructor detaches nothing that
        // was never attached.
        attached_.push_back(easy);
    }
    void remove(CURL* easy) {
        curl().multi_remove_handle(multi_, easy);
        std::erase(attached_, easy);
    }

  private:
    CURLM* multi_;
    std::vector<CURL*> attached_;
};

// Entries at the same index of requests and handlers belong together. The callbacks run on the
// calling thread, from within the loop. After a failure run still returns normally once the active
// transfers end, and requests not started by then are reported to neither callback.
void run(const std::vector<const Request*>& requests,
         const std::vector<const StreamHandler*>& handlers, std::size_t maxConcurrent,
         const std::function<void(std::size_t, Response&)>& onFinished,
         const std::function<void(std::size_t, std::exception_ptr)>& onFailed,
         std::stop_token stop) {
    // Done for the whole batch before the first transfer starts, so one bad request means that
    // none is sent.
    for (const Request* request : requests) validate(*request);
    if (stop.stop_requested()) throw CancellationError();

    // With 0 no transfer would ever start, and run would return as if all were done.
    maxConcurrent = std::max<std::size_t>(maxConcurrent, 1);
    // Declared before the multi handle so that it outlives it: the multi
    // handle detaches the easy handles before their owners free them.
    std::deque<std::unique_ptr<Exchange>> active;
    Multi multi;
    curl().multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS,
                        static_cast<long>(maxConcurrent));
    // multi_wakeup may be called from another thread, and it cuts a waiting multi_poll short.
    // Declared after multi, this is destroyed first, so a late stop cannot reach a freed handle.
    std::stop_callback wake(stop, [&multi] { curl().multi_wakeup(multi.get()); });

    std::size_t nextToStart = 0;
    auto startNext = [&] {
        auto exchange = std::make_unique<Exchange>(*requests[nextToStart], *handlers[nextToStart]);
        exchange->index = nextToStart++;
        exchange->configure();
        multi.add(exchange->easy());
        active.push_back(std::move(exchange));
    };
    // A transfer that ended, detached from the multi handle: told, then
    // replaced by the next one waiting. One that failed ends alone, so what
    // the others have in flight still arrives; none is started after it,
    // since the link or the server it met would most likely fail them too.
    bool failed = false;
    auto finish = [&](Exchange* exchange, const std::exception_ptr& failure) {
        failed = failed || failure != nullptr;
        if (failure) {
            onFailed(exchange->index, failure);
        } else {
            // The reference holds only during the call, since the exchange is destroyed just
            // below.
            onFinished(exchange->index, exchange->response());
        }
        // The pointer is dead after this, so callers detach the easy handle first and do not touch
        // the exchange again.
        std::erase_if(active, [exchange](const auto& held) { return held.get() == exchange; });
        if (!failed && nextToStart < requests.size()) startNext();
    };
    while (nextToStart < requests.size() && active.size() < maxConcurrent) startNext();

    while (!active.empty()) {
        int running = 0;
        CURLMcode code = curl().multi_perform(multi.get(), &running);
        if (code != CURLM_OK) {
            throw HttpError(HttpError::Kind::transferFailed,
                            std::string("transfer loop failed: ") + curl().multi_strerror(code));
        }
        int queued = 0;
        while (CURLMsg* message = curl().multi_info_read(multi.get(), &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Copied out now, because the message does not outlast the removal of its handle.
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            Exchange* exchange = nullptr;
            curl().easy_getinfo(easy, CURLINFO_PRIVATE, &exchange);
            multi.remove(easy);
            std::exception_ptr failure;
            // Covers the setup of the next hop too, so a redirect that cannot be started fails
            // this transfer alone.
            try {
                if (exchange->complete(result) == Exchange::Outcome::redirected) {
                    // The exchange stays in active between hops and keeps its place under
                    // maxConcurrent.
                    exchange->configure();
                    multi.add(exchange->easy());
                    continue;
                }
            } catch (...) {
                failure = std::current_exception();
            }
            finish(exchange, failure);
        }
        // Checked after the messages are read, so transfers that had already ended are reported
        // before the cancellation.
        if (stop.stop_requested()) throw CancellationError();
        // Collected first, because finish erases from active and may add to it, which would break
        // a loop over it.
        std::vector<Exchange*> idle;
        const auto now = Clock::now();
        for (const auto& exchange : active) {
            const auto deadline = exchange->idleDeadline();
            if (deadline && *deadline <= now) idle.push_back(exchange.get());
        }
        for (Exchange* exchange : idle) {
            multi.remove(exchange->easy());
            finish(exchange, std::make_exception_ptr(exchange->idleError()));
        }
        // Otherwise the loop would wait up to a second with nothing left to wait for.
        if (active.empty()) break;
        // Waits a second at most, or less when an idle deadline is nearer: with 300 ms left on one
        // transfer it sleeps no longer than that.
        auto wake = now + std::chrono::seconds(1);
        for (const auto& exchange : active) {
            if (const auto deadline = exchange->idleDeadline()) wake = std::min(wake, *deadline);
        }
        // Rounding down would turn 0.4 ms into 0 and spin until the deadline. A deadline already
        // past gives 0, since multi_poll refuses a negative time.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                              std::max(wake - Clock::now(), Clock::duration::zero()))
                              .count();
        code = curl().multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait), nullptr);
        if (code != CURLM_OK) {
            throw HttpError(HttpError::Kind::transferFailed,
                            std::string("transfer loop failed: ") + curl().multi_strerror(code));
        }
        if (stop.stop_requested()) throw CancellationError();
    }
}

// The whole value must be digits that fit: "123" gives 123, while "12a", "-1", an empty value or
// one too large give nothing, as if no length had been announced.
std::optional<std::size_t> announcedLength(const Headers& headers) {
    const auto text = headers.value("Content-Length");
    if (!text) return std::nullopt;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return length;
}

}  // namespace

// The handler refers to body and exceeded, so both must outlive it, and body must not start out
// longer than limit. An announced length over the limit stops the transfer before any body
// arrives; the count in onBody catches a length that was missing or wrong.
StreamHandler collectingAtMost(std::size_t limit, std::string& body, bool& exceeded) {
    StreamHandler handler;
    handler.onHead = [limit, &exceeded](const ResponseHead& head) {
        const auto announced = announcedLength(head.headers);
        exceeded = announced && *announced > limit;
        return !exceeded;
    };
    handler.onBody = [limit, &body, &exceeded](std::span<const std::uint8_t> bytes) {
        // Subtracting avoids the overflow a sum could have. With limit 10 and 7 bytes held, 3 more
        // fit, while a piece of 4 is refused whole.
        if (bytes.size() > limit - body.size()) {
            exceeded = true;
            return false;
        }
        body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    };
    return handler;
}

// libcurl is opened by the first request (CurlLibrary.h), not here: the
// composition root makes clients before the window is up.
Client::Client() = default;

Response Client::send(const Request& request, std::stop_token stop) const {
    // With no onBody set, the body gathers in the response.
    return send(request, StreamHandler{}, stop);
}

Response Client::send(const Request& request, const StreamHandler& handler,
                      std::stop_token stop) const {
    Response result;
    std::exception_ptr failure;
    run(
        {&request}, {&handler}, 1,
        [&result](std::size_t, Response& response) { result = std::move(response); },
        [&failure](std::size_t, std::exception_ptr error) { failure = std::move(error); }, stop);
    // run reports a failed transfer through the callback, so it is thrown here, after run has
    // released its handles. A cancellation leaves run directly.
    if (failure) std::rethrow_exception(failure);
    return result;
}

// The pointers lead into transfers, which must stay unchanged until this returns, also from within
// the callbacks. An empty list returns without calling either one.
void Client::sendAll(const std::vector<Transfer>& transfers, std::size_t maxConcurrent,
                     const std::function<void(std::size_t, Response&)>& onFinished,
                     const std::function<void(std::size_t, std::exception_ptr)>& onFailed,
                     std::stop_token stop) const {
    std::vector<const Request*> requests;
    std::vector<const StreamHandler*> handlers;
    for (const Transfer& transfer : transfers) {
        requests.push_back(&transfer.request);
        handlers.push_back(&transfer.handler);
    }
    run(requests, handlers, maxConcurrent, onFinished, onFailed, stop);
}

}  // namespace platform::http
