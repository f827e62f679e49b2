#pragma once
// Collects every log record written while it lives, from a chosen level up,
// instead of sending them to the journal; the previous level comes back at
// the end.

#include "Log/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

class LogCapture {
  public:
    explicit LogCapture(LogLevel minimum = LogLevel::debug) : previousLevel_(minimumLogLevel()) {
        setMinimumLogLevel(minimum);
        setLogSink([this](const LogRecord& record) {
            std::lock_guard lock(mutex_);
            records_.push_back(record);
        });
    }
    ~LogCapture() {
        setLogSink({});
        setMinimumLogLevel(previousLevel_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    // The messages of one logger, in order.
    std::vector<std::string> messages(std::string_view subsystem, std::string_view category) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& record : records_) {
            if (record.subsystem == subsystem && record.category == category) {
                out.push_back(record.message);
            }
        }
        return out;
    }
    bool contains(LogLevel level, const std::string& message) const {
        std::lock_guard lock(mutex_);
        for (const auto& record : records_) {
            if (record.level == level && record.message == message) return true;
        }
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
    LogLevel previousLevel_;
};

}  // namespace platform::testing
