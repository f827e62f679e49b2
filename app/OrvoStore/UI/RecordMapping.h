#pragma once
// The store's records as the application's records: one pure conversion per
// record, and the search results grouped for the search screen. Records
// compare bytewise; no text is normalised on the way.

#include "OrvoStore/Records.h"
#include "OrvoStore/SearchResults.h"
#include "OrvoStore/UI/DisplayFormat.h"

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/KnowledgeNote.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryTemplate.h"

#include <map>
#include <string>
#include <vector>

namespace OrvoStore::UI {

OrvoUI::Model::GlossaryTerm uiTerm(const GlossaryRecord& record);
// An icon text no icon has gives `notes`.
OrvoUI::Model::SummaryTemplate ui(const TemplateRecord& record);
OrvoUI::Model::MeetingFolder ui(const FolderRecord& record);
OrvoUI::Model::Meeting ui(const MeetingRecord& record, double now,
                          const OrvoUI::Model::Calendar& calendar);
// The same within a pass over many records.
OrvoUI::Model::Meeting ui(const MeetingRecord& record, DisplayFormat::Dates& dates);
OrvoUI::Model::Person ui(const PersonRecord& record);
OrvoUI::Model::PersonSummary uiSummary(const DirectoryEntry& entry);
OrvoUI::Model::ActionItem ui(const ActionItemRecord& record, double now,
                             const OrvoUI::Model::Calendar& calendar);
OrvoUI::Model::ActionItem ui(const ActionItemRecord& record, const DisplayFormat::Dates& dates);
OrvoUI::Model::Citation ui(const CitationRecord& record);
std::vector<OrvoUI::Model::SummarySection> uiSections(const SummaryRecord& record);
OrvoUI::Model::KnowledgeNote ui(const KnowledgeRecord& record);

// "MEETINGS", "TRANSCRIPT", "SUMMARIES", "ACTION ITEMS", each only with
// hits; meetings, people and items are looked up in the caches given.
std::vector<OrvoUI::Model::SearchResultGroup> uiGroups(
    const SearchResults& results, const std::map<std::string, MeetingRecord>& meetings,
    const std::map<std::string, PersonRecord>& people,
    const std::map<std::string, ActionItemRecord>& actionItems, double now,
    const OrvoUI::Model::Calendar& calendar);

}  // namespace OrvoStore::UI
