#pragma once
// Counts the `changed` signals of an observable service, per topic, so a
// test can say "exactly one change" or "none".

#include <QObject>

#include <cstddef>
#include <map>
#include <memory>

namespace OrvoUI::Model::ContractKit {

template <class Service>
class ChangeCounter {
  public:
    using Topic = typename Service::Topic;

    explicit ChangeCounter(Service& service) {
        connection_ = QObject::connect(&service, &Service::changed,
                                       [this](Topic topic) { ++counts_[topic]; });
    }
    ~ChangeCounter() { QObject::disconnect(connection_); }

    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;

    std::size_t total() const {
        std::size_t sum = 0;
        for (const auto& [topic, count] : counts_) sum += count;
        return sum;
    }
    std::size_t of(Topic topic) const {
        auto found = counts_.find(topic);
        return found == counts_.end() ? 0 : found->second;
    }
    void reset() { counts_.clear(); }

  private:
    QMetaObject::Connection connection_;
    std::map<Topic, std::size_t> counts_;
};

}  // namespace OrvoUI::Model::ContractKit
