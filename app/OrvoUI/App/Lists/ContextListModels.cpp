/*
 * Sets up three list models, each by handing RecordListModel a function that gives a record's key,
 * a table of roles and the parent. A role made with field reads a member as it is; one made with
 * computed derives its value from the whole record, which keeps the formatting of meta and size
 * out of QML.
 */
#include "OrvoUI/App/Lists/ContextListModels.h"

#include "OrvoUI/App/ScreenModels/ContextPanelText.h"
#include "OrvoUI/Model/CountFormat.h"

namespace OrvoUI::App {

namespace {

using Item = Model::AttachedContext::Item;
using File = Model::ContextProposal::File;
using Model::PictureOffer;

}  // namespace

ContextItemListModel::ContextItemListModel(QObject* parent)
    : RecordListModel(
          [](const Item& item) { return item.id; },
          {
              field("id", &Item::id),
              computed("kind", [](const Item& i) { return std::string(Model::rawValue(i.kind)); }),
              field("name", &Item::name),
              computed("meta", [](const Item& i) { return ContextPanelText::metaLine(i); }),
              field("included", &Item::included),
          },
          parent) {}

// The path identifies the row, so a file with another path is another row, while a change of
// chosen alone leaves the key as it was.
ContextProposalFileListModel::ContextProposalFileListModel(QObject* parent)
    : RecordListModel(
          [](const File& file) { return file.path; },
          {
              field("path", &File::path),
              field("name", &File::name),
              computed("meta", [](const File& f) { return ContextPanelText::proposalFileMeta(f); }),
              field("chosen", &File::chosen),
          },
          parent) {}

PictureOfferListModel::PictureOfferListModel(QObject* parent)
    : RecordListModel([](const PictureOffer& offer) { return offer.id; },
                      {
                          field("id", &PictureOffer::id),
                          computed("name", [](const PictureOffer& o) { return o.picture.name; }),
                          computed("size",
                                   [](const PictureOffer& o) {
                                       // The size shown is that of the JPEG data held in the
                                       // offer, cast because size() may be unsigned.
                                       return Model::CountFormat::bytes(
                                           static_cast<std::int64_t>(o.picture.jpeg.size()));
                                   }),
                      },
                      parent) {}

}  // namespace OrvoUI::App
