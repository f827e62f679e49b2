#pragma once
// The resampling library, opened the first time a resampler is made rather
// than linked (see OpenedLibrary.h). The functions keep the library's names,
// so a call through the table reads as the call it is.

#include "Media/MediaError.h"

#include <soxr.h>

namespace platform::media {

struct SoxrLibrary {
    decltype(&::soxr_create) soxr_create = nullptr;
    decltype(&::soxr_delay) soxr_delay = nullptr;
    decltype(&::soxr_delete) soxr_delete = nullptr;
    decltype(&::soxr_error) soxr_error = nullptr;
    decltype(&::soxr_io_spec) soxr_io_spec = nullptr;
    decltype(&::soxr_output) soxr_output = nullptr;
    decltype(&::soxr_process) soxr_process = nullptr;
    decltype(&::soxr_quality_spec) soxr_quality_spec = nullptr;
    decltype(&::soxr_set_input_fn) soxr_set_input_fn = nullptr;

    // The library the header describes. Throws MediaError (resamplerFailed)
    // naming the library and why when it cannot be opened or lacks a
    // function; a later call tries again.
    static const SoxrLibrary& get();
};

}  // namespace platform::media
