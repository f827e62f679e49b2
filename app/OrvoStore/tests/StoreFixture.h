#pragma once
// A library in a fresh folder with a clock the test sets. Every
// data-changing statement on the store's writer outside a transaction fails
// the test: it would commit on its own, out of reach of a rollback.

#include "OrvoStore/OrvoStore.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace OrvoStore {

inline void PrintTo(const StoreChange& change, std::ostream* os) {
    *os << "change " << static_cast<int>(change.kind);
    if (change.hasMeetingID()) *os << "(" << change.meetingID << ")";
}

}  // namespace OrvoStore

namespace OrvoStore::test {

// Collects the log lines written while it lives.
struct LogCapture {
    LogCapture() {
        platform::setMinimumLogLevel(platform::LogLevel::debug);
        platform::setLogSink([this](const platform::LogRecord& r) {
            std::lock_guard lock(mutex);
            records.push_back(r);
        });
    }
    ~LogCapture() {
        platform::setLogSink({});
        platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);
    }
    std::vector<std::string> messages(const std::string& category) {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& r : records)
            if (r.subsystem == platform::appSubsystem && r.category == category)
                out.push_back(r.message);
        return out;
    }
    std::mutex mutex;
    std::vector<platform::LogRecord> records;
};

inline std::filesystem::path freshDir(const std::string& group, const std::string& name) {
    auto dir = platform::testing::processFolder() / group / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir.parent_path());
    return dir;
}

inline std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = freshDir("stores", currentTestName());
        open();
    }

    void reopen() {
        store.reset();
        open();
    }

    // Called after each (re)open; the store is new.
    virtual void opened() {}

    // One statement in its own write transaction.
    void exec(const std::string& sql, const std::vector<SQLValue>& values = {}) {
        store->write([&](Connection& c) { c.run(sql, values); });
    }

    std::int64_t count(const std::string& sql, const std::vector<SQLValue>& values = {}) {
        return store->read([&](Connection& c) { return c.scalarInt(sql, values); });
    }

    double clock = 1'700'000'000.0;
    std::filesystem::path root;
    std::unique_ptr<OrvoStore> store;

  private:
    void open() {
        store = std::make_unique<OrvoStore>(root, [this] { return clock; });
        store->traceUnguardedWrites([](std::string_view sql) {
            ADD_FAILURE() << "data changed outside a transaction: " << sql;
        });
        opened();
    }
};

// The same, recording every announcement of the store.
class WatchedStoreTest : public StoreTest {
  protected:
    void opened() override { stream_ = store->changes(); }

    // What was announced since the last call, in order.
    std::vector<StoreChange> announced() {
        std::vector<StoreChange> out;
        while (auto change = stream_->tryNext()) out.push_back(std::move(*change));
        return out;
    }

    // Every row of every table (full-text shadow tables left out), as text;
    // equal dumps mean a failed write left nothing behind.
    std::string dump() {
        return store->read([](Connection& c) {
            std::string out;
            const auto tables = c.query(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE '%fts%' "
                "AND name NOT LIKE 'sqlite_%' ORDER BY name",
                {}, [](const Row& r) { return r.text(0); });
            for (const auto& table : tables) {
                out += "# " + table + "\n";
                // Names come from the schema itself.
                std::string columns;
                c.forEachRow("SELECT name FROM pragma_table_info(?)", {table}, [&](const Row& r) {
                    columns +=
                        (columns.empty() ? "quote(\"" : " || '|' || quote(\"") + r.text(0) + "\")";
                });
                c.forEachRow("SELECT " + columns + " FROM \"" + table + "\"", {},
                             [&](const Row& r) { out += r.text(0) + "\n"; });
            }
            return out;
        });
    }

  private:
    std::shared_ptr<ChangeStream> stream_;
};

// The same with one bare meeting row "m".
class OneMeetingTest : public WatchedStoreTest {
  protected:
    void SetUp() override {
        WatchedStoreTest::SetUp();
        exec(
            "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES ('m', "
            "'T', 1, 1, 1)");
    }
};

}  // namespace OrvoStore::test
