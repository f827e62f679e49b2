#pragma once
// How a read-only text that shows marks copies its selection: as the plain
// text it shows, through the app's clipboard, as the transcript and the
// copy buttons do. A Qt Quick TextEdit's own copy writes HTML with the
// document's colours (near-white in the dark scheme) and sizes, from its
// keys, from the Edit menu (which runs its copy()) and into the desktop's
// primary selection; each of those writes the plain text instead.
// QML: `TextEdit { readOnly: true; PlainTextCopy.enabled: true }`. Main
// thread only.

#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/DesignSystem/PrimarySelectionWatch.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include <memory>

class QQuickItem;

namespace OrvoUI::DesignSystem {

class PlainTextCopyRule;

// Holds the attached properties; never created.
class PlainTextCopy : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PlainTextCopy only has attached properties")
    QML_ATTACHED(OrvoUI::DesignSystem::PlainTextCopyRule)

  public:
    static PlainTextCopyRule* qmlAttachedProperties(QObject* object);
};

class PlainTextCopyRule : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

  public:
    explicit PlainTextCopyRule(QObject* target);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // The selection's plain text onto the clipboard; nothing for a caret.
    // The Edit menu's copy (App::TextEditTarget) runs this one.
    Q_INVOKABLE void copy();

    // The dynamic property of a text edit naming the object whose edit
    // operations the Edit menu runs (App::TextEditTarget::operationsProperty).
    static constexpr const char* operationsProperty = "orvoEditOperations";

  signals:
    void enabledChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString selectedText() const;

    QPointer<QQuickItem> target_;
    std::shared_ptr<Clipboard> clipboard_;
    PrimarySelectionWatch primary_;
    bool enabled_ = false;
};

}  // namespace OrvoUI::DesignSystem
