/*
 * Detects fragmented MPEG-4 files by walking their box headers, and rewrites such a recording as a
 * plain M4A without decoding it. The rewrite reads packets from the original, shifts their times
 * back by the encoder's priming and writes them to a temporary file that is synced and then
 * renamed over the original. The priming count it needs can be asked of aacEncoderPriming, which
 * opens an encoder just to read it. Failures come back as false or 0, also when the codec library
 * cannot be opened.
 */
#include "Media/PlainM4A.h"

#include "Media/CodecLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace platform::media {

namespace fs = std::filesystem;

namespace {

struct Box {
    std::string type;
    std::uint64_t start = 0;  // of its header
    std::uint64_t header = 8;
    std::uint64_t size = 0;  // header included
};

// The bytes 00 00 01 00 give 256. A count above 8 would push the first bytes out of the result.
std::uint64_t bigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// The box whose header starts at `at`, when it is whole inside `end`.
std::optional<Box> boxAt(std::ifstream& in, std::uint64_t at, std::uint64_t end) {
    // Only the header is held against `end`, so a box whose body was cut short is still returned
    // with the size it claims.
    if (at + 8 > end) return std::nullopt;
    std::array<unsigned char, 16> bytes{};
    // A failed read leaves the stream's fail bit set, which would make every later seek fail too,
    // including those of the outer walk after an inner one.
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), 8)) return std::nullopt;
    Box box;
    box.start = at;
    box.type.assign(reinterpret_cast<const char*>(bytes.data()) + 4, 4);
    box.size = bigEndian(bytes.data(), 4);
    // A size of 1 says that the real size follows the type as 64 bits, which makes the header 16
    // bytes long.
    if (box.size == 1) {
        if (at + 16 > end || !in.read(reinterpret_cast<char*>(bytes.data()) + 8, 8))
            return std::nullopt;
        box.size = bigEndian(bytes.data() + 8, 8);
        box.header = 16;
    } else if (box.size == 0) {
        box.size = end - at;  // to the end
    }
    // A smaller size would step the walk back into this same header, and a 64-bit size of 0 would
    // keep it in place forever.
    if (box.size < box.header) return std::nullopt;
    return box;
}

// The codec library, or none when it cannot be opened: the functions below
// report every failure by their result.
const CodecLibrary* codecLibrary() {
    try {
        return &CodecLibrary::get();
    } catch (const MediaError&) {
        return nullptr;
    }
}

}  // namespace

// Reads headers only and seeks over the bodies, so a long recording costs a few small reads. With
// a 32-byte "ftyp" first, the next header is read at 32.
bool isFragmentedMP4(const fs::path& file) {
    std::error_code error;
    const auto length = fs::file_size(file, error);
    if (error) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::uint64_t at = 0;
    while (const auto box = boxAt(in, at, length)) {
        if (box->type == "moof") return true;
        if (box->type == "moov") {
            // The movie box may claim more than the file holds; its children are looked for only
            // up to the file's real end.
            const std::uint64_t end = std::min<std::uint64_t>(box->start + box->size, length);
            std::uint64_t inner = box->start + box->header;
            while (const auto child = boxAt(in, inner, end)) {
                if (child->type == "mvex") return true;
                inner += child->size;
            }
        }
        at += box->size;
    }
    return false;
}

bool replaceWithPlainM4A(const fs::path& file, std::int64_t primingSamples) {
    const CodecLibrary* library = codecLibrary();
    if (!library) return false;
    const CodecLibrary& ff = *library;
    const fs::path temporary = file.string() + ".partial";
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* copy = ff.av_packet_alloc();
    bool done = false;
    // Every return below goes through here. Until `done` is set the temporary file is removed;
    // after the rename there is none left to remove.
    auto finished = [&] {
        ff.av_packet_free(&copy);
        ff.avformat_close_input(&in);
        if (out) {
            if (out->pb) ff.avio_closep(&out->pb);
            ff.avformat_free_context(out);
        }
        std::error_code ignored;
        if (!done) fs::remove(temporary, ignored);
        return done;
    };
    // Only the local file, read as MPEG-4: nothing it says can make the
    // demuxer open anything else.
    AVDictionary* options = nullptr;
    ff.av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff.av_dict_set(&options, "format_whitelist", "mov", 0);
    // The explicit prefix keeps a colon in the file's name from being read as the end of a
    // protocol name.
    const std::string source = "file:" + file.string();
    const int opened = ff.avformat_open_input(&in, source.c_str(), nullptr, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open worked.
    ff.av_dict_free(&options);
    // Created here so that it is the owner's alone before any byte lands.
    const int fd = ::open(temporary.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    // Only the file's creation was wanted: avio_open below opens it again by name and leaves its
    // mode alone.
    if (fd >= 0) ::close(fd);
    AVStream* target = nullptr;
    // The order matters: each test relies on those before it, such as the stream count before
    // streams[0]. The sample rate must be positive because it becomes a denominator below.
    if (!copy || opened < 0 || fd < 0 || ff.avformat_find_stream_info(in, nullptr) < 0 ||
        in->nb_streams != 1 || in->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO ||
        in->streams[0]->codecpar->sample_rate <= 0 ||
        ff.avformat_alloc_output_context2(&out, nullptr, "ipod", temporary.c_str()) < 0 ||
        !(target = ff.avformat_new_stream(out, nullptr)) ||
        ff.avcodec_parameters_copy(target->codecpar, in->streams[0]->codecpar) < 0 ||
        ff.avio_open(&out->pb, temporary.c_str(), AVIO_FLAG_WRITE) < 0) {
        return finished();
    }
    // The source's tag may not suit the new container; 0 lets the muxer choose its own.
    target->codecpar->codec_tag = 0;
    // Only a request: writing the header may change it, so packets are rescaled to the value it
    // holds afterwards.
    target->time_base = in->streams[0]->time_base;
    // Priming is counted in samples, packet times in the stream's time base. At 16000 Hz, 1024
    // samples are 1024 units of 1/16000 s but 64 units of 1/1000 s.
    const std::int64_t shift =
        ff.av_rescale_q(primingSamples, AVRational{1, in->streams[0]->codecpar->sample_rate},
                        in->streams[0]->time_base);
    if (ff.avformat_write_header(out, nullptr) < 0) return finished();
    bool copied = true;
    // A packet cut short by a killed writer ends the copy.
    while (copied && ff.av_read_frame(in, copy) >= 0) {
        if (copy->flags & AV_PKT_FLAG_CORRUPT) {
            ff.av_packet_unref(copy);
            break;
        }
        // Negative times before the first heard sample become the edit
        // list's skip.
        if (copy->pts != AV_NOPTS_VALUE) copy->pts -= shift;
        if (copy->dts != AV_NOPTS_VALUE) copy->dts -= shift;
        ff.av_packet_rescale_ts(copy, in->streams[0]->time_base, target->time_base);
        copy->stream_index = 0;
        copied = ff.av_interleaved_write_frame(out, copy) >= 0;
        ff.av_packet_unref(copy);
    }
    // The trailer holds the index of a plain file, so it must be written before closing.
    // avio_closep also clears the pointer, which keeps finished() from closing it twice.
    if (!copied || ff.av_write_trailer(out) < 0 || ff.avio_closep(&out->pb) < 0) return finished();
    // Syncing through a new descriptor still flushes what the muxer wrote. It has to come before
    // the rename, or a power cut could leave the file's name on incomplete data.
    const int sync = ::open(temporary.c_str(), O_WRONLY | O_CLOEXEC);
    const bool durable = sync >= 0 && ::fsync(sync) == 0;
    if (sync >= 0) ::close(sync);
    std::error_code error;
    if (durable) fs::rename(temporary, file, error);
    done = durable && !error;
    return finished();
}

std::int64_t aacEncoderPriming(int sampleRate) {
    const CodecLibrary* library = codecLibrary();
    if (!library) return 0;
    const CodecLibrary& ff = *library;
    const AVCodec* aac = ff.avcodec_find_encoder_by_name("aac");
    if (!aac || sampleRate <= 0) return 0;
    AVCodecContext* codec = ff.avcodec_alloc_context3(aac);
    if (!codec) return 0;
    // FFmpeg's own AAC encoder takes planar float samples only and would refuse to open with
    // another format.
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = sampleRate;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    ff.av_channel_layout_copy(&codec->ch_layout, &mono);
    codec->time_base = AVRational{1, sampleRate};
    // The encoder fills in initial_padding while opening, so no audio has to be encoded to learn
    // it.
    const std::int64_t priming =
        ff.avcodec_open2(codec, aac, nullptr) >= 0 ? codec->initial_padding : 0;
    ff.avcodec_free_context(&codec);
    return priming;
}

}  // namespace platform::media
