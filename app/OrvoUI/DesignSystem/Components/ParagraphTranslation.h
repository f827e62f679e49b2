#pragma once
// A paragraph's translation state as the translation block reads it: the
// model's value held whole, so C++ gets it back unchanged, with what the
// block draws worked out by the model's rules. The screen reader's elements
// come as a list of `translationElement`s.

#include "OrvoUI/Model/TranslationBlock.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

// One invisible element for a screen reader: its identifier, label and
// status word ("Pending", "Done", "Refined", "Failed").
class TranslationElement {
    Q_GADGET
    QML_VALUE_TYPE(translationElement)
    Q_PROPERTY(QString identifier READ identifier CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString statusWord READ statusWord CONSTANT)

  public:
    TranslationElement() = default;
    explicit TranslationElement(Model::TranslationBlock::AccessibleElement element)
        : value_(std::move(element)) {}

    const Model::TranslationBlock::AccessibleElement& value() const { return value_; }
    QString identifier() const { return QString::fromStdString(value_.identifier); }
    QString label() const { return QString::fromStdString(value_.label); }
    QString statusWord() const;

    bool operator==(const TranslationElement& other) const { return value_ == other.value_; }

  private:
    Model::TranslationBlock::AccessibleElement value_;
};

class ParagraphTranslation {
    Q_GADGET
    QML_VALUE_TYPE(paragraphTranslation)
    Q_PROPERTY(bool hasContent READ hasContent CONSTANT)
    // The refined text, else the done lines' texts; what a copy takes.
    Q_PROPERTY(QString shownText READ shownText CONSTANT)
    Q_PROPERTY(bool allShown READ allShown CONSTANT)
    Q_PROPERTY(bool pending READ pending CONSTANT)
    Q_PROPERTY(bool failed READ failed CONSTANT)
    Q_PROPERTY(bool refined READ refined CONSTANT)
    Q_PROPERTY(QString statusWord READ statusWord CONSTANT)
    Q_PROPERTY(QString target READ target CONSTANT)
    // The target's code in capitals, for the language tag.
    Q_PROPERTY(QString tag READ tag CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount CONSTANT)

  public:
    ParagraphTranslation() = default;
    explicit ParagraphTranslation(Model::ParagraphTranslationState state)
        : value_(std::move(state)) {}

    const Model::ParagraphTranslationState& value() const { return value_; }
    bool hasContent() const { return value_.hasContent(); }
    QString shownText() const;
    bool allShown() const { return Model::TranslationBlock::allShown(value_); }
    bool pending() const { return Model::TranslationBlock::pending(value_); }
    bool failed() const { return Model::TranslationBlock::failed(value_); }
    bool refined() const;
    QString statusWord() const;
    QString target() const { return QString::fromStdString(value_.target); }
    QString tag() const { return target().toUpper(); }
    int lineCount() const { return static_cast<int>(value_.lines.size()); }

    // The paragraph's element, then one per line with a status or one for
    // the refined text.
    Q_INVOKABLE QList<OrvoUI::DesignSystem::TranslationElement> elements(
        const QString& firstLineID) const;

    bool operator==(const ParagraphTranslation& other) const { return value_ == other.value_; }

  private:
    Model::ParagraphTranslationState value_;
};

}  // namespace OrvoUI::DesignSystem
