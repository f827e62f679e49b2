// Inline translation rows of a 5,000-word summary with its translation on an
// offscreen document canvas (software renderer): the relayout after one
// typed character, from the key to the rows placed, beside the rebuild for a
// new translation. A frame is 16 ms. Run with QT_QPA_PLATFORM=offscreen.
#include "OrvoUI/Screens/Summary/SummaryEditorSurface.h"
#include "OrvoUI/Screens/Summary/SummaryInlineTranslationLayout.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Paragraphs of about 50 words, headings between them.
std::string canvasSummary(std::size_t words, const std::string& word) {
    std::string text;
    // Counts 52 for each section: the 50 repeated words plus "Section" and its number. For 5,000
    // words the loop stops after 97 sections, since 96 * 52 = 4992 is still short. A two-word
    // phrase counts as one, so a summary and its translation get the same number of sections.
    std::size_t written = 0;
    for (int n = 0; written < words; ++n) {
        text += "## Section " + std::to_string(n) + "\n\n";
        for (int w = 0; w < 50; ++w) text += word + (w == 49 ? ".\n\n" : " ");
        written += 52;
    }
    return text;
}

// A loaded page with text and translation in place. The rows pointer stays null when the page's
// items are not found, and both benchmarks test it before they use the page.
struct CanvasPage {
    OrvoUI::Testing::QmlHarness harness;
    QQuickItem* area = nullptr;
    QQuickItem* edit = nullptr;
    OrvoUI::Screens::SummaryInlineTranslationLayout* rows = nullptr;

    CanvasPage() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        harness.loadInline(R"(
            import QtQuick
            import Orvo.Screens
            Item { width: 1100; height: 800; SummaryEditorArea { anchors.fill: parent } })");
        area = harness.findItem("summary.documentViewport");
        edit = harness.findItem("summary.markdownEditor");
        if (!area || !edit) return;
        auto* surface = area->property("surface").value<OrvoUI::Screens::SummaryEditorSurface*>();
        surface->setExecutor(&harness.executor());
        surface->setMarkdown(QString::fromStdString(canvasSummary(5000, "meeting")));
        // Made by the same generator with the same count, so its headings and paragraphs line up
        // one to one with those of the source text.
        area->setProperty("inlineTranslation",
                          QString::fromStdString(canvasSummary(5000, "cu\u1ED9c h\u1ECDp")));
        rows =
            area->property("inlineRows").value<OrvoUI::Screens::SummaryInlineTranslationLayout*>();
        edit->forceActiveFocus();
        auto* view = area->property("textView").value<OrvoUI::Screens::SummaryTextView*>();
        // Puts an empty selection in the middle of the document, so the typed characters have
        // about half of the text after them.
        view->select({view->length() / 2, 0});
        // Finishes the first layout here, before the benchmark loop starts its clock.
        harness.settle();
    }
};

void RelayoutAfterOneCharacter(benchmark::State& state) {
    CanvasPage page;
    if (!page.rows) {
        state.SkipWithError("no canvas page");
        return;
    }
    for (auto _ : state) {
        // The characters stay in the text, so the document grows by one with each iteration; the
        // fixed 20 iterations keep that growth small beside 5,000 words.
        QTest::keyClick(page.harness.window(), 'x');
        // Settling is inside the timed part on purpose, since the rows are placed after the key
        // event itself.
        page.harness.settle();
    }
    state.counters["rows"] = static_cast<double>(page.rows->rows().size());
}

void RebuildForANewTranslation(benchmark::State& state) {
    CanvasPage page;
    if (!page.rows) {
        state.SkipWithError("no canvas page");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // The counter makes each translation differ from the one before, so no iteration assigns
        // the text that is already set. Building the string is part of the measured time.
        page.area->setProperty("inlineTranslation", QString::fromStdString(canvasSummary(
                                                        5000, "b\u1EA3n " + std::to_string(++n))));
        page.harness.settle();
    }
    state.counters["rows"] = static_cast<double>(page.rows->rows().size());
}

}  // namespace

BENCHMARK(RelayoutAfterOneCharacter)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(RebuildForANewTranslation)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
