#pragma once
// The speaker edits' values as QML reads them: where an edit applies, what a
// speaker header takes part in and the same-voice hints. Read-only value
// types, each made from the model's record or the editing rules' answer and
// holding it, so C++ callers get it back unchanged.

#include "OrvoUI/App/ScreenModels/SpeakerEditing.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/SpeakerOverrides.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

// Where a speaker edit applies: a stored meeting or the live recording.
// QML gets one from `speakers.meetingScope(id)` or `speakers.liveScope()`.
class SpeakerScope {
    Q_GADGET
    QML_VALUE_TYPE(speakerScope)
    Q_PROPERTY(bool live READ live CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)  // "" when live

  public:
    SpeakerScope() = default;
    explicit SpeakerScope(Model::SpeakerScope scope) : value_(std::move(scope)) {}

    const Model::SpeakerScope& value() const { return value_; }
    bool live() const { return value_.isLive(); }
    QString meetingID() const { return QString::fromStdString(value_.meetingID.value_or("")); }

    bool operator==(const SpeakerScope& other) const { return value_ == other.value_; }

  private:
    Model::SpeakerScope value_;
};

// What a speaker header takes part in, by its key.
class SpeakerAllowance {
    Q_GADGET
    QML_VALUE_TYPE(speakerAllowance)
    Q_PROPERTY(bool drop READ drop CONSTANT)
    Q_PROPERTY(bool drag READ drag CONSTANT)
    Q_PROPERTY(bool merge READ merge CONSTANT)
    Q_PROPERTY(bool rename READ rename CONSTANT)
    Q_PROPERTY(bool menu READ menu CONSTANT)

  public:
    SpeakerAllowance() = default;
    explicit SpeakerAllowance(SpeakerEditing::Allowance allowance) : value_(allowance) {}

    bool drop() const { return value_.drop; }
    bool drag() const { return value_.drag; }
    bool merge() const { return value_.merge; }
    bool rename() const { return value_.rename; }
    bool menu() const { return value_.menu; }

    bool operator==(const SpeakerAllowance& other) const { return value_ == other.value_; }

  private:
    SpeakerEditing::Allowance value_;
};

// A same-voice hint: merge `dropKey` into `keepKey`.
class SpeakerHint {
    Q_GADGET
    QML_VALUE_TYPE(speakerHint)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString keepKey READ keepKey CONSTANT)
    Q_PROPERTY(QString dropKey READ dropKey CONSTANT)
    Q_PROPERTY(double similarity READ similarity CONSTANT)

  public:
    SpeakerHint() = default;
    explicit SpeakerHint(Model::SpeakerHint hint) : value_(std::move(hint)) {}

    const Model::SpeakerHint& value() const { return value_; }
    QString id() const { return QString::fromStdString(value_.id()); }
    QString keepKey() const { return QString::fromStdString(value_.keepKey); }
    QString dropKey() const { return QString::fromStdString(value_.dropKey); }
    double similarity() const { return value_.similarity; }

    bool operator==(const SpeakerHint& other) const { return value_ == other.value_; }

  private:
    Model::SpeakerHint value_;
};

}  // namespace OrvoUI::App
