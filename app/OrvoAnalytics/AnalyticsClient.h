#pragma once
// The one object through which the app reports usage. It takes typed events
// from any thread, keeps the few the service accepts in the persisted queue
// under the user's consent, and uploads them in batches with back-off: every
// minute, when 50 are waiting, and for a bounded time before the app quits.

#include "OrvoAnalytics/AnalyticsContext.h"
#include "OrvoAnalytics/AnalyticsPreferences.h"
#include "OrvoAnalytics/AnalyticsQueue.h"
#include "OrvoAnalytics/AnalyticsSink.h"
#include "OrvoAnalytics/SerialQueue.h"

#include "Clock/Clock.h"
#include "Http/Client.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace OrvoAnalytics {

class AnalyticsClient final : public AnalyticsSink {
  public:
    struct Configuration {
        std::string endpoint;
        double flushInterval = 60;
        std::size_t flushThreshold = 50;
        std::size_t maxBatchEvents = 50;
        std::size_t maxBodyBytes = 262144;
        double maxEventAge = 604800;
        double backoffBase = 30;
        double backoffMax = 3600;
        double defaultRetryAfter = 60;
        // No byte may take longer to move; the whole exchange is further
        // bounded by 60 s.
        double requestTimeout = 20;

        // The edge URL with the path "v1/analytics/events" appended.
        explicit Configuration(std::string_view edgeURL);
    };

    // Why a flush ended.
    struct Stop {
        enum class Kind { waiting, rateLimited, backoff, empty, disabled, notSignedIn, cancelled };
        Kind kind = Kind::empty;
        // For waiting, rateLimited and backoff: no upload before this instant.
        std::optional<double> until;

        static Stop waiting(double until) { return {Kind::waiting, until}; }
        static Stop rateLimited(double until) { return {Kind::rateLimited, until}; }
        static Stop backoff(double until) { return {Kind::backoff, until}; }
        static Stop empty() { return {Kind::empty, {}}; }
        static Stop disabled() { return {Kind::disabled, {}}; }
        static Stop notSignedIn() { return {Kind::notSignedIn, {}}; }
        static Stop cancelled() { return {Kind::cancelled, {}}; }
        bool operator==(const Stop&) const = default;
    };

    struct FlushResult {
        // Requests whose events left the queue (answered 2xx, 400 or 413).
        int batches = 0;
        Stop stop;
        bool operator==(const FlushResult&) const = default;
    };

    // What one request yielded.
    struct Outcome {
        enum class Kind { status, network };
        Kind kind = Kind::network;
        long status = 0;
        std::optional<double> retryAfter;
        std::string body;
    };

    // What an accepted batch reported; each rejection reason is a known one
    // or "other".
    struct IngestSummary {
        std::int64_t accepted = 0;
        std::int64_t duplicates = 0;
        std::vector<std::string> rejected;
        bool operator==(const IngestSummary&) const = default;
    };

    // Gives the bearer token, or nothing when not signed in. `refresh` asks
    // for a new token because the last one was refused.
    using AccessTokenProvider =
        std::function<std::optional<std::string>(bool refresh, std::stop_token stop)>;

    // Wall-clock seconds since 1970.
    static double systemNow();
    // Uniform in [0.8, 1.2].
    static double defaultJitter();

    // Takes the consent from the preferences; without it the queue is
    // emptied and the install id removed. Starts nothing: see start().
    // `clock` drives the periodic flush and the quit time-out.
    AnalyticsClient(
        Configuration configuration, AnalyticsPreferences preferences,
        std::shared_ptr<AnalyticsQueue> queue, AnalyticsContext context,
        AccessTokenProvider accessToken, std::function<double()> now = systemNow,
        std::function<double()> jitter = defaultJitter,
        std::shared_ptr<platform::Clock> clock = std::make_shared<platform::SystemClock>());
    // Stops the timer, cancels the upload in flight and queues the events
    // still being taken in.
    ~AnalyticsClient() override;

    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    const Configuration& configuration() const { return configuration_; }
    const std::shared_ptr<AnalyticsQueue>& queue() const { return queue_; }
    const AnalyticsPreferences& preferences() const { return preferences_; }
    const AnalyticsContext& context() const { return context_; }

    // Notes the instant and returns at once; checking and queueing happen
    // on the ingest worker, in call order.
    void track(const AnalyticsEvent& event) override;
    // Returns once every event tracked before the call has been taken in.
    void waitForPendingEvents();

    bool isEnabled() const;
    // Stores the consent; withdrawing it discards everything not uploaded.
    void setEnabled(bool enabled);
    // A new session and install id; discards everything not uploaded.
    void resetIdentity();
    std::string sessionID() const;
    // The stored install id, without making one.
    std::optional<std::string> installID() const;
    std::optional<IngestSummary> lastIngest() const;

    // Starts the periodic flush (first one interval from now); once.
    void start();
    void stop();
    // Uploads now, sharing the upload in flight if there is one.
    FlushResult flush();
    // Uploads for at most `timeout` seconds, abandons the request in flight
    // (its events stay queued), then waits for the queue's file writes.
    void flushBeforeQuit(double timeout);

    // Reading an answer.
    static std::optional<double> retryAfter(std::optional<std::string_view> header, double now);
    static std::optional<IngestSummary> summary(std::string_view body);
    static void log(const std::optional<IngestSummary>& summary, std::size_t sent);

  private:
    struct FlushTask {
        std::uint64_t id;
        std::stop_source stop;
        std::shared_future<FlushResult> result;
    };
    struct Body {
        std::string bytes;
        std::size_t events;      // queued events the body covers
        std::size_t wireEvents;  // of which put on the wire
    };

    void enqueue(const AnalyticsEvent& event, double occurredAt, const std::string& session,
                 std::int64_t generation);
    std::optional<std::stop_source> resetLocked();
    std::shared_future<FlushResult> flushFuture();
    FlushResult performFlush(std::uint64_t id, std::stop_token stop);
    FlushResult sendBatches(std::stop_token stop);
    std::optional<Body> makeBody(const std::vector<QueuedEvent>& batch) const;
    Outcome post(const std::string& body, const std::string& token, std::stop_token stop) const;
    double backoffLocked(double t);
    void spawnLocked(std::function<void()> work);

    const Configuration configuration_;
    AnalyticsPreferences preferences_;
    const std::shared_ptr<AnalyticsQueue> queue_;
    const AnalyticsContext context_;
    const AccessTokenProvider accessToken_;
    const std::function<double()> now_;
    const std::function<double()> jitter_;
    const std::shared_ptr<platform::Clock> clock_;
    const platform::http::Client http_;

    mutable std::mutex mutex_;
    bool enabled_;
    std::int64_t generation_ = 0;
    std::string sessionIDValue_;
    std::optional<FlushTask> flushTask_;
    std::uint64_t nextFlushID_ = 0;
    std::optional<std::jthread> timer_;
    std::optional<double> notBefore_;
    int failures_ = 0;
    std::optional<IngestSummary> lastIngestValue_;
    // The last token was refused: ask for a new one, once, before backing off.
    bool tokenRefused_ = false;
    bool closing_ = false;
    // Upload threads, joined when finished or at destruction.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers_;

    // Last, so it stops (running its jobs) before the fields above go.
    SerialQueue ingest_{"orvoapp.analytics.ingest"};
};

}  // namespace OrvoAnalytics
