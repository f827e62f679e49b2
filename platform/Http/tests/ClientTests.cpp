/*
 * Checks what Client sends, follows, refuses and reports by running it against real HTTP servers
 * and proxies on loopback ports. Most blocking calls go through withDeadline, and kindOf turns a
 * thrown HttpError into a kind to compare. Handlers run on the server's own threads, so what they
 * record is kept under a lock or in an atomic. Handlers that hold a connection open wait in
 * waitForRelease, which the server's destructor ends. The proxy tests work through environment
 * variables, one of them in a process of its own.
 */
#include "Error/Error.h"
#include "Http/Client.h"
#include "Http/testing/ConnectProxy.h"
#include "Http/testing/LoopbackServer.h"
#include "Http/testing/ProxyRefusals.h"
#include "Log/Log.h"
#include "testing/ErrorOf.h"
#include "testing/ScopedVariable.h"
#include "testing/TemporaryFolder.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::http {
namespace {

using testing::LoopbackServer;
using namespace std::chrono_literals;

// Runs a blocking call on another thread so a hang fails the test instead of
// stalling the suite.
template <class F>
auto withDeadline(F&& body, std::chrono::seconds limit = 20s) {
    // launch::async forces a thread of its own. The default policy may defer the call until get,
    // and wait_for would then report deferred without having waited.
    auto future = std::async(std::launch::async, std::forward<F>(body));
    if (future.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "call did not return in time";
        // Leaving the function is no way out: the destructor of a future from std::async blocks
        // until the call ends, which is the very hang being reported. Ending the process is what
        // keeps the suite from stalling.
        std::abort();
    }
    // get rethrows whatever the call threw, so kindOf and EXPECT_THROW can be wrapped round this
    // function as if the call had run in place.
    return future.get();
}

HttpError::Kind kindOf(const std::function<void()>& body) {
    try {
        // An exception other than HttpError is not caught here and fails the test by itself. When
        // nothing is thrown the failure is recorded below, and invalidUrl is merely something to
        // return.
        body();
    } catch (const HttpError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no HttpError";
    return HttpError::Kind::invalidUrl;
}

// For runs where every transfer should end with a response: a failure
// ends the run and reaches the test.
void rethrowFailure(std::size_t, std::exception_ptr failure) {
    std::rethrow_exception(failure);
}

// The head and one byte of the body, then nothing until the server is
// released.
void answerOneByteThenFallSilent(LoopbackServer& server, const std::string& path) {
    server.server().Get(path, [&server](const httplib::Request&, httplib::Response& response) {
        // A length of 1000 is promised, so after one byte the client is still owed 999 and cannot
        // take the answer for finished.
        response.set_content_provider(
            1000, "application/octet-stream",
            [&server](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // httplib calls the provider again with the offset moved on by what was written:
                // at 0 it sends the byte, at 1 it blocks until the release. The false after that
                // gives the response up.
                if (offset == 0) {
                    sink.write("a", 1);
                    return true;
                }
                server.waitForRelease();
                return false;
            });
    });
}

// One entry per request goes into each of the three lists, so the same index means the same
// request in all of them. A header that was not sent is stored as an empty string, which is how
// the tests see that a credential was dropped.
struct Seen {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::vector<std::string> authorizations;
    std::vector<std::string> cookies;
    void record(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        paths.push_back(request.path);
        authorizations.push_back(request.get_header_value("Authorization"));
        cookies.push_back(request.get_header_value("Cookie"));
    }
};

TEST(HttpClient, GetReturnsStatusHeadersAndBodyAndSendsTheToken) {
    LoopbackServer server;
    Seen seen;
    server.server().Get("/models",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            seen.record(request);
                            response.status = 200;
                            response.set_header("X-Repo-Commit", "abc123");
                            response.set_content("{\"ok\":true}", "application/json");
                        });
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("nope", "text/plain");
    });

    Client client;
    Request request;
    request.url = server.url("/models");
    request.bearerToken = "hf_secret";
    Response response = withDeadline([&] { return client.send(request); });
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{\"ok\":true}");
    // {"ok":true} is 1 + 4 + 1 + 4 + 1 = 11 bytes.
    EXPECT_EQ(response.bodyBytes, 11);
    EXPECT_TRUE(response.complete);
    // Asked for in lower case although the server set X-Repo-Commit, so this also covers the
    // lookup that ignores case.
    EXPECT_EQ(response.headers.value("x-repo-commit"), "abc123");
    EXPECT_EQ(response.url, server.url("/models"));
    // An ASSERT, because the next check indexes the list and would read past its end if no request
    // had arrived.
    ASSERT_EQ(seen.authorizations.size(), 1u);
    EXPECT_EQ(seen.authorizations[0], "Bearer hf_secret");

    // Error statuses are answers, not failures.
    request.url = server.url("/missing");
    Response missing = withDeadline([&] { return client.send(request); });
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "nope");
}

TEST(HttpClient, RedirectsAreFollowedWithoutAnyCredential) {
    LoopbackServer hub;
    // A second server has a port of its own, which makes it another origin even though both are on
    // 127.0.0.1.
    LoopbackServer cdn;
    Seen hubSeen;
    Seen cdnSeen;
    hub.server().Get("/resolve", [&](const httplib::Request& request, httplib::Response& response) {
        hubSeen.record(request);
        response.status = 302;
        response.set_header("Location", cdn.url("/blob?signature=s3cr3t"));
        // The handler below appends each body byte it gets to streamed, so if this text were
        // passed on, the comparison with "weights" would fail.
        response.set_content("redirect body must not reach the handler", "text/plain");
    });
    hub.server().Get("/relative",
                     [&](const httplib::Request& request, httplib::Response& response) {
                         hubSeen.record(request);
                         response.status = 307;
                         response.set_header("Location", "/landing");
                     });
    hub.server().Get("/landing", [&](const httplib::Request& request, httplib::Response& response) {
        hubSeen.record(request);
        response.set_content("landed", "text/plain");
    });
    cdn.server().Get("/blob", [&](const httplib::Request& request, httplib::Response& response) {
        cdnSeen.record(request);
        response.set_content("weights", "application/octet-stream");
    });

    Client client;
    Request request;
    request.url = hub.url("/resolve");
    request.bearerToken = "hf_secret";
    request.headers = {{"Cookie", "session=1"}, {"Authorization", "Basic abc"}, {"X-Keep", "1"}};
    std::vector<long> headsSeen;
    std::string streamed;
    StreamHandler handler;
    handler.onHead = [&](const ResponseHead& head) {
        // Records each head the handler is given. The expected list holds a single 200, so the 302
        // in between must not be reported.
        headsSeen.push_back(head.status);
        return true;
    };
    handler.onBody = [&](std::span<const std::uint8_t> bytes) {
        streamed.append(bytes.begin(), bytes.end());
        return true;
    };
    Response response = withDeadline([&] { return client.send(request, handler); });
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(streamed, "weights");
    EXPECT_EQ(headsSeen, std::vector<long>{200});
    // The response carries the URL that answered, query included, and not the one that was asked
    // for.
    EXPECT_EQ(response.url, cdn.url("/blob?signature=s3cr3t"));
    ASSERT_EQ(cdnSeen.authorizations.size(), 1u);
    EXPECT_EQ(cdnSeen.authorizations[0], "");
    EXPECT_EQ(cdnSeen.cookies[0], "");
    // Only the first hop carried credentials.
    ASSERT_EQ(hubSeen.authorizations.size(), 1u);
    // The request has both a bearer token and an Authorization header. This checks that the first
    // hop carried some value, not which of the two.
    EXPECT_NE(hubSeen.authorizations[0], "");

    // Even a redirect back to the same origin drops the credentials.
    request.url = hub.url("/relative");
    // Without the Authorization header the token is the one credential left, so its exact value
    // can be checked on the first hop.
    request.headers.clear();
    Response relative = withDeadline([&] { return client.send(request); });
    EXPECT_EQ(relative.body, "landed");
    // Three requests have reached this server by now: /resolve at index 0, /relative at 1 and
    // /landing at 2. The token belongs at 1 and must be gone at 2.
    ASSERT_EQ(hubSeen.authorizations.size(), 3u);
    EXPECT_EQ(hubSeen.authorizations[1], "Bearer hf_secret");
    EXPECT_EQ(hubSeen.authorizations[2], "");
}

TEST(HttpClient, RedirectPolicyAndLimits) {
    LoopbackServer server;
    // The path redirects to itself, so following it has no natural end and the outcome depends on
    // the policy and the limit alone.
    server.server().Get("/loop", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/loop");
    });
    // The target is plain http to a host that is not loopback. The server's own URL is plain http
    // too, but allowed as loopback, so a refusal has to come from checking the redirect's target.
    server.server().Get("/downgrade", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 301;
        response.set_header("Location", "http://hub.example.org/plain");
    });

    Client client;
    Request request;
    request.url = server.url("/loop");
    request.redirects = RedirectPolicy::none;
    Response unfollowed = withDeadline([&] { return client.send(request); });
    EXPECT_EQ(unfollowed.status, 302);
    // With RedirectPolicy::none the Location value comes back as the server wrote it, still
    // relative.
    EXPECT_EQ(unfollowed.headers.value("Location"), "/loop");

    request.redirects = RedirectPolicy::followWithoutCredentials;
    // Three redirects are within the limit; one more is too many and must end in an error, not in
    // the last 302.
    request.maxRedirects = 3;
    EXPECT_EQ(kindOf([&] { withDeadline([&] { return client.send(request); }); }),
              HttpError::Kind::tooManyRedirects);

    request.url = server.url("/downgrade");
    EXPECT_EQ(kindOf([&] { withDeadline([&] { return client.send(request); }); }),
              HttpError::Kind::insecureUrl);
}

TEST(HttpClient, RefusesUnsafeRequestsBeforeConnecting) {
    Client client;
    struct Case {
        Request request;
        HttpError::Kind kind;
    };
    Request plain;
    plain.url = "http://hub.example.org/x";
    Request injectedHeader;
    // Loopback over plain http passes the URL rules, which leaves the header as the reason to
    // refuse. Connecting to port 1 gives connectionFailed in other tests here, so a client that
    // tried to connect first would report the wrong kind.
    injectedHeader.url = "http://127.0.0.1:1/x";
    injectedHeader.headers = {{"X-A", "1\r\nX-Evil: 2"}};
    Request injectedToken;
    injectedToken.url = "http://127.0.0.1:1/x";
    // A lone line feed, without a carriage return, must be enough for a refusal, and the token is
    // held to the same rule as the headers.
    injectedToken.bearerToken = "t\nX-Evil: 2";
    Request badMethod;
    badMethod.url = "http://127.0.0.1:1/x";
    // The space would alter the request line: it would read "GET /other /x HTTP/1.1", with a path
    // the URL does not name.
    badMethod.method = "GET /other";
    const Case cases[] = {
        {plain, HttpError::Kind::insecureUrl},
        {injectedHeader, HttpError::Kind::invalidRequest},
        {injectedToken, HttpError::Kind::invalidRequest},
        {badMethod, HttpError::Kind::invalidRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind));
        EXPECT_EQ(kindOf([&] { client.send(c.request); }), c.kind);
    }
}

TEST(HttpClient, PostsJsonAndSeeOtherTurnsIntoGet) {
    LoopbackServer server;
    std::mutex mutex;
    std::string receivedBody;
    std::string receivedType;
    server.server().Post("/events",
                         [&](const httplib::Request& request, httplib::Response& response) {
                             std::lock_guard lock(mutex);
                             receivedBody = request.body;
                             receivedType = request.get_header_value("Content-Type");
                             // An error status with a header the caller needs: the 429 must come
                             // back as an ordinary response with Retry-After readable.
                             response.status = 429;
                             response.set_header("Retry-After", "30");
                         });
    server.server().Post("/submit", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 303;
        response.set_header("Location", "/result");
    });
    // Registered for GET alone, so a client that repeated the POST after the 303 would not get the
    // 200 and "done" expected below.
    server.server().Get("/result", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content("done", "text/plain");
    });

    Client client;
    Request request;
    request.method = "POST";
    request.url = server.url("/events");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::string(5000, 'x');  // large enough that curl would ask for 100-continue
    request.bearerToken = "key";
    request.totalTimeout = 10;
    Response response = withDeadline([&] { return client.send(request); });
    EXPECT_EQ(response.status, 429);
    EXPECT_EQ(response.headers.value("retry-after"), "30");
    {
        // The handler wrote these strings on a server thread, so they are read under the same
        // lock.
        std::lock_guard lock(mutex);
        EXPECT_EQ(receivedBody, request.body);
        EXPECT_EQ(receivedType, "application/json");
    }

    // The request still has its POST method and 5000-byte body, so the change to GET has to come
    // from the client's handling of the 303.
    request.url = server.url("/submit");
    Response result = withDeadline([&] { return client.send(request); });
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "done");
}

TEST(HttpClient, StreamingHandlersCanStopOrFailTheTransfer) {
    LoopbackServer server;
    const std::string payload(256 * 1024, 'w');
    // The server slices Range requests itself and answers 206.
    server.server().Get("/file", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(payload, "application/octet-stream");
    });

    Client client;
    Request request;
    request.url = server.url("/file");

    // A ranged request sees the 206 and its headers before any byte.
    request.headers = {{"Range", "bytes=10-19"}};
    long status = 0;
    std::string body;
    StreamHandler collect;
    collect.onHead = [&](const ResponseHead& head) {
        status = head.status;
        EXPECT_TRUE(head.headers.value("Content-Range").has_value());
        return true;
    };
    collect.onBody = [&](std::span<const std::uint8_t> bytes) {
        // status is set in onHead, so finding 206 here shows that the head was reported before the
        // first body byte.
        EXPECT_EQ(status, 206);
        body.append(bytes.begin(), bytes.end());
        return true;
    };
    Response ranged = withDeadline([&] { return client.send(request, collect); });
    EXPECT_EQ(ranged.status, 206);
    // Both ends of a range are included, so bytes=10-19 is 19 - 10 + 1 = 10 bytes.
    EXPECT_EQ(body, std::string(10, 'w'));
    // The bytes went to the handler, so the response must not hold a second copy.
    EXPECT_TRUE(ranged.body.empty());

    // The head handler may refuse an answer; no body is read.
    request.headers.clear();
    StreamHandler refuse;
    std::size_t bodyCalls = 0;
    // Without the Range header the server answers 200, so this returns false and turns the answer
    // down at its head.
    refuse.onHead = [](const ResponseHead& head) { return head.status == 206; };
    refuse.onBody = [&](std::span<const std::uint8_t>) {
        ++bodyCalls;
        return true;
    };
    Response refused = withDeadline([&] { return client.send(request, refuse); });
    EXPECT_FALSE(refused.complete);
    // Stopping is not an error: send returns normally, with complete set to false and the status
    // still there for the caller to look at.
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(bodyCalls, 0u);

    // The body handler stops after the first piece.
    StreamHandler stopEarly;
    stopEarly.onBody = [](std::span<const std::uint8_t>) { return false; };
    Response stopped = withDeadline([&] { return client.send(request, stopEarly); });
    EXPECT_FALSE(stopped.complete);
    // The payload is 256 * 1024 = 262144 bytes. A lower count shows that the transfer was really
    // cut short, and not read to its end with the rest thrown away.
    EXPECT_LT(stopped.bodyBytes, static_cast<long long>(payload.size()));

    // An exception from a handler comes out of send unchanged.
    struct DiskFull : std::runtime_error {
        DiskFull() : std::runtime_error("disk full") {}
    };
    StreamHandler failing;
    // The return type is spelled out because a lambda that just throws is deduced to return void,
    // which does not fit a handler that returns bool.
    failing.onBody = [](std::span<const std::uint8_t>) -> bool { throw DiskFull(); };
    // DiskFull is local to this test, so the client cannot produce one itself; catching it proves
    // that the handler's own exception came through unwrapped.
    EXPECT_THROW(withDeadline([&] { return client.send(request, failing); }), DiskFull);
}

TEST(HttpClient, BrokenConnectionsAndSilenceAreErrors) {
    LoopbackServer server;
    server.server().Get("/dropped", [&](const httplib::Request&, httplib::Response& response) {
        // The length says 1000 but the provider gives up after 100, so the client sees the
        // connection end with 900 bytes missing.
        response.set_content_provider(1000, "application/octet-stream",
                                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset > 0)
                                              return false;  // close the connection after 100 bytes
                                          sink.write(std::string(100, 'a').data(), 100);
                                          return true;
                                      });
    });
    answerOneByteThenFallSilent(server, "/silent");
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        // Twelve bytes at 200 ms apiece take about 2.4 s in all.
        response.set_content_provider(
            12, "application/octet-stream", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(200ms);  // the server's pace, not the test's wait
                sink.write("s", 1);
                return true;
            });
    });

    Client client;
    Request request;
    request.url = server.url("/dropped");
    EXPECT_EQ(kindOf([&] { withDeadline([&] { return client.send(request); }); }),
              HttpError::Kind::transferFailed);

    request.url = server.url("/silent");
    // Shortened from the default of 60 s, which would outlast the 20 s that withDeadline allows.
    request.idleTimeout = 1;
    EXPECT_EQ(kindOf([&] { withDeadline([&] { return client.send(request); }); }),
              HttpError::Kind::timedOut);

    // A live trickle outlasts the idle limit. The gaps stay a tenth of the limit so a
    // stalled server thread on a loaded machine does not count as silence.
    request.url = server.url("/slow");
    // The whole answer takes about 2.4 s, longer than this limit. A time-out that measured the
    // full transfer, or did not start afresh when a byte arrived, would fail here.
    request.idleTimeout = 2;
    Response slow = withDeadline([&] { return client.send(request); });
    EXPECT_EQ(slow.body, std::string(12, 's'));

    // The port is expected to have no listener, so the connection itself is refused. That is a
    // different kind from a connection that was made and then broke.
    request.url = "http://127.0.0.1:1/closed-port";
    EXPECT_EQ(kindOf([&] { withDeadline([&] { return client.send(request); }); }),
              HttpError::Kind::connectionFailed);
}

// The idle time-out counts from the last byte that moved, whether the server
// fell silent after the head or never answered at all.
TEST(HttpClient, TheIdleTimeOutFiresWithinASecondOfItsValue) {
    LoopbackServer server;
    answerOneByteThenFallSilent(server, "/head-then-silence");
    // Nothing is sent until the release, not even a status line, so the silence begins with the
    // request and the client has no head to go by.
    server.server().Get("/no-answer", [&](const httplib::Request&, httplib::Response& response) {
        server.waitForRelease();
        response.set_content("late", "text/plain");
    });

    Client client;
    for (const char* path : {"/head-then-silence", "/no-answer"}) {
        Request request;
        request.url = server.url(path);
        request.idleTimeout = 2;
        // steady_clock is not moved by changes to the system time, which could otherwise spoil the
        // measured span.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(kindOf([&] { withDeadline([&] { return client.send(request); }); }),
                  HttpError::Kind::timedOut)
            << path;
        const auto elapsed = std::chrono::steady_clock::now() - started;
        // Both bounds matter. Ending before 2 s would cut off a transfer that is still within its
        // limit; ending at 3 s or later would mean the silence was noticed too late.
        EXPECT_GE(elapsed, 2s) << path;
        EXPECT_LT(elapsed, 3s) << path;
    }
}

// A head too large to take is the server's fault, not a lost connection:
// many header lines are counted as they come, and one line longer than
// curl keeps is refused the same way.
TEST(HttpClient, AResponseHeadOverTheLimitIsRefused) {
    LoopbackServer server;
    server.server().Get("/many", [](const httplib::Request& request, httplib::Response& response) {
        // The count comes from the query, so one handler can serve heads on either side of the
        // limit.
        const int count = std::stoi(request.get_param_value("count"));
        for (int i = 0; i < count; ++i)
            response.set_header("X-Line-" + std::to_string(i), std::string(1000, 'h'));
        response.set_content("ok", "text/plain");
    });
    server.server().Get("/one", [](const httplib::Request&, httplib::Response& response) {
        // A single value of 200,000 bytes is over the 131,072-byte limit by itself, so here it is
        // the length of one line that counts and not the number of lines.
        response.set_header("X-Big", std::string(200'000, 'h'));
        response.set_content("ok", "text/plain");
    });

    Client client;
    Request request;
    // Each line is "X-Line-0: " plus 1000 bytes and a line end, a little over 1012 bytes. A
    // hundred of them make about 101,000 bytes, under the limit of 131,072; 150 make about
    // 152,000, which is over it.
    request.url = server.url("/many?count=100");
    const Response fits = withDeadline([&] { return client.send(request); });
    EXPECT_EQ(fits.body, "ok");
    for (const char* path : {"/many?count=150", "/many?count=400", "/one"}) {
        request.url = server.url(path);
        // Caught by hand, since the code and the message are checked as well and kindOf would keep
        // the kind alone.
        try {
            withDeadline([&] { return client.send(request); });
            ADD_FAILURE() << path << " was taken";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpError::Kind::transferFailed) << path;
            // 0 marks a refusal made by the client itself. It is expected for the single long line
            // as well, so callers see one and the same error however the head came to be too
            // large.
            EXPECT_EQ(error.curlCode(), 0) << path;
            EXPECT_NE(std::string(error.what()).find("response head over 131072 bytes"),
                      std::string::npos)
                << path << ": " << error.what();
        }
    }
}

TEST(HttpClient, CancellationEndsAHangingTransfer) {
    LoopbackServer server;
    // Set on a server thread and polled by the test's thread, hence atomic.
    std::atomic<bool> reached{false};
    server.server().Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
        reached = true;
        server.waitForRelease();
        response.set_content("late", "text/plain");
    });

    Client client;
    Request request;
    request.url = server.url("/hang");
    std::stop_source stop;
    // Started with std::async directly, because the test has to act while the call is still
    // running; withDeadline would wait for it to end.
    auto call = std::async(std::launch::async, [&] {
        try {
            client.send(request, stop.get_token());
        } catch (const CancellationError&) {
            // true stands for a CancellationError alone. A normal return gives false, and another
            // exception comes out of call.get().
            return true;
        }
        return false;
    });
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!reached && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(reached);
    // Requested after the handler was entered, so the request is known to be in flight and the
    // stop cannot be mistaken for one made before the start.
    stop.request_stop();
    ASSERT_EQ(call.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(call.get());

    // This token is stopped before send is called. The handler is still unreleased, so a request
    // that went out anyway would be left hanging.
    std::stop_source already;
    already.request_stop();
    EXPECT_THROW(client.send(request, already.get_token()), CancellationError);
}

TEST(HttpClient, SendAllBoundsConcurrencyAndStartsInOrder) {
    LoopbackServer server;
    std::mutex mutex;
    std::condition_variable changed;
    int inFlight = 0;
    int maxInFlight = 0;
    int target = 0;
    std::vector<std::string> order;
    server.server().Get(
        R"(/part/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex);
            // Written down as requests arrive at the server, so the list shows the order in which
            // they were started when one runs at a time.
            order.push_back(request.matches[1]);
            ++inFlight;
            maxInFlight = std::max(maxInFlight, inFlight);
            changed.notify_all();
            // Hold each request until the wanted number are in flight together,
            // so a client that runs fewer at once shows it.
            changed.wait_for(lock, 3s, [&] { return inFlight >= target; });
            // wait_for gives up the lock while it waits, which lets other handlers in, and has it
            // again here. Its 3 s limit lets the last handlers go when no further request comes to
            // make up the number.
            --inFlight;
            response.set_content("part " + std::string(request.matches[1]), "text/plain");
        });

    Client client;
    auto transfersFor = [&](int count) {
        std::vector<Transfer> transfers(count);
        for (int i = 0; i < count; ++i)
            transfers[i].request.url = server.url("/part/" + std::to_string(i));
        return transfers;
    };

    target = 3;
    std::vector<Transfer> six = transfersFor(6);
    std::vector<std::string> bodies(6);
    withDeadline([&] {
        client.sendAll(
            six, 3, [&](std::size_t index, Response& response) { bodies[index] = response.body; },
            rethrowFailure);
        return 0;
    });
    // Exactly 3: a higher value would mean the bound was broken, a lower one that the client ran
    // fewer at once than it was allowed to.
    EXPECT_EQ(maxInFlight, 3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bodies[i], "part " + std::to_string(i));

    // One at a time means strictly in order.
    target = 1;
    // Reset without the lock because sendAll has returned and a handler counts itself out before
    // it sets its answer, so none of the first six still touches these.
    maxInFlight = 0;
    order.clear();
    std::vector<Transfer> four = transfersFor(4);
    withDeadline([&] {
        client.sendAll(
            four, 1, [](std::size_t, Response&) {}, rethrowFailure);
        return 0;
    });
    EXPECT_EQ(maxInFlight, 1);
    // Checked for the run of one at a time, since several requests in flight may reach the
    // server's threads in any order.
    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(HttpClient, SendAllStopsAtTheFirstFailure) {
    LoopbackServer server;
    std::atomic<int> hanging{0};
    server.server().Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
        ++hanging;
        server.waitForRelease();
        response.set_content("late", "text/plain");
    });
    server.server().Get("/ok", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("fine", "text/plain");
    });

    Client client;
    std::vector<Transfer> transfers(3);
    // The first two transfers get no answer while the test runs. Their handlers would wait up to
    // 30 s, longer than the 20 s of withDeadline, so a sendAll that waited for them would fail the
    // test.
    transfers[0].request.url = server.url("/hang");
    transfers[1].request.url = server.url("/hang");
    transfers[2].request.url = server.url("/ok");
    struct Rejected : std::runtime_error {
        Rejected() : std::runtime_error("rejected") {}
    };
    std::vector<std::size_t> finished;
    EXPECT_THROW(withDeadline([&] {
                     client.sendAll(
                         transfers, 3,
                         [&](std::size_t index, Response&) {
                             finished.push_back(index);
                             // The exception comes from the callback for a finished transfer, not
                             // from a transfer that failed, and must leave sendAll with its type
                             // unchanged.
                             throw Rejected();
                         },
                         rethrowFailure);
                     return 0;
                 }),
                 Rejected);
    // The callback ran once, for index 2; the transfers that were abandoned are not reported as
    // finished.
    EXPECT_EQ(finished, std::vector<std::size_t>{2});
}

// A transfer that breaks, or falls silent, ends alone: what the others have
// in flight still arrives, and nothing waiting is started after it.
TEST(HttpClient, SendAllLetsTheOthersRunOnWhenOneFails) {
    LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> asked;
    server.server().Get(R"(/late/\d)",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            {
                                std::lock_guard lock(mutex);
                                asked.push_back(request.path);
                            }
                            server.waitForRelease();
                            response.set_content("late", "text/plain");
                        });
    server.server().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
        // Ten of 1000 promised bytes, then the connection is given up. This is the transfer that
        // breaks, while /silent is the one that stalls.
        response.set_content_provider(1000, "application/octet-stream",
                                      [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write("0123456789", 10);
                                          return false;
                                      });
    });
    answerOneByteThenFallSilent(server, "/silent");
    server.server().Get("/waiting", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex);
        // Kept so the end of the test can show that this path was not asked for.
        asked.push_back(request.path);
    });

    // Five transfers with room for four: 0 to 3 start, and 4 has to wait for a free place. A
    // failure frees one, which is just when it must not be started.
    std::vector<Transfer> transfers(5);
    transfers[0].request.url = server.url("/late/0");
    transfers[1].request.url = server.url("/cut");
    transfers[2].request.url = server.url("/silent");
    // The short limit is this transfer's own. Transfers 0 and 3 are silent for as long but keep
    // the default of 60 s, so they must not be timed out along with it.
    transfers[2].request.idleTimeout = 0.3;
    transfers[3].request.url = server.url("/late/3");
    transfers[4].request.url = server.url("/waiting");
    std::map<std::size_t, std::string> bodies;
    std::map<std::size_t, HttpError::Kind> failures;
    withDeadline([&] {
        Client().sendAll(
            transfers, 4,
            [&](std::size_t index, Response& response) { bodies[index] = response.body; },
            [&](std::size_t index, std::exception_ptr failure) {
                // Rethrowing inside kindOf turns the stored exception into a kind, and would
                // record a failure if it were not an HttpError.
                failures[index] = kindOf([&] { std::rethrow_exception(failure); });
                // The answers held back come once both have failed.
                if (failures.size() == 2) server.release();
            });
        return 0;
    });
    // Maps keyed by index make the comparison independent of which transfer failed first, and show
    // that the other indexes were not reported as failures.
    EXPECT_EQ(failures, (std::map<std::size_t, HttpError::Kind>{
                            {1, HttpError::Kind::transferFailed}, {2, HttpError::Kind::timedOut}}));
    // Both held answers arrived after the failures. Index 4 is in neither map, as it was never
    // started.
    EXPECT_EQ(bodies, (std::map<std::size_t, std::string>{{0, "late"}, {3, "late"}}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "/waiting"), 0);
}

TEST(HttpClient, TheTokenNeverReachesTheLog) {
    LoopbackServer server;
    server.server().Get("/x", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        // The redirect's query holds a secret of its own, so the target of the second hop is
        // covered as well as the token.
        response.set_header("Location", "/y?sig=querysecret");
    });
    server.server().Get("/y", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("y", "text/plain");
    });
    std::mutex mutex;
    std::vector<std::string> messages;
    // The lowest level is let through, so detailed messages are searched too.
    setMinimumLogLevel(LogLevel::debug);
    setLogSink([&](const LogRecord& record) {
        std::lock_guard lock(mutex);
        messages.push_back(record.message);
    });
    Client client;
    Request request;
    request.url = server.url("/x");
    request.bearerToken = "hf_tokenvalue";
    withDeadline([&] { return client.send(request); });
    // Here the token is part of the URL and the connection fails, so whatever is logged about the
    // failure is searched for it as well.
    request.url = "http://127.0.0.1:1/?token=hf_tokenvalue";
    EXPECT_THROW(client.send(request), HttpError);
    // The sink refers to the local mutex and messages, so it has to be taken out before they go
    // out of scope.
    setLogSink({});
    setMinimumLogLevel(LogLevel::defaultLevel);
    std::lock_guard lock(mutex);
    // Without this check a client that logged nothing would pass, since the loop below would have
    // nothing to look at.
    EXPECT_FALSE(messages.empty());
    for (const std::string& message : messages) {
        EXPECT_EQ(message.find("hf_tokenvalue"), std::string::npos) << message;
        EXPECT_EQ(message.find("querysecret"), std::string::npos) << message;
    }
}

TEST(HttpClient, UntrustedCertificatesAreTheirOwnKindAndErrorsKeepTheCurlCode) {
    platform::testing::TemporaryFolder folder("orvo-http-tls");
    LoopbackServer server(testing::makeSelfSignedCertificate(folder.path()));
    server.server().Get("/x", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("x", "text/plain");
    });
    Client client;
    Request request;
    request.url = server.url("/x");
    // rfind with position 0 looks at the start only. It makes sure the server really speaks TLS
    // before the certificate checks mean anything.
    ASSERT_EQ(request.url.rfind("https://127.0.0.1:", 0), 0u);
    // Holds invalidUrl, a kind that none of the checks below expects, so it cannot pass for a real
    // result.
    const HttpError none(HttpError::Kind::invalidUrl, "no error");
    auto errorOf = [&] {
        return platform::testing::errorOf<HttpError>(
            [&] { withDeadline([&] { return client.send(request); }); }, none);
    };
    HttpError error = errorOf();
    EXPECT_EQ(error.kind(), HttpError::Kind::untrustedCertificate);
    EXPECT_EQ(error.curlCode(), CURLE_PEER_FAILED_VERIFICATION);

    request.url = "http://127.0.0.1:1/closed-port";
    error = errorOf();
    EXPECT_EQ(error.kind(), HttpError::Kind::connectionFailed);
    // The libcurl code survives beside the coarser kind, so a caller can still tell causes apart
    // within one kind.
    EXPECT_EQ(error.curlCode(), CURLE_COULDNT_CONNECT);

    // A refusal of the client's own carries no curl code.
    request.url = "http://hub.example.org/x";
    error = errorOf();
    EXPECT_EQ(error.kind(), HttpError::Kind::insecureUrl);
    EXPECT_EQ(error.curlCode(), 0);
}

// Run in a process of its own, since the client reads the trusted
// authorities once: three ranges of a file fetched at once over https
// through a CONNECT proxy, as model weights are. 0 when each handler saw
// only the server's own 206 head and its range.
[[noreturn]] void fetchRangesThroughAProxy() {
    // The exit status tells the parent what happened: 0 for success, 1 for a wrong head, body or
    // proxy line, 2 for an exception.
    int outcome = 1;
    try {
        platform::testing::TemporaryFolder folder("orvo-http-proxy");
        // Made for hub.test because the URLs use that name, which the proxy leads to the loopback
        // server. It goes into SSL_CERT_FILE before the first Client exists, since
        // processTrustedAuthorities reads the environment just once.
        const auto tls = testing::makeSelfSignedCertificate(folder.path(), "hub.test");
        ::setenv("SSL_CERT_FILE", tls.certificate.c_str(), 1);
        LoopbackServer server(tls);
        std::string file(3 * 1024 * 1024, '\0');
        // The pattern repeats after 251 bytes, which does not divide the piece size of 1048576.
        // The three pieces therefore begin with 0, 39 and 78, and a swapped or shifted range would
        // show up in the comparison.
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 % 251);
        server.server().Get("/file", [&file](const httplib::Request&, httplib::Response& response) {
            response.set_content(file, "application/octet-stream");
        });
        testing::ConnectProxy proxy(server.port());
        // Cleared so that settings of the machine can neither name another proxy nor exempt the
        // host from using one.
        for (const char* name : {"HTTPS_PROXY", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        ::setenv("https_proxy", proxy.url().c_str(), 1);

        const std::size_t piece = file.size() / 3;
        std::vector<Transfer> transfers(3);
        std::vector<std::vector<long>> heads(3);
        std::vector<std::string> bodies(3);
        for (std::size_t i = 0; i < 3; ++i) {
            transfers[i].request.url =
                "https://hub.test:" + std::to_string(server.port()) + "/file";
            // The last byte of a range is included, hence the - 1: piece 0 is bytes=0-1048575 and
            // piece 1 starts at 1048576.
            transfers[i].request.headers.emplace_back(
                "Range",
                "bytes=" + std::to_string(i * piece) + "-" + std::to_string((i + 1) * piece - 1));
            // i is captured by value because the handler runs after the loop has moved on.
            transfers[i].handler.onHead = [&heads, i](const ResponseHead& head) {
                heads[i].push_back(head.status);
                // The proxy answers CONNECT with a 200. If that head reached the handler, this
                // would turn it down and the transfer would stop before the server's 206.
                return head.status == 206;
            };
            transfers[i].handler.onBody = [&bodies, i](std::span<const std::uint8_t> bytes) {
                bodies[i].append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                return true;
            };
        }
        Client().sendAll(
            transfers, 3, [](std::size_t, Response&) {}, rethrowFailure);
        // Reached only when sendAll returned without throwing; the checks below can still set it
        // back to 1.
        outcome = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            if (heads[i] != std::vector<long>{206} || bodies[i] != file.substr(i * piece, piece)) {
                std::cerr << "range " << i << ": " << heads[i].size() << " heads, first "
                          << (heads[i].empty() ? 0 : heads[i].front()) << "\n";
                outcome = 1;
            }
        }
        const auto lines = proxy.requestLines();
        // No line at all would mean that the requests went past the proxy, and the test would
        // prove nothing. The number of lines is left open.
        if (lines.empty()) outcome = 1;
        for (const std::string& line : lines) {
            if (line.rfind("CONNECT hub.test:", 0) != 0) outcome = 1;
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        outcome = 2;
    }
    // std::exit does not unwind the stack, so it is called outside the try block, after the proxy,
    // the server and the temporary folder have been destroyed.
    std::exit(outcome);
}

TEST(HttpClient, ThroughAProxyHandlersSeeOnlyTheServersHead) {
    // In this style GoogleTest runs the test binary anew for the child, so the authorities are
    // read there for the first time, whatever earlier tests did.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fetchRangesThroughAProxy(), ::testing::ExitedWithCode(0), "");
}

// A proxy's refusal of the tunnel is the transport's failure, not an
// answer of the server's that a handler would take for the server turning
// the request down.
TEST(HttpClient, AProxysRefusalIsATransportError) {
    // A no_proxy setting on the machine could keep the request away from the proxy, and
    // HTTPS_PROXY could name another one.
    platform::testing::ScopedVariable noProxy("no_proxy", std::nullopt);
    platform::testing::ScopedVariable noProxyUpper("NO_PROXY", std::nullopt);
    platform::testing::ScopedVariable upper("HTTPS_PROXY", std::nullopt);
    for (const auto& [refusal, text, reason] : testing::proxyRefusals) {
        SCOPED_TRACE(refusal);
        // Port 1 is never connected to: with a status other than 0 the proxy answers and closes
        // before it gets as far as the target.
        testing::ConnectProxy proxy(1, refusal);
        platform::testing::ScopedVariable https("https_proxy", proxy.url());
        std::vector<long> heads;
        StreamHandler handler;
        handler.onHead = [&heads](const ResponseHead& head) {
            heads.push_back(head.status);
            return true;
        };
        Request request;
        // The name need not resolve, since the client hands it to the proxy inside the CONNECT
        // line.
        request.url = "https://hub.test/file";
        const HttpError none(HttpError::Kind::invalidUrl, "no error");
        const HttpError error = platform::testing::errorOf<HttpError>(
            [&] { withDeadline([&] { return Client().send(request, handler); }); }, none);
        // Not a broken connection: the proxy's own status says what to fix.
        EXPECT_EQ(error.kind(), HttpError::Kind::proxyRefused);
        EXPECT_EQ(error.proxyStatus(), refusal);
        EXPECT_FALSE(error.lostConnection());
        EXPECT_EQ(error.userDescription(), text);
        EXPECT_NE(std::string(error.what()).find(std::to_string(refusal)), std::string::npos)
            << error.what();
        // The 407 or 403 is the proxy's answer, so onHead must not see it; a handler could
        // otherwise take it for the server's.
        EXPECT_TRUE(heads.empty());
        // The port 443 is the https default, spelled out in CONNECT although the URL leaves it
        // off. A single line also shows that the refused tunnel was not tried again.
        EXPECT_EQ(proxy.requestLines(), std::vector<std::string>{"CONNECT hub.test:443 HTTP/1.1"});
    }
}

}  // namespace
}  // namespace platform::http
