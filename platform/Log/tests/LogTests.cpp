/*
 * Tests the logger from the outside: a capturing sink replaces the real output, and the records it
 * collects show what was masked, filtered and tagged. Sink and minimum level are process-wide, so
 * each test holds a CapturedLog whose destructor puts both back.
 */
#include "Log/Log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <vector>

using namespace platform;

namespace {

struct CapturedLog {
    std::vector<LogRecord> records;
    CapturedLog() {
        // The sink holds `this`, so the object must stay where it is until the destructor removes
        // the sink. The vector has no lock; these tests log from one thread.
        setLogSink([this](const LogRecord& r) { records.push_back(r); });
    }
    ~CapturedLog() {
        setLogSink({});
        setMinimumLogLevel(LogLevel::defaultLevel);
    }
};

}  // namespace

TEST(Log, ValuesArePrivateUnlessMarkedPublic) {
    CapturedLog captured;
    Logger logger("com.orvo.store", "database");
    const std::string secret = "token-abc";
    // pub() keeps only a reference, here to temporaries that live until the end of this full
    // statement, by which time the message is formatted.
    logger.error("open failed for {} after {} tries ({})", secret, pub(3),
                 pub(std::string("busy")));
    ASSERT_EQ(captured.records.size(), 1u);
    EXPECT_EQ(captured.records[0].message, "open failed for <private> after 3 tries (busy)");
    EXPECT_EQ(captured.records[0].subsystem, "com.orvo.store");
    EXPECT_EQ(captured.records[0].category, "database");
    EXPECT_EQ(captured.records[0].level, LogLevel::error);
}

TEST(Log, MinimumLevelFilters) {
    CapturedLog captured;
    Logger logger("s", "c");
    setMinimumLogLevel(LogLevel::defaultLevel);
    logger.debug("d");
    logger.info("i");
    logger.notice("n");
    logger.fault("f");
    // debug (0) and info (1) fall below defaultLevel (2); notice and fault remain.
    ASSERT_EQ(captured.records.size(), 2u);
    EXPECT_EQ(captured.records[0].level, LogLevel::defaultLevel);
    EXPECT_EQ(captured.records[1].level, LogLevel::fault);
    setMinimumLogLevel(LogLevel::debug);
    logger.debug("d");
    EXPECT_EQ(captured.records.size(), 3u);
    EXPECT_EQ(logLevelName(LogLevel::defaultLevel), "default");
}

TEST(Log, AppLoggersShareTheLinuxSubsystemAndOneLoggerPerCategory) {
    CapturedLog captured;
    EXPECT_EQ(appSubsystem, "orvoapp.linux");
    const Logger& capture = appLogger("capture");
    // Looking up with a separate std::string shows that categories match by content, not by
    // pointer.
    EXPECT_EQ(&capture, &appLogger(std::string("capture")));
    EXPECT_NE(&capture, &appLogger("store"));
    EXPECT_EQ(capture.category(), "capture");
    capture.error("stopped");
    ASSERT_EQ(captured.records.size(), 1u);
    EXPECT_EQ(captured.records[0].subsystem, "orvoapp.linux");
    EXPECT_EQ(captured.records[0].category, "capture");
}

// The speech engine module carries its own copy of the log backend over the
// same shared spdlog; the copy that starts second must log, not throw. (Run
// as its own suite, the backend of this program starts after the stand-in
// for the other copy.)
TEST(LogBesideAnotherCopy, StartsWhenTheOtherCopysLoggerIsRegistered) {
    // Must precede CapturedLog, whose setLogSink call builds the backend if nothing has yet. The
    // check avoids registering the name twice, which spdlog answers by throwing.
    if (!spdlog::get("orvo")) spdlog::stderr_color_mt("orvo");
    CapturedLog log;
    EXPECT_NO_THROW(platform::appLogger("copy").error("hello"));
    EXPECT_EQ(log.records.size(), 1u);
}
