#include "Media/AudioFileReader.h"

#include "Media/CodecLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace platform::media {

namespace fs = std::filesystem;

namespace {

// Audio containers only; playlists, concatenation and image or text
// demuxers that could open further resources are left out.
constexpr const char* kContainers = "wav,w64,flac,mp3,mov,ogg,matroska,aac,aiff,caf,au";

template <class Sample, class Convert>
void appendAs(const AVFrame* frame, bool planar, int channels, int first, int count,
              PlanarAudio& out, Convert convert) {
    for (int ch = 0; ch < channels; ++ch) {
        auto& target = out[static_cast<std::size_t>(ch)];
        const std::size_t base = target.size();
        target.resize(base + static_cast<std::size_t>(count));
        const auto* plane = reinterpret_cast<const Sample*>(planar ? frame->extended_data[ch]
                                                                   : frame->extended_data[0]);
        const std::size_t stride = planar ? 1 : static_cast<std::size_t>(channels);
        const std::size_t offset = planar ? 0 : static_cast<std::size_t>(ch);
        float* dst = target.data() + base;
        for (int i = 0; i < count; ++i) {
            dst[i] = convert(plane[static_cast<std::size_t>(first + i) * stride + offset]);
        }
    }
}

// A float file's sample as the app takes it. NaN and infinity carry no
// sound and would turn every later product (the mix, the rate change, the
// models' features) into NaN: they are silence. Finite values are kept up to
// a bound far beyond any recorded level and far enough below the float range
// that no later sum of them overflows.
float soundOf(double v) {
    constexpr double bound = 1e6;
    if (!std::isfinite(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -bound, bound));
}

// Appends `count` frames of a decoded frame, whatever its sample layout, as
// float per channel.
void appendFrames(const CodecLibrary& ff, const AVFrame* frame, int channels, int first, int count,
                  PlanarAudio& out) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = ff.av_sample_fmt_is_planar(format) != 0;
    switch (ff.av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            appendAs<uint8_t>(frame, planar, channels, first, count, out,
                              [](uint8_t v) { return (static_cast<float>(v) - 128.0f) / 128.0f; });
            break;
        case AV_SAMPLE_FMT_S16:
            appendAs<int16_t>(frame, planar, channels, first, count, out,
                              [](int16_t v) { return static_cast<float>(v) / 32768.0f; });
            break;
        case AV_SAMPLE_FMT_S32:
            appendAs<int32_t>(frame, planar, channels, first, count, out, [](int32_t v) {
                return static_cast<float>(static_cast<double>(v) / 2147483648.0);
            });
            break;
        case AV_SAMPLE_FMT_S64:
            appendAs<int64_t>(frame, planar, channels, first, count, out, [](int64_t v) {
                return static_cast<float>(static_cast<double>(v) / 9223372036854775808.0);
            });
            break;
        case AV_SAMPLE_FMT_FLT:
            appendAs<float>(frame, planar, channels, first, count, out,
                            [](float v) { return soundOf(v); });
            break;
        case AV_SAMPLE_FMT_DBL:
            appendAs<double>(frame, planar, channels, first, count, out,
                             [](double v) { return soundOf(v); });
            break;
        default:
            throw MediaError(MediaError::Kind::decodeFailed, {}, "unknown sample format");
    }
}

// Whether a decoder's error is about the packet it was given: garbage reads
// as invalid data, as a feature the decoder lacks, or as a bare -1. Running
// out of memory and a call the decoder refuses are not the packet's fault.
bool isDamage(int code) {
    return code < 0 && code != AVERROR(EAGAIN) && code != AVERROR_EOF && code != AVERROR(ENOMEM) &&
           code != AVERROR(EINVAL);
}

}  // namespace

bool looksLikeUrl(const std::string& location) {
    // RFC 3986 scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    if (location.empty() || !std::isalpha(static_cast<unsigned char>(location[0]))) return false;
    for (std::size_t i = 1; i < location.size(); ++i) {
        const auto c = static_cast<unsigned char>(location[i]);
        if (c == ':') return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

struct AudioFileReader::State {
    // Opened with the first file: most runs of the program read none.
    const CodecLibrary& ff = CodecLibrary::get();
    fs::path path;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    int channels = 0;
    int rate = 0;
    std::optional<std::int64_t> declaredFrames;
    std::uintmax_t fileBytes = 0;
    // Frames of `frame` not handed out yet.
    int frameOffset = 0;
    int frameRemaining = 0;
    // Silence owed before `frame`: the stretch of packets dropped as damaged
    // ahead of it, so that what follows keeps its time.
    std::int64_t gapRemaining = 0;
    bool dropped = false;         // a damaged packet was dropped since the last frame
    bool afterDrop = false;       // `frame` is the first one after dropped packets
    bool decodedAny = false;      // a frame was decoded since the last seek
    bool failedSinceFed = false;  // decoding failed since a packet was last sent
    bool flushed = false;         // the decoder was told the input has ended
    bool finished = false;        // the decoder has nothing more
    std::int64_t position = 0;    // of the next frame handed out

    ~State() {
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
        ff.avcodec_free_context(&codec);
        ff.avformat_close_input(&format);
    }

    // `code`: FFmpeg's error, whose system error number is kept.
    [[noreturn]] void fail(MediaError::Kind kind, const std::string& detail, int code = 0) const {
        throw MediaError(kind, path, detail, systemErrorNumber(code));
    }

    // Decodes until a frame with samples is ready; false at the end.
    bool decodeNext() {
        while (!finished) {
            int received = ff.avcodec_receive_frame(codec, frame);
            if (received == 0) {
                if (frame->nb_samples <= 0) continue;
                if (frame->ch_layout.nb_channels != channels || frame->sample_rate != rate) {
                    // Garbage decoded as audio of another layout or rate.
                    dropped = true;
                    continue;
                }
                frameOffset = 0;
                frameRemaining = frame->nb_samples;
                decodedAny = true;
                afterDrop = std::exchange(dropped, false);
                return true;
            }
            if (received == AVERROR_EOF) {
                finished = true;
                break;
            }
            // The decoder has let go of the packet it could not decode; one
            // that fails again before it is given more would fail for ever.
            if (isDamage(received) && !std::exchange(failedSinceFed, true)) {
                dropped = true;
                continue;
            }
            if (received != AVERROR(EAGAIN)) {
                fail(MediaError::Kind::decodeFailed, "decoding failed: " + ff.errorText(received),
                     received);
            }
            if (flushed) {
                finished = true;
                break;
            }
            feedPacket();
        }
        return false;
    }

    // Where `frame` starts, in frames from the first decoded one, by its
    // timestamp; none when it has no timestamp.
    std::optional<std::int64_t> firstFrameOf(const AVFrame* decoded) const {
        const std::int64_t stamp =
            decoded->pts != AV_NOPTS_VALUE ? decoded->pts : decoded->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE) return std::nullopt;
        const AVStream* stream = format->streams[streamIndex];
        const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        return ff.av_rescale_q(stamp - start, stream->time_base, AVRational{1, rate});
    }

    // The frame after dropped packets starts where its timestamp says, not
    // right after the audio before them: the stretch from `from` to it is owed
    // as silence, so that later audio keeps its time (and stays with the
    // other tracks of a meeting), never reaching past the declared length.
    void owePacketsDropped(std::int64_t from) {
        gapRemaining = 0;
        const auto first = firstFrameOf(frame);
        if (!first || *first <= from) return;
        gapRemaining = *first - from;
        if (declaredFrames) {
            gapRemaining =
                std::min(gapRemaining, std::max<std::int64_t>(*declaredFrames - from, 0));
        }
    }

    void feedPacket() {
        for (;;) {
            const int read = ff.av_read_frame(format, packet);
            if (read < 0) {
                if (read != AVERROR_EOF) {
                    fail(MediaError::Kind::decodeFailed, "reading failed: " + ff.errorText(read),
                         read);
                }
                ff.avcodec_send_packet(codec, nullptr);
                flushed = true;
                return;
            }
            if (packet->stream_index != streamIndex) {
                ff.av_packet_unref(packet);
                continue;
            }
            const int sent = ff.avcodec_send_packet(codec, packet);
            ff.av_packet_unref(packet);
            failedSinceFed = false;
            // A damaged packet is dropped the way players do; the rest plays.
            if (isDamage(sent)) {
                dropped = true;
                continue;
            }
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                fail(MediaError::Kind::decodeFailed, "decoding failed: " + ff.errorText(sent),
                     sent);
            }
            return;
        }
    }
};

AudioFileReader::AudioFileReader(const fs::path& path) : state_(std::make_unique<State>()) {
    state_->path = path;
    const std::string location = path.string();
    if (location.empty() || looksLikeUrl(location)) {
        state_->fail(MediaError::Kind::notALocalFile, "not a local file path: " + location);
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error || fs::is_directory(absolute, error)) {
        state_->fail(MediaError::Kind::cannotOpen, "cannot open " + path.filename().string(),
                     error ? AVERROR(error.value()) : 0);
    }

    state_->fileBytes = fs::file_size(absolute, error);
    if (error) state_->fileBytes = 0;

    const CodecLibrary& ff = state_->ff;
    AVDictionary* options = nullptr;
    ff.av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff.av_dict_set(&options, "format_whitelist", kContainers, 0);
    const std::string url = "file:" + absolute.string();
    const int opened = ff.avformat_open_input(&state_->format, url.c_str(), nullptr, &options);
    ff.av_dict_free(&options);
    if (opened < 0) {
        const bool notAudio = opened == AVERROR_INVALIDDATA || opened == AVERROR(EINVAL) ||
                              opened == AVERROR_DEMUXER_NOT_FOUND;
        state_->fail(notAudio ? MediaError::Kind::notAudio : MediaError::Kind::cannotOpen,
                     "cannot open " + path.filename().string() + ": " + ff.errorText(opened),
                     opened);
    }
    if (ff.avformat_find_stream_info(state_->format, nullptr) < 0) {
        state_->fail(MediaError::Kind::notAudio,
                     "no stream information in " + path.filename().string());
    }
    const AVCodec* decoder = nullptr;
    state_->streamIndex =
        ff.av_find_best_stream(state_->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (state_->streamIndex < 0 || decoder == nullptr) {
        state_->fail(MediaError::Kind::notAudio, "no audio stream in " + path.filename().string());
    }
    for (unsigned i = 0; i < state_->format->nb_streams; ++i) {
        if (static_cast<int>(i) != state_->streamIndex) {
            state_->format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    AVStream* stream = state_->format->streams[state_->streamIndex];
    state_->codec = ff.avcodec_alloc_context3(decoder);
    // With the packets' time base the decoder moves a frame's timestamp past
    // the priming it drops, so timestamps count decoded frames.
    if (state_->codec != nullptr) state_->codec->pkt_timebase = stream->time_base;
    if (state_->codec == nullptr ||
        ff.avcodec_parameters_to_context(state_->codec, stream->codecpar) < 0 ||
        ff.avcodec_open2(state_->codec, decoder, nullptr) < 0) {
        state_->fail(MediaError::Kind::decodeFailed, "cannot decode " + path.filename().string());
    }
    state_->channels = state_->codec->ch_layout.nb_channels;
    state_->rate = state_->codec->sample_rate;
    if (state_->channels <= 0 || state_->rate <= 0) {
        state_->fail(MediaError::Kind::notAudio,
                     "audio stream without channels or rate in " + path.filename().string());
    }
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        state_->declaredFrames =
            ff.av_rescale_q(stream->duration, stream->time_base, AVRational{1, state_->rate});
    } else if (state_->format->duration != AV_NOPTS_VALUE && state_->format->duration > 0) {
        state_->declaredFrames =
            ff.av_rescale_q(state_->format->duration, AV_TIME_BASE_Q, AVRational{1, state_->rate});
    }
    state_->packet = ff.av_packet_alloc();
    state_->frame = ff.av_frame_alloc();
    if (state_->packet == nullptr || state_->frame == nullptr) {
        state_->fail(MediaError::Kind::decodeFailed, "out of memory");
    }
}

AudioFileReader::~AudioFileReader() = default;

int AudioFileReader::channelCount() const {
    return state_->channels;
}
int AudioFileReader::sampleRate() const {
    return state_->rate;
}
std::optional<std::int64_t> AudioFileReader::declaredFrameCount() const {
    return state_->declaredFrames;
}

std::size_t AudioFileReader::reservableFrames() const {
    if (!state_->declaredFrames) return 0;
    const auto channels = static_cast<std::uintmax_t>(state_->channels);
    const std::uintmax_t frames =
        std::min({static_cast<std::uintmax_t>(*state_->declaredFrames),
                  state_->fileBytes / channels, maximumReservedSamples / channels});
    return static_cast<std::size_t>(frames);
}

const char* AudioFileReader::allowedContainers() {
    return kContainers;
}

std::size_t AudioFileReader::read(std::size_t maxFrames, PlanarAudio& channels) {
    channels.resize(static_cast<std::size_t>(state_->channels));
    std::size_t delivered = 0;
    while (delivered < maxFrames) {
        if (state_->frameRemaining == 0 && !state_->decodeNext()) break;
        if (std::exchange(state_->afterDrop, false)) state_->owePacketsDropped(state_->position);
        if (state_->gapRemaining > 0) {
            const auto silence = static_cast<std::size_t>(std::min<std::int64_t>(
                static_cast<std::int64_t>(maxFrames - delivered), state_->gapRemaining));
            for (auto& channel : channels) channel.resize(channel.size() + silence, 0.0f);
            state_->gapRemaining -= static_cast<std::int64_t>(silence);
            state_->position += static_cast<std::int64_t>(silence);
            delivered += silence;
            continue;
        }
        const int take = static_cast<int>(std::min<std::size_t>(
            maxFrames - delivered, static_cast<std::size_t>(state_->frameRemaining)));
        appendFrames(state_->ff, state_->frame, state_->channels, state_->frameOffset, take,
                     channels);
        state_->frameOffset += take;
        state_->frameRemaining -= take;
        state_->position += take;
        delivered += static_cast<std::size_t>(take);
    }
    return delivered;
}

bool AudioFileReader::atEnd() {
    if (state_->frameRemaining > 0 || state_->gapRemaining > 0) return false;
    return !state_->decodeNext();
}

std::int64_t AudioFileReader::position() const {
    return state_->position;
}

void AudioFileReader::seek(std::int64_t frame) {
    State& st = *state_;
    frame = std::max<std::int64_t>(frame, 0);
    AVStream* stream = st.format->streams[st.streamIndex];
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const AVRational perFrame{1, st.rate};
    // Decoders need a little audio before the target to settle (overlapping
    // transforms, bit reservoirs); it is decoded and dropped.
    const std::int64_t preroll = std::max(4096, st.rate / 10);
    // Near the start the landing lies before it, so the packets of the
    // encoder's priming are decoded again as on a first read.
    const std::int64_t landing = frame - preroll;
    const CodecLibrary& ff = st.ff;
    const int sought = ff.avformat_seek_file(
        st.format, st.streamIndex, std::numeric_limits<std::int64_t>::min(),
        start + ff.av_rescale_q(landing, perFrame, stream->time_base),
        start + ff.av_rescale_q(std::max<std::int64_t>(landing, 0), perFrame, stream->time_base),
        0);
    if (sought < 0) {
        st.fail(MediaError::Kind::decodeFailed,
                "cannot seek in " + st.path.filename().string() + ": " + ff.errorText(sought),
                sought);
    }
    ff.avcodec_flush_buffers(st.codec);
    st.flushed = false;
    st.finished = false;
    st.frameOffset = 0;
    st.frameRemaining = 0;
    st.gapRemaining = 0;
    st.dropped = false;
    st.afterDrop = false;
    st.decodedAny = false;
    st.failedSinceFed = false;
    std::int64_t reached = landing;
    while (st.decodeNext()) {
        // The frame's own timestamp is the one moved past dropped priming.
        const std::int64_t stamp =
            st.frame->pts != AV_NOPTS_VALUE ? st.frame->pts : st.frame->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE) {
            st.fail(MediaError::Kind::decodeFailed,
                    "no timestamps to seek by in " + st.path.filename().string());
        }
        const std::int64_t first = ff.av_rescale_q(stamp - start, stream->time_base, perFrame);
        const std::int64_t last = first + st.frame->nb_samples;
        reached = last;
        const bool afterDrop = std::exchange(st.afterDrop, false);
        if (last <= frame) continue;
        if (afterDrop && first > frame) {
            // The target lies in a stretch of dropped packets: silence up to
            // the frame after it.
            st.frameOffset = 0;
            st.frameRemaining = st.frame->nb_samples;
            st.position = frame;
            st.owePacketsDropped(frame);
            return;
        }
        const auto skip =
            static_cast<int>(std::clamp<std::int64_t>(frame - first, 0, st.frame->nb_samples));
        st.frameOffset = skip;
        st.frameRemaining = st.frame->nb_samples - skip;
        st.position = first + skip;
        return;
    }
    st.frameRemaining = 0;
    st.position = std::max<std::int64_t>(reached, 0);
}

std::int64_t AudioFileReader::decodedFrameCount() {
    const std::int64_t tail = std::int64_t{state_->rate} * 2;
    if (state_->declaredFrames && *state_->declaredFrames > tail) {
        seek(*state_->declaredFrames - tail);
        // A tail where nothing decodes is damaged: the file lasts as long as
        // what decodes before it, and one where nothing decodes at all has no
        // audio, whatever its header declares.
        if (!state_->decodedAny) seek(0);
    }
    PlanarAudio scratch;
    while (read(std::size_t{1} << 16, scratch) > 0) {
        for (auto& channel : scratch) channel.clear();
    }
    return state_->position;
}

PlanarAudio AudioFileReader::readAll() {
    PlanarAudio channels(static_cast<std::size_t>(state_->channels));
    const std::size_t reserved = reservableFrames();
    for (auto& channel : channels) channel.reserve(reserved);
    while (read(std::size_t{1} << 20, channels) > 0) {
    }
    return channels;
}

}  // namespace platform::media
