#pragma once
// The glossary screen's reads over `AppBridge.library` beside its list of
// terms (`library.glossary`): the toolbar's count text, whether the demo
// library feeds the suggestions panel and banner, its suggestions and packs,
// and a suggestion's "Add". It follows the store's glossary while the model
// lives and reads empty once it is gone. Main thread only.

#include "OrvoUI/App/Areas/LibraryArea.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace OrvoUI::Screens {

class GlossaryScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        OrvoUI::App::LibraryArea* library READ library WRITE setLibrary NOTIFY libraryChanged)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // Whether the store is the demo library's: only then do the suggestions
    // and packs show.
    Q_PROPERTY(bool sampleStore READ sampleStore NOTIFY changed)
    // Each a map of "term", "heard" ("heard 4× · Standup") and "note";
    // empty with any other store.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
    // Each a map of "icon" (raw name), "name", "count" and "installed".
    Q_PROPERTY(QVariantList packs READ packs NOTIFY changed)

  public:
    explicit GlossaryScreenModel(QObject* parent = nullptr) : QObject(parent) {}

    App::LibraryArea* library() const { return library_; }
    void setLibrary(App::LibraryArea* library);
    int count() const { return count_; }
    QString countText() const;
    bool sampleStore() const { return sampleStore_; }
    QVariantList suggestions() const;
    QVariantList packs() const;

    // Saves the suggestion of that term as a new term; a refusal (the term
    // is there already) is dropped, so a second press shows nothing.
    Q_INVOKABLE void addSuggestion(const QString& term);
    // A two-line row's second line as styled text: the definition, then
    // "Heard as " and the aliases in `heardColor`, every piece escaped.
    Q_INVOKABLE static QString secondLine(const QString& definition, const QString& aliases,
                                          const QColor& heardColor);
    // Opens the term sheet for that term, "" for a new one.
    Q_INVOKABLE void openTerm(const QString& term);

    void refresh();

  signals:
    void libraryChanged();
    void changed();

  private:
    QPointer<App::LibraryArea> library_;
    QMetaObject::Connection following_;
    int count_ = 0;
    bool sampleStore_ = false;
};

}  // namespace OrvoUI::Screens
