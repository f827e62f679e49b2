#pragma once
// The key rule of every read-only text the user can select: it keeps Copy
// and Select All for its selection and lets every other shortcut through
// to the app. A Qt Quick TextEdit claims each shortcut while it has the
// focus, read-only or not, so one click on such a text would stop the
// app's keys (the palette, the screens, the menus) until the focus moved;
// `Keys.onShortcutOverride` never sees those keys before the TextEdit does.
// QML: `TextEdit { readOnly: true; ReadOnlyText.passesShortcuts: true }`.
// The rule holds only while the text is read-only. Main thread only.

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QKeyEvent;

namespace OrvoUI::DesignSystem {

class ReadOnlyTextKeys;

// Holds the attached properties; never created.
class ReadOnlyText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ReadOnlyText only has attached properties")
    QML_ATTACHED(OrvoUI::DesignSystem::ReadOnlyTextKeys)

  public:
    static ReadOnlyTextKeys* qmlAttachedProperties(QObject* object);

    // The keys a read-only text keeps for itself.
    static bool keeps(const QKeyEvent& event);
};

class ReadOnlyTextKeys : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool passesShortcuts READ passesShortcuts WRITE setPassesShortcuts NOTIFY
                   passesShortcutsChanged)

  public:
    explicit ReadOnlyTextKeys(QObject* target);

    bool passesShortcuts() const { return passes_; }
    void setPassesShortcuts(bool passes);

  signals:
    void passesShortcutsChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QObject* target_;
    bool passes_ = false;
};

}  // namespace OrvoUI::DesignSystem
