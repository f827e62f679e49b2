#pragma once
// The fake meeting store with what an export reads beyond it: summary
// sections, an edited summary document, stored line and paragraph
// translations and speaker presences, seeded per meeting; and the meeting
// the export's golden files are written from.

#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class ExportStore : public FakeMeetingStore {
  public:
    // Seeding, outside the contract; announces nothing.
    void setSummary(const std::string& meetingID, std::vector<SummarySection> sections);
    void setSummaryDocument(const std::string& meetingID, std::string markdown);
    // A presence set here is answered even for the user; other speakers get
    // the contract's default (from their lines' tracks).
    void setPresence(const std::string& meetingID, const std::string& speakerID,
                     SpeakerPresence presence);
    void setLineTranslation(const std::string& meetingID, const std::string& target,
                            const std::string& lineID, std::string text);
    void setParagraphTranslation(const std::string& meetingID, const std::string& target,
                                 const std::string& firstLineID, std::string text);

    std::vector<SummarySection> summary(const std::string& meetingID) const override;
    std::optional<std::string> summaryMarkdown(const std::string& meetingID) const override;
    std::optional<SpeakerPresence> speakerPresence(const std::string& meetingID,
                                                   const std::string& speakerID) const override;
    LineTranslations storedLineTranslations(const std::string& meetingID,
                                            const std::string& target) const override;
    std::map<std::string, StoredTranslation> storedParagraphTranslations(
        const std::string& meetingID, const std::string& target) const override;

  private:
    using Key = std::pair<std::string, std::string>;  // meeting, target or speaker
    std::map<std::string, std::vector<SummarySection>> summaries_;
    std::map<std::string, std::string> documents_;
    std::map<Key, SpeakerPresence> presences_;
    std::map<Key, LineTranslations> lineTranslations_;
    std::map<Key, std::map<std::string, StoredTranslation>> paragraphTranslations_;
};

// A line of `speakerID` at the display time `time` ("00:01:05") that starts
// at `start` seconds and lasts `length`.
TranscriptLine exportLine(std::string id, std::string time, std::string speakerID, std::string text,
                          double start, double length);

// Meeting "m1", "Launch review", as the golden files show it: the user and
// two speakers (one remote, one both in the room and remote), five turns of
// which one speaker has two, glossary and filler runs, trailing spaces, a
// filler-only line, a line at 01:02:05, a bookmarked and highlighted line, an
// empty paragraph translation over line translations and a stored one into
// Vietnamese, four action items (done; owner and due; due only; an owner the
// store does not know) besides one of another meeting, two summary sections
// with an edited document, two tags and a start time with a fraction.
void addExportFixture(ExportStore& store);

}  // namespace OrvoUI::Model::ContractKit
