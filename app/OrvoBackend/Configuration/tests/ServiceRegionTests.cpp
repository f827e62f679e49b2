// The region directory's strict parse, the preference's stored form and the
// pick of one region.

#include "OrvoBackend/Configuration/ServiceRegion.h"

#include "RegionFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace OrvoBackend::Configuration {
namespace {

using Json = nlohmann::json;
using test::directoryJSON;
using test::region;

// Turns the outcome of a parse into text, so that one table can hold accepted and refused
// documents alike. Just Invalid is caught; another exception would escape and fail the test.
std::string reasonOf(const std::string& document, std::string_view allowed = test::suffix) {
    try {
        RegionDirectory::parse(document, allowed);
    } catch (const RegionDirectory::Invalid& invalid) {
        return invalid.reason();
    }
    return "accepted";
}

// Joins copies of a piece of several bytes, which the std::string fill constructor cannot do as it
// repeats a single char.
std::string repeated(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(RegionDirectoryParse, RefusesWithTheFirstFailingReason) {
    // One edit of a valid directory and the reason expected for it. The name appears in the
    // failure message, since many cases share the same reason.
    struct Case {
        std::string name;
        std::function<void(Json&)> edit;
        std::string reason;
    };
    // These return references into the document, so an assignment through them changes the
    // document being edited. A returned copy would leave it valid and the case would test nothing.
    auto sg = [](Json& d) -> Json& { return d["regions"][0]; };
    auto eu = [](Json& d) -> Json& { return d["regions"][1]; };
    // Sixty of these are 120 code points and 180 bytes, yet a name of sixty is accepted and one of
    // 61 is not. The limit of 60 therefore counts characters as a reader sees them.
    const std::string decomposed = "e\xCC\x81";  // one character, two code points
    const std::vector<Case> cases = {
        {"valid", [](Json&) {}, "accepted"},
        {"http", [&](Json& d) { sg(d)["api_url"] = "http://sg.api.orvo.example"; },
         "api_url of sg"},
        {"HTTPS", [&](Json& d) { sg(d)["api_url"] = "HTTPS://sg.api.orvo.example"; },
         "api_url of sg"},
        {"port", [&](Json& d) { sg(d)["api_url"] = "https://sg.api.orvo.example:443"; },
         "api_url of sg"},
        {"userinfo", [&](Json& d) { sg(d)["api_url"] = "https://u:p@sg.api.orvo.example"; },
         "api_url of sg"},
        {"query", [&](Json& d) { sg(d)["api_url"] = "https://sg.api.orvo.example/?a=1"; },
         "api_url of sg"},
        {"fragment", [&](Json& d) { sg(d)["api_url"] = "https://sg.api.orvo.example#x"; },
         "api_url of sg"},
        {"path", [&](Json& d) { sg(d)["api_url"] = "https://sg.api.orvo.example/v1"; },
         "api_url of sg"},
        {"slash", [&](Json& d) { sg(d)["api_url"] = "https://sg.api.orvo.example/"; }, "accepted"},
        {"bare suffix", [&](Json& d) { eu(d)["api_url"] = "https://orvo.example"; },
         "api_url of eu"},
        {"outside", [&](Json& d) { eu(d)["api_url"] = "https://eu.api.orvo.example.evil.io"; },
         "api_url of eu"},
        {"login outside", [&](Json& d) { eu(d)["login_domain"] = "login.evil.io"; },
         "login_domain of eu"},
        {"login null", [&](Json& d) { eu(d)["login_domain"] = nullptr; }, "accepted"},
        {"login missing", [&](Json& d) { eu(d).erase("login_domain"); }, "accepted"},
        {"duplicate id", [&](Json& d) { eu(d)["id"] = "sg"; }, "region sg"},
        {"upper-case id", [&](Json& d) { eu(d)["id"] = "EU"; }, "region EU"},
        {"hyphen id", [&](Json& d) { eu(d)["id"] = "e-u"; }, "region e-u"},
        {"one letter", [&](Json& d) { eu(d)["id"] = "e"; }, "region e"},
        {"nine letters", [&](Json& d) { eu(d)["id"] = "abcdefghi"; }, "region abcdefghi"},
        {"name of 60", [&](Json& d) { eu(d)["name"] = repeated(decomposed, 60); }, "accepted"},
        {"name of 61", [&](Json& d) { eu(d)["name"] = repeated(decomposed, 61); }, "region eu"},
        {"spaces", [&](Json& d) { eu(d)["name"] = " \t "; }, "region eu"},
        {"leading spaces", [&](Json& d) { eu(d)["name"] = "  " + std::string(58, 'n'); },
         "accepted"},
        {"client of 19", [&](Json& d) { eu(d)["cognito_client_id"] = std::string(19, 'a'); },
         "region eu"},
        {"client of 20", [&](Json& d) { eu(d)["cognito_client_id"] = std::string(20, 'a'); },
         "accepted"},
        {"client of 40", [&](Json& d) { eu(d)["cognito_client_id"] = std::string(40, '7'); },
         "accepted"},
        {"client of 41", [&](Json& d) { eu(d)["cognito_client_id"] = std::string(41, 'a'); },
         "region eu"},
        {"aws region", [&](Json& d) { eu(d)["cognito_region"] = "europe"; }, "region eu"},
        {"status", [&](Json& d) { eu(d)["status"] = "paused"; }, "unreadable"},
        {"missing key", [&](Json& d) { d.erase("default"); }, "unreadable"},
        {"wrong type", [&](Json& d) { d["revision"] = "1"; }, "unreadable"},
        {"schema 2", [](Json& d) { d["schema_version"] = 2; }, "shape"},
        {"revision 0", [](Json& d) { d["revision"] = 0; }, "shape"},
        {"no regions", [](Json& d) { d["regions"] = Json::array(); }, "shape"},
        {"nine regions",
         [](Json& d) {
             // Three regions are there already, so six more make nine, one above the limit.
             for (const char* id : {"aa", "bb", "cc", "dd", "ee", "ff"})
                 d["regions"].push_back(region(id));
         },
         "shape"},
        {"eight regions",
         [](Json& d) {
             // Five more make eight, the largest number accepted.
             for (const char* id : {"aa", "bb", "cc", "dd", "ee"})
                 d["regions"].push_back(region(id));
         },
         "accepted"},
        {"default in maintenance", [](Json& d) { d["default"] = "us"; }, "default"},
        {"default missing", [](Json& d) { d["default"] = "zz"; }, "default"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh valid directory, so edits do not pile up and the reason
        // comes from this edit alone.
        Json document = directoryJSON();
        c.edit(document);
        EXPECT_EQ(reasonOf(document.dump()), c.reason) << c.name;
    }
    // Broken JSON and JSON of the wrong kind share one reason with a missing key or a wrong type:
    // all of them fail while decoding, before the values are judged.
    EXPECT_EQ(reasonOf("{not json"), "unreadable");
    EXPECT_EQ(reasonOf("[]"), "unreadable");
    // Without a service domain nothing is accepted.
    EXPECT_EQ(reasonOf(directoryJSON().dump(), ""), "api_url of sg");
}

// One very long field inside a directory within the size limit is refused
// with that field's reason, not a crash.
TEST(RegionDirectoryParse, VeryLongFieldsGiveTheirReasons) {
    std::string labels;
    // Gives 24,000 characters made of 12,000 one-letter labels. That tests many short labels,
    // while the other cases have a single very long one.
    for (int i = 0; i < 12000; ++i) labels += "a.";
    const struct {
        const char* field;
        std::string value;
        std::string reason;
    } cases[] = {
        {"cognito_region", "ap-" + std::string(30000, 's') + "-1", "region eu"},
        {"cognito_region", std::string(30000, 'a'), "region eu"},
        {"api_url", "https://" + std::string(24000, 'a') + ".api.orvo.example", "api_url of eu"},
        {"api_url", "https://" + labels + "api.orvo.example", "api_url of eu"},
        {"login_domain", labels + "orvo.example", "login_domain of eu"},
        {"login_domain", std::string(30000, 'a') + ".orvo.example", "login_domain of eu"},
    };
    // Just one field of eu is changed each time, so the reason must name eu and, for the two
    // address fields, the field as well.
    for (const auto& c : cases) {
        Json document = directoryJSON();
        document["regions"][1][c.field] = c.value;
        const std::string text = document.dump();
        // A document over the limit would be refused as "unreadable" before its fields are looked
        // at, and the case would no longer reach the field it is about.
        ASSERT_LE(text.size(), RegionDirectory::maxBytes);
        EXPECT_EQ(reasonOf(text), c.reason) << c.field;
    }
}

TEST(RegionDirectoryParse, SizeLimitIsCheckedBeforeDecoding) {
    const std::string document = directoryJSON().dump();
    // Spaces after the document are legal JSON, so the padding changes the size and nothing else.
    // The subtraction is unsigned and needs a document no longer than the limit.
    const std::string exact =
        document + std::string(RegionDirectory::maxBytes - document.size(), ' ');
    ASSERT_EQ(exact.size(), 65'536u);
    EXPECT_EQ(reasonOf(exact), "accepted");
    // One space more, the same JSON: the refusal can only come from the size.
    EXPECT_EQ(reasonOf(exact + " "), "unreadable");

    const auto parsed = RegionDirectory::parse(document, test::suffix);
    EXPECT_EQ(parsed.defaultID, "sg");
    ASSERT_EQ(parsed.regions.size(), 3u);
    EXPECT_EQ(parsed.regions[2].status, ServiceRegion::Status::maintenance);
    // Encoding a parsed directory and parsing it again must give an equal one, so no field may get
    // lost or altered on the way.
    EXPECT_EQ(RegionDirectory::parse(parsed.encoded(), test::suffix), parsed);
    EXPECT_EQ(parsed.region(std::string("eu"))->name, "Region eu");
    // Looking up no id gives a null pointer, so a caller can pass an optional id straight on but
    // must check the result.
    EXPECT_EQ(parsed.region(std::nullopt), nullptr);
}

TEST(RegionPreference, StoredForm) {
    const std::vector<std::pair<std::optional<std::string>, RegionPreference>> cases = {
        {std::nullopt, RegionPreference::automatic()}, {"", RegionPreference::automatic()},
        {"auto", RegionPreference::automatic()},       {"sg", RegionPreference::fixed("sg")},
        {" sg", RegionPreference::fixed(" sg")},       {"AUTO", RegionPreference::fixed("AUTO")},
    };
    // Stored text is not trimmed and its case is kept: " sg" and "AUTO" become fixed choices of
    // just those names, not sg and not automatic.
    for (const auto& [stored, preference] : cases)
        EXPECT_EQ(RegionPreference::fromStored(stored), preference) << stored.value_or("<none>");
    EXPECT_EQ(RegionPreference::automatic().stored(), "auto");
    EXPECT_EQ(RegionPreference::fixed("eu").stored(), "eu");
}

// The order is a fixed choice, then the remembered region, then the fastest active one, then the
// default. A choice that names no listed region falls through to the next rule.
TEST(RegionChoice, PrecedenceOfTheRules) {
    Json document = directoryJSON();
    // The directory order is now sg, eu, us, jp, au, with us in maintenance and au draining. The
    // cases below depend on both the order and the states.
    document["regions"].push_back(region("jp"));
    document["regions"].push_back(region("au", "draining"));
    const auto directory = RegionDirectory::parse(document.dump(), test::suffix);
    struct Case {
        std::string name;
        RegionPreference preference;
        std::optional<std::string> remembered;
        RegionChoice::Latencies latencies;
        std::string chosen;
    };
    // Status matters only to the choice by time: us is taken when fixed and au when remembered,
    // but a time of 0.001 does not help either of them. With jp and eu both at 0.2, eu wins as it
    // is listed earlier.
    const std::vector<Case> cases = {
        {"fixed in maintenance", RegionPreference::fixed("us"), "eu", {{"jp", 0.01}}, "us"},
        {"fixed unknown acts as auto",
         RegionPreference::fixed("zz"),
         std::nullopt,
         {{"jp", 0.2}, {"eu", 0.3}},
         "jp"},
        {" sg is no id", RegionPreference::fixed(" sg"), std::nullopt, {}, "sg"},
        {"remembered beats faster", {}, "eu", {{"jp", 0.01}, {"eu", 0.9}}, "eu"},
        {"remembered draining", {}, "au", {{"jp", 0.01}}, "au"},
        {"remembered unknown", {}, "zz", {{"jp", 0.01}}, "jp"},
        {"fastest active", {}, std::nullopt, {{"sg", 0.3}, {"eu", 0.2}, {"jp", 0.25}}, "eu"},
        {"draining ignored", {}, std::nullopt, {{"au", 0.001}}, "sg"},
        {"maintenance ignored", {}, std::nullopt, {{"us", 0.001}, {"jp", 0.5}}, "jp"},
        {"tie by order", {}, std::nullopt, {{"jp", 0.2}, {"eu", 0.2}}, "eu"},
        {"unknown ids ignored", {}, std::nullopt, {{"xx", 0.001}}, "sg"},
        {"default", {}, std::nullopt, {}, "sg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegionChoice::pick(directory, c.preference, c.remembered, c.latencies).id,
                  c.chosen)
            << c.name;

    // Directories made otherwise: the first active, then the first.
    RegionDirectory unusual = directory;
    // The parser refuses a default that is not listed, so the directory is changed after parsing
    // to reach the last two rules.
    unusual.defaultID = "zz";
    EXPECT_EQ(RegionChoice::pick(unusual, {}, std::nullopt, {}).id, "sg");
    // Removing the first entry twice drops sg and eu and leaves us, jp, au. The third call removes
    // index 1 of what is left, which is jp, the last active region.
    unusual.regions.erase(unusual.regions.begin());
    unusual.regions.erase(unusual.regions.begin());
    unusual.regions.erase(unusual.regions.begin() + 1);
    // Left: us (maintenance), au (draining).
    EXPECT_EQ(RegionChoice::pick(unusual, {}, std::nullopt, {}).id, "us");
}

}  // namespace
}  // namespace OrvoBackend::Configuration
