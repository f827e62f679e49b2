/*
 * Builds the table of FFmpeg functions by opening three shared libraries at run time and looking
 * each function up by name. Callers go through CodecLibrary::get(), which has openCodecLibrary
 * build the table and hands out a constant reference to it. The inherited utility members are
 * filled first, then the container functions, then the codec functions. A library or name that
 * cannot be found throws out of the whole build, so no caller receives a table with gaps.
 */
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
    // The utility library first, then the codec library: the container
    // library needs both.
    const char* codecFile = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
    // The major version is that of the headers compiled against: with 60 the name becomes
    // "libavformat.so.60". OpenedLibrary keeps only the pointer, which is enough for a string
    // literal.
    const char* formatFile = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
    const OpenedLibrary util(UtilityLibrary::fileName(), kind);
    const OpenedLibrary codec(codecFile, kind);
    const OpenedLibrary format(formatFile, kind);
    CodecLibrary library;
    library.resolveFrom(util);
    // The compiler does not compare the string with the member, to whose type resolve() casts the
    // address. A name paired with the wrong member would build and then be called with the wrong
    // signature.
    format.resolve("av_find_best_stream", library.av_find_best_stream);
    format.resolve("av_interleaved_write_frame", library.av_interleaved_write_frame);
    format.resolve("av_read_frame", library.av_read_frame);
    format.resolve("av_write_trailer", library.av_write_trailer);
    format.resolve("avformat_alloc_output_context2", library.avformat_alloc_output_context2);
    format.resolve("avformat_close_input", library.avformat_close_input);
    format.resolve("avformat_find_stream_info", library.avformat_find_stream_info);
    format.resolve("avformat_free_context", library.avformat_free_context);
    format.resolve("avformat_new_stream", library.avformat_new_stream);
    format.resolve("avformat_open_input", library.avformat_open_input);
    format.resolve("avformat_seek_file", library.avformat_seek_file);
    format.resolve("avformat_write_header", library.avformat_write_header);
    format.resolve("avio_closep", library.avio_closep);
    format.resolve("avio_flush", library.avio_flush);
    format.resolve("avio_open", library.avio_open);
    format.resolve("avio_seek", library.avio_seek);
    // The packet functions are looked up in the codec library, although av_read_frame, with the
    // same prefix, belongs to the container library.
    codec.resolve("av_packet_alloc", library.av_packet_alloc);
    codec.resolve("av_packet_free", library.av_packet_free);
    codec.resolve("av_packet_rescale_ts", library.av_packet_rescale_ts);
    codec.resolve("av_packet_unref", library.av_packet_unref);
    codec.resolve("avcodec_alloc_context3", library.avcodec_alloc_context3);
    codec.resolve("avcodec_find_encoder_by_name", library.avcodec_find_encoder_by_name);
    codec.resolve("avcodec_flush_buffers", library.avcodec_flush_buffers);
    codec.resolve("avcodec_free_context", library.avcodec_free_context);
    codec.resolve("avcodec_open2", library.avcodec_open2);
    codec.resolve("avcodec_parameters_copy", library.avcodec_parameters_copy);
    codec.resolve("avcodec_parameters_from_context", library.avcodec_parameters_from_context);
    codec.resolve("avcodec_parameters_to_context", library.avcodec_parameters_to_context);
    codec.resolve("avcodec_receive_frame", library.avcodec_receive_frame);
    codec.resolve("avcodec_receive_packet", library.avcodec_receive_packet);
    codec.resolve("avcodec_send_frame", library.avcodec_send_frame);
    codec.resolve("avcodec_send_packet", library.avcodec_send_packet);
    // The three OpenedLibrary objects end here while the table's pointers live on, which relies on
    // opened libraries staying loaded for the process.
    return library;
}

}  // namespace

const CodecLibrary& CodecLibrary::get() {
    return modules::openedOnce<CodecLibrary, openCodecLibrary>();
}

}  // namespace platform::media
