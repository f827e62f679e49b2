#pragma once
// The speech models' downloads or folder import as QML reads them
// (GateArea's `speechSources`): value types, so the names the setup screen
// and the settings read are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

// One model: `tone` "ok", "problem", "working" or "neutral"; `fraction` is
// the bar's, 0 without one.
struct SpeechSourceItemFace {
    Q_GADGET
    QML_VALUE_TYPE(speechSourceItemFace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(QString tone MEMBER tone CONSTANT)
    Q_PROPERTY(bool hasBar MEMBER hasBar CONSTANT)
    Q_PROPERTY(double fraction MEMBER fraction CONSTANT)

  public:
    QString id;
    QString name;
    QString detail;
    QString tone;
    bool hasBar = false;
    double fraction = 0;

    bool operator==(const SpeechSourceItemFace&) const = default;
};

// The whole: its headline ("" for none), whether a download or an import
// runs, and each model in order.
struct SpeechSourcesFace {
    Q_GADGET
    QML_VALUE_TYPE(speechSourcesFace)
    Q_PROPERTY(QString headline MEMBER headline CONSTANT)
    Q_PROPERTY(bool running MEMBER running CONSTANT)
    Q_PROPERTY(bool importing MEMBER importing CONSTANT)
    Q_PROPERTY(QList<OrvoUI::App::SpeechSourceItemFace> items MEMBER items CONSTANT)

  public:
    QString headline;
    bool running = false;
    bool importing = false;
    QList<SpeechSourceItemFace> items;

    bool operator==(const SpeechSourcesFace&) const = default;
};

}  // namespace OrvoUI::App
