#pragma once
// A list model of records that have an id, for the long lists QML shows
// (meetings, transcript lines, hits, turns, items, terms). Each new list of
// the same source is applied as a keyed diff on the record ids: removals of
// the rows whose id is gone, the fewest moves that put the rows kept in the
// new order, insertions of the new ids, and one dataChanged per row whose
// roles changed, naming only those roles. Nothing here ever resets the model:
// a list from another source (another meeting) is one removal of every row
// and one insertion of the new ones.
//
// - Ids must be unique in a list: a repeated id stops debug builds, and in
//   release builds the first record with the id wins and the others are
//   dropped.
// - A list given while another is being applied (by a handler of one of its
//   signals: a view whose row goes takes the keys elsewhere, which scroll it,
//   which asks for other rows) is applied once that one is done, the last
//   such list winning: a diff never works on rows changed under it.
// - Main thread only, like every QObject of the bridge.

#include "OrvoUI/App/Lists/BoxedRows.h"
#include "OrvoUI/App/Lists/KeyedListModel.h"
#include "OrvoUI/App/Lists/RoleValues.h"

#include <QByteArray>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace OrvoUI::App {

template <class Record, bool boxed = false>
class RecordListModel : public KeyedListModel {
  public:
    using Rows = std::conditional_t<boxed, BoxedRows<Record>, std::vector<Record>>;

    struct Role {
        QByteArray name;
        std::function<QVariant(const Record&)> value;
        std::function<bool(const Record&, const Record&)> same;
    };
    using Key = std::function<std::string(const Record&)>;

    // A role that shows one field.
    template <class Field>
    static Role field(QByteArray name, Field Record::*member) {
        return {std::move(name), [member](const Record& r) { return roleValue(r.*member); },
                [member](const Record& a, const Record& b) { return a.*member == b.*member; }};
    }
    // A role worked out from the record.
    template <class Compute>
    static Role computed(QByteArray name, Compute compute) {
        return {std::move(name), [compute](const Record& r) { return roleValue(compute(r)); },
                [compute](const Record& a, const Record& b) { return compute(a) == compute(b); }};
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const std::size_t r = static_cast<std::size_t>(role - firstRole);
        if (role < firstRole || r >= roles_.size()) return {};
        return roles_[r].value(rows_[static_cast<std::size_t>(index.row())]);
    }

    const Rows& rows() const { return rows_; }

    // The new list of the current source, as a keyed diff.
    void show(std::vector<Record> incoming) { show(source_, std::move(incoming)); }

    // A list of `source`: a keyed diff when it is the current source, else
    // every row out and the new ones in.
    void show(const std::string& source, std::vector<Record> incoming) {
        if (applying_) {
            waiting_ = Waiting{source, std::move(incoming)};
            return;
        }
        applying_ = true;
        apply(source, std::move(incoming));
        while (waiting_) {
            Waiting next = std::move(*waiting_);
            waiting_.reset();
            apply(next.source, std::move(next.records));
        }
        applying_ = false;
    }

    // The new value of row `row`, which keeps its id and place: one
    // dataChanged naming the roles that changed, as the diff would give.
    // False, changing nothing, when the row is not there or has another id.
    bool updateRow(std::size_t row, Record record) {
        if (row >= rows_.size() || key_(record) != keys_[row]) return false;
        QList<int> changed = changedRoles(rows_[row], record);
        slot(row) = std::move(record);
        if (!changed.isEmpty()) {
            const QModelIndex at = index(static_cast<int>(row));
            emit dataChanged(at, at, changed);
        }
        return true;
    }

    // Puts `record` in at `row` (at most the row count) as one insertion.
    // False, changing nothing, when the row is out of range or its id is
    // already shown.
    bool putRow(std::size_t row, Record record) {
        std::vector<Record> one;
        one.push_back(std::move(record));
        return putRows(row, std::move(one));
    }

    // Puts `records` in from `row` on (at most the row count) as one
    // insertion; false, changing nothing, when the row is out of range or
    // an id is already shown or given twice.
    bool putRows(std::size_t row, std::vector<Record> records) {
        if (row > rows_.size()) return false;
        if (records.empty()) return true;
        std::vector<std::string> ids;
        std::unordered_set<std::string> incoming;
        for (const Record& record : records) {
            if (!incoming.insert(ids.emplace_back(key_(record))).second) return false;
        }
        if (std::any_of(keys_.begin(), keys_.end(),
                        [&](const std::string& id) { return incoming.contains(id); }))
            return false;
        const auto at = static_cast<std::ptrdiff_t>(row);
        beginInsertRows(QModelIndex(), static_cast<int>(row),
                        static_cast<int>(row + records.size() - 1));
        insertRecords(row, records.begin(), records.end());
        keys_.insert(keys_.begin() + at, std::make_move_iterator(ids.begin()),
                     std::make_move_iterator(ids.end()));
        endInsertRows();
        emit countChanged();
        return true;
    }

    // Puts each run of records in at its row of the list as it is now (rows
    // increasing, each at most the row count), each run as one insertion,
    // the last first so the rows before it stay where they are: the ids are
    // checked once for every run. False, changing nothing, when a row is out
    // of range or order, or an id is already shown or given twice.
    bool putRowRuns(std::vector<std::pair<std::size_t, std::vector<Record>>> runs) {
        std::unordered_set<std::string> incoming;
        std::vector<std::vector<std::string>> ids(runs.size());
        for (std::size_t run = 0; run < runs.size(); ++run) {
            const std::size_t row = runs[run].first;
            if (row > rows_.size() || (run > 0 && row <= runs[run - 1].first)) return false;
            for (const Record& record : runs[run].second) {
                if (!incoming.insert(ids[run].emplace_back(key_(record))).second) return false;
            }
        }
        if (incoming.empty()) return true;
        if (std::any_of(keys_.begin(), keys_.end(),
                        [&](const std::string& id) { return incoming.contains(id); }))
            return false;
        for (std::size_t run = runs.size(); run-- > 0;) {
            auto& [row, records] = runs[run];
            if (records.empty()) continue;
            beginInsertRows(QModelIndex(), static_cast<int>(row),
                            static_cast<int>(row + records.size() - 1));
            insertRecords(row, records.begin(), records.end());
            keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(row),
                         std::make_move_iterator(ids[run].begin()),
                         std::make_move_iterator(ids[run].end()));
            endInsertRows();
        }
        emit countChanged();
        return true;
    }

    // Moves row `from` to end up at `to` as one move, the others keeping
    // their order; false, changing nothing, when either is out of range.
    bool shiftRow(std::size_t from, std::size_t to) {
        if (from >= rows_.size() || to >= rows_.size()) return false;
        if (from == to) return true;
        beginMoveRows(QModelIndex(), static_cast<int>(from), static_cast<int>(from), QModelIndex(),
                      static_cast<int>(to > from ? to + 1 : to));
        moveRow(from, to);
        endMoveRows();
        return true;
    }

    // Takes rows `first` to `last` out as one removal; false, changing
    // nothing, when they are not all there.
    bool takeRows(std::size_t first, std::size_t last) {
        if (first > last || last >= rows_.size()) return false;
        beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
        eraseRecords(first, last + 1);
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(first),
                    keys_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        endRemoveRows();
        emit countChanged();
        return true;
    }

  protected:
    RecordListModel(Key key, std::vector<Role> roles, QObject* parent)
        : KeyedListModel(namesOf(roles), parent), key_(std::move(key)), roles_(std::move(roles)) {}

  private:
    struct Waiting {
        std::string source;
        std::vector<Record> records;
    };

    void apply(const std::string& source, std::vector<Record> incoming) {
        const int before = rowCount();
        std::vector<Record> next;
        std::vector<std::string> nextKeys;
        std::unordered_map<std::string, std::size_t> nextIndex;
        next.reserve(incoming.size());
        nextKeys.reserve(incoming.size());
        nextIndex.reserve(incoming.size());
        for (Record& record : incoming) {
            std::string id = key_(record);
            if (!nextIndex.emplace(id, next.size()).second) {
                duplicateID(id);
                continue;
            }
            nextKeys.push_back(std::move(id));
            next.push_back(std::move(record));
        }
        if (source != source_) {
            replace(source, std::move(next), std::move(nextKeys));
        } else {
            diff(std::move(next), std::move(nextKeys), nextIndex);
        }
        if (rowCount() != before) emit countChanged();
    }

    static std::vector<QByteArray> namesOf(const std::vector<Role>& roles) {
        std::vector<QByteArray> names;
        for (const Role& role : roles) names.push_back(role.name);
        return names;
    }

    void replace(const std::string& source, std::vector<Record> next,
                 std::vector<std::string> nextKeys) {
        if (!rows_.empty()) {
            beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
            eraseRecords(0, rows_.size());
            keys_.clear();
            endRemoveRows();
        }
        source_ = source;
        if (next.empty()) return;
        beginInsertRows(QModelIndex(), 0, static_cast<int>(next.size()) - 1);
        if constexpr (boxed) {
            insertRecords(0, next.begin(), next.end());
        } else {
            rows_ = std::move(next);
        }
        keys_ = std::move(nextKeys);
        endInsertRows();
    }

    void diff(std::vector<Record> next, std::vector<std::string> nextKeys,
              const std::unordered_map<std::string, std::size_t>& nextIndex) {
        removeGone(nextIndex);
        reorder(nextIndex);
        // The rows kept are now in the new order: take their new values.
        for (std::size_t row = 0; row < keys_.size(); ++row) {
            Record& target = next[nextIndex.at(keys_[row])];
            QList<int> changed = changedRoles(rows_[row], target);
            slot(row) = std::move(target);
            if (changed.isEmpty()) continue;
            const QModelIndex at = index(static_cast<int>(row));
            emit dataChanged(at, at, changed);
        }
        insertNew(next, nextKeys);
    }

    QList<int> changedRoles(const Record& old, const Record& now) const {
        if constexpr (std::equality_comparable<Record>) {
            if (old == now) return {};
        }
        QList<int> changed;
        for (std::size_t r = 0; r < roles_.size(); ++r) {
            if (!roles_[r].same(old, now)) changed.push_back(firstRole + static_cast<int>(r));
        }
        return changed;
    }

    // Runs of rows whose id is gone, from the end so positions stay valid.
    void removeGone(const std::unordered_map<std::string, std::size_t>& nextIndex) {
        int row = rowCount() - 1;
        while (row >= 0) {
            if (nextIndex.count(keys_[static_cast<std::size_t>(row)])) {
                --row;
                continue;
            }
            const int last = row;
            while (row > 0 && !nextIndex.count(keys_[static_cast<std::size_t>(row - 1)])) --row;
            beginRemoveRows(QModelIndex(), row, last);
            eraseRecords(static_cast<std::size_t>(row), static_cast<std::size_t>(last) + 1);
            keys_.erase(keys_.begin() + row, keys_.begin() + last + 1);
            endRemoveRows();
            --row;
        }
    }

    // The rows on a longest run already in the new order stay; each other row,
    // taken in the new order, moves to just after the row that precedes it
    // there, which is in place by then.
    void reorder(const std::unordered_map<std::string, std::size_t>& nextIndex) {
        std::vector<std::size_t> ranks(keys_.size());
        for (std::size_t row = 0; row < keys_.size(); ++row) ranks[row] = nextIndex.at(keys_[row]);
        // The common case, appends and edits: already in order.
        if (std::is_sorted(ranks.begin(), ranks.end())) return;
        const std::vector<bool> stable = stableRows(ranks);
        std::vector<std::string> inOrder;  // the kept ids in the new order
        std::vector<std::size_t> moving;   // positions in inOrder of the rows to move
        {
            std::vector<std::pair<std::size_t, std::size_t>> byRank;  // rank, row
            for (std::size_t row = 0; row < ranks.size(); ++row)
                byRank.emplace_back(ranks[row], row);
            std::sort(byRank.begin(), byRank.end());
            for (const auto& [rank, row] : byRank) {
                if (!stable[row]) moving.push_back(inOrder.size());
                inOrder.push_back(keys_[row]);
            }
        }
        for (std::size_t place : moving) {
            const int from = positionOf(inOrder[place]);
            int to = 0;
            if (place > 0) {
                const int after = positionOf(inOrder[place - 1]);
                to = from < after ? after : after + 1;
            }
            if (to == from) continue;
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
            moveRow(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
            endMoveRows();
        }
    }

    int positionOf(const std::string& id) const {
        return static_cast<int>(std::find(keys_.begin(), keys_.end(), id) - keys_.begin());
    }

    void moveRow(std::size_t from, std::size_t to) {
        auto shift = [from, to](auto& list) {
            if (from < to) {
                std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
            } else {
                std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
            }
        };
        shift(storage());
        shift(keys_);
    }

    // Runs of new ids, each where it belongs among the rows kept.
    void insertNew(std::vector<Record>& next, std::vector<std::string>& nextKeys) {
        std::size_t row = 0;
        while (row < nextKeys.size()) {
            if (row < keys_.size() && keys_[row] == nextKeys[row]) {
                ++row;
                continue;
            }
            // New ids up to the next kept one, or to the end.
            std::size_t end = nextKeys.size();
            if (row < keys_.size()) {
                end = row + 1;
                while (end < nextKeys.size() && nextKeys[end] != keys_[row]) ++end;
            }
            beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(end) - 1);
            insertRecords(row, next.begin() + static_cast<std::ptrdiff_t>(row),
                          next.begin() + static_cast<std::ptrdiff_t>(end));
            keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(row),
                         nextKeys.begin() + static_cast<std::ptrdiff_t>(row),
                         nextKeys.begin() + static_cast<std::ptrdiff_t>(end));
            endInsertRows();
            row = end;
        }
    }

    // What the rows are kept in: the boxes, or the records themselves.
    auto& storage() {
        if constexpr (boxed) {
            return rows_.boxes_;
        } else {
            return rows_;
        }
    }

    Record& slot(std::size_t row) {
        if constexpr (boxed) {
            return *rows_.boxes_[row];
        } else {
            return rows_[row];
        }
    }

    // Moves the records of [first, last) in at `row`.
    template <class It>
    void insertRecords(std::size_t row, It first, It last) {
        const auto at = static_cast<std::ptrdiff_t>(row);
        if constexpr (boxed) {
            std::vector<std::unique_ptr<Record>> made;
            made.reserve(static_cast<std::size_t>(last - first));
            for (It it = first; it != last; ++it)
                made.push_back(std::make_unique<Record>(std::move(*it)));
            rows_.boxes_.insert(rows_.boxes_.begin() + at, std::make_move_iterator(made.begin()),
                                std::make_move_iterator(made.end()));
        } else {
            rows_.insert(rows_.begin() + at, std::make_move_iterator(first),
                         std::make_move_iterator(last));
        }
    }

    void eraseRecords(std::size_t first, std::size_t end) {
        auto& list = storage();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(first),
                   list.begin() + static_cast<std::ptrdiff_t>(end));
    }

    Key key_;
    std::vector<Role> roles_;
    Rows rows_;
    std::vector<std::string> keys_;
    bool applying_ = false;
    std::optional<Waiting> waiting_;
};

}  // namespace OrvoUI::App
