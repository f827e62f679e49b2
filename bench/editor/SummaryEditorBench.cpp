// One keystroke in a 20,000-character summary on an offscreen editor page,
// from the key press to the Markdown written to the binding; a frame is
// 16 ms. Run with QT_QPA_PLATFORM=offscreen.
#include "OrvoUI/Screens/Summary/SummaryEditorSurface.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Adds whole sections until the length is reached and then cuts to the exact size, so the last
// section may stop in the middle of a word. The text is plain ASCII, so bytes equal characters and
// the cut cannot split one.
std::string summaryOf(std::size_t characters) {
    std::string text;
    for (int n = 0; text.size() < characters; ++n) {
        const std::string i = std::to_string(n);
        text += "## Section " + i + "\n\nThe team reviewed **item " + i +
                "** and the *launch plan*; see [notes](https://example.com/" + i +
                ") and the `config` file.\n\n- Anna: send the deck\n- Bao: check the licence\n"
                "  - nested point\n\n1. First step\n2. Second step\n\n> A quoted remark.\n\n";
    }
    text.resize(characters);
    return text;
}

void KeystrokeToBinding(benchmark::State& state) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OrvoUI::Testing::QmlHarness harness;
    harness.loadInline(R"(
        import QtQuick
        import Orvo.Screens
        Item { width: 800; height: 600; SummaryEditorArea { anchors.fill: parent } })");
    QQuickItem* area = harness.findItem("summary.documentViewport");
    QQuickItem* edit = harness.findItem("summary.markdownEditor");
    if (!area || !edit) {
        state.SkipWithError("no editor page");
        return;
    }
    auto* surface = area->property("surface").value<OrvoUI::Screens::SummaryEditorSurface*>();
    auto* view = area->property("textView").value<OrvoUI::Screens::SummaryTextView*>();
    surface->setExecutor(&harness.executor());
    // The length comes from Arg(20000) at the registration below.
    surface->setMarkdown(QString::fromStdString(summaryOf(state.range(0))));
    edit->forceActiveFocus();
    // Puts an empty selection in the middle, so that typing happens inside the document and not at
    // its end.
    view->select({view->length() / 2, 0});
    harness.settle();
    for (auto _ : state) {
        QTest::keyClick(harness.window(), 'x');
        state.PauseTiming();
        // Completes the follow-up work of this key off the clock, so that it does not run into the
        // time of the next one.
        harness.settle();
        state.ResumeTiming();
    }
    // Read after the loop, so the typed characters are part of the count.
    state.counters["characters"] = static_cast<double>(surface->markdown().size());
}

}  // namespace

// The text grows with each key; 50 iterations add about 0.25 % to 20,000 characters, so the size
// stays nearly constant.
BENCHMARK(KeystrokeToBinding)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
