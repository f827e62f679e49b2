// Milliseconds per snapshot image at the M (1100 x 780) and XL (1920 x 1080)
// sample sizes, in light and dark by turns, of a main-window-like scene: a
// sidebar of 14 rows, a header and 40 rows of text on cards, on a fresh
// engine with the scene service set and model for every image. The
// counters split each image into the view's set-up (engine, services,
// model), QML creation (the root in its window), the three settling turns
// (90 ms of them waiting), the grab and the PNG encoding.
#include "OrvoUI/App/QmlModules.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>

// Measures what one offscreen image costs and where the time goes. The two benchmark functions
// differ only in size class and share one loop, which asks the scene for a new view, wraps it in a
// drawing, lets it settle, grabs it and encodes the result. A single clock variable passes from
// step to step, so the order of the calls decides which counter a cost lands in. The
// QGuiApplication made in main has to outlive the loop, because the views and drawings are built
// under it.
ORVO_IMPORT_QML_MODULES()

namespace {

using OrvoUI::Snapshot::OffscreenDrawing;
using OrvoUI::Snapshot::SnapshotScene;
using OrvoUI::Snapshot::SnapshotView;

// A Repeater creates its delegates whether or not they are in view, so the 40 cards, 2950 px high
// with their gaps, cost the same to create at both sizes although the window shows only some. The
// card texts reach index through parent.parent, the Column and then the card, so another wrapper
// would need another step. The QML must not contain a closing parenthesis directly followed by a
// double quote, which would end the raw string.
const QByteArray sceneQml = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        id: root
        color: Tok.win
        Rectangle {
            id: sidebar
            width: 240; height: parent.height
            color: Tok.side
            Column {
                x: 12; y: 48; spacing: 4
                Repeater {
                    model: 14
                    Rectangle {
                        required property int index
                        width: 216; height: 30; radius: 6
                        color: index === 2 ? Tok.surface : "transparent"
                        Text {
                            x: 10; anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: "Folder " + (parent.index + 1)
                            color: Tok.t1
                        }
                    }
                }
            }
        }
        Flickable {
            x: sidebar.width; width: root.width - sidebar.width; height: root.height
            contentHeight: rows.height + 80
            Column {
                id: rows
                x: 32; y: 24; spacing: 10
                Text {
                    textFormat: Text.PlainText
                    text: "Meetings"
                    color: Tok.t1
                    font.pixelSize: 26; font.weight: Font.DemiBold
                }
                Repeater {
                    model: 40
                    Rectangle {
                        required property int index
                        width: root.width - sidebar.width - 64; height: 64; radius: 10
                        color: Tok.surface; border.color: Tok.border
                        Column {
                            x: 16; anchors.verticalCenter: parent.verticalCenter; spacing: 4
                            Text {
                                textFormat: Text.PlainText
                                text: "Requirement workshop " + (parent.parent.index + 1)
                                color: Tok.t1; font.pixelSize: 15
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: "13 Oct 2026 · 42 min · Zofia Marsk, Kelvara Bank"
                                color: Tok.t2; font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }
    })";

// As a main-window scene builds its views, with the root given as text.
SnapshotScene benchScene() {
    SnapshotScene scene{"bench", std::nullopt, {}};
    // Captures nothing and builds a new view on each call, so no engine or model is carried from
    // one image to the next.
    scene.make = [] {
        SnapshotView view(sceneQml, QUrl(QStringLiteral("file:///bench/Scene.qml")));
        // Needs the view first, since the services are made with its executor.
        auto services = std::make_shared<OrvoUI::Snapshot::SnapshotServices>(
            OrvoUI::Snapshot::SnapshotServices::make(view.executor(), OrvoUI::Model::Screen{},
                                                     false,
                                                     OrvoUI::Model::AccountState::signedOut(),
                                                     OrvoUI::Model::AppUpdateStatus::notChecked()));
        // The lambda's own reference ends on return, so the services are handed to the view that
        // uses them.
        view.hold(services);
        return view;
    };
    return scene;
}

// Returns the milliseconds since `start` and moves `start` to the same clock reading, so
// successive calls give adjoining laps: calls at 5 and 12 ms after the start return 5 and 7.
double since(std::chrono::steady_clock::time_point& start) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

void images(benchmark::State& state, OrvoUI::Model::SizeClass sizeClass) {
    const SnapshotScene scene = benchScene();
    const auto size = OrvoUI::Model::sampleSize(sizeClass);
    double setUp = 0, creation = 0, turns = 0, grab = 0, encode = 0;
    // Starts light on each call, so an odd count has one more light image: five iterations give
    // three light and two dark.
    bool dark = false;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const SnapshotView view = scene.make();
        setUp += since(start);
        {
            // The inner block destroys the drawing before the view it was built on. That teardown
            // comes after the last lap, so it counts in the iteration's time but in no counter,
            // and the five counters add up to less than the total.
            OffscreenDrawing drawing(view, size, dark, 1);
            creation += since(start);
            drawing.settle();
            turns += since(start);
            const QImage image = drawing.grab();
            grab += since(start);
            benchmark::DoNotOptimize(OffscreenDrawing::encode(image));
            encode += since(start);
        }
        dark = !dark;
    }
    // Divides each sum by the iterations: 50 ms of set-up over 10 images reports 5.
    const auto perImage = benchmark::Counter::kAvgIterations;
    state.counters["setup_ms"] = benchmark::Counter(setUp, perImage);
    state.counters["qml_ms"] = benchmark::Counter(creation, perImage);
    state.counters["turns_ms"] = benchmark::Counter(turns, perImage);
    state.counters["grab_ms"] = benchmark::Counter(grab, perImage);
    state.counters["encode_ms"] = benchmark::Counter(encode, perImage);
}

}  // namespace

static void ImageAtM(benchmark::State& state) {
    images(state, OrvoUI::Model::SizeClass::m);
}
// Real time is used because the settling turns partly wait, which processor time would miss.
BENCHMARK(ImageAtM)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

static void ImageAtXL(benchmark::State& state) {
    images(state, OrvoUI::Model::SizeClass::xl);
}
BENCHMARK(ImageAtXL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv) {
    // Comes before the QGuiApplication, whose constructor already reads the environment and picks
    // the platform plugin.
    OrvoUI::Snapshot::SnapshotRenderer::prepareProcess();
    QGuiApplication application(argc, argv);
    // Sees the arguments Qt has left, as QGuiApplication takes its own out of argc and argv first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
