#pragma once
// FFmpeg's container and codec libraries, opened the first time a file is
// read or written rather than linked (see OpenedLibrary.h). The functions
// keep FFmpeg's names, so a call through the table reads as the call it is.

#include "Media/MediaError.h"
#include "Media/UtilityLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform::media {

struct CodecLibrary : UtilityLibrary {
    decltype(&::av_find_best_stream) av_find_best_stream = nullptr;
    decltype(&::av_interleaved_write_frame) av_interleaved_write_frame = nullptr;
    decltype(&::av_read_frame) av_read_frame = nullptr;
    decltype(&::av_write_trailer) av_write_trailer = nullptr;
    decltype(&::avformat_alloc_output_context2) avformat_alloc_output_context2 = nullptr;
    decltype(&::avformat_close_input) avformat_close_input = nullptr;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info = nullptr;
    decltype(&::avformat_free_context) avformat_free_context = nullptr;
    decltype(&::avformat_new_stream) avformat_new_stream = nullptr;
    decltype(&::avformat_open_input) avformat_open_input = nullptr;
    decltype(&::avformat_seek_file) avformat_seek_file = nullptr;
    decltype(&::avformat_write_header) avformat_write_header = nullptr;
    decltype(&::avio_closep) avio_closep = nullptr;
    decltype(&::avio_flush) avio_flush = nullptr;
    decltype(&::avio_open) avio_open = nullptr;
    decltype(&::avio_seek) avio_seek = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_rescale_ts) av_packet_rescale_ts = nullptr;
    decltype(&::av_packet_unref) av_packet_unref = nullptr;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name = nullptr;
    decltype(&::avcodec_flush_buffers) avcodec_flush_buffers = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_parameters_copy) avcodec_parameters_copy = nullptr;
    decltype(&::avcodec_parameters_from_context) avcodec_parameters_from_context = nullptr;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
    decltype(&::avcodec_receive_packet) avcodec_receive_packet = nullptr;
    decltype(&::avcodec_send_frame) avcodec_send_frame = nullptr;
    decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;

    // The position of `context` in its file (FFmpeg's avio_tell, which is
    // inline in its header).
    std::int64_t avio_tell(AVIOContext* context) const { return avio_seek(context, 0, SEEK_CUR); }

    // The libraries of the FFmpeg this program was built against. Throws
    // MediaError (cannotOpen) naming the library and why when one cannot be
    // opened or lacks a function; a later call tries again.
    static const CodecLibrary& get();
};

}  // namespace platform::media
