// The transcript list model of the bridge at 5,000 lines: filling it (goal
// 100 ms), one appended live line (the rows its signals touch), a 1 %
// scattered edit, and the heap bytes a row holds.
#include "../ListRowsTouched.h"
#include "OrvoUI/App/Lists/ListModels.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

namespace {

using OrvoUI::App::TranscriptLineListModel;
using OrvoUI::Model::TranscriptLine;

constexpr int transcriptLines = 5000;

// Line i starts at i * 4 seconds and lasts 3.5, which leaves half a second before the next. For i
// = 4999 the start is 19996 s, written as 05:33:16.
std::vector<TranscriptLine> transcript(int count) {
    std::vector<TranscriptLine> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TranscriptLine line;
        line.id = "line-" + std::to_string(i);
        const int second = i * 4;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60,
                      second % 60);
        line.time = time;
        line.speakerID = i % 3 == 0 ? "me" : "s" + std::to_string(i % 4);
        line.text = "We went through item " + std::to_string(i) +
                    " of the plan and agreed to follow up with the vendor next week.";
        line.startSeconds = second;
        line.endSeconds = second + 3.5;
        lines.push_back(std::move(line));
    }
    return lines;
}

using RowsTouched = ListRowsTouched;

void FillTranscript(benchmark::State& state) {
    const std::vector<TranscriptLine> lines = transcript(transcriptLines);
    TranscriptLineListModel model;
    for (auto _ : state) {
        model.show("meeting", lines);
        state.PauseTiming();
        // Empties the model off the clock, so that the next iteration fills an empty list again
        // instead of comparing equal lines.
        model.show("", {});
        state.ResumeTiming();
    }
    state.counters["lines"] = transcriptLines;
}
BENCHMARK(FillTranscript)->Unit(benchmark::kMillisecond);

void AppendLiveLine(benchmark::State& state) {
    // One line more than the model starts with is generated and then taken off the end. The
    // appended line therefore has the next id, "line-5000", and the time that follows the last
    // row.
    std::vector<TranscriptLine> lines = transcript(transcriptLines + 1);
    const TranscriptLine last = lines.back();
    lines.pop_back();
    TranscriptLineListModel model;
    RowsTouched touched(model);
    long rows = 0;
    long appends = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.show("live", lines);
        std::vector<TranscriptLine> next = lines;
        next.push_back(last);
        // Cleared after the base list is shown, so that rows touched by that step are not counted
        // as part of the append.
        touched.rows = 0;
        state.ResumeTiming();
        // The longer list was copied while the clock stood still and is moved in here, which keeps
        // the caller's copy of 5,000 lines out of the time.
        model.show("live", std::move(next));
        state.PauseTiming();
        rows += touched.rows;
        ++appends;
        model.show("live", lines);
        state.ResumeTiming();
    }
    state.counters["rowsTouched"] = static_cast<double>(rows) / static_cast<double>(appends);
}
BENCHMARK(AppendLiveLine)->Unit(benchmark::kMicrosecond);

void ScatteredEdit(benchmark::State& state) {
    const std::vector<TranscriptLine> lines = transcript(transcriptLines);
    std::vector<TranscriptLine> edited = lines;
    for (std::size_t i = 37; i < edited.size(); i += 100) edited[i].text += " (corrected)";
    TranscriptLineListModel model;
    RowsTouched touched(model);
    long rows = 0;
    long edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the unedited text back; without it the second iteration would show the edited list
        // over itself and find no difference.
        model.show("meeting", lines);
        touched.rows = 0;
        state.ResumeTiming();
        model.show("meeting", edited);
        state.PauseTiming();
        rows += touched.rows;
        ++edits;
        state.ResumeTiming();
    }
    state.counters["rowsTouched"] = static_cast<double>(rows) / static_cast<double>(edits);
}
BENCHMARK(ScatteredEdit)->Unit(benchmark::kMicrosecond);

void BytesPerRow(benchmark::State& state) {
    for (auto _ : state) {
        // Built before the first heap reading, so the source lines do not count towards the
        // model's bytes.
        const std::vector<TranscriptLine> lines = transcript(transcriptLines);
        // The model's copy of every line, its ids and its own parts.
        const std::size_t before = mallinfo2().uordblks;
        // Allocated between the two readings, so the model object itself is shared out over the
        // rows too.
        auto model = std::make_unique<TranscriptLineListModel>();
        model->show("meeting", lines);
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytesPerRow"] =
            static_cast<double>(after - before) / static_cast<double>(transcriptLines);
        // The size of the bare struct, for comparison; text that its strings keep on the heap is
        // not in it.
        state.counters["recordBytes"] = sizeof(TranscriptLine);
    }
}
// The result is a difference in heap use and not a time, so one pass is enough.
BENCHMARK(BytesPerRow)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
