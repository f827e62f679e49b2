#pragma once
// What the Ask conversation and the live screen's catch-up show, as QML reads
// it: time chips into the transcript, catch-up chips and kept notes.
// Read-only value types, each made from the model's record and holding it,
// so C++ callers get the record back unchanged. Texts become QString here
// and nowhere earlier.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/Model/AskScope.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/KnowledgeNote.h"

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

// A question and answer kept as a note of a meeting; `updatedAt` in seconds
// since 1970.
class KnowledgeNote {
    Q_GADGET
    QML_VALUE_TYPE(knowledgeNote)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString answer READ answer CONSTANT)
    Q_PROPERTY(double updatedAt READ updatedAt CONSTANT)

  public:
    KnowledgeNote() = default;
    explicit KnowledgeNote(Model::KnowledgeNote note) : value_(std::move(note)) {}

    const Model::KnowledgeNote& value() const { return value_; }
    QString id() const { return QString::fromStdString(value_.id); }
    QString meetingID() const { return QString::fromStdString(value_.meetingID); }
    QString question() const { return QString::fromStdString(value_.question); }
    QString answer() const { return QString::fromStdString(value_.answer); }
    double updatedAt() const { return value_.updatedAt; }

    bool operator==(const KnowledgeNote& other) const { return value_ == other.value_; }

  private:
    Model::KnowledgeNote value_;
};

}  // namespace OrvoUI::App
