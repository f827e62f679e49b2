/*
 * Checks how the table of anchors, one for each display key, is kept in the settings as JSON text.
 * Saving and loading are tested together and apart, against text written by hand, so a change of
 * format that both share still shows. Loading is all or nothing: text that does not decode gives
 * an empty table, and the next save then replaces it. Each test makes its own memory settings, so
 * nothing carries over between them.
 */
#include "OrvoUI/Surfaces/Overlay/OverlayPositions.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {
namespace {

using H = OverlayAnchor::Horizontal;
using V = OverlayAnchor::Vertical;

// The two anchors list their members in different orders, and the extra members are ones the table
// does not know. The line breaks are part of the text, which matters where a test compares it
// unchanged.
constexpr const char* storedTable =
    R"({"byDisplay": {"Primary-800x600": {"horizontal": "leading", "vertical": "bottom",
       "dx": 40, "dy": 30.5, "extra": true}, "Wide-1920x1080": {"dy": 12, "dx": 12.25,
       "vertical": "top", "horizontal": "trailing"}}, "version": 2})";

// The stored text is also parsed here without the class, since a round trip alone would pass if
// save and load agreed on wrong member names.
TEST(OverlayPositionsStore, RoundTripsThroughTheSettingsAsText) {
    Model::MemorySettings settings;
    const OverlayPositions positions{{{"Primary-800x600", {H::leading, V::bottom, 40, 30.5}},
                                      {"Wide-1920x1080", {H::trailing, V::top, 12.25, 12}}}};
    positions.save(settings);
    // A text value, so the settings file shows the table as JSON.
    const std::optional<std::string> text = settings.string(OverlayPositions::defaultsKey);
    // The test must stop here when there is no text, as the next line dereferences it.
    ASSERT_TRUE(text);
    const nlohmann::json json = nlohmann::json::parse(*text);
    EXPECT_EQ(json["byDisplay"]["Primary-800x600"]["horizontal"], "leading");
    EXPECT_EQ(json["byDisplay"]["Primary-800x600"]["dy"], 30.5);
    EXPECT_EQ(OverlayPositions::load(settings), positions);
}

TEST(OverlayPositionsStore, ReadsAnyMemberOrderAndIgnoresOtherMembers) {
    Model::MemorySettings settings;
    settings.setString(OverlayPositions::defaultsKey, storedTable);
    const OverlayPositions expected{{{"Primary-800x600", {H::leading, V::bottom, 40, 30.5}},
                                     {"Wide-1920x1080", {H::trailing, V::top, 12.25, 12}}}};
    EXPECT_EQ(OverlayPositions::load(settings), expected);
}

// No case may throw or give a partial table. The names are matched exactly, including case, and a
// distance has to be a JSON number: the text "1" is refused.
TEST(OverlayPositionsStore, EverythingThatDoesNotDecodeReadsAsAnEmptyTable) {
    // The members of a valid anchor without its braces. If load kept the good entries, the last
    // case would return A-1x1 and fail.
    const std::string anchor = R"("horizontal": "leading", "vertical": "top", "dx": 1, "dy": 2)";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "{byDisplay"},
        {"not an object", "[1, 2]"},
        {"no byDisplay", R"({"positions": {}})"},
        {"byDisplay not an object", R"({"byDisplay": []})"},
        {"an anchor not an object", R"({"byDisplay": {"A-1x1": "leading"}})"},
        {"a missing dy",
         R"({"byDisplay": {"A-1x1": {"horizontal": "leading", "vertical": "top", "dx": 1}}})"},
        {"a missing horizontal",
         R"({"byDisplay": {"A-1x1": {"vertical": "top", "dx": 1, "dy": 2}}})"},
        {"Leading capitalised",
         R"({"byDisplay": {"A-1x1": {"horizontal": "Leading", "vertical": "top", "dx": 1, "dy": 2}}})"},
        {"an unknown vertical",
         R"({"byDisplay": {"A-1x1": {"horizontal": "leading", "vertical": "middle", "dx": 1, "dy": 2}}})"},
        {"dx as a text",
         R"({"byDisplay": {"A-1x1": {"horizontal": "leading", "vertical": "top", "dx": "1", "dy": 2}}})"},
        {"dy null",
         R"({"byDisplay": {"A-1x1": {"horizontal": "leading", "vertical": "top", "dx": 1, "dy": null}}})"},
        {"a number for the text",
         R"({"byDisplay": {"A-1x1": {"horizontal": 0, "vertical": "top", "dx": 1, "dy": 2}}})"},
        // One bad anchor spoils the whole table.
        {"one good, one bad",
         R"({"byDisplay": {"A-1x1": {)" + anchor +
             R"(}, "B-1x1": {"horizontal": "left", "vertical": "top", "dx": 1, "dy": 2}}})"},
    };
    for (const auto& [name, text] : cases) {
        Model::MemorySettings settings;
        settings.setString(OverlayPositions::defaultsKey, text);
        EXPECT_EQ(OverlayPositions::load(settings), OverlayPositions{}) << name;
    }
    // The key can also hold bytes instead of a text; load has to treat that like a missing table.
    Model::MemorySettings bytes;
    bytes.setBytes(OverlayPositions::defaultsKey, std::vector<std::uint8_t>{'{', '}'});
    EXPECT_EQ(OverlayPositions::load(bytes), OverlayPositions{}) << "a value of another type";
    EXPECT_EQ(OverlayPositions::load(Model::MemorySettings{}), OverlayPositions{}) << "no value";
}

// Shows the cost of the all-or-nothing load: Old-1x1 is lost with the first save that follows, not
// merged into it.
TEST(OverlayPositionsStore, TheSaveAfterAnUndecodableValueHoldsOnlyThatDisplay) {
    Model::MemorySettings settings;
    settings.setString(
        OverlayPositions::defaultsKey,
        R"({"byDisplay": {"Old-1x1": {"horizontal": "Leading", "vertical": "top", "dx": 1, "dy": 2}}})");
    OverlayPositions positions = OverlayPositions::load(settings);
    positions.byDisplay["Primary-800x600"] = OverlayAnchor::standard();
    positions.save(settings);
    const nlohmann::json stored =
        nlohmann::json::parse(*settings.string(OverlayPositions::defaultsKey));
    // Comparing parsed values ignores spacing and member order, yet still fails on a leftover
    // entry or an additional member.
    EXPECT_EQ(stored, nlohmann::json::parse(
                          R"({"byDisplay": {"Primary-800x600": {"horizontal": "trailing",
                              "vertical": "top", "dx": 12.0, "dy": 12.0}}})"));
}

// nlohmann::json writes an infinity as null, and a null distance makes load drop the whole table.
// Save therefore has to give up before it touches the earlier value.
TEST(OverlayPositionsStore, ADistanceJSONCannotHoldLeavesTheStoredValue) {
    Model::MemorySettings settings;
    settings.setString(OverlayPositions::defaultsKey, storedTable);
    const OverlayPositions broken{
        {{"A-1x1", {H::leading, V::top, std::numeric_limits<double>::infinity(), 0}}}};
    broken.save(settings);
    // The text is compared as it stands, so rewriting the same anchors in another layout would
    // fail too.
    EXPECT_EQ(settings.string(OverlayPositions::defaultsKey), storedTable);
}

// The size comes from the full frame, not the visible one: 800x600.5 gives 800x600 although 575 is
// visible. Fractions are cut, not rounded, so 2560.9 gives 2560. The origin takes no part, and an
// empty name still yields a key.
TEST(OverlayPositionsKey, IsTheNameAndTheFullFrameWithFractionsDropped) {
    const std::vector<std::pair<OverlayDisplay, std::string>> cases = {
        {{"Studio", {0, 0, 800, 600.5}, {0, 0, 800, 575}}, "Studio-800x600"},
        {{"HDMI-1", {1920, 0, 2560.9, 1440}, {1920, 0, 2560, 1400}}, "HDMI-1-2560x1440"},
        {{"", {0, 0, 1280, 800}, {0, 0, 1280, 800}}, "-1280x800"},
    };
    for (const auto& [display, key] : cases) EXPECT_EQ(OverlayPositions::key(display), key);
}

}  // namespace
}  // namespace OrvoUI::Surfaces
