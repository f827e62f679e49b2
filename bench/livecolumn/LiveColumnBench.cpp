// The live transcript column over a recording of 5,000 lines in runs of
// seven lines by three speakers: its load as the running app opens it
// (until its first frame is drawn), the rows of the paragraph list one
// appended line touches, and the 95th-percentile frame while the list is
// flicked from its end to its top in 400 steps. Goals: load 100 ms, one row
// per append, a frame 16 ms. Offscreen, software renderer.
//
// Before the load the bench does what the app has done by then: it sets
// the app's control style, reads the column's QML types (the app's routes
// name them, so it reads them once at start) and shows the meetings screen
// the app opens on. With --bare it skips that screen, to show what the
// first screen of a process costs on top.
#include "../ListRowsTouched.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Live/LiveTranscriptColumnModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

OrvoUI::Model::TranscriptLine liveLine(int index) {
    static const char* speakers[] = {"ana", "ben", "chloe"};
    OrvoUI::Model::TranscriptLine line;
    line.id = "line-" + std::to_string(index);
    line.time = OrvoUI::Model::formatClock(index * 3);
    line.speakerID = speakers[index / 7 % 3];
    line.text = "Sentence " + std::to_string(index) + " goes over the plan for the week.";
    line.startSeconds = index * 3.0;
    line.endSeconds = index * 3.0 + 2.5;
    return line;
}

void fillLibrary(AppModelTesting& testing) {
    for (int n = 0; n < 40; ++n) {
        OrvoUI::Model::Meeting meeting;
        meeting.id = "m" + std::to_string(n);
        meeting.title = "Planning meeting number " + std::to_string(n);
        meeting.when = "Mon 3 Mar, 10:00";
        meeting.duration = "45 min";
        meeting.status = "Summary ready";
        meeting.startedAt = 1'700'000'000.0 - n * 3600.0;
        testing.store->addMeeting(std::move(meeting));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication application(argc, argv);

    AppModelTesting testing;
    fillLibrary(testing);
    testing.live->start();
    std::vector<OrvoUI::Model::TranscriptLine> lines;
    for (int i = 0; i < 5000; ++i) lines.push_back(liveLine(i));
    testing.live->setLines(lines);
    OrvoUI::App::AppBridge bridge{testing.model};
    OrvoUI::Testing::QmlHarness harness;
    OrvoUI::App::AppBridge::install(harness.engine(), bridge);

    QElapsedTimer clock;
    clock.start();
    {
        QQmlComponent types(&harness.engine());
        types.setData(host, QUrl(QStringLiteral("file:///bench/Types.qml")));
    }
    const double compiled = clock.nsecsElapsed() / 1e6;
    double firstScreen = 0;
    if (!bare) {
        clock.restart();
        if (!harness.loadInline(R"(
                import QtQuick
                import Orvo.Screens
                MeetingsScreen { width: 1100; height: 800 })"))
            return 1;
        harness.grab();
        firstScreen = clock.nsecsElapsed() / 1e6;
    }

    clock.restart();
    QObject* root = harness.loadInline(host);
    if (!root) return 1;
    const double made = clock.nsecsElapsed() / 1e6;
    harness.grab();
    const double load = clock.nsecsElapsed() / 1e6;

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
    if (bare)
        std::printf("at the app's start: reading the column's QML types %.1f ms, no first screen\n",
                    compiled);
    else
        std::printf(
            "at the app's start: reading the column's QML types %.1f ms, the meetings screen "
            "%.1f ms\n",
            compiled, firstScreen);
    std::printf(
        "screen load: %.1f ms (goal <= 100 ms): making the column %.1f ms, its first frame "
        "%.1f ms\n",
        load, made, load - made);
    std::printf("rows touched by one append: %ld in %.1f ms (goal: one)\n", appendRows, appendMs);
    std::printf("p95 frame while flicking: %.1f ms (goal <= 16 ms)\n", p95);
    return 0;
}
