// The upload half of the analytics client: the periodic flush, the one
// upload in flight, batches within the size limit, and what each answer
// does to the queue and to the next attempt.

#include "OrvoAnalytics/AnalyticsClient.h"

#include "Error/Error.h"
#include "Http/HttpError.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace OrvoAnalytics {

using platform::pub;

namespace {

// Bounds a whole exchange, beside the per-request idle time-out.
constexpr double resourceTimeout = 60;

// Wraps a result that is already known, so that flushFuture() can hand out the same kind of future
// whether or not an upload was started; get() on it returns at once.
std::shared_future<AnalyticsClient::FlushResult> readyResult(AnalyticsClient::FlushResult result) {
    std::promise<AnalyticsClient::FlushResult> promise;
    promise.set_value(result);
    return promise.get_future().share();
}

}  // namespace

// Timer

void AnalyticsClient::start() {
    std::lock_guard lock(mutex_);
    // A second start is a no-op while a timer exists, and none is created once the client is
    // closing. After stop() has emptied timer_, start() works again.
    if (timer_ || closing_) return;
    timer_.emplace([this](std::stop_token stop) {
        for (;;) {
            try {
                // The sleep comes before the flush, so the first periodic flush runs one full
                // interval after start. A cancelled sleep is swallowed because the stop check
                // below decides whether the loop ends.
                clock_->sleepFor(configuration_.flushInterval, stop);
            } catch (const platform::CancellationError&) {
            }
            if (stop.stop_requested()) return;
            flush();
            if (stop.stop_requested()) return;
        }
    });
}

void AnalyticsClient::stop() {
    std::optional<std::jthread> timer;
    {
        std::lock_guard lock(mutex_);
        // The thread is moved out under the lock but joined after it is released: the timer thread
        // takes mutex_ inside flush(), so joining with the lock held could deadlock. The join also
        // waits for a flush the timer has already begun.
        timer.swap(timer_);
    }
    // Destroying the thread requests its stop and joins it.
}

// Flush

std::shared_future<AnalyticsClient::FlushResult> AnalyticsClient::flushFuture() {
    std::lock_guard lock(mutex_);
    // Callers that arrive while a flush is running share its result, which keeps uploads to one at
    // a time.
    if (flushTask_) return flushTask_->result;
    if (closing_) return readyResult({0, Stop::cancelled()});
    const std::uint64_t id = ++nextFlushID_;
    std::stop_source stop;
    // The promise is held by a shared_ptr because std::function needs a copyable callable and
    // std::promise can only be moved.
    auto promise = std::make_shared<std::promise<FlushResult>>();
    flushTask_ = FlushTask{id, stop, promise->get_future().share()};
    spawnLocked([this, id, token = stop.get_token(), promise] {
        promise->set_value(performFlush(id, token));
    });
    // flushTask_ is still set here however fast the worker is, since performFlush() needs mutex_
    // to clear it and this call holds the lock until it returns.
    return flushTask_->result;
}

// Called with mutex_ held. Joining under the lock is brief, because a worker sets done as its last
// step and no longer needs the mutex. A finished thread stays in workers_ until a later call reaps
// it.
void AnalyticsClient::spawnLocked(std::function<void()> work) {
    // Reap the threads that have finished.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done] {
        work();
        done->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(done)});
}

AnalyticsClient::FlushResult AnalyticsClient::flush() {
    return flushFuture().get();
}

AnalyticsClient::FlushResult AnalyticsClient::performFlush(std::uint64_t id, std::stop_token stop) {
    // Every event tracked before the flush reaches the queue first.
    ingest_.sync();
    const FlushResult result = sendBatches(stop);
    // The task is cleared before the worker fulfils the promise, so a caller woken by this result
    // can start a new flush instead of getting the old one again.
    std::lock_guard lock(mutex_);
    // A reset may have put another task in its place.
    if (flushTask_ && flushTask_->id == id) flushTask_.reset();
    return result;
}

void AnalyticsClient::flushBeforeQuit(double timeout) {
    // Gives the flush up to the timeout to finish. The waiter thread turns its completion into a
    // stop request that cuts the sleep short: with a timeout of 3 s and a flush that takes 0.5 s,
    // the wait ends after about 0.5 s.
    const auto result = flushFuture();
    std::stop_source finished;
    std::thread waiter([&result, &finished] {
        result.wait();
        finished.request_stop();
    });
    try {
        clock_->sleepFor(timeout, finished.get_token());
    } catch (const platform::CancellationError&) {
    }
    std::optional<std::stop_source> upload;
    {
        std::lock_guard lock(mutex_);
        if (flushTask_) upload = flushTask_->stop;
    }
    // The request in flight is abandoned; its events stay queued.
    if (upload) upload->request_stop();
    // The waiter refers to locals of this method, so it must be joined before they go. Its end
    // also means the flush is over, so the wait for writes that follows covers the removals that
    // flush made.
    waiter.join();
    queue_->waitForWrites();
}

// Batches

AnalyticsClient::FlushResult AnalyticsClient::sendBatches(std::stop_token stop) {
    // Each pass handles one batch from the head of the queue; the loop goes on until the queue is
    // empty or a condition or answer ends the flush. The shared state is copied at the start of a
    // pass so that mutex_ is not held during token lookup and upload.
    int batches = 0;
    for (;;) {
        if (stop.stop_requested()) return {batches, Stop::cancelled()};
        bool enabled;
        std::optional<double> notBefore;
        bool refreshToken;
        {
            std::lock_guard lock(mutex_);
            enabled = enabled_;
            notBefore = notBefore_;
            refreshToken = tokenRefused_;
        }
        if (!enabled) return {batches, Stop::disabled()};
        // Read once per pass, before the upload, so the delays computed below count from this
        // moment and not from the arrival of the answer.
        const double t = now_();
        if (notBefore && t < *notBefore) return {batches, Stop::waiting(*notBefore)};

        queue_->removeEvents(t - configuration_.maxEventAge);
        const auto peeked = queue_->peek(configuration_.maxBatchEvents);
        if (peeked.empty()) return {batches, Stop::empty()};

        // A request never mixes events of two install ids.
        std::vector<QueuedEvent> batch;
        for (const auto& event : peeked) {
            // Stopping at the first other id, rather than skipping it, keeps the queue order: ids
            // A A B A go out as three requests of two, one and one events.
            if (event.installID != peeked.front().installID) break;
            batch.push_back(event);
        }

        const auto body = makeBody(batch);
        // No body means that even the first event alone does not fit or cannot be encoded. Only
        // that event is dropped, since otherwise it would block the head of the queue on every
        // pass.
        if (!body) {
            AnalyticsLog::log().error("analytics event too large to send; dropped");
            queue_->remove({batch.front().eventID});
            continue;
        }
        std::unordered_set<std::string> ids;
        // The body may cover just the front part of the batch. Events beyond body->events are left
        // out of ids and stay queued for the next pass.
        for (std::size_t i = 0; i < body->events; ++i) ids.insert(batch[i].eventID);
        if (body->wireEvents == 0) {
            // Nothing here can go on the wire (no valid build, or no server
            // name). Posting an empty batch would count them as delivered;
            // they are dropped as unsendable instead.
            AnalyticsLog::log().error("analytics events not sendable; {} events dropped",
                                      pub(body->events));
            queue_->remove(ids);
            continue;
        }

        std::optional<std::string> token;
        try {
            token = accessToken_(refreshToken, stop);
        } catch (const std::exception&) {
            token.reset();
        }
        if (stop.stop_requested()) return {batches, Stop::cancelled()};
        // A missing token ends the flush without a backoff, so the next flush may try again
        // immediately.
        if (!token || token->empty()) return {batches, Stop::notSignedIn()};

        const Outcome outcome = post(body->bytes, *token, stop);
        {
            std::lock_guard lock(mutex_);
            // A flush cancelled or disabled during the upload ignores the answer. Even after a 2xx
            // the events are not removed here, and no backoff is recorded.
            if (stop.stop_requested() || !enabled_) return {batches, Stop::cancelled()};
        }

        if (outcome.kind == Outcome::Kind::network) {
            std::lock_guard lock(mutex_);
            const double until = backoffLocked(t);
            AnalyticsLog::log().info("analytics send failed (network); backing off");
            return {batches, Stop::backoff(until)};
        }
        const long status = outcome.status;
        if (status >= 200 && status <= 299) {
            queue_->remove(ids);
            const auto ingest = summary(outcome.body);
            {
                std::lock_guard lock(mutex_);
                failures_ = 0;
                notBefore_.reset();
                tokenRefused_ = false;
                lastIngestValue_ = ingest;
            }
            log(ingest, body->wireEvents);
            ++batches;
            continue;
        }
        // The same events would be refused again, so they are dropped to let the queue move on.
        // The batch is counted, but the failure count is not reset.
        if (status == 400 || status == 413) {
            queue_->remove(ids);
            AnalyticsLog::log().error("analytics batch refused (HTTP {}); {} events dropped",
                                      pub(status), pub(body->events));
            ++batches;
            continue;
        }
        if (status == 429) {
            const double requested = outcome.retryAfter.value_or(configuration_.defaultRetryAfter);
            // At least one second and at most backoffMax: with a maximum of 600, a requested 0
            // becomes 1 and 900 becomes 600. The failure count is not touched.
            const double delay = std::min(std::max(requested, 1.0), configuration_.backoffMax);
            {
                std::lock_guard lock(mutex_);
                notBefore_ = t + delay;
            }
            AnalyticsLog::log().info("analytics rate limited; next try in {} s",
                                     pub(static_cast<long long>(delay)));
            return {batches, Stop::rateLimited(t + delay)};
        }
        // With refreshToken already true, a second refusal falls through to the backoff, so this
        // cannot loop. tokenRefused_ stays set until a 2xx, and later flushes therefore ask for a
        // new token too.
        if ((status == 401 || status == 403) && !refreshToken) {
            // A stale token: try once more at once with a new one rather
            // than backing off for up to an hour.
            {
                std::lock_guard lock(mutex_);
                tokenRefused_ = true;
            }
            AnalyticsLog::log().info("analytics token refused (HTTP {}); retrying with a new one",
                                     pub(status));
            continue;
        }
        std::lock_guard lock(mutex_);
        const double until = backoffLocked(t);
        AnalyticsLog::log().info("analytics send failed (HTTP {}); backing off", pub(status));
        return {batches, Stop::backoff(until)};
    }
}

double AnalyticsClient::backoffLocked(double t) {
    ++failures_;
    // The delay doubles with each failure up to the maximum: base 30 and maximum 3600 give 30, 60,
    // 120 and so on, and the eighth, 3840, becomes 3600. Capping k bounds the factor at 65536.
    // Jitter multiplies the capped value. Call with mutex_ held.
    const int k = std::min(failures_, 17);
    const double delay =
        std::min(configuration_.backoffBase * std::ldexp(1.0, k - 1), configuration_.backoffMax) *
        jitter_();
    notBefore_ = t + delay;
    return t + delay;
}

std::optional<AnalyticsClient::Body> AnalyticsClient::makeBody(
    const std::vector<QueuedEvent>& batch) const {
    // Halves the count until the encoded body fits, so 100 events are tried as 100, 50, 25, 12, 6,
    // 3 and 1. The result fits but need not be the largest that would. Events without a wire form
    // are skipped yet still counted in n, so the caller removes them along with the rest.
    std::size_t n = std::min(configuration_.maxBatchEvents, batch.size());
    while (n >= 1) {
        WireBatch wire;
        for (std::size_t i = 0; i < n; ++i) {
            if (auto event = WireEvent::from(batch[i])) wire.events.push_back(std::move(*event));
        }
        try {
            std::string bytes = nlohmann::ordered_json(wire).dump();
            if (bytes.size() <= configuration_.maxBodyBytes) {
                return Body{std::move(bytes), n, wire.events.size()};
            }
        } catch (const std::exception&) {
            // Halved like an oversize body.
        }
        if (n <= 1) return std::nullopt;
        n /= 2;
    }
    return std::nullopt;
}

AnalyticsClient::Outcome AnalyticsClient::post(const std::string& body, const std::string& token,
                                               std::stop_token stop) const {
    platform::http::Request request;
    request.method = "POST";
    request.url = configuration_.endpoint;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body;
    request.bearerToken = token;
    // The token never follows a redirect; a 3xx counts as a failed send.
    request.redirects = platform::http::RedirectPolicy::none;
    request.connectTimeout = configuration_.requestTimeout;
    request.idleTimeout = configuration_.requestTimeout;
    request.totalTimeout = resourceTimeout;
    try {
        const auto response = http_.send(request, stop);
        return Outcome{Outcome::Kind::status, response.status,
                       retryAfter(response.headers.value("Retry-After"), now_()), response.body};
    } catch (const std::exception&) {
        // Transport failures and cancellation alike; a cancelled flush does
        // not look at the outcome.
        return Outcome{};
    }
}

}  // namespace OrvoAnalytics
