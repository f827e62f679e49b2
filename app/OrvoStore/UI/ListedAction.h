#pragma once
// An action item as the observable store lists it, held by pointer: the
// list runs to tens of thousands, and a deleted meeting's items leave its
// middle by moving the pointers after them rather than the items. Copies
// and comparisons are of the item.

#include "OrvoUI/Model/ActionItem.h"

#include <memory>
#include <utility>

namespace OrvoStore::UI {

class ListedAction {
  public:
    explicit ListedAction(OrvoUI::Model::ActionItem item)
        : item_(std::make_unique<OrvoUI::Model::ActionItem>(std::move(item))) {}
    ListedAction(const ListedAction& other)
        : item_(std::make_unique<OrvoUI::Model::ActionItem>(*other)) {}
    ListedAction& operator=(const ListedAction& other) {
        if (this != &other) item_ = std::make_unique<OrvoUI::Model::ActionItem>(*other);
        return *this;
    }
    // Leaves `other` empty, to be assigned or destroyed only.
    ListedAction(ListedAction&&) noexcept = default;
    ListedAction& operator=(ListedAction&&) noexcept = default;

    OrvoUI::Model::ActionItem& operator*() { return *item_; }
    const OrvoUI::Model::ActionItem& operator*() const { return *item_; }
    OrvoUI::Model::ActionItem* operator->() { return item_.get(); }
    const OrvoUI::Model::ActionItem* operator->() const { return item_.get(); }

    bool operator==(const ListedAction& other) const { return *item_ == *other.item_; }

  private:
    std::unique_ptr<OrvoUI::Model::ActionItem> item_;
};

}  // namespace OrvoStore::UI
