/*
 * Pushes mono audio through an FFmpeg graph of three nodes, one 480-sample frame in and one out
 * per call. The constructor looks up the library, creates source, denoiser and sink, links and
 * configures them, then allocates an input frame for reuse. processFrame copies samples into that
 * frame, feeds it to the source and pulls the same number of samples from the sink. The graph,
 * both frames and the running timestamp carry over between calls, so frames must arrive in stream
 * order, and nothing here locks them.
 */
#include "OrvoPipeline/RNNoiseState.h"

#include "Media/FilterLibrary.h"

#include <fmt/format.h>

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace OrvoPipeline {

namespace {

// Only FFmpeg's calls give codes: the library is open by then.
std::string describe(int code) {
    return platform::media::FilterLibrary::get().errorText(code);
}

// FFmpeg reports failure as a negative code. Zero and positive results pass, which lets
// processFrame hand in a sample count.
void check(int code, const char* what) {
    if (code < 0) throw RNNoiseState::Error(fmt::format("{}: {}", what, describe(code)));
}

}  // namespace

// Already owned by graph_ when the constructor body runs, so a throw halfway through still runs
// this destructor and frees what was made so far.
struct RNNoiseState::Graph {
    const platform::media::FilterLibrary* av = nullptr;
    AVFilterGraph* graph = nullptr;
    // Source and sink belong to the graph and go with it, so the destructor does not free them on
    // their own.
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* input = nullptr;
    AVFrame* output = nullptr;
    // Counts samples, because the source's time base is 1/48000: frames get 0, 480, 960 and so on.
    int64_t nextPts = 0;

    ~Graph() {
        // Null means the library lookup failed, before anything was allocated.
        if (!av) return;
        av->av_frame_free(&input);
        av->av_frame_free(&output);
        av->graphFree(&graph);
    }
};

RNNoiseState::RNNoiseState(const std::string& checkedModelPath)
    : graph_(std::make_unique<Graph>()) {
    Graph& g = *graph_;
    try {
        g.av = &platform::media::FilterLibrary::get();
    } catch (const platform::media::MediaError& error) {
        throw Error(error.detail());
    }
    const platform::media::FilterLibrary& av = *g.av;
    g.graph = av.graphAlloc();
    g.input = av.av_frame_alloc();
    g.output = av.av_frame_alloc();
    if (!g.graph || !g.input || !g.output) throw Error("out of memory building the noise filter");
    // One denoiser per track runs on its track's task; the filter's own
    // worker threads would only add threads per denoiser.
    g.graph->nb_threads = 1;

    const AVFilter* abuffer = av.getByName("abuffer");
    const AVFilter* arnndn = av.getByName("arnndn");
    const AVFilter* abuffersink = av.getByName("abuffersink");
    if (!abuffer || !arnndn || !abuffersink) throw Error("FFmpeg lacks the arnndn filter");

    check(av.graphCreateFilter(
              &g.source, abuffer, "in",
              "sample_rate=48000:sample_fmt=fltp:channel_layout=mono:time_base=1/48000", nullptr,
              g.graph),
          "creating the buffer source");

    // The model path is set as an option value, never spliced into a filter
    // description, so no character in it can change the graph.
    AVFilterContext* denoise = av.graphAllocFilter(g.graph, arnndn, "denoise");
    if (!denoise) throw Error("out of memory building the noise filter");
    check(av.av_opt_set(denoise, "model", checkedModelPath.c_str(), AV_OPT_SEARCH_CHILDREN),
          "setting the noise filter's model");
    // Initialising loads the model, so the option has to be set before this call.
    check(av.initStr(denoise, nullptr), "loading the noise filter's model");

    check(av.graphCreateFilter(&g.sink, abuffersink, "out", nullptr, nullptr, g.graph),
          "creating the buffer sink");
    const enum AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_NONE};
    check(av.setIntListOption(g.sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE,
                              AV_OPT_SEARCH_CHILDREN),
          "setting the sink's format");
    const int rates[] = {sampleRate, -1};
    check(av.setIntListOption(g.sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN),
          "setting the sink's rate");

    check(av.link(g.source, 0, denoise, 0), "linking the noise filter");
    check(av.link(denoise, 0, g.sink, 0), "linking the noise filter");
    // Formats are negotiated across the links, so this follows the last link and precedes the
    // first frame.
    check(av.graphConfig(g.graph, nullptr), "configuring the noise filter");

    g.input->format = AV_SAMPLE_FMT_FLTP;
    g.input->sample_rate = sampleRate;
    g.input->nb_samples = frameSize;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    check(av.av_channel_layout_copy(&g.input->ch_layout, &mono), "setting the channel layout");
    // The buffer's size is worked out from the format, sample count and layout set above; 0 lets
    // FFmpeg pick the alignment.
    check(av.av_frame_get_buffer(g.input, 0), "allocating the frame");
}

// Defined here because deleting through the unique_ptr needs the complete Graph type.
RNNoiseState::~RNNoiseState() = default;

void RNNoiseState::processFrame(std::span<const float, frameSize> input,
                                std::span<float, frameSize> output) {
    Graph& g = *graph_;
    const auto& av = *g.av;
    // The filter may still hold a reference to the last frame's buffer; this
    // copies only in that case, so the one buffer is normally reused.
    check(av.av_frame_make_writable(g.input), "reusing the frame");
    std::copy(input.begin(), input.end(), reinterpret_cast<float*>(g.input->extended_data[0]));
    g.input->pts = g.nextPts;
    g.nextPts += frameSize;
    // KEEP_REF leaves g.input with its own reference. Without it the source would take the buffer
    // over and the next call would have no frame to refill.
    check(av.sourceAddFrameFlags(g.source, g.input, AV_BUFFERSRC_FLAG_KEEP_REF),
          "feeding the noise filter");

    // Asks for exactly one frame. EAGAIN would mean the graph wants more input first, which breaks
    // the one-in, one-out rule, so it is an error here.
    const int received = av.sinkGetSamples(g.sink, g.output, frameSize);
    if (received == AVERROR(EAGAIN)) {
        throw Error("the noise filter held back a frame");
    }
    check(received, "reading the noise filter");
    const bool shapeOk = g.output->nb_samples == frameSize &&
                         g.output->format == AV_SAMPLE_FMT_FLTP &&
                         g.output->ch_layout.nb_channels == 1;
    if (!shapeOk) {
        // Releases the data before throwing, so that g.output is empty for a later call.
        av.av_frame_unref(g.output);
        throw Error("the noise filter returned an unexpected frame");
    }
    const float* out = reinterpret_cast<const float*>(g.output->extended_data[0]);
    std::copy(out, out + frameSize, output.begin());
    av.av_frame_unref(g.output);
}

}  // namespace OrvoPipeline
