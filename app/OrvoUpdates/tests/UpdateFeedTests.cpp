/*
 * Builds small RSS feeds as text and checks what is read from them and which build gets chosen.
 * The string helpers nest: an enclosure goes into an item and items go into a feed, so a case
 * spells out just the part it is about. chosenBuild then sends the text through UpdateFeed::parse
 * and UpdateFeed::choose for a copy with a fixed build and channel. Text that must be refused goes
 * to parse directly, where an UpdateFeedError is expected.
 */
#include "OrvoUpdates/UpdateFeed.h"
#include "OrvoUpdates/UpdatesAPI.h"

#include <gtest/gtest.h>

using namespace OrvoUpdates;

namespace {

// The build is pasted in as raw text, so a case can pass one that is no number, such as "4x2". The
// extra elements, a channel or a minimum system, land before the enclosure.
std::string feedItem(const std::string& build, const std::string& enclosure,
                     const std::string& extra = "") {
    return "<item><title>Orvo</title><orvo:build>" + build + "</orvo:build><orvo:version>v" +
           build + "</orvo:version>" + extra + "<enclosure " + enclosure + "/></item>";
}

// The defaults make an enclosure that choose accepts, with an https link and a signature that is
// not empty. A case that overrides one argument therefore tests that argument alone.
std::string signedEnclosure(const std::string& url = "https://cdn.example.com/orvo.zip",
                            const std::string& signature = "c2ln") {
    return "url=\"" + url + "\" length=\"1234\" type=\"application/zip\" orvo:signature=\"" +
           signature + "\"";
}

// The head goes before the root element, where a DOCTYPE has to stand. The orvo prefix is bound
// here, so text from feedItem is well-formed only inside this wrapper.
std::string feedOf(const std::string& items, const std::string& head = "") {
    return head +
           "<rss version=\"2.0\" xmlns:orvo=\"urn:orvo:update:1\"><channel><title>Orvo"
           "</title>" +
           items + "</channel></rss>";
}

std::optional<std::int64_t> chosenBuild(const std::string& xml,
                                        std::optional<SystemVersion> system = SystemVersion{12}) {
    // The copy that asks has build 41, follows beta and runs system 12 unless the case says
    // otherwise. Builds in the cases are picked around 41.
    const auto item = UpdateFeed::choose(UpdateFeed::parse(xml), 41, "beta", system);
    if (!item) return std::nullopt;
    return item->build;
}

// The unknown elements stand between known ones, one nested and one empty with an attribute, so
// skipping them must not lose the version before or the enclosure after.
TEST(UpdateFeed, ReadsAnItemsFactsAndIgnoresWhatItDoesNotKnow) {
    const auto items = UpdateFeed::parse(feedOf(
        "<item><orvo:build>42</orvo:build><unknown><deep>x</deep></unknown>"
        "<orvo:version>1.5.0</orvo:version><orvo:minimumSystem>12</orvo:minimumSystem>"
        "<orvo:future a=\"b\"/><enclosure url=\"https://cdn.example.com/o.zip\" length=\"77\" "
        "type=\"application/zip\" orvo:signature=\"c2ln\"/></item>"));
    // Stops the test on a wrong count, since the lines below index the first item.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].build, 42);
    EXPECT_EQ(items[0].buildText, "42");
    EXPECT_EQ(items[0].displayVersion, "1.5.0");
    EXPECT_EQ(items[0].minimumSystem, "12");
    EXPECT_EQ(items[0].url, "https://cdn.example.com/o.zip");
    EXPECT_EQ(items[0].length, 77u);
    EXPECT_EQ(items[0].signature, "c2ln");
}

// The DOCTYPE and the oversized feed both hold a good item, so the refusal can come only from the
// DOCTYPE or the size. The comment's 1 << 20 filler bytes are 1 MiB by themselves, and the markup
// around them takes the feed over it.
TEST(UpdateFeed, RefusesWhatIsNoFeedOrTooMuchOfOne) {
    const std::string doctype =
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">]>";
    const struct {
        const char* label;
        std::string xml;
    } cases[] = {
        {"a DOCTYPE", feedOf(feedItem("42", signedEnclosure()), doctype)},
        {"more than 1 MiB",
         feedOf(feedItem("42", signedEnclosure()) + "<!--" + std::string(1 << 20, 'x') + "-->")},
        {"not well-formed", "<rss><channel><item></channel></rss>"},
        {"not RSS", "<feed/>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(UpdateFeed::parse(c.xml), UpdateFeedError) << c.label;
    }
}

// Several cases put an unfit build 45 beside a fit lower one. Getting 42 or 43 back shows that the
// unfit item is passed over and the rest of the feed still counts. Items without a channel element
// are open to the beta copy, and build 41 itself is not chosen because it equals the copy's own.
TEST(UpdateFeed, ChoosesTheHighestBuildThisCopyMayInstall) {
    const struct {
        const char* label;
        std::string items;
        std::optional<std::int64_t> chosen;
    } cases[] = {
        {"two items: the newer wins",
         feedItem("42", signedEnclosure()) + feedItem("44", signedEnclosure()) +
             feedItem("43", signedEnclosure()),
         44},
        {"an unsigned item",
         feedItem("45", "url=\"https://cdn.example.com/o.zip\" length=\"1\"") +
             feedItem("42", signedEnclosure()),
         42},
        {"an empty signature",
         feedItem("45", signedEnclosure("https://cdn.example.com/o.zip", "")) +
             feedItem("42", signedEnclosure()),
         42},
        {"a non-loopback http enclosure",
         feedItem("45", signedEnclosure("http://cdn.example.com/o.zip")) +
             feedItem("42", signedEnclosure()),
         42},
        {"a loopback http enclosure", feedItem("45", signedEnclosure("http://127.0.0.1:9/o.zip")),
         45},
        {"another channel",
         feedItem("45", signedEnclosure(), "<orvo:channel>release</orvo:channel>") +
             feedItem("43", signedEnclosure(), "<orvo:channel>beta</orvo:channel>"),
         43},
        {"builds not above ours",
         feedItem("41", signedEnclosure()) + feedItem("7", signedEnclosure()), std::nullopt},
        {"a build that is no number", feedItem("4x2", signedEnclosure()), std::nullopt},
        {"a system too old",
         feedItem("45", signedEnclosure(), "<orvo:minimumSystem>13</orvo:minimumSystem>") +
             feedItem("42", signedEnclosure(), "<orvo:minimumSystem>12</orvo:minimumSystem>"),
         42},
        {"no items", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(chosenBuild(feedOf(c.items)), c.chosen) << c.label;
    // An unknown running system does not hold an item back.
    EXPECT_EQ(chosenBuild(feedOf(feedItem("45", signedEnclosure(),
                                          "<orvo:minimumSystem>13</orvo:minimumSystem>")),
                          std::nullopt),
              45);
}

}  // namespace
