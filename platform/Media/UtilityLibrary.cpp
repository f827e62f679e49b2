#include "Media/UtilityLibrary.h"

#include "Log/Log.h"
#include "Media/OpenedLibrary.h"

extern "C" {
#include <libavutil/macros.h>
#include <libavutil/version.h>
}

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform::media {

namespace {

// The most FFmpeg may allocate at once; see resolveFrom.
constexpr std::size_t maximumAllocationBytes = std::size_t{256} << 20;

// FFmpeg writes its own warnings to the terminal unless told otherwise;
// they belong in the app's log, at debug level, as none is the user's.
void forwardLibraryLog(void*, int level, const char* format, va_list args) {
    if (level > AV_LOG_WARNING) return;
    static const Logger* log = new Logger("media", "FFmpeg");
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    log->debug("{}", text);
}

}  // namespace

std::string UtilityLibrary::errorText(int code) const {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

const char* UtilityLibrary::fileName() {
    return "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
}

void UtilityLibrary::resolveFrom(const OpenedLibrary& library) {
    library.resolve("av_channel_layout_copy", av_channel_layout_copy);
    library.resolve("av_dict_free", av_dict_free);
    library.resolve("av_dict_set", av_dict_set);
    library.resolve("av_dict_set_int", av_dict_set_int);
    library.resolve("av_frame_alloc", av_frame_alloc);
    library.resolve("av_frame_free", av_frame_free);
    library.resolve("av_frame_get_buffer", av_frame_get_buffer);
    library.resolve("av_frame_make_writable", av_frame_make_writable);
    library.resolve("av_frame_unref", av_frame_unref);
    library.resolve("av_get_packed_sample_fmt", av_get_packed_sample_fmt);
    library.resolve("av_int_list_length_for_size", av_int_list_length_for_size);
    library.resolve("av_log_set_callback", av_log_set_callback);
    library.resolve("av_max_alloc", av_max_alloc);
    library.resolve("av_opt_set", av_opt_set);
    library.resolve("av_opt_set_bin", av_opt_set_bin);
    library.resolve("av_opt_set_double", av_opt_set_double);
    library.resolve("av_rescale_q", av_rescale_q);
    library.resolve("av_sample_fmt_is_planar", av_sample_fmt_is_planar);
    library.resolve("av_strerror", av_strerror);
    // One library in the process, whichever of its users opens it first.
    static std::once_flag configured;
    std::call_once(configured, [this] {
        av_log_set_callback(forwardLibraryLog);
        // Containers declare the sizes of their tags and chunks, and FFmpeg
        // allocates what they declare before reading it: a 200-byte WAV file
        // whose metadata claims 1.6 GB takes 1.6 GB until the read comes up
        // short. Nothing audio needs comes near this bound (the index of a
        // day-long recording does not), so a larger claim fails as a
        // damaged file does instead of taking the computer's memory.
        av_max_alloc(maximumAllocationBytes);
    });
}

}  // namespace platform::media
