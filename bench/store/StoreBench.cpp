// Lines written per second through the store's write path, and reads per
// second on its query-only reader, in the synthetic 10,000-meeting library
// (2,000,000 lines), each beside its anchor: plain SQLite statements on the
// same file doing the same work, run in the same iterations (alternating
// which goes first). Rates are per second of wall time.
//
// The library is kept in $ORVO_BENCH_LIBRARY (default: a folder in the
// temporary directory) and built on the first run, which takes minutes;
// lines the benchmark adds are deleted again at its end.

#include "SyntheticLibrary.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using OrvoStore::Connection;

namespace {

using Clock = std::chrono::steady_clock;

fs::path libraryFolder() {
    if (const char* dir = std::getenv("ORVO_BENCH_LIBRARY"); dir && *dir) return dir;
    return fs::temp_directory_path() / "orvo-store-bench-10k";
}

// The one library of the run, built when it is not there yet.
OrvoStore::OrvoStore& library() {
    static const std::unique_ptr<OrvoStore::OrvoStore> store = [] {
        const fs::path root = libraryFolder();
        const bool exists = fs::exists(root / "orvo.sqlite");
        auto opened = std::make_unique<OrvoStore::OrvoStore>(root);
        if (!exists) {
            fmt::print(stderr, "building the 10,000-meeting library in {} ...\n", root.string());
            orvo_bench::SyntheticText text;
            orvo_bench::buildLibrary(*opened, {}, text);
        }
        opened->checkpoint();
        return opened;
    }();
    return *store;
}

// Stops the benchmark with SQLite's message when a call fails.
void check(sqlite3* db, int result, int expected = SQLITE_OK) {
    if (result == expected) return;
    fmt::print(stderr, "SQLite error {}: {}\n", result, sqlite3_errmsg(db));
    std::abort();
}

// A plain connection to the library's file.
struct RawConnection {
    explicit RawConnection(bool readOnly) {
        const auto path = library().databaseURL().string();
        check(db,
              sqlite3_open_v2(path.c_str(), &db,
                              readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr));
        sqlite3_busy_timeout(db, 5000);
        if (!readOnly) exec("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
    }
    ~RawConnection() {
        sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }
    void exec(const char* sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_finalize(statement);
        check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
        return statement;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
};

void text(sqlite3_stmt* s, int i, const std::string& value) {
    sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Batches of `range(0)` lines appended to a meeting of the library, one
// transaction each: the store's line insertion (with its announcement)
// beside plain inserts of the same rows into another meeting.
void InsertLines(benchmark::State& state) {
    auto& store = library();
    store.write([](Connection& c) {
        // Fresh meetings, also after a run that stopped half way.
        c.run("DELETE FROM meetings WHERE id IN ('bench-store', 'bench-raw')");
        for (const char* id : {"bench-store", "bench-raw"})
            c.run(
                "INSERT INTO meetings (id, title, started_at, created_at, updated_at) "
                "VALUES (?, 'Bench', 1, 1, 1)",
                {std::string(id)});
    });
    orvo_bench::SyntheticText words;
    const auto batch = orvo_bench::syntheticLines(words, static_cast<int>(state.range(0)));
    RawConnection raw(false);
    sqlite3_stmt* insert = raw.prepare(
        "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, end_ms, speaker_key, "
        "track, language, text, search_text) VALUES ('bench-raw', ?, ?, ?, ?, ?, 'others', "
        "'en', ?, ?)");
    std::int64_t rawSeq = 0;
    double storeSeconds = 0, rawSeconds = 0;
    std::int64_t lines = 0;
    bool storeFirst = true;
    for (auto _ : state) {
        auto viaStore = [&] {
            const auto t0 = Clock::now();
            auto stored = store.write([&](Connection& c) {
                return OrvoStore::OrvoStore::insertLines(c, "bench-store", batch);
            });
            store.notify({OrvoStore::StoreChange::transcript("bench-store")});
            storeSeconds += secondsSince(t0);
            benchmark::DoNotOptimize(stored);
        };
        auto viaRaw = [&] {
            const auto t0 = Clock::now();
            raw.exec("BEGIN IMMEDIATE");
            for (const auto& line : batch) {
                text(insert, 1, fmt::format("R-{}", rawSeq));
                sqlite3_bind_int64(insert, 2, rawSeq++);
                sqlite3_bind_int64(insert, 3, line.startMs);
                sqlite3_bind_int64(insert, 4, line.endMs.value_or(0));
                text(insert, 5, line.speakerKey);
                text(insert, 6, line.text);
                text(insert, 7, line.text);
                check(raw.db, sqlite3_step(insert), SQLITE_DONE);
                sqlite3_reset(insert);
            }
            raw.exec("COMMIT");
            rawSeconds += secondsSince(t0);
        };
        if (storeFirst) {
            viaStore();
            viaRaw();
        } else {
            viaRaw();
            viaStore();
        }
        storeFirst = !storeFirst;
        lines += state.range(0);
    }
    state.counters["store lines/s"] = static_cast<double>(lines) / storeSeconds;
    state.counters["raw SQLite lines/s"] = static_cast<double>(lines) / rawSeconds;
    state.counters["store/raw"] = rawSeconds / storeSeconds;
    // After the loop, so not timed.
    store.write([](Connection& c) {
        c.run("DELETE FROM meetings WHERE id IN ('bench-store', 'bench-raw')");
    });
}
BENCHMARK(InsertLines)->Arg(1)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reads of one meeting's lines (200), a different meeting each time, on the
// store's reader beside the same statement on a plain read-only connection.
void ReadMeetingLines(benchmark::State& state) {
    auto& store = library();
    RawConnection raw(true);
    const char* const sql =
        "SELECT line_id, seq, start_ms, end_ms, speaker_key, track, language, text, edited, "
        "speaker_uid FROM transcript_lines WHERE meeting_id = ? ORDER BY seq";
    sqlite3_stmt* select = raw.prepare(sql);
    int m = 0;
    double storeSeconds = 0, rawSeconds = 0;
    std::int64_t reads = 0;
    for (auto _ : state) {
        const std::string id = fmt::format("m{:05d}", (m++ * 7919) % 10'000);
        auto viaStore = [&] {
            const auto t0 = Clock::now();
            auto lines = store.read([&](Connection& c) {
                return c.query(sql, {id}, [](const OrvoStore::Row& r) { return r.text(7); });
            });
            storeSeconds += secondsSince(t0);
            benchmark::DoNotOptimize(lines);
        };
        auto viaRaw = [&] {
            const auto t0 = Clock::now();
            std::vector<std::string> texts;
            text(select, 1, id);
            while (sqlite3_step(select) == SQLITE_ROW)
                texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 7)));
            sqlite3_reset(select);
            rawSeconds += secondsSince(t0);
            benchmark::DoNotOptimize(texts);
        };
        if (reads % 2) {
            viaStore();
            viaRaw();
        } else {
            viaRaw();
            viaStore();
        }
        ++reads;
    }
    state.counters["store reads/s"] = static_cast<double>(reads) / storeSeconds;
    state.counters["raw SQLite reads/s"] = static_cast<double>(reads) / rawSeconds;
    state.counters["store/raw"] = rawSeconds / storeSeconds;
}
BENCHMARK(ReadMeetingLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
