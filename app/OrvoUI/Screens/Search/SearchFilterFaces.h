#pragma once
// The search screen's filters as QML reads them (SearchScreenModel's
// `filters`): read-only value types, so the names QML reads are checked by
// qmllint.

#include "OrvoUI/Screens/Search/SearchFilterMenus.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

namespace OrvoUI::Screens {

// One entry of a filter's menu: its title and whether it is on, or a
// divider.
class SearchFilterOptionFace {
    Q_GADGET
    QML_VALUE_TYPE(searchFilterOptionFace)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool checked READ checked CONSTANT)
    Q_PROPERTY(bool divider READ divider CONSTANT)

  public:
    SearchFilterOptionFace() = default;
    explicit SearchFilterOptionFace(Model::SearchFilterOption option) : value_(std::move(option)) {}

    const Model::SearchFilterOption& value() const { return value_; }
    QString title() const { return QString::fromStdString(value_.title); }
    bool checked() const { return value_.checked; }
    bool divider() const { return value_.divider; }

    bool operator==(const SearchFilterOptionFace& other) const { return value_ == other.value_; }

  private:
    Model::SearchFilterOption value_;
};

// One filter offered: `kind` the identifier's suffix ("folder", "date",
// "person", "template", "actionItems"), `index` its place among the filters
// offered (for choose), the key and value texts, whether it is on, and its
// menu's entries.
class SearchFilterFace {
    Q_GADGET
    QML_VALUE_TYPE(searchFilterFace)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(int index READ index CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString value READ value CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)
    Q_PROPERTY(QList<OrvoUI::Screens::SearchFilterOptionFace> options READ options CONSTANT)

  public:
    SearchFilterFace() = default;
    SearchFilterFace(QString kind, int index, QString key, QString value, bool active,
                     QList<SearchFilterOptionFace> options)
        : kind_(std::move(kind)),
          index_(index),
          key_(std::move(key)),
          value_(std::move(value)),
          active_(active),
          options_(std::move(options)) {}

    QString kind() const { return kind_; }
    int index() const { return index_; }
    QString key() const { return key_; }
    QString value() const { return value_; }
    bool active() const { return active_; }
    QList<SearchFilterOptionFace> options() const { return options_; }

    bool operator==(const SearchFilterFace&) const = default;

  private:
    QString kind_;
    int index_ = 0;
    QString key_;
    QString value_;
    bool active_ = false;
    QList<SearchFilterOptionFace> options_;
};

}  // namespace OrvoUI::Screens
