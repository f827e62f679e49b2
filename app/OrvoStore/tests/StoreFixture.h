#pragma once
// A library in a fresh folder with a clock the test sets.

#include "OrvoStore/OrvoStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace OrvoStore::test {

inline std::filesystem::path freshDir(const std::string& group, const std::string& name) {
    auto dir = std::filesystem::path(ORVO_TEST_BINARY_DIR) / group / name;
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
        store = std::make_unique<OrvoStore>(root, [this] { return clock; });
    }

    void reopen() {
        store.reset();
        store = std::make_unique<OrvoStore>(root, [this] { return clock; });
    }

    std::int64_t count(const std::string& sql, const std::vector<SQLValue>& values = {}) {
        return store->read([&](Connection& c) { return c.scalarInt(sql, values); });
    }

    double clock = 1'700'000'000.0;
    std::filesystem::path root;
    std::unique_ptr<OrvoStore> store;
};

}  // namespace OrvoStore::test
