#pragma once
// How RecordListModel<Record, true> keeps its rows (RecordListModel.h).

#include "OrvoUI/Model/PointeeIterator.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace OrvoUI::App {

template <class, bool>
class RecordListModel;

// Rows held each in a box of its own, for lists of large records where one
// row going in or out near the top would otherwise move every record after
// it: only the boxes move. Read like a vector of the records.
template <class Record>
class BoxedRows {
    using Boxes = std::vector<std::unique_ptr<Record>>;

  public:
    using const_iterator = Model::PointeeIterator<typename Boxes::const_iterator, Record>;
    using iterator = const_iterator;
    using value_type = Record;
    using size_type = std::size_t;

    std::size_t size() const { return boxes_.size(); }
    bool empty() const { return boxes_.empty(); }
    const Record& operator[](std::size_t row) const { return *boxes_[row]; }
    const Record& at(std::size_t row) const { return *boxes_.at(row); }
    const Record& front() const { return *boxes_.front(); }
    const Record& back() const { return *boxes_.back(); }
    const_iterator begin() const { return const_iterator(boxes_.begin()); }
    const_iterator end() const { return const_iterator(boxes_.end()); }

    friend bool operator==(const BoxedRows& rows, const std::vector<Record>& records) {
        return std::equal(rows.begin(), rows.end(), records.begin(), records.end());
    }
    friend bool operator==(const BoxedRows& a, const BoxedRows& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    template <class, bool>
    friend class RecordListModel;

    Boxes boxes_;
};

}  // namespace OrvoUI::App
