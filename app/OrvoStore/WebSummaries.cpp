// The web summary pages of a meeting, one current page per layout. Only the
// sanitiser's output is ever written: the HTML handed in never reaches the
// table itself.

#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/OrvoStore.h"

#include "OrvoUI/Model/WebSummarySanitizer.h"

namespace OrvoStore {

using OrvoUI::Model::WebSummary;
using OrvoUI::Model::WebSummaryLayout;

namespace {

namespace Sanitizer = OrvoUI::Model::WebSummarySanitizer;

// Turns a refusal by the sanitiser into a StoreError, so callers continue only with a usable
// result. Both callers run it before opening their write, which means refused HTML leaves the
// stored pages as they were.
Sanitizer::Result sanitized(const std::string& html,
                            const std::unordered_set<std::string>& allowedLines,
                            std::int64_t version) {
    auto result = Sanitizer::sanitize(html, allowedLines, version, true);
    if (!result) throw StoreError::notFound("valid web summary");
    return std::move(*result);
}

// The text stored in the layout column; webSummaryLayouts converts it back with fromRawValue.
std::string layoutName(WebSummaryLayout layout) {
    return std::string(rawValue(layout));
}

}  // namespace

// Adds a new row for each save instead of overwriting: earlier pages of the layout stay in the
// table with is_current set to 0. The returned page holds the sanitised HTML and citations, not
// the ones passed in.
WebSummary OrvoStore::saveWebSummary(const std::string& meetingID, const WebSummary& page,
                                     const std::unordered_set<std::string>& allowedLines) {
    auto clean = sanitized(page.html, allowedLines, page.version);
    const double t = now();
    write([&](Connection& c) {
        // Checked inside the write and before its first change, so an unknown meeting throws with
        // nothing modified and nothing announced.
        if (c.scalarInt("SELECT count(*) FROM meetings WHERE id = ?", {meetingID}) < 1)
            throw StoreError::notFound("meeting");
        // Must come before the INSERT, or the new row would lose its current flag as well. Pages
        // of other layouts are not touched.
        c.run("UPDATE summary_web SET is_current = 0 WHERE meeting_id = ? AND layout = ?",
              {meetingID, layoutName(page.layout)});
        c.run(
            "INSERT INTO summary_web (meeting_id, layout, title, html, citations, created_at, "
            "updated_at, is_current, version) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)",
            {meetingID, layoutName(page.layout), page.title, clean.html,
             JSONColumn::encode(clean.citations), t, t, page.version});
        c.run("UPDATE meetings SET ai_state = 'ready', updated_at = ? WHERE id = ?",
              {t, meetingID});
    });
    // Sent after the write has returned. The meeting is announced too because its ai_state and
    // updated_at changed.
    notify({StoreChange::summary(meetingID), StoreChange::meetings({meetingID})});
    // The cleaned text can be moved out only here, since the write above still reads it by
    // reference.
    return WebSummary{page.layout, page.title, std::move(clean.html), std::move(clean.citations),
                      page.version};
}

// Takes the row with the highest id and does not look at is_current. updateWebSummaryHTML selects
// its row by the same rule, so both work on the same page.
std::optional<WebSummary> OrvoStore::webSummary(const std::string& meetingID,
                                                WebSummaryLayout layout) {
    return read([&](Connection& c) -> std::optional<WebSummary> {
        auto rows = c.query(
            "SELECT title, html, citations, version FROM summary_web WHERE meeting_id = ? AND "
            "layout = ? ORDER BY id DESC LIMIT 1",
            {meetingID, layoutName(layout)}, [&](const Row& r) {
                return WebSummary{layout, r.text(0), r.text(1),
                                  JSONColumn::decode<std::vector<std::string>>(r.text(2), {}),
                                  r.int_(3)};
            });
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    });
}

// Lists each layout once, the one with the newest page first: rows 1 (A), 2 (B) and 3 (A) give A,
// then B. The webSummary overload without a layout depends on this order.
std::vector<WebSummaryLayout> OrvoStore::webSummaryLayouts(const std::string& meetingID) {
    return read([&](Connection& c) {
        std::vector<WebSummaryLayout> out;
        c.forEachRow(
            "SELECT layout FROM summary_web WHERE meeting_id = ? GROUP BY layout ORDER BY max(id) "
            "DESC",
            {meetingID}, [&](const Row& r) {
                // A stored name that matches no known layout is skipped rather than failing the
                // whole list.
                if (const auto layout = fromRawValue<WebSummaryLayout>(r.text(0)))
                    out.push_back(*layout);
            });
        return out;
    });
}

// Uses two separate reads, so the result can still be empty if the pages are deleted in between.
std::optional<WebSummary> OrvoStore::webSummary(const std::string& meetingID) {
    const auto layouts = webSummaryLayouts(meetingID);
    if (layouts.empty()) return std::nullopt;
    return webSummary(meetingID, layouts.front());
}

// Replaces HTML and citations in place on the newest row of the layout. Title, version and
// creation time stay, and no row is added. The meeting's own row is not written, which is why only
// the summary is announced.
void OrvoStore::updateWebSummaryHTML(const std::string& meetingID, WebSummaryLayout layout,
                                     const std::string& html,
                                     const std::unordered_set<std::string>& allowedLines) {
    // Without a page there is nothing to replace; saying so beats a silent
    // success that stored nothing.
    const auto current = webSummary(meetingID, layout);
    if (!current) throw StoreError::notFound("valid web summary");
    // The new HTML is sanitised against the stored page's version, because the caller does not
    // supply one.
    const auto clean = sanitized(html, allowedLines, current->version);
    const double t = now();
    write([&](Connection& c) {
        c.run(
            "UPDATE summary_web SET html = ?, citations = ?, updated_at = ? WHERE id = (SELECT "
            "max(id) FROM summary_web WHERE meeting_id = ? AND layout = ?)",
            {clean.html, JSONColumn::encode(clean.citations), t, meetingID, layoutName(layout)});
    });
    notify({StoreChange::summary(meetingID)});
}

}  // namespace OrvoStore
