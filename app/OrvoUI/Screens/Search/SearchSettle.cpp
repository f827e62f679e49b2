/*
 * Reports a search's result count once the search has stayed the same for the delay. evaluate()
 * remembers the query and filters and spawns a coroutine with its own callback, count and stop
 * token; a different search or stop() ends that wait. The remembered search outlives the report,
 * so repeating it is not counted again until stop() clears it.
 */
#include "OrvoUI/Screens/Search/SearchSettle.h"

#include "Error/Error.h"
#include "OrvoRuntime/MainExecutor.h"
#include "Text/Text.h"

#include <qcoro/qcorotask.h>

namespace OrvoUI::Model {

namespace {

QCoro::Task<void> settleThenReport(OrvoRuntime::MainExecutor& executor, SearchSettle::Report report,
                                   std::int64_t resultCount, std::stop_token stop) {
    try {
        co_await executor.sleep(SearchSettle::delaySeconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    // A stop may come after the sleep has ended but before this coroutine resumes, so the token is
    // checked once more.
    if (stop.stop_requested()) co_return;
    report(resultCount);
}

}  // namespace

SearchSettle::SearchSettle(OrvoRuntime::MainExecutor& executor, Report report)
    : executor_(executor), report_(std::move(report)) {}

SearchSettle::~SearchSettle() {
    stop();
}

void SearchSettle::evaluate(const std::string& query, const SearchFilters& filters,
                            std::int64_t resultCount) {
    executor_.assertMainThread();
    Identity identity{query, filters};
    if (identity_ == identity) return;
    stop();
    // Set after stop(), which clears it. A blank, unfiltered search is remembered too, but starts
    // no wait.
    identity_ = std::move(identity);
    if (platform::text::trimmedHorizontalSpace(query).empty() && filters == SearchFilters::none())
        return;
    task_.emplace();
    OrvoRuntime::spawn(settleThenReport(executor_, report_, resultCount, task_->get_token()),
                       "search-settle");
}

void SearchSettle::stop() {
    if (task_) task_->request_stop();
    task_.reset();
    identity_.reset();
}

}  // namespace OrvoUI::Model
