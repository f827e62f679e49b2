/*
 * Fills a table of libsoxr function pointers by looking up each name in the shared library at run
 * time; get() hands out the one table.
 */
#include "Media/SoxrLibrary.h"

#include "Media/OpenedLibrary.h"

namespace platform::media {

namespace {

SoxrLibrary openSoxrLibrary() {
    // The library's ABI has kept this name since its first release.
    const OpenedLibrary opened("libsoxr.so.0", MediaError::Kind::resamplerFailed);
    SoxrLibrary library;
    // The string picks the symbol and the member gives the type it is called through, so both must
    // name the same function.
    opened.resolve("soxr_create", library.soxr_create);
    opened.resolve("soxr_delay", library.soxr_delay);
    opened.resolve("soxr_delete", library.soxr_delete);
    opened.resolve("soxr_error", library.soxr_error);
    opened.resolve("soxr_io_spec", library.soxr_io_spec);
    opened.resolve("soxr_output", library.soxr_output);
    opened.resolve("soxr_process", library.soxr_process);
    opened.resolve("soxr_quality_spec", library.soxr_quality_spec);
    opened.resolve("soxr_set_input_fn", library.soxr_set_input_fn);
    return library;
}

}  // namespace

const SoxrLibrary& SoxrLibrary::get() {
    return modules::openedOnce<SoxrLibrary, openSoxrLibrary>();
}

}  // namespace platform::media
