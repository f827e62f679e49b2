/*
 * Builds an item's sync and due texts; a sent item without a key reads "Sent".
 */
#include "OrvoUI/Model/ActionItem.h"

namespace OrvoUI::Model {

std::string ActionItem::syncLabel() const {
    if (key && sync == SyncState::sent) return *key;
    return std::string(rawValue(sync));
}

std::string ActionItem::dueLabel() const {
    return overdue ? due + " · overdue" : due;
}

}  // namespace OrvoUI::Model
