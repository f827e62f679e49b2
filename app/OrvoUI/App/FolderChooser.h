#pragma once
// Asks the user for one folder (`FolderChooser` in QML): the desktop
// portal's file chooser where there is one, else Qt's own folder dialog.
// Either answers the folder the user chose: the one they are in, or one they
// picked in its list, never a child the list merely highlights; a folder
// without subfolders can be chosen as well. `chosen` comes once per `open()`
// that was not cancelled; main thread only.
//
//     FolderChooser {
//         id: chooser; title: qsTr("…"); acceptLabel: qsTr("Use Folder")
//         onChosen: folder => AppBridge.gate.importSpeechModels(folder)
//     }

#include "OrvoUI/App/Picker.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

#include <QFileDialog>

namespace OrvoUI::App {

class FolderChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString acceptLabel READ acceptLabel WRITE setAcceptLabel NOTIFY acceptLabelChanged)
    // A dialog of either kind is open.
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

  public:
    explicit FolderChooser(QObject* parent = nullptr);
    ~FolderChooser() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString acceptLabel() const { return acceptLabel_; }
    void setAcceptLabel(const QString& label);
    bool isVisible() const { return asking_; }

    // Does nothing while a dialog is open.
    Q_INVOKABLE void open();

    // The portal in use; tests script it.
    void setPicker(std::shared_ptr<Picker> picker) { picker_ = std::move(picker); }
    // Qt's dialog while it is open, none otherwise.
    QFileDialog* dialog() const { return dialog_; }

  signals:
    void chosen(const QUrl& folder);
    void titleChanged();
    void acceptLabelChanged();
    void visibleChanged();

  private:
    void answered(PickOutcome outcome);
    void openDialog();
    void finish(const QUrl& folder);

    QString title_;
    QString acceptLabel_;
    std::shared_ptr<Picker> picker_;
    QPointer<QFileDialog> dialog_;
    bool asking_ = false;
};

}  // namespace OrvoUI::App
