/*
 * Maps role names to numbers and back by their position in roleNames_, and works out which rows a
 * reorder may leave alone. The order of the names given to the constructor therefore fixes the
 * numbers: the first is firstRole, the next firstRole + 1.
 */
#include "OrvoUI/App/Lists/KeyedListModel.h"

#include <algorithm>
#include <cassert>

namespace OrvoUI::App {

KeyedListModel::KeyedListModel(std::vector<QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent), roleNames_(std::move(roleNames)) {}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (std::size_t r = 0; r < roleNames_.size(); ++r) {
        names.insert(firstRole + static_cast<int>(r), roleNames_[r]);
    }
    return names;
}

int KeyedListModel::role(const QByteArray& name) const {
    const auto found = std::find(roleNames_.begin(), roleNames_.end(), name);
    return found == roleNames_.end() ? -1
                                     : firstRole + static_cast<int>(found - roleNames_.begin());
}

void KeyedListModel::duplicateID([[maybe_unused]] const std::string& id) {
    assert(false && "a list model's source repeats an id");
}

std::vector<bool> KeyedListModel::stableRows(const std::vector<std::size_t>& ranks) {
    // Patience sorting: tails[k] is the row ending the best run of length k+1.
    std::vector<std::size_t> tails;
    // previous[row] links a row to the one before it in its run, -1 at a run's start. Ranks {2, 0,
    // 1, 3} leave tails at rows {1, 2, 3}, so rows 1, 2 and 3 are stable and only row 0 moves.
    std::vector<std::ptrdiff_t> previous(ranks.size(), -1);
    for (std::size_t row = 0; row < ranks.size(); ++row) {
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), ranks[row],
            [&ranks](std::size_t tail, std::size_t rank) { return ranks[tail] < rank; });
        // Read before the push_back below, which may reallocate tails and invalidate `at`.
        if (at != tails.begin()) previous[row] = static_cast<std::ptrdiff_t>(*(at - 1));
        if (at == tails.end()) {
            tails.push_back(row);
        } else {
            *at = row;
        }
    }
    std::vector<bool> stable(ranks.size(), false);
    std::ptrdiff_t row = tails.empty() ? -1 : static_cast<std::ptrdiff_t>(tails.back());
    while (row >= 0) {
        stable[static_cast<std::size_t>(row)] = true;
        row = previous[static_cast<std::size_t>(row)];
    }
    return stable;
}

}  // namespace OrvoUI::App
