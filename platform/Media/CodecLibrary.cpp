#include "Media/CodecLibrary.h"

#include "Media/OpenedLibrary.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/macros.h>
}

namespace platform::media {

namespace {

CodecLibrary openCodecLibrary() {
    constexpr auto kind = MediaError::Kind::cannotOpen;
    // The codec library first: the container library needs it.
    const char* codecFile = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
    const char* formatFile = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
    void* codec = openLibrary(codecFile, kind);
    void* format = openLibrary(formatFile, kind);
    CodecLibrary library;
    resolveSymbol(format, formatFile, "av_find_best_stream", library.av_find_best_stream, kind);
    resolveSymbol(format, formatFile, "av_interleaved_write_frame",
                  library.av_interleaved_write_frame, kind);
    resolveSymbol(format, formatFile, "av_read_frame", library.av_read_frame, kind);
    resolveSymbol(format, formatFile, "av_write_trailer", library.av_write_trailer, kind);
    resolveSymbol(format, formatFile, "avformat_alloc_output_context2",
                  library.avformat_alloc_output_context2, kind);
    resolveSymbol(format, formatFile, "avformat_close_input", library.avformat_close_input, kind);
    resolveSymbol(format, formatFile, "avformat_find_stream_info",
                  library.avformat_find_stream_info, kind);
    resolveSymbol(format, formatFile, "avformat_free_context", library.avformat_free_context, kind);
    resolveSymbol(format, formatFile, "avformat_new_stream", library.avformat_new_stream, kind);
    resolveSymbol(format, formatFile, "avformat_open_input", library.avformat_open_input, kind);
    resolveSymbol(format, formatFile, "avformat_seek_file", library.avformat_seek_file, kind);
    resolveSymbol(format, formatFile, "avformat_write_header", library.avformat_write_header, kind);
    resolveSymbol(format, formatFile, "avio_closep", library.avio_closep, kind);
    resolveSymbol(format, formatFile, "avio_flush", library.avio_flush, kind);
    resolveSymbol(format, formatFile, "avio_open", library.avio_open, kind);
    resolveSymbol(format, formatFile, "avio_seek", library.avio_seek, kind);
    resolveSymbol(codec, codecFile, "av_packet_alloc", library.av_packet_alloc, kind);
    resolveSymbol(codec, codecFile, "av_packet_free", library.av_packet_free, kind);
    resolveSymbol(codec, codecFile, "av_packet_rescale_ts", library.av_packet_rescale_ts, kind);
    resolveSymbol(codec, codecFile, "av_packet_unref", library.av_packet_unref, kind);
    resolveSymbol(codec, codecFile, "avcodec_alloc_context3", library.avcodec_alloc_context3, kind);
    resolveSymbol(codec, codecFile, "avcodec_find_encoder_by_name",
                  library.avcodec_find_encoder_by_name, kind);
    resolveSymbol(codec, codecFile, "avcodec_flush_buffers", library.avcodec_flush_buffers, kind);
    resolveSymbol(codec, codecFile, "avcodec_free_context", library.avcodec_free_context, kind);
    resolveSymbol(codec, codecFile, "avcodec_open2", library.avcodec_open2, kind);
    resolveSymbol(codec, codecFile, "avcodec_parameters_copy", library.avcodec_parameters_copy,
                  kind);
    resolveSymbol(codec, codecFile, "avcodec_parameters_from_context",
                  library.avcodec_parameters_from_context, kind);
    resolveSymbol(codec, codecFile, "avcodec_parameters_to_context",
                  library.avcodec_parameters_to_context, kind);
    resolveSymbol(codec, codecFile, "avcodec_receive_frame", library.avcodec_receive_frame, kind);
    resolveSymbol(codec, codecFile, "avcodec_receive_packet", library.avcodec_receive_packet, kind);
    resolveSymbol(codec, codecFile, "avcodec_send_frame", library.avcodec_send_frame, kind);
    resolveSymbol(codec, codecFile, "avcodec_send_packet", library.avcodec_send_packet, kind);
    return library;
}

}  // namespace

const CodecLibrary& CodecLibrary::get() {
    return openedOnce(&openCodecLibrary);
}

}  // namespace platform::media
