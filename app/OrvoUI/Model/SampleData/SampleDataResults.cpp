/*
 * Holds the finished output of the demo meetings and the template screens: action items, written
 * summaries, the template catalogue, the editor's prompt and a schema text. Small builder
 * functions stack on one another to make summary items, and the summary tables are then written
 * out with them. Tables are built on first use and shared by const reference, whereas the prompt
 * is assembled anew at each call from the editor's sections. The summary of "loan" is written once
 * and copied into the map of all summaries. Section titles, template names and task wording recur
 * in several tables as separate literals, so a change in one has to be carried to the others by
 * hand.
 */
#include "OrvoUI/Model/SampleData/SampleDataResults.h"

#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataCites.h"

namespace OrvoUI::Model::SampleData {
using detail::cite;

namespace {

// Base of the other three builders, which add their own fields to its result. Whatever is not set
// here keeps the default of SummaryItem.
SummaryItem plain(std::string text, std::vector<Citation> cites) {
    SummaryItem i;
    i.text = std::move(text);
    i.cites = std::move(cites);
    return i;
}

// Adds the bullet mark to a plain item. As edited defaults to false, only items shown as changed
// by hand need to pass it.
SummaryItem bullet(std::string text, std::vector<Citation> cites, bool edited = false) {
    SummaryItem i = plain(std::move(text), std::move(cites));
    i.bullet = true;
    i.edited = edited;
    return i;
}

// Builds on plain, not on bullet, so the item has a number and a priority but never gets the
// bullet mark set. Number, text and priority are all strings in a row: swapping two of them still
// compiles and shows up only on screen.
SummaryItem requirement(std::string number, std::string text, std::string priority,
                        std::vector<Citation> cites, bool edited = false) {
    SummaryItem i = plain(std::move(text), std::move(cites));
    i.number = std::move(number);
    i.priority = std::move(priority);
    i.edited = edited;
    return i;
}

// A bullet with an owner, and never marked as edited. The owner comes first and is the name to
// display, such as "Me", not a speaker id like the "me" in actionItems.
SummaryItem step(std::string owner, std::string text, std::vector<Citation> cites) {
    SummaryItem i = bullet(std::move(text), std::move(cites));
    i.owner = std::move(owner);
    return i;
}

}  // namespace

// Of the two closing flags, the first marks a suggested item and the second an overdue one. Both
// are set by hand: the due field is display text such as "Today", and nothing here compares it
// with a clock. An item has a ticket key exactly when its state is Y::sent; those not sent or
// failed hold std::nullopt. The meeting id and the time together name the source, so the time
// counts from the start of that meeting.
const std::vector<ActionItem>& actionItems() {
    using P = Priority;
    using S = ActionStatus;
    using Y = SyncState;
    static const std::vector<ActionItem> items{
        ActionItem{"a1", "Update BRD and send for review", "me", "Fri 9 Oct", P::high, S::todo,
                   "loan", "12:55", Y::notSent, std::nullopt, false, false},
        ActionItem{"a2", "Estimate vendor e-KYC API integration", "marek", "Mon 12 Oct", P::medium,
                   S::inProgress, "loan", "12:27", Y::sent, "LOAN-142", false, false},
        ActionItem{"a3", "Confirm max file size and formats with Thanh", "me", "Thu 8 Oct", P::high,
                   S::todo, "loan", "13:40", Y::notSent, std::nullopt, true, false},
        ActionItem{"a4", "Share UAT test cases for document upload", "me", "Wed 14 Oct", P::medium,
                   S::todo, "uat", "08:12", Y::failed, std::nullopt, false, false},
        ActionItem{"a5", "Fix flaky deploy on staging pipeline", "phuc", "Today", P::high,
                   S::inProgress, "standup", "04:30", Y::sent, "OPS-77", false, false},
        ActionItem{"a6", "Send VQB the revised go-live timeline", "me", "Tue 6 Oct", P::high,
                   S::todo, "vqb", "31:02", Y::notSent, std::nullopt, false, true},
        ActionItem{"a7", "Draft API contract for payment callback", "marek", "Fri 16 Oct",
                   P::medium, S::done, "arch", "1:42:10", Y::sent, "PAY-31", false, false},
        ActionItem{"a8", "Review user stories for sprint 15", "zofia", "Fri 9 Oct", P::low, S::done,
                   "plan", "48:20", Y::sent, "LOAN-139", false, false},
        ActionItem{"a9", "Add PNG to accepted upload formats in BRD", "me", "Fri 9 Oct", P::low,
                   S::todo, "loan", "13:52", Y::notSent, std::nullopt, true, false},
    };
    return items;
}

// The seven titles repeat, in the same order, the section list of the first entry in templates()
// and the titles in templateSections(); renaming or moving one means editing all three. An empty
// citation list is allowed, as for the virus scanning question. The two items passing true are
// shown as edited, and the one on Phase 1 matches the edited decision d2 of the live summary.
const std::vector<SummarySection>& summaryDoc() {
    static const std::vector<SummarySection> sections{
        {"Overview",
         {plain("Workshop to agree the Phase 1 scope of the loan origination app. Customers will "
                "submit their loan documents in the app instead of at a branch, cutting the "
                "current 3–5 day turnaround. e-KYC is deferred to Phase 2 because of a vendor "
                "dependency.",
                {cite("l2", "11:20"), cite("l8", "12:41")})}},
        {"Requirements",
         {requirement("REQ-01", "Customers can upload loan documents directly in the mobile app.",
                      "Must", {cite("l5", "12:04"), cite("l6", "12:15")}),
          requirement("REQ-02",
                      "Uploaded documents go to a manual review queue for back-office staff.",
                      "Must", {cite("l8", "12:41")}, true),
          requirement("REQ-03", "Accept PDF, JPG and PNG, max 10 MB per file.", "Should",
                      {cite("l10", "13:02"), cite("l12", "13:52")}),
          requirement("REQ-04", "e-KYC identity verification at upload (Phase 2).", "Could",
                      {cite("l7", "12:27")})}},
        {"Business rules",
         {bullet("A document is valid only if it is legible; unreadable files are rejected with a "
                 "reason.",
                 {cite("l12", "13:52")}),
          bullet("Branch visit is no longer required to submit documents.",
                 {cite("l5", "12:04")})}},
        {"Assumptions",
         {bullet("Back-office capacity is enough for manual review during Phase 1.",
                 {cite("l8", "12:41")})}},
        {"Open questions",
         {bullet("Who owns the manual review queue, and what is the review SLA?",
                 {cite("l3", "11:41")}),
          bullet("Do we need virus scanning on upload?", {})}},
        {"Decisions",
         {bullet("e-KYC moved to Phase 2; flagged as a delivery risk.",
                 {cite("l7", "12:27"), cite("l8", "12:41")}),
          bullet("Phase 1 = upload + manual review.", {cite("l8", "12:41")}, true)}},
        {"Next steps",
         {step("Me", "Update the BRD and send for review by Fri 9 Oct.", {cite("l9", "12:55")}),
          step("Marek Holm", "Estimate vendor e-KYC API integration.", {cite("l7", "12:27")}),
          step("Me", "Confirm max file size and formats with Thanh.", {cite("l11", "13:40")})}},
    };
    return sections;
}

// std::less<> lets find() take a std::string_view or a literal without building a std::string
// first. Not every meeting has a summary, so a caller has to handle a missing id.
const std::map<std::string, std::vector<SummarySection>, std::less<>>& summaries() {
    // The room meeting's own lines, by their time within the first hour.
    const auto room = [](const char* lineID, const char* time) {
        // The third argument ties the citation to the room meeting, so a line such as rm1 at 00:12
        // carries its own meeting id.
        return Citation(lineID, time, std::string(roomMeetingID));
    };
    // Building this map calls summaryDoc(), which creates that document if needed, and stores a
    // copy of it under "loan". "standup" and the room meeting use the three titles of the
    // "Stand-up" template, "uat" those of "General"; a title changed in templates() does not
    // change here.
    static const std::map<std::string, std::vector<SummarySection>, std::less<>> byMeeting{
        {"loan", summaryDoc()},
        {"standup",
         {{"Per person",
           {step("Zofia Marsk",
                 "Acceptance criteria for document upload done; review-queue "
                 "stories today.",
                 {}),
            step("Marek Holm", "Upload API merged; starts the review queue service today.", {}),
            step("Xuan Luong", "Regression run on the loan app passed; upload test cases next.",
                 {}),
            step("Khoi Quach", "Storage for uploaded files set up; joins Marek on the queue.", {}),
            step("Phuc Tieu", "Staging deploys fail about one run in three; on it today.", {}),
            step("Me", "BRD updated with the workshop decisions; review with Zofia today.", {})}},
          {"Blockers",
           {bullet("Flaky staging deploys: QA cannot rely on the nightly build.", {}),
            bullet("The e-KYC vendor has not sent sandbox credentials yet.", {})}},
          {"Follow-ups",
           {step("Phuc Tieu", "Fix the flaky deploy on the staging pipeline.", {}),
            step("Me", "Ask the e-KYC vendor for sandbox access.", {})}}}},
        {"uat",
         {{"Summary",
           {plain("UAT sync on document upload in the loan app. The main flow passes on staging; "
                  "two defects hold back sign-off.",
                  {})}},
          {"Key points",
           {bullet("PDF and JPG uploads pass on Android and iOS.", {}),
            bullet("Files over 10 MB are rejected without telling the customer why.", {}),
            bullet("PNG uploads fail until PNG is added to the accepted formats.", {}),
            bullet("Sign-off moves to the next sync, once both defects are fixed.", {})}},
          {"Action items",
           {step("Me", "Share the UAT test cases for document upload.", {}),
            step("Xuan Luong", "Retest large and PNG uploads after the fixes.", {})}}}},
        {std::string(roomMeetingID),
         {{"Per person",
           {step("Me", "Took the team through the sprint 14 backlog and locked its scope.",
                 {room("rm1", "00:12"), room("rm6", "01:40")}),
            step("Speaker 1", "Upload API done; pairs with Khoi on the review queue on Monday.",
                 {room("rm2", "00:31"), room("rm5", "01:22")}),
            step("Speaker 2", "QA needs two more days to test the upload flow.",
                 {room("rm3", "00:48")})}},
          {"Blockers",
           {bullet("The review queue is still missing behind the finished upload API.",
                   {room("rm2", "00:31")})}},
          {"Follow-ups",
           {bullet("The review queue goes into sprint 14; QA gets two extra days.",
                   {room("rm4", "01:05")})}}}},
    };
    return byMeeting;
}

// Order matters, as the user's own template comes after the built-in ones. The last string of an
// entry is only a description of when the template applies: neither the matching nor the meeting
// counts in it are worked out here. The section names of the "General" entry serve as its fallback
// layout, so they stay neutral enough for any meeting.
const std::vector<SummaryTemplate>& templates() {
    static const std::vector<SummaryTemplate> list{
        {Icon::assignment,
         "Requirement workshop",
         "Built-in",
         "Scope, requirements, rules and decisions from client workshops.",
         {"Overview", "Requirements", "Business rules", "Assumptions", "Open questions",
          "Decisions", "Next steps"},
         "Title contains “workshop” or “BRD” · 3 meetings"},
        {Icon::groups,
         "Stand-up",
         "Built-in",
         "Yesterday, today and blockers per person.",
         {"Per person", "Blockers", "Follow-ups"},
         "Recurring 15-min event · 9 meetings"},
        {Icon::handshake,
         "Client call",
         "Built-in",
         "Client concerns, commitments and follow-up email.",
         {"Context", "Client asks", "Commitments", "Risks", "Follow-up email"},
         "External attendees on calendar"},
        {Icon::lan,
         "Technical discussion",
         "Built-in",
         "Options considered, trade-offs, decisions and tech debt.",
         {"Problem", "Options", "Trade-offs", "Decision", "Tech debt"},
         "Title contains “architecture”, “design”"},
        {Icon::notes,
         "General",
         "Built-in",
         "A balanced summary for any meeting.",
         {"Summary", "Key points", "Action items"},
         "Fallback when nothing else matches"},
        {Icon::accountBalance,
         "VQB weekly sync",
         "Yours",
         "Bank-side status, go-live timeline and open risks in Vietnamese.",
         {"Trạng thái", "Timeline", "Rủi ro", "Việc cần làm"},
         "Participants include @vqb.example"},
    };
    return list;
}

// Feeds templatePrompt as well as the editor, so an instruction reworded here also changes the
// prompt. The order sets the numbers in the prompt: "Decisions" is sixth and appears there as "6.
// Decisions".
const std::vector<TemplateSection>& templateSections() {
    static const std::vector<TemplateSection> sections{
        {"Overview", "3–5 sentences: goal of the workshop and the outcome."},
        {"Requirements", "Numbered REQ-xx, each with MoSCoW priority and source lines."},
        {"Business rules", "Rules, limits and validations stated by the client."},
        {"Assumptions", "Anything assumed but not confirmed."},
        {"Open questions", "Unanswered questions, with who should answer."},
        {"Decisions", "Agreed outcomes only, not proposals."},
        {"Next steps", "Owner – task – due date."},
    };
    return sections;
}

// Rows are display text and are not evaluated here. "Otherwise" refers to the rows above it and
// therefore has to stay last.
const std::vector<TemplateRule>& templateRules() {
    static const std::vector<TemplateRule> rules{
        {Icon::title, "Title contains", "workshop, BRD, requirement"},
        {Icon::calendarToday, "Calendar event has", "external attendees"},
        {Icon::autoAwesome, "Otherwise", "let AI detect (first 3 min)"},
    };
    return rules;
}

// Joins a fixed opening, one numbered line per entry of templateSections() and a fixed block of
// rules. Returned by value, so a caller may change its copy freely.
std::string templatePrompt() {
    std::string prompt =
        "You are a senior business analyst. Summarize the\n"
        "workshop transcript below into these sections:\n";
    const auto& sections = templateSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The break goes before each line except the first, so the list ends without one and the
        // "\n\n" that follows leaves exactly one blank line before the rules.
        if (i > 0) prompt += '\n';
        // The index starts at 0 and the numbering at 1, so the first line begins "1. Overview: 3–5
        // sentences".
        prompt += std::to_string(i + 1) + ". " + sections[i].title + ": " + sections[i].instruction;
    }
    // The names in braces are ordinary characters here and appear in the preview as they stand;
    // nothing in this function replaces them. Their spelling matters to whatever fills them in.
    prompt +=
        "\n\nRules:\n"
        "- Keep requirement IDs stable (REQ-01, REQ-02…).\n"
        "- Quote terms exactly as spoken; do not translate\n"
        "  Vietnamese/English jargon.\n"
        "- Every point must cite line ids, e.g. [L-0412].\n"
        "- Write the summary in: {summary_language}.\n"
        "\n"
        "Glossary: {glossary_terms}\n"
        "Transcript: {transcript}";
    return prompt;
}

// The view points at a string literal, which lives as long as the program, so returning it is
// valid. Being a raw literal, it keeps its spaces and line breaks as part of the text, and a
// comment placed inside would become part of it too. The two backslashes in the pattern also stay
// two; a JSON reader turns them into one, leaving L-\d+, which fits line ids of the form L-0412
// that the prompt asks for.
std::string_view actionItemSchema() {
    return R"({
  "type": "array",
  "items": {
    "task":     { "type": "string" },
    "owner":    { "type": "string", "enum": "speakers" },
    "due":      { "type": "string", "format": "date" },
    "priority": { "enum": ["High","Medium","Low"] },
    "source":   { "type": "string", "pattern": "L-\\d+" }
  }
})";
}

// Listed from the best guess down, with the fallback last. The confidence is a string because that
// last row holds a word instead of a percentage; the figures are not meant to be summed, and 41,
// 23 and 4 make 68. Names and icons repeat those in templates() and have to be kept equal by hand.
const std::vector<EndTemplate>& endTemplates() {
    static const std::vector<EndTemplate> list{
        {Icon::handshake, "Client call", "41%"},
        {Icon::lan, "Technical discussion", "23%"},
        {Icon::groups, "Stand-up", "4%"},
        {Icon::notes, "General", "Fallback"},
    };
    return list;
}

}  // namespace OrvoUI::Model::SampleData
