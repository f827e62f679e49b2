/*
 * Gives a test a scratch directory that lives as long as its object, and a completely filled event
 * whose defaults the tests compare against as literal text. The log capture is the platform's own,
 * made available under this namespace.
 */
#pragma once
// Helpers shared by the analytics tests: a temporary folder, sample events
// and a log capture.

#include "OrvoAnalytics/AnalyticsEvent.h"
#include "OrvoAnalytics/QueuedEvent.h"

#include "Log/Log.h"
#include "testing/LogCapture.h"
#include "testing/ScopedVariable.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OrvoAnalytics::testing {

class TempDir {
  public:
    TempDir() {
        // `mkdtemp` overwrites the six X characters in place, so it needs a writable buffer. Its
        // result points into `pattern`, and `path_` takes a copy before that string goes away.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvo-analytics-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // With an error code `remove_all` reports a failed deletion without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The parameters are the parts that tests vary. Changing a default or a fixed value below also
// means changing the JSON texts expected in the event tests.
inline QueuedEvent sampleEvent(std::string id, std::string occurredAt = "2025-03-07T14:05:09.042Z",
                               std::string installID = "11111111-1111-4111-8111-111111111111",
                               std::string build = "812", std::string name = "recording_started") {
    QueuedEvent event;
    event.eventID = std::move(id);
    event.name = std::move(name);
    event.occurredAt = std::move(occurredAt);
    event.installID = std::move(installID);
    event.sessionID = "22222222-2222-4222-8222-222222222222";
    event.app = {"1.4.0", std::move(build), "beta"};
    event.os = {"linux", "12.0", "x86_64"};
    event.deviceClass = "laptop";
    event.locale = "en-US";
    event.properties = {{"sources", PropertyValue::enumValue("mic_only")},
                        {"ai_on", PropertyValue::boolean(true)}};
    return event;
}

using LogCapture = platform::testing::LogCapture;

}  // namespace OrvoAnalytics::testing
