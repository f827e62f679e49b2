/*
 * Opens libavfilter and fills a table of its functions, together with the utility functions the
 * table inherits. FilterLibrary::get() is the way in; a failed open or lookup throws before a
 * table is returned, so callers get a full table or a MediaError.
 */
#include "Media/FilterLibrary.h"

#include "Media/OpenedLibrary.h"

extern "C" {
#include <libavfilter/version_major.h>
#include <libavutil/macros.h>
}

namespace platform::media {

namespace {

FilterLibrary openFilterLibrary() {
    // Makes a missing filter library reach the user as "The audio could not be converted." rather
    // than as a file that could not be opened.
    constexpr auto kind = MediaError::Kind::resamplerFailed;
    const char* file = "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR);
    const OpenedLibrary util(UtilityLibrary::fileName(), kind);
    const OpenedLibrary filters(file, kind);
    FilterLibrary library;
    library.resolveFrom(util);
    filters.resolve("avfilter_get_by_name", library.getByName);
    filters.resolve("avfilter_graph_alloc", library.graphAlloc);
    filters.resolve("avfilter_graph_free", library.graphFree);
    filters.resolve("avfilter_graph_alloc_filter", library.graphAllocFilter);
    filters.resolve("avfilter_graph_create_filter", library.graphCreateFilter);
    filters.resolve("avfilter_graph_config", library.graphConfig);
    filters.resolve("avfilter_init_str", library.initStr);
    filters.resolve("avfilter_link", library.link);
    filters.resolve("av_buffersrc_add_frame", library.sourceAddFrame);
    filters.resolve("av_buffersrc_add_frame_flags", library.sourceAddFrameFlags);
    filters.resolve("av_buffersink_get_frame", library.sinkGetFrame);
    filters.resolve("av_buffersink_get_samples", library.sinkGetSamples);
    return library;
}

}  // namespace

const FilterLibrary& FilterLibrary::get() {
    return modules::openedOnce<FilterLibrary, openFilterLibrary>();
}

}  // namespace platform::media
