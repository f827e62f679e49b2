/*
 * Answers from the shared view, or with an empty string or 0 when there is none.
 */
#include "OrvoUI/DesignSystem/Components/TranscriptParagraphValue.h"

namespace OrvoUI::DesignSystem {

QString TranscriptParagraphValue::firstLineID() const {
    return view_ ? QString::fromStdString(view_->firstLineID()) : QString();
}

int TranscriptParagraphValue::lineCount() const {
    return view_ ? static_cast<int>(view_->paragraph().lines.size()) : 0;
}

QString TranscriptParagraphValue::speakerID() const {
    return view_ ? QString::fromStdString(view_->paragraph().speakerID()) : QString();
}

bool TranscriptParagraphValue::operator==(const TranscriptParagraphValue& other) const {
    // Copies share one pointer and match without a comparison, as do two empty values; only
    // separate views are compared by content.
    if (view_ == other.view_) return true;
    if (!view_ || !other.view_) return false;
    return *view_ == *other.view_;
}

}  // namespace OrvoUI::DesignSystem
