/*
 * Holds the glossary, its suggestions, the term packs and a finished set of search results for
 * "e-KYC" as constant lists. No search or counting takes place: the hits, their marked parts and
 * the totals are typed in. Meeting titles, names and ids repeat those of the other sample data by
 * hand, so a change there must be made here too.
 */
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"

namespace OrvoUI::Model::SampleData {
namespace {

// Builds one search hit from text already split around the match. The three parts are joined
// without added spaces, so these belong in the literals: "decision: ", "e-KYC" and " moved to
// Phase 2". A hit without a time passes an empty text.
SearchHit hit(const char* before, const char* match, const char* after, const char* time,
              const char* meta, const char* meeting, const char* lineID = nullptr,
              const char* actionItemID = nullptr) {
    SearchHit h{before, match, after, time, meta, meeting, std::nullopt, std::nullopt};
    // The ids are set just when given, so a null pointer is never turned into a string and the
    // field stays nullopt. The action item hit passes nullptr for the line to reach the last
    // parameter.
    if (lineID) h.lineID = lineID;
    if (actionItemID) h.actionItemID = actionItemID;
    return h;
}

}  // namespace

const std::vector<GlossaryTerm>& glossary() {
    // The third text holds all heard forms of a term together, each in its own quotes: UAT has
    // two, "user story" has one. The last field is a number kept as text.
    static const std::vector<GlossaryTerm> terms{
        {"UAT", "Acronym", "“you a tea”, “U A T”",
         "User Acceptance Testing — client validates the build.", "EN", "86"},
        {"BRD", "Acronym", "“B R D”, “bờ rờ đê”", "Business Requirements Document.", "EN", "64"},
        {"e-KYC", "Jargon", "“e K Y C”, “ê kai xi”",
         "Electronic Know Your Customer: remote ID verification.", "Mixed", "31"},
        {"user story", "Jargon", "“u-sờ sto-ri”", "Requirement from a user’s point of view.", "EN",
         "52"},
        {"sprint", "Jargon", "“sờ-prin”", "Fixed 2-week delivery cycle.", "Mixed", "120"},
        {"deploy", "Jargon", "“đi-ploi”", "Release a build to an environment.", "Mixed", "44"},
        {"VQB", "Product", "“V Q B”, “vê quy bê”", "Vigo Quell Bank — client.", "EN", "27"},
        {"Thanh Trieu", "Person", "“Tan”", "Client stakeholder, Loan Origination.", "VI", "12"},
        {"API", "Acronym", "“A P I”, “ây pi ai”", "Application Programming Interface.", "EN", "98"},
    };
    return terms;
}

const std::vector<GlossarySuggestion>& glossarySuggestions() {
    // The meetings are named by their short titles, those of "loan", "arch" and "uat", and not by
    // id. None of the three terms is in glossary() yet.
    static const std::vector<GlossarySuggestion> list{
        {"manual review", 6, "Loan Origination", "Often heard as “manual re-view”"},
        {"Quorrel", 4, "Payment Gateway", "Vietnamese payment network · Product"},
        {"OCR", 3, "UAT Sync", "Heard as “ô xê rê”"},
    };
    return list;
}

const std::vector<Pack>& packs() {
    // The term counts are display texts and do not come from glossary(), which has nine terms.
    static const std::vector<Pack> list{
        {Icon::businessCenter, "Business Analysis", "86 terms", true},
        {Icon::code, "Software", "112 terms", true},
        {Icon::accountBalance, "Finance & Banking", "74 terms", false},
    };
    return list;
}

const std::vector<SearchResultGroup>& searchGroups() {
    // The third field of a group is a display text, independent of the hits listed: TRANSCRIPT
    // shows "9" with three hits, and SUMMARIES shows "2" with one. The match keeps the spelling of
    // its source, so one hit marks "eKYC". The hits in "l7" and "l8" carry a line id, while the
    // one from "arch" has a time but no line.
    static const std::vector<SearchResultGroup> groups{
        {Icon::description,
         "MEETINGS",
         "2",
         {hit("Loan Origination – Requirement Workshop · decision: ", "e-KYC", " moved to Phase 2",
              "", "Today · Requirement workshop", "loan"),
          hit("Architecture Review – Payment Gateway · vendor ", "e-KYC", " SDK discussed", "",
              "Mon 5 Oct · Technical discussion · 3 h 12 min", "arch")}},
        {Icon::subject,
         "TRANSCRIPT",
         "9",
         {hit("Marek Holm: “If we add ", "e-KYC",
              ", the API from the vendor needs about two sprints.”", "12:27",
              "Loan Origination – Requirement Workshop", "loan", "l7"),
          hit("Zofia Marsk: “OK, mình để ", "e-KYC", " là phase 2.”", "12:41",
              "Loan Origination – Requirement Workshop", "loan", "l8"),
          hit("Ingvild Falk: “The ", "eKYC",
              " callback should be async, not blocking the payment.”", "1:12:30",
              "Architecture Review – Payment Gateway", "arch")}},
        {Icon::summarize,
         "SUMMARIES",
         "2",
         {hit("REQ-04 · ", "e-KYC", " identity verification at upload (Phase 2) · Could", "",
              "Loan Origination · Requirements", "loan")}},
        {Icon::taskAlt,
         "ACTION ITEMS",
         "1",
         {hit("Estimate vendor ", "e-KYC", " API integration · Marek Holm · Mon 12 Oct", "12:27",
              "LOAN-142 · Sent to Jira", "loan", nullptr, "a2")}},
    };
    return groups;
}

}  // namespace OrvoUI::Model::SampleData
