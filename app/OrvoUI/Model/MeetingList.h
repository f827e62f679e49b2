#pragma once
// The library's meetings in display order, each held by pointer: a list of
// 10,000 meetings gains or loses one by moving pointers, not meetings, and a
// copy of the list copies pointers. A meeting in it is never changed; a
// changed meeting is a new one in its place. Read as a list of meetings.

#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/PointeeIterator.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

class MeetingList {
  public:
    using Entry = std::shared_ptr<const Meeting>;
    using Entries = std::vector<Entry>;

    // Reads the list as meetings.
    using const_iterator = PointeeIterator<Entries::const_iterator, Meeting>;
    using iterator = const_iterator;
    using value_type = Meeting;
    using size_type = std::size_t;

    MeetingList() = default;
    explicit MeetingList(Entries entries) : entries_(std::move(entries)) {}
    // Each meeting copied once into a pointer of its own.
    explicit MeetingList(const std::vector<Meeting>& meetings) {
        entries_.reserve(meetings.size());
        for (const Meeting& meeting : meetings)
            entries_.push_back(std::make_shared<Meeting>(meeting));
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Meeting& operator[](std::size_t at) const { return *entries_[at]; }
    const Meeting& front() const { return *entries_.front(); }
    const Meeting& back() const { return *entries_.back(); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

    // The meetings as values, for callers that keep a list of their own.
    std::vector<Meeting> values() const { return {begin(), end()}; }

    const Entries& entries() const { return entries_; }
    // For the list's owner, changing a list nobody else holds.
    Entries& entries() { return entries_; }

    // The same meetings in the same order; one held by both is not compared.
    friend bool operator==(const MeetingList& a, const MeetingList& b) {
        return std::equal(a.entries_.begin(), a.entries_.end(), b.entries_.begin(),
                          b.entries_.end(),
                          [](const Entry& x, const Entry& y) { return x == y || *x == *y; });
    }
    friend bool operator==(const MeetingList& a, const std::vector<Meeting>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    Entries entries_;
};

}  // namespace OrvoUI::Model
