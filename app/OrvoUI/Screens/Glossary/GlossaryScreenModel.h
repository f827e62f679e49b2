#pragma once
// The glossary screen's reads over `AppBridge` (its library) beside its list of
// terms (`library.glossary`): the toolbar's count text, whether the demo
// library feeds the suggestions panel and banner, its suggestions and packs,
// and a suggestion's "Add". It follows the store's glossary while the model
// lives and reads empty once it is gone. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace OrvoUI::App {
class AppBridge;
}

namespace OrvoUI::Screens {

// A term the demo library suggests: `heard` reads "heard 4× · Standup".
class GlossarySuggestionFace {
    Q_GADGET
    QML_VALUE_TYPE(glossarySuggestionFace)
    Q_PROPERTY(QString term READ term CONSTANT)
    Q_PROPERTY(QString heard READ heard CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)

  public:
    GlossarySuggestionFace() = default;
    explicit GlossarySuggestionFace(Model::SampleData::GlossarySuggestion suggestion)
        : value_(std::move(suggestion)) {}

    QString term() const { return QString::fromStdString(value_.term); }
    QString heard() const;
    QString note() const { return QString::fromStdString(value_.note); }

    bool operator==(const GlossarySuggestionFace& other) const { return value_ == other.value_; }

  private:
    Model::SampleData::GlossarySuggestion value_;
};

// A pack of terms in the demo library: `icon` the icon's raw name.
class GlossaryPackFace {
    Q_GADGET
    QML_VALUE_TYPE(glossaryPackFace)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString count READ count CONSTANT)
    Q_PROPERTY(bool installed READ installed CONSTANT)

  public:
    GlossaryPackFace() = default;
    explicit GlossaryPackFace(Model::SampleData::Pack pack) : value_(std::move(pack)) {}

    QString icon() const;
    QString name() const { return QString::fromStdString(value_.name); }
    QString count() const { return QString::fromStdString(value_.count); }
    bool installed() const { return value_.installed; }

    bool operator==(const GlossaryPackFace& other) const { return value_ == other.value_; }

  private:
    Model::SampleData::Pack value_;
};

class GlossaryScreenModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY libraryChanged)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // Whether the store is the demo library's: only then do the suggestions
    // and packs show.
    Q_PROPERTY(bool sampleStore READ sampleStore NOTIFY changed)
    // Both empty with any other store.
    Q_PROPERTY(
        QList<OrvoUI::Screens::GlossarySuggestionFace> suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Screens::GlossaryPackFace> packs READ packs NOTIFY changed)
    // The library's terms, the bridge's one list of them.
    Q_PROPERTY(OrvoUI::App::GlossaryTermListModel* glossary READ glossary NOTIFY libraryChanged)

  public:
    explicit GlossaryScreenModel(QObject* parent = nullptr) : QObject(parent) {}

    App::LibraryArea* library() const { return library_; }
    App::AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(App::AppBridge* bridge);
    int count() const { return count_; }
    QString countText() const;
    bool sampleStore() const { return sampleStore_; }
    QList<GlossarySuggestionFace> suggestions() const;
    QList<GlossaryPackFace> packs() const;
    App::GlossaryTermListModel* glossary() const {
        return library_ ? library_->glossary() : nullptr;
    }

    // Saves the suggestion of that term as a new term; a refusal (the term
    // is there already) is dropped, so a second press shows nothing.
    Q_INVOKABLE void addSuggestion(const QString& term);
    // A two-line row's second line as styled text: the definition, then
    // "Heard as " and the aliases in `heardColor`, every piece escaped.
    Q_INVOKABLE static QString secondLine(const QString& definition, const QString& aliases,
                                          const QColor& heardColor);
    // Opens the term sheet for that term, "" for a new one.
    Q_INVOKABLE void openTerm(const QString& term);
    // Deletes the term behind the undo toast.
    Q_INVOKABLE void deleteTerm(const QString& term);

    void refresh();

  signals:
    void libraryChanged();
    void changed();

  private:
    void setLibrary(App::LibraryArea* library);

    QPointer<App::AppBridge> bridge_;
    QPointer<App::LibraryArea> library_;
    QMetaObject::Connection following_;
    int count_ = 0;
    bool sampleStore_ = false;
};

}  // namespace OrvoUI::Screens
