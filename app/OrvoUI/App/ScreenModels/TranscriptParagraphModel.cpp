/*
 * Flattens speaker turns into one list row per paragraph and describes to RecordListModel how a
 * row is keyed, read and compared. Both public `show` overloads build the rows first, through `of`
 * or `ofValues`, and then pass them with the source to the inherited `show`, which updates the
 * list.
 */
#include "OrvoUI/App/ScreenModels/TranscriptParagraphModel.h"

#include <QVariant>

namespace OrvoUI::App {

std::vector<TranscriptParagraphRow> TranscriptParagraphRow::of(
    const std::vector<Model::TranscriptTurn>& turns, const MakeView& view) {
    // Wraps each view in a fresh value, then shares the row building with ofValues. Capturing by
    // reference holds because the lambda is used only during this call.
    return ofValues(turns, [&view](const Model::TranscriptParagraph& paragraph) {
        return DesignSystem::TranscriptParagraphValue(view(paragraph));
    });
}

std::vector<TranscriptParagraphRow> TranscriptParagraphRow::ofValues(
    const std::vector<Model::TranscriptTurn>& turns, const MakeValue& value) {
    std::vector<TranscriptParagraphRow> rows;
    for (const Model::TranscriptTurn& turn : turns) {
        const std::string turnID = turn.id();
        // Reset for each turn: turns of two and one paragraphs give turnStart true, false, true. A
        // turn without paragraphs adds no row.
        bool first = true;
        for (const Model::TranscriptParagraph& paragraph : turn.paragraphs) {
            rows.push_back({value(paragraph), turnID, first});
            first = false;
        }
    }
    return rows;
}

TranscriptParagraphModel::TranscriptParagraphModel(QObject* parent)
    : RecordListModel(
          [](const TranscriptParagraphRow& row) { return row.id(); },
          {
              computed("id", [](const TranscriptParagraphRow& row) { return row.id(); }),
              {"paragraph",
               [](const TranscriptParagraphRow& row) { return QVariant::fromValue(row.paragraph); },
               [](const TranscriptParagraphRow& a, const TranscriptParagraphRow& b) {
                   // Compares the typed values themselves, not the QVariants the role hands to
                   // QML.
                   return a.paragraph == b.paragraph;
               }},
              field("turnID", &TranscriptParagraphRow::turnID),
              field("turnStart", &TranscriptParagraphRow::turnStart),
          },
          parent) {}

void TranscriptParagraphModel::show(const std::string& source,
                                    const std::vector<Model::TranscriptTurn>& turns,
                                    const TranscriptParagraphRow::MakeView& view) {
    show(source, TranscriptParagraphRow::of(turns, view));
}

void TranscriptParagraphModel::show(const std::string& source,
                                    const std::vector<Model::TranscriptTurn>& turns,
                                    const TranscriptParagraphRow::MakeValue& value) {
    show(source, TranscriptParagraphRow::ofValues(turns, value));
}

}  // namespace OrvoUI::App
