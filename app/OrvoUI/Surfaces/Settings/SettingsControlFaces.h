#pragma once
// What the settings rows' richer controls draw, as QML reads it: read-only
// value types, each made from the rules' face (`SettingsBindings`,
// `SettingsDetails`) and holding it, so the names QML reads are checked by
// qmllint and C++ callers get the face back unchanged. A default-made
// value is the face of a control with nothing to show.

#include "OrvoUI/Surfaces/Settings/SettingsBindings.h"
#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrvoUI::Surfaces {

// A colour token's name, as `Tok[name]` reads it.
QString inkName(SettingsDetails::Ink ink);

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

// A model files control: the progress while running, else the status;
// `button` is "none", "cancel", "download" or "remove".
class SettingsFilesFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsFilesFace)
    Q_PROPERTY(bool running READ running CONSTANT)
    Q_PROPERTY(QString progressLine READ progressLine CONSTANT)
    Q_PROPERTY(bool hasFraction READ hasFraction CONSTANT)
    Q_PROPERTY(double fraction READ fraction CONSTANT)
    Q_PROPERTY(QString byteLine READ byteLine CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString button READ button CONSTANT)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled CONSTANT)
    Q_PROPERTY(QString buttonID READ buttonID CONSTANT)
    Q_PROPERTY(QString failure READ failure CONSTANT)

  public:
    SettingsFilesFace() = default;
    explicit SettingsFilesFace(SettingsDetails::FilesFace face) : value_(std::move(face)) {}

    const SettingsDetails::FilesFace& value() const { return value_; }
    bool running() const { return value_.running; }
    QString progressLine() const { return QString::fromStdString(value_.progressLine); }
    bool hasFraction() const { return value_.fraction.has_value(); }
    double fraction() const { return value_.fraction.value_or(0); }
    QString byteLine() const { return QString::fromStdString(value_.byteLine.value_or("")); }
    QString status() const { return QString::fromStdString(value_.status); }
    QString button() const;
    bool buttonEnabled() const { return value_.buttonEnabled; }
    QString buttonID() const { return QString::fromStdString(value_.buttonID); }
    QString failure() const { return QString::fromStdString(value_.failure.value_or("")); }

  private:
    SettingsDetails::FilesFace value_;
};

// The local translation engine: its badge (`tone` a ReadinessBadge tone),
// its button (`action` "none", "load", "unload", "download" or "cancel";
// `buttonID` the download's name, which Cancel keeps, else "") and, while
// downloading, the line over the bar and the bar's fraction.
class SettingsEngineFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsEngineFace)
    Q_PROPERTY(QString badge READ badge CONSTANT)
    Q_PROPERTY(QString tone READ tone CONSTANT)
    Q_PROPERTY(QString action READ action CONSTANT)
    Q_PROPERTY(QString actionTitle READ actionTitle CONSTANT)
    Q_PROPERTY(QString buttonID READ buttonID CONSTANT)
    Q_PROPERTY(bool primary READ primary CONSTANT)
    Q_PROPERTY(bool showsProgress READ showsProgress CONSTANT)
    Q_PROPERTY(QString progressLine READ progressLine CONSTANT)
    Q_PROPERTY(bool hasFraction READ hasFraction CONSTANT)
    Q_PROPERTY(double fraction READ fraction CONSTANT)

  public:
    SettingsEngineFace() = default;
    explicit SettingsEngineFace(SettingsDetails::EngineFace face) : value_(std::move(face)) {}

    const SettingsDetails::EngineFace& value() const { return value_; }
    QString badge() const { return QString::fromStdString(value_.badge); }
    QString tone() const;
    QString action() const;
    QString actionTitle() const { return QString::fromStdString(value_.actionTitle); }
    QString buttonID() const;
    bool primary() const { return value_.primary; }
    bool showsProgress() const { return value_.showsProgress; }
    QString progressLine() const { return QString::fromStdString(value_.progressLine); }
    bool hasFraction() const { return value_.fraction.has_value(); }
    double fraction() const { return value_.fraction.value_or(0); }

  private:
    SettingsDetails::EngineFace value_;
};

// The stored translations: `text` "None" or "3 · 1.2 MB", their count, and
// whether Clear… may ask.
class SettingsStoredTranslationsFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsStoredTranslationsFace)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(bool clearEnabled READ clearEnabled CONSTANT)

  public:
    SettingsStoredTranslationsFace() = default;
    SettingsStoredTranslationsFace(std::string text, std::int64_t count)
        : text_(std::move(text)), count_(count) {}

    QString text() const { return QString::fromStdString(text_); }
    int count() const { return static_cast<int>(count_); }
    bool clearEnabled() const { return count_ > 0; }

  private:
    std::string text_;
    std::int64_t count_ = 0;
};

// The models' memory slider: the budget's label and its stop of 0 …
// lastPosition.
class SettingsBudgetFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsBudgetFace)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(int position READ position CONSTANT)
    Q_PROPERTY(int lastPosition READ lastPosition CONSTANT)

  public:
    SettingsBudgetFace() = default;
    SettingsBudgetFace(std::string label, int position, int lastPosition)
        : label_(std::move(label)), position_(position), lastPosition_(lastPosition) {}

    QString label() const { return QString::fromStdString(label_); }
    int position() const { return position_; }
    int lastPosition() const { return lastPosition_; }

  private:
    std::string label_;
    int position_ = 0;
    int lastPosition_ = 6;
};

// The models' plan in one line; `warning` while it waits for the recording.
class SettingsPlanFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsPlanFace)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool warning READ warning CONSTANT)

  public:
    SettingsPlanFace() = default;
    explicit SettingsPlanFace(SettingsDetails::PlanLine line) : value_(std::move(line)) {}

    const SettingsDetails::PlanLine& value() const { return value_; }
    QString text() const { return QString::fromStdString(value_.text); }
    bool warning() const { return value_.warning; }

  private:
    SettingsDetails::PlanLine value_;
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

// One day's bar of the sample usage chart: its height, its ink (a colour
// token) and its tooltip ("Oct 7").
class SettingsUsageBar {
    Q_GADGET
    QML_VALUE_TYPE(settingsUsageBar)
    Q_PROPERTY(double height READ height CONSTANT)
    Q_PROPERTY(QString ink READ ink CONSTANT)
    Q_PROPERTY(QString tooltip READ tooltip CONSTANT)

  public:
    SettingsUsageBar() = default;
    explicit SettingsUsageBar(int day) : day_(day) {}

    double height() const { return SettingsDetails::usageBarHeight(day_); }
    QString ink() const { return inkName(SettingsDetails::usageBarInk(day_)); }
    QString tooltip() const { return QString::fromStdString(SettingsDetails::usageTooltip(day_)); }

    bool operator==(const SettingsUsageBar& other) const { return day_ == other.day_; }

  private:
    int day_ = 0;
};

// One kept slice of the disk space the app uses ("audio", "transcripts",
// "models", …), with its size in words.
class SettingsStorageSlice {
    Q_GADGET
    QML_VALUE_TYPE(settingsStorageSlice)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(QString size READ size CONSTANT)

  public:
    SettingsStorageSlice() = default;
    explicit SettingsStorageSlice(SettingsDetails::StorageSlice slice) : value_(std::move(slice)) {}

    const SettingsDetails::StorageSlice& value() const { return value_; }
    QString id() const { return QString::fromStdString(value_.id); }
    QString title() const { return QString::fromStdString(value_.title); }
    QString detail() const { return QString::fromStdString(value_.detail); }
    QString size() const { return QString::fromStdString(value_.size); }

    bool operator==(const SettingsStorageSlice& other) const { return value_ == other.value_; }

  private:
    SettingsDetails::StorageSlice value_;
};

// A spoken language's box: its raw value and name, whether recognition
// allows it, and the note of the last one allowed ("" for the others).
class SettingsLanguageBox {
    Q_GADGET
    QML_VALUE_TYPE(settingsLanguageBox)
    Q_PROPERTY(QString raw READ raw CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool checked READ checked CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)

  public:
    SettingsLanguageBox() = default;
    SettingsLanguageBox(QString raw, QString name, bool checked, QString note)
        : raw_(std::move(raw)), name_(std::move(name)), checked_(checked), note_(std::move(note)) {}

    QString raw() const { return raw_; }
    QString name() const { return name_; }
    bool checked() const { return checked_; }
    QString note() const { return note_; }

    bool operator==(const SettingsLanguageBox&) const = default;

  private:
    QString raw_;
    QString name_;
    bool checked_ = false;
    QString note_;
};

// One translation target of the picker.
class SettingsDestinationChoice {
    Q_GADGET
    QML_VALUE_TYPE(settingsDestinationChoice)
    Q_PROPERTY(QString raw READ raw CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool selected READ selected CONSTANT)

  public:
    SettingsDestinationChoice() = default;
    SettingsDestinationChoice(QString raw, QString label, bool selected)
        : raw_(std::move(raw)), label_(std::move(label)), selected_(selected) {}

    QString raw() const { return raw_; }
    QString label() const { return label_; }
    bool selected() const { return selected_; }

    bool operator==(const SettingsDestinationChoice&) const = default;

  private:
    QString raw_;
    QString label_;
    bool selected_ = false;
};

// The translation target: the current one's label and the choices in
// display order; none without a model.
class SettingsDestinationFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsDestinationFace)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QList<OrvoUI::Surfaces::SettingsDestinationChoice> choices READ choices CONSTANT)

  public:
    SettingsDestinationFace() = default;
    SettingsDestinationFace(QString label, QList<SettingsDestinationChoice> choices)
        : label_(std::move(label)), choices_(std::move(choices)) {}

    QString label() const { return label_; }
    QList<SettingsDestinationChoice> choices() const { return choices_; }

  private:
    QString label_;
    QList<SettingsDestinationChoice> choices_;
};

// A kept note's row: its id, question and answer and its meeting's title.
class SettingsNoteRow {
    Q_GADGET
    QML_VALUE_TYPE(settingsNoteRow)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString answer READ answer CONSTANT)
    Q_PROPERTY(QString meeting READ meeting CONSTANT)

  public:
    SettingsNoteRow() = default;
    SettingsNoteRow(QString id, QString question, QString answer, QString meeting)
        : id_(std::move(id)),
          question_(std::move(question)),
          answer_(std::move(answer)),
          meeting_(std::move(meeting)) {}

    QString id() const { return id_; }
    QString question() const { return question_; }
    QString answer() const { return answer_; }
    QString meeting() const { return meeting_; }

    bool operator==(const SettingsNoteRow&) const = default;

  private:
    QString id_;
    QString question_;
    QString answer_;
    QString meeting_;
};

// The notes list: the rows shown and, past them, "1 more" (else "").
class SettingsNotesFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsNotesFace)
    Q_PROPERTY(QList<OrvoUI::Surfaces::SettingsNoteRow> rows READ rows CONSTANT)
    Q_PROPERTY(QString more READ more CONSTANT)

  public:
    SettingsNotesFace() = default;
    SettingsNotesFace(QList<SettingsNoteRow> rows, QString more)
        : rows_(std::move(rows)), more_(std::move(more)) {}

    QList<SettingsNoteRow> rows() const { return rows_; }
    QString more() const { return more_; }

  private:
    QList<SettingsNoteRow> rows_;
    QString more_;
};

}  // namespace OrvoUI::Surfaces
