#pragma once
// The functions of FFmpeg's utility library (frames, dictionaries, options,
// errors, time bases) that the program calls, opened with the codec or the
// filter library that needs them rather than linked: both load it anyway,
// and linked it would bring the hardware decoders' libraries into every
// start of the program. The functions keep FFmpeg's names, so a call
// through a table reads as the call it is.

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include <climits>
#include <cstdint>
#include <string>

namespace platform::media {

class OpenedLibrary;

struct UtilityLibrary {
    decltype(&::av_channel_layout_copy) av_channel_layout_copy = nullptr;
    decltype(&::av_dict_free) av_dict_free = nullptr;
    decltype(&::av_dict_set) av_dict_set = nullptr;
    decltype(&::av_dict_set_int) av_dict_set_int = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;
    decltype(&::av_frame_get_buffer) av_frame_get_buffer = nullptr;
    decltype(&::av_frame_make_writable) av_frame_make_writable = nullptr;
    decltype(&::av_frame_unref) av_frame_unref = nullptr;
    decltype(&::av_get_packed_sample_fmt) av_get_packed_sample_fmt = nullptr;
    decltype(&::av_int_list_length_for_size) av_int_list_length_for_size = nullptr;
    decltype(&::av_log_set_callback) av_log_set_callback = nullptr;
    decltype(&::av_max_alloc) av_max_alloc = nullptr;
    decltype(&::av_opt_set) av_opt_set = nullptr;
    decltype(&::av_opt_set_bin) av_opt_set_bin = nullptr;
    decltype(&::av_opt_set_double) av_opt_set_double = nullptr;
    decltype(&::av_rescale_q) av_rescale_q = nullptr;
    decltype(&::av_sample_fmt_is_planar) av_sample_fmt_is_planar = nullptr;
    decltype(&::av_strerror) av_strerror = nullptr;

    // Sets the list option `name` to `values` up to `term` (FFmpeg's
    // av_opt_set_int_list, a macro in its header that would hide a member
    // of its name).
    template <typename Value>
    int setIntListOption(void* object, const char* name, const Value* values, std::uint64_t term,
                         int flags) const {
        const unsigned length = av_int_list_length_for_size(sizeof(Value), values, term);
        if (length > INT_MAX / sizeof(Value)) return AVERROR(EINVAL);
        return av_opt_set_bin(object, name, reinterpret_cast<const std::uint8_t*>(values),
                              static_cast<int>(length * sizeof(Value)), flags);
    }

    // FFmpeg's words for the error `code`.
    std::string errorText(int code) const;

    // The file name of the utility library this program was built against.
    static const char* fileName();
    // Sets every function from `library`, the utility library; throws
    // MediaError when one is missing.
    void resolveFrom(const OpenedLibrary& library);
};

}  // namespace platform::media
