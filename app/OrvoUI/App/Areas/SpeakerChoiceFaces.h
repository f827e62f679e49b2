#pragma once
// The speakers and people that the speaker menus and the rename popover
// offer, as QML reads them (SpeakersArea's `choices`, `person`,
// `savedPeople` and the rest): value types, so the names the views read are
// checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

// A speaker of a transcript as menus offer it: its key, its name in the
// scope and how many lines it speaks. `present` is false for a default-made
// value, which `speakerNamed` gives when no speaker bears the name.
struct SpeakerChoiceFace {
    Q_GADGET
    QML_VALUE_TYPE(speakerChoiceFace)
    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(int lineCount MEMBER lineCount CONSTANT)

  public:
    bool present = false;
    QString id;
    QString name;
    int lineCount = 0;

    bool operator==(const SpeakerChoiceFace&) const = default;
};

// A person of the store: a speaker key's own, or a saved one. `slot` is the
// colour slot, 0 for the user.
struct SpeakerPersonFace {
    Q_GADGET
    QML_VALUE_TYPE(speakerPersonFace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString initials MEMBER initials CONSTANT)
    Q_PROPERTY(QString role MEMBER role CONSTANT)
    Q_PROPERTY(int slot MEMBER slot CONSTANT)

  public:
    QString id;
    QString name;
    QString initials;
    QString role;
    int slot = 1;

    bool operator==(const SpeakerPersonFace&) const = default;
};

// The saved people the rename popover offers, and whether they are sample
// mode's one suggestion.
struct SavedPeopleFace {
    Q_GADGET
    QML_VALUE_TYPE(savedPeopleFace)
    Q_PROPERTY(bool sample MEMBER sample CONSTANT)
    Q_PROPERTY(QList<OrvoUI::App::SpeakerPersonFace> people MEMBER people CONSTANT)

  public:
    bool sample = false;
    QList<SpeakerPersonFace> people;

    bool operator==(const SavedPeopleFace&) const = default;
};

}  // namespace OrvoUI::App
