#pragma once
// What the search screen shows, worked out from the application model: the
// store's result groups for the model's query and filters as one flattened
// list (a header row per group, then its hits), the empty-state and summary
// texts, the five filters with their value texts and option lists, and the
// one count of a settled search.
//
// The search runs again, once per executor turn, when the query, the
// filters or the library's data change: on the store's worker, one at a
// time, so typing never waits for it. Only the answer to the query and
// filters the model holds when it comes is shown (one asked for meanwhile
// starts then); the list follows by row changes, never a reset. Until the
// first answer neither the empty state nor a summary shows. While `shown`,
// every answer shown goes to the settle count, so leaving the screen
// cancels a count not yet made. It holds the model weakly and reads empty
// once it is gone. Texts from the library are plain; a hit's excerpt is the
// one rich text, built with each piece escaped. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Screens/Search/SearchFilterFaces.h"
#include "OrvoUI/Screens/Search/SearchFilterMenus.h"
#include "OrvoUI/Screens/Search/SearchSettle.h"

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoUI::Screens {

// One row of the results: a group's header or one of its hits.
struct SearchResultRow {
    std::string id{};  // "group:" and the title, or "hit:", the title and the position
    bool header = false;
    std::string icon{};          // header: the group's icon's raw name
    std::string title{};         // the group's title (hits too)
    std::string count{};         // header: the group's count text
    std::int64_t position = 0;   // hit: its place in the group from 0
    std::string identifier{};    // hit: "search.hit.<lower-cased title>.<position>"
    std::string excerptLight{};  // hit: the excerpt markup in each appearance
    std::string excerptDark{};
    std::string spoken{};  // hit: the excerpt as plain text
    std::string meta{};
    std::string time{};
    Model::SearchHit hit{};

    bool operator==(const SearchResultRow&) const = default;

    static std::vector<SearchResultRow> of(const std::vector<Model::SearchResultGroup>& groups);
};

// Roles: id, header, icon, title, count, position, identifier, excerptLight,
// excerptDark, spoken, meta, time.
class SearchResultListModel : public App::RecordListModel<SearchResultRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the search screen's model")

  public:
    explicit SearchResultListModel(QObject* parent = nullptr);
};

class SearchScreenModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // Whether the screen is on show; only then is a search counted.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(OrvoUI::Screens::SearchResultListModel* results READ results CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY resultsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY resultsChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY resultsChanged)
    // Under the summary: that words of the query shown were not searched.
    Q_PROPERTY(QString wordsNote READ wordsNote NOTIFY resultsChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultsChanged)
    Q_PROPERTY(bool filtersActive READ filtersActive NOTIFY filtersChanged)
    // "Filters" or "Filters · on".
    Q_PROPERTY(QString filtersMenuTitle READ filtersMenuTitle NOTIFY filtersChanged)
    // The filters offered, in order (SearchFilterFaces.h).
    Q_PROPERTY(QList<OrvoUI::Screens::SearchFilterFace> filters READ filters NOTIFY filtersChanged)

  public:
    explicit SearchScreenModel(QObject* parent = nullptr);
    ~SearchScreenModel() override;

    bool shown() const { return shown_; }
    void setShown(bool shown);
    SearchResultListModel* results() { return &results_; }
    bool empty() const { return answered_ && groups_.empty(); }
    QString emptyText() const;
    QString summary() const;
    QString wordsNote() const;
    int resultCount() const;
    bool filtersActive() const;
    QString filtersMenuTitle() const;
    QList<SearchFilterFace> filters() const { return filterList_; }

    // For tests and the bench: searches now, on this thread, instead of on
    // the next turn; an answer still on its way is then dropped.
    void searchNow();
    const std::vector<Model::SearchResultGroup>& groups() const { return groups_; }

    // Option `option` of the filter at `index` of `filters`.
    Q_INVOKABLE void choose(int index, int option);
    Q_INVOKABLE void clearFilters();
    // Opens the hit of that row of `results`; a header does nothing.
    Q_INVOKABLE void openHit(int row);

  signals:
    void shownChanged();
    void resultsChanged();
    void filtersChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void schedule();
    // Starts the search of the model's query and filters on the store's
    // worker, or, while one runs, once its answer is in.
    void search();
    QCoro::Task<void> awaitAnswer(std::weak_ptr<bool> alive,
                                  QCoro::Task<std::vector<Model::SearchResultGroup>> answer,
                                  std::uint64_t serial, std::string query,
                                  Model::SearchFilters filters, std::stop_token stop);
    void answered(std::uint64_t serial, std::string query, Model::SearchFilters filters,
                  std::vector<Model::SearchResultGroup> groups, bool stopped);
    void show(std::string query, Model::SearchFilters filters,
              std::vector<Model::SearchResultGroup> groups);
    void refreshFilters();

    SearchResultListModel results_;
    bool shown_ = false;
    bool scheduled_ = false;
    // A search is on the store's worker; another was asked for meanwhile.
    bool searching_ = false;
    bool again_ = false;
    // Stops the search on the worker once its answer would not be shown,
    // so it no longer holds the library's reader; and what it searches.
    std::stop_source running_;
    std::string runningQuery_;
    Model::SearchFilters runningFilters_;
    // Of the newest search started or made; an answer of an older one is
    // not shown.
    std::uint64_t serial_ = 0;
    // Whether groups_ answers the model followed (nothing to wait for
    // without one).
    bool answered_ = true;
    // The query and filters of the groups shown.
    std::string query_;
    Model::SearchFilters shownFilters_;
    // The model's filters as last read, which the filter row follows at once.
    Model::SearchFilters searchFilters_;
    std::vector<Model::SearchResultGroup> groups_;
    std::vector<Model::SearchFilterKind> offered_;
    // The library's folders, people and template names, until it changes.
    std::optional<Model::SearchFilterSources> sources_;
    QList<SearchFilterFace> filterList_;
    std::unique_ptr<Model::SearchSettle> settle_;
    // Keeps posted turns from reaching a destroyed model object.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace OrvoUI::Screens
