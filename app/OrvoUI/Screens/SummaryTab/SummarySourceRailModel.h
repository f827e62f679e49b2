#pragma once
// The Summary tab's source rail for QML: the scope chips, the transcript
// lines behind each section's items (or behind the assistant's proposal),
// and what choosing one of them does. The rules are plain functions in
// `SummarySourceRules`; the model reads the tab's state and the
// application model again after each change of theirs and announces
// `changed` only when something it shows changed.
//
// - A section citation without a meeting names the meeting on screen,
//   both for its line's text and when it is opened, so it never opens
//   another meeting's transcript.
// - Opening any source hides the rail first.
// Main thread only; the model is held weakly through the tab's bridge.

#include "OrvoUI/App/HeldModel.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Screens/SummaryTab/SummaryTabStateLink.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Screens {

namespace SummarySourceRules {

inline constexpr double dragThreshold = 40;
inline constexpr double closingDrag = 55;

// 32 % of the content width, kept between 210 and 290.
double railWidth(double contentWidth);
// A drag that ended this far to the trailing side closes the rail.
bool closesRail(double dragX);

// The first line of that id as read: glossary terms without their marks,
// filler words left out. None when no line has the id.
std::optional<std::string> lineText(const std::vector<Model::TranscriptLine>& lines,
                                    std::string_view lineID);

// The citation with the meeting on screen in place of an empty meeting.
Model::Citation sectionCitation(const Model::Citation& citation, const std::string& onScreen);

struct Row {
    Model::Citation citation;
    std::optional<std::string> text{};
};
struct Group {
    std::string title{};
    std::vector<Row> rows{};
};
using Transcripts = std::function<std::vector<Model::TranscriptLine>(const std::string&)>;

// The kept sections (all, or those titled exactly as the scope) in their
// order, each with one row per citation of its items, in order.
std::vector<Group> groups(const std::vector<Model::SummarySection>& sections,
                          const std::optional<std::string>& scope, const std::string& onScreen,
                          const Transcripts& transcript);

// The width classes from m on show the cited line in the inspector.
bool opensInInspector(Model::SizeClass sizeClass);

}  // namespace SummarySourceRules

// A scope chip: a section of the summary by its title.
class SummarySourceScopeFace {
    Q_GADGET
    QML_VALUE_TYPE(summarySourceScope)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool selected READ selected CONSTANT)

  public:
    SummarySourceScopeFace() = default;
    SummarySourceScopeFace(QString title, bool selected)
        : title_(std::move(title)), selected_(selected) {}

    QString title() const { return title_; }
    bool selected() const { return selected_; }

    bool operator==(const SummarySourceScopeFace&) const = default;

  private:
    QString title_;
    bool selected_ = false;
};

// A cited line: `text` the line as read, "" and not `found` when no line
// has its id; `meetingTitle` the line's meeting, for a proposal's rows
// only.
class SummarySourceRowFace {
    Q_GADGET
    QML_VALUE_TYPE(summarySourceRow)
    Q_PROPERTY(QString lineID READ lineID CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool found READ found CONSTANT)
    Q_PROPERTY(QString meetingTitle READ meetingTitle CONSTANT)

  public:
    SummarySourceRowFace() = default;
    SummarySourceRowFace(const Model::Citation& citation, const std::optional<std::string>& text,
                         QString meetingTitle = {})
        : lineID_(QString::fromStdString(citation.lineID)),
          time_(QString::fromStdString(citation.time)),
          text_(QString::fromStdString(text.value_or(std::string()))),
          found_(text.has_value()),
          meetingTitle_(std::move(meetingTitle)) {}

    QString lineID() const { return lineID_; }
    QString time() const { return time_; }
    QString text() const { return text_; }
    bool found() const { return found_; }
    QString meetingTitle() const { return meetingTitle_; }

    bool operator==(const SummarySourceRowFace&) const = default;

  private:
    QString lineID_;
    QString time_;
    QString text_;
    bool found_ = false;
    QString meetingTitle_;
};

// A section's rows under its title.
class SummarySourceGroupFace {
    Q_GADGET
    QML_VALUE_TYPE(summarySourceGroup)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QList<OrvoUI::Screens::SummarySourceRowFace> rows READ rows CONSTANT)

  public:
    SummarySourceGroupFace() = default;
    SummarySourceGroupFace(QString title, QList<SummarySourceRowFace> rows)
        : title_(std::move(title)), rows_(std::move(rows)) {}

    QString title() const { return title_; }
    QList<SummarySourceRowFace> rows() const { return rows_; }

    bool operator==(const SummarySourceGroupFace&) const = default;

  private:
    QString title_;
    QList<SummarySourceRowFace> rows_;
};

class SummarySourceRailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(OrvoUI::Screens::DetailSummaryTabState* tabState READ tabState WRITE setTabState
                   NOTIFY tabStateChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
    // In the stored order.
    Q_PROPERTY(QList<OrvoUI::Screens::SummarySourceScopeFace> scopes READ scopes NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Screens::SummarySourceGroupFace> groups READ groups NOTIFY changed)
    // The proposal's citations.
    Q_PROPERTY(
        QList<OrvoUI::Screens::SummarySourceRowFace> proposalRows READ proposalRows NOTIFY changed)
    Q_PROPERTY(bool listsProposal READ listsProposal NOTIFY changed)

  public:
    explicit SummarySourceRailModel(QObject* parent = nullptr);

    DetailSummaryTabState* tabState() const { return tab_; }
    void setTabState(DetailSummaryTabState* tab);

    bool allSelected() const { return shown_.allSelected; }
    QList<SummarySourceScopeFace> scopes() const { return shown_.scopes; }
    QList<SummarySourceGroupFace> groups() const { return shown_.groups; }
    QList<SummarySourceRowFace> proposalRows() const { return shown_.proposalRows; }
    bool listsProposal() const { return shown_.listsProposal; }

    Q_INVOKABLE static double railWidth(double contentWidth);
    Q_INVOKABLE void chooseAll();
    Q_INVOKABLE void chooseScope(const QString& title);
    Q_INVOKABLE void hide();
    // A drag of the rail ended `dragX` to the trailing side.
    Q_INVOKABLE void dragEnded(double dragX);
    Q_INVOKABLE void openSection(int group, int row);
    Q_INVOKABLE void openProposal(int index);

  signals:
    void tabStateChanged();
    void changed();

  private:
    struct Shown {
        bool allSelected = true;
        QList<SummarySourceScopeFace> scopes{};
        QList<SummarySourceGroupFace> groups{};
        QList<SummarySourceRowFace> proposalRows{};
        bool listsProposal = false;
        bool operator==(const Shown&) const = default;
    };

    void follow();
    void refresh();
    Shown read() const;
    std::string meetingID() const;
    std::vector<SummarySourceRules::Group> currentGroups() const;

    SummaryTabStateLink tab_;
    App::HeldModel held_;
    Shown shown_{};
};

}  // namespace OrvoUI::Screens
