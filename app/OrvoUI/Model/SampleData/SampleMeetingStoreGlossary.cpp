// The demo library's glossary edits, kept in memory.

#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include <algorithm>

namespace OrvoUI::Model {

void SampleMeetingStore::saveGlossaryTerm(const GlossaryTerm& term) {
    assertMainThread();
    if (!editedGlossary_) editedGlossary_ = SampleData::glossary();
    auto& glossary = *editedGlossary_;
    const auto known = std::find_if(glossary.begin(), glossary.end(), [&](const GlossaryTerm& g) {
        return sameLibraryTermKey(g.term, term.term);
    });
    if (known != glossary.end()) {
        if (*known == term) return;
        *known = term;
    } else {
        glossary.push_back(term);
    }
    emit changed(Topic::glossary);
}

void SampleMeetingStore::deleteGlossaryTerm(const std::string& term) {
    assertMainThread();
    if (!editedGlossary_) editedGlossary_ = SampleData::glossary();
    if (std::erase_if(*editedGlossary_,
                      [&](const GlossaryTerm& g) { return sameLibraryTermKey(g.term, term); }))
        emit changed(Topic::glossary);
}

}  // namespace OrvoUI::Model
