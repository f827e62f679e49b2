// Milliseconds per frame of a 2,000-bar waveform whose playhead moves every
// frame, drawn offscreen by the software renderer: the waveform's painted
// bar item beside the same bars as a Repeater of 2,000 rectangles. Each
// frame changes the position and renders the window.
#include "OrvoUI/DesignSystem/Fonts.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Orvo_DesignSystemPlugin)

namespace {

constexpr int barCount = 2000;

// Both scenes draw the same bars: 3,000 points wide with half-point gaps,
// so every bar is one point wide, heights from a fixed sequence and four
// speakers in turn.
const QByteArray header = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        id: scene
        width: 3000; height: 60
        property real position: 0
        readonly property real barWidth: (width - 0.5 * (count - 1)) / count
        readonly property int count: 2000
        readonly property var palette: ["#5d4ed6", "#249057", "#c57800", "#d92d20"]
        function barHeight(i) { return 0.12 + 0.84 * ((i * 7919) % 101) / 100 }
)";

const QByteArray paintedScene = header + R"(
        WaveformBars {
            anchors.fill: parent
            spacing: 0.5
            position: scene.position
            bars: Array.from({ length: scene.count }, (_, i) => ({
                height: scene.barHeight(i), speakerID: "s" + (i % 4 + 1), x: i / scene.count }))
            speakerColors: Array.from(speakerIDs, (_, i) => scene.palette[i])
        }
    })";

const QByteArray repeaterScene = header + R"(
        Repeater {
            model: scene.count
            Rectangle {
                required property int index
                x: index * (scene.barWidth + 0.5)
                width: scene.barWidth
                height: scene.barHeight(index) * scene.height
                y: (scene.height - height) / 2
                radius: 1
                antialiasing: true
                color: scene.palette[index % 4]
                opacity: index / scene.count < scene.position ? 1 : 0.35
            }
        }
    })";

struct Stage {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> root;
};

std::unique_ptr<Stage> stage(const QByteArray& qml) {
    auto made = std::make_unique<Stage>();
    made->engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&made->engine);
    component.setData(qml, QUrl(QStringLiteral("file:///bench/Scene.qml")));
    made->root.reset(component.create());
    if (!made->root) {
        std::fprintf(stderr, "%s\n", component.errorString().toLocal8Bit().constData());
        std::abort();
    }
    auto* item = qobject_cast<QQuickItem*>(made->root.get());
    item->setParentItem(made->window.contentItem());
    made->window.resize(3000, 60);
    made->window.show();
    QCoreApplication::processEvents();
    return made;
}

// Playing moves the playhead a thousandth of the meeting a frame, so a bar
// or two changes; seeking jumps it across most of the bars.
void frames(benchmark::State& state, const QByteArray& qml, bool seeking) {
    const auto scene = stage(qml);
    double position = 0;
    for (auto _ : state) {
        if (seeking) {
            position = position > 0.5 ? 0.1 : 0.9;
        } else {
            position = position >= 1 ? 0 : position + 0.001;
        }
        scene->root->setProperty("position", position);
        benchmark::DoNotOptimize(scene->window.grabWindow());
    }
}

}  // namespace

static void PaintedBarsPlaying(benchmark::State& state) {
    frames(state, paintedScene, false);
}
BENCHMARK(PaintedBarsPlaying)->Unit(benchmark::kMillisecond)->UseRealTime();

static void RepeaterOfRectanglesPlaying(benchmark::State& state) {
    frames(state, repeaterScene, false);
}
BENCHMARK(RepeaterOfRectanglesPlaying)->Unit(benchmark::kMillisecond)->UseRealTime();

static void PaintedBarsSeeking(benchmark::State& state) {
    frames(state, paintedScene, true);
}
BENCHMARK(PaintedBarsSeeking)->Unit(benchmark::kMillisecond)->UseRealTime();

static void RepeaterOfRectanglesSeeking(benchmark::State& state) {
    frames(state, repeaterScene, true);
}
BENCHMARK(RepeaterOfRectanglesSeeking)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    OrvoUI::DesignSystem::Fonts::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
