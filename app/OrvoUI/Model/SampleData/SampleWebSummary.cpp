// The web-page summary of the main demo meeting. The page is written in the
// form the sanitizer gives back (attributes in name order, SVG shapes closed
// in place, no characters it would escape), so it is stored as it would be
// after the real generation path, and its colours are the page's style
// variables so that it follows the appearance.
#include "OrvoUI/Model/SampleData/SampleDataResults.h"

namespace OrvoUI::Model::SampleData {
namespace {

// clang-format off
constexpr std::string_view page = R"html(<header>
<h1>Loan Origination: Phase 1 document upload scope</h1>
<p class="lead">Customers will upload their loan documents in the app instead of bringing them to a branch. Phase 1 is upload with manual review by the back office; e-KYC follows in Phase 2.</p>
</header>
<div class="cards">
<section class="card decision">
<h2>Decisions</h2>
<ul>
<li class="decision">e-KYC moves to Phase 2. <span class="muted">The vendor API needs about two sprints, and vendor timelines tend to slip.</span> <cite data-line="l8">l8</cite> <cite data-line="l7c">l7c</cite></li>
<li class="decision">PNG is accepted next to PDF and JPG. <span class="muted">Most phones save screenshots as PNG.</span> <cite data-line="l11">l11</cite> <cite data-line="l12">l12</cite></li>
</ul>
</section>
<section class="card action">
<h2>Action items</h2>
<table>
<thead><tr><th>Task</th><th>Owner</th><th>Deadline</th></tr></thead>
<tbody><tr><td>Update the BRD and send it for review <cite data-line="l9">l9</cite></td><td>Me</td><td>Friday</td></tr></tbody>
</table>
</section>
<section class="card question">
<h2>Open questions</h2>
<ul>
<li class="question">When is a file legible enough to accept, and who rejects the ones that are not? <cite data-line="l12">l12</cite></li>
<li class="question">How is the e-KYC vendor dependency tracked until Phase 2 starts? <cite data-line="l7">l7</cite> <cite data-line="l8">l8</cite></li>
</ul>
</section>
</div>
<figure>
<svg role="img" viewBox="0 0 600 150">
<title>Phase 1 and Phase 2 scope</title>
<rect fill="var(--accent)" height="110" rx="12" stroke="var(--accent)" stroke-width="2" width="280" x="10" y="20"/>
<text fill="var(--surface)" font-size="18" font-weight="600" x="30" y="58">Phase 1</text>
<text fill="var(--surface)" font-size="13" x="30" y="88">Upload in the app</text>
<text fill="var(--surface)" font-size="13" x="30" y="110">Manual review</text>
<rect fill="var(--surface)" height="110" rx="12" stroke="var(--border)" stroke-dasharray="6 4" stroke-width="2" width="280" x="310" y="20"/>
<text fill="var(--t1)" font-size="18" font-weight="600" x="330" y="58">Phase 2</text>
<text fill="var(--t2)" font-size="13" x="330" y="88">e-KYC identity check</text>
</svg>
<figcaption>Scope split. <cite data-line="l8">l8</cite></figcaption>
</figure>
<section class="subject">
<h2>Current document process</h2>
<ul>
<li>Customers bring their documents to a branch, and processing takes about 3 to 5 days. <cite data-line="l2">l2</cite></li>
<li>A missing document means one more trip to the branch. <cite data-line="l2b">l2b</cite></li>
<li>The bottleneck is verifying documents by hand. <cite data-line="l4">l4</cite></li>
</ul>
</section>
<section class="subject">
<h2>Self-service upload and e-KYC</h2>
<p>The bank wants customers to upload documents directly in the mobile app, with no branch visit.</p>
<ul>
<li>The requirement is self-service document upload in the mobile app. <cite data-line="l5">l5</cite> <cite data-line="l6">l6</cite></li>
<li class="risk">Adding e-KYC needs about two sprints of vendor API work; flagged as a risk. <cite data-line="l7">l7</cite></li>
</ul>
</section>
<section class="subject">
<h2>File requirements</h2>
<ul>
<li>At most 10 MB per file. <cite data-line="l10">l10</cite></li>
<li>PDF, JPG and PNG are accepted. <cite data-line="l10">l10</cite> <cite data-line="l12">l12</cite></li>
<li>A file is accepted as long as it can be read clearly. <cite data-line="l12">l12</cite></li>
</ul>
</section>)html";
// clang-format on

}  // namespace

// Builds a new summary on each call. The page is a compile-time view of a string literal, and the
// explicit std::string copies it, so the result owns its text and can be changed without touching
// the constant. The raw literal needs its html delimiter because the page itself holds a closing
// parenthesis followed by a quote, as in fill="var(--accent)", which would end a literal that had
// no delimiter. The text starts right after the opening parenthesis and stops at the closing one,
// so a line break added at either end would become part of the page.
WebSummary webSummary() {
    // The title repeats the page's h1 and the cited lines are listed by hand, so an edit of the
    // page has to be carried over here. The list holds every data-line value of the page once, in
    // order of first appearance: the decisions give l8, l7c, l11 and l12, the action item adds l9,
    // the open questions add only l7 because l12 and l8 are already in, and the subject sections
    // add l2, l2b, l4, l5, l6 and l10. The page cites l12 four times, yet it has one entry.
    return WebSummary{WebSummaryLayout::report,
                      "Loan Origination: Phase 1 document upload scope",
                      std::string(page),
                      {"l8", "l7c", "l11", "l12", "l9", "l7", "l2", "l2b", "l4", "l5", "l6", "l10"},
                      2};
}

}  // namespace OrvoUI::Model::SampleData
