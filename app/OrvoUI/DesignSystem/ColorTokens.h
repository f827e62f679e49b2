#pragma once
// The colour tokens as QML reads them (the Tok singleton, Tok.qml, is one of
// these): every token resolved for an Environment by the selection rule, the
// speaker palettes, the gallery list and the fixed colours. One change signal
// for every colour, emitted once per change of the environment, so every
// binding moves to the new appearance together.

#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Tok.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace OrvoUI::DesignSystem {

class ColorTokens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Without one, the tokens resolve as light with no accessibility setting.
    Q_PROPERTY(OrvoUI::DesignSystem::Environment* environment READ environment WRITE setEnvironment
                   NOTIFY environmentChanged)
    Q_PROPERTY(QColor win READ win NOTIFY changed)
    Q_PROPERTY(QColor bg2 READ bg2 NOTIFY changed)
    Q_PROPERTY(QColor side READ side NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor elev READ elev NOTIFY changed)
    Q_PROPERTY(QColor pop READ pop NOTIFY changed)
    Q_PROPERTY(QColor glass READ glass NOTIFY changed)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor borderStrong READ borderStrong NOTIFY changed)
    Q_PROPERTY(QColor controlEdge READ controlEdge NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor hover READ hover NOTIFY changed)
    Q_PROPERTY(QColor sel READ sel NOTIFY changed)
    Q_PROPERTY(QColor t1 READ t1 NOTIFY changed)
    Q_PROPERTY(QColor t2 READ t2 NOTIFY changed)
    Q_PROPERTY(QColor t3 READ t3 NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor accentButton READ accentButton NOTIFY changed)
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY changed)
    Q_PROPERTY(QColor accentText READ accentText NOTIFY changed)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed)
    Q_PROPERTY(QColor live READ live NOTIFY changed)
    Q_PROPERTY(QColor liveText READ liveText NOTIFY changed)
    Q_PROPERTY(QColor liveSoft READ liveSoft NOTIFY changed)
    Q_PROPERTY(QColor liveFill READ liveFill NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor dangerFill READ dangerFill NOTIFY changed)
    Q_PROPERTY(QColor dangerSoft READ dangerSoft NOTIFY changed)
    Q_PROPERTY(QColor local READ local NOTIFY changed)
    Q_PROPERTY(QColor localSoft READ localSoft NOTIFY changed)
    Q_PROPERTY(QColor localText READ localText NOTIFY changed)
    Q_PROPERTY(QColor warn READ warn NOTIFY changed)
    Q_PROPERTY(QColor warnSoft READ warnSoft NOTIFY changed)
    Q_PROPERTY(QColor warnText READ warnText NOTIFY changed)
    Q_PROPERTY(QColor info READ info NOTIFY changed)
    Q_PROPERTY(QColor infoSoft READ infoSoft NOTIFY changed)
    Q_PROPERTY(QColor translation READ translation NOTIFY changed)
    Q_PROPERTY(QColor translationSoft READ translationSoft NOTIFY changed)
    Q_PROPERTY(QColor translationText READ translationText NOTIFY changed)
    Q_PROPERTY(QColor me READ me NOTIFY changed)
    Q_PROPERTY(QColor onMe READ onMe NOTIFY changed)
    Q_PROPERTY(QList<QColor> speakers READ speakers NOTIFY changed)
    Q_PROPERTY(QList<QColor> speakerFills READ speakerFills NOTIFY changed)
    // {label, color} per gallery swatch, in the gallery's order.
    Q_PROPERTY(QVariantList all READ all NOTIFY changed)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor trafficRed READ trafficRed CONSTANT)
    Q_PROPERTY(QColor trafficYellow READ trafficYellow CONSTANT)
    Q_PROPERTY(QColor trafficGreen READ trafficGreen CONSTANT)

  public:
    explicit ColorTokens(QObject* parent = nullptr);

    Environment* environment() const { return environment_; }
    void setEnvironment(Environment* environment);

    QColor win() const { return resolved(Token::win); }
    QColor bg2() const { return resolved(Token::bg2); }
    QColor side() const { return resolved(Token::side); }
    QColor surface() const { return resolved(Token::surface); }
    QColor elev() const { return resolved(Token::elev); }
    QColor pop() const { return resolved(Token::pop); }
    // The glass is a material that lies on a blur of what is behind it. No
    // compositor blurs behind a Qt 6.4 window, and translucent glass without
    // the blur lets the text behind show through, so it is always drawn with
    // its solid values (those of reduced transparency).
    QColor glass() const { return resolvedSolid(Token::glass); }
    QColor scrim() const { return resolved(Token::scrim); }
    QColor border() const { return resolved(Token::border); }
    QColor borderStrong() const { return resolved(Token::borderStrong); }
    QColor controlEdge() const { return resolved(Token::controlEdge); }
    QColor fill() const { return resolved(Token::fill); }
    QColor hover() const { return resolved(Token::hover); }
    QColor sel() const { return resolved(Token::sel); }
    QColor t1() const { return resolved(Token::t1); }
    QColor t2() const { return resolved(Token::t2); }
    QColor t3() const { return resolved(Token::t3); }
    QColor accent() const { return resolved(Token::accent); }
    QColor accentButton() const { return resolved(Token::accentButton); }
    QColor accentSoft() const { return resolved(Token::accentSoft); }
    QColor accentText() const { return resolved(Token::accentText); }
    QColor focusRing() const { return resolved(Token::focusRing); }
    QColor live() const { return resolved(Token::live); }
    QColor liveText() const { return resolved(Token::liveText); }
    QColor liveSoft() const { return resolved(Token::liveSoft); }
    QColor liveFill() const { return resolved(Token::liveFill); }
    QColor danger() const { return resolved(Token::danger); }
    QColor dangerFill() const { return resolved(Token::dangerFill); }
    QColor dangerSoft() const { return resolved(Token::dangerSoft); }
    QColor local() const { return resolved(Token::local); }
    QColor localSoft() const { return resolved(Token::localSoft); }
    QColor localText() const { return resolved(Token::localText); }
    QColor warn() const { return resolved(Token::warn); }
    QColor warnSoft() const { return resolved(Token::warnSoft); }
    QColor warnText() const { return resolved(Token::warnText); }
    QColor info() const { return resolved(Token::info); }
    QColor infoSoft() const { return resolved(Token::infoSoft); }
    QColor translation() const { return resolved(Token::translation); }
    QColor translationSoft() const { return resolved(Token::translationSoft); }
    QColor translationText() const { return resolved(Token::translationText); }
    QColor me() const { return resolved(Token::me); }
    QColor onMe() const { return resolved(Token::onMe); }
    QList<QColor> speakers() const;
    QList<QColor> speakerFills() const;
    QVariantList all() const;
    static QColor onAccent() { return FixedColor::onAccent(); }
    static QColor trafficRed() { return FixedColor::trafficRed(); }
    static QColor trafficYellow() { return FixedColor::trafficYellow(); }
    static QColor trafficGreen() { return FixedColor::trafficGreen(); }

    // The palette entry of a colour slot.
    Q_INVOKABLE static int speakerIndex(int slot);
    // The token named `token` at `opacity` (its solid pair kept opaque),
    // resolved for the given settings. The settings are arguments so that a
    // binding calling this follows them; an unknown name warns and gives
    // transparent.
    Q_INVOKABLE QColor faded(const QString& token, qreal opacity, const QString& colorScheme,
                             bool increasedContrast, bool reduceTransparency) const;

  signals:
    void changed();
    void environmentChanged();

  private:
    EnvironmentValues values() const;
    QColor resolved(Token token) const;
    QColor resolvedSolid(Token token) const;

    QPointer<Environment> environment_;
};

}  // namespace OrvoUI::DesignSystem
