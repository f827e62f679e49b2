#pragma once
// The styled button's look and the record button's metrics as they read
// them (ControlRules' `buttonLook` and `recordMetrics`): value types, so
// the names the buttons read are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

// The state drawn (a ButtonVisualState raw value); fill, text and border
// brightened by `brightness`, transparent where there is none.
struct ButtonLookFace {
    Q_GADGET
    QML_VALUE_TYPE(buttonLookFace)
    Q_PROPERTY(QString state MEMBER state CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(double opacity MEMBER opacity CONSTANT)
    Q_PROPERTY(bool focusRing MEMBER focusRing CONSTANT)
    Q_PROPERTY(double brightness MEMBER brightness CONSTANT)

  public:
    QString state;
    QColor fill;
    QColor text;
    QColor border;
    double opacity = 1;
    bool focusRing = false;
    double brightness = 0;

    bool operator==(const ButtonLookFace&) const = default;
};

// The record button's style times the UI scale (height, paddingX, fontSize,
// radius), and its unscaled spacing, dot, halo and shadow opacities and
// spinner size.
struct RecordMetricsFace {
    Q_GADGET
    QML_VALUE_TYPE(recordMetricsFace)
    Q_PROPERTY(double height MEMBER height CONSTANT)
    Q_PROPERTY(double paddingX MEMBER paddingX CONSTANT)
    Q_PROPERTY(double fontSize MEMBER fontSize CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(double spacing MEMBER spacing CONSTANT)
    Q_PROPERTY(double dot MEMBER dot CONSTANT)
    Q_PROPERTY(double halo MEMBER halo CONSTANT)
    Q_PROPERTY(double spinner MEMBER spinner CONSTANT)
    Q_PROPERTY(double shadow MEMBER shadow CONSTANT)

  public:
    double height = 0;
    double paddingX = 0;
    double fontSize = 0;
    double radius = 0;
    double spacing = 0;
    double dot = 0;
    double halo = 0;
    double spinner = 0;
    double shadow = 0;

    bool operator==(const RecordMetricsFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
