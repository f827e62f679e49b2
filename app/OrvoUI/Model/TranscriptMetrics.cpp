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

}  // namespace OrvoUI::Model
