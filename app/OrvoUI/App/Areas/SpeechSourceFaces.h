#pragma once
// The speech models' downloads or folder import and where the downloads
// come from, as QML reads them (GateArea's `speechSources` and
// `speechModelRepository`): value types, so the names the setup screen and
// the settings read are checked by qmllint.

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
    Q_PROPERTY(QString conditionsPage MEMBER conditionsPage CONSTANT)

  public:
    QString id;
    QString name;
    QString detail;
    QString tone;
    bool hasBar = false;
    double fraction = 0;
    // The publisher's page whose conditions the user must accept; "" for none.
    QString conditionsPage{};

    bool operator==(const SpeechSourceItemFace&) const = default;
};

// The whole: its headline ("" for none), whether a download or an import
// runs, whether it is an import from a folder (its copying or converting),
// and each model in order.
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

// The hub's host and the account of its repositories kept and the
// catalogue's; `offered` is false where no download uses them.
struct SpeechModelRepositoryFace {
    Q_GADGET
    QML_VALUE_TYPE(speechModelRepositoryFace)
    Q_PROPERTY(bool offered MEMBER offered CONSTANT)
    Q_PROPERTY(QString host MEMBER host CONSTANT)
    Q_PROPERTY(QString owner MEMBER owner CONSTANT)
    Q_PROPERTY(QString defaultHost MEMBER defaultHost CONSTANT)
    Q_PROPERTY(QString defaultOwner MEMBER defaultOwner CONSTANT)
    Q_PROPERTY(bool isDefault MEMBER isDefault CONSTANT)
    Q_PROPERTY(bool tokenOffered MEMBER tokenOffered CONSTANT)
    Q_PROPERTY(bool tokenStored MEMBER tokenStored CONSTANT)
    Q_PROPERTY(bool environmentToken MEMBER environmentToken CONSTANT)
    Q_PROPERTY(bool usesMirror MEMBER usesMirror CONSTANT)
    Q_PROPERTY(bool mirrorTrusted MEMBER mirrorTrusted CONSTANT)
    Q_PROPERTY(int tokensKept MEMBER tokensKept CONSTANT)
    Q_PROPERTY(bool plainLocalHost MEMBER plainLocalHost CONSTANT)

  public:
    bool offered = false;
    QString host;
    QString owner;
    QString defaultHost;
    QString defaultOwner;
    bool isDefault = false;
    // The hub token: whether Settings can keep one, whether one is kept
    // (never the token), whether HF_TOKEN gives one; whether the host is a
    // mirror and the user lets the token go to it.
    bool tokenOffered = false;
    bool tokenStored = false;
    bool environmentToken = false;
    bool usesMirror = false;
    bool mirrorTrusted = false;
    // Tokens kept so far in this run.
    int tokensKept = 0;
    // The host is plain http, which is accepted only on this computer.
    bool plainLocalHost = false;

    bool operator==(const SpeechModelRepositoryFace&) const = default;
};

}  // namespace OrvoUI::App
