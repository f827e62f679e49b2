/*
 * Runs mono float samples through a chain of three FFmpeg filters: a buffer source, atempo and a
 * buffer sink. The constructor builds and configures the whole graph. After that process() copies
 * a block into a frame, hands it to the source and drains the sink, while flush() sends the end of
 * the stream once and drains the rest. FFmpeg's error codes leave as MediaError exceptions.
 */
#include "Media/TempoFilter.h"

#include "Media/FilterLibrary.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::media {

namespace {

[[noreturn]] void failed(const std::string& what, int code = 0) {
    std::string detail = what;
    if (code < 0) {
        // Only FFmpeg's calls give codes: the library is open by then.
        detail += ": " + FilterLibrary::get().errorText(code);
    }
    throw MediaError(MediaError::Kind::resamplerFailed, {}, detail);
}

// FFmpeg reports failure as a negative code; zero and positive results pass.
void check(int code, const char* what) {
    if (code < 0) failed(what, code);
}

}  // namespace

// Owns the graph and the two reused frames. The source and sink contexts belong to the graph and
// go with it. `av` is set before anything is allocated, so a null `av` means there is nothing to
// free.
struct TempoFilter::Graph {
    const platform::media::FilterLibrary* av = nullptr;
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* input = nullptr;
    AVFrame* output = nullptr;
    std::int64_t nextPts = 0;
    bool flushed = false;

    ~Graph() {
        if (!av) return;
        av->av_frame_free(&input);
        av->av_frame_free(&output);
        av->graphFree(&graph);
    }
};

TempoFilter::TempoFilter(int sampleRate, double tempo)
    : graph_(std::make_unique<Graph>()), rate_(sampleRate), tempo_(tempo) {
    // The range test is negated as a whole so that a NaN tempo, which fails both comparisons, is
    // refused too.
    if (sampleRate <= 0 || !(tempo >= 0.5 && tempo <= 100)) failed("tempo out of range");
    Graph& g = *graph_;
    g.av = &FilterLibrary::get();
    const FilterLibrary& av = *g.av;
    g.graph = av.graphAlloc();
    g.input = av.av_frame_alloc();
    g.output = av.av_frame_alloc();
    if (!g.graph || !g.input || !g.output) failed("out of memory building the tempo filter");
    g.graph->nb_threads = 1;
    const AVFilter* abuffer = av.getByName("abuffer");
    const AVFilter* atempo = av.getByName("atempo");
    const AVFilter* abuffersink = av.getByName("abuffersink");
    if (!abuffer || !atempo || !abuffersink) failed("FFmpeg lacks the atempo filter");

    // With a time base of one over the rate, timestamps count samples: at 48000 Hz, pts 4800 is
    // 0.1 s.
    const std::string source = "sample_rate=" + std::to_string(sampleRate) +
                               ":sample_fmt=flt:channel_layout=mono:time_base=1/" +
                               std::to_string(sampleRate);
    check(av.graphCreateFilter(&g.source, abuffer, "in", source.c_str(), nullptr, g.graph),
          "creating the tempo source");
    // Allocated and initialised in separate steps, because the tempo has to be set in between.
    AVFilterContext* stretch = av.graphAllocFilter(g.graph, atempo, "tempo");
    if (!stretch) failed("out of memory building the tempo filter");
    check(av.av_opt_set_double(stretch, "tempo", tempo, AV_OPT_SEARCH_CHILDREN),
          "setting the tempo");
    check(av.initStr(stretch, nullptr), "starting the tempo filter");
    check(av.graphCreateFilter(&g.sink, abuffersink, "out", nullptr, nullptr, g.graph),
          "creating the tempo sink");
    // drain() reads the sink's frames as packed floats, which holds only because the sink accepts
    // no other format.
    const enum AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    check(av.setIntListOption(g.sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE,
                              AV_OPT_SEARCH_CHILDREN),
          "setting the tempo sink's format");
    check(av.link(g.source, 0, stretch, 0), "linking the tempo filter");
    check(av.link(stretch, 0, g.sink, 0), "linking the tempo filter");
    check(av.graphConfig(g.graph, nullptr), "configuring the tempo filter");
}

TempoFilter::~TempoFilter() = default;

void TempoFilter::drain(std::vector<float>& output) {
    Graph& g = *graph_;
    const auto& av = *g.av;
    for (;;) {
        const int received = av.sinkGetFrame(g.sink, g.output);
        // Neither code is a failure: EAGAIN means the filter needs more input, EOF that the ended
        // stream is used up.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        check(received, "reading the tempo filter");
        const auto* samples = reinterpret_cast<const float*>(g.output->extended_data[0]);
        // Packed samples are interleaved, so this stride takes the first channel; for mono it is
        // 1.
        const int channels = std::max(g.output->ch_layout.nb_channels, 1);
        for (int i = 0; i < g.output->nb_samples; ++i) output.push_back(samples[i * channels]);
        av.av_frame_unref(g.output);
    }
}

void TempoFilter::process(std::span<const float> samples, std::vector<float>& output) {
    Graph& g = *graph_;
    const auto& av = *g.av;
    if (samples.empty() || g.flushed) return;
    // Clears what an earlier call that threw midway may have left in the reused frame.
    av.av_frame_unref(g.input);
    g.input->format = AV_SAMPLE_FMT_FLT;
    g.input->sample_rate = rate_;
    g.input->nb_samples = static_cast<int>(samples.size());
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    check(av.av_channel_layout_copy(&g.input->ch_layout, &mono), "setting the channel layout");
    check(av.av_frame_get_buffer(g.input, 0), "allocating a tempo frame");
    std::copy(samples.begin(), samples.end(), reinterpret_cast<float*>(g.input->extended_data[0]));
    g.input->pts = g.nextPts;
    g.nextPts += static_cast<std::int64_t>(samples.size());
    check(av.sourceAddFrame(g.source, g.input), "feeding the tempo filter");
    drain(output);
}

void TempoFilter::flush(std::vector<float>& output) {
    Graph& g = *graph_;
    const auto& av = *g.av;
    // The flag is set only after the end was accepted. From then on process() ignores its input,
    // and another flush() only drains.
    if (!g.flushed) {
        check(av.sourceAddFrame(g.source, nullptr), "ending the tempo filter");
        g.flushed = true;
    }
    drain(output);
}

}  // namespace platform::media
