#pragma once
// Logger per subsystem and category. Every value passed to a message is
// shown as "<private>" unless wrapped in pub(), so secrets and transcript
// text cannot reach the log by accident.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

enum class LogLevel { debug = 0, info = 1, defaultLevel = 2, error = 3, fault = 4 };

std::string_view logLevelName(LogLevel level);

// A value the caller has judged safe to appear in logs.
template <class T>
struct Public {
    const T& value;
};
template <class T>
Public<T> pub(const T& value) {
    return Public<T>{value};
}

struct LogRecord {
    LogLevel level;
    std::string subsystem;
    std::string category;
    std::string message;
};

namespace log_detail {

template <class T>
struct IsPublic : std::false_type {};
template <class T>
struct IsPublic<Public<T>> : std::true_type {};

template <class T>
decltype(auto) shown(const T& value) {
    if constexpr (IsPublic<T>::value) {
        return (value.value);
    } else {
        return std::string_view("<private>");
    }
}

}  // namespace log_detail

class Logger {
  public:
    Logger(std::string subsystem, std::string category);

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

    bool isEnabled(LogLevel level) const;

    template <class... Args>
    void log(LogLevel level,
             fmt::format_string<decltype(log_detail::shown(std::declval<const Args&>()))...> format,
             const Args&... args) const {
        if (!isEnabled(level)) return;
        write(level, fmt::format(format, log_detail::shown(args)...));
    }

    template <class... Args>
    void debug(fmt::format_string<decltype(log_detail::shown(std::declval<const Args&>()))...> f,
               const Args&... a) const {
        log(LogLevel::debug, f, a...);
    }
    template <class... Args>
    void info(fmt::format_string<decltype(log_detail::shown(std::declval<const Args&>()))...> f,
              const Args&... a) const {
        log(LogLevel::info, f, a...);
    }
    template <class... Args>
    void notice(fmt::format_string<decltype(log_detail::shown(std::declval<const Args&>()))...> f,
                const Args&... a) const {
        log(LogLevel::defaultLevel, f, a...);
    }
    template <class... Args>
    void error(fmt::format_string<decltype(log_detail::shown(std::declval<const Args&>()))...> f,
               const Args&... a) const {
        log(LogLevel::error, f, a...);
    }
    template <class... Args>
    void fault(fmt::format_string<decltype(log_detail::shown(std::declval<const Args&>()))...> f,
               const Args&... a) const {
        log(LogLevel::fault, f, a...);
    }

  private:
    void write(LogLevel level, std::string message) const;

    std::string subsystem_;
    std::string category_;
};

// The subsystem of the app's own log lines, whichever package writes them.
inline constexpr std::string_view appSubsystem = "orvoapp.linux";

// The logger of the app's subsystem for `category`, one per category, from
// any thread. Made on first use and never destroyed: threads that outlive
// main() (a sound server callback, an encoder finishing a file) may still
// log while static objects are being torn down.
const Logger& appLogger(std::string_view category);

// Process-wide log settings. The minimum level starts at "default", or at the
// level named by ORVO_LOG_LEVEL (debug, info, default, error, fault).
void setMinimumLogLevel(LogLevel level);
LogLevel minimumLogLevel();

// Replaces the output (journal or stderr) with a callback; pass an empty
// function to restore it. For tests and tools that collect log lines.
void setLogSink(std::function<void(const LogRecord&)> sink);

}  // namespace platform
