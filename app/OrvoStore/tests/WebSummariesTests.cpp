/*
 * Tests how the store keeps web summaries: HTML pages in one of several layouts that must cite
 * lines of their meeting. Saving sanitises a page, checks its size and citations, files it as the
 * current one of its layout and marks the meeting's AI state ready. Replacing the HTML goes
 * through the same checks but changes the current page in place and leaves title, version and AI
 * state alone. Refusals are compared against a dump of the store, so a partly written page would
 * be noticed.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>

namespace OrvoStore {

using OrvoUI::Model::WebSummary;
using OrvoUI::Model::WebSummaryLayout;

namespace {

using Layout = WebSummaryLayout;

class WebSummaries : public test::OneMeetingTest {
  protected:
    const std::unordered_set<std::string> allowed{"l1", "l2"};

    // A page of exactly `bytes` UTF-8 bytes citing l1, which the sanitiser
    // gives back unchanged.
    static std::string page(std::size_t bytes) {
        // Head and tail take 38 bytes, so page(100) holds 62 letters between them. A smaller size
        // than 38 must not be asked for, as the subtraction is unsigned and would wrap.
        const std::string head = "<p><cite data-line=\"l1\">see</cite>";
        const std::string tail = "</p>";
        return head + std::string(bytes - head.size() - tail.size(), 'a') + tail;
    }

    WebSummary save(Layout layout, const std::string& html, std::int64_t version = 1,
                    const std::string& title = "T") {
        // The citation passed in is a decoy: the store takes the citations from the HTML, and a
        // test comparing them would find this one if it did not.
        return store->saveWebSummary("m", WebSummary{layout, title, html, {"ignored"}, version},
                                     allowed);
    }

    static StoreError refusal(const std::function<void()>& body) {
        // The second argument is an error no test here expects, so it cannot be mistaken for the
        // refusal being looked for.
        return platform::testing::errorOf(body, StoreError::storeNotEmpty());
    }
};

TEST_F(WebSummaries, TheLayoutWrittenLastComesFirst) {
    EXPECT_FALSE(store->webSummary("m"));
    EXPECT_TRUE(store->webSummaryLayouts("m").empty());
    // Starts from another state, so the change to ready below is seen to come from saving.
    exec("UPDATE meetings SET ai_state = 'generating'");
    clock = 10;
    const auto stored = save(Layout::brief,
                             "<p>A <cite data-line='l2'>x</cite> <cite "
                             "data-line='l1'>y</cite> <cite data-line='l2'>z</cite>");
    // Citations are listed in order of first appearance, each once: l2, l1, l2 gives l2, l1.
    EXPECT_EQ(stored.citations, (std::vector<std::string>{"l2", "l1"}));
    // Saving also touches the meeting's own row, its AI state and update time, so the meetings are
    // announced after the summary.
    EXPECT_EQ(announced(), (std::vector{StoreChange::summary("m"), StoreChange::meetings({"m"})}));
    EXPECT_EQ(store->meeting("m")->aiState, AIState::ready);
    EXPECT_EQ(count("SELECT count(*) FROM meetings WHERE updated_at = 10"), 1);
    EXPECT_EQ(store->webSummary("m", Layout::brief), stored);

    save(Layout::report, page(100), 2, "Report");
    EXPECT_EQ(store->webSummaryLayouts("m"), (std::vector{Layout::report, Layout::brief}));
    EXPECT_EQ(store->webSummary("m")->title, "Report");
    EXPECT_EQ(store->webSummary("m")->version, 2);
    // Writing an older layout again moves it back to the front, and asking without a layout now
    // gives this page.
    save(Layout::brief, page(80));
    EXPECT_EQ(store->webSummaryLayouts("m"), (std::vector{Layout::brief, Layout::report}));
    EXPECT_EQ(store->webSummary("m")->html, page(80));
    // The earlier page of a layout stays as a row that is no longer current, so every reader of
    // the table has to filter on is_current.
    EXPECT_EQ(count("SELECT count(*) FROM summary_web WHERE layout = 'brief'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM summary_web WHERE layout = 'brief' AND is_current = 1 "
                    "AND html = ?",
                    {page(80)}),
              1);

    // A layout written by another version is left out.
    exec(
        "INSERT INTO summary_web (meeting_id, layout, html, created_at, updated_at) VALUES ('m', "
        "'poster', 'x', 1, 1)");
    EXPECT_EQ(store->webSummaryLayouts("m"), (std::vector{Layout::brief, Layout::report}));
}

TEST_F(WebSummaries, PagesAreRefusedWholeAndNothingIsStored) {
    // Both pages are exactly at their limit and accepted: 60'000 bytes for version 1 and 120'000
    // for version 2. The refused ones below are a single byte longer.
    save(Layout::free, page(60'000));
    save(Layout::dashboard, page(120'000), 2);
    announced();
    const auto before = dump();
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"v1 over its limit", [&] { save(Layout::brief, page(60'001)); }},
        {"v2 over its limit", [&] { save(Layout::brief, page(120'001), 2); }},
        {"no citation", [&] { save(Layout::brief, "<p>nothing cited</p>"); }},
        {"a line outside the meeting",
         [&] {
             // One citation outside the allowed lines refuses the whole page. The valid citation
             // beside it does not save it, and the bad one is not simply removed.
             save(Layout::brief, "<p><cite data-line='l1'>a</cite><cite data-line='l9'>b</cite>");
         }},
        {"script only", [&] { save(Layout::brief, "<script>alert(1)</script>"); }},
        {"update without a page",
         [&] { store->updateWebSummaryHTML("m", Layout::report, page(100), allowed); }},
        {"update over the page's limit",
         [&] { store->updateWebSummaryHTML("m", Layout::free, page(60'001), allowed); }},
    };
    // All of these share one error, whatever the reason. An update is measured by the version of
    // the stored page, so the free layout saved as version 1 keeps the smaller limit.
    for (const auto& [what, body] : refused)
        EXPECT_EQ(refusal(body), StoreError::notFound("valid web summary")) << what;
    // The page itself is fine here, so the missing meeting is what gets reported.
    EXPECT_EQ(refusal([&] {
                  store->saveWebSummary("ghost", WebSummary{Layout::brief, "", page(100), {}, 1},
                                        allowed);
              }),
              StoreError::notFound("meeting"));
    // A version the table does not know is refused by its check.
    EXPECT_EQ(refusal([&] { save(Layout::brief, page(100), 3); }).kind(), StoreError::Kind::sqlite);
    // The dump covers what the earlier saves left, so a refusal may neither add a row nor retire
    // the current page.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

TEST_F(WebSummaries, ReplacingTheHTMLKeepsThePageItsVersionAndTheAIState) {
    save(Layout::report, page(100), 2, "Kept");
    // The second save makes the first page a past one. The update below must reach only this
    // newest page.
    save(Layout::report, page(200), 2, "Newest");
    // A state that saving would overwrite with ready, so its survival shows that an update leaves
    // it alone.
    exec("UPDATE meetings SET ai_state = 'failed'");
    announced();
    clock = 50;
    // Over the first version's limit, within the second's.
    store->updateWebSummaryHTML("m", Layout::report,
                                page(70'000) + "<p><cite data-line='l2'>b</cite></p>", allowed);
    // Only the summary is announced, as the meeting's row does not change.
    EXPECT_EQ(announced(), std::vector{StoreChange::summary("m")});
    const auto current = store->webSummary("m", Layout::report);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->title, "Newest");
    EXPECT_EQ(current->version, 2);
    EXPECT_EQ(current->citations, (std::vector<std::string>{"l1", "l2"}));
    // Sanitising writes the attribute with double quotes, so the stored HTML may differ in bytes
    // from what was handed in.
    EXPECT_EQ(current->html, page(70'000) + "<p><cite data-line=\"l2\">b</cite></p>");
    EXPECT_EQ(store->meeting("m")->aiState, AIState::failed);
    EXPECT_EQ(count("SELECT count(*) FROM summary_web"), 2);
    // Exactly one current row carries the new time, and the total of two shows that the update
    // wrote no further row.
    EXPECT_EQ(count("SELECT count(*) FROM summary_web WHERE updated_at = 50 AND is_current = 1"),
              1);
}

}  // namespace
}  // namespace OrvoStore
