#pragma once
// What the template screens read and do, for QML. `TemplateLibrary`, made
// in QML over `AppBridge`: the store's templates as faces, the page's
// template by `editingTemplate`, the picker's texts and checks, the grid's
// columns, and the screens' actions (each sets `editingTemplate` first, then
// goes). `SampleTemplateDraft`: the sample editor's fields, which start
// from the demonstration values each time one is made and are never
// stored. Main thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"
#include "OrvoUI/Model/SummaryTemplate.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace OrvoUI::Screens {

// One template as its page reads it: `icon` the icon's raw name, the
// section titles in order.
class TemplateFace {
    Q_GADGET
    QML_VALUE_TYPE(templateFace)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QStringList sections READ sections CONSTANT)
    Q_PROPERTY(QString rule READ rule CONSTANT)

  public:
    TemplateFace() = default;
    explicit TemplateFace(Model::SummaryTemplate value) : value_(std::move(value)) {}

    QString icon() const;
    QString name() const { return QString::fromStdString(value_.name); }
    QString kind() const { return QString::fromStdString(value_.kind); }
    QString description() const { return QString::fromStdString(value_.description); }
    QStringList sections() const;
    QString rule() const { return QString::fromStdString(value_.rule); }

    bool operator==(const TemplateFace& other) const { return value_ == other.value_; }

  private:
    Model::SummaryTemplate value_;
};

// A section of the sample template being edited.
class TemplateSectionFace {
    Q_GADGET
    QML_VALUE_TYPE(templateSection)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString instruction READ instruction CONSTANT)

  public:
    TemplateSectionFace() = default;
    explicit TemplateSectionFace(Model::SampleData::TemplateSection value)
        : value_(std::move(value)) {}

    QString title() const { return QString::fromStdString(value_.title); }
    QString instruction() const { return QString::fromStdString(value_.instruction); }

    bool operator==(const TemplateSectionFace& other) const { return value_ == other.value_; }

  private:
    Model::SampleData::TemplateSection value_;
};

// A rule line of the sample template: `icon` the icon's raw name.
class TemplateRuleFace {
    Q_GADGET
    QML_VALUE_TYPE(templateRule)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString value READ value CONSTANT)

  public:
    TemplateRuleFace() = default;
    explicit TemplateRuleFace(Model::SampleData::TemplateRule rule) : rule_(std::move(rule)) {}

    QString icon() const;
    QString key() const { return QString::fromStdString(rule_.key); }
    QString value() const { return QString::fromStdString(rule_.value); }

    bool operator==(const TemplateRuleFace& other) const { return rule_ == other.rule_; }

  private:
    Model::SampleData::TemplateRule rule_;
};

class TemplateLibrary : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // In the store's order. The grid keeps its cards by place (a face has
    // no key), so templates of one name each keep a card.
    Q_PROPERTY(
        QList<OrvoUI::Screens::TemplateFace> templates READ templates NOTIFY templatesChanged)
    Q_PROPERTY(int count READ count NOTIFY templatesChanged)
    // The store is the sample store; fixed for a run.
    Q_PROPERTY(bool sampleMode READ sampleMode NOTIFY bridgeChanged)
    // The first template named by `editingTemplate`; an empty face for none.
    Q_PROPERTY(OrvoUI::Screens::TemplateFace page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool pageFound READ pageFound NOTIFY pageChanged)
    // The picker: whether a template is chosen, its face's texts without and
    // with the suggestion, its icon, and one check per template.
    Q_PROPERTY(bool autoDetectChecked READ autoDetectChecked NOTIFY choiceChanged)
    Q_PROPERTY(QString choiceText READ choiceText NOTIFY choiceChanged)
    Q_PROPERTY(QString suggestionText READ suggestionText NOTIFY choiceChanged)
    Q_PROPERTY(QString pickerIcon READ pickerIcon NOTIFY choiceChanged)
    Q_PROPERTY(QList<bool> checks READ checks NOTIFY choiceChanged)

  public:
    explicit TemplateLibrary(QObject* parent = nullptr);

    QList<TemplateFace> templates() const;
    int count() const;
    bool sampleMode() const;
    TemplateFace page() const;
    bool pageFound() const;
    bool autoDetectChecked() const;
    QString choiceText() const;
    QString suggestionText() const;
    QString pickerIcon() const;
    QList<bool> checks() const;

    // 0 for XS up to 4 for XL.
    Q_INVOKABLE int columns(int sizeClass) const;
    // Choosing the checked item changes nothing.
    Q_INVOKABLE void choose(const QString& name);
    Q_INVOKABLE void chooseAutoDetect();
    Q_INVOKABLE void open(const QString& name);
    Q_INVOKABLE void newTemplate();
    Q_INVOKABLE void backToTemplates();
    Q_INVOKABLE void search();
    Q_INVOKABLE void save();

  signals:
    void templatesChanged();
    void pageChanged();
    void choiceChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
};

class SampleTemplateDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY summaryChanged)
    Q_PROPERTY(bool extractActions READ extractActions WRITE setExtractActions NOTIFY
                   extractActionsChanged)
    Q_PROPERTY(int language READ language WRITE setLanguage NOTIFY languageChanged)
    // In order.
    Q_PROPERTY(
        QList<OrvoUI::Screens::TemplateSectionFace> sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(int sectionCount READ sectionCount NOTIFY sectionsChanged)
    // The language control's options, maps of label.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QList<OrvoUI::Screens::TemplateRuleFace> rules READ rules CONSTANT)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
    Q_PROPERTY(QString schema READ schema CONSTANT)

  public:
    explicit SampleTemplateDraft(QObject* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QString summary() const { return summary_; }
    void setSummary(const QString& summary);
    bool extractActions() const { return extractActions_; }
    void setExtractActions(bool on);
    int language() const { return language_; }
    void setLanguage(int index);
    QList<TemplateSectionFace> sections() const;
    int sectionCount() const { return static_cast<int>(sections_.size()); }
    QVariantList languages() const;
    QList<TemplateRuleFace> rules() const;
    QString prompt() const;
    QString schema() const;

    Q_INVOKABLE void addSection();
    // Removes every section with the title of row `row`. Returns the row
    // whose remove button takes the keys that were on row `keysRow`'s, -1
    // when no row is left for them (the Add button takes them) or they were
    // on none (`keysRow` -1).
    Q_INVOKABLE int removeSection(int row, int keysRow);
    // The seven default sections; the other fields stay.
    Q_INVOKABLE void reset();

  signals:
    void nameChanged();
    void summaryChanged();
    void extractActionsChanged();
    void languageChanged();
    void sectionsChanged();

  private:
    QString name_;
    QString summary_;
    bool extractActions_ = true;
    int language_ = 0;
    std::vector<Model::SampleData::TemplateSection> sections_;
};

}  // namespace OrvoUI::Screens
