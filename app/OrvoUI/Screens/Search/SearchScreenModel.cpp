/*
 * Runs the library search for the model's query and filters and turns the answers into list rows,
 * texts and filter menus. Changes pass from topics() through schedule() to search(), which hands
 * the work to the store; the answer comes back through awaitAnswer() to answered(), and show()
 * puts it on the screen. searchNow() takes the short way, calling the store directly and then
 * show(). serial_ tells a current answer from an outdated one, while searching_ and again_ keep
 * one background search running with at most one more remembered. Filters follow the model as soon
 * as a search is asked for, ahead of the results.
 */
#include "OrvoUI/Screens/Search/SearchScreenModel.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Screens/Search/SearchScreenText.h"

#include "OrvoRuntime/MainExecutor.h"

#include <QColor>

#include <cctype>
#include <exception>
#include <utility>

namespace OrvoUI::Screens {

using Model::AppModel;
using Model::SearchFilterKind;

namespace {

// HexArgb writes the alpha first, as Qt reads it: opaque red is "#ffff0000". Web CSS would put the
// alpha last, so this text suits Qt's rich text only.
std::string cssColor(const DesignSystem::RGBA& rgba) {
    return DesignSystem::toQColor(rgba).name(QColor::HexArgb).toStdString();
}

std::string lowerCased(std::string text) {
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be; hence the cast. It works byte by byte, not on whole UTF-8 characters.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* hitKindName(SearchFilterKind kind) {
    switch (kind) {
        case SearchFilterKind::folder:
            return "folder";
        case SearchFilterKind::date:
            return "date";
        case SearchFilterKind::person:
            return "person";
        case SearchFilterKind::template_:
            return "template";
        case SearchFilterKind::actionItems:
            return "actionItems";
    }
    // Reached only by a value outside the cases above. Without a default label, a compiler can
    // warn when a new kind is left out of the switch.
    return "";
}

}  // namespace

// Flattens the groups in their order, each header directly followed by its hits. Both appearances'
// excerpts are built here, so a row carries its light and dark markup together and the colours are
// converted once per call, not once per hit.
std::vector<SearchResultRow> SearchResultRow::of(
    const std::vector<Model::SearchResultGroup>& groups) {
    const auto& warnSoft = DesignSystem::Tok::warnSoft();
    const auto& t1 = DesignSystem::Tok::t1();
    const std::string lightBackground = cssColor(warnSoft.light());
    const std::string lightText = cssColor(t1.light());
    const std::string darkBackground = cssColor(warnSoft.dark());
    const std::string darkText = cssColor(t1.dark());
    std::vector<SearchResultRow> rows;
    for (const Model::SearchResultGroup& group : groups) {
        SearchResultRow header;
        header.id = "group:" + group.title;
        header.header = true;
        header.icon = std::string(platform::rawValue(group.icon));
        header.title = group.title;
        header.count = group.count;
        rows.push_back(std::move(header));
        const std::string lowerTitle = lowerCased(group.title);
        std::int64_t position = 0;
        for (const Model::SearchHit& hit : group.hits) {
            SearchResultRow row;
            // The separator keeps title and position apart: without it, position 2 of "Q1" and
            // position 12 of "Q" would both be "hit:Q12". The position starts again at 0 in each
            // group, so distinct ids also depend on the groups having distinct titles.
            row.id = "hit:" + group.title + '\x1f' + std::to_string(position);
            row.title = group.title;
            row.position = position;
            row.identifier = "search.hit." + lowerTitle + "." + std::to_string(position);
            row.excerptLight = Model::searchExcerptMarkup(hit, lightBackground, lightText);
            row.excerptDark = Model::searchExcerptMarkup(hit, darkBackground, darkText);
            row.spoken = hit.before + hit.hit + hit.after;
            row.meta = hit.meta;
            row.time = hit.time;
            row.hit = hit;
            rows.push_back(std::move(row));
            ++position;
        }
    }
    return rows;
}

// The row's id serves as its key, and each field becomes a named role. The hit itself has no role:
// openHit() takes a row number and reads the hit from the stored row.
SearchResultListModel::SearchResultListModel(QObject* parent)
    : RecordListModel([](const SearchResultRow& row) { return row.id; },
                      {
                          field("id", &SearchResultRow::id),
                          field("header", &SearchResultRow::header),
                          field("icon", &SearchResultRow::icon),
                          field("title", &SearchResultRow::title),
                          field("count", &SearchResultRow::count),
                          field("position", &SearchResultRow::position),
                          field("identifier", &SearchResultRow::identifier),
                          field("excerptLight", &SearchResultRow::excerptLight),
                          field("excerptDark", &SearchResultRow::excerptDark),
                          field("spoken", &SearchResultRow::spoken),
                          field("meta", &SearchResultRow::meta),
                          field("time", &SearchResultRow::time),
                      },
                      parent) {}

SearchScreenModel::SearchScreenModel(QObject* parent) : App::Presenter(parent), results_(this) {
    // Gives the filter list its first content without waiting for following() or a search.
    refreshFilters();
}

SearchScreenModel::~SearchScreenModel() {
    *alive_ = false;
    // The flag is cleared first because request_stop() runs stop callbacks before it returns; a
    // coroutine resumed from one must already find this object gone.
    running_.request_stop();
}

void SearchScreenModel::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // Stopping also forgets which search was being counted, so coming back to the same results
    // starts a full new wait.
    if (!shown_ && settle_) settle_->stop();
    emit shownChanged();
    // The groups in hand are the model's unless a search is on its way,
    // whose answer is counted when it comes: coming on show needs no search
    // of its own.
    if (shown_ && settle_ && answered_ && !scheduled_ && !searching_)
        settle_->evaluate(query_, shownFilters_, Model::searchResultCount(groups_));
}

App::Presenter::TopicTable SearchScreenModel::topics() {
    return {
        on({Model::AppModelNavigationTopic::searchQuery, Model::AppModelOwnTopic::searchFilters},
           &SearchScreenModel::schedule),
        onAny<Model::MeetingStore>([this] {
            // Dropped before the search is scheduled, so that refreshFilters() reads the folders,
            // people and templates again. A change of query or filters keeps them.
            sources_.reset();
            schedule();
        }),
    };
}

void SearchScreenModel::following(const std::shared_ptr<AppModel>& model) {
    // Destroying the old counter cancels its wait, so a search of the previous model is not
    // counted after the switch.
    settle_.reset();
    sources_.reset();
    if (!model) {
        searchNow();
        return;
    }
    // The callback is kept inside settle_, so a strong pointer here would keep the model alive for
    // as long as this screen follows it.
    std::weak_ptr<AppModel> weak = model;
    settle_ = std::make_unique<Model::SearchSettle>(
        environmentOf(*model).executor, [weak](std::int64_t count) {
            if (const auto m = weak.lock()) {
                analyticsOf(*m).trackSearch(count,
                                            OrvoAnalytics::AnalyticsEvent::SearchScope::global);
            }
        });
    // Another model's groups are not this one's; an answer on its way is
    // another model's too.
    ++serial_;
    // If a search is still running, search() below only sets again_. The old answer then fails the
    // serial check in answered(), which starts the search of the new model.
    running_.request_stop();
    answered_ = false;
    if (!groups_.empty()) {
        groups_.clear();
        results_.show({});
    }
    search();
    // Without an answer yet, the texts must be read again to turn blank. If search() already ended
    // in show(), the signal has been sent.
    if (!answered_) emit resultsChanged();
}

void SearchScreenModel::schedule() {
    const auto model = held();
    if (!model) {
        searchNow();
        return;
    }
    // Several changes within one turn share one posted search, which reads the query and filters
    // when it runs, not when it was posted.
    if (scheduled_) return;
    scheduled_ = true;
    environmentOf(*model).executor.post([this, alive = std::weak_ptr<bool>(alive_)] {
        const auto live = alive.lock();
        // scheduled_ is false when search() or searchNow() ran before this turn came, and the
        // posted search is then no longer needed.
        if (!live || !*live || !scheduled_) return;
        search();
    });
}

void SearchScreenModel::search() {
    scheduled_ = false;
    const auto model = held();
    if (!model) {
        searchNow();
        return;
    }
    searchFilters_ = Model::searchFiltersOf(*model);
    // The filter row is brought up to date even if the search itself has to wait for the running
    // one.
    refreshFilters();
    std::string query = navigationOf(*model).searchQuery.get();
    if (searching_) {
        again_ = true;
        // Other words or filters make its answer one that is never shown.
        // The same ones, asked again for a change of the library, let it
        // finish: a library that keeps changing would stop every search.
        if (query != runningQuery_ || searchFilters_ != runningFilters_) running_.request_stop();
        return;
    }
    searching_ = true;
    const std::uint64_t serial = ++serial_;
    // A stop source cannot be reset once stopped, so each search needs a fresh one.
    running_ = std::stop_source();
    runningQuery_ = query;
    runningFilters_ = searchFilters_;
    // Made in a statement of its own: as an argument of the call below, it could be evaluated
    // after query had been moved from.
    auto answer =
        storeOf(*model).searchFilteredInBackground(query, searchFilters_, running_.get_token());
    OrvoRuntime::spawn(awaitAnswer(alive_, std::move(answer), serial, std::move(query),
                                   searchFilters_, running_.get_token()),
                       "search-screen");
}

// Everything needed after the wait is passed by value and lives in the coroutine's frame, since
// this object may be destroyed meanwhile. No member may be touched before the alive check. A
// failed search still reaches answered(), or searching_ would stay set and block later searches.
QCoro::Task<void> SearchScreenModel::awaitAnswer(
    std::weak_ptr<bool> alive, QCoro::Task<std::vector<Model::SearchResultGroup>> answer,
    std::uint64_t serial, std::string query, Model::SearchFilters filters, std::stop_token stop) {
    std::vector<Model::SearchResultGroup> groups;
    try {
        groups = co_await std::move(answer);
    } catch (const std::exception&) {
        // As the search on this thread does when the store fails: nothing
        // found. The store logged why.
    }
    const auto live = alive.lock();
    if (!live || !*live) co_return;
    answered(serial, std::move(query), std::move(filters), std::move(groups),
             stop.stop_requested());
}

void SearchScreenModel::answered(std::uint64_t serial, std::string query,
                                 Model::SearchFilters filters,
                                 std::vector<Model::SearchResultGroup> groups, bool stopped) {
    // Cleared before anything below calls search(), which would otherwise only set again_ and
    // start nothing.
    searching_ = false;
    const bool again = std::exchange(again_, false);
    const auto model = held();
    if (!model) return;
    if (serial != serial_) {
        // A search on this thread or of another model came after it.
        if (again) search();
        return;
    }
    // An answer to an earlier query is dropped for the newest; one to the
    // same query is shown even when the library changed meanwhile, and the
    // search runs again for the change. A stopped search may have found
    // nothing for want of time, so its answer is never shown, even when the
    // query came back to its words meanwhile.
    const bool newest = !stopped && query == navigationOf(*model).searchQuery.get() &&
                        filters == Model::searchFiltersOf(*model);
    if (newest) show(std::move(query), std::move(filters), std::move(groups));
    // With "bud" running and "budg" typed, search() stops the first and sets again_; its answer is
    // not shown and "budg" starts here. When the query changed but its posted turn has not come
    // yet, again_ is false and !newest starts the search, which turns that later turn into a
    // no-op.
    if (again || !newest) search();
}

void SearchScreenModel::searchNow() {
    scheduled_ = false;
    // Makes the answer of a search still on the worker outdated. searching_ is left alone, because
    // that answer will still arrive and clear it.
    ++serial_;
    const auto model = held();
    std::string query;
    std::vector<Model::SearchResultGroup> groups;
    if (model) {
        query = navigationOf(*model).searchQuery.get();
        searchFilters_ = Model::searchFiltersOf(*model);
        groups = storeOf(*model).searchFiltered(query, searchFilters_);
    } else {
        searchFilters_ = Model::SearchFilters::none();
    }
    refreshFilters();
    show(std::move(query), searchFilters_, std::move(groups));
}

// The state is replaced before the rows change and the signal goes out, so readers that respond at
// once see the query, filters and groups of one answer. Showing the same query and filters again
// after a library change does not restart a count already waiting.
void SearchScreenModel::show(std::string query, Model::SearchFilters filters,
                             std::vector<Model::SearchResultGroup> groups) {
    query_ = std::move(query);
    shownFilters_ = std::move(filters);
    groups_ = std::move(groups);
    answered_ = true;
    results_.show(SearchResultRow::of(groups_));
    emit resultsChanged();
    if (shown_ && settle_)
        settle_->evaluate(query_, shownFilters_, Model::searchResultCount(groups_));
}

QString SearchScreenModel::emptyText() const {
    // Uses the filters of the answer shown, not searchFilters_, which may already be ahead of it.
    return QString::fromStdString(Model::searchEmptyStateText(query_, shownFilters_));
}

QString SearchScreenModel::summary() const {
    if (!answered_) return {};
    return QString::fromStdString(Model::searchResultSummary(groups_));
}

QString SearchScreenModel::wordsNote() const {
    if (!answered_) return {};
    return QString::fromStdString(Model::searchWordsNote(query_));
}

int SearchScreenModel::resultCount() const {
    return static_cast<int>(Model::searchResultCount(groups_));
}

bool SearchScreenModel::filtersActive() const {
    return searchFilters_.isActive();
}

QString SearchScreenModel::filtersMenuTitle() const {
    return QString::fromStdString(Model::searchFiltersMenuTitle(searchFilters_));
}

void SearchScreenModel::refreshFilters() {
    const auto model = held();
    // What the menus offer reads the whole library, so it is read again only
    // when the library changes, not on every keystroke.
    if (!model) {
        sources_.reset();
    } else if (!sources_) {
        sources_ = Model::SearchFilterSources::of(storeOf(*model));
    }
    const Model::SearchFilterSources empty;
    // Refers to the cached sources or to the local stand-by, so empty must live until the end of
    // the method.
    const Model::SearchFilterSources& sources = sources_ ? *sources_ : empty;
    offered_.clear();
    QList<SearchFilterFace> list;
    for (const SearchFilterKind kind : Model::searchFilterKinds) {
        if (!Model::searchFilterShown(kind, searchFilters_, sources)) continue;
        QList<SearchFilterOptionFace> options;
        for (auto& option : Model::searchFilterOptions(kind, searchFilters_, sources))
            options.push_back(SearchFilterOptionFace(std::move(option)));
        list.push_back(SearchFilterFace(
            QString::fromLatin1(hitKindName(kind)), static_cast<int>(offered_.size()),
            QString::fromStdString(Model::searchFilterKey(kind)),
            QString::fromStdString(Model::searchFilterValueText(kind, searchFilters_, sources)),
            Model::searchFilterActive(kind, searchFilters_), std::move(options)));
        // offered_ grows in step with the list, and each face carries its index here. If the first
        // kind is not shown, the second gets index 0, and choose(0, ...) finds it again through
        // offered_.
        offered_.push_back(kind);
    }
    if (list == filterList_) return;
    filterList_ = std::move(list);
    emit filtersChanged();
}

void SearchScreenModel::choose(int index, int option) {
    const auto model = held();
    if (!model || index < 0 || option < 0 || static_cast<std::size_t>(index) >= offered_.size())
        return;
    const auto sources = Model::SearchFilterSources::of(storeOf(*model));
    // Only the model is changed. searchFilters_ and the menus follow when the next search reads
    // the filters back.
    Model::filterSearch(*model,
                        Model::searchFilterChoosing(offered_[static_cast<std::size_t>(index)],
                                                    static_cast<std::size_t>(option),
                                                    Model::searchFiltersOf(*model), sources));
}

void SearchScreenModel::clearFilters() {
    if (const auto model = held()) Model::filterSearch(*model, Model::SearchFilters::none());
}

// Row numbers count headers too: with groups of two and one hits, rows 0 and 3 are headers and row
// 4 is the second group's hit.
void SearchScreenModel::openHit(int row) {
    const auto model = held();
    const auto& rows = results_.rows();
    if (!model || row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    const SearchResultRow& chosen = rows[static_cast<std::size_t>(row)];
    if (chosen.header) return;
    playbackOf(*model).openSearchHit(chosen.hit);
}

}  // namespace OrvoUI::Screens
