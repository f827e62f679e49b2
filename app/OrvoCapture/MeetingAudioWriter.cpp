/*
 * Encodes each track's mono float samples to AAC on that track's own worker thread, into a
 * fragmented M4A file that is turned into a plain one at close. A block is counted under the
 * writer's lock, copied and queued; the worker opens the file at the first block, cuts the samples
 * into encoder frames and writes the resulting packets. The lock guards the received count, the
 * closed flag and the first failure, while FFmpeg's objects stay with the worker. Finishing
 * refuses further blocks, closes on that same worker, then compares the seconds written with the
 * seconds received. A recording pairs two such writers over one folder.
 */
#include "OrvoCapture/MeetingAudioWriter.h"

#include "AudioCommon/SerialWorker.h"
#include "Files/Files.h"
#include "Media/CodecLibrary.h"
#include "Media/MediaError.h"
#include "Media/PlainM4A.h"
#include "OrvoCapture/CaptureLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>

namespace OrvoCapture {

namespace fs = std::filesystem;

namespace {

std::string trackName(OrvoDomain::Track track) {
    return std::string(OrvoDomain::rawValue(track));
}

}  // namespace

// The file and its encoder, used only on the writer's thread.
struct TrackAudioWriter::Encoder {
    // FFmpeg, opened by the first writer to open its file.
    const platform::media::CodecLibrary* codecs = nullptr;
    // Gives the worker the path, rates and failure slot; the owner declares its encoder last, so
    // these outlive it.
    TrackAudioWriter& owner;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Samples too few to fill an encoder frame wait here for the next block or the close.
    std::vector<float> pending;
    std::int64_t writtenFrames = 0;  // samples handed to the encoder
    // The file's size at the end of its last whole fragment: every byte
    // before it reached the file without an error.
    std::int64_t wholeBytes = 0;
    // Set once the header is written; until then drain() does nothing and close() answers 0.
    bool opened = false;
    // The worker's own flag, read without the lock; other threads see the copy in the owner's
    // failure_.
    bool failed = false;
    bool finished = false;
    double answer = 0;
    // Last member: its thread ends before the state above goes.
    AudioCommon::SerialWorker queue;

    explicit Encoder(TrackAudioWriter& owner) : owner(owner) {}

    ~Encoder() { release(); }

    // Runs at close and again from the destructor. FFmpeg's free functions null the pointers they
    // are given, so the second run finds nothing to free. The stream belongs to the format context
    // and goes with it.
    void release() {
        if (!codecs) return;  // nothing of FFmpeg's was made
        codecs->av_frame_free(&frame);
        codecs->av_packet_free(&packet);
        codecs->avcodec_free_context(&codec);
        if (format) {
            // The format context does not close its file itself, so this must come before the
            // context is freed.
            if (format->pb) codecs->avio_closep(&format->pb);
            codecs->avformat_free_context(format);
            format = nullptr;
        }
    }

    // Only the first failure counts; what was written stays in the file, up
    // to its last whole fragment.
    void fail(const char* stage, int code) {
        if (failed) return;
        failed = true;
        const int errorNumber = platform::media::systemErrorNumber(code);
        {
            // failure() may be reading from another thread; the lock is let go again before the
            // logging.
            std::lock_guard guard(owner.lock_);
            owner.failure_ = AudioWriteFailure{owner.track_, stage, errorNumber};
        }
        captureLog().error("audio writer failed ({}, code {}, {}): {}", platform::pub(stage),
                           platform::pub(code), platform::pub(errorText(code)),
                           platform::pub(trackName(owner.track_)));
    }

    // A failure to open the file or FFmpeg itself comes before FFmpeg can
    // word it; its code is a system error's.
    std::string errorText(int code) const {
        if (codecs) return codecs->errorText(code);
        // System errors are small negative numbers: -2 is worded as ENOENT. FFmpeg's own codes lie
        // far below -4096 and mean nothing to strerror.
        return code < 0 && code > -4096 ? std::strerror(-code) : "unknown error";
    }

    // Each packet is flushed as it is written, so the file ends at whole
    // boxes after every write that met no error. A write error the muxer
    // did not answer with shows on the I/O context.
    bool noteWritten(const char* stage) {
        if (format->pb->error < 0) {
            fail(stage, format->pb->error);
            return false;
        }
        // The muxer holds a fragment's packets in memory until it cuts the fragment, so this
        // position moves only when a whole one goes out.
        wholeBytes = codecs->avio_tell(format->pb);
        return true;
    }

    // FFmpeg answers errors as negative numbers; zero and positive values are success, and
    // avformat_write_header can answer 1.
    bool check(int code, const char* stage) {
        if (code >= 0) return true;
        fail(stage, code);
        return false;
    }

    // Each early return has gone through fail(), so append() does not try to open again. Whatever
    // was made by then is freed by the destructor, since close() returns early for a file that
    // never opened.
    bool open() {
        std::error_code ignored;
        // The mode given to open() applies only to a file it creates; a leftover file would keep
        // its old permissions.
        fs::remove(owner.url_, ignored);
        const fs::path folder = owner.url_.parent_path();
        if (!folder.empty()) platform::files::createOwnerOnlyDirectories(folder, ignored);
        // Created here so that it is the owner's alone before any byte lands.
        const int fd = ::open(owner.url_.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            fail("open", AVERROR(errno));
            return false;
        }
        ::close(fd);

        try {
            // When get() throws, codecs stays null, which is how release() and errorText() know
            // that no FFmpeg call can be made.
            codecs = &platform::media::CodecLibrary::get();
        } catch (const platform::media::MediaError& error) {
            captureLog().error("audio writer: {}", platform::pub(error.detail()));
            fail("open", AVERROR(ELIBACC));
            return false;
        }
        const AVCodec* aac = codecs->avcodec_find_encoder_by_name("aac");
        if (!aac) {
            fail("open", AVERROR_ENCODER_NOT_FOUND);
            return false;
        }
        // "ipod" is FFmpeg's name for its M4A muxer; naming it keeps the choice independent of the
        // file name.
        if (!check(codecs->avformat_alloc_output_context2(&format, nullptr, "ipod",
                                                          owner.url_.c_str()),
                   "open")) {
            return false;
        }
        stream = codecs->avformat_new_stream(format, nullptr);
        codec = codecs->avcodec_alloc_context3(aac);
        frame = codecs->av_frame_alloc();
        packet = codecs->av_packet_alloc();
        if (!stream || !codec || !frame || !packet) {
            fail("open", AVERROR(ENOMEM));
            return false;
        }
        const int rate = static_cast<int>(std::lround(owner.sampleRate_));
        // Planar floats: with a single channel, plane 0 is the whole signal, so drain() can copy
        // samples into it unchanged.
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = rate;
        const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        codecs->av_channel_layout_copy(&codec->ch_layout, &mono);
        codec->bit_rate = owner.bitRate_;
        codec->time_base = AVRational{1, rate};
        // MP4 keeps the AAC configuration in the file header, not in the packets. The encoder must
        // know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (!check(codecs->avcodec_open2(codec, aac, nullptr), "open")) return false;
        // Only an opened encoder has its configuration bytes ready, so the copy to the stream
        // comes after avcodec_open2.
        if (!check(codecs->avcodec_parameters_from_context(stream->codecpar, codec), "open"))
            return false;
        // Only a request: writing the header may change it, which is why writePackets() rescales
        // with the stream's value of that moment.
        stream->time_base = AVRational{1, rate};
        if (!check(codecs->avio_open(&format->pb, owner.url_.c_str(), AVIO_FLAG_WRITE), "open")) {
            return false;
        }
        // Every fragment reaches the file as it is cut, so a killed process
        // leaves all whole fragments behind.
        format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        AVDictionary* options = nullptr;
        // empty_moov writes the header up front without any samples, so the file can be read
        // before its end is written; default_base_moof makes offsets count from each fragment's
        // own start.
        codecs->av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
        // FFmpeg takes microseconds: 0.25 s becomes 250000.
        codecs->av_dict_set_int(
            &options, "frag_duration",
            static_cast<std::int64_t>(std::llround(owner.fragmentSeconds_ * 1e6)), 0);
        codecs->av_dict_set(&options, "flush_packets", "1", 0);
        const int header = codecs->avformat_write_header(format, &options);
        // The muxer leaves options it did not use in the dictionary, so it is freed before the
        // result is looked at, on success and failure alike.
        codecs->av_dict_free(&options);
        if (!check(header, "open")) return false;
        // Set before the write is checked, so that a header that failed to reach the disk still
        // gets the cut in close().
        opened = true;
        return noteWritten("open");
    }

    bool writePackets() {
        for (;;) {
            const int received = codecs->avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more samples, EOF that it is empty after the closing
            // null frame; both end the loop normally.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (!check(received, "append")) return false;
            codecs->av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, ready for the next
            // receive.
            if (!check(codecs->av_interleaved_write_frame(format, packet), "append")) return false;
            if (!noteWritten("append")) return false;
        }
    }

    // Encodes whole encoder frames; with `force` also the last short one.
    void drain(bool force) {
        if (!opened || failed) return;
        // A frame size of 0 means the encoder accepts any length; 1024 is used then.
        const auto size =
            static_cast<std::size_t>(codec->frame_size > 0 ? codec->frame_size : 1024);
        std::size_t at = 0;
        // With a frame size of 1024 and 2500 samples pending, two frames go out and 452 samples
        // stay; with force those 452 go out as a short third frame.
        while (!failed && (pending.size() - at >= size || (force && pending.size() > at))) {
            const std::size_t count = std::min(size, pending.size() - at);
            // The encoder may still hold the previous buffer, so each round drops its reference
            // and gets a new one. Format, sample count and layout must be set before
            // av_frame_get_buffer, which sizes the buffer from them.
            codecs->av_frame_unref(frame);
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;
            frame->nb_samples = static_cast<int>(count);
            codecs->av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
            if (!check(codecs->av_frame_get_buffer(frame, 0), "append")) break;
            std::copy_n(pending.data() + at, count, reinterpret_cast<float*>(frame->data[0]));
            frame->pts = writtenFrames;  // in samples
            if (!check(codecs->avcodec_send_frame(codec, frame), "append")) break;
            writtenFrames += static_cast<std::int64_t>(count);
            at += count;
            if (!writePackets()) break;
        }
        // Removes all sent samples in one move after the loop instead of shifting the rest for
        // each frame.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    }

    void append(std::vector<float> samples) {
        // A failed open or write ends up here too: later blocks are dropped, though the owner
        // still counts them as received.
        if (failed || finished) return;
        if (!opened && !open()) return;
        pending.insert(pending.end(), samples.begin(), samples.end());
        drain(false);
    }

    double close() {
        if (finished) return answer;
        finished = true;
        if (!opened) return answer = 0;
        drain(true);
        pending.clear();
        if (!failed) {
            // A null frame tells the encoder that no more input comes, so it gives up the packets
            // it still holds; they are collected only if it accepted the null frame.
            check(codecs->avcodec_send_frame(codec, nullptr), "append") && writePackets();
        }
        // After a failure the trailer would only add a partial fragment.
        if (!failed) {
            const int trailer = codecs->av_write_trailer(format);
            if (trailer < 0) fail("close", trailer);
            // The trailer's own writes can fail without it answering so.
            codecs->avio_flush(format->pb);
            if (!failed && format->pb->error < 0) fail("close", format->pb->error);
        }
        // 40000 samples at 16000 Hz give 2.5 s. After a failure this counts samples that never
        // reached the file, so it is replaced below by what the file holds.
        answer = static_cast<double>(writtenFrames) / owner.sampleRate_;
        // Read now because release() frees the codec context.
        const int priming = codec->initial_padding;
        // Closes the file, writing out what is still buffered; done later, those bytes could land
        // after the cut.
        release();
        if (failed) {
            cutToWholeFragments();
            answer = secondsInFile(owner.url_, owner.sampleRate_);
        }
        // The fragmented file stays on any failure of the plain copy.
        platform::media::replaceWithPlainM4A(owner.url_, priming);
        std::error_code ignored;
        // Measured after the plain copy, so the log shows the size of the file that stays.
        const auto bytes = fs::file_size(owner.url_, ignored);
        captureLog().info("audio closed: {}, {:.1f} s, {} bytes",
                          platform::pub(trackName(owner.track_)), platform::pub(answer),
                          platform::pub(ignored ? std::uintmax_t{0} : bytes));
        return answer;
    }

    // Whatever a failed write left after the last whole fragment goes, so
    // every reader sees a file that ends at a whole frame.
    void cutToWholeFragments() {
        if (::truncate(owner.url_.c_str(), static_cast<off_t>(wholeBytes)) != 0) {
            captureLog().error("audio file of {} could not be cut to its whole fragments: {}",
                               platform::pub(trackName(owner.track_)),
                               platform::pub(errorText(AVERROR(errno))));
        }
    }

    // The seconds of audio the packets of a file hold; 0 when it has none.
    double secondsInFile(const fs::path& file, double sampleRate) const {
        AVFormatContext* input = nullptr;
        // On failure avformat_open_input frees the context itself, so there is nothing to close.
        if (codecs->avformat_open_input(&input, file.c_str(), nullptr, nullptr) < 0) return 0;
        std::int64_t samples = 0;
        if (codecs->avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams > 0) {
            const AVRational base = input->streams[0]->time_base;
            const AVRational perSample{1, static_cast<int>(std::lround(sampleRate))};
            AVPacket* read = codecs->av_packet_alloc();
            while (read && codecs->av_read_frame(input, read) >= 0) {
                // Converts from the stream's time base to samples: 125 packets of 1024 samples add
                // up to 128000, which is 8 s at 16000 Hz.
                samples += codecs->av_rescale_q(read->duration, base, perSample);
                codecs->av_packet_unref(read);
            }
            codecs->av_packet_free(&read);
        }
        codecs->avformat_close_input(&input);
        return static_cast<double>(samples) / sampleRate;
    }
};

// Touches no file: a track that never receives a sample leaves none behind.
TrackAudioWriter::TrackAudioWriter(OrvoDomain::Track track, fs::path url, double sampleRate,
                                   std::int64_t bitRate, double fragmentSeconds)
    : track_(track),
      url_(std::move(url)),
      sampleRate_(sampleRate),
      bitRate_(bitRate),
      fragmentSeconds_(fragmentSeconds),
      encoder_(std::make_unique<Encoder>(*this)) {}

// Closes the file if nobody has, while the members the worker reads through its owner still exist.
TrackAudioWriter::~TrackAudioWriter() {
    finish();
}

void TrackAudioWriter::append(std::span<const float> samples) {
    if (samples.empty()) return;
    {
        std::lock_guard guard(lock_);
        if (closed_) return;
        receivedFrames_ += static_cast<std::int64_t>(samples.size());
    }
    // The span is the caller's memory, so the block is copied. The bare pointer holds because the
    // queue is a member of the encoder it points to.
    encoder_->queue.post([encoder = encoder_.get(),
                          block = std::vector<float>(samples.begin(), samples.end())]() mutable {
        encoder->append(std::move(block));
    });
}

// Counts what was received, so it runs ahead of the file and includes samples a failed write lost.
double TrackAudioWriter::durationSeconds() const {
    std::lock_guard guard(lock_);
    return static_cast<double>(receivedFrames_) / sampleRate_;
}

std::optional<AudioWriteFailure> TrackAudioWriter::failure() const {
    std::lock_guard guard(lock_);
    return failure_;
}

double TrackAudioWriter::finish() {
    {
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    double seconds = 0;
    // Waits for the worker, so the captured local stays valid.
    encoder_->queue.runSync([&] { seconds = encoder_->close(); });
    std::int64_t received = 0;
    {
        std::lock_guard guard(lock_);
        received = receivedFrames_;
    }
    const double expected = static_cast<double>(received) / sampleRate_;
    // Half a sample of tolerance, 0.00003125 s at 16000 Hz, absorbs rounding while a single
    // missing sample is still logged.
    if (seconds + 0.5 / sampleRate_ < expected) {
        captureLog().error("audio file of {} holds {:.3f} s of {:.3f} s received",
                           platform::pub(trackName(track_)), platform::pub(seconds),
                           platform::pub(expected));
    }
    return seconds;
}

// The constructor looks up both tracks with at(), which throws for a missing entry.
const std::map<OrvoDomain::Track, std::string>& MeetingAudioRecording::fileNames() {
    static const std::map<OrvoDomain::Track, std::string> names = {
        {OrvoDomain::Track::me, "mic-me.m4a"}, {OrvoDomain::Track::others, "system-others.m4a"}};
    return names;
}

// The paths are built from the member, as the parameter has been moved from; directory_ must stay
// declared before the two writers.
MeetingAudioRecording::MeetingAudioRecording(fs::path directory, double sampleRate)
    : directory_(std::move(directory)),
      me_(std::make_shared<TrackAudioWriter>(OrvoDomain::Track::me,
                                             directory_ / fileNames().at(OrvoDomain::Track::me),
                                             sampleRate, 32000, trackFragmentSeconds)),
      others_(std::make_shared<TrackAudioWriter>(
          OrvoDomain::Track::others, directory_ / fileNames().at(OrvoDomain::Track::others),
          sampleRate, 32000, trackFragmentSeconds)) {}

std::shared_ptr<TrackAudioWriter> MeetingAudioRecording::writer(OrvoDomain::Track track) const {
    // Anything but others gets the me writer, so the answer is never null.
    return track == OrvoDomain::Track::others ? others_ : me_;
}

namespace {

OrvoUI::Model::Track modelTrack(OrvoDomain::Track track) {
    return track == OrvoDomain::Track::others ? OrvoUI::Model::Track::others
                                              : OrvoUI::Model::Track::me;
}

}  // namespace

std::vector<OrvoUI::Model::LiveAudioFile> MeetingAudioRecording::files() const {
    return {{modelTrack(me_->track()), me_->url(), me_->durationSeconds()},
            {modelTrack(others_->track()), others_->url(), others_->durationSeconds()}};
}

std::optional<AudioWriteFailure> MeetingAudioRecording::failure() const {
    // When both tracks have failed, the me track's failure is the one answered.
    if (auto mine = me_->failure()) return mine;
    return others_->failure();
}

std::vector<OrvoUI::Model::LiveAudioFile> MeetingAudioRecording::finish() {
    // Both tracks close at once.
    auto mine = std::async(std::launch::async, [this] { return me_->finish(); });
    const double theirs = others_->finish();
    // get() waits for the other thread, so the list is made only when both files are closed.
    return {{modelTrack(me_->track()), me_->url(), mine.get()},
            {modelTrack(others_->track()), others_->url(), theirs}};
}

// Does not stop the writers: a first block still queued would create its file again, so finish()
// comes first.
void MeetingAudioRecording::discard() {
    std::error_code ignored;
    fs::remove(me_->url(), ignored);
    fs::remove(others_->url(), ignored);
    // An error in either test keeps the folder. Each call resets the code when it succeeds, so an
    // earlier failed delete does not count here.
    if (fs::is_directory(directory_, ignored) && fs::is_empty(directory_, ignored) && !ignored) {
        fs::remove(directory_, ignored);
    }
}

}  // namespace OrvoCapture
