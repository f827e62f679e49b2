// Latency of the store's everyday reads over a 10,000-meeting library, each
// beside a bare SELECT of the same rows on the reader; the insertion of a
// 2,000-line transcript; a speaker merge with its undo in such a transcript
// beside a bare UPDATE; and the lookup of its translations by content beside
// single-key lookups. Every figure is reported as the median and the 95th
// percentile of single runs.

#include "SyntheticLibrary.h"

#include "OrvoStore/TranslationKey.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using OrvoStore::Connection;
using OrvoStore::Row;

namespace {

constexpr int kLongMeetingLines = 2'000;

fs::path scratch(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("orvo-store-bench-" + name);
    fs::remove_all(dir);
    return dir;
}

// Built once for every benchmark of the run: 10,000 meetings of 20 lines and
// one meeting of 2,000 lines.
OrvoStore::OrvoStore& library() {
    static const fs::path root = scratch("operations");
    static std::unique_ptr<OrvoStore::OrvoStore> store = [] {
        auto s = std::make_unique<OrvoStore::OrvoStore>(root);
        orvo_bench::SyntheticText text;
        orvo_bench::buildLibrary(*s, {10'000, 20, 6, 3}, text);
        s->write([&](Connection& c) {
            c.run(
                "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES "
                "('long', 'Long', 1, 1, 1)");
            OrvoStore::OrvoStore::insertLines(c, "long",
                                              orvo_bench::syntheticLines(text, kLongMeetingLines));
        });
        return s;
    }();
    return *store;
}

double percentile(const std::vector<double>& values, double p) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

// One timed call per repetition, so the aggregates are over single runs.
template <class Body>
void timed(benchmark::State& state, Body&& body) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(body());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void Meetings(benchmark::State& state) {
    auto& store = library();
    timed(state, [&] { return store.meetings(); });
}

void MeetingsBareSelect(benchmark::State& state) {
    auto& store = library();
    timed(state, [&] {
        return store.read([](Connection& c) {
            auto participants = c.query(
                "SELECT meeting_id, person_id FROM meeting_participants ORDER BY "
                "meeting_id, position",
                {}, [](const Row& r) { return r.text(1); });
            return c.query(
                "SELECT id, title, short_title, started_at, duration_seconds, template, privacy, "
                "ai_state, lifecycle, starred, tags, folder_id, room_voices, background_lines, "
                "speaker_engine FROM meetings ORDER BY started_at DESC, id",
                {}, [](const Row& r) { return r.text(0); });
        });
    });
}

void PeopleAndDirectory(benchmark::State& state) {
    auto& store = library();
    timed(state, [&] { return store.people().size() + store.directory().size(); });
}

void PeopleAndDirectoryBareSelect(benchmark::State& state) {
    auto& store = library();
    timed(state, [&] {
        return store.read([](Connection& c) {
            const auto people = c.query(
                "SELECT id, name, initials, role, slot, voice_profile FROM people ORDER BY slot "
                "<> 0, created_at, rowid",
                {}, [](const Row& r) { return r.text(0); });
            const auto directory = c.query(
                "SELECT p.id, count(mp.meeting_id) FROM people p LEFT JOIN meeting_participants "
                "mp ON mp.person_id = p.id GROUP BY p.id ORDER BY p.slot <> 0, p.created_at, "
                "p.rowid",
                {}, [](const Row& r) { return r.int_(1); });
            return people.size() + directory.size();
        });
    });
}

void Transcript(benchmark::State& state) {
    auto& store = library();
    timed(state, [&] { return store.transcript("long"); });
}

void TranscriptBareSelect(benchmark::State& state) {
    auto& store = library();
    timed(state, [&] {
        return store.read([](Connection& c) {
            return c.query(
                "SELECT l.line_id, l.start_ms, coalesce(s.person_id, l.speaker_key), l.language, "
                "l.text, l.end_ms, l.track, l.speaker_uid FROM transcript_lines l LEFT JOIN "
                "meeting_speakers s ON s.meeting_id = l.meeting_id AND s.speaker_key = "
                "l.speaker_key WHERE l.meeting_id = ? ORDER BY l.start_ms, l.seq",
                {std::string("long")}, [](const Row& r) { return r.text(4); });
        });
    });
}

// 2,000 lines into a fresh meeting of the large library per run.
void InsertLines2000(benchmark::State& state) {
    auto& store = library();
    orvo_bench::SyntheticText text(7);
    const auto lines = orvo_bench::syntheticLines(text, kLongMeetingLines);
    static int run = 0;  // repetitions call this again; ids stay distinct
    for (auto _ : state) {
        const std::string id = fmt::format("insert-{}", run++);
        store.write([&](Connection& c) {
            c.run(
                "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (?, "
                "'I', 1, 1, 1)",
                {id});
        });
        const auto start = std::chrono::steady_clock::now();
        auto stored = store.appendLines(id, lines);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(stored);
    }
}

// One speaker merge of the 2,000-line meeting (about a sixth of its lines
// move) and its undo; the meeting is as before after every run.
void MergeSpeakerAndUndo(benchmark::State& state) {
    auto& store = library();
    timed(state, [&] {
        const auto edit = store.mergeSpeaker("long", "s2", "s1");
        store.undoSpeakerEdit("long", edit->id);
        return edit->lineCount;
    });
}

// The floor under it: one UPDATE of the same lines' speaker keys (put back
// outside the timing).
void RawSpeakerUpdate(benchmark::State& state) {
    auto& store = library();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store.write([](Connection& c) {
            c.run(
                "UPDATE transcript_lines SET speaker_key = 's9' WHERE meeting_id = 'long' AND "
                "speaker_key = 's2'");
        });
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        store.write([](Connection& c) {
            c.run(
                "UPDATE transcript_lines SET speaker_key = 's2' WHERE meeting_id = 'long' AND "
                "speaker_key = 's9'");
        });
    }
}

// The 2,000-line meeting translated once into Vietnamese; the source keys of
// its lines.
const std::set<std::string>& translatedKeys() {
    static const std::set<std::string> keys = [] {
        auto& store = library();
        std::vector<OrvoStore::LineTranslationRecord> records;
        std::set<std::string> out;
        for (const auto& line : store.lines("long")) {
            auto key = OrvoStore::TranslationKey::source(line.text, "en", "vi", "m2m100");
            records.push_back({line.id, "vi", "en", key, "bản dịch " + line.text, "m2m100"});
            out.insert(std::move(key));
        }
        store.saveLineTranslations("long", records);
        return out;
    }();
    return keys;
}

void CachedTranslations2000(benchmark::State& state) {
    auto& store = library();
    const auto& keys = translatedKeys();
    timed(state, [&] { return store.cachedTranslations(keys); });
}

// One indexed lookup of a single key, its time multiplied by the number of
// keys above: what asking key by key would cost.
void SingleKeyLookupTimes2000(benchmark::State& state) {
    auto& store = library();
    const auto& keys = translatedKeys();
    const auto& key = *keys.begin();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto texts = store.read([&](Connection& c) {
            return c.query("SELECT text FROM line_translations WHERE source_key = ?", {key},
                           [](const Row& r) { return r.text(0); });
        });
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() *
            static_cast<double>(keys.size()));
        benchmark::DoNotOptimize(texts);
    }
}

void singleRuns(benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(41)
        ->UseManualTime()
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(Meetings)->Apply(singleRuns);
BENCHMARK(MeetingsBareSelect)->Apply(singleRuns);
BENCHMARK(PeopleAndDirectory)->Apply(singleRuns);
BENCHMARK(PeopleAndDirectoryBareSelect)->Apply(singleRuns);
BENCHMARK(Transcript)->Apply(singleRuns);
BENCHMARK(TranscriptBareSelect)->Apply(singleRuns);
BENCHMARK(InsertLines2000)->Apply(singleRuns);
BENCHMARK(MergeSpeakerAndUndo)->Apply(singleRuns);
BENCHMARK(RawSpeakerUpdate)->Apply(singleRuns);
BENCHMARK(CachedTranslations2000)->Apply(singleRuns);
BENCHMARK(SingleKeyLookupTimes2000)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
