/*
 * Adapts plain C++ records to gadgets that a QML binding reads property by property. A wrapper
 * takes its record at construction, and the getters convert on call: UTF-8 strings to QString,
 * model enums to the AppEnums ones, absent optionals to an empty or zero value. The properties are
 * CONSTANT because a gadget has no signals, so a change reaches QML as a whole new value from the
 * object that hands it out. Equality lets such an object compare the old value with the new one.
 * No wrapper has a setter, so a value already handed out stays a snapshot.
 */
#pragma once
// The model's records as QML reads them: read-only value types, each made
// from the model's record and holding it, so C++ callers get the record back
// unchanged. Texts become QString here and nowhere earlier.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/ScreenModels/SpeakerEditing.h"
#include "OrvoUI/Model/AskScope.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/ClosedRange.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/KnowledgeNote.h"
#include "OrvoUI/Model/NavSection.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/ScrollRequest.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SheetKind.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/ToastCountdown.h"
#include "OrvoUI/Model/TranscriptReveal.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>

namespace OrvoUI::App {

// One record serves all the screens, so branch on kind before reading the ids or the tab, which
// have a meaning for some kinds only.
class Screen {
    Q_GADGET
    QML_VALUE_TYPE(screen)
    Q_PROPERTY(OrvoUI::App::AppEnums::Screen kind READ kind CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)               // detail
    Q_PROPERTY(OrvoUI::App::AppEnums::DetailTab tab READ tab CONSTANT)  // detail
    Q_PROPERTY(QString personID READ personID CONSTANT)                 // people
    // The sidebar section; none for settings.
    Q_PROPERTY(bool hasSection READ hasSection CONSTANT)
    Q_PROPERTY(OrvoUI::App::AppEnums::NavSection section READ section CONSTANT)

  public:
    Screen() = default;
    // Takes the record by value and moves it in, so a caller that hands over a temporary pays for
    // no copy of its strings.
    explicit Screen(Model::Screen screen) : value_(std::move(screen)) {}

    const Model::Screen& value() const { return value_; }
    AppEnums::Screen kind() const { return convertEnum<AppEnums::Screen>(value_.kind); }
    QString meetingID() const { return QString::fromStdString(value_.meetingID); }
    AppEnums::DetailTab tab() const { return convertEnum<AppEnums::DetailTab>(value_.tab); }
    QString personID() const { return QString::fromStdString(value_.personID); }
    // Tells a screen without a section from one in the home section, as section() answers home for
    // both.
    bool hasSection() const { return value_.section().has_value(); }
    AppEnums::NavSection section() const;

    bool operator==(const Screen& other) const { return value_ == other.value_; }

  private:
    Model::Screen value_;
};

class SheetKind {
    Q_GADGET
    QML_VALUE_TYPE(sheetKind)
    Q_PROPERTY(OrvoUI::App::AppEnums::Sheet kind READ kind CONSTANT)
    Q_PROPERTY(int step READ step CONSTANT)  // endOfMeeting's page
    // The meeting, workspace or term the sheet is for; "" with none.
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(bool hasID READ hasID CONSTANT)

  public:
    SheetKind() = default;
    explicit SheetKind(Model::SheetKind sheet) : value_(std::move(sheet)) {}

    const Model::SheetKind& value() const { return value_; }
    AppEnums::Sheet kind() const { return convertEnum<AppEnums::Sheet>(value_.kind); }
    // Cast to the property's int, so the record's step has to lie within the range of int.
    int step() const { return static_cast<int>(value_.step); }
    // Read together with hasID: an absent id gives "" and false, while an id held as an empty
    // string gives "" and true.
    QString id() const { return QString::fromStdString(value_.id.value_or(std::string{})); }
    bool hasID() const { return value_.id.has_value(); }

    bool operator==(const SheetKind& other) const { return value_ == other.value_; }

  private:
    Model::SheetKind value_;
};

class ToastCountdown {
    Q_GADGET
    QML_VALUE_TYPE(toastCountdown)
    // On the main executor's clock, which the toast's removal waits on, and
    // the window's length.
    Q_PROPERTY(double start READ start CONSTANT)
    Q_PROPERTY(double seconds READ seconds CONSTANT)

  public:
    ToastCountdown() = default;
    explicit ToastCountdown(const Model::ToastCountdown& countdown) : value_(countdown) {}

    const Model::ToastCountdown& value() const { return value_; }
    double start() const { return value_.start; }
    double seconds() const { return value_.seconds; }

    bool operator==(const ToastCountdown& other) const { return value_ == other.value_; }

  private:
    Model::ToastCountdown value_;
};

// A time chip into one transcript line; `label` is "" without one.
class Citation {
    Q_GADGET
    QML_VALUE_TYPE(citation)
    Q_PROPERTY(QString lineID READ lineID CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

  public:
    Citation() = default;
    explicit Citation(Model::Citation citation) : value_(std::move(citation)) {}

    const Model::Citation& value() const { return value_; }
    QString lineID() const { return QString::fromStdString(value_.lineID); }
    QString time() const { return QString::fromStdString(value_.time); }
    QString meetingID() const { return QString::fromStdString(value_.meetingID); }
    // An absent label and an empty one look the same here; C++ callers can still tell them apart
    // through value().
    QString label() const { return QString::fromStdString(value_.label.value_or(std::string{})); }

    bool operator==(const Citation& other) const { return value_ == other.value_; }

  private:
    Model::Citation value_{{}, {}, {}};
};

// A catch-up chip of the live screen: the prompt it asks, and its text,
// which is also the question.
class CatchUpChip {
    Q_GADGET
    QML_VALUE_TYPE(catchUpChip)
    Q_PROPERTY(OrvoUI::App::AppEnums::CatchUpPrompt prompt READ prompt CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

  public:
    CatchUpChip() = default;
    explicit CatchUpChip(Model::PromptLabel chip) : value_(chip) {}

    const Model::PromptLabel& value() const { return value_; }
    AppEnums::CatchUpPrompt prompt() const {
        return convertEnum<AppEnums::CatchUpPrompt>(value_.prompt);
    }
    QString label() const {
        // The length is passed along, so label need not end in a null character; fromUtf8 copies
        // the bytes into the QString.
        return QString::fromUtf8(value_.label.data(), static_cast<qsizetype>(value_.label.size()));
    }

    // Compares the record's members one by one, so two chips with the same prompt but different
    // texts are unequal.
    bool operator==(const CatchUpChip& other) const {
        return value_.prompt == other.value_.prompt && value_.label == other.value_.label;
    }

  private:
    // A default chip still names a prompt, miss, so it is the empty label and not the prompt that
    // shows it was never filled.
    Model::PromptLabel value_{Model::CatchUpPrompt::miss, {}};
};

// A language a translate menu offers: `code` its raw value, `selected`
// whether it is the current target.
class TranslationChoice {
    // The selection is stored here and not looked up, so the choices of a menu have to be made
    // again when the target language changes.
    Q_GADGET
    QML_VALUE_TYPE(translationChoice)
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool selected READ selected CONSTANT)

  public:
    TranslationChoice() = default;
    TranslationChoice(Model::TranslationDestination destination, bool selected)
        : value_(destination), selected_(selected) {}

    // Gives back the language alone; whether it is the target has to be asked from selected().
    Model::TranslationDestination value() const { return value_; }
    QString code() const;
    QString label() const;
    bool selected() const { return selected_; }

    // Covers both members, so english selected and english unselected are unequal. When the target
    // moves from one language to another, exactly the two entries for those languages differ from
    // the earlier list.
    bool operator==(const TranslationChoice&) const = default;

  private:
    // A default choice reads as english, unselected, and so cannot be told from a real entry.
    Model::TranslationDestination value_ = Model::TranslationDestination::english;
    bool selected_ = false;
};

// A navigation row of the sidebar: `id` the section's raw value (also its
// command's id), `icon` a raw icon name.
class NavSectionRow {
    // The section is the only state. The id, label and icon are looked up from it on each read, so
    // they cannot disagree with it.
    Q_GADGET
    QML_VALUE_TYPE(navSectionRow)
    Q_PROPERTY(OrvoUI::App::AppEnums::NavSection section READ section CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)

  public:
    NavSectionRow() = default;
    explicit NavSectionRow(Model::NavSection section) : value_(section) {}

    Model::NavSection value() const { return value_; }
    AppEnums::NavSection section() const { return convertEnum<AppEnums::NavSection>(value_); }
    QString id() const;
    QString label() const;
    QString icon() const;

    // Comparing the section is enough, because the texts follow from it.
    bool operator==(const NavSectionRow&) const = default;

  private:
    // A default row reads as the home row, not as an empty one.
    Model::NavSection value_ = Model::NavSection::home;
};

// A question and answer kept as a note of a meeting; `updatedAt` in seconds
// since 1970.
class KnowledgeNote {
    Q_GADGET
    QML_VALUE_TYPE(knowledgeNote)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString answer READ answer CONSTANT)
    Q_PROPERTY(double updatedAt READ updatedAt CONSTANT)

  public:
    KnowledgeNote() = default;
    explicit KnowledgeNote(Model::KnowledgeNote note) : value_(std::move(note)) {}

    const Model::KnowledgeNote& value() const { return value_; }
    QString id() const { return QString::fromStdString(value_.id); }
    QString meetingID() const { return QString::fromStdString(value_.meetingID); }
    QString question() const { return QString::fromStdString(value_.question); }
    QString answer() const { return QString::fromStdString(value_.answer); }
    // A JavaScript Date counts milliseconds, so QML has to multiply by 1000: an updatedAt of 86400
    // becomes 86400000, the start of 2 January 1970 in UTC.
    double updatedAt() const { return value_.updatedAt; }

    bool operator==(const KnowledgeNote& other) const { return value_ == other.value_; }

  private:
    Model::KnowledgeNote value_;
};

// An event carried as a value. Asking for the same edge again brings a new token, so a binding on
// token notices the second request where one on edge would see no change.
class ScrollRequest {
    Q_GADGET
    QML_VALUE_TYPE(scrollRequest)
    Q_PROPERTY(OrvoUI::App::AppEnums::ScrollEdge edge READ edge CONSTANT)
    // 0 while no request was made; each request has a new one.
    Q_PROPERTY(qint64 token READ token CONSTANT)

  public:
    ScrollRequest() = default;
    explicit ScrollRequest(const Model::ScrollRequest& request) : value_(request) {}

    const Model::ScrollRequest& value() const { return value_; }
    AppEnums::ScrollEdge edge() const { return convertEnum<AppEnums::ScrollEdge>(value_.edge); }
    qint64 token() const { return value_.token; }

    bool operator==(const ScrollRequest& other) const { return value_ == other.value_; }

  private:
    Model::ScrollRequest value_;
};

class TranscriptReveal {
    Q_GADGET
    QML_VALUE_TYPE(transcriptReveal)
    Q_PROPERTY(QString lineID READ lineID CONSTANT)
    Q_PROPERTY(qint64 token READ token CONSTANT)  // 0 while no request was made

  public:
    TranscriptReveal() = default;
    explicit TranscriptReveal(Model::TranscriptReveal reveal) : value_(std::move(reveal)) {}

    const Model::TranscriptReveal& value() const { return value_; }
    QString lineID() const { return QString::fromStdString(value_.lineID); }
    qint64 token() const { return value_.token; }

    bool operator==(const TranscriptReveal& other) const {
        // Both members count. Revealing line "a" twice, with tokens 3 and 4, gives two unequal
        // values, so the second request is seen as a change; comparing lineID alone would lose it.
        return value_.lineID == other.value_.lineID && value_.token == other.value_.token;
    }

  private:
    Model::TranscriptReveal value_;
};

// A closed range of fractions; `shown` is false for none.
class FractionRange {
    Q_GADGET
    QML_VALUE_TYPE(fractionRange)
    Q_PROPERTY(bool shown READ shown CONSTANT)
    Q_PROPERTY(double lower READ lower CONSTANT)
    Q_PROPERTY(double upper READ upper CONSTANT)

  public:
    FractionRange() = default;
    // Accepts an empty optional as well, which is how a caller says that there is no range to
    // show.
    explicit FractionRange(std::optional<Model::ClosedRange> range) : value_(range) {}

    const std::optional<Model::ClosedRange>& value() const { return value_; }
    bool shown() const { return value_.has_value(); }
    // The bounds read as 0 without a range, and a real range may start at 0 too, so test shown
    // before using them. A range from 0.25 to 0.5 reads true, 0.25 and 0.5; no range reads false,
    // 0 and 0.
    double lower() const { return value_ ? value_->lower : 0; }
    double upper() const { return value_ ? value_->upper : 0; }

    bool operator==(const FractionRange& other) const { return value_ == other.value_; }

  private:
    std::optional<Model::ClosedRange> value_;
};

// Which meetings a choice of workspace covers: all of them (no scope), the
// unfiled ones, or one workspace's.
class FolderChoice {
    // Folds three cases into an optional scope. No scope reads as all true, unfiled false and
    // folderID ""; the unfiled scope as all false and unfiled true; the scope of workspace "w1" as
    // all false and folderID "w1".
    Q_GADGET
    QML_VALUE_TYPE(folderChoice)
    Q_PROPERTY(bool all READ all CONSTANT)
    Q_PROPERTY(bool unfiled READ unfiled CONSTANT)
    Q_PROPERTY(QString folderID READ folderID CONSTANT)  // "" unless one workspace

  public:
    FolderChoice() = default;
    explicit FolderChoice(std::optional<Model::FolderScope> scope) : value_(std::move(scope)) {}

    const std::optional<Model::FolderScope>& value() const { return value_; }
    // Holds for a default-constructed choice too, so a choice nobody set covers all the meetings.
    bool all() const { return !value_.has_value(); }
    // Tests for a scope first: reaching through an empty optional is undefined, and no scope means
    // all meetings, not the unfiled ones.
    bool unfiled() const { return value_ && value_->isUnfiled(); }
    QString folderID() const {
        // Two checks guard the dereference, as there may be no scope and a scope may carry no
        // folder id. Either way the result is a null QString, which equals "".
        return value_ && value_->folderID ? QString::fromStdString(*value_->folderID) : QString();
    }

    bool operator==(const FolderChoice& other) const { return value_ == other.value_; }

  private:
    std::optional<Model::FolderScope> value_;
};

// Texts absent from a filter are "".
class SearchFilters {
    // Returns a FolderChoice by value from an inline getter, so that class has to stay defined
    // above this one.
    Q_GADGET
    QML_VALUE_TYPE(searchFilters)
    Q_PROPERTY(OrvoUI::App::AppEnums::SearchDateRange dateRange READ dateRange CONSTANT)
    Q_PROPERTY(QString personID READ personID CONSTANT)
    Q_PROPERTY(QString templateName READ templateName CONSTANT)
    Q_PROPERTY(bool hasActionItems READ hasActionItems CONSTANT)
    Q_PROPERTY(OrvoUI::App::FolderChoice folder READ folder CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)

  public:
    SearchFilters() = default;
    explicit SearchFilters(Model::SearchFilters filters) : value_(std::move(filters)) {}

    const Model::SearchFilters& value() const { return value_; }
    AppEnums::SearchDateRange dateRange() const {
        return convertEnum<AppEnums::SearchDateRange>(value_.dateRange);
    }
    QString personID() const { return QString::fromStdString(value_.personID.value_or("")); }
    // template is a C++ keyword, so the record's member ends in an underscore and QML reads it
    // under a longer name.
    QString templateName() const { return QString::fromStdString(value_.template_.value_or("")); }
    bool hasActionItems() const { return value_.hasActionItems; }
    // Wraps the filter's optional scope anew on each call; a filter without a folder gives a
    // choice whose all is true.
    FolderChoice folder() const { return FolderChoice(value_.folder); }
    // Asks the record, so the rule for what counts as an active filter stays in the model.
    bool active() const { return value_.isActive(); }

    bool operator==(const SearchFilters& other) const { return value_ == other.value_; }

  private:
    Model::SearchFilters value_;
};

// Where a speaker edit applies: a stored meeting or the live recording.
// QML gets one from `speakers.meetingScope(id)` or `speakers.liveScope()`.
class SpeakerScope {
    Q_GADGET
    QML_VALUE_TYPE(speakerScope)
    Q_PROPERTY(bool live READ live CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)  // "" when live

  public:
    SpeakerScope() = default;
    explicit SpeakerScope(Model::SpeakerScope scope) : value_(std::move(scope)) {}

    const Model::SpeakerScope& value() const { return value_; }
    bool live() const { return value_.isLive(); }
    // An absent id becomes "", so decide by live and not by comparing this text.
    QString meetingID() const { return QString::fromStdString(value_.meetingID.value_or("")); }

    bool operator==(const SpeakerScope& other) const { return value_ == other.value_; }

  private:
    Model::SpeakerScope value_;
};

// What a speaker header takes part in, by its key.
class SpeakerAllowance {
    // A snapshot of what was allowed when it was made: the flags are copied in and do not follow
    // later changes to the speaker.
    Q_GADGET
    QML_VALUE_TYPE(speakerAllowance)
    Q_PROPERTY(bool drop READ drop CONSTANT)
    Q_PROPERTY(bool drag READ drag CONSTANT)
    Q_PROPERTY(bool merge READ merge CONSTANT)
    Q_PROPERTY(bool rename READ rename CONSTANT)
    Q_PROPERTY(bool menu READ menu CONSTANT)

  public:
    SpeakerAllowance() = default;
    // Unlike the other wrappers here, this one has no value(), so C++ callers read the flags one
    // by one too.
    explicit SpeakerAllowance(SpeakerEditing::Allowance allowance) : value_(allowance) {}

    bool drop() const { return value_.drop; }
    bool drag() const { return value_.drag; }
    bool merge() const { return value_.merge; }
    bool rename() const { return value_.rename; }
    bool menu() const { return value_.menu; }

    bool operator==(const SpeakerAllowance& other) const { return value_ == other.value_; }

  private:
    SpeakerEditing::Allowance value_;
};

// A same-voice hint: merge `dropKey` into `keepKey`.
class SpeakerHint {
    // The two keys are not interchangeable: swapping them would keep the other speaker.
    Q_GADGET
    QML_VALUE_TYPE(speakerHint)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString keepKey READ keepKey CONSTANT)
    Q_PROPERTY(QString dropKey READ dropKey CONSTANT)
    Q_PROPERTY(double similarity READ similarity CONSTANT)

  public:
    SpeakerHint() = default;
    explicit SpeakerHint(Model::SpeakerHint hint) : value_(std::move(hint)) {}

    const Model::SpeakerHint& value() const { return value_; }
    // The record computes its id through a function, while the keys are plain members.
    QString id() const { return QString::fromStdString(value_.id()); }
    QString keepKey() const { return QString::fromStdString(value_.keepKey); }
    QString dropKey() const { return QString::fromStdString(value_.dropKey); }
    // Passed on as the record has it, neither scaled nor rounded.
    double similarity() const { return value_.similarity; }

    bool operator==(const SpeakerHint& other) const { return value_ == other.value_; }

  private:
    Model::SpeakerHint value_;
};

}  // namespace OrvoUI::App
