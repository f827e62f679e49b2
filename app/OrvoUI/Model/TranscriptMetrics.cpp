#include "OrvoUI/Model/TranscriptMetrics.h"

namespace OrvoUI::Model {

double TranscriptMetrics::timeInset() const {
    if (!showsTime) return 0;
    return gutter >= 60 ? 12 : 10;
}

std::string lineTimeText(const TranscriptLine& line) {
    if (line.time.starts_with("00:")) return line.time.substr(3);
    return line.time;
}

std::map<std::string, std::string, std::less<>> glossaryTipsOf(
    const std::vector<GlossaryTerm>& glossary) {
    std::map<std::string, std::string, std::less<>> tips;
    for (const GlossaryTerm& term : glossary)
        if (!term.definition.empty()) tips.emplace(term.term, term.definition);
    return tips;
}

}  // namespace OrvoUI::Model
