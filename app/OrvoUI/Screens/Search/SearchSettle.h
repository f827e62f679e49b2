#pragma once
// Counts a library search once the user has stopped changing it: the query
// and the filters are its identity, and only a new identity restarts the
// wait, so new library data under the same search does not. The total
// reported is that of the results shown when the identity took its value.
// A blank query without filters is never counted. Main thread only; the
// wait runs on the main executor and ends with stop() or destruction.

#include "OrvoUI/Model/SearchFilters.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::Model {

class SearchSettle {
  public:
    static constexpr double delaySeconds = 1.5;

    using Report = std::function<void(std::int64_t resultCount)>;

    SearchSettle(OrvoRuntime::MainExecutor& executor, Report report);
    ~SearchSettle();
    SearchSettle(const SearchSettle&) = delete;
    SearchSettle& operator=(const SearchSettle&) = delete;

    // One evaluation of the screen: restarts the wait when the query or the
    // filters differ from the running one's (or nothing runs).
    void evaluate(const std::string& query, const SearchFilters& filters, std::int64_t resultCount);
    // The screen went away: nothing is counted, and the next evaluation
    // starts afresh.
    void stop();

  private:
    struct Identity {
        std::string query;
        SearchFilters filters;
        bool operator==(const Identity&) const = default;
    };

    OrvoRuntime::MainExecutor& executor_;
    Report report_;
    std::optional<Identity> identity_;
    std::optional<std::stop_source> task_;
};

}  // namespace OrvoUI::Model
