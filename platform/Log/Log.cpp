/*
 * Filters log messages by level and hands each one to a single destination. A process-wide atomic
 * holds the minimum that isEnabled compares against; write then picks the installed sink, else the
 * journal where that is built in and detected, else a stderr logger. Level and backend are
 * function-local statics built on first use, so logging works from other static initialisers too.
 */
#include "Log/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#ifdef ORVO_HAVE_SYSTEMD
#include <syslog.h>
#include <systemd/sd-journal.h>
#endif

namespace platform {
namespace {

// The match is exact and case-sensitive: "DEBUG" yields nullopt, and initialLevel then falls back
// to defaultLevel.
std::optional<LogLevel> parseLevel(std::string_view text) {
    if (text == "debug") return LogLevel::debug;
    if (text == "info") return LogLevel::info;
    if (text == "default") return LogLevel::defaultLevel;
    if (text == "error") return LogLevel::error;
    if (text == "fault") return LogLevel::fault;
    return std::nullopt;
}

LogLevel initialLevel() {
    if (const char* env = std::getenv("ORVO_LOG_LEVEL")) {
        if (auto level = parseLevel(env)) return *level;
    }
    return LogLevel::defaultLevel;
}

// The environment is read once, on the first call; later changes to the variable have no effect,
// only setMinimumLogLevel does.
std::atomic<int>& levelStore() {
    static std::atomic<int> level{static_cast<int>(initialLevel())};
    return level;
}

struct Backend {
    // Guards `sink` alone. The other members are set in the constructor and only read afterwards,
    // so write uses them without the lock.
    std::mutex mutex;
    std::function<void(const LogRecord&)> sink;
    std::shared_ptr<spdlog::logger> stderrLogger;
    bool journal = false;

    Backend() {
#ifdef ORVO_HAVE_SYSTEMD
        // Under systemd (a service, or a desktop session that runs apps as
        // units) the journal keeps our fields; elsewhere stderr is the log.
        journal =
            std::getenv("JOURNAL_STREAM") != nullptr || std::getenv("INVOCATION_ID") != nullptr;
#endif
        // Kept out of spdlog's registry of names: the speech engine module
        // carries its own copy of this backend over the same shared spdlog,
        // and a second logger registered as "orvo" would throw.
        stderrLogger = std::make_shared<spdlog::logger>(
            "orvo", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        stderrLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e %v");
        // isEnabled has already filtered the message. A spdlog logger starts at info and would
        // otherwise drop debug lines a second time.
        stderrLogger->set_level(spdlog::level::trace);
    }
};

Backend& backend() {
    static Backend instance;
    return instance;
}

// info and defaultLevel share one spdlog level; the printed line still tells them apart because
// write puts logLevelName into the text.
spdlog::level::level_enum spdlogLevel(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return spdlog::level::debug;
        case LogLevel::info:
            return spdlog::level::info;
        case LogLevel::defaultLevel:
            return spdlog::level::info;
        case LogLevel::error:
            return spdlog::level::err;
        case LogLevel::fault:
            return spdlog::level::critical;
    }
    return spdlog::level::info;
}

#ifdef ORVO_HAVE_SYSTEMD
// Unlike spdlogLevel this keeps all five levels distinct, with defaultLevel as LOG_NOTICE, between
// LOG_INFO and LOG_ERR.
int journalPriority(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return LOG_DEBUG;
        case LogLevel::info:
            return LOG_INFO;
        case LogLevel::defaultLevel:
            return LOG_NOTICE;
        case LogLevel::error:
            return LOG_ERR;
        case LogLevel::fault:
            return LOG_CRIT;
    }
    return LOG_NOTICE;
}
#endif

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::defaultLevel:
            return "default";
        case LogLevel::error:
            return "error";
        case LogLevel::fault:
            return "fault";
    }
    return "default";
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

bool Logger::isEnabled(LogLevel level) const {
    // With the minimum at defaultLevel (2), info (1) is dropped and error (3) passes. Relaxed
    // order is enough because no other data is published through this number.
    return static_cast<int>(level) >= levelStore().load(std::memory_order_relaxed);
}

// Does not check the level itself; Logger::log calls isEnabled first and formats only what passes.
void Logger::write(LogLevel level, std::string message) const {
    auto& b = backend();
    std::function<void(const LogRecord&)> sink;
    {
        std::lock_guard lock(b.mutex);
        // The sink is copied under the lock and called after its release, so a sink may itself log
        // or call setLogSink without deadlock. A thread holding a copy can still deliver one
        // record to a sink that was just replaced.
        sink = b.sink;
    }
    if (sink) {
        sink(LogRecord{level, subsystem_, category_, std::move(message)});
        return;
    }
#ifdef ORVO_HAVE_SYSTEMD
    if (b.journal) {
        // Values go through "%s", so percent signs in a message stay plain text. The closing
        // nullptr ends the argument list.
        sd_journal_send("MESSAGE=%s", message.c_str(), "PRIORITY=%d", journalPriority(level),
                        "ORVO_SUBSYSTEM=%s", subsystem_.c_str(), "ORVO_CATEGORY=%s",
                        category_.c_str(), "SYSLOG_IDENTIFIER=orvo", nullptr);
        return;
    }
#endif
    b.stderrLogger->log(spdlogLevel(level), "[{}] [{}:{}] {}", logLevelName(level), subsystem_,
                        category_, message);
}

const Logger& appLogger(std::string_view category) {
    struct Loggers {
        std::mutex mutex;
        // A std::map never moves its nodes, so references handed out earlier survive later
        // insertions. std::less<> lets find take the string_view without building a string.
        std::map<std::string, Logger, std::less<>> byCategory;
    };
    static Loggers* const loggers = new Loggers;
    std::lock_guard lock(loggers->mutex);
    auto found = loggers->byCategory.find(category);
    if (found == loggers->byCategory.end()) {
        found = loggers->byCategory
                    .try_emplace(std::string(category), std::string(appSubsystem),
                                 std::string(category))
                    .first;
    }
    return found->second;
}

void setMinimumLogLevel(LogLevel level) {
    levelStore().store(static_cast<int>(level));
}

LogLevel minimumLogLevel() {
    return static_cast<LogLevel>(levelStore().load());
}

void setLogSink(std::function<void(const LogRecord&)> sink) {
    auto& b = backend();
    std::lock_guard lock(b.mutex);
    b.sink = std::move(sink);
}

}  // namespace platform
