/*
 * Feeds a player's render callback from one of two sources: explicit pull calls, or a playback
 * stream on the sound server. The manual driver guards its state with a mutex. The server driver
 * has no lock of its own, so callers must not overlap its start, stop and setRenderCallback; it
 * keeps the callback across stops, so a later start plays with it again.
 */
#include "AudioCommon/AudioRenderDriver.h"

#include "PulseAudio/PulseContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace AudioCommon {

namespace pulse = platform::pulse;

void ManualRenderDriver::setRenderCallback(RenderCallback callback) {
    // Declared before the lock so that it is destroyed after the unlock: whatever the old callback
    // captured is then released without the mutex held.
    RenderCallback previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(callback_, std::move(callback));
}

void ManualRenderDriver::start() {
    std::lock_guard lock(mutex_);
    running_ = true;
}

void ManualRenderDriver::stop() {
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool ManualRenderDriver::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::vector<float> ManualRenderDriver::pull(std::size_t frames) {
    std::vector<float> out(frames, 0.0f);
    std::lock_guard lock(mutex_);
    // The callback runs under the mutex, which makes setRenderCallback and stop wait for it to
    // finish. It must therefore not call this driver's locking methods.
    if (running_ && callback_) callback_(out.data(), frames);
    return out;
}

PulseRenderDriver::PulseRenderDriver(std::shared_ptr<pulse::PulseContext> context,
                                     double sampleRate, std::string sinkName,
                                     std::string streamName)
    : context_(std::move(context)),
      rate_(sampleRate),
      sinkName_(std::move(sinkName)),
      streamName_(std::move(streamName)) {}

PulseRenderDriver::~PulseRenderDriver() {
    stop();
}

namespace {

pulse::PlaybackWriter writerFor(AudioRenderDriver::RenderCallback callback) {
    // Wrapping an empty callback would give a writer that looks set but throws
    // std::bad_function_call when run.
    if (!callback) return {};
    return [callback = std::move(callback)](const pulse::PlaybackRequest& request) {
        callback(request.samples, request.frames);
    };
}

}  // namespace

void PulseRenderDriver::setRenderCallback(RenderCallback callback) {
    callback_ = std::move(callback);
    // A running stream switches at once; otherwise start picks up the stored callback.
    if (stream_) stream_->setWriter(writerFor(callback_));
}

void PulseRenderDriver::start() {
    if (stream_) return;
    // Written as a negated comparison so that NaN, which fails every ordering test, is rejected
    // too.
    if (!(rate_ >= 1) || !std::isfinite(rate_) || rate_ > 1'000'000) {
        throw pulse::PulseError("invalid playback rate", 0);
    }
    pulse::PlaybackOptions options;
    options.sinkName = sinkName_;
    // The rounded rate also sets the latency: 48000 / 25 is 1920 frames, while 5000 / 25 is 200
    // and is raised to 256.
    options.rate = static_cast<std::uint32_t>(std::lround(rate_));
    options.channels = 1;
    // About 40 ms ahead of what is heard.
    options.targetLatencyFrames = std::max<std::uint32_t>(options.rate / 25, 256);
    options.streamName = streamName_;
    // If this throws, stream_ stays null and start can be tried again.
    stream_ = context_->playback(options, writerFor(callback_));
}

void PulseRenderDriver::stop() {
    stream_.reset();
}

bool PulseRenderDriver::isRunning() const {
    return stream_ != nullptr;
}

PulseAudioOutput::PulseAudioOutput(std::shared_ptr<pulse::PulseContext> context,
                                   std::string sinkName)
    : context_(std::move(context)), sinkName_(std::move(sinkName)) {}

std::shared_ptr<pulse::PulseContext> PulseAudioOutput::connection() {
    return context_ ? context_ : pulse::PulseContext::connect("Orvo");
}

std::unique_ptr<AudioRenderDriver> PulseAudioOutput::open(double sampleRate) {
    return std::make_unique<PulseRenderDriver>(connection(), sampleRate, sinkName_);
}

double PulseAudioOutput::defaultSampleRate() {
    // Without a given context this is a connection made just for the query, and this reference to
    // it is dropped on return.
    auto context = connection();
    const std::string name = sinkName_.empty() ? context->serverInfo().defaultSinkName : sinkName_;
    const auto sink = context->sink(name);
    if (!sink || sink->rate == 0) throw pulse::PulseError("no output to play to", 0);
    return sink->rate;
}

}  // namespace AudioCommon
