#pragma once
// What the settings rows' own controls draw, as QML reads it: the pop-up
// menus, the updater's status line, the token meter and a status row's
// tone and names. Read-only value types, each made from the rules' face
// (`SettingsBindings`, `SettingsDetails`) and holding it, so the names QML
// reads are checked by qmllint and C++ callers get the face back
// unchanged; the faces of the model rows and of the lists the rows show
// are in SettingsModelFaces.h and SettingsListFaces.h. A default-made
// value is the face of a control with nothing to show.

#include "OrvoUI/Surfaces/Settings/SettingsBindings.h"
#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"
#include "OrvoUI/Surfaces/Settings/SettingsInk.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrvoUI::Surfaces {

// One pop-up menu: its items' texts, the one that is on (-1 for none) and
// the face's text.
class SettingsMenuFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsMenuFace)
    Q_PROPERTY(QStringList items READ items CONSTANT)
    Q_PROPERTY(int checked READ checked CONSTANT)
    Q_PROPERTY(QString face READ face CONSTANT)

  public:
    SettingsMenuFace() = default;
    explicit SettingsMenuFace(SettingsBindings::Menu menu) : value_(std::move(menu)) {}

    const SettingsBindings::Menu& value() const { return value_; }
    QStringList items() const;
    int checked() const { return value_.checked ? static_cast<int>(*value_.checked) : -1; }
    QString face() const { return QString::fromStdString(value_.face); }

    bool operator==(const SettingsMenuFace& other) const { return value_ == other.value_; }

  private:
    SettingsBindings::Menu value_;
};

// The updater's status line: `ink` a colour token, `icon` a raw icon name;
// the bar while an update downloads, determinate when it has a progress.
class SettingsUpdateFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsUpdateFace)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString ink READ ink CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool showsBar READ showsBar CONSTANT)
    Q_PROPERTY(bool hasProgress READ hasProgress CONSTANT)
    Q_PROPERTY(double progress READ progress CONSTANT)
    Q_PROPERTY(bool checkEnabled READ checkEnabled CONSTANT)

  public:
    SettingsUpdateFace() = default;
    explicit SettingsUpdateFace(SettingsDetails::UpdateFace face) : value_(std::move(face)) {}

    const SettingsDetails::UpdateFace& value() const { return value_; }
    QString text() const { return QString::fromStdString(value_.text); }
    QString ink() const { return inkName(value_.ink); }
    QString icon() const;
    bool showsBar() const { return value_.showsBar; }
    bool hasProgress() const { return value_.barProgress.has_value(); }
    double progress() const { return value_.barProgress.value_or(0); }
    bool checkEnabled() const { return value_.checkEnabled; }

  private:
    SettingsDetails::UpdateFace value_;
};

// What is left of the week's tokens; `known` false, and the rest empty,
// while the account has no usage.
class SettingsTokenMeterFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsTokenMeterFace)
    Q_PROPERTY(bool known READ known CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString accessibleValue READ accessibleValue CONSTANT)
    Q_PROPERTY(bool danger READ danger CONSTANT)
    Q_PROPERTY(double fillWidth READ fillWidth CONSTANT)
    Q_PROPERTY(bool warnFill READ warnFill CONSTANT)

  public:
    SettingsTokenMeterFace() = default;
    explicit SettingsTokenMeterFace(SettingsDetails::TokenMeter meter) : value_(std::move(meter)) {}

    const std::optional<SettingsDetails::TokenMeter>& value() const { return value_; }
    bool known() const { return value_.has_value(); }
    QString text() const { return value_ ? QString::fromStdString(value_->text) : QString(); }
    QString accessibleValue() const {
        return value_ ? QString::fromStdString(value_->accessibleValue) : QString();
    }
    bool danger() const { return value_ && value_->danger; }
    double fillWidth() const { return value_ ? value_->fillWidth : 0; }
    bool warnFill() const { return value_ && value_->warnFill; }

  private:
    std::optional<SettingsDetails::TokenMeter> value_;
};

// A status row's icon (raw name) and ink by its tone.
class SettingsToneFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsToneFace)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString ink READ ink CONSTANT)

  public:
    SettingsToneFace() = default;
    explicit SettingsToneFace(SettingsDetails::ToneFace face) : value_(face) {}

    QString icon() const;
    QString ink() const { return inkName(value_.ink); }

  private:
    SettingsDetails::ToneFace value_;
};

// A status row's label and button names: the row's id with ".status" and
// ".button"; empty for a row without an id.
class SettingsStatusIDs {
    Q_GADGET
    QML_VALUE_TYPE(settingsStatusIDs)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString button READ button CONSTANT)

  public:
    SettingsStatusIDs() = default;
    explicit SettingsStatusIDs(QString rowID) : rowID_(std::move(rowID)) {}

    QString status() const { return rowID_.isEmpty() ? QString() : rowID_ + ".status"; }
    QString button() const { return rowID_.isEmpty() ? QString() : rowID_ + ".button"; }

  private:
    QString rowID_;
};

}  // namespace OrvoUI::Surfaces
