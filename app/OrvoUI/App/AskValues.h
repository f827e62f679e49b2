#pragma once
// What the Ask conversation and the live screen's catch-up show, as QML reads
// it: time chips into the transcript and catch-up chips.
// Read-only value types, each made from the model's record and holding it,
// so C++ callers get the record back unchanged. Texts become QString here
// and nowhere earlier.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Services/AskScope.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

// A time chip into one transcript line; `label` is "" without one.
class Citation {
    Q_GADGET
    QML_VALUE_TYPE(citation)
    Q_PROPERTY(QString lineID READ lineID CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

  public:
    Citation() = default;
    explicit Citation(Model::Citation citation) : value_(std::move(citation)) {}

    const Model::Citation& value() const { return value_; }
    QString lineID() const { return QString::fromStdString(value_.lineID); }
    QString time() const { return QString::fromStdString(value_.time); }
    QString meetingID() const { return QString::fromStdString(value_.meetingID); }
    QString label() const { return QString::fromStdString(value_.label.value_or(std::string{})); }

    bool operator==(const Citation& other) const { return value_ == other.value_; }

  private:
    Model::Citation value_{{}, {}, {}};
};

// A catch-up chip of the live screen: the prompt it asks, and its text,
// which is also the question.
class CatchUpChip {
    Q_GADGET
    QML_VALUE_TYPE(catchUpChip)
    Q_PROPERTY(OrvoUI::App::AppEnums::CatchUpPrompt prompt READ prompt CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

  public:
    CatchUpChip() = default;
    explicit CatchUpChip(Model::PromptLabel chip) : value_(chip) {}

    const Model::PromptLabel& value() const { return value_; }
    AppEnums::CatchUpPrompt prompt() const {
        return convertEnum<AppEnums::CatchUpPrompt>(value_.prompt);
    }
    QString label() const {
        return QString::fromUtf8(value_.label.data(), static_cast<qsizetype>(value_.label.size()));
    }

    bool operator==(const CatchUpChip& other) const {
        return value_.prompt == other.value_.prompt && value_.label == other.value_.label;
    }

  private:
    Model::PromptLabel value_{Model::CatchUpPrompt::miss, {}};
};

}  // namespace OrvoUI::App
