#pragma once
// What the settings rows of the speech and translation models draw, as
// QML reads it: the model files controls, the local translation engine,
// the stored translations, the memory slider and the plan line. Read-only
// value types in the manner of SettingsControlFaces.h; a default-made value
// is the face of a control with nothing to show.

#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

namespace OrvoUI::Surfaces {

// A model files control: the progress while running, else the status;
// `button` is "none", "cancel", "download" or "remove".
class SettingsFilesFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsFilesFace)
    Q_PROPERTY(bool running READ running CONSTANT)
    Q_PROPERTY(QString progressLine READ progressLine CONSTANT)
    Q_PROPERTY(bool hasFraction READ hasFraction CONSTANT)
    Q_PROPERTY(double fraction READ fraction CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(bool tellsDownload READ tellsDownload CONSTANT)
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
    QString status() const { return QString::fromStdString(value_.status); }
    bool tellsDownload() const { return value_.tellsDownload; }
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

}  // namespace OrvoUI::Surfaces
