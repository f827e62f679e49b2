#pragma once
// What the summary overview draws, as QML reads it: read-only value types
// for its stat chips and its section cards with their item rows and source
// chips, so qmllint checks the names the cards read.

#include "OrvoUI/Model/SummaryOverview.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

namespace OrvoUI::Screens {

// A theme's colours: `fg` and `bg` colour tokens, `icon` the icon's raw name.
class OverviewTintFace {
    Q_GADGET
    QML_VALUE_TYPE(overviewTint)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString fg READ fg CONSTANT)
    Q_PROPERTY(QString bg READ bg CONSTANT)

  public:
    OverviewTintFace() = default;
    explicit OverviewTintFace(Model::SummaryOverview::Tint value) : value_(std::move(value)) {}

    QString icon() const;
    QString fg() const { return QString::fromStdString(value_.fg); }
    QString bg() const { return QString::fromStdString(value_.bg); }

    bool operator==(const OverviewTintFace& other) const { return value_ == other.value_; }

  private:
    Model::SummaryOverview::Tint value_;
};

// A header chip counting one kind of item.
class OverviewStatFace {
    Q_GADGET
    QML_VALUE_TYPE(overviewStat)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::OverviewTintFace tint READ tint CONSTANT)

  public:
    OverviewStatFace() = default;
    explicit OverviewStatFace(Model::SummaryOverview::Stat value) : value_(std::move(value)) {}

    QString id() const { return QString::fromStdString(value_.id); }
    QString icon() const;
    QString label() const { return QString::fromStdString(value_.label); }
    int count() const { return value_.count; }
    OverviewTintFace tint() const { return OverviewTintFace(value_.tint); }

    bool operator==(const OverviewStatFace& other) const { return value_ == other.value_; }

  private:
    Model::SummaryOverview::Stat value_;
};

// A source chip of an item row: the line it opens, in `meetingID` ("" for
// the meeting on screen).
class OverviewChipFace {
    Q_GADGET
    QML_VALUE_TYPE(overviewChip)
    Q_PROPERTY(QString lineID READ lineID CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)

  public:
    OverviewChipFace() = default;
    OverviewChipFace(QString lineID, QString time, QString meetingID)
        : lineID_(std::move(lineID)), time_(std::move(time)), meetingID_(std::move(meetingID)) {}

    QString lineID() const { return lineID_; }
    QString time() const { return time_; }
    QString meetingID() const { return meetingID_; }

    bool operator==(const OverviewChipFace&) const = default;

  private:
    QString lineID_;
    QString time_;
    QString meetingID_;
};

// An item row: `kind` "bullet", "numbered" or "paragraph"; `actionLine` an
// action item's list line, drawn as its `task` with the owner and due
// chips; a headline's parts "" without one; texts "" where absent.
class OverviewItemFace {
    Q_GADGET
    QML_VALUE_TYPE(overviewItem)
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString number READ number CONSTANT)
    Q_PROPERTY(QString owner READ owner CONSTANT)
    Q_PROPERTY(QString ownerInitial READ ownerInitial CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    // The text as the row shows it, without its marks: the row's name.
    Q_PROPERTY(QString plainText READ plainText CONSTANT)
    Q_PROPERTY(bool actionLine READ actionLine CONSTANT)
    Q_PROPERTY(QString task READ task CONSTANT)
    Q_PROPERTY(QString due READ due CONSTANT)
    Q_PROPERTY(QString headlineFirst READ headlineFirst CONSTANT)
    Q_PROPERTY(QString headlineRest READ headlineRest CONSTANT)
    // At most four.
    Q_PROPERTY(QList<OrvoUI::Screens::OverviewChipFace> chips READ chips CONSTANT)

  public:
    struct Texts {
        QString kind;
        QString number;
        QString owner;
        QString text;
        QString plainText;
        QString task;
        QString due;
        QString headlineFirst;
        QString headlineRest;

        bool operator==(const Texts&) const = default;
    };

    OverviewItemFace() = default;
    OverviewItemFace(int id, Texts texts, bool actionLine, QList<OverviewChipFace> chips)
        : id_(id), texts_(std::move(texts)), actionLine_(actionLine), chips_(std::move(chips)) {}

    int id() const { return id_; }
    QString kind() const { return texts_.kind; }
    QString number() const { return texts_.number; }
    QString owner() const { return texts_.owner; }
    QString ownerInitial() const { return texts_.owner.left(1).toUpper(); }
    QString text() const { return texts_.text; }
    QString plainText() const { return texts_.plainText; }
    bool actionLine() const { return actionLine_; }
    QString task() const { return texts_.task; }
    QString due() const { return texts_.due; }
    QString headlineFirst() const { return texts_.headlineFirst; }
    QString headlineRest() const { return texts_.headlineRest; }
    QList<OverviewChipFace> chips() const { return chips_; }

    bool operator==(const OverviewItemFace&) const = default;

  private:
    int id_ = 0;
    Texts texts_;
    bool actionLine_ = false;
    QList<OverviewChipFace> chips_;
};

// A section card: `theme` the outline theme's name; `order` the card's
// place in the entrance, 0 for the lead card.
class OverviewSectionFace {
    Q_GADGET
    QML_VALUE_TYPE(overviewSection)
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString theme READ theme CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::OverviewTintFace tint READ tint CONSTANT)
    Q_PROPERTY(QList<OrvoUI::Screens::OverviewItemFace> items READ items CONSTANT)
    // The diagrams' sources.
    Q_PROPERTY(QStringList diagrams READ diagrams CONSTANT)
    Q_PROPERTY(int order READ order CONSTANT)

  public:
    OverviewSectionFace() = default;
    OverviewSectionFace(int id, QString title, QString theme, OverviewTintFace tint,
                        QList<OverviewItemFace> items, QStringList diagrams)
        : id_(id),
          title_(std::move(title)),
          theme_(std::move(theme)),
          tint_(std::move(tint)),
          items_(std::move(items)),
          diagrams_(std::move(diagrams)) {}

    int id() const { return id_; }
    QString title() const { return title_; }
    QString theme() const { return theme_; }
    OverviewTintFace tint() const { return tint_; }
    QList<OverviewItemFace> items() const { return items_; }
    QStringList diagrams() const { return diagrams_; }
    int order() const { return order_; }

    OverviewSectionFace placed(int order) const {
        OverviewSectionFace copy = *this;
        copy.order_ = order;
        return copy;
    }

    bool operator==(const OverviewSectionFace&) const = default;

  private:
    int id_ = 0;
    QString title_;
    QString theme_;
    OverviewTintFace tint_;
    QList<OverviewItemFace> items_;
    QStringList diagrams_;
    int order_ = 0;
};

}  // namespace OrvoUI::Screens
