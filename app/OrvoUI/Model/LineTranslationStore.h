#pragma once
// The narrow window through which the translation coordinator keeps finished
// line translations of saved meetings and looks up translations already made
// for the same source text. None of the operations fails: a store that
// cannot read answers nothing, one that cannot write drops the write.

#include "OrvoUI/Model/LibraryRecords.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace OrvoUI::Model {

class MeetingStore;

class LineTranslationStore {
  public:
    using LineTranslations = std::map<std::string, StoredTranslation>;  // by line id

    virtual ~LineTranslationStore() = default;

    virtual LineTranslations storedLineTranslations(const std::string& meetingID,
                                                    const std::string& target) const = 0;
    // Inserts or replaces each line's translation for the meeting and target.
    virtual void storeLineTranslations(const std::string& meetingID, const std::string& target,
                                       const LineTranslations& translations) = 0;
    // Source key -> translated text, for the keys some stored line carries.
    virtual std::map<std::string, std::string> cachedTranslations(
        const std::set<std::string>& sourceKeys) const = 0;
};

// Hands every call unchanged to the application's meeting store.
class MeetingTranslationStore final : public LineTranslationStore {
  public:
    explicit MeetingTranslationStore(std::shared_ptr<MeetingStore> store);

    LineTranslations storedLineTranslations(const std::string& meetingID,
                                            const std::string& target) const override;
    void storeLineTranslations(const std::string& meetingID, const std::string& target,
                               const LineTranslations& translations) override;
    std::map<std::string, std::string> cachedTranslations(
        const std::set<std::string>& sourceKeys) const override;

  private:
    std::shared_ptr<MeetingStore> store_;
};

}  // namespace OrvoUI::Model
