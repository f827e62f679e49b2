// A stored four-hour meeting of 6,000 lines by four speakers in its
// Transcript tab, the list standing at the playing line in the middle: a
// word typed into the find field key by key, then cleared with Escape. For
// each key, the time from the key to its frame drawn, how much of it the
// tab's model took to find and show the rows, the rows the key touched in
// the paragraph list, and how many paragraph views the list made for it
// (those of rows it kept stay). Goal: a key within 16 ms. Offscreen,
// software renderer.
#include "../ListRowsTouched.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptTabModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrvoUI::Model::ContractKit::AppModelTesting;

const char* const host = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: 1100; height: 800
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        MeetingDetailModel {
            id: detailModel
            bridge: AppBridge
            meetingID: "m1"
        }
        DetailTranscriptTab {
            objectName: "tab"
            detail: detailModel
            anchors.fill: parent
        }
    })";

constexpr int lineCount = 6000;

// Sentences of twelve words from a small vocabulary, so that the first keys
// keep most lines and the later ones a few.
OrvoUI::Model::TranscriptLine meetingLine(int index) {
    static const char* speakers[] = {"ana", "ben", "chloe", "dev"};
    static const char* words[] = {
        "we",      "should", "look",    "at",     "the",    "numbers",  "for",   "next",
        "quarter", "and",    "then",    "decide", "about",  "hiring",   "a",     "bit",
        "later",   "budget", "review",  "plan",   "launch", "notes",    "team",  "before",
        "it",      "goes",   "out",     "so",     "that",   "everyone", "knows", "what",
        "changed", "in",     "release", "build",  "design", "sales",    "call",  "friday"};
    constexpr unsigned wordCount = sizeof words / sizeof *words;
    unsigned seed = static_cast<unsigned>(index) * 2654435761u + 12345u;
    std::string text;
    for (int w = 0; w < 12; ++w) {
        seed = seed * 1103515245u + 12345u;
        if (!text.empty()) text += ' ';
        text += words[(seed >> 16) % wordCount];
    }
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    text += '.';
    OrvoUI::Model::TranscriptLine line;
    line.id = "line-" + std::to_string(index);
    line.time = OrvoUI::Model::formatClock(index * 12 / 5);
    line.speakerID = speakers[index / 5 % 4];
    line.language = OrvoUI::Model::LineLanguage::en;
    line.text = std::move(text);
    line.startSeconds = index * 2.4;
    line.endSeconds = index * 2.4 + 2.2;
    return line;
}

struct Figures {
    double key = 0;    // the key to its frame drawn
    double model = 0;  // of which the tab's model found and showed the rows
    long rows = 0;
    int shown = 0;
    int made = 0;  // paragraph views the list made
};

}  // namespace

int main() {
    // Offscreen, the software renderer, the app's control style.
    OrvoUI::Testing::ensureGuiApplication();

    AppModelTesting testing{[] {
        AppModelTesting::Options options;
        options.screen = OrvoUI::Model::Screen::detail("m1", OrvoUI::Model::DetailTab::transcript);
        return options;
    }()};
    OrvoUI::Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Quarterly planning";
    meeting.when = "Mon 3 Mar, 10:00";
    meeting.duration = "4 h";
    meeting.status = "Summary ready";
    meeting.speakerIDs = {"ana", "ben", "chloe", "dev"};
    std::vector<OrvoUI::Model::TranscriptLine> lines;
    for (int i = 0; i < lineCount; ++i) lines.push_back(meetingLine(i));
    testing.store->addMeeting(meeting, lines);
    int rank = 1;
    for (const char* id : {"ana", "ben", "chloe", "dev"})
        testing.store->addPerson(OrvoUI::Model::Person{id, id, "A", "", rank++});
    OrvoUI::Model::Staging::set(playbackOf(*testing).playbackMeetingID, std::string("m1"));
    OrvoUI::Model::Staging::set(playbackOf(*testing).playingLineID,
                                std::string("line-") + std::to_string(lineCount / 2));

    OrvoUI::App::AppBridge bridge{testing.model};
    // Outlives the harness, whose end still takes the rows out.
    std::optional<ListRowsTouched> touched;
    OrvoUI::Testing::QmlHarness harness;
    OrvoUI::App::AppBridge::install(harness.engine(), bridge);
    if (!harness.loadInline(host)) return 1;
    harness.settle();
    harness.grab();
    auto* tab = harness.findItem(QStringLiteral("tab"))
                    ->property("tabModel")
                    .value<OrvoUI::Screens::DetailTranscriptTabModel*>();
    const int all = tab->rows()->rowCount();
    touched.emplace(*tab->rows());
    layoutOf(*testing).findInTranscript();
    harness.settle();
    harness.grab();

    QElapsedTimer modelClock;
    double modelMs = 0;
    // The model's part: from the find text's change to the list's reaction.
    // Gone before the clock: the tab still changes as the harness ends.
    QObject watch;
    QObject::connect(tab, &OrvoUI::Screens::DetailTranscriptTabModel::viewStateChanged, &watch,
                     [&] { modelClock.restart(); });
    QObject::connect(tab, &OrvoUI::Screens::DetailTranscriptTabModel::turnsChanged, &watch,
                     [&] { modelMs = modelClock.nsecsElapsed() / 1e6; });

    const QString word = QStringLiteral("budget");
    std::vector<std::pair<QString, Figures>> keys, first;
    const QString view = QStringLiteral("TranscriptParagraphView");
    const auto press = [&](const QString& label, const std::function<void()>& act) {
        std::vector<QPointer<QQuickItem>> before;
        for (QQuickItem* item : harness.itemsOfType(view)) before.emplace_back(item);
        touched->rows = 0;
        modelMs = 0;
        QElapsedTimer clock;
        clock.start();
        act();
        harness.settle();
        harness.grab();
        const double total = clock.nsecsElapsed() / 1e6;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int made = 0;
        for (QQuickItem* item : harness.itemsOfType(view))
            if (std::find(before.begin(), before.end(), item) == before.end()) ++made;
        keys.push_back({label, {total, modelMs, touched->rows, tab->rows()->rowCount(), made}});
    };
    // Later rounds only repeat the first, for a profiler to see the keys.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("ORVO_BENCH_ROUNDS"));
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) {
            layoutOf(*testing).findInTranscript();
            harness.settle();
        }
        for (qsizetype k = 0; k < word.size(); ++k)
            press(word.left(k + 1), [&] { harness.type(word.mid(k, 1)); });
        press(QStringLiteral("(Escape)"), [&] { harness.key(Qt::Key_Escape); });
        if (round == 0) first = keys;
    }
    keys = first;

    std::printf("transcript lines: %d, paragraphs: %d\n", lineCount, all);
    std::printf("%-10s %10s %10s %14s %8s %10s\n", "find", "key ms", "model ms", "rows touched",
                "rows", "views made");
    for (const auto& [label, f] : keys)
        std::printf("%-10s %10.1f %10.1f %14ld %8d %10d\n", label.toUtf8().constData(), f.key,
                    f.model, f.rows, f.shown, f.made);
    std::printf("(goal: a key within 16 ms)\n");
    return 0;
}
