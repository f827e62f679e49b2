// Milliseconds to draw a 20-node flowchart with the embedded Mermaid library:
// cold (a new renderer: profile, web view, page and library) and warm (the
// same renderer drawing again, as the diagram view does after a change).
// The goal is a warm draw under the view's 0.4 s wait, so a redraw is done
// before the next one may start. With --png <file> the last picture is
// written there.
#include "OrvoRuntime/QtMainExecutor.h"
#include "OrvoUI/Screens/WebEngine/MermaidWebRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using OrvoUI::Screens::MermaidRenderOutput;
using OrvoUI::Screens::MermaidWebRenderer;

std::string flowchart(int variant) {
    std::string source = "flowchart TD\n";
    for (int i = 0; i < 19; ++i) {
        source += "  N" + std::to_string(i) + "[Step " + std::to_string(i + variant) + "] --> N" +
                  std::to_string(i + 1) + "\n";
    }
    source += "  N19[Done]\n  N3 --> N12\n  N7 --> N16\n";
    return source;
}

MermaidRenderOutput draw(MermaidWebRenderer& renderer, const std::string& source) {
    std::optional<MermaidRenderOutput> last;
    QEventLoop loop;
    renderer.render(source, false, [&](const MermaidRenderOutput& output) {
        if (output.kind == MermaidRenderOutput::Kind::rendering) return;
        last = output;
        loop.quit();
    });
    loop.exec();
    return *last;
}

OrvoRuntime::MainExecutor* benchExecutor = nullptr;
QString pngPath;

void report(benchmark::State& state, const MermaidRenderOutput& output) {
    if (output.kind != MermaidRenderOutput::Kind::image) {
        state.SkipWithError(output.message.toStdString().c_str());
    } else if (!pngPath.isEmpty()) {
        output.image.save(pngPath, "PNG");
    }
}

void BM_MermaidColdDraw(benchmark::State& state) {
    int variant = 0;
    for (auto _ : state) {
        MermaidWebRenderer renderer(*benchExecutor);
        QElapsedTimer clock;
        clock.start();
        const MermaidRenderOutput output = draw(renderer, flowchart(++variant));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        report(state, output);
    }
}
BENCHMARK(BM_MermaidColdDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MermaidWarmDraw(benchmark::State& state) {
    MermaidWebRenderer renderer(*benchExecutor);
    draw(renderer, flowchart(0));
    int variant = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const MermaidRenderOutput output = draw(renderer, flowchart(++variant));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        report(state, output);
    }
}
BENCHMARK(BM_MermaidWarmDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0) pngPath = QString::fromLocal8Bit(argv[i + 1]);
    }
    // The engine's sandbox cannot start as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MermaidWebRenderer::registerScheme();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    OrvoRuntime::QtMainExecutor executor;
    benchExecutor = &executor;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
