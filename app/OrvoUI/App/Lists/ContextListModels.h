#pragma once
// The meeting context panel's lists: the target's items, the files of the
// folder proposal under review and the pictures offered for description,
// each a keyed diff on its record's identity (KeyedListModel.h). Texts the
// rows show are worked out here (ContextPanelText.h), so a changed size or
// tick is one dataChanged of the roles it touches.

#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/ContextProposal.h"
#include "OrvoUI/Model/PictureOffer.h"

#include <QtQml/qqmlregistration.h>

namespace OrvoUI::App {

// Roles: id, kind ("note" or "file"), name, meta, included.
class ContextItemListModel : public RecordListModel<Model::AttachedContext::Item> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit ContextItemListModel(QObject* parent = nullptr);
};

// Keyed by path. Roles: path, name, meta, chosen.
class ContextProposalFileListModel : public RecordListModel<Model::ContextProposal::File> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit ContextProposalFileListModel(QObject* parent = nullptr);
};

// Roles: id, name (the picture's), size.
class PictureOfferListModel : public RecordListModel<Model::PictureOffer> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit PictureOfferListModel(QObject* parent = nullptr);
};

}  // namespace OrvoUI::App
