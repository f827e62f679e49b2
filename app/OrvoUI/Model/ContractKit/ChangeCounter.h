#pragma once
// Counts the `changed` signals of an observable service, per topic, so a
// test can say "exactly one change" or "none".

#include "OrvoUI/Model/Areas/AppModelServices.h"

#include <QObject>

#include <cstddef>
#include <map>
#include <memory>
#include <type_traits>

namespace OrvoUI::Model::ContractKit {

// The topic a service's `changed` carries; the model's is named without its
// definition.
template <class Service>
struct ChangedTopic {
    using Type = typename Service::Topic;
};
template <>
struct ChangedTopic<AppModel> {
    using Type = AppModelTopic;
};

template <class Service>
class ChangeCounter {
  public:
    using Topic = typename ChangedTopic<Service>::Type;

    explicit ChangeCounter(Service& service) {
        const auto count = [this](Topic topic) { ++counts_[topic]; };
        if constexpr (std::is_same_v<Service, AppModel>)
            connection_ = connectChanged(service, count);
        else
            connection_ = QObject::connect(&service, &Service::changed, count);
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
