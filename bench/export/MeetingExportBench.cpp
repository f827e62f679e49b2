// The export of a long meeting: 5,000 transcript lines of four speakers,
// some bookmarked, highlighted and translated, as the PDF and as Markdown.

#include "OrvoUI/DesignSystem/ExportLook.h"
#include "OrvoUI/Model/ContractKit/ExportStore.h"
#include "OrvoUI/Model/Export/PDF/MeetingPDF.h"
#include "Pdf/Pdf.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace OrvoUI::Model;

namespace {

// Builds the library both benchmarks export. Lines start 3 s apart, so the last one, 4,999, starts
// at 14,997 s, or 04:09:57, which fits the duration text of 4 h 10 min. Speakers change every
// three lines and come round again after twelve.
std::unique_ptr<ContractKit::ExportStore> longMeeting() {
    auto store = std::make_unique<ContractKit::ExportStore>();
    const char* speakers[] = {"me", "ana", "bao", "chi"};
    store->addPerson({"me", "Minh Tran", "MT", "", 0});
    store->addPerson({"ana", "Ana Lima", "AL", "", 1});
    store->addPerson({"bao", "Bao Nguyen", "BN", "", 2});
    store->addPerson({"chi", "Chi Pham", "CP", "", 3});
    std::vector<TranscriptLine> lines;
    for (int i = 0; i < 5000; ++i) {
        const int second = i * 3;
        char time[32];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60,
                      second % 60);
        lines.push_back(ContractKit::exportLine(
            "l" + std::to_string(i), time, speakers[(i / 3) % 4],
            "{Um, }this is line " + std::to_string(i) + " about the [launch] plan and its risks.",
            second, 2.5));
    }
    Meeting meeting;
    meeting.id = "long";
    meeting.title = "A long meeting";
    meeting.when = "Today";
    meeting.duration = "4 h 10 min";
    meeting.template_ = "General";
    store->addMeeting(meeting, lines);
    // Marks and translations find a line by meeting id and line id, so both must match the ids
    // given above. Each loop meets a line once, so no toggle undoes another. This bookmarks 715
    // lines, the next loop highlights 455, and multiples of 77 get both.
    for (int i = 0; i < 5000; i += 7)
        store->toggleMark(LineMark::bookmark, "long", "l" + std::to_string(i));
    for (int i = 0; i < 5000; i += 11)
        store->toggleMark(LineMark::highlight, "long", "l" + std::to_string(i));
    for (int i = 0; i < 5000; i += 2)
        store->setLineTranslation("long", "vi", "l" + std::to_string(i),
                                  "Đây là dòng dịch " + std::to_string(i) + ".");
    return store;
}

void BM_MeetingPdf(benchmark::State& state) {
    const auto store = longMeeting();
    const MeetingExportLook look = OrvoUI::DesignSystem::exportLook();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto pdf = MeetingExport::pdf("long", *store, {}, look);
        // An export that yields nothing counts as 0 bytes instead of being dereferenced.
        bytes = pdf ? pdf->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    // The loop keeps only the size, so one more export, outside the timing, supplies a document
    // whose pages can be counted. The view borrows the bytes of `pdf`, which outlives `document`'s
    // use below.
    const auto pdf = MeetingExport::pdf("long", *store, {}, look);
    const auto document = pdf ? platform::pdf::Document::openData(std::string_view(
                                    reinterpret_cast<const char*>(pdf->data()), pdf->size()))
                              : nullptr;
    state.counters["pages"] = document ? document->pageCount() : 0;
    // Decimal megabytes of the last timed export: 2,500,000 bytes show as 2.5.
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_MeetingMarkdown(benchmark::State& state) {
    const auto store = longMeeting();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto markdown = MeetingExport::render(ExportFormat::markdown, "long", *store, {});
        bytes = markdown ? markdown->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["kB"] = static_cast<double>(bytes) / 1e3;
}

}  // namespace

BENCHMARK(BM_MeetingPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeetingMarkdown)->Unit(benchmark::kMillisecond);

// The PDF needs a GUI application for its fonts; the offscreen platform
// needs no display.
int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Takes the flags it knows out of `argv`, so the check that follows sees just the leftovers
    // and ends the run with 1 if there are some.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
