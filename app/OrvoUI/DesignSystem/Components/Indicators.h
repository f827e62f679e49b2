#pragma once
// The indicators' figures and speaker colours as QML reads them:
// Indicators.truncatedPercent(level), Indicators.fillFraction(fraction),
// Indicators.speakerSlot(id). Stateless.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

class Indicators : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    Q_INVOKABLE static qint64 truncatedPercent(double fraction);
    Q_INVOKABLE static qint64 roundedPercent(double fraction);
    Q_INVOKABLE static double fillFraction(double fraction);
    // The colour slot speakerColor draws the id in; Tok.speakerColor(id)
    // gives the colour.
    Q_INVOKABLE static int speakerSlot(const QString& speakerID);
};

}  // namespace OrvoUI::DesignSystem
