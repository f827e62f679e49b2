#pragma once
// FFmpeg's filter library, opened the first time a filter is built rather
// than linked (see OpenedLibrary.h): only a change of playback speed and the
// noise suppressor use it.

#include "Media/MediaError.h"
#include "Media/UtilityLibrary.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace platform::media {

// The filter functions this program calls, with FFmpeg's own signatures,
// and the utility functions that work on the filters' frames.
struct FilterLibrary : UtilityLibrary {
    decltype(&avfilter_get_by_name) getByName = nullptr;
    decltype(&avfilter_graph_alloc) graphAlloc = nullptr;
    decltype(&avfilter_graph_free) graphFree = nullptr;
    decltype(&avfilter_graph_alloc_filter) graphAllocFilter = nullptr;
    decltype(&avfilter_graph_create_filter) graphCreateFilter = nullptr;
    decltype(&avfilter_graph_config) graphConfig = nullptr;
    decltype(&avfilter_init_str) initStr = nullptr;
    decltype(&avfilter_link) link = nullptr;
    decltype(&av_buffersrc_add_frame) sourceAddFrame = nullptr;
    decltype(&av_buffersrc_add_frame_flags) sourceAddFrameFlags = nullptr;
    decltype(&av_buffersink_get_frame) sinkGetFrame = nullptr;
    decltype(&av_buffersink_get_samples) sinkGetSamples = nullptr;

    // The library of the FFmpeg this program was built against. Throws
    // MediaError (resamplerFailed) naming the library and why when it cannot
    // be opened or lacks a function; a later call tries again.
    static const FilterLibrary& get();
};

}  // namespace platform::media
