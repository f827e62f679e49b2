/*
 * Wraps the plain records of the first-run pages in gadgets that QML can read by property name.
 * Data goes one way: C++ builds a face from a finished record, the face keeps it by value, and
 * each getter hands one field to the page, turning strings into QString on the way. The faces
 * decide nothing themselves and have no setters or signals, so a changed record reaches QML only
 * as a new face. Three enum fields are turned into strings in the source file; the other getters
 * pass their field on inline.
 */
#pragma once
// What the first-run pages draw, as QML reads it: read-only value types,
// each made from the plain record of OnboardingController.h or
// OnboardingPages.h and holding it, so qmllint checks the names the pages
// read. A default-made value is the record's default.

#include "OrvoUI/Model/OnboardingController.h"
#include "OrvoUI/Screens/Onboarding/OnboardingPages.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::Screens {

// The footer: Back, the skip button (`skip` "none", "speech" or "plain")
// with its label and name, Continue and the arrow.
class OnboardingFooterFace {
    // A gadget has properties but no signals and no QObject identity, so it can be copied freely.
    // That is why the properties are CONSTANT: none could announce a change.
    Q_GADGET
    QML_VALUE_TYPE(onboardingFooter)
    Q_PROPERTY(bool back READ back CONSTANT)
    Q_PROPERTY(QString skip READ skip CONSTANT)
    Q_PROPERTY(QString skipLabel READ skipLabel CONSTANT)
    Q_PROPERTY(QString skipID READ skipID CONSTANT)
    Q_PROPERTY(bool continueShown READ continueShown CONSTANT)
    Q_PROPERTY(bool arrowShown READ arrowShown CONSTANT)
    Q_PROPERTY(bool arrowEnabled READ arrowEnabled CONSTANT)
    Q_PROPERTY(double arrowOpacity READ arrowOpacity CONSTANT)

  public:
    // Value types need a default constructor, so that Qt can make one before a record is assigned.
    OnboardingFooterFace() = default;
    // Explicit, so that a record does not turn into a face unnoticed. It is taken by value and
    // moved, which spares a second copy of its strings when the caller passes a temporary.
    explicit OnboardingFooterFace(Model::OnboardingFooter value) : value_(std::move(value)) {}

    // Gives C++ the record back by reference; the reference is valid only as long as this face is.
    const Model::OnboardingFooter& value() const { return value_; }
    bool back() const { return value_.back; }
    QString skip() const;
    // Passed on whatever `skip` says, so the label alone does not tell whether a button is shown.
    QString skipLabel() const { return QString::fromStdString(value_.skipLabel); }
    QString skipID() const { return QString::fromStdString(value_.skipID); }
    bool continueShown() const { return value_.continueShown; }
    bool arrowShown() const { return value_.arrowShown; }
    bool arrowEnabled() const { return value_.arrowEnabled; }
    // Shown, enabled and opacity are three separate fields of the record and are not combined
    // here: a disabled arrow keeps whatever opacity the record gives it.
    double arrowOpacity() const { return value_.arrowOpacity; }

  private:
    // A copy of the record, not a view of it: later changes to the controller's own record do not
    // show here.
    Model::OnboardingFooter value_;
};

// The microphone card: `color` a colour token; `pane` empty without
// "Open Sound Settings".
class OnboardingMicrophoneFace {
    // New properties need both a Q_PROPERTY line and a getter that reads the record, or QML cannot
    // see the field.
    Q_GADGET
    QML_VALUE_TYPE(onboardingMicrophone)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString color READ color CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString pane READ pane CONSTANT)
    Q_PROPERTY(bool allowButton READ allowButton CONSTANT)

  public:
    OnboardingMicrophoneFace() = default;
    explicit OnboardingMicrophoneFace(Model::OnboardingPages::MicrophoneCard value)
        : value_(std::move(value)) {}

    const Model::OnboardingPages::MicrophoneCard& value() const { return value_; }
    QString icon() const { return QString::fromStdString(value_.icon); }
    // Text for the card, unlike the bool of the same name in the account face.
    QString status() const { return QString::fromStdString(value_.status); }
    // The token's name and not a colour value, so QML has to look it up before painting with it.
    QString color() const { return QString::fromStdString(value_.color); }
    QString note() const { return QString::fromStdString(value_.note); }
    // An empty record string stays an empty QString, which is falsy in a QML condition.
    QString pane() const { return QString::fromStdString(value_.pane); }
    bool allowButton() const { return value_.allowButton; }

  private:
    Model::OnboardingPages::MicrophoneCard value_;
};

// The speech files card: `state` "running", "checking", "missing" or
// "installed".
class OnboardingSpeechFace {
    // `state` is a string because QML compares it by name; the spelling lives in the source file,
    // and a renamed value there has to be renamed in the pages too.
    Q_GADGET
    QML_VALUE_TYPE(onboardingSpeech)
    Q_PROPERTY(QString state READ state CONSTANT)
    Q_PROPERTY(QString header READ header CONSTANT)
    Q_PROPERTY(bool bar READ bar CONSTANT)
    Q_PROPERTY(bool determinate READ determinate CONSTANT)
    Q_PROPERTY(double fraction READ fraction CONSTANT)
    Q_PROPERTY(QString byteLine READ byteLine CONSTANT)
    Q_PROPERTY(QString size READ size CONSTANT)
    Q_PROPERTY(bool download READ download CONSTANT)
    Q_PROPERTY(bool prompt READ prompt CONSTANT)

  public:
    OnboardingSpeechFace() = default;
    explicit OnboardingSpeechFace(Model::OnboardingPages::SpeechCard value)
        : value_(std::move(value)) {}

    const Model::OnboardingPages::SpeechCard& value() const { return value_; }
    QString state() const;
    QString header() const { return QString::fromStdString(value_.header); }
    // `bar`, `download` and `prompt` come straight from the record and are not derived from
    // `state`, so keeping them consistent is up to whoever fills the record.
    bool bar() const { return value_.bar; }
    bool determinate() const { return value_.determinate; }
    // Neither clamped nor tied to `determinate`: the value is the record's even when `determinate`
    // is false, so read that flag first.
    double fraction() const { return value_.fraction; }
    // Finished text from the record; no byte counts are formatted here.
    QString byteLine() const { return QString::fromStdString(value_.byteLine); }
    QString size() const { return QString::fromStdString(value_.size); }
    bool download() const { return value_.download; }
    bool prompt() const { return value_.prompt; }

  private:
    Model::OnboardingPages::SpeechCard value_;
};

// The translation prompt: `card` "none", "offer" or "download".
class OnboardingTranslationPromptFace {
    // Same pattern as the speech face: one enum as a string, the rest passed through.
    Q_GADGET
    QML_VALUE_TYPE(onboardingTranslationPrompt)
    Q_PROPERTY(QString card READ card CONSTANT)
    Q_PROPERTY(QString button READ button CONSTANT)
    Q_PROPERTY(QString progress READ progress CONSTANT)
    Q_PROPERTY(bool determinate READ determinate CONSTANT)
    Q_PROPERTY(double fraction READ fraction CONSTANT)

  public:
    OnboardingTranslationPromptFace() = default;
    explicit OnboardingTranslationPromptFace(Model::OnboardingPages::TranslationPrompt value)
        : value_(std::move(value)) {}

    const Model::OnboardingPages::TranslationPrompt& value() const { return value_; }
    QString card() const;
    QString button() const { return QString::fromStdString(value_.button); }
    // A text, while the number for a progress bar is `fraction`.
    QString progress() const { return QString::fromStdString(value_.progress); }
    bool determinate() const { return value_.determinate; }
    // As in the speech face, meaningful together with `determinate`.
    double fraction() const { return value_.fraction; }

  private:
    Model::OnboardingPages::TranslationPrompt value_;
};

// The translation model row of the languages page.
class OnboardingTranslationRowFace {
    Q_GADGET
    QML_VALUE_TYPE(onboardingTranslationRow)
    Q_PROPERTY(bool shown READ shown CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool download READ download CONSTANT)
    Q_PROPERTY(bool determinate READ determinate CONSTANT)
    Q_PROPERTY(double fraction READ fraction CONSTANT)

  public:
    OnboardingTranslationRowFace() = default;
    explicit OnboardingTranslationRowFace(Model::OnboardingPages::TranslationModelRow value)
        : value_(std::move(value)) {}

    const Model::OnboardingPages::TranslationModelRow& value() const { return value_; }
    // A hidden row is told by this flag and not by a missing value, so the other properties can be
    // read in either case.
    bool shown() const { return value_.shown; }
    QString icon() const { return QString::fromStdString(value_.icon); }
    QString title() const { return QString::fromStdString(value_.title); }
    // An own flag beside `determinate` and `fraction`; the face does not check that they agree.
    bool download() const { return value_.download; }
    bool determinate() const { return value_.determinate; }
    double fraction() const { return value_.fraction; }

  private:
    // Held by value like the other records, so the row stays as it was when the face was made.
    Model::OnboardingPages::TranslationModelRow value_;
};

// The account card of the AI page: `statusColor` a colour token or "".
class OnboardingAccountFace {
    // Sign-out, form and status are independent flags, so the type itself allows them in any
    // combination.
    Q_GADGET
    QML_VALUE_TYPE(onboardingAccount)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(bool signOut READ signOut CONSTANT)
    Q_PROPERTY(bool form READ form CONSTANT)
    Q_PROPERTY(bool status READ status CONSTANT)
    Q_PROPERTY(QString statusIcon READ statusIcon CONSTANT)
    Q_PROPERTY(QString statusText READ statusText CONSTANT)
    Q_PROPERTY(QString statusColor READ statusColor CONSTANT)

  public:
    OnboardingAccountFace() = default;
    explicit OnboardingAccountFace(Model::OnboardingPages::AccountCard value)
        : value_(std::move(value)) {}

    const Model::OnboardingPages::AccountCard& value() const { return value_; }
    QString title() const { return QString::fromStdString(value_.title); }
    QString subtitle() const { return QString::fromStdString(value_.subtitle); }
    bool signOut() const { return value_.signOut; }
    bool form() const { return value_.form; }
    // Whether there is a status at all; icon, text and colour are separate strings that are
    // returned even when this is false.
    bool status() const { return value_.status; }
    QString statusIcon() const { return QString::fromStdString(value_.statusIcon); }
    QString statusText() const { return QString::fromStdString(value_.statusText); }
    // An empty token means no colour was named, so QML needs a fallback before looking it up.
    QString statusColor() const { return QString::fromStdString(value_.statusColor); }

  private:
    Model::OnboardingPages::AccountCard value_;
};

// The continue arrow's look (OnboardingRules::arrowLook).
class OnboardingArrowLook {
    // Holds a computed look, not the hover or press state behind it: another state needs another
    // value.
    Q_GADGET
    QML_VALUE_TYPE(onboardingArrowLook)
    Q_PROPERTY(double labelScale READ labelScale CONSTANT)
    Q_PROPERTY(double labelOffset READ labelOffset CONSTANT)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity CONSTANT)
    Q_PROPERTY(double shadowRadius READ shadowRadius CONSTANT)
    Q_PROPERTY(double shadowOffsetY READ shadowOffsetY CONSTANT)
    Q_PROPERTY(double circleScale READ circleScale CONSTANT)
    Q_PROPERTY(double hoverRingWidth READ hoverRingWidth CONSTANT)
    Q_PROPERTY(double hoverRingScale READ hoverRingScale CONSTANT)
    Q_PROPERTY(double pulseRingScale READ pulseRingScale CONSTANT)
    Q_PROPERTY(double pulseRingOpacity READ pulseRingOpacity CONSTANT)

  public:
    OnboardingArrowLook() = default;
    // The record arrives with its numbers worked out; this class only exposes them.
    explicit OnboardingArrowLook(Model::ContinueArrowLook value) : value_(std::move(value)) {}

    const Model::ContinueArrowLook& value() const { return value_; }
    // The label and the circle have scales of their own, so one can change size without the other.
    double labelScale() const { return value_.labelScale; }
    double labelOffset() const { return value_.labelOffset; }
    double shadowOpacity() const { return value_.shadowOpacity; }
    double shadowRadius() const { return value_.shadowRadius; }
    double shadowOffsetY() const { return value_.shadowOffsetY; }
    double circleScale() const { return value_.circleScale; }
    double hoverRingWidth() const { return value_.hoverRingWidth; }
    double hoverRingScale() const { return value_.hoverRingScale; }
    double pulseRingScale() const { return value_.pulseRingScale; }
    // Opacity and scale of the pulse ring are separate, so a ring can be fully transparent and
    // still have a size.
    double pulseRingOpacity() const { return value_.pulseRingOpacity; }

  private:
    Model::ContinueArrowLook value_;
};

}  // namespace OrvoUI::Screens
