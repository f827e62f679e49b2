// Prints what a long transcript costs in its paragraph list: the first load
// of a 5,000-line, three-speaker transcript through the paragraph model into
// a ListView of paragraph views (until the first frame is drawn), the rows
// one live line touches, the 95th-percentile frame while flicking from end
// to end, and the resident memory the list added. Offscreen, software
// renderer.
#include "OrvoUI/App/ScreenModels/TranscriptParagraphModel.h"
#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/Model/ClockText.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Drives a QML ListView from a paragraph model and times each stage of the first load with one
// running clock. Host keeps the lines and passes the whole list through showIn on every call, so
// the live append takes the same route as the first load. The order counts: memory is read before
// the lines exist, the row counters are connected after the first load, and the flick runs last,
// over the grown list.
Q_IMPORT_QML_PLUGIN(Orvo_DesignSystemPlugin)

namespace {

using OrvoUI::App::TranscriptParagraphModel;
using namespace OrvoUI::Model;

// With cacheBuffer at 0 the list builds no delegates ahead of its 800-pixel view, so the view
// count and frame times stay close to what is on screen. The model is set when the object is
// created.
const QByteArray scene = R"(
    import QtQuick
    import Orvo.DesignSystem
    ListView {
        width: 1000; height: 800
        cacheBuffer: 0
        delegate: TranscriptParagraphView {
            required property int index
            width: ListView.view.width
            contentWidth: 1000
        }
    })";

// The speaker changes every seven lines: 0 to 6 are ana, 7 to 13 ben, 14 to 20 chloe, then ana
// again. A line starts every 3 seconds and lasts 2.5, leaving gaps of half a second.
TranscriptLine benchLine(int index) {
    static const char* speakers[] = {"ana", "ben", "chloe"};
    return {.id = "line-" + std::to_string(index),
            .time = OrvoUI::Model::formatClock(index * 3),
            .speakerID = speakers[index / 7 % 3],
            .text = "Sentence " + std::to_string(index) + " goes over the plan for the week.",
            .startSeconds = index * 3.0,
            .endSeconds = index * 3.0 + 2.5};
}

struct Host {
    TranscriptParagrapher paragrapher;
    std::vector<TranscriptLine> lines;

    // The paragrapher is kept between calls while the turns are grouped afresh. How few rows
    // change is then up to the model, and that is what the counters in main measure.
    void showIn(TranscriptParagraphModel& model) {
        paragrapher.update(lines);
        model.show("bench", TranscriptTurn::group(paragrapher.paragraphs()),
                   [](const TranscriptParagraph& paragraph) {
                       ParagraphActions actions;
                       actions.onTap = [](const std::string&) {};
                       return TranscriptParagraphView(
                           paragraph, [](const TranscriptLine&) { return LineState{}; },
                           {.showsActions = true, .actions = std::move(actions)});
                   });
    }
};

// The second field of statm is the resident size in pages, counted here as 4,096 bytes each:
// 25,600 pages give 100 MB. If the file cannot be read, the result is 0.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096 / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen while QGuiApplication is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    OrvoUI::DesignSystem::Fonts::install();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1000, 800);
    window.show();
    QCoreApplication::processEvents();
    // Taken once the window is up, so that Qt's own start is not charged to the list.
    const double memoryBefore = residentMegabytes();

    Host host;
    for (int i = 0; i < 5000; ++i) host.lines.push_back(benchLine(i));
    TranscriptParagraphModel model;
    QElapsedTimer clock;
    clock.start();
    host.showIn(model);
    const double modelFilled = clock.nsecsElapsed() / 1e6;
    QQmlComponent component(&engine);
    component.setData(scene, QUrl(QStringLiteral("file:///bench/Scene.qml")));
    const double compiled = clock.nsecsElapsed() / 1e6;
    // Passing the model at creation lets the list start with its rows. The root is declared after
    // the model, engine and window, so it is destroyed before them.
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(&model))}}));
    if (!root) {
        std::fprintf(stderr, "%s\n", component.errorString().toLocal8Bit().constData());
        return 1;
    }
    const double listMade = clock.nsecsElapsed() / 1e6;
    auto* list = qobject_cast<QQuickItem*>(root.get());
    // This sets only the visual parent; root still owns the item.
    list->setParentItem(window.contentItem());
    // Grabbing renders synchronously, so the next reading includes a drawn frame.
    window.grabWindow();
    const double firstLoad = clock.nsecsElapsed() / 1e6;
    const int made =
        list->property("count").toInt() > 0
            ? static_cast<int>(
                  list->property("contentItem").value<QQuickItem*>()->childItems().size())
            : 0;
    const double memoryLoaded = residentMegabytes();

    int touched = 0;
    // Both signals carry inclusive ranges, hence the + 1: first 7 and last 7 is one row.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { touched += last - first + 1; });
    QObject::connect(
        &model, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex& a, const QModelIndex& b) { touched += b.row() - a.row() + 1; });
    host.lines.push_back(benchLine(5000));
    clock.restart();
    host.showIn(model);
    const double appendMs = clock.nsecsElapsed() / 1e6;

    // Flick from the top to the end in 400 steps, a frame each.
    std::vector<double> frames;
    const double end = list->property("contentHeight").toDouble();
    for (int step = 0; step <= 400; ++step) {
        list->setProperty("contentY", end * step / 400.0);
        clock.restart();
        window.grabWindow();
        // Read before the deletions below, which therefore stay out of the frame time.
        frames.push_back(clock.nsecsElapsed() / 1e6);
        // Delegates scrolled away go as the event loop would take them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(frames.begin(), frames.end());
    // Of 401 sorted frames this takes index 401 * 95 / 100 = 380, leaving 20 at or above it.
    const double p95 = frames[frames.size() * 95 / 100];

    std::printf("paragraphs: %d\n", model.rowCount());
    // The readings are cumulative, so each stage is a difference: 40, 55, 80 and 95 ms print as
    // 40, 15, 25 and 15.
    std::printf(
        "first load: %.1f ms (goal <= 100 ms), of which the model %.1f ms, compiling the "
        "scene %.1f ms, making the list %.1f ms, the first frame %.1f ms\n",
        firstLoad, modelFilled, compiled - modelFilled, listMade - compiled, firstLoad - listMade);
    std::printf("paragraph views made for the first frame: %d\n", made);
    std::printf("rows touched by one live append: %d in %.1f ms (goal: one)\n", touched, appendMs);
    std::printf("p95 frame while flicking end to end: %.1f ms (goal <= 16 ms)\n", p95);
    std::printf("resident memory added: %.1f MB at first load, %.1f MB after the flick\n",
                memoryLoaded - memoryBefore, residentMegabytes() - memoryBefore);
    return 0;
}
