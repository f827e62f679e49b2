/*
 * Holds line and paragraph translations in two maps, both keyed by the pair of meeting id and
 * target language. Storing merges into a pair's entry, reading returns a copy, and forgetting
 * removes single translations for one target while other targets keep theirs.
 */
#include "OrvoUI/Model/MemoryTranslations.h"

namespace OrvoUI::Model {

MeetingStore::LineTranslations MemoryTranslations::lines(const std::string& meetingID,
                                                         const std::string& target) const {
    // Looks up with `find` because `operator[]` would insert an entry, which a const method can't
    // do.
    const auto found = lines_.find({meetingID, target});
    return found == lines_.end() ? MeetingStore::LineTranslations{} : found->second;
}

void MemoryTranslations::storeLines(const std::string& meetingID, const std::string& target,
                                    const MeetingStore::LineTranslations& translations) {
    // Without this return, `operator[]` below would create an empty entry for the pair.
    if (translations.empty()) return;
    auto& stored = lines_[{meetingID, target}];
    // Merges by line id: with a and b stored, storing b and c keeps a, replaces b and adds c.
    for (const auto& [lineID, translation] : translations) stored[lineID] = translation;
}

MemoryTranslations::Paragraphs MemoryTranslations::paragraphs(const std::string& meetingID,
                                                              const std::string& target) const {
    const auto found = paragraphs_.find({meetingID, target});
    return found == paragraphs_.end() ? Paragraphs{} : found->second;
}

void MemoryTranslations::storeParagraph(const std::string& meetingID, const std::string& target,
                                        const std::string& firstLineID,
                                        const StoredTranslation& translation) {
    paragraphs_[{meetingID, target}][firstLineID] = translation;
}

// Unknown ids are ignored, and without a `firstLineID` no paragraph is touched. An emptied inner
// map stays, which adds nothing to `storage`.
void MemoryTranslations::forget(const std::string& meetingID,
                                const std::vector<std::string>& lineIDs,
                                const std::optional<std::string>& firstLineID,
                                const std::string& target) {
    if (const auto found = lines_.find({meetingID, target}); found != lines_.end()) {
        for (const std::string& id : lineIDs) found->second.erase(id);
    }
    if (const auto found = paragraphs_.find({meetingID, target});
        firstLineID && found != paragraphs_.end()) {
        found->second.erase(*firstLineID);
    }
}

void MemoryTranslations::clear() {
    lines_.clear();
    paragraphs_.clear();
}

TranslationStorage MemoryTranslations::storage() const {
    TranslationStorage storage;
    // Generic so that one body serves both maps; lines of 5 and 7 bytes and a paragraph of 12 give
    // count 3 and 24 bytes.
    const auto add = [&](const auto& byScope) {
        for (const auto& [scope, translations] : byScope) {
            for (const auto& [id, translation] : translations) {
                ++storage.count;
                storage.bytes += static_cast<std::int64_t>(translation.text.size());
            }
        }
    };
    add(lines_);
    add(paragraphs_);
    return storage;
}

}  // namespace OrvoUI::Model
