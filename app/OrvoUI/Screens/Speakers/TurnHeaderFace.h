#pragma once
// One speaker turn's header as the live and the stored transcripts' header
// views read it (LiveTranscriptColumnModel's and DetailTranscriptTabModel's
// `turnHeader`): a value type, so the names the views read are checked by
// qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::Screens {

// Whose turn it is, its first line, the speaker's name, whether the name
// opens the rename popover, and where the voice was heard ("" when
// unknown). `unnamed` (drawn as a speaker not named yet) and `pending` (the
// voice is still being told apart) hold only for a live turn. A
// default-made value is the header of no turn: every text "".
struct TurnHeaderFace {
    Q_GADGET
    QML_VALUE_TYPE(turnHeaderFace)
    Q_PROPERTY(QString speakerID MEMBER speakerID CONSTANT)
    Q_PROPERTY(QString firstLineID MEMBER firstLineID CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(bool renameable MEMBER renameable CONSTANT)
    Q_PROPERTY(bool unnamed MEMBER unnamed CONSTANT)
    Q_PROPERTY(bool pending MEMBER pending CONSTANT)
    Q_PROPERTY(QString presence MEMBER presence CONSTANT)

  public:
    QString speakerID;
    QString firstLineID;
    QString name;
    bool renameable = false;
    bool unnamed = false;
    bool pending = false;
    QString presence;

    bool operator==(const TurnHeaderFace&) const = default;
};

}  // namespace OrvoUI::Screens
