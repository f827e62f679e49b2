#pragma once
// The selected tab's row groups as QML lists: `SettingsRowsModel` has one
// row per group (its title and its rows as a `SettingsGroupRows`), and each
// `SettingsGroupRows` one row per settings row, its control spread over
// roles. A new table is applied by position: an equal row is left alone, a
// changed one is one `dataChanged` (a row whose control changed kind is
// removed and inserted in its place), and a longer or shorter list inserts
// or removes rows at its end only, so the delegates that stay (a form being
// typed into, an open menu) keep their state. `clear` empties it for a
// table of another tab. Never a reset. Main thread.

#include "OrvoUI/Surfaces/Settings/SettingsRow.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace OrvoUI::Surfaces {

// Roles: label, sub, subDanger, icon (raw name or ""), kind (the control's
// name), key, text, mono, danger, tone, buttonTitle, options, selected,
// sliderValue, identifier, signInForm, hasAction, disabled.
class SettingsGroupRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings view's model")

  public:
    explicit SettingsGroupRows(QObject* parent = nullptr);

    void apply(const std::vector<SettingsRow>& rows);
    const std::vector<SettingsRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  private:
    std::vector<SettingsRow> rows_;
};

// Roles: title (empty for none), hasTitle, rows, keyList.
class SettingsRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings view's model")

  public:
    explicit SettingsRowsModel(QObject* parent = nullptr);

    void apply(const std::vector<SettingsRowGroup>& groups);
    void clear() { apply({}); }
    std::vector<SettingsRowGroup> groups() const;
    SettingsGroupRows* group(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  private:
    struct Entry {
        std::optional<std::string> title;
        SettingsGroupRows* rows = nullptr;  // child of this model
        bool keyList = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace OrvoUI::Surfaces
