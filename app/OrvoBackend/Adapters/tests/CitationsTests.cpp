// Cited line ids back to known lines with their labels, and owner names back
// to speaker keys.

#include "OrvoBackend/Adapters/CitationResolver.h"
#include "OrvoBackend/Adapters/SpeakerDirectory.h"

#include "Lines.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Adapters {
namespace {

using test::at;

TEST(CitationResolution, KnownLinesOnceInFirstMentionOrder) {
    CitationResolver resolver{"m-1", {}};
    EXPECT_TRUE(resolver.resolve({"a"}).empty());
    // Labels drop a zero hour: "00:59:59" is shown as "59:59", while "01:00:00" keeps its hour.
    resolver.add({at("a", "00:59:59"), at("b", "01:00:00")});
    // The unknown "x" is skipped without an error and the second "b" adds nothing, so four ids
    // give two citations, in the order asked for rather than the order added.
    EXPECT_EQ(resolver.resolve({"b", "a", "x", "b"}),
              (std::vector<ResolvedCitation>{{"b", "01:00:00", "m-1"}, {"a", "59:59", "m-1"}}));
    // Adding a known id again replaces its time, so later lookups give the new label.
    resolver.add({at("a", "01:02:03")});
    EXPECT_EQ(resolver.resolve({"a"}), (std::vector<ResolvedCitation>{{"a", "01:02:03", "m-1"}}));
}

TEST(SpeakerLookup, CaseAndSurroundingSpacesAside) {
    const std::vector<std::string> keys{"s1", "s2", "s3"};
    const SpeakerDirectory directory(keys, [](const std::string& id) {
        if (id == "s1") return std::string("Ann Lee");
        if (id == "s2") return std::string("\xC4\xB0pek");  // İpek
        return std::string("Bo ");
    });
    // Spaces and tabs around the asked name are trimmed before the lookup; the newline further
    // down is not, so that name finds nobody.
    EXPECT_EQ(directory.speakerID("  ANN LEE\t"), "s1");
    // Root-locale lower-casing of the dotted capital I.
    EXPECT_EQ(directory.speakerID("i\xCC\x87pek"), "s2");
    EXPECT_EQ(directory.speakerID("\xC4\xB0PEK"), "s2");
    // Names are stored untrimmed.
    EXPECT_EQ(directory.speakerID("Bo"), std::nullopt);
    EXPECT_EQ(directory.speakerID(" Unassigned "), std::nullopt);
    EXPECT_EQ(directory.speakerID(""), std::nullopt);
    EXPECT_EQ(directory.speakerID("Ann Lee\n"), std::nullopt);
    EXPECT_EQ(SpeakerDirectory().speakerID("Ann Lee"), std::nullopt);

    // When two keys share a name, the later key wins.
    const SpeakerDirectory twins({"a", "b"}, [](const std::string&) { return std::string("Sam"); });
    EXPECT_EQ(twins.speakerID("sam"), "b");
}

}  // namespace
}  // namespace OrvoBackend::Adapters
