#pragma once
// The end-of-meeting sheet's view state and actions over the application
// model: whether it may show (only over a paused recording; any other
// state logs and shows nothing), the header's elapsed time and title, the
// template step's entries in their order with the one chosen, the generate
// block's texts and sections, and the moves between steps, resume and
// finish. The sheet's step lives in the model's sheet slot, the template
// choice in `endOfMeetingTemplate`; this object keeps neither. It holds the
// sheet's naming draft, which follows the bridge it holds. Main thread
// only; the application model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Drafts/EndOfMeetingNamingDraft.h"
#include "OrvoUI/App/Presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Sheets {

// A template entry of the template step: `icon` the icon's raw name,
// `suggested` drawn as the featured card with its `secondLine`.
class EndOfMeetingEntryFace {
    Q_GADGET
    QML_VALUE_TYPE(endOfMeetingEntryFace)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString secondLine READ secondLine CONSTANT)
    Q_PROPERTY(bool suggested READ suggested CONSTANT)

  public:
    EndOfMeetingEntryFace() = default;
    EndOfMeetingEntryFace(QString icon, QString name, QString kind, QString secondLine,
                          bool suggested)
        : icon_(std::move(icon)),
          name_(std::move(name)),
          kind_(std::move(kind)),
          secondLine_(std::move(secondLine)),
          suggested_(suggested) {}

    QString icon() const { return icon_; }
    QString name() const { return name_; }
    QString kind() const { return kind_; }
    QString secondLine() const { return secondLine_; }
    bool suggested() const { return suggested_; }

    bool operator==(const EndOfMeetingEntryFace&) const = default;

  private:
    QString icon_;
    QString name_;
    QString kind_;
    QString secondLine_;
    bool suggested_ = false;
};

class EndOfMeetingSheetModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The recording is paused, so the sheet's actions have something to
    // resume or finish.
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    // "Meeting ended · 04:05".
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool aiEnabled READ aiEnabled NOTIFY changed)
    // The suggestion first; announced only when the entries themselves
    // change, so a choice keeps the delegates and the keyboard focus.
    Q_PROPERTY(QList<OrvoUI::Sheets::EndOfMeetingEntryFace> templates READ templates NOTIFY
                   templatesChanged)
    // The entry drawn chosen: the choice, else the suggestion; "" for none.
    Q_PROPERTY(QString chosenName READ chosenName NOTIFY changed)
    Q_PROPERTY(bool hasTemplates READ hasTemplates NOTIFY changed)
    // The generate block.
    Q_PROPERTY(QString generateTitle READ generateTitle NOTIFY changed)
    Q_PROPERTY(QString templateName READ templateName NOTIFY changed)
    Q_PROPERTY(QStringList sections READ sections NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(QString privacy READ privacy NOTIFY changed)
    // "Write summary" or "Open meeting".
    Q_PROPERTY(QString finishText READ finishText NOTIFY changed)
    // What the speakers step has typed and planned, kept while the sheet is.
    Q_PROPERTY(OrvoUI::App::EndOfMeetingNamingDraft* draft READ draft CONSTANT)

  public:
    explicit EndOfMeetingSheetModel(QObject* parent = nullptr);
    explicit EndOfMeetingSheetModel(const std::shared_ptr<Model::AppModel>& model,
                                    QObject* parent = nullptr);

    bool paused() const;
    QString heading() const;
    QString title() const;
    bool aiEnabled() const;
    QList<EndOfMeetingEntryFace> templates() const { return templates_; }
    QString chosenName() const;
    bool hasTemplates() const;
    QString generateTitle() const;
    QString templateName() const;
    QStringList sections() const;
    QString explanation() const;
    QString countLine() const;
    QString privacy() const;
    QString finishText() const;
    App::EndOfMeetingNamingDraft* draft() const { return draft_; }

    // Writes the sheet case of `step` (1 to 3) while this sheet is open.
    Q_INVOKABLE void goToStep(int step);
    Q_INVOKABLE void choose(const QString& name);
    Q_INVOKABLE void resume();
    Q_INVOKABLE void finish(bool summarize);
    // Called as the sheet comes up: written over a recording that is not
    // paused, it logs and closes the sheet instead.
    Q_INVOKABLE void reportShown();

  signals:
    void changed();
    void templatesChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    bool open() const;
    void refreshTemplates();

    QList<EndOfMeetingEntryFace> templates_;
    App::EndOfMeetingNamingDraft* const draft_ = makeHeld<App::EndOfMeetingNamingDraft>();
};

}  // namespace OrvoUI::Sheets
