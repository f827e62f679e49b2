#pragma once
// A summary translation in progress, section by section, which a later run
// resumes. It has no equality, so the model announces every assignment of
// the drafts.

#include <cstdint>
#include <string>

namespace OrvoUI::Model {

struct SummaryTranslationDraft {
    std::string markdown{};  // the translated part so far
    std::int64_t completed = 0;
    std::int64_t total = 0;
    bool failed = false;
    std::string requestID{};
};

}  // namespace OrvoUI::Model
