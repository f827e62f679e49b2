#pragma once
// Stored translations kept in memory, by meeting and target language: the
// sample library's for the session, and the test kit's stores'. Lines are
// keyed by line id, paragraphs by their first line's id.

#include "OrvoUI/Model/Services/MeetingStore.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

class MemoryTranslations {
  public:
    using Paragraphs = std::map<std::string, StoredTranslation>;

    MeetingStore::LineTranslations lines(const std::string& meetingID,
                                         const std::string& target) const;
    // Adds to (and replaces within) what the meeting has for the target.
    void storeLines(const std::string& meetingID, const std::string& target,
                    const MeetingStore::LineTranslations& translations);
    Paragraphs paragraphs(const std::string& meetingID, const std::string& target) const;
    void storeParagraph(const std::string& meetingID, const std::string& target,
                        const std::string& firstLineID, const StoredTranslation& translation);
    void forget(const std::string& meetingID, const std::vector<std::string>& lineIDs,
                const std::optional<std::string>& firstLineID, const std::string& target);
    void clear();
    // Every stored line and paragraph translation, sized by its text.
    TranslationStorage storage() const;

  private:
    using Scope = std::pair<std::string, std::string>;  // meeting, target
    std::map<Scope, MeetingStore::LineTranslations> lines_;
    std::map<Scope, Paragraphs> paragraphs_;
};

}  // namespace OrvoUI::Model
