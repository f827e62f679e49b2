/*
 * Takes usage events in, checks and queues them, and applies consent, identity resets and
 * teardown. track() runs on the caller's thread and stamps the event with instant, session and
 * generation; enqueue() then runs on the ingest worker and compares that generation again under
 * mutex_. Withdrawing consent or resetting the identity raises the generation, so work already
 * under way for the old state is dropped. Stop requests and joins are made after mutex_ is
 * released.
 */
#include "OrvoAnalytics/AnalyticsClient.h"

#include "OrvoAnalytics/AnalyticsCatalog.h"
#include "OrvoAnalytics/AnalyticsClock.h"

#include "Crypto/Crypto.h"

#include <chrono>
#include <cstring>

namespace OrvoAnalytics {

using platform::pub;

AnalyticsClient::Configuration::Configuration(std::string_view edgeURL) : endpoint(edgeURL) {
    // Exactly one slash is added when missing, so "base" and "base/" both end as
    // "base/v1/analytics/events".
    if (endpoint.empty() || endpoint.back() != '/') endpoint += '/';
    endpoint += "v1/analytics/events";
}

double AnalyticsClient::systemNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

double AnalyticsClient::defaultJitter() {
    const auto bytes = platform::crypto::randomBytes(8);
    std::uint64_t bits = 0;
    // Copies eight bytes, so the count asked of randomBytes must not fall below the size of bits.
    std::memcpy(&bits, bytes.data(), sizeof bits);
    // 53 random bits over [0, 1], both ends reachable.
    const double unit = static_cast<double>(bits >> 11) / static_cast<double>((1ULL << 53) - 1);
    // A unit of 0 gives 0.8, 0.5 gives 1.0 and 1 gives 1.2.
    return 0.8 + 0.4 * unit;
}

// Members initialise in the order the class declares them, so enabled_ reads the preferences_
// member already moved in, not the moved-from parameter. That order must survive any reshuffling
// of the fields.
AnalyticsClient::AnalyticsClient(Configuration configuration, AnalyticsPreferences preferences,
                                 std::shared_ptr<AnalyticsQueue> queue, AnalyticsContext context,
                                 AccessTokenProvider accessToken, std::function<double()> now,
                                 std::function<double()> jitter,
                                 std::shared_ptr<platform::Clock> clock)
    : configuration_(std::move(configuration)),
      preferences_(std::move(preferences)),
      queue_(std::move(queue)),
      context_(std::move(context)),
      accessToken_(std::move(accessToken)),
      now_(std::move(now)),
      jitter_(std::move(jitter)),
      clock_(std::move(clock)),
      enabled_(preferences_.shareDiagnostics()),
      sessionIDValue_(makeUUID()) {
    if (!enabled_) {
        queue_->removeAll();
        preferences_.setInstallID(std::nullopt);
    }
}

// The order matters: closing_ is set first, then the upload is cancelled and the timer stopped,
// then the ingest jobs finish, and last the upload threads are joined.
AnalyticsClient::~AnalyticsClient() {
    std::optional<std::stop_source> upload;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        if (flushTask_) upload = flushTask_->stop;
    }
    // Stop callbacks run inside request_stop() on this thread, so it is called without the lock in
    // case one needs mutex_.
    if (upload) upload->request_stop();
    stop();
    // Events still on the worker are queued; their threshold flushes are
    // refused now that the client is closing.
    ingest_.shutdown();
    // The list is swapped out and joined unlocked: a thread that needs mutex_ to finish would
    // never end if it were joined under it.
    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker.thread.join();
}

// Ingest

void AnalyticsClient::track(const AnalyticsEvent& event) {
    // Read here rather than on the worker, so a backlog doesn't shift the event's time.
    const double occurredAt = now_();
    std::string session;
    std::int64_t generation;
    {
        // Session and generation are read in one section, so they belong to the same identity.
        std::lock_guard lock(mutex_);
        if (!enabled_) return;
        session = sessionIDValue_;
        generation = generation_;
    }
    // The event is captured by copy because the caller's reference may be gone when the job runs.
    ingest_.async([this, event, occurredAt, session = std::move(session), generation] {
        enqueue(event, occurredAt, session, generation);
    });
}

void AnalyticsClient::enqueue(const AnalyticsEvent& event, double occurredAt,
                              const std::string& session, std::int64_t generation) {
    const std::string name(event.name());
    // Only the events the service knows are kept.
    if (!WireEvent::serverName(name)) return;
    Properties properties = event.properties();
    // One problem is enough to drop the whole event; the log line lists them all.
    const auto problems = AnalyticsCatalog::validate(name, properties);
    if (!problems.empty()) {
        std::string joined;
        for (const auto& problem : problems) joined += (joined.empty() ? "" : ", ") + problem;
        AnalyticsLog::log().fault("analytics event {} not in the catalog: {}", pub(name),
                                  pub(joined));
        return;
    }

    QueuedEvent queued;
    queued.eventID = makeUUID();
    queued.name = name;
    queued.occurredAt = AnalyticsClock::format(occurredAt);
    queued.sessionID = session;
    queued.app = {context_.appVersion, context_.appBuild, context_.channel};
    queued.os = {std::string(platformName), context_.osVersion, context_.arch};
    queued.deviceClass = context_.deviceClass;
    queued.locale = context_.locale;
    queued.properties = std::move(properties);

    std::size_t count;
    {
        // One section decides, takes the install id and appends: consent
        // withdrawn or the identity reset since `track` must leave neither a
        // queued event nor a freshly made install id behind.
        std::lock_guard lock(mutex_);
        if (!enabled_ || generation_ != generation) return;
        queued.installID = preferences_.ensureInstallID();
        count = queue_->append(queued);
    }
    // Runs after the lock is released. With the default threshold the fiftieth waiting event asks
    // for a flush.
    if (count >= configuration_.flushThreshold) flushFuture();
}

void AnalyticsClient::waitForPendingEvents() {
    ingest_.sync();
}

// Consent and identity

bool AnalyticsClient::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void AnalyticsClient::setEnabled(bool enabled) {
    preferences_.setShareDiagnostics(enabled);
    std::optional<std::stop_source> cancel;
    {
        std::lock_guard lock(mutex_);
        const bool wasEnabled = enabled_;
        enabled_ = enabled;
        if (!enabled) {
            // Guards against a quick off and on: an event tracked at generation 3 finds enabled_
            // true again but generation 4, and is dropped.
            ++generation_;
            queue_->removeAll();
            preferences_.setInstallID(std::nullopt);
            // Only a real change from on to off cancels the upload and clears the back-off; a
            // repeated withdrawal just empties the queue again.
            if (wasEnabled) cancel = resetLocked();
        }
    }
    if (cancel) cancel->request_stop();
}

void AnalyticsClient::resetIdentity() {
    std::optional<std::stop_source> cancel;
    {
        std::lock_guard lock(mutex_);
        sessionIDValue_ = makeUUID();
        ++generation_;
        queue_->removeAll();
        // Only removed here; enqueue() makes the new id when it next keeps an event.
        preferences_.setInstallID(std::nullopt);
        cancel = resetLocked();
    }
    if (cancel) cancel->request_stop();
}

// The caller must hold mutex_ and call request_stop() on the result after releasing it. The
// returned stop source shares its state with the task's, so it still works once flushTask_ is
// cleared. Wait, failure count and token refusal are cleared too, so the next flush inherits none
// of them.
std::optional<std::stop_source> AnalyticsClient::resetLocked() {
    std::optional<std::stop_source> task;
    if (flushTask_) task = flushTask_->stop;
    flushTask_.reset();
    notBefore_.reset();
    failures_ = 0;
    tokenRefused_ = false;
    return task;
}

std::string AnalyticsClient::sessionID() const {
    std::lock_guard lock(mutex_);
    return sessionIDValue_;
}

std::optional<std::string> AnalyticsClient::installID() const {
    return preferences_.installID();
}

std::optional<AnalyticsClient::IngestSummary> AnalyticsClient::lastIngest() const {
    std::lock_guard lock(mutex_);
    return lastIngestValue_;
}

}  // namespace OrvoAnalytics
