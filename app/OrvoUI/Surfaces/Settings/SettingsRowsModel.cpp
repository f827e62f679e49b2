/*
 * Turns settings tables into two nested list models and updates them in place, so a view sees
 * small changes instead of a full reload. A new table enters through SettingsRowsModel::apply,
 * which hands each group's rows to that group's SettingsGroupRows, and both compare by position
 * with what they already hold. Reads go the other way: data() answers from the stored group or
 * row, and controlRole unpacks the roles that belong to the row's control. Every change in length
 * has to sit between its begin and end calls, with the range worked out from the old length.
 */
#include "OrvoUI/Surfaces/Settings/SettingsRowsModel.h"
#include "OrvoUI/Model/QtText.h"

#include "OrvoUI/Model/RawValues.h"

#include <QStringList>

#include <algorithm>

namespace OrvoUI::Surfaces {

namespace {

// Starts above Qt::UserRole to stay clear of Qt's built-in roles. A new role needs a name in
// roleNames as well as a case in data() or controlRole, or QML cannot reach it.
enum RowRole {
    labelRole = Qt::UserRole + 1,
    subRole,
    subDangerRole,
    iconRole,
    kindRole,
    keyRole,
    textRole,
    monoRole,
    dangerRole,
    toneRole,
    buttonTitleRole,
    optionsRole,
    selectedRole,
    sliderValueRole,
    identifierRole,
    signInFormRole,
    hasActionRole,
    disabledRole,
};

// These numbers overlap RowRole (titleRole equals labelRole), which works because each enum serves
// its own model. A role from one must not be passed to the other.
enum GroupRole { titleRole = Qt::UserRole + 1, hasTitleRole, rowsRole, keyListRole };

// The control's payload as the roles show it.
QVariant controlRole(const SettingsControl& control, int role) {
    using namespace SettingsControls;
    // A role the control does not have yields an empty string, false, zero or an empty list, so a
    // delegate's binding still gets a value of the expected type.
    switch (role) {
        case keyRole:
            if (const auto* t = std::get_if<Toggle>(&control)) return qtText(t->key);
            if (const auto* s = std::get_if<Segment>(&control)) return qtText(s->key);
            return QString();
        case textRole:
            // A variant holds one alternative at a time, so at most one of these tests succeeds
            // and their order does not matter.
            if (const auto* p = std::get_if<Popup>(&control)) return qtText(p->current);
            if (const auto* b = std::get_if<Button>(&control)) return qtText(b->title);
            if (const auto* v = std::get_if<Value>(&control)) return qtText(v->text);
            if (const auto* s = std::get_if<Status>(&control)) return qtText(s->text);
            if (const auto* c = std::get_if<Command>(&control)) return qtText(c->text);
            if (const auto* s = std::get_if<Slider>(&control)) return qtText(s->caption);
            if (const auto* p = std::get_if<Preview>(&control)) return qtText(p->text);
            return QString();
        case monoRole: {
            const auto* v = std::get_if<Value>(&control);
            return v && v->mono;
        }
        case dangerRole: {
            const auto* b = std::get_if<Button>(&control);
            return b && b->danger;
        }
        case toneRole: {
            const auto* s = std::get_if<Status>(&control);
            return s ? s->tone : 0;
        }
        case buttonTitleRole: {
            const auto* s = std::get_if<Status>(&control);
            // A status without a button gives the same empty string as a control that is no status
            // at all.
            return s && s->button ? qtText(*s->button) : QString();
        }
        case optionsRole: {
            QStringList options;
            if (const auto* s = std::get_if<Segment>(&control))
                for (const auto& option : s->options) options << qtText(option);
            return options;
        }
        case selectedRole: {
            const auto* s = std::get_if<Segment>(&control);
            // Zero also means "first option", so this role says something only when the kind is a
            // segment.
            return s ? s->selected : 0;
        }
        case sliderValueRole: {
            const auto* s = std::get_if<Slider>(&control);
            return s ? s->value : 0.0;
        }
        default:
            return {};
    }
}

}  // namespace

SettingsGroupRows::SettingsGroupRows(QObject* parent) : QAbstractListModel(parent) {}

// Rows are matched by position, not by id. Going from A, B, C to A, X keeps A untouched, updates
// the second row to X and removes the third. A row inserted at the front therefore rewrites the
// rows after it wherever they differ.
void SettingsGroupRows::apply(const std::vector<SettingsRow>& rows) {
    const std::size_t kept = std::min(rows.size(), rows_.size());
    for (std::size_t i = 0; i < kept; ++i) {
        // Relies on SettingsRow's equality: a field left out of that comparison would change
        // without the view being told.
        if (rows_[i] == rows[i]) continue;
        if (kindOf(rows_[i].control) != kindOf(rows[i].control)) {
            // Another kind of control is another delegate: that row alone
            // is replaced.
            const int at = static_cast<int>(i);
            // The removal is finished before the insertion begins, because a view expects rowCount
            // to match after each pair of signals. The length ends up as it was, so `kept` still
            // holds.
            beginRemoveRows({}, at, at);
            rows_.erase(rows_.begin() + at);
            endRemoveRows();
            beginInsertRows({}, at, at);
            rows_.insert(rows_.begin() + at, rows[i]);
            endInsertRows();
            continue;
        }
        // Stored before the signal, since views read data() again in answer to it. No roles are
        // named, which tells them that any may have changed.
        rows_[i] = rows[i];
        const auto at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
    if (rows.size() > rows_.size()) {
        // The last index is inclusive: with 3 rows held and 5 given, rows 3 to 4 are announced.
        beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows.size()) - 1);
        rows_.insert(rows_.end(), rows.begin() + static_cast<std::ptrdiff_t>(rows_.size()),
                     rows.end());
        endInsertRows();
    } else if (rows.size() < rows_.size()) {
        beginRemoveRows({}, static_cast<int>(rows.size()), static_cast<int>(rows_.size()) - 1);
        rows_.resize(rows.size());
        endRemoveRows();
    }
}

int SettingsGroupRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SettingsGroupRows::data(const QModelIndex& index, int role) const {
    // Also rejects an index of another model or past the end, which keeps the subscript below in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case labelRole:
            return qtText(row.label);
        case subRole:
            return row.sub ? qtText(*row.sub) : QString();
        case subDangerRole:
            return row.subDanger;
        case iconRole:
            return row.icon ? qtText(std::string(Model::rawValue(*row.icon))) : QString();
        case kindRole:
            return qtText(std::string(controlKindName(kindOf(row.control))));
        case identifierRole:
            return row.id ? qtText(*row.id) : QString();
        case signInFormRole:
            return row.signInForm;
        case hasActionRole:
            return row.action.has_value();
        case disabledRole:
            return row.disabled;
        default:
            // Qt's own roles, such as the display role, land here too and come back as an invalid
            // variant.
            return controlRole(row.control, role);
    }
}

QHash<int, QByteArray> SettingsGroupRows::roleNames() const {
    return {{labelRole, "label"},
            {subRole, "sub"},
            {subDangerRole, "subDanger"},
            {iconRole, "icon"},
            {kindRole, "kind"},
            {keyRole, "key"},
            {textRole, "text"},
            {monoRole, "mono"},
            {dangerRole, "danger"},
            {toneRole, "tone"},
            {buttonTitleRole, "buttonTitle"},
            {optionsRole, "options"},
            {selectedRole, "selected"},
            {sliderValueRole, "sliderValue"},
            {identifierRole, "identifier"},
            {signInFormRole, "signInForm"},
            {hasActionRole, "hasAction"},
            {disabledRole, "disabled"}};
}

SettingsRowsModel::SettingsRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void SettingsRowsModel::apply(const std::vector<SettingsRowGroup>& groups) {
    const std::size_t kept = std::min(groups.size(), entries_.size());
    for (std::size_t i = 0; i < kept; ++i) {
        // Runs for every kept group, even when its title is unchanged. The inner model sends its
        // own signals and its pointer stays the same, so rowsRole is not among the roles announced
        // below.
        entries_[i].rows->apply(groups[i].rows);
        if (entries_[i].title == groups[i].title && entries_[i].keyList == groups[i].keyList)
            continue;
        entries_[i].title = groups[i].title;
        entries_[i].keyList = groups[i].keyList;
        const auto at = index(static_cast<int>(i));
        emit dataChanged(at, at, {titleRole, hasTitleRole, keyListRole});
    }
    if (groups.size() > entries_.size()) {
        beginInsertRows({}, static_cast<int>(entries_.size()), static_cast<int>(groups.size()) - 1);
        for (std::size_t i = entries_.size(); i < groups.size(); ++i) {
            // Filled before it joins entries_, so a view meets the group with its rows already in
            // place. This model is its parent and owns it.
            auto* rows = new SettingsGroupRows(this);
            rows->apply(groups[i].rows);
            entries_.push_back({groups[i].title, rows, groups[i].keyList});
        }
        endInsertRows();
    } else if (groups.size() < entries_.size()) {
        beginRemoveRows({}, static_cast<int>(groups.size()), static_cast<int>(entries_.size()) - 1);
        // Deletion waits for the event loop, because delegates may still be using the inner model
        // while the removal is being announced.
        for (std::size_t i = groups.size(); i < entries_.size(); ++i)
            entries_[i].rows->deleteLater();
        entries_.resize(groups.size());
        endRemoveRows();
    }
}

std::vector<SettingsRowGroup> SettingsRowsModel::groups() const {
    std::vector<SettingsRowGroup> out;
    for (const auto& entry : entries_)
        out.push_back({entry.title, entry.rows->rows(), entry.keyList});
    return out;
}

// Gives null for an index out of range. The pointer should not be kept: a later apply with fewer
// groups deletes the object behind it.
SettingsGroupRows* SettingsRowsModel::group(int index) const {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
    return entries_[static_cast<std::size_t>(index)].rows;
}

int SettingsRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant SettingsRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& entry = entries_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case titleRole:
            return entry.title ? qtText(*entry.title) : QString();
        case hasTitleRole:
            return entry.title.has_value();
        case rowsRole:
            // Passed as a QObject pointer, so QML receives the live inner model and can use it as
            // a nested view's model.
            return QVariant::fromValue(static_cast<QObject*>(entry.rows));
        case keyListRole:
            return entry.keyList;
        default:
            return {};
    }
}

QHash<int, QByteArray> SettingsRowsModel::roleNames() const {
    return {{titleRole, "title"},
            {hasTitleRole, "hasTitle"},
            {rowsRole, "rows"},
            {keyListRole, "keyList"}};
}

}  // namespace OrvoUI::Surfaces
