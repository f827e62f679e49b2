#pragma once
// The entries of the lists the settings rows show, as QML reads them: the
// usage chart's bars, the storage slices, the spoken languages' boxes, the
// translation targets and the kept notes. Read-only value types in the
// manner of SettingsControlFaces.h.

#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"
#include "OrvoUI/Surfaces/Settings/SettingsInk.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

namespace OrvoUI::Surfaces {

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
