#pragma once
// One chip of the translation language picker as it reads it
// (TranslationLanguagePicker's `languages` hold these): a value type, so the
// names the chips read are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

// A target language: `code` its raw value, `label` its English name,
// `nativeName` its own name, or the English one with `nativeOwn` false
// where no font draws it; `on` whether "Translate to" offers it (the chip's
// selected state), `last` whether it is the last one offered, `help` the
// tooltip, `value` "On" or "Off".
struct TranslationLanguageChipFace {
    Q_GADGET
    QML_VALUE_TYPE(translationLanguageChipFace)
    Q_PROPERTY(QString code MEMBER code CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString nativeName MEMBER nativeName CONSTANT)
    Q_PROPERTY(bool nativeOwn MEMBER nativeOwn CONSTANT)
    Q_PROPERTY(bool on MEMBER on CONSTANT)
    Q_PROPERTY(bool last MEMBER last CONSTANT)
    Q_PROPERTY(QString help MEMBER help CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)

  public:
    QString code;
    QString label;
    QString nativeName;
    bool nativeOwn = false;
    bool on = false;
    bool last = false;
    QString help;
    QString value;

    bool operator==(const TranslationLanguageChipFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
