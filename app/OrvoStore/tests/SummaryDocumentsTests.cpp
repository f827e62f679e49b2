/*
 * Checks the Markdown text kept for a summary version: which version a save lands on, what is
 * refused, where long text is cut, and the upload hash held per meeting. The tests drive a real
 * store over meeting "m" and read back through its getters and direct counts. Changes queue up
 * until announced() drains them, so a bare call to it discards what the setup announced before the
 * step under test.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

class SummaryDocuments : public test::OneMeetingTest {
  protected:
    // Hands back the error so a test can compare its value. If nothing is thrown the test is
    // already marked failed and storeNotEmpty merely fills the return; the message is cut to 40
    // bytes because one input has 160,001.
    StoreError refusal(const std::string& markdown) {
        try {
            store->saveSummaryMarkdown(markdown, "m");
        } catch (const StoreError& e) {
            return e;
        }
        ADD_FAILURE() << "stored " << markdown.substr(0, 40);
        return StoreError::storeNotEmpty();
    }
};

TEST_F(SummaryDocuments, BelongToTheVersionTheyWereSavedFor) {
    // No summary exists yet, so there is no version for the text to belong to.
    EXPECT_EQ(refusal("# Notes"), StoreError::notFound("summary"));
    store->saveSummary("m", "General", {});
    store->saveSummary("m", "General", {});
    announced();
    clock = 10;
    store->saveSummaryMarkdown("# First", "m");
    clock = 20;
    store->saveSummaryMarkdown("# Second", "m");
    EXPECT_EQ(announced(), std::vector(2, StoreChange::summary("m")));
    EXPECT_EQ(store->summaryMarkdown("m"), "# Second");
    // The second save took over the row of the first and moved its time: one row in all, stamped
    // 20.
    EXPECT_EQ(count("SELECT count(*) FROM summary_documents WHERE updated_at = 20"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM summary_documents"), 1);

    // Version 3 starts without a document; the text stayed with version 2 and shows again once
    // that is restored.
    store->saveSummary("m", "General", {});
    EXPECT_FALSE(store->summaryMarkdown("m"));
    store->restoreSummary("m", 2);
    EXPECT_EQ(store->summaryMarkdown("m"), "# Second");
}

// Text typed into a version after a newer one became current goes to the
// version it was typed in; the current one and versions never stored are
// left alone.
TEST_F(SummaryDocuments, AnEarlierVersionNamedTakesItsOwnText) {
    store->saveSummary("m", "General", {});
    store->saveSummary("m", "General", {});
    store->saveSummaryMarkdown("# Current", "m");
    announced();
    store->saveSummaryMarkdown("# Typed into one", "m", 1);
    EXPECT_EQ(announced(), std::vector{StoreChange::summary("m")});
    EXPECT_EQ(store->summaryMarkdown("m"), "# Current");
    EXPECT_THROW(store->saveSummaryMarkdown("# Nowhere", "m", 3), StoreError);
    // One row each for versions 1 and 2; the refused version 3 left none.
    EXPECT_EQ(count("SELECT count(*) FROM summary_documents"), 2);
    store->restoreSummary("m", 1);
    EXPECT_EQ(store->summaryMarkdown("m"), "# Typed into one");
}

TEST_F(SummaryDocuments, UnsafeOrOverlongTextIsRefusedAndNothingChanges) {
    store->saveSummary("m", "General", {});
    store->saveSummaryMarkdown("kept", "m");
    // Exactly 160,000 characters pass; the loop below shows one more being refused.
    store->saveSummaryMarkdown(std::string(160'000, 'a'), "m");
    EXPECT_EQ(store->summaryMarkdown("m")->size(), 160'000u);
    store->saveSummaryMarkdown("kept", "m");
    announced();
    const auto before = dump();
    for (const std::string& text :
         {std::string(160'001, 'a'), std::string("![x](https://e.test/a.png)"),
          std::string("<ScRiPt>alert(1)</script>"), std::string("[go](javascript:alert(1))")})
        EXPECT_EQ(refusal(text), StoreError::notFound("valid summary document"));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

TEST_F(SummaryDocuments, TextWithinTheCharacterLimitIsCutToTheTablesCodePoints) {
    store->saveSummary("m", "General", {});
    announced();
    // Vietnamese in decomposed form: "ệ" is e + dot below + circumflex, one
    // character the user sees but three code points the table counts.
    const std::string character = "e\xCC\xA3\xCC\x82";
    std::string text;
    for (std::size_t i = 0; i < 160'000; ++i) text += character;
    // 160,000 characters are 480,000 code points. 53,333 whole characters take 159,999 of the
    // 160,000 allowed and one more would need 160,002, so the cut falls there.
    store->saveSummaryMarkdown(text, "m");
    EXPECT_EQ(announced(), std::vector{StoreChange::summary("m")});
    EXPECT_EQ(*store->summaryMarkdown("m"), text.substr(0, 53'333 * character.size()));

    // Two-point characters: 80,000 fit exactly; the 80,001st is left out.
    const std::string accent = "e\xCC\x81";
    std::string combined;
    for (int i = 0; i < 80'001; ++i) combined += accent;
    store->saveSummaryMarkdown(combined, "m");
    EXPECT_EQ(store->summaryMarkdown("m")->size(), 80'000 * accent.size());
    EXPECT_EQ(count("SELECT length(markdown) FROM summary_documents"), 160'000);
}

TEST_F(SummaryDocuments, UploadProofIsOnePerMeetingAndAnnouncesNothing) {
    EXPECT_FALSE(store->cloudContextHash("m"));
    clock = 1;
    store->rememberCloudContext("m", "h1");
    clock = 2;
    store->rememberCloudContext("m", "h2");
    EXPECT_EQ(store->cloudContextHash("m"), "h2");
    // The second hash replaced the first and its time.
    EXPECT_EQ(count("SELECT count(*) FROM summary_upload_proofs WHERE uploaded_at = 2"), 1);
    EXPECT_TRUE(announced().empty());
    EXPECT_THROW(store->rememberCloudContext("ghost", "h"), StoreError);
}

}  // namespace
}  // namespace OrvoStore
