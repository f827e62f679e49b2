#pragma once
// The type styles for QML: the Type singleton names the seventeen styles
// (Type.Body, Type.Caption, ...) and gives their fonts and line heights at
// a UI scale; the Styled attached properties apply one to a text item at the
// Environment's UI scale and re-apply it when the scale changes:
//
//     Text { Styled.typeStyle: Type.Body }      // font and CSS line height
//     Label { Styled.textStyle: Type.Caption }  // font only
//
// A type style with extra spacing sets the text's line height and its top
// and bottom padding (half the extra spacing, moved from below the text to
// above it, as CSS places it).
//
// A point of the design is a pixel here: sizes are converted at the
// screen's logical resolution, so fractional sizes stay fractional.

#include "OrvoUI/DesignSystem/TypeStyle.h"

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QObject>
#include <QPointer>

namespace OrvoUI::DesignSystem {

class Environment;

class TypeStyles : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Type)
    QML_SINGLETON

  public:
    // The cases of TypeStyle, in its order; QML enumerations start upper
    // case.
    enum Style {
        LargeTitle,
        Title,
        Title3,
        Headline,
        Transcript,
        TranscriptTranslation,
        TranscriptCaption,
        Body,
        BodyEmphasis,
        BodyStrong,
        Control,
        Secondary,
        Label,
        Meta,
        Caption,
        Footnote,
        Mono,
    };
    Q_ENUM(Style)

    // Inter, or JetBrains Mono for `mono`, at size x scale in the style's
    // weight.
    Q_INVOKABLE static QFont font(OrvoUI::DesignSystem::TypeStyles::Style style, qreal scale = 1);
    // One line's height under the style's CSS line height at the scale, or
    // 0 where the multiple adds nothing to the natural line.
    Q_INVOKABLE static qreal lineHeight(OrvoUI::DesignSystem::TypeStyles::Style style,
                                        qreal scale = 1);
    Q_INVOKABLE static qreal size(OrvoUI::DesignSystem::TypeStyles::Style style);
    Q_INVOKABLE static qreal lineSpacing(OrvoUI::DesignSystem::TypeStyles::Style style);
    // Monospaced or interface text of any size, outside the styles;
    // `weight` is a CSS weight (400 regular ... 700 bold).
    Q_INVOKABLE static QFont mono(qreal size, int weight = 400);
    Q_INVOKABLE static QFont ui(qreal size, int weight = 400);

    static QFont font(TypeStyle style, double scale);
    static TypeStyle style(Style style);
};

class StyledText;

// Holds the attached properties; never created.
class Styled : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Styled only has attached properties")
    QML_ATTACHED(OrvoUI::DesignSystem::StyledText)

  public:
    static StyledText* qmlAttachedProperties(QObject* object);
};

class StyledText : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // -1: none. Setting one clears the other.
    Q_PROPERTY(int typeStyle READ typeStyle WRITE setTypeStyle NOTIFY styleChanged)
    Q_PROPERTY(int textStyle READ textStyle WRITE setTextStyle NOTIFY styleChanged)

  public:
    explicit StyledText(QObject* target);

    int typeStyle() const { return lineHeight_ ? style_ : -1; }
    int textStyle() const { return lineHeight_ ? -1 : style_; }
    void setTypeStyle(int style);
    void setTextStyle(int style);

  signals:
    void styleChanged();

  private:
    void set(int style, bool lineHeight);
    void follow();
    void apply();

    QObject* target_;
    QPointer<Environment> environment_;
    int style_ = -1;
    bool lineHeight_ = false;
    // Whether the target's line height and padding are this object's.
    bool lineHeightSet_ = false;
};

}  // namespace OrvoUI::DesignSystem
