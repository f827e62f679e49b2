#pragma once
// What the template screens read and do, for QML. `TemplateLibrary`, made
// in QML over `AppBridge`: the store's templates as plain maps, the page's
// template by `editingTemplate`, the picker's texts and checks, the grid's
// columns, and the screens' actions (each sets `editingTemplate` first, then
// goes). `SampleTemplateDraft`: the sample editor's fields, which start
// from the demonstration values each time one is made and are never
// stored. Main thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/SampleDataResults.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace OrvoUI::Screens {

class TemplateLibrary : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // Maps of icon, name, kind, description, sections, rule and key (the
    // place in the list), in the store's order.
    Q_PROPERTY(QVariantList templates READ templates NOTIFY templatesChanged)
    Q_PROPERTY(int count READ count NOTIFY templatesChanged)
    // The store is the sample store; fixed for a run.
    Q_PROPERTY(bool sampleMode READ sampleMode NOTIFY bridgeChanged)
    // The first template named by `editingTemplate`; an empty map for none.
    Q_PROPERTY(QVariantMap page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool pageFound READ pageFound NOTIFY pageChanged)
    // The picker: whether a template is chosen, its face's texts without and
    // with the suggestion, its icon, and one check per template.
    Q_PROPERTY(bool autoDetectChecked READ autoDetectChecked NOTIFY choiceChanged)
    Q_PROPERTY(QString choiceText READ choiceText NOTIFY choiceChanged)
    Q_PROPERTY(QString suggestionText READ suggestionText NOTIFY choiceChanged)
    Q_PROPERTY(QString pickerIcon READ pickerIcon NOTIFY choiceChanged)
    Q_PROPERTY(QVariantList checks READ checks NOTIFY choiceChanged)

  public:
    explicit TemplateLibrary(QObject* parent = nullptr);

    QVariantList templates() const;
    int count() const;
    bool sampleMode() const;
    QVariantMap page() const;
    bool pageFound() const;
    bool autoDetectChecked() const;
    QString choiceText() const;
    QString suggestionText() const;
    QString pickerIcon() const;
    QVariantList checks() const;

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
    // Maps of title and instruction, in order.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(int sectionCount READ sectionCount NOTIFY sectionsChanged)
    // The language control's options, maps of label.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // Maps of icon, key and value.
    Q_PROPERTY(QVariantList rules READ rules CONSTANT)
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
    QVariantList sections() const;
    int sectionCount() const { return static_cast<int>(sections_.size()); }
    QVariantList languages() const;
    QVariantList rules() const;
    QString prompt() const;
    QString schema() const;

    Q_INVOKABLE void addSection();
    Q_INVOKABLE void removeSection(const QString& title);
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
