#pragma once
// One transcript paragraph as a QML value, for the paragraph view's
// delegate: the model's value held whole and shared, so a row hands it on
// without copying its lines and C++ gets it back unchanged. QML reads only
// the few facts it lays out by; the paragraph presenter does the rest.

#include "OrvoUI/Model/TranscriptParagraphView.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>

namespace OrvoUI::DesignSystem {

class TranscriptParagraphValue {
    Q_GADGET
    QML_VALUE_TYPE(transcriptParagraph)
    Q_PROPERTY(bool valid READ valid CONSTANT)
    Q_PROPERTY(QString firstLineID READ firstLineID CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount CONSTANT)
    // The speaker key of its lines, by which hosts name the speaker.
    Q_PROPERTY(QString speakerID READ speakerID CONSTANT)

  public:
    TranscriptParagraphValue() = default;
    explicit TranscriptParagraphValue(Model::TranscriptParagraphView view)
        : view_(std::make_shared<const Model::TranscriptParagraphView>(std::move(view))) {}

    // None for the empty value QML starts a property with.
    const Model::TranscriptParagraphView* view() const { return view_.get(); }
    bool valid() const { return view_ != nullptr; }
    QString firstLineID() const;
    int lineCount() const;
    QString speakerID() const;

    // Equal when they draw the same.
    bool operator==(const TranscriptParagraphValue& other) const;

  private:
    std::shared_ptr<const Model::TranscriptParagraphView> view_;
};

}  // namespace OrvoUI::DesignSystem
