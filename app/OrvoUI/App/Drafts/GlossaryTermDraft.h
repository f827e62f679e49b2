#pragma once
// The glossary term sheet's state: the four fields (filled, when a term is
// edited, from the first stored entry of exactly that term once the
// component is complete), whether Save is enabled, and the model's answer to
// the last save, which any edit of a text field clears. A save the model
// accepts closes the sheet. Reads its defaults and saves nothing without an
// area or once the model is gone. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

namespace OrvoUI::App {

class AppBridge;

class GlossaryTermDraft : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY formChanged)
    // The term edited, "" for a new one; `editing` tells the two apart.
    Q_PROPERTY(QString editingTerm READ editingTerm WRITE setEditingTerm NOTIFY formChanged)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY formChanged)
    Q_PROPERTY(QString term READ term WRITE setTerm NOTIFY fieldsChanged)
    Q_PROPERTY(QString aliases READ aliases WRITE setAliases NOTIFY fieldsChanged)
    Q_PROPERTY(QString definition READ definition WRITE setDefinition NOTIFY fieldsChanged)
    // A language code; the sheet offers "EN" and "VI", and any other stored
    // code stays until the user picks one.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY fieldsChanged)
    // Whether the term holds more than spaces and tabs.
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)

  public:
    explicit GlossaryTermDraft(QObject* parent = nullptr) : QObject(parent) {}

    LibraryArea* library() const { return library_; }
    AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(AppBridge* bridge);
    QString editingTerm() const { return editingTerm_; }
    void setEditingTerm(const QString& term);
    bool editing() const { return editing_; }
    void setEditing(bool editing);
    QString title() const;
    QString saveLabel() const;
    QString term() const { return term_; }
    void setTerm(const QString& text) { setField(term_, text); }
    QString aliases() const { return aliases_; }
    void setAliases(const QString& text) { setField(aliases_, text); }
    QString definition() const { return definition_; }
    void setDefinition(const QString& text) { setField(definition_, text); }
    QString language() const { return language_; }
    void setLanguage(const QString& code);
    bool canSave() const;
    QString problem() const { return problem_; }
    bool saved() const { return saved_; }

    // Hands the fields as they stand to the model; its answer becomes
    // `problem`, and none closes the sheet.
    Q_INVOKABLE void save();

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void formChanged();
    void fieldsChanged();
    void problemChanged();
    void savedChanged();

  private:
    void setLibrary(LibraryArea* library);

    QPointer<AppBridge> bridge_;
    void setField(QString& field, const QString& text);
    void fill();

    QPointer<LibraryArea> library_;
    QString editingTerm_;
    bool editing_ = false;
    bool complete_ = false;
    QString term_;
    QString aliases_;
    QString definition_;
    QString language_ = QStringLiteral("EN");
    QString problem_;
    bool saved_ = false;
};

}  // namespace OrvoUI::App
