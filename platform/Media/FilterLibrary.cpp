#include "Media/FilterLibrary.h"

#include "Media/OpenedLibrary.h"

extern "C" {
#include <libavfilter/version_major.h>
#include <libavutil/macros.h>
}

namespace platform::media {

namespace {

FilterLibrary openFilterLibrary() {
    constexpr auto kind = MediaError::Kind::resamplerFailed;
    const char* file = "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR);
    void* handle = openLibrary(file, kind);
    FilterLibrary library;
    resolveSymbol(handle, file, "avfilter_get_by_name", library.getByName, kind);
    resolveSymbol(handle, file, "avfilter_graph_alloc", library.graphAlloc, kind);
    resolveSymbol(handle, file, "avfilter_graph_free", library.graphFree, kind);
    resolveSymbol(handle, file, "avfilter_graph_alloc_filter", library.graphAllocFilter, kind);
    resolveSymbol(handle, file, "avfilter_graph_create_filter", library.graphCreateFilter, kind);
    resolveSymbol(handle, file, "avfilter_graph_config", library.graphConfig, kind);
    resolveSymbol(handle, file, "avfilter_init_str", library.initStr, kind);
    resolveSymbol(handle, file, "avfilter_link", library.link, kind);
    resolveSymbol(handle, file, "av_buffersrc_add_frame", library.sourceAddFrame, kind);
    resolveSymbol(handle, file, "av_buffersrc_add_frame_flags", library.sourceAddFrameFlags, kind);
    resolveSymbol(handle, file, "av_buffersink_get_frame", library.sinkGetFrame, kind);
    resolveSymbol(handle, file, "av_buffersink_get_samples", library.sinkGetSamples, kind);
    return library;
}

}  // namespace

const FilterLibrary& FilterLibrary::get() {
    return openedOnce(&openFilterLibrary);
}

}  // namespace platform::media
