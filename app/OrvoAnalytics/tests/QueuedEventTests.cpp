/*
 * Covers an event's way from raw system values to the upload. The context turns raw text into a
 * fixed set of accepted forms, the clock gives the timestamp text, the queued event is the full
 * JSON form that is read back strictly, and the wire event is the smaller form sent to the
 * service. Bad context values fall back to defaults, a queued event with a bad or missing field
 * throws, and an event that cannot be sent maps to an empty optional.
 */
#include "OrvoAnalytics/AnalyticsClock.h"
#include "OrvoAnalytics/AnalyticsContext.h"
#include "OrvoAnalytics/QueuedEvent.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>

namespace OrvoAnalytics {
namespace {

using testing::sampleEvent;

TEST(AnalyticsContextTest, NormalisesEveryField) {
    struct Case {
        // Both arrays follow the constructor's argument order: app version, build, channel, OS
        // version, architecture, device class, locale. `got` below must list the fields in the
        // same order.
        std::array<std::string_view, 7> in;
        std::array<std::string_view, 7> out;
    };
    // Fields are judged one by one, so a bad value falls back to its own default and leaves its
    // neighbours alone. Versions pass with two to four numeric parts: "1" and "1.2.3.4.5" fail,
    // "0001.2" is kept as written, "12345.1" is refused. A build is digits only, so "+812", " 812"
    // and the eleven-digit one become "0". Channel, architecture and device class must match
    // exactly, case included. A locale that has a usable language but no usable region keeps the
    // language, as "zh-Hans-CN" gives "zh".
    const std::vector<Case> cases = {
        {{"1.4.0", "812", "release", "12.0", "x86_64", "laptop", "vi-VN"},
         {"1.4.0", "812", "release", "12.0", "x86_64", "laptop", "vi-VN"}},
        {{"", "", "", "", "", "", ""}, {"0.0.0", "0", "dev", "0.0", "arm64", "unknown", "en"}},
        {{"0.9", "0812", "beta", "15.3.1", "arm64", "desktop", "en_US"},
         {"0.9", "0812", "beta", "15.3.1", "arm64", "desktop", "en-US"}},
        {{"1", "12345678901", "Beta", "1.2.3.4.5", "aarch64", "tablet", "EN-US"},
         {"0.0.0", "0", "dev", "0.0", "arm64", "unknown", "en"}},
        {{"1.2.3.4", "8.1", " release", "12345.1", "x86", "Laptop", "e"},
         {"1.2.3.4", "0", "dev", "0.0", "arm64", "unknown", "en"}},
        {{"1..2", " 812", "dev", "1.2-beta", "x86_64", "unknown", "zh-Hans-CN"},
         {"0.0.0", "0", "dev", "0.0", "x86_64", "unknown", "zh"}},
        {{"0001.2", "+812", "dev", "6.1", "x86_64", "unknown", "es-419"},
         {"0001.2", "0", "dev", "6.1", "x86_64", "unknown", "es"}},
        {{"1.2", "1", "dev", "6.1", "x86_64", "unknown", "pt-BR"},
         {"1.2", "1", "dev", "6.1", "x86_64", "unknown", "pt-BR"}},
        {{"1.2", "1", "dev", "6.1", "x86_64", "unknown", "sr-latn"},
         {"1.2", "1", "dev", "6.1", "x86_64", "unknown", "sr"}},
        // A region of two letters is kept only in upper case.
        {{"1.2", "1", "dev", "6.1", "x86_64", "unknown", "en-us"},
         {"1.2", "1", "dev", "6.1", "x86_64", "unknown", "en"}},
        {{"1.2", "1", "dev", "6.1", "x86_64", "unknown", "en_Us"},
         {"1.2", "1", "dev", "6.1", "x86_64", "unknown", "en"}},
    };
    for (const auto& c : cases) {
        const AnalyticsContext context(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5],
                                       c.in[6]);
        const std::array<std::string_view, 7> got{
            context.appVersion, context.appBuild,    context.channel, context.osVersion,
            context.arch,       context.deviceClass, context.locale};
        EXPECT_EQ(got, c.out) << c.in[0] << " " << c.in[1] << " " << c.in[6];
    }
}

TEST(AnalyticsContextTest, GathersRawValuesFromTheSystemsForms) {
    // A lone "12" gains ".0" because the context refuses a version of one part. Parts are read as
    // numbers, so 22.04 comes out as 22.4. When VERSION_ID is not numeric or is absent, the kernel
    // release is used instead: its suffix is cut and a zero third part is dropped, so
    // 6.1.0-18-amd64 gives 6.1 while 6.5.7-arch1 keeps its 7.
    EXPECT_EQ(AnalyticsContext::rawOSVersion("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
                                             "6.1.0-18-amd64"),
              "12.0");
    EXPECT_EQ(AnalyticsContext::rawOSVersion("VERSION_ID=22.04\n", ""), "22.4");
    EXPECT_EQ(AnalyticsContext::rawOSVersion("VERSION_ID=\"15.3.1\"", ""), "15.3.1");
    EXPECT_EQ(AnalyticsContext::rawOSVersion("VERSION_ID=rolling", "6.1.0-18-amd64"), "6.1");
    EXPECT_EQ(AnalyticsContext::rawOSVersion("", "6.5.7-arch1"), "6.5.7");
    EXPECT_EQ(AnalyticsContext::rawOSVersion("", ""), "");

    EXPECT_EQ(AnalyticsContext::rawArch("aarch64"), "arm64");
    EXPECT_EQ(AnalyticsContext::rawArch("x86_64"), "x86_64");

    // The chassis number may end in a newline. A number without a class, text that is no number
    // and an absent value all give "unknown".
    EXPECT_EQ(AnalyticsContext::deviceClassForChassis("10\n"), "laptop");
    EXPECT_EQ(AnalyticsContext::deviceClassForChassis("3"), "desktop");
    EXPECT_EQ(AnalyticsContext::deviceClassForChassis("17"), "unknown");  // main server chassis
    EXPECT_EQ(AnalyticsContext::deviceClassForChassis("x"), "unknown");
    EXPECT_EQ(AnalyticsContext::deviceClassForChassis(std::nullopt), "unknown");

    // The preferred language wins over the one in the locale name, which still supplies the
    // region: "vi" with en_VN gives vi-VN. With no preferred language the locale name supplies
    // both, and "C" or an empty name gives "en".
    EXPECT_EQ(AnalyticsContext::rawLocale({"vi"}, "en_VN.UTF-8"), "vi-VN");
    EXPECT_EQ(AnalyticsContext::rawLocale({}, "vi_VN.UTF-8"), "vi-VN");
    EXPECT_EQ(AnalyticsContext::rawLocale({}, "C.UTF-8"), "en");
    EXPECT_EQ(AnalyticsContext::rawLocale({}, ""), "en");
    // A region such as 419 passes through raw and is dropped by the rule.
    EXPECT_EQ(AnalyticsContext("1.0", "1", "dev", "1.0", "arm64", "unknown",
                               AnalyticsContext::rawLocale({}, "es_419.UTF-8"))
                  .locale,
              "es");

    // These values come from the machine running the test, so only their form is checked: the
    // version must pass the rule, and the build must not be the fallback "0".
    const auto current = AnalyticsContext::current();
    EXPECT_TRUE(AnalyticsContext::version(current.appVersion).has_value());
    EXPECT_NE(current.appBuild, "0") << "the build stamps a positive build number";
}

TEST(AnalyticsClockTest, FormatsUtcWithMilliseconds) {
    // 2024-01-01T00:00:00Z.
    const double newYear = 1704067200;
    EXPECT_EQ(AnalyticsClock::format(newYear + 0.5), "2024-01-01T00:00:00.500Z");
    // One millisecond before the new year has to carry back through every field, down to the year.
    EXPECT_EQ(AnalyticsClock::format(newYear - 0.001), "2023-12-31T23:59:59.999Z");
    // A double cannot hold .042 exactly, so cutting the fraction instead of rounding it could
    // print .041.
    EXPECT_EQ(AnalyticsClock::format(1741356309.042), "2025-03-07T14:05:09.042Z");

    // Independent of the process's time zone.
    {
        // `tzset` makes the C library read TZ again. The second call stands after the block, when
        // `zone` is gone, so that the changed zone does not stay in force for later tests.
        platform::testing::ScopedVariable zone("TZ", "Asia/Ho_Chi_Minh");
        ::tzset();
        EXPECT_EQ(AnalyticsClock::format(newYear + 0.5), "2024-01-01T00:00:00.500Z");
    }
    ::tzset();
}

TEST(AnalyticsClockTest, ParsesWhatItFormats) {
    for (const double t : {0.0, 1704067200.5, 1741356309.042, 1741356309.999}) {
        const auto parsed = AnalyticsClock::parse(AnalyticsClock::format(t));
        ASSERT_TRUE(parsed.has_value());
        // The text keeps three decimals, so a time may come back up to half a millisecond off.
        EXPECT_NEAR(*parsed, t, 0.0005);
    }
    // An offset without a colon is accepted: 07:00 at seven hours ahead of UTC is midnight UTC.
    EXPECT_EQ(AnalyticsClock::parse("2024-01-01T07:00:00.000+0700"), 1704067200.0);
    // The dated texts fail for one reason each: no milliseconds, a space in place of the T, a
    // colon in the offset, a day February does not have, no zone.
    for (const char* bad :
         {"", "2024-01-01T00:00:00Z", "2024-01-01 00:00:00.000Z", "2024-01-01T00:00:00.000+07:00",
          "2024-02-31T00:00:00.000Z", "2024-01-01T00:00:00.000", "yesterday"}) {
        EXPECT_EQ(AnalyticsClock::parse(bad), std::nullopt) << bad;
    }
}

TEST(QueuedEventTest, EncodesEveryKeyCompactlyAndRequiresThemBack) {
    const QueuedEvent event = sampleEvent("e1");
    const std::string json = nlohmann::ordered_json(event).dump();
    // `ordered_json` keeps the order in which keys are written, where plain `json` would sort
    // them, so this text fixes the layout too. `sampleEvent` lists sources before ai_on, yet ai_on
    // comes first here: properties are written in key order.
    EXPECT_EQ(json,
              "{\"event_id\":\"e1\",\"name\":\"recording_started\",\"occurred_at\":\"2025-03-07T14:"
              "05:09.042Z\","
              "\"install_id\":\"11111111-1111-4111-8111-111111111111\","
              "\"session_id\":\"22222222-2222-4222-8222-222222222222\","
              "\"app\":{\"version\":\"1.4.0\",\"build\":\"812\",\"channel\":\"beta\"},"
              "\"os\":{\"name\":\"linux\",\"version\":\"12.0\",\"arch\":\"x86_64\"},"
              "\"device_class\":\"laptop\",\"locale\":\"en-US\","
              "\"properties\":{\"ai_on\":true,\"sources\":\"mic_only\"}}");
    EXPECT_EQ(nlohmann::json::parse(json).get<QueuedEvent>(), event);

    QueuedEvent bare = event;
    bare.properties.clear();
    // An empty property set is still written as an object, since reading refuses an event without
    // that key.
    EXPECT_NE(nlohmann::ordered_json(bare).dump().find("\"properties\":{}"), std::string::npos);

    const auto full = nlohmann::json::parse(json);
    for (const char* key : {"event_id", "name", "occurred_at", "install_id", "session_id", "app",
                            "os", "device_class", "locale", "properties"}) {
        // Each round starts from a fresh copy, so exactly one key is missing at a time.
        auto missing = full;
        missing.erase(key);
        EXPECT_ANY_THROW(missing.get<QueuedEvent>()) << key;
    }
    // Strictness goes below the top level: a number is no locale, `app` needs its channel, and 2.5
    // is not an acceptable property value.
    auto wrongType = full;
    wrongType["locale"] = 5;
    EXPECT_ANY_THROW(wrongType.get<QueuedEvent>());
    auto nested = full;
    nested["app"].erase("channel");
    EXPECT_ANY_THROW(nested.get<QueuedEvent>());
    auto badProperty = full;
    badProperty["properties"]["ai_on"] = 2.5;
    EXPECT_ANY_THROW(badProperty.get<QueuedEvent>());
}

TEST(WireEventTest, MapsUploadedEventsAndSkipsTheRest) {
    // The exact count makes this test fail when a name is added to the mapping without a check
    // here.
    EXPECT_EQ(WireEvent::serverNames().size(), 4u);
    EXPECT_EQ(WireEvent::serverName("app_launched"), "app.launched");
    EXPECT_EQ(WireEvent::serverName("recording_started"), "meeting.started");
    EXPECT_EQ(WireEvent::serverName("recording_stopped"), "meeting.saved");
    EXPECT_EQ(WireEvent::serverName("model_download_finished"), "model.install.completed");
    EXPECT_EQ(WireEvent::serverName("search_used"), std::nullopt);

    const auto launched =
        sampleEvent("e1", "2025-03-07T14:05:09.042Z", "11111111-1111-4111-8111-111111111111", "812",
                    "app_launched");
    const auto wire = WireEvent::from(launched);
    ASSERT_TRUE(wire.has_value());
    // The build changes from the text "812" to the number 812, and the install, session, locale
    // and properties stay out of the upload.
    EXPECT_EQ(nlohmann::ordered_json(WireBatch{{*wire}}).dump(),
              "{\"events\":[{\"event_id\":\"e1\",\"name\":\"app.launched\","
              "\"at\":\"2025-03-07T14:05:09.042Z\",\"platform\":\"linux\",\"app_build\":812}]}");

    // An event is dropped when its build is not a positive whole number. "8.1" has text left after
    // the digits, the twenty-digit value does not fit, and "+" has no digits at all.
    for (const char* build : {"0", "abc", "", "-5", "8.1", "99999999999999999999", "+"}) {
        auto event = launched;
        event.app.build = build;
        EXPECT_EQ(WireEvent::from(event), std::nullopt) << build;
    }
    // A leading plus is accepted at this stage, although the context would already have turned
    // "+812" into "0".
    auto signedBuild = launched;
    signedBuild.app.build = "+812";
    EXPECT_EQ(WireEvent::from(signedBuild)->appBuild, 812);
    auto unmapped = launched;
    unmapped.name = "search_used";
    EXPECT_EQ(WireEvent::from(unmapped), std::nullopt);
}

TEST(WireEventTest, UUIDsAreLowerCaseVersion4) {
    // The third group starts with the version digit 4, and the fourth with 8, 9, a or b, which
    // marks the standard variant.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string a = makeUUID();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(a, makeUUID());
}

}  // namespace
}  // namespace OrvoAnalytics
