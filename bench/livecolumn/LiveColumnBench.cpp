// The live transcript column over a recording of 5,000 lines in runs of
// seven lines by three speakers: the first load of the column (until its
// first frame is drawn), the rows of the paragraph list one appended line
// touches, and the 95th-percentile frame while the list is flicked from
// its end to its top in 400 steps. Goals: load 100 ms, one row per append,
// a frame 16 ms. Offscreen, software renderer.
#include "../ListRowsTouched.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/LiveTranscriptColumnModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using OrvoUI::Model::ContractKit::AppModelTesting;

const char* const host = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: 1100; height: 800
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        LiveTranscriptColumn {
            objectName: "column"
            anchors.fill: parent
        }
    })";

std::string clockText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

OrvoUI::Model::TranscriptLine liveLine(int index) {
    static const char* speakers[] = {"ana", "ben", "chloe"};
    OrvoUI::Model::TranscriptLine line;
    line.id = "line-" + std::to_string(index);
    line.time = clockText(index * 3);
    line.speakerID = speakers[index / 7 % 3];
    line.text = "Sentence " + std::to_string(index) + " goes over the plan for the week.";
    line.startSeconds = index * 3.0;
    line.endSeconds = index * 3.0 + 2.5;
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);

    AppModelTesting testing;
    testing.live->start();
    std::vector<OrvoUI::Model::TranscriptLine> lines;
    for (int i = 0; i < 5000; ++i) lines.push_back(liveLine(i));
    testing.live->setLines(lines);
    OrvoUI::App::AppBridge bridge{testing.model};
    OrvoUI::Testing::QmlHarness harness;
    OrvoUI::App::AppBridge::install(harness.engine(), bridge);

    QElapsedTimer clock;
    clock.start();
    // Compiled apart first, so the figure shows how much of the load is the
    // engine reading the column's QML types, which an app does only once.
    {
        QQmlComponent types(&harness.engine());
        types.setData(host, QUrl(QStringLiteral("file:///bench/Types.qml")));
    }
    const double compiled = clock.nsecsElapsed() / 1e6;
    QObject* root = harness.loadInline(host);
    if (!root) return 1;
    const double made = clock.nsecsElapsed() / 1e6;
    harness.grab();
    const double firstLoad = clock.nsecsElapsed() / 1e6;

    auto* columnItem = harness.findItem(QStringLiteral("column"));
    auto* column =
        columnItem->property("column").value<OrvoUI::Screens::LiveTranscriptColumnModel*>();
    ListRowsTouched touched(*column->rows());
    clock.restart();
    testing.live->addLine(liveLine(5000));
    const double appendMs = clock.nsecsElapsed() / 1e6;
    const long appendRows = touched.rows;

    QQuickItem* list = harness.findItem(QStringLiteral("live.transcript"));
    std::vector<double> frames;
    const double top = list->property("originY").toDouble();
    const double end = list->property("contentY").toDouble();
    for (int step = 0; step <= 400; ++step) {
        list->setProperty("contentY", end - (end - top) * step / 400.0);
        clock.restart();
        harness.window()->grabWindow();
        frames.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(frames.begin(), frames.end());
    const double p95 = frames[frames.size() * 95 / 100];

    std::printf("live lines: 5000, paragraphs: %d\n", column->rows()->rowCount());
    std::printf(
        "screen load: %.1f ms (goal <= 100 ms), of which compiling its QML types %.1f ms, "
        "making the column %.1f ms, the first frame %.1f ms\n",
        firstLoad, compiled, made - compiled, firstLoad - made);
    std::printf("rows touched by one append: %ld in %.1f ms (goal: one)\n", appendRows, appendMs);
    std::printf("p95 frame while flicking: %.1f ms (goal <= 16 ms)\n", p95);
    return 0;
}
