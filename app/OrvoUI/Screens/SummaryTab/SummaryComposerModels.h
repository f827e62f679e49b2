#pragma once
// The summary tab's composers for QML. `SummaryAssistantDraft`, made in QML
// over `AppBridge`: the assistant's text with its instruction, the mentions
// it tags (in the order added, at most eight, no two equal), whether the
// picker shows, its options, and the files of the agent's granted folders
// (listed once, off the main thread, when `listGrantedFiles` is called).
// `SummaryComposerRules`: the texts and checks both composers show. Main
// thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/MentionCatalog.h"
#include "OrvoUI/Model/SummaryMention.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <vector>

namespace OrvoUI::Screens {

// A chosen mention's chip: `icon` the icon's raw name.
class SummaryMentionFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryMention)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)

  public:
    SummaryMentionFace() = default;
    explicit SummaryMentionFace(Model::SummaryMention value) : value_(std::move(value)) {}

    QString id() const;
    QString label() const;
    QString icon() const;

  private:
    Model::SummaryMention value_;
};

// A line of the mention picker: a mention with its second line, dimmed
// when not `available`.
class SummaryMentionOptionFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryMentionOption)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

  public:
    SummaryMentionOptionFace() = default;
    explicit SummaryMentionOptionFace(Model::MentionOption value) : value_(std::move(value)) {}

    QString id() const { return SummaryMentionFace(value_.mention).id(); }
    QString label() const { return SummaryMentionFace(value_.mention).label(); }
    QString icon() const { return SummaryMentionFace(value_.mention).icon(); }
    QString detail() const { return QString::fromStdString(value_.detail); }
    bool available() const { return value_.available; }

  private:
    Model::MentionOption value_;
};

class SummaryAssistantDraft : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The meeting worked on, left out of the options.
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The picker was opened with the mention button.
    Q_PROPERTY(bool picking READ picking WRITE setPicking NOTIFY pickingChanged)
    Q_PROPERTY(QString words READ words NOTIFY textChanged)
    Q_PROPERTY(bool filled READ filled NOTIFY textChanged)
    Q_PROPERTY(bool pickerShown READ pickerShown NOTIFY pickerShownChanged)
    // Maps of id, label and icon, in the order added.
    Q_PROPERTY(
        QList<OrvoUI::Screens::SummaryMentionFace> mentions READ mentions NOTIFY mentionsChanged)
    Q_PROPERTY(int mentionCount READ mentionCount NOTIFY mentionsChanged)
    // Maps of id, label, detail, icon and available; workspaces, meetings,
    // then files.
    Q_PROPERTY(
        QList<OrvoUI::Screens::SummaryMentionOptionFace> options READ options NOTIFY optionsChanged)

  public:
    explicit SummaryAssistantDraft(QObject* parent = nullptr);
    ~SummaryAssistantDraft() override;

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& meetingID);
    QString text() const { return text_; }
    void setText(const QString& text);
    bool picking() const { return picking_; }
    void setPicking(bool picking);
    QString words() const;
    bool filled() const;
    bool pickerShown() const;
    QList<SummaryMentionFace> mentions() const;
    int mentionCount() const { return static_cast<int>(mentions_.size()); }
    QList<SummaryMentionOptionFace> options() const;
    const std::vector<Model::SummaryMention>& mentionList() const { return mentions_; }
    const std::vector<std::filesystem::path>& grantedFiles() const { return granted_; }

    // The option of that id, when it may be chosen; false when nothing was
    // added (eight held, a duplicate, an unknown or dimmed option).
    Q_INVOKABLE bool choose(const QString& optionID);
    // Return in the field: adds the first available option while a mention
    // is being typed. Never sends.
    Q_INVOKABLE bool complete();
    // Every mention of that id goes.
    Q_INVOKABLE void remove(const QString& mentionID);
    // The chooser's answer: its text files, each under the add rule; a
    // mention being typed is cut from the text either way.
    Q_INVOKABLE void addFiles(const QList<QUrl>& files);
    // Lists the text files of the agent's granted folders once; they join
    // the options when the listing returns.
    Q_INVOKABLE void listGrantedFiles();
    // Its composer goes: the next one starts empty, as a new draft does,
    // and lists the files again; a listing still on its way is dropped.
    Q_INVOKABLE void reset();

  signals:
    void meetingIDChanged();
    void textChanged();
    void pickingChanged();
    void pickerShownChanged();
    void mentionsChanged();
    void optionsChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    std::vector<Model::MentionOption> currentOptions() const;
    bool add(const Model::SummaryMention& mention);
    void cutQuery();
    void announcePicker(bool before);

    QString meetingID_;
    QString text_;
    bool picking_ = false;
    bool listing_ = false;
    // Moves at each reset.
    int epoch_ = 0;
    std::vector<Model::SummaryMention> mentions_;
    std::vector<std::filesystem::path> granted_;
};

class SummaryComposerRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    Q_INVOKABLE static QString assistantTitle(int selectedCharacters);
    Q_INVOKABLE static QString assistantContextLine(int mentions);
    Q_INVOKABLE static int characters(const QString& text);
    Q_INVOKABLE static bool rewriteValid(const QString& instruction);
    // `layout` an `AppEnums.WebSummaryLayout`.
    Q_INVOKABLE static QString rewriteTitle(bool part, int layout);
    Q_INVOKABLE static QString rewriteCounter(const QString& instruction);
    // Blank is nothing to keep.
    Q_INVOKABLE static bool savable(const QString& draft);
};

}  // namespace OrvoUI::Screens
