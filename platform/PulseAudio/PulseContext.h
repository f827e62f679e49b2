#pragma once
// One connection to the sound server (PulseAudio, or PipeWire through
// pipewire-pulse) on its own event-loop thread, shared by every capture
// source and player: server queries, change events, record and playback
// streams.

#include "Error/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::pulse {

class PulseError : public Error {
  public:
    // `code` is the sound server's error number (0 when there is none).
    PulseError(const std::string& what, int code);
    int code() const { return code_; }

  private:
    int code_;
};

struct ServerInfo {
    std::string defaultSinkName;
    std::string defaultSourceName;
};

struct SinkInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string monitorSourceName;
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    // Sound hardware (a sound card, a headset), not a virtual output such
    // as a null sink, a combined output or a filter's.
    bool isDevice = false;
};

struct SourceInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string description;  // the name people see, e.g. "Built-in Audio Analog Stereo"
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    std::optional<std::uint32_t> monitorOfSink;
    std::optional<std::uint32_t> ownerModule;
};

struct SinkInputInfo {
    std::uint32_t index = 0;
    std::uint32_t sink = 0;
    std::optional<std::int32_t> processId;
    std::string applicationName;
    // The desktop's name of the app the stream is of, where it gave one.
    std::string applicationID;
    bool corked = false;
    // The connection that plays it; none for a module's own stream (a
    // combined output's or a loopback's copy of other audio).
    std::optional<std::uint32_t> client;
};

struct SourceOutputInfo {
    std::uint32_t index = 0;
    std::uint32_t source = 0;
    std::optional<std::int32_t> processId;
};

struct ModuleInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string argument;
};

struct ServerEvent {
    enum class Facility { server, sink, source, sinkInput, sourceOutput, module, other };
    enum class Kind { added, changed, removed };
    Facility facility = Facility::other;
    Kind kind = Kind::changed;
    std::uint32_t index = 0;
};

// A block of recorded float32 frames (interleaved) with the CLOCK_MONOTONIC
// time, in nanoseconds, of the sample that follows its last frame.
struct RecordBlock {
    const float* samples = nullptr;
    std::size_t frames = 0;
    std::uint64_t endTimeNs = 0;
};

struct RecordOptions {
    std::string sourceName;  // a source, or a sink's monitor source
    // Records only this sink input (sourceName must be its sink's monitor).
    std::optional<std::uint32_t> monitorSinkInput;
    std::uint32_t rate = 48000;
    std::uint8_t channels = 1;
    std::uint32_t fragmentFrames = 1024;
    std::string streamName = "Recording";
    // Whether a mixer, or the server when the source goes away, may move the
    // stream to another source. The stream keeps the format asked for here
    // and the server converts the new source's audio to it. An unmovable
    // stream fails instead.
    bool movable = false;
};

struct PlaybackOptions {
    std::string sinkName;  // empty: the default sink
    std::uint32_t rate = 48000;
    std::uint8_t channels = 1;
    // How far ahead of what is heard the server keeps written frames.
    std::uint32_t targetLatencyFrames = 2048;
    std::string streamName = "Playback";
    // Connects the stream paused (see PlaybackStream::setCorked).
    bool corked = false;
};

// The server wants `frames` more frames: the writer fills `samples`
// (interleaved float32) completely. `writtenFrames` counts what the stream
// was given before this block; `playedFrames` is how much of it has been
// heard, from the stream's read index and the sink's latency.
struct PlaybackRequest {
    float* samples = nullptr;
    std::size_t frames = 0;
    std::uint64_t writtenFrames = 0;
    std::uint64_t playedFrames = 0;
};

using PlaybackWriter = std::function<void(const PlaybackRequest&)>;

class PulseContext;

// A connected playback stream that starts at once, unless asked to start
// paused, and never waits for a prebuffer: whatever the writer gives is
// played as soon as possible. Its
// writer runs on the event-loop thread; without one, silence is written.
// Destroying it (from any other thread) disconnects it.
class PlaybackStream {
  public:
    ~PlaybackStream();
    PlaybackStream(const PlaybackStream&) = delete;
    PlaybackStream& operator=(const PlaybackStream&) = delete;

    std::uint32_t rate() const;
    std::uint8_t channels() const;
    // The index of this stream as the server lists it (a sink input).
    std::uint32_t index() const;
    // Replaces the writer; once this returns the previous one no longer runs.
    void setWriter(PlaybackWriter writer);
    // Frames heard so far (see PlaybackRequest).
    std::uint64_t playedFrames() const;
    // Pauses (true) or resumes the stream on the server, and waits until it
    // has. A paused stream asks for nothing, so neither the writer nor the
    // event loop wakes for it; what was written but not yet heard is kept
    // and heard on resuming. A stream that failed is left alone. Must not be
    // called from the writer. Throws PulseError when the server refuses.
    void setCorked(bool corked);

    struct Impl;

  private:
    friend class PulseContext;
    explicit PlaybackStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A connected record stream. Its callbacks run on the event-loop thread;
// destroying it (from any other thread) disconnects it, after which no
// callback runs.
class RecordStream {
  public:
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    std::uint32_t rate() const;
    std::uint8_t channels() const;
    // The index of this stream as the server lists it (a source output).
    std::uint32_t index() const;

    struct Impl;

  private:
    friend class PulseContext;
    explicit RecordStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Keeps an event handler registered; destroying it unregisters.
class EventSubscription {
  public:
    ~EventSubscription();
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

  private:
    friend class PulseContext;
    EventSubscription(std::shared_ptr<PulseContext> context, std::uint64_t id)
        : context_(std::move(context)), id_(id) {}
    std::shared_ptr<PulseContext> context_;
    std::uint64_t id_;
};

class PulseContext : public std::enable_shared_from_this<PulseContext> {
  public:
    // The app's desktop name (that of its desktop entry and icon), given
    // to every later connection, so that the desktop's sound settings show
    // the app's icon beside its streams. Empty gives none.
    static void setApplicationID(const std::string& id);

    // Connects to `server` (a server string such as "unix:/run/user/1000/pulse/native"),
    // or the default server when empty. Never starts a server. Throws PulseError.
    static std::shared_ptr<PulseContext> connect(const std::string& applicationName,
                                                 const std::string& server = {});

    ~PulseContext();
    PulseContext(const PulseContext&) = delete;
    PulseContext& operator=(const PulseContext&) = delete;

    bool isConnected() const;
    // A new connection to the server this one was made to, for when this
    // one was lost: a context never comes back once its server went away.
    // Throws PulseError while no server answers there.
    std::shared_ptr<PulseContext> connectAgain() const;

    // Queries; each blocks until the server answers. Must not be called on
    // the event-loop thread (from a record or event callback). Throw PulseError.
    ServerInfo serverInfo();
    std::optional<SinkInfo> sink(const std::string& name);
    std::optional<SinkInfo> sinkByIndex(std::uint32_t index);
    std::vector<SourceInfo> sources();
    std::vector<SinkInputInfo> sinkInputs();
    std::vector<SourceOutputInfo> sourceOutputs();
    std::vector<ModuleInfo> modules();
    std::uint32_t loadModule(const std::string& name, const std::string& arguments);
    void unloadModule(std::uint32_t index);

    // `handler` runs on the event-loop thread and must not call the queries
    // above: hand the event to a thread of your own. `only` names the
    // facilities whose events it needs (none: every one); the server sends
    // the connection those the handlers need, so a connection that watches
    // little is not woken by every stream's change.
    std::unique_ptr<EventSubscription> subscribe(
        std::function<void(const ServerEvent&)> handler,
        const std::vector<ServerEvent::Facility>& only = {});

    // `lost` runs once, on the event-loop thread, when the connection fails
    // or ends (the server went away); like an event handler it must not call
    // the queries above. It replaces an earlier one.
    void whenLost(std::function<void()> lost);

    // Connects a float32 record stream and waits until it runs. `onData` and
    // `onFailure` run on the event-loop thread. Throws PulseError.
    std::unique_ptr<RecordStream> record(const RecordOptions& options,
                                         std::function<void(const RecordBlock&)> onData,
                                         std::function<void(const std::string&)> onFailure = {});

    // Connects a float32 playback stream and waits until it runs. `writer`
    // and `onFailure` run on the event-loop thread. Throws PulseError.
    std::unique_ptr<PlaybackStream> playback(
        const PlaybackOptions& options, PlaybackWriter writer,
        std::function<void(const std::string&)> onFailure = {});

    // Whether the calling thread is the event-loop thread.
    bool inLoopThread() const;

    struct State;

  private:
    friend class EventSubscription;
    friend class RecordStream;
    friend class PlaybackStream;
    explicit PulseContext(std::unique_ptr<State> state);
    void unsubscribe(std::uint64_t id);

    std::unique_ptr<State> state_;
};

}  // namespace platform::pulse
