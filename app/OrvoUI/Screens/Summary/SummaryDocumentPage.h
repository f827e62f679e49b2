#pragma once
// The document canvas's page for QML: the paper, padding and text fitted to
// the viewport (one pure function, SummaryPageFit), and the tops of the
// editor's paragraphs from its document's layout, in the coordinates of an
// item the canvas names (its desk). Main thread.

#include "OrvoUI/Model/SummaryPageFit.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QVariant>

#include <vector>

namespace OrvoUI::Screens {

class SummaryTextView;

class SummaryPageGeometry {
    Q_GADGET
    QML_VALUE_TYPE(summaryPageGeometry)
    Q_PROPERTY(bool valid MEMBER valid CONSTANT)
    Q_PROPERTY(qreal paperX READ paperX CONSTANT)
    Q_PROPERTY(qreal paperY READ paperY CONSTANT)
    Q_PROPERTY(qreal paperWidth READ paperWidth CONSTANT)
    Q_PROPERTY(qreal paperHeight READ paperHeight CONSTANT)
    Q_PROPERTY(qreal padding READ padding CONSTANT)
    Q_PROPERTY(qreal textX READ textX CONSTANT)
    Q_PROPERTY(qreal textY READ textY CONSTANT)
    Q_PROPERTY(qreal textWidth READ textWidth CONSTANT)
    Q_PROPERTY(qreal textHeight READ textHeight CONSTANT)
    Q_PROPERTY(qreal pageHeight READ pageHeight CONSTANT)

  public:
    bool valid = false;
    Model::SummaryPageFit fit{};

    qreal paperX() const { return fit.paperX; }
    qreal paperY() const { return Model::SummaryPageFit::top; }
    qreal paperWidth() const { return fit.paperWidth; }
    qreal paperHeight() const { return fit.paperHeight; }
    qreal padding() const { return fit.padding; }
    qreal textX() const { return fit.textX(); }
    qreal textY() const { return fit.textY(); }
    qreal textWidth() const { return fit.textWidth; }
    qreal textHeight() const { return fit.textHeight; }
    qreal pageHeight() const { return fit.pageHeight; }

    bool operator==(const SummaryPageGeometry&) const = default;
};

class SummaryDocumentPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    explicit SummaryDocumentPage(QObject* parent = nullptr) : QObject(parent) {}

    // Invalid unless both sides of the viewport are positive; a negative
    // rowBottom stands for no rows.
    Q_INVOKABLE OrvoUI::Screens::SummaryPageGeometry fit(qreal viewportWidth, qreal viewportHeight,
                                                         qreal usedHeight,
                                                         qreal rowBottom = -1) const;
    // The text's new width, or its current one while the two are within
    // the tolerance.
    Q_INVOKABLE qreal textWidth(qreal current, qreal fitted) const;

    // The top of each paragraph (block) of the view's text, mapped from its
    // text edit into `target`.
    static std::vector<double> paragraphTops(const SummaryTextView& view, const QQuickItem& target);
};

}  // namespace OrvoUI::Screens
