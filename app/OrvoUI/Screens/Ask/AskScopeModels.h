#pragma once
// The Ask screen's scope picker and sources panel, for QML, made in QML over
// `AppBridge`. `AskScopeChoices`: the rows for the search text (the
// "All meetings" row, section headers, meetings) with their marks, and the
// choices, which write the model's Ask scope. `AskSourceCards`: one card
// per citation the screen hands in (or the sample library's demonstration
// cards before anything was asked), the count text, and what a click opens.
// Both follow the model and the store. Main thread only; the model is held
// weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Screens/Ask/AskScopeRowFace.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include <memory>

namespace OrvoUI::Screens {

class AskScopeChoices : public OrvoUI::App::Presenter, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QList<OrvoUI::Screens::AskScopeRowFace> rows READ rows NOTIFY rowsChanged)
    // "Nothing matches “…”", or "" while something is listed.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
    // Whether the rows follow the library; while false (a picker that is
    // not shown) there are none, since a row for each of thousands of
    // meetings cost an Ask screen most of its showing. Made active again,
    // they are built at once.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

  public:
    explicit AskScopeChoices(QObject* parent = nullptr);
    ~AskScopeChoices() override;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    QList<AskScopeRowFace> rows() const { return rows_; }
    QString emptyText() const { return emptyText_; }
    bool active() const { return active_; }
    void setActive(bool active);

    // Made in QML, the rows are first built once every property is set.
    void classBegin() override;
    void componentComplete() override;

    Q_INVOKABLE void chooseAll();
    Q_INVOKABLE void chooseWorkspace(const QString& workspaceID);
    Q_INVOKABLE void chooseMeeting(const QString& meetingID);

  signals:
    void queryChanged();
    void rowsChanged();
    void activeChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void rebuild();

    bool active_ = true;
    bool making_ = false;  // between classBegin and componentComplete
    QString query_;
    QList<AskScopeRowFace> rows_;
    QString emptyText_;
};

// A source card: the meeting, the time and the quote, and the speaker's
// name, initials and colour slot.
class AskSourceFace {
    Q_GADGET
    QML_VALUE_TYPE(askSourceFace)
    Q_PROPERTY(QString meeting READ meeting CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString quote READ quote CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString initials READ initials CONSTANT)
    Q_PROPERTY(int slot READ slot CONSTANT)

  public:
    struct Texts {
        QString meeting, time, quote, name, initials;
        int slot = 0;

        bool operator==(const Texts&) const = default;
    };

    AskSourceFace() = default;
    explicit AskSourceFace(Texts texts) : texts_(std::move(texts)) {}

    QString meeting() const { return texts_.meeting; }
    QString time() const { return texts_.time; }
    QString quote() const { return texts_.quote; }
    QString name() const { return texts_.name; }
    QString initials() const { return texts_.initials; }
    int slot() const { return texts_.slot; }

    bool operator==(const AskSourceFace&) const = default;

  private:
    Texts texts_;
};

class AskSourceCards : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The latest answer's, in order.
    Q_PROPERTY(QList<OrvoUI::App::Citation> citations READ citations WRITE setCitations NOTIFY
                   citationsChanged)
    Q_PROPERTY(QList<OrvoUI::Screens::AskSourceFace> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY rowsChanged)

  public:
    explicit AskSourceCards(QObject* parent = nullptr);
    ~AskSourceCards() override;

    QList<App::Citation> citations() const { return citations_; }
    void setCitations(const QList<App::Citation>& citations);
    QList<AskSourceFace> rows() const { return rows_; }
    QString countText() const { return countText_; }

    // The card at that place: its line in the meeting's transcript, or for
    // a demonstration card the sample meeting's transcript.
    Q_INVOKABLE void open(int index);

  signals:
    void citationsChanged();
    void rowsChanged();

  private:
    struct Built;
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void rebuild();

    QList<App::Citation> citations_;
    QList<AskSourceFace> rows_;
    QString countText_;
    std::unique_ptr<Built> built_;
};

}  // namespace OrvoUI::Screens
