#pragma once
// Where a transcript is scrolled to, as QML reads it: the scroll and reveal
// requests and the viewport's range. Read-only value types, each made from
// the model's record and holding it, so C++ callers get the record back
// unchanged.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/Model/ClosedRange.h"
#include "OrvoUI/Model/ScrollRequest.h"
#include "OrvoUI/Model/TranscriptReveal.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>

namespace OrvoUI::App {

class ScrollRequest {
    Q_GADGET
    QML_VALUE_TYPE(scrollRequest)
    Q_PROPERTY(OrvoUI::App::AppEnums::ScrollEdge edge READ edge CONSTANT)
    // 0 while no request was made; each request has a new one.
    Q_PROPERTY(qint64 token READ token CONSTANT)

  public:
    ScrollRequest() = default;
    explicit ScrollRequest(const Model::ScrollRequest& request) : value_(request) {}

    const Model::ScrollRequest& value() const { return value_; }
    AppEnums::ScrollEdge edge() const { return convertEnum<AppEnums::ScrollEdge>(value_.edge); }
    qint64 token() const { return value_.token; }

    bool operator==(const ScrollRequest& other) const { return value_ == other.value_; }

  private:
    Model::ScrollRequest value_;
};

class TranscriptReveal {
    Q_GADGET
    QML_VALUE_TYPE(transcriptReveal)
    Q_PROPERTY(QString lineID READ lineID CONSTANT)
    Q_PROPERTY(qint64 token READ token CONSTANT)  // 0 while no request was made

  public:
    TranscriptReveal() = default;
    explicit TranscriptReveal(Model::TranscriptReveal reveal) : value_(std::move(reveal)) {}

    const Model::TranscriptReveal& value() const { return value_; }
    QString lineID() const { return QString::fromStdString(value_.lineID); }
    qint64 token() const { return value_.token; }

    bool operator==(const TranscriptReveal& other) const {
        return value_.lineID == other.value_.lineID && value_.token == other.value_.token;
    }

  private:
    Model::TranscriptReveal value_;
};

// A closed range of fractions; `shown` is false for none.
class FractionRange {
    Q_GADGET
    QML_VALUE_TYPE(fractionRange)
    Q_PROPERTY(bool shown READ shown CONSTANT)
    Q_PROPERTY(double lower READ lower CONSTANT)
    Q_PROPERTY(double upper READ upper CONSTANT)

  public:
    FractionRange() = default;
    explicit FractionRange(std::optional<Model::ClosedRange> range) : value_(range) {}

    const std::optional<Model::ClosedRange>& value() const { return value_; }
    bool shown() const { return value_.has_value(); }
    double lower() const { return value_ ? value_->lower : 0; }
    double upper() const { return value_ ? value_->upper : 0; }

    bool operator==(const FractionRange& other) const { return value_ == other.value_; }

  private:
    std::optional<Model::ClosedRange> value_;
};

}  // namespace OrvoUI::App
