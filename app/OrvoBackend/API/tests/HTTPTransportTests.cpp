// The platform transport against real loopback peers: time-outs, refused
// ports, untrusted certificates, cancellation, redirects, the body cap, and
// answers that are not HTTP; and the sorting of platform failures.

#include "ClientTestSupport.h"

#include "OrvoBackend/Testing/LoopbackRoutingTransport.h"
#include "OrvoBackend/Testing/RawLoopbackPeer.h"

#include "Http/testing/ConnectProxy.h"
#include "Http/testing/ProxyRefusals.h"
#include "testing/Deadline.h"
#include "testing/ScopedVariable.h"

#include <curl/curl.h>
#include <gmock/gmock.h>

namespace OrvoBackend::API {
namespace {

using ::testing::ElementsAre;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;
using testsupport::ClientFixture;
using testsupport::failureOf;
using Case = OrvoAPIError::Case;
using platform::http::HttpError;

using Transport = ClientFixture;

TEST_F(Transport, AStalledAnswerEndsAtTheIdleTimeOut) {
    // The head is delivered and then nothing follows, so the connection itself succeeds and only
    // the silence afterwards can end the call. The time-out of 1 below keeps that wait short.
    service.enqueue(FakeAnswer::json(200, "{}").delivered(FakeAnswer::Delivery::stallAfterHead));
    auto error = failureOf(executor, OrvoAPIClientTesting::perform(
                                         client, {.method = "GET", .path = "v1/me", .timeout = 1}));
    EXPECT_EQ(error.errorCase(), Case::timedOut);
    // The head carried a 200, but the exchange never completed, so the line ends in "transport
    // failure" where a finished exchange shows its status, time and request id.
    EXPECT_THAT(log.lines(), ElementsAre("GET /v1/me transport failure"));
}

TEST_F(Transport, ARefusedPortIsOffline) {
    // The base URL is given at construction, so the test needs its own client. It relies on
    // nothing listening on port 1 of the loopback address.
    OrvoAPIClient refused("http://127.0.0.1:1/api", tokens, executor);
    const auto error = failureOf(
        executor, OrvoAPIClientTesting::perform(refused, {.method = "GET", .path = "v1/me"}));
    EXPECT_EQ(error.errorCase(), Case::offline);
}

TEST_F(Transport, ASelfSignedCertificateIsUntrusted) {
    FakeOrvoService secure(FakeOrvoService::Options{"", true});
    // A backward search from position 0 can match only at the start, which makes this a prefix
    // test. It stops the test early if the fake is not serving https, since the certificate checks
    // below would then mean nothing.
    ASSERT_EQ(secure.baseURL().rfind("https://127.0.0.1:", 0), 0u);
    OrvoAPIClient pinned(secure.baseURL(), tokens, executor);
    const auto error = failureOf(
        executor, OrvoAPIClientTesting::perform(pinned, {.method = "GET", .path = "v1/me"}));
    EXPECT_EQ(error.errorCase(), Case::transport);
    EXPECT_EQ(error.number(), -1202);
    // The handshake failed, so the service saw no request.
    EXPECT_EQ(secure.requestCount(), 0u);
}

// A proxy that turns the tunnel down is neither offline nor a broken
// connection: the sentence names the proxy and its status.
TEST_F(Transport, AProxysRefusalIsToldAsTheProxys) {
    // libcurl takes proxy settings from the environment. An inherited exemption list that covers
    // the host would bypass the proxy, so both spellings are cleared for the length of the test.
    platform::testing::ScopedVariable noProxy("no_proxy", std::nullopt);
    platform::testing::ScopedVariable noProxyUpper("NO_PROXY", std::nullopt);
    platform::testing::ScopedVariable upper("HTTPS_PROXY", std::nullopt);
    for (const auto& c : platform::http::testing::proxyRefusals) {
        SCOPED_TRACE(c.status);
        platform::http::testing::ConnectProxy proxy(1, c.status);
        // Declared after the proxy and therefore destroyed before it, so the variable stops naming
        // this round's proxy before that proxy goes away.
        platform::testing::ScopedVariable https("https_proxy", proxy.url());
        OrvoAPIClient behind("https://edge.orvo.test/api", tokens, executor);
        const auto error = failureOf(
            executor, OrvoAPIClientTesting::perform(behind, {.method = "GET", .path = "v1/me"}));
        EXPECT_EQ(error, OrvoAPIError::proxyRefused(c.status));
        EXPECT_EQ(error.userDescription(), c.text);
        EXPECT_FALSE(error.isTransient());
        // The base URL names no port, so the tunnel is requested for 443, the https default. The
        // refusal comes before a tunnel exists, so the GET itself does not appear among the lines.
        EXPECT_EQ(proxy.requestLines(),
                  std::vector<std::string>{"CONNECT edge.orvo.test:443 HTTP/1.1"});
    }
}

TEST_F(Transport, CancellingMidExchangeEndsInCancelledAndDropsTheConnection) {
    // The answer keeps trickling until the client drops it, so it cannot complete and hide the
    // cancellation.
    service.enqueue(
        FakeAnswer::json(200, "{}").delivered(FakeAnswer::Delivery::trickleUntilDropped));
    std::stop_source stop;
    auto task = OrvoAPIClientTesting::perform(
        client, {.method = "GET", .path = "v1/me", .timeout = 20}, stop.get_token());
    // Stopping before the request has arrived would exercise the early path at the end of this
    // test instead. The wait also shows that the call makes progress before anything awaits the
    // task.
    ASSERT_TRUE(platform::testing::eventually([&] { return service.requestCount() == 1; }));
    stop.request_stop();
    const auto error = failureOf(executor, std::move(task));
    EXPECT_EQ(error.errorCase(), Case::cancelled);
    // The peer notices the closed connection in its own time, so the count is polled and not read
    // once.
    EXPECT_TRUE(platform::testing::eventually([&] { return service.droppedConnections() == 1; }));

    // A token that fired before the call sends nothing.
    const auto early = failureOf(
        executor, OrvoAPIClientTesting::perform(
                      client, {.method = "GET", .path = "v1/me", .timeout = 20}, stop.get_token()));
    EXPECT_EQ(early.errorCase(), Case::cancelled);
    // A stop source cannot be reset, so the second call began with a token that was already
    // stopped. The count staying at the first call's 1 proves that nothing more was sent.
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(Transport, BodiesAboveTheCapAreRefused) {
    // The cap is inclusive: a body of exactly this many bytes passes whole, and one byte more
    // fails the call instead of being cut to fit.
    const std::size_t cap = PlatformHTTPTransport::maxBodyBytes;
    service.answer("GET", "v1/exact", FakeAnswer::json(200, std::string(cap, 'x')));
    service.answer("GET", "v1/over", FakeAnswer::json(200, std::string(cap + 1, 'x')));
    EXPECT_EQ(run(OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/exact"}))
                  .body.size(),
              cap);
    const auto error = failureOf(
        executor, OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/over"}));
    EXPECT_EQ(error.errorCase(), Case::transport);
    EXPECT_EQ(error.number(), -1103);
}

TEST_F(Transport, ABodyWithoutALengthIsCappedAsItArrives) {
    // A small cap, and an answer whose length is not announced.
    auto transport = std::make_shared<PlatformHTTPTransport>(executor, 64);
    // With 65 bytes against a cap of 64, the refusal has to come from counting what arrives,
    // because a chunked answer gives no total in its head. The number matches the one for an
    // announced length, so callers need not tell the two apart.
    service.route("GET", "v1/chunked", [](const Testing::FakeRequest&) {
        return FakeAnswer::json(200, std::string(65, 'y')).delivered(FakeAnswer::Delivery::chunked);
    });
    OrvoAPIClient capped(service.baseURL(), tokens, executor, transport);
    const auto error = failureOf(
        executor, OrvoAPIClientTesting::perform(capped, {.method = "GET", .path = "v1/chunked"}));
    EXPECT_EQ(error.errorCase(), Case::transport);
    EXPECT_EQ(error.number(), -1103);
}

TEST_F(Transport, PeersThatDoNotSpeakHTTP) {
    struct Row {
        // This only points at the text. The two strings built below must therefore outlive the
        // table and stay unchanged once their c_str() has been taken.
        const char* reply;
        Case expected;
        std::optional<std::int64_t> number;
    };
    // Two ways for a head to be too large: here 400 fields of about 1000 bytes each, over 400,000
    // bytes in sum, and below a single field of 200,000 bytes.
    std::string manyLines = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 400; ++i)
        manyLines += "X-Line-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    manyLines += "\r\n";
    const std::string oneLine =
        "HTTP/1.1 200 OK\r\nX-Big: " + std::string(200'000, 'h') + "\r\n\r\n";
    // The split is between a peer that went away and one that answered badly. Three bytes of a
    // promised ten count as a lost connection and give offline with no number, while text that is
    // no HTTP head gives -1011.
    const Row rows[] = {
        {"", Case::offline, std::nullopt},
        {"hello there\r\n\r\n", Case::transport, -1011},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", Case::offline, std::nullopt},
        // A head too large to take is a bad answer, not a lost connection.
        {manyLines.c_str(), Case::transport, -1011},
        {oneLine.c_str(), Case::transport, -1011},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.reply).substr(0, 40));
        Testing::RawLoopbackPeer peer(row.reply);
        OrvoAPIClient odd(peer.baseURL(), tokens, executor);
        const auto error = failureOf(
            executor, OrvoAPIClientTesting::perform(odd, {.method = "GET", .path = "v1/me"}));
        EXPECT_EQ(error.errorCase(), row.expected);
        EXPECT_EQ(error.number(), row.number);
        // One connection per row shows that a failed exchange is not quietly tried again, not even
        // when the failure is offline.
        EXPECT_EQ(peer.connections(), 1u);
    }
}

TEST_F(Transport, NamedHostsCanBeRoutedToTheFake) {
    // The test keeps its own shared pointer to the transport so that it can read the recorded URLs
    // after the call.
    auto routing = std::make_shared<Testing::LoopbackRoutingTransport>(
        std::make_shared<PlatformHTTPTransport>(executor),
        std::map<std::string, std::string>{{"api.orvo.example", service.baseURL()}});
    service.answer("GET", "v1/usage", FakeAnswer::json(200, R"({"u":1})"));
    OrvoAPIClient named("https://api.orvo.example", tokens, executor, routing);
    EXPECT_EQ(
        run(OrvoAPIClientTesting::perform(named, {.method = "GET", .path = "v1/usage?a=b"})).body,
        R"({"u":1})");
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].route, "v1/usage");
    EXPECT_EQ(seen[0].query, "a=b");
    // The recorded URL is the one the client asked for, with its https scheme and original host,
    // although the request was served by the loopback fake.
    EXPECT_THAT(routing->requestedURLs(), ElementsAre("https://api.orvo.example/v1/usage?a=b"));
}

TEST(TransportClassification, SortsPlatformFailuresIntoTheFailureKinds) {
    using Kind = HttpError::Kind;
    // The kind alone does not settle the result, so each row also carries a curl code. For
    // example, transferFailed becomes offline with CURLE_RECV_ERROR, -1011 with
    // CURLE_WEIRD_SERVER_REPLY and -1 with CURLE_OUT_OF_MEMORY.
    struct Row {
        Kind kind;
        int curlCode;
        TransportFailure expected;
    };
    const Row rows[] = {
        {Kind::timedOut, CURLE_OPERATION_TIMEDOUT, TransportFailure::timedOut()},
        {Kind::untrustedCertificate, CURLE_PEER_FAILED_VERIFICATION,
         TransportFailure::untrustedCertificate()},
        {Kind::connectionFailed, CURLE_COULDNT_CONNECT, TransportFailure::offline()},
        {Kind::connectionFailed, CURLE_COULDNT_RESOLVE_HOST, TransportFailure::offline()},
        {Kind::connectionFailed, CURLE_SSL_CONNECT_ERROR, TransportFailure::offline()},
        {Kind::transferFailed, CURLE_RECV_ERROR, TransportFailure::offline()},
        {Kind::transferFailed, CURLE_PARTIAL_FILE, TransportFailure::offline()},
        {Kind::transferFailed, CURLE_GOT_NOTHING, TransportFailure::offline()},
        {Kind::transferFailed, CURLE_WEIRD_SERVER_REPLY, TransportFailure::other(-1011)},
        {Kind::transferFailed, 0, TransportFailure::other(-1011)},
        {Kind::transferFailed, CURLE_OUT_OF_MEMORY, TransportFailure::other(-1)},
        {Kind::insecureUrl, CURLE_UNSUPPORTED_PROTOCOL, TransportFailure::other(-1011)},
        {Kind::insecureUrl, 0, TransportFailure::other(-1022)},
        {Kind::invalidUrl, 0, TransportFailure::other(-1000)},
        {Kind::invalidRequest, 0, TransportFailure::other(-1)},
        {Kind::tooManyRedirects, 0, TransportFailure::other(-1)},
    };
    // The same curl code means offline for a plain transferFailed in the table above. The proxy's
    // refusal has to win over it, and its status 407 has to survive.
    EXPECT_EQ(classify(HttpError::proxyRefused("h", 407, CURLE_RECV_ERROR)),
              TransportFailure::proxyRefused(407));
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.kind)) + " " + std::to_string(row.curlCode));
        EXPECT_EQ(classify(HttpError(row.kind, "h", row.curlCode)), row.expected);
    }
}

}  // namespace
}  // namespace OrvoBackend::API
