#pragma once
// Which meetings a search or a workspace choice covers, as QML reads it.
// Read-only value types, each made from the model's record and holding it,
// so C++ callers get the record back unchanged.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/SearchFilters.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>

namespace OrvoUI::App {

// Which meetings a choice of workspace covers: all of them (no scope), the
// unfiled ones, or one workspace's.
class FolderChoice {
    Q_GADGET
    QML_VALUE_TYPE(folderChoice)
    Q_PROPERTY(bool all READ all CONSTANT)
    Q_PROPERTY(bool unfiled READ unfiled CONSTANT)
    Q_PROPERTY(QString folderID READ folderID CONSTANT)  // "" unless one workspace

  public:
    FolderChoice() = default;
    explicit FolderChoice(std::optional<Model::FolderScope> scope) : value_(std::move(scope)) {}

    const std::optional<Model::FolderScope>& value() const { return value_; }
    bool all() const { return !value_.has_value(); }
    bool unfiled() const { return value_ && value_->isUnfiled(); }
    QString folderID() const {
        return value_ && value_->folderID ? QString::fromStdString(*value_->folderID) : QString();
    }

    bool operator==(const FolderChoice& other) const { return value_ == other.value_; }

  private:
    std::optional<Model::FolderScope> value_;
};

// Texts absent from a filter are "".
class SearchFilters {
    Q_GADGET
    QML_VALUE_TYPE(searchFilters)
    Q_PROPERTY(OrvoUI::App::AppEnums::SearchDateRange dateRange READ dateRange CONSTANT)
    Q_PROPERTY(QString personID READ personID CONSTANT)
    Q_PROPERTY(QString templateName READ templateName CONSTANT)
    Q_PROPERTY(bool hasActionItems READ hasActionItems CONSTANT)
    Q_PROPERTY(OrvoUI::App::FolderChoice folder READ folder CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)

  public:
    SearchFilters() = default;
    explicit SearchFilters(Model::SearchFilters filters) : value_(std::move(filters)) {}

    const Model::SearchFilters& value() const { return value_; }
    AppEnums::SearchDateRange dateRange() const {
        return convertEnum<AppEnums::SearchDateRange>(value_.dateRange);
    }
    QString personID() const { return QString::fromStdString(value_.personID.value_or("")); }
    QString templateName() const { return QString::fromStdString(value_.template_.value_or("")); }
    bool hasActionItems() const { return value_.hasActionItems; }
    FolderChoice folder() const { return FolderChoice(value_.folder); }
    bool active() const { return value_.isActive(); }

    bool operator==(const SearchFilters& other) const { return value_ == other.value_; }

  private:
    Model::SearchFilters value_;
};

}  // namespace OrvoUI::App
