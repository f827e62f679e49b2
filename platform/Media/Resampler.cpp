/*
 * Converts interleaved float audio between sample rates through soxr, in two ways. Blocks can be
 * pushed with process() and ended with flush(), or pull() can ask for output while soxr fetches
 * its input from a callback. Both append to the caller's vector and share one soxr stream, whose
 * filter carries samples over from call to call. convert() runs the push way over a whole buffer
 * with a resampler of its own.
 */
#include "Media/Resampler.h"

#include "Media/SoxrLibrary.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

namespace platform::media {

namespace {

[[noreturn]] void fail(const std::string& detail) {
    throw MediaError(MediaError::Kind::resamplerFailed, {}, detail);
}

}  // namespace

struct Resampler::State {
    // Opened with the first resampler: most starts of the program make none.
    const SoxrLibrary* library = nullptr;
    soxr_t soxr = nullptr;
    const Source* source = nullptr;  // set only during pull()
    // What the source threw inside the callback, held until pull() can throw it again on the C++
    // side.
    std::exception_ptr sourceError;
    bool pullInstalled = false;

    // Also runs when the Resampler constructor throws after state_ is built, so a partly set up
    // soxr handle is still released.
    ~State() {
        if (soxr) library->soxr_delete(soxr);
    }
};

Resampler::Resampler(double inputRate, double outputRate, unsigned channels,
                     ResamplerQuality quality)
    : state_(std::make_unique<State>()),
      inputRate_(inputRate),
      outputRate_(outputRate),
      channels_(channels) {
    // Written as !(rate > 0) so that NaN is refused too. Zero channels would later be a divisor.
    if (!(inputRate > 0) || !(outputRate > 0) || !std::isfinite(inputRate) ||
        !std::isfinite(outputRate) || channels == 0) {
        fail("cannot resample " + std::to_string(channels) + " channel(s) from " +
             std::to_string(inputRate) + " Hz to " + std::to_string(outputRate) + " Hz");
    }
    state_->library = &SoxrLibrary::get();
    const SoxrLibrary& library = *state_->library;
    const soxr_io_spec_t io = library.soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t spec =
        library.soxr_quality_spec(quality == ResamplerQuality::veryHigh ? SOXR_VHQ : SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    state_->soxr =
        library.soxr_create(inputRate, outputRate, channels, &error, &io, &spec, nullptr);
    if (error || !state_->soxr)
        fail(std::string("cannot create resampler: ") + soxr_strerror(error));
}

Resampler::~Resampler() = default;

void Resampler::process(std::span<const float> interleaved, std::vector<float>& output) {
    // Slices keep the scratch output small whatever the size of the block
    // and however far the rate rises: at most about kSliceFrames out per slice.
    constexpr std::size_t kSliceFrames = 1 << 15;
    // From 8000 to 48000 Hz a slice is 32768 / 6 = 5461 frames, giving about 32766 out. From 48000
    // to 16000 Hz the quotient 98304 is cut to 32768. The lower bound of 1 keeps extreme ratios
    // moving.
    const std::size_t sliceFrames = std::clamp<std::size_t>(
        static_cast<std::size_t>(static_cast<double>(kSliceFrames) * inputRate_ / outputRate_), 1,
        kSliceFrames);
    const std::size_t inFrames = interleaved.size() / channels_;
    std::size_t consumed = 0;
    while (consumed < inFrames) {
        const std::size_t slice = std::min(sliceFrames, inFrames - consumed);
        // The expected output rounded up, with 64 frames to spare for samples soxr held back from
        // earlier slices. Input that still does not fit is not lost, since only `used` frames
        // count as consumed.
        const std::size_t room = static_cast<std::size_t>(std::ceil(static_cast<double>(slice) *
                                                                    outputRate_ / inputRate_)) +
                                 64;
        const std::size_t base = output.size();
        output.resize(base + room * channels_);
        std::size_t used = 0;
        std::size_t produced = 0;
        soxr_error_t error =
            state_->library->soxr_process(state_->soxr, interleaved.data() + consumed * channels_,
                                          slice, &used, output.data() + base, room, &produced);
        // Cut back before the error check, so a throw does not leave unused zeros at the end of
        // the caller's vector.
        output.resize(base + produced * channels_);
        if (error) fail(std::string("resampling failed: ") + soxr_strerror(error));
        consumed += used;
        // A call that neither takes nor gives anything would otherwise repeat forever.
        if (used == 0 && produced == 0) break;
    }
}

// Null input tells soxr that the input has ended, so this belongs after the last process(). It
// then drains the filter's held samples, up to 4096 frames at a time, until a call gives none.
void Resampler::flush(std::vector<float>& output) {
    for (;;) {
        const std::size_t room = 4096;
        const std::size_t base = output.size();
        output.resize(base + room * channels_);
        std::size_t produced = 0;
        soxr_error_t error = state_->library->soxr_process(state_->soxr, nullptr, 0, nullptr,
                                                           output.data() + base, room, &produced);
        output.resize(base + produced * channels_);
        if (error) fail(std::string("resampling failed: ") + soxr_strerror(error));
        if (produced == 0) return;
    }
}

// Counted in output samples per channel, as soxr reports it.
double Resampler::delay() const {
    return state_->library->soxr_delay(state_->soxr);
}

std::size_t Resampler::pullInput(void* context, const void** data, std::size_t requested) {
    auto* self = static_cast<Resampler*>(context);
    State& state = *self->state_;
    // An exception must not cross the C library: keep it and end the input.
    static const float endMarker = 0;
    *data = &endMarker;
    // soxr takes zero frames with a null pointer as a failure and with a valid pointer as the end
    // of input, hence the marker set above. A source that has thrown is not asked again during the
    // same pull().
    if (state.sourceError) return 0;
    try {
        std::span<const float> block = (*state.source)(requested);
        // A trailing partial frame and anything beyond the request are dropped; an empty block
        // ends the input. soxr reads the samples after this function returns, so the source's
        // storage must outlive its call.
        const std::size_t frames = std::min(block.size() / self->channels_, requested);
        if (frames > 0) *data = block.data();
        return frames;
    } catch (...) {
        state.sourceError = std::current_exception();
        return 0;
    }
}

std::size_t Resampler::pull(const Source& source, std::size_t capacity,
                            std::vector<float>& output) {
    // soxr calls back only from within soxr_output, so pointing at the caller's source is enough;
    // the pointer is cleared before pull() returns or throws the source's error.
    state_->source = &source;
    if (!state_->pullInstalled) {
        // soxr keeps `this` as the callback's context, so the resampler must stay at its address
        // from the first pull on. One request asks for at most 1 << 20 frames.
        state_->library->soxr_set_input_fn(state_->soxr, &Resampler::pullInput, this, 1 << 20);
        state_->pullInstalled = true;
    }
    const std::size_t base = output.size();
    output.resize(base + capacity * channels_);
    const std::size_t produced =
        state_->library->soxr_output(state_->soxr, output.data() + base, capacity);
    output.resize(base + produced * channels_);
    state_->source = nullptr;
    // The source's own exception goes before any soxr error. Exchanging it for null lets a later
    // pull() call its source again.
    if (state_->sourceError) std::rethrow_exception(std::exchange(state_->sourceError, nullptr));
    if (soxr_error_t error = state_->library->soxr_error(state_->soxr)) {
        fail(std::string("resampling failed: ") + soxr_strerror(error));
    }
    return produced;
}

std::vector<float> Resampler::convert(std::span<const float> interleaved, double inputRate,
                                      double outputRate, unsigned channels,
                                      ResamplerQuality quality) {
    // Built before the reserve below, so that zero channels or a bad rate throws here instead of
    // reaching the divisions.
    Resampler resampler(inputRate, outputRate, channels, quality);
    std::vector<float> output;
    // Room for the expected length and 4096 frames more: 48000 mono frames from 48000 to 16000 Hz
    // reserve 16000 + 4096 samples.
    output.reserve(
        static_cast<std::size_t>(std::ceil(static_cast<double>(interleaved.size() / channels) *
                                           outputRate / inputRate)) *
            channels +
        4096 * channels);
    resampler.process(interleaved, output);
    // Without this the end of the audio, still held in the filter, would be missing.
    resampler.flush(output);
    return output;
}

}  // namespace platform::media
