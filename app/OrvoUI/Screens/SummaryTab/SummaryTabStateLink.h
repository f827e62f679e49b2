#pragma once
// What a piece of the Summary tab holds of the tab's state: the state
// itself, weakly, and its connections to it: the piece follows a new
// bridge, and refreshes on each change signal it names. Reads as a pointer
// to the state (null once it is gone).

#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace OrvoUI::Screens {

class SummaryTabStateLink {
  public:
    // Drops the connections to the state before and connects to `tab`:
    // `follow` to its bridge, `refresh` to each of `changes`, both run in
    // `context`. False, with nothing changed, when `tab` is held already.
    template <class... Changes>
    bool attach(DetailSummaryTabState* tab, QObject* context, std::function<void()> follow,
                std::function<void()> refresh, Changes... changes) {
        if (tab == tab_) return false;
        for (const auto& connection : connections_) QObject::disconnect(connection);
        connections_.clear();
        tab_ = tab;
        if (tab_) {
            connections_.push_back(QObject::connect(tab_, &DetailSummaryTabState::bridgeChanged,
                                                    context, std::move(follow)));
            (connections_.push_back(QObject::connect(tab_, changes, context, refresh)), ...);
        }
        return true;
    }

    DetailSummaryTabState* get() const { return tab_; }
    operator DetailSummaryTabState*() const { return tab_; }
    DetailSummaryTabState* operator->() const { return tab_; }

  private:
    QPointer<DetailSummaryTabState> tab_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace OrvoUI::Screens
