// Microseconds per update of a 40-line paragraph 640 points wide: a
// rebuild (one line's words change, so the whole text is made and laid out
// again) against an update of the lines' states only (the playing line
// moves on), which keeps the text and its layout and only repaints. The
// goal is a state-only update at most a twentieth of a rebuild.
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/DesignSystem/Fonts.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using OrvoUI::DesignSystem::ParagraphTextItem;
using OrvoUI::Model::ParagraphRender;

constexpr double width = 640;
constexpr int lineCount = 40;

ParagraphRender fortyLines() {
    ParagraphRender render;
    for (int i = 0; i < lineCount; ++i) {
        OrvoUI::Model::TranscriptLine line;
        line.id = "line-" + std::to_string(i);
        line.time = "00:12:34";
        line.speakerID = "S1";
        line.text = "{Um, }so the [roadmap] for line " + std::to_string(i) +
                    " slips a week unless the vendor signs before Friday";
        render.lines.push_back(line);
    }
    render.states.resize(lineCount);
    render.tips.resize(lineCount);
    render.tappable = true;
    return render;
}

void RebuildAndLayOut(benchmark::State& state) {
    ParagraphTextItem item;
    item.setWidth(width);
    ParagraphRender renders[2] = {fortyLines(), fortyLines()};
    renders[1].lines[20].text += " again";
    int turn = 0;
    for (auto _ : state) {
        item.apply(renders[turn]);
        item.layOut(width);
        benchmark::DoNotOptimize(item.lineRects().data());
        turn = 1 - turn;
    }
}
BENCHMARK(RebuildAndLayOut)->Unit(benchmark::kMicrosecond);

void StateOnlyApply(benchmark::State& state) {
    ParagraphTextItem item;
    item.setWidth(width);
    ParagraphRender render = fortyLines();
    item.apply(render);
    int playing = 0;
    for (auto _ : state) {
        render.states[static_cast<std::size_t>(playing)].playing = false;
        playing = (playing + 1) % lineCount;
        render.states[static_cast<std::size_t>(playing)].playing = true;
        item.apply(render);
        item.layOut(width);
        benchmark::DoNotOptimize(item.lineRects().data());
    }
}
BENCHMARK(StateOnlyApply)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    OrvoUI::DesignSystem::Fonts::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
