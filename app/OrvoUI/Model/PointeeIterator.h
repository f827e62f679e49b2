#pragma once
// Reads a list of pointers (owning or shared) as a list of what they point
// at: for lists of large records held each by a pointer of its own, so that
// one going in or out moves only pointers, yet read like a vector of the
// records.

#include <cstddef>
#include <iterator>

namespace OrvoUI::Model {

template <class Base, class Value>
class PointeeIterator {
  public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = const Value*;
    using reference = const Value&;

    PointeeIterator() = default;
    explicit PointeeIterator(Base at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    PointeeIterator& operator++() { return ++at_, *this; }
    PointeeIterator operator++(int) { return PointeeIterator(at_++); }
    PointeeIterator& operator--() { return --at_, *this; }
    PointeeIterator operator--(int) { return PointeeIterator(at_--); }
    PointeeIterator& operator+=(difference_type n) { return at_ += n, *this; }
    PointeeIterator& operator-=(difference_type n) { return at_ -= n, *this; }
    friend PointeeIterator operator+(PointeeIterator it, difference_type n) { return it += n; }
    friend PointeeIterator operator+(difference_type n, PointeeIterator it) { return it += n; }
    friend PointeeIterator operator-(PointeeIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(PointeeIterator a, PointeeIterator b) { return a.at_ - b.at_; }
    friend bool operator==(PointeeIterator a, PointeeIterator b) { return a.at_ == b.at_; }
    friend auto operator<=>(PointeeIterator a, PointeeIterator b) { return a.at_ <=> b.at_; }

  private:
    Base at_{};
};

}  // namespace OrvoUI::Model
