#pragma once
// How RecordListModel<Record, true> keeps its rows (RecordListModel.h).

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
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using pointer = const Record*;
        using reference = const Record&;

        const_iterator() = default;
        explicit const_iterator(typename Boxes::const_iterator at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        const_iterator& operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() { return --at_, *this; }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
        const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) {
            return a.at_ - b.at_;
        }
        friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.at_ <=> b.at_; }

      private:
        typename Boxes::const_iterator at_{};
    };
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
