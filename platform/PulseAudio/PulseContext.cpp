#include "PulseAudio/PulseContext.h"

#include "PulseAudio/PulseLibrary.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>

namespace platform::pulse {

namespace {

// Opened by the first context (PulseLibrary.h).
const PulseLibrary& pulse() {
    return pulseLibrary();
}

std::string describe(const std::string& what, int code) {
    return code ? what + ": " + pulse().pa_strerror(code) : what;
}

// The server's facilities as its events name them; a subscription asks for
// one with the bit its event's number gives.
struct FacilityName {
    unsigned event;
    ServerEvent::Facility facility;
};
constexpr FacilityName facilityNames[] = {
    {PA_SUBSCRIPTION_EVENT_SERVER, ServerEvent::Facility::server},
    {PA_SUBSCRIPTION_EVENT_SINK, ServerEvent::Facility::sink},
    {PA_SUBSCRIPTION_EVENT_SOURCE, ServerEvent::Facility::source},
    {PA_SUBSCRIPTION_EVENT_SINK_INPUT, ServerEvent::Facility::sinkInput},
    {PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT, ServerEvent::Facility::sourceOutput},
    {PA_SUBSCRIPTION_EVENT_MODULE, ServerEvent::Facility::module},
};

ServerEvent::Facility facilityOf(unsigned event) {
    for (const FacilityName& name : facilityNames)
        if (name.event == event) return name.facility;
    return ServerEvent::Facility::other;
}

// Every facility named when `only` is empty.
unsigned subscriptionMask(const std::vector<ServerEvent::Facility>& only) {
    unsigned mask = 0;
    for (const FacilityName& name : facilityNames) {
        if (only.empty() || std::find(only.begin(), only.end(), name.facility) != only.end())
            mask |= 1u << name.event;
    }
    return mask;
}
}  // namespace

PulseError::PulseError(const std::string& what, int code)
    : Error(describe(what, code), describe(what, code)), code_(code) {}

namespace {

// The id every later connection gives (see setApplicationID).
class ApplicationID {
  public:
    static ApplicationID& shared() {
        static ApplicationID kept;
        return kept;
    }
    std::string get() {
        std::lock_guard lock(mutex_);
        return id_;
    }
    void set(std::string id) {
        std::lock_guard lock(mutex_);
        id_ = std::move(id);
    }

  private:
    std::mutex mutex_;
    std::string id_;
};

std::uint64_t monotonicNowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ull +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

std::optional<std::int32_t> processIdOf(pa_proplist* properties) {
    const char* text =
        properties ? pulse().pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (text == nullptr) return std::nullopt;
    std::int32_t pid = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, error] = std::from_chars(text, end, pid);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return pid;
}

std::string stringOf(const char* text) {
    return text ? text : "";
}

}  // namespace

struct PulseContext::State {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // What connect() was given, for connectAgain().
    std::string applicationName;
    std::string server;
    std::map<std::uint64_t, std::function<void(const ServerEvent&)>> handlers;
    std::uint64_t nextHandler = 1;
    // Told once when the connection fails or ends.
    std::function<void()> lost;
    // The events the server sends this connection: those of every handler.
    unsigned subscribed = 0;

    // Holds the loop lock for one public call.
    class Lock {
      public:
        explicit Lock(const State& state) : loop_(state.loop) {
            assert(!pulse().pa_threaded_mainloop_in_thread(loop_) &&
                   "sound server calls must not run on the event-loop thread");
            pulse().pa_threaded_mainloop_lock(loop_);
        }
        ~Lock() { pulse().pa_threaded_mainloop_unlock(loop_); }

      private:
        pa_threaded_mainloop* loop_;
    };

    bool contextAlive() const {
        const auto state = pulse().pa_context_get_state(context);
        return PA_CONTEXT_IS_GOOD(state);
    }

    // Waits (lock held) until the operation has finished or the connection died.
    void await(pa_operation* operation, const char* what) {
        if (operation == nullptr) throw PulseError(what, pulse().pa_context_errno(context));
        while (pulse().pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
               contextAlive()) {
            pulse().pa_threaded_mainloop_wait(loop);
        }
        const bool done = pulse().pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pulse().pa_operation_unref(operation);
        if (!done) throw PulseError(what, pulse().pa_context_errno(context));
    }

    static void onContextState(pa_context* context, void* userdata) {
        auto* self = static_cast<State*>(userdata);
        const auto state = pulse().pa_context_get_state(context);
        if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && self->lost)
            std::exchange(self->lost, {})();
        pulse().pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index,
                        void* userdata) {
        auto* self = static_cast<State*>(userdata);
        ServerEvent event;
        event.index = index;
        event.facility = facilityOf(type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK);
        switch (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) {
            case PA_SUBSCRIPTION_EVENT_NEW:
                event.kind = ServerEvent::Kind::added;
                break;
            case PA_SUBSCRIPTION_EVENT_REMOVE:
                event.kind = ServerEvent::Kind::removed;
                break;
            default:
                event.kind = ServerEvent::Kind::changed;
                break;
        }
        for (const auto& [id, handler] : self->handlers) handler(event);
    }

    ~State() {
        if (loop) pulse().pa_threaded_mainloop_stop(loop);
        // Going away on purpose is no loss to tell.
        lost = {};
        if (context) {
            pulse().pa_context_disconnect(context);
            pulse().pa_context_unref(context);
        }
        if (loop) pulse().pa_threaded_mainloop_free(loop);
    }
};

// What record and playback streams share: their owner and the state the
// connecting thread waits on.
struct StreamState {
    std::shared_ptr<PulseContext> owner;
    PulseContext::State* shared = nullptr;  // the owner's
    pa_stream* stream = nullptr;
    std::function<void(const std::string&)> onFailure;
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    bool ready = false;
    bool failed = false;

    // Asks the server for a new timing report, without waiting for it (loop
    // lock held): the library's clock takes it in when it comes.
    static void askTiming(pa_stream* s) {
        if (pa_operation* asked = pulse().pa_stream_update_timing_info(s, nullptr, nullptr))
            pulse().pa_operation_unref(asked);
    }

    static void onState(pa_stream* s, void* userdata) {
        auto* self = static_cast<StreamState*>(userdata);
        const auto state = pulse().pa_stream_get_state(s);
        if (state == PA_STREAM_READY) self->ready = true;
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            const bool wasReady = self->ready;
            self->failed = true;
            if (wasReady && self->onFailure) {
                self->onFailure(pulse().pa_strerror(
                    pulse().pa_context_errno(pulse().pa_stream_get_context(s))));
            }
        }
        pulse().pa_threaded_mainloop_signal(self->shared->loop, 0);
    }

    // Lock held: drops the stream after its callbacks are gone.
    void release() {
        pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
        pulse().pa_stream_set_read_callback(stream, nullptr, nullptr);
        pulse().pa_stream_set_write_callback(stream, nullptr, nullptr);
        pulse().pa_stream_unref(stream);
        stream = nullptr;
    }

    // Lock held: waits for the connection begun by the caller; on failure
    // releases the stream and throws `what`.
    void awaitReady(const std::string& what) {
        while (!ready && !failed) pulse().pa_threaded_mainloop_wait(shared->loop);
        if (failed) {
            const int code = pulse().pa_context_errno(shared->context);
            pulse().pa_stream_disconnect(stream);
            release();
            throw PulseError(what, code);
        }
    }

    // Disconnects from a thread other than the event loop's.
    void disconnect() {
        if (!stream) return;
        PulseContext::State::Lock lock(*shared);
        pulse().pa_stream_disconnect(stream);
        release();
    }
};

struct RecordStream::Impl : StreamState {
    std::function<void(const RecordBlock&)> onData;
    std::uint64_t readNs = 0;     // when the last block was read
    bool resuming = false;        // see latencyAt
    std::uint64_t resumedNs = 0;  // when reading resumed after a pause
    std::uint64_t askedNs = 0;    // when a timing report was last asked for

    // Shorter pauses in reading leave the stream's buffer, some megabytes,
    // room enough.
    static constexpr std::uint64_t pauseNs = 1'000'000'000;
    // How often a timing report is asked for while resuming. A report
    // counts only when the server made it this long after reading resumed:
    // PipeWire's server answers at once with its figures from the pause.
    static constexpr std::uint64_t askIntervalNs = 50'000'000;
    // How far the library's latency may exceed what can really be buffered:
    // above the hundredths of a second the two differ by while audio flows,
    // and small enough that a stamp held to the bound is at most a tenth of
    // a second early.
    static constexpr std::uint64_t latencySlackNs = 100'000'000;
    // A report made since the pause that still shows this much waiting is
    // asked for again.
    static constexpr std::uint64_t doubtfulLatencyNs = 1'000'000'000;

    // How long before `now` the block just read ends: what is still
    // buffered (server side and unread) lies after it. That is the
    // library's latency, except after a pause in reading long enough for
    // the server to have thrown audio away (this process stopped, or its
    // event loop held up, while the server ran on). The latency then still
    // counts the time thrown away, and every block would be stamped that
    // far in the past: pulseaudio reports the loss, but the library's
    // interpolated clock never goes back, so its figure keeps the lost time
    // for as long again; PipeWire's server counts the lost time as still
    // waiting until it has sent audio again. So after a pause the figure is
    // held to what can really be buffered by the server's last report, and
    // new reports are asked for until one made since the pause agrees with
    // the library.
    std::uint64_t latencyAt(pa_stream* s, std::uint64_t now) {
        pa_usec_t usec = 0;
        int negative = 0;
        std::uint64_t latencyNs = 0;
        if (pulse().pa_stream_get_latency(s, &usec, &negative) == 0 && !negative) {
            latencyNs = usec * 1000ull;
        }
        if (readNs != 0 && now - readNs >= pauseNs) {
            resuming = true;
            resumedNs = now;
        }
        readNs = now;
        if (!resuming) return latencyNs;
        const pa_timing_info* timing = pulse().pa_stream_get_timing_info(s);
        std::optional<std::uint64_t> boundNs;
        bool madeSince = false;
        if (timing != nullptr && !timing->read_index_corrupt && !timing->write_index_corrupt) {
            const std::uint64_t ageNs = pulse().pa_timeval_age(&timing->timestamp) * 1000ull;
            boundNs = bufferedAtMostNs(*timing, ageNs) + latencySlackNs;
            madeSince = now >= resumedNs + askIntervalNs + ageNs;
        }
        const bool doubtfulReport = !madeSince || *boundNs >= doubtfulLatencyNs;
        if (!doubtfulReport && latencyNs <= *boundNs) {
            resuming = false;
        } else if (doubtfulReport && now - askedNs >= askIntervalNs) {
            askedNs = now;
            askTiming(s);
        }
        return boundNs ? std::min(latencyNs, *boundNs) : latencyNs;
    }

    // The most that can lie between the source and the frame after the
    // block just read, by a report `ageNs` old: the source's own latency,
    // what the server held for the stream then and what the source has made
    // since, less what has been read since.
    std::uint64_t bufferedAtMostNs(const pa_timing_info& timing, std::uint64_t ageNs) const {
        const double bytesPerSecond = static_cast<double>(sizeof(float) * channels) * rate;
        const double seconds =
            static_cast<double>(timing.source_usec + timing.transport_usec) / 1e6 +
            static_cast<double>(ageNs) / 1e9 +
            static_cast<double>(timing.write_index - timing.read_index) / bytesPerSecond;
        return seconds > 0 ? static_cast<std::uint64_t>(seconds * 1e9) : 0;
    }

    static void onRead(pa_stream* s, std::size_t, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        const std::size_t frameBytes = sizeof(float) * self->channels;
        for (;;) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pulse().pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
            const std::size_t frames = bytes / frameBytes;
            const bool hole = data == nullptr;
            // A copy: the server's buffer may be misaligned for floats.
            std::vector<float> samples;
            if (!hole) {
                samples.resize(frames * self->channels);
                std::memcpy(samples.data(), data, frames * frameBytes);
            }
            pulse().pa_stream_drop(s);
            if (hole || frames == 0) continue;
            const std::uint64_t now = monotonicNowNs();
            const std::uint64_t latencyNs = self->latencyAt(s, now);
            RecordBlock block;
            block.samples = samples.data();
            block.frames = frames;
            block.endTimeNs = now > latencyNs ? now - latencyNs : 0;
            if (self->onData) self->onData(block);
        }
    }
};

RecordStream::RecordStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RecordStream::~RecordStream() {
    if (impl_) impl_->disconnect();
}

std::uint32_t RecordStream::rate() const {
    return impl_->rate;
}
std::uint8_t RecordStream::channels() const {
    return impl_->channels;
}
std::uint32_t RecordStream::index() const {
    PulseContext::State::Lock lock(*impl_->shared);
    return pulse().pa_stream_get_index(impl_->stream);
}

struct PlaybackStream::Impl : StreamState {
    // The first and the longest wait between two timing updates while the
    // server asks for audio: the clock is placed quickly at the start and
    // then kept in step at about the rate the library itself would.
    static constexpr std::uint64_t firstTimingIntervalNs = 10'000'000;
    static constexpr std::uint64_t lastTimingIntervalNs = 1'000'000'000;

    PlaybackWriter writer;
    std::uint64_t written = 0;
    // Used only when the server's buffer is not aligned for floats, so the
    // write path never allocates.
    std::vector<float> scratch;
    // The stream's clock is kept up to date from here rather than by the
    // library's own timer, which goes on waking the event loop about once a
    // second for a paused stream too. Loop lock held.
    std::uint64_t nextTimingNs = 0;
    std::uint64_t timingIntervalNs = firstTimingIntervalNs;

    void askTimingWhenDue(pa_stream* s) {
        const std::uint64_t now = monotonicNowNs();
        if (now < nextTimingNs) return;
        askTiming(s);
        nextTimingNs = now + timingIntervalNs;
        timingIntervalNs = std::min(timingIntervalNs * 2, lastTimingIntervalNs);
    }

    std::uint64_t played(pa_stream* s) const {
        pa_usec_t usec = 0;
        if (pulse().pa_stream_get_time(s, &usec) < 0) return 0;
        return usec * rate / 1'000'000ull;
    }

    static void onWrite(pa_stream* s, std::size_t requested, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        self->askTimingWhenDue(s);
        const std::size_t frameBytes = sizeof(float) * self->channels;
        while (requested >= frameBytes) {
            void* data = nullptr;
            std::size_t bytes = std::min(requested, self->scratch.size() * sizeof(float));
            if (pulse().pa_stream_begin_write(s, &data, &bytes) < 0 || data == nullptr) return;
            const std::size_t frames = bytes / frameBytes;
            if (frames == 0) {
                pulse().pa_stream_cancel_write(s);
                return;
            }
            const bool aligned = reinterpret_cast<std::uintptr_t>(data) % alignof(float) == 0;
            PlaybackRequest request;
            request.samples = aligned ? static_cast<float*>(data) : self->scratch.data();
            request.frames = frames;
            request.writtenFrames = self->written;
            request.playedFrames = self->played(s);
            if (self->writer) {
                self->writer(request);
            } else {
                std::fill_n(request.samples, frames * self->channels, 0.0f);
            }
            if (!aligned) std::memcpy(data, self->scratch.data(), frames * frameBytes);
            if (pulse().pa_stream_write(s, data, frames * frameBytes, nullptr, 0,
                                        PA_SEEK_RELATIVE) < 0)
                return;
            self->written += frames;
            requested -= std::min(requested, frames * frameBytes);
        }
    }
};

PlaybackStream::PlaybackStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PlaybackStream::~PlaybackStream() {
    if (impl_) impl_->disconnect();
}

std::uint32_t PlaybackStream::rate() const {
    return impl_->rate;
}
std::uint8_t PlaybackStream::channels() const {
    return impl_->channels;
}
std::uint32_t PlaybackStream::index() const {
    PulseContext::State::Lock lock(*impl_->shared);
    return pulse().pa_stream_get_index(impl_->stream);
}
void PlaybackStream::setWriter(PlaybackWriter writer) {
    // The old writer is destroyed outside the loop lock.
    PlaybackWriter previous;
    PulseContext::State::Lock lock(*impl_->shared);
    previous = std::exchange(impl_->writer, std::move(writer));
}
std::uint64_t PlaybackStream::playedFrames() const {
    PulseContext::State::Lock lock(*impl_->shared);
    return impl_->played(impl_->stream);
}
void PlaybackStream::setCorked(bool corked) {
    PulseContext::State& shared = *impl_->shared;
    PulseContext::State::Lock lock(shared);
    if (!impl_->stream || pulse().pa_stream_get_state(impl_->stream) != PA_STREAM_READY) return;
    const auto done = [](pa_stream*, int, void* userdata) {
        pulse().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
    };
    const char* what =
        corked ? "cannot pause the playback stream" : "cannot resume the playback stream";
    shared.await(pulse().pa_stream_cork(impl_->stream, corked ? 1 : 0, done, shared.loop), what);
    if (corked) {
        // No timing update comes while paused: what was heard is read once,
        // now that the server has stopped.
        shared.await(pulse().pa_stream_update_timing_info(impl_->stream, done, shared.loop), what);
    } else {
        impl_->nextTimingNs = 0;
        impl_->timingIntervalNs = Impl::firstTimingIntervalNs;
    }
}

EventSubscription::~EventSubscription() {
    context_->unsubscribe(id_);
}

PulseContext::PulseContext(std::unique_ptr<State> state) : state_(std::move(state)) {}

PulseContext::~PulseContext() = default;

void PulseContext::setApplicationID(const std::string& id) {
    ApplicationID::shared().set(id);
}

std::shared_ptr<PulseContext> PulseContext::connect(const std::string& applicationName,
                                                    const std::string& server) {
    auto state = std::make_unique<State>();
    state->applicationName = applicationName;
    state->server = server;
    state->loop = pulse().pa_threaded_mainloop_new();
    if (!state->loop) throw PulseError("cannot create the sound server event loop", 0);
    pa_proplist* properties = pulse().pa_proplist_new();
    pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName.c_str());
    if (const std::string id = ApplicationID::shared().get(); !id.empty()) {
        pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, id.c_str());
        pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, id.c_str());
    }
    state->context = pulse().pa_context_new_with_proplist(
        pulse().pa_threaded_mainloop_get_api(state->loop), applicationName.c_str(), properties);
    pulse().pa_proplist_free(properties);
    if (!state->context) throw PulseError("cannot create a sound server context", 0);
    pulse().pa_context_set_state_callback(state->context, &State::onContextState, state.get());
    pulse().pa_context_set_subscribe_callback(state->context, &State::onEvent, state.get());
    if (pulse().pa_threaded_mainloop_start(state->loop) < 0) {
        throw PulseError("cannot start the sound server event loop", 0);
    }
    {
        State::Lock lock(*state);
        if (pulse().pa_context_connect(state->context, server.empty() ? nullptr : server.c_str(),
                                       PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            throw PulseError("cannot connect to the sound server",
                             pulse().pa_context_errno(state->context));
        }
        for (;;) {
            const auto s = pulse().pa_context_get_state(state->context);
            if (s == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(s)) {
                throw PulseError("cannot connect to the sound server",
                                 pulse().pa_context_errno(state->context));
            }
            pulse().pa_threaded_mainloop_wait(state->loop);
        }
    }
    return std::shared_ptr<PulseContext>(new PulseContext(std::move(state)));
}

bool PulseContext::isConnected() const {
    State::Lock lock(*state_);
    return pulse().pa_context_get_state(state_->context) == PA_CONTEXT_READY;
}

std::shared_ptr<PulseContext> PulseContext::connectAgain() const {
    return connect(state_->applicationName, state_->server);
}

bool PulseContext::inLoopThread() const {
    return pulse().pa_threaded_mainloop_in_thread(state_->loop);
}

ServerInfo PulseContext::serverInfo() {
    State::Lock lock(*state_);
    struct Reply {
        State* state;
        ServerInfo info;
    } reply{state_.get(), {}};
    state_->await(pulse().pa_context_get_server_info(
                      state_->context,
                      [](pa_context*, const pa_server_info* info, void* userdata) {
                          auto* r = static_cast<Reply*>(userdata);
                          if (info) {
                              r->info.defaultSinkName = stringOf(info->default_sink_name);
                              r->info.defaultSourceName = stringOf(info->default_source_name);
                          }
                          pulse().pa_threaded_mainloop_signal(r->state->loop, 0);
                      },
                      &reply),
                  "cannot read the sound server's settings");
    return reply.info;
}

namespace {

struct SinkReply {
    pa_threaded_mainloop* loop;
    std::optional<SinkInfo> info;
};

void collectSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* r = static_cast<SinkReply*>(userdata);
    if (eol == 0 && info) {
        SinkInfo sink;
        sink.index = info->index;
        sink.name = stringOf(info->name);
        sink.monitorSourceName = stringOf(info->monitor_source_name);
        sink.rate = info->sample_spec.rate;
        sink.channels = info->sample_spec.channels;
        sink.isDevice =
            stringOf(pulse().pa_proplist_gets(info->proplist, PA_PROP_DEVICE_CLASS)) == "sound";
        r->info = sink;
    }
    if (eol != 0) pulse().pa_threaded_mainloop_signal(r->loop, 0);
}

// One sink's description; a sink that does not exist is nothing. `start`
// begins the query with collectSink filling the reply.
template <class Start>
std::optional<SinkInfo> readSink(PulseContext::State& state, Start start) {
    SinkReply reply{state.loop, std::nullopt};
    pa_operation* op = start(&reply);
    try {
        state.await(op, "cannot read the sink");
    } catch (const PulseError& error) {
        if (error.code() == PA_ERR_NOENTITY) return std::nullopt;
        throw;
    }
    return reply.info;
}

}  // namespace

std::optional<SinkInfo> PulseContext::sink(const std::string& name) {
    State::Lock lock(*state_);
    return readSink(*state_, [&](SinkReply* reply) {
        return pulse().pa_context_get_sink_info_by_name(state_->context, name.c_str(), collectSink,
                                                        reply);
    });
}

std::optional<SinkInfo> PulseContext::sinkByIndex(std::uint32_t index) {
    State::Lock lock(*state_);
    return readSink(*state_, [&](SinkReply* reply) {
        return pulse().pa_context_get_sink_info_by_index(state_->context, index, collectSink,
                                                         reply);
    });
}

namespace {

SourceInfo sourceOf(const pa_source_info* info) {
    SourceInfo source;
    source.index = info->index;
    source.name = stringOf(info->name);
    source.description = stringOf(info->description);
    source.rate = info->sample_spec.rate;
    source.channels = info->sample_spec.channels;
    if (info->monitor_of_sink != PA_INVALID_INDEX) source.monitorOfSink = info->monitor_of_sink;
    if (info->owner_module != PA_INVALID_INDEX) source.ownerModule = info->owner_module;
    return source;
}

SinkInputInfo sinkInputOf(const pa_sink_input_info* info) {
    SinkInputInfo input;
    input.index = info->index;
    input.sink = info->sink;
    input.processId = processIdOf(info->proplist);
    input.applicationName =
        stringOf(pulse().pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_NAME));
    input.applicationID =
        stringOf(pulse().pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_ID));
    input.corked = info->corked != 0;
    if (info->client != PA_INVALID_INDEX) input.client = info->client;
    return input;
}

SourceOutputInfo sourceOutputOf(const pa_source_output_info* info) {
    return {info->index, info->source, processIdOf(info->proplist)};
}

ModuleInfo moduleOf(const pa_module_info* info) {
    return {info->index, stringOf(info->name), stringOf(info->argument)};
}

// Collects one server list through its info callback.
template <class Info, class Item>
struct ListReply {
    pa_threaded_mainloop* loop;
    Item (*convert)(const Info*);
    std::vector<Item> items;

    static void collect(pa_context*, const Info* info, int eol, void* userdata) {
        auto* reply = static_cast<ListReply*>(userdata);
        if (eol == 0 && info) reply->items.push_back(reply->convert(info));
        if (eol != 0) pulse().pa_threaded_mainloop_signal(reply->loop, 0);
    }
};

template <class Info, class Item, class Start>
std::vector<Item> listOf(PulseContext::State& state, Start start, Item (*convert)(const Info*),
                         const char* what) {
    PulseContext::State::Lock lock(state);
    ListReply<Info, Item> reply{state.loop, convert, {}};
    state.await(start(state.context, &ListReply<Info, Item>::collect, &reply), what);
    return std::move(reply.items);
}

}  // namespace

std::vector<SourceInfo> PulseContext::sources() {
    return listOf(*state_, pulse().pa_context_get_source_info_list, sourceOf,
                  "cannot list the sources");
}

std::vector<SinkInputInfo> PulseContext::sinkInputs() {
    return listOf(*state_, pulse().pa_context_get_sink_input_info_list, sinkInputOf,
                  "cannot list the playback streams");
}

std::vector<SourceOutputInfo> PulseContext::sourceOutputs() {
    return listOf(*state_, pulse().pa_context_get_source_output_info_list, sourceOutputOf,
                  "cannot list the record streams");
}

std::vector<ModuleInfo> PulseContext::modules() {
    return listOf(*state_, pulse().pa_context_get_module_info_list, moduleOf,
                  "cannot list the sound server's modules");
}

std::uint32_t PulseContext::loadModule(const std::string& name, const std::string& arguments) {
    State::Lock lock(*state_);
    struct Reply {
        pa_threaded_mainloop* loop;
        std::uint32_t index = PA_INVALID_INDEX;
    } reply{state_->loop};
    state_->await(pulse().pa_context_load_module(
                      state_->context, name.c_str(), arguments.c_str(),
                      [](pa_context*, std::uint32_t index, void* userdata) {
                          auto* r = static_cast<Reply*>(userdata);
                          r->index = index;
                          pulse().pa_threaded_mainloop_signal(r->loop, 0);
                      },
                      &reply),
                  "cannot load a sound server module");
    if (reply.index == PA_INVALID_INDEX) {
        throw PulseError("the sound server could not load " + name,
                         pulse().pa_context_errno(state_->context));
    }
    return reply.index;
}

void PulseContext::unloadModule(std::uint32_t index) {
    State::Lock lock(*state_);
    state_->await(pulse().pa_context_unload_module(
                      state_->context, index,
                      [](pa_context*, int, void* userdata) {
                          pulse().pa_threaded_mainloop_signal(
                              static_cast<pa_threaded_mainloop*>(userdata), 0);
                      },
                      state_->loop),
                  "cannot unload a sound server module");
}

std::unique_ptr<EventSubscription> PulseContext::subscribe(
    std::function<void(const ServerEvent&)> handler,
    const std::vector<ServerEvent::Facility>& only) {
    State::Lock lock(*state_);
    const std::uint64_t id = state_->nextHandler++;
    state_->handlers.emplace(id, std::move(handler));
    const unsigned wanted = subscriptionMask(only);
    if ((wanted & ~state_->subscribed) != 0) {
        const auto mask = static_cast<pa_subscription_mask_t>(wanted | state_->subscribed);
        state_->await(pulse().pa_context_subscribe(
                          state_->context, mask,
                          [](pa_context*, int, void* userdata) {
                              pulse().pa_threaded_mainloop_signal(
                                  static_cast<pa_threaded_mainloop*>(userdata), 0);
                          },
                          state_->loop),
                      "cannot subscribe to sound server events");
        state_->subscribed = mask;
    }
    return std::unique_ptr<EventSubscription>(new EventSubscription(shared_from_this(), id));
}

void PulseContext::whenLost(std::function<void()> lost) {
    State::Lock lock(*state_);
    state_->lost = std::move(lost);
}

void PulseContext::unsubscribe(std::uint64_t id) {
    State::Lock lock(*state_);
    state_->handlers.erase(id);
}

std::unique_ptr<RecordStream> PulseContext::record(
    const RecordOptions& options, std::function<void(const RecordBlock&)> onData,
    std::function<void(const std::string&)> onFailure) {
    if (options.channels == 0 || options.rate == 0 || options.channels > PA_CHANNELS_MAX) {
        throw PulseError("invalid record format", PA_ERR_INVALID);
    }
    auto impl = std::make_unique<RecordStream::Impl>();
    impl->owner = shared_from_this();
    impl->shared = state_.get();
    impl->onData = std::move(onData);
    impl->onFailure = std::move(onFailure);
    impl->rate = options.rate;
    impl->channels = options.channels;

    State::Lock lock(*state_);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, options.rate, options.channels};
    if (!pulse().pa_sample_spec_valid(&spec))
        throw PulseError("invalid record format", PA_ERR_INVALID);
    pa_channel_map map;
    pulse().pa_channel_map_init_auto(&map, options.channels, PA_CHANNEL_MAP_DEFAULT);
    impl->stream = pulse().pa_stream_new(state_->context, options.streamName.c_str(), &spec, &map);
    if (!impl->stream) {
        throw PulseError("cannot create a record stream",
                         pulse().pa_context_errno(state_->context));
    }
    pulse().pa_stream_set_state_callback(impl->stream, &StreamState::onState,
                                         static_cast<StreamState*>(impl.get()));
    pulse().pa_stream_set_read_callback(impl->stream, &RecordStream::Impl::onRead, impl.get());
    if (options.monitorSinkInput)
        pulse().pa_stream_set_monitor_stream(impl->stream, *options.monitorSinkInput);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize =
        options.fragmentFrames * static_cast<std::uint32_t>(pulse().pa_frame_size(&spec));
    // No PA_STREAM_FIX_* flag: the format stays the one asked for wherever
    // the stream is moved.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
        (options.movable ? 0 : PA_STREAM_DONT_MOVE));
    if (pulse().pa_stream_connect_record(impl->stream, options.sourceName.c_str(), &attributes,
                                         flags) < 0) {
        const int code = pulse().pa_context_errno(state_->context);
        impl->release();
        throw PulseError("cannot record from " + options.sourceName, code);
    }
    impl->awaitReady("cannot record from " + options.sourceName);
    return std::unique_ptr<RecordStream>(new RecordStream(std::move(impl)));
}

std::unique_ptr<PlaybackStream> PulseContext::playback(
    const PlaybackOptions& options, PlaybackWriter writer,
    std::function<void(const std::string&)> onFailure) {
    if (options.channels == 0 || options.rate == 0 || options.channels > PA_CHANNELS_MAX) {
        throw PulseError("invalid playback format", PA_ERR_INVALID);
    }
    auto impl = std::make_unique<PlaybackStream::Impl>();
    impl->owner = shared_from_this();
    impl->shared = state_.get();
    impl->writer = std::move(writer);
    impl->onFailure = std::move(onFailure);
    impl->rate = options.rate;
    impl->channels = options.channels;
    const std::uint32_t latencyFrames = std::max<std::uint32_t>(options.targetLatencyFrames, 64);
    impl->scratch.resize(std::size_t{latencyFrames} * options.channels);

    State::Lock lock(*state_);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, options.rate, options.channels};
    if (!pulse().pa_sample_spec_valid(&spec))
        throw PulseError("invalid playback format", PA_ERR_INVALID);
    pa_channel_map map;
    pulse().pa_channel_map_init_auto(&map, options.channels, PA_CHANNEL_MAP_DEFAULT);
    impl->stream = pulse().pa_stream_new(state_->context, options.streamName.c_str(), &spec, &map);
    if (!impl->stream) {
        throw PulseError("cannot create a playback stream",
                         pulse().pa_context_errno(state_->context));
    }
    pulse().pa_stream_set_state_callback(impl->stream, &StreamState::onState,
                                         static_cast<StreamState*>(impl.get()));
    pulse().pa_stream_set_write_callback(impl->stream, &PlaybackStream::Impl::onWrite, impl.get());
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = latencyFrames * static_cast<std::uint32_t>(pulse().pa_frame_size(&spec));
    // The writer does its own buffering and always fills what is asked.
    attributes.prebuf = 0;
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    // No PA_STREAM_AUTO_TIMING_UPDATE: the writer asks for timing updates
    // (see Impl::askTimingWhenDue).
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE |
        (options.corked ? PA_STREAM_START_CORKED : 0));
    const std::string what =
        "cannot play to " + (options.sinkName.empty() ? "the default sink" : options.sinkName);
    if (pulse().pa_stream_connect_playback(
            impl->stream, options.sinkName.empty() ? nullptr : options.sinkName.c_str(),
            &attributes, flags, nullptr, nullptr) < 0) {
        const int code = pulse().pa_context_errno(state_->context);
        impl->release();
        throw PulseError(what, code);
    }
    impl->awaitReady(what);
    return std::unique_ptr<PlaybackStream>(new PlaybackStream(std::move(impl)));
}

}  // namespace platform::pulse
