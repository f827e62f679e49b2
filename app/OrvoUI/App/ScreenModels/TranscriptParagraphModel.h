#pragma once
// The paragraphs of one transcript (live or stored) as the transcript's
// list shows them, one row per paragraph keyed by its id. A host groups its
// lines (TranscriptParagrapher, then TranscriptTurn::group), makes a
// paragraph view for each paragraph and hands the turns over on every
// change; only rows whose drawn data differ are inserted, removed, moved or
// changed, so an appended live line touches one row and the model is never
// reset. A row whose callbacks alone changed takes them without a signal.
//
// Roles: id, paragraph (a transcriptParagraph value), turnID, turnStart (the
// first paragraph of its turn, under the speaker's header). Main thread only.

#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/DesignSystem/Components/TranscriptParagraphValue.h"
#include "OrvoUI/Model/TranscriptParagraph.h"
#include "OrvoUI/Model/TranscriptParagraphView.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>
#include <vector>

namespace OrvoUI::App {

struct TranscriptParagraphRow {
    // Shared, so QML reads a row without copying its lines; never empty.
    DesignSystem::TranscriptParagraphValue paragraph;
    std::string turnID{};
    bool turnStart = false;

    const Model::TranscriptParagraphView& view() const { return *paragraph.view(); }
    std::string id() const { return view().paragraph().id(); }
    bool operator==(const TranscriptParagraphRow&) const = default;

    using MakeView =
        std::function<Model::TranscriptParagraphView(const Model::TranscriptParagraph&)>;
    static std::vector<TranscriptParagraphRow> of(const std::vector<Model::TranscriptTurn>& turns,
                                                  const MakeView& view);
    // A host that keeps the values of paragraphs it has drawn before hands
    // them on as they are, so an unchanged row is neither rebuilt nor compared.
    using MakeValue =
        std::function<DesignSystem::TranscriptParagraphValue(const Model::TranscriptParagraph&)>;
    static std::vector<TranscriptParagraphRow> ofValues(
        const std::vector<Model::TranscriptTurn>& turns, const MakeValue& value);
};

class TranscriptParagraphModel : public RecordListModel<TranscriptParagraphRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit TranscriptParagraphModel(QObject* parent = nullptr);

    // The turns of `source` (a meeting's id, or the live session's), each
    // paragraph drawn as `view` makes it.
    void show(const std::string& source, const std::vector<Model::TranscriptTurn>& turns,
              const TranscriptParagraphRow::MakeView& view);
    void show(const std::string& source, const std::vector<Model::TranscriptTurn>& turns,
              const TranscriptParagraphRow::MakeValue& value);
    using RecordListModel::show;
};

}  // namespace OrvoUI::App
