#include "OrvoUI/App/FolderChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QWindow>

namespace OrvoUI::App {

FolderChooser::FolderChooser(QObject* parent)
    : QObject(parent), picker_(std::make_shared<PortalPicker>()) {}

FolderChooser::~FolderChooser() {
    if (dialog_) dialog_->deleteLater();
}

void FolderChooser::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    emit titleChanged();
}

void FolderChooser::setAcceptLabel(const QString& label) {
    if (label == acceptLabel_) return;
    acceptLabel_ = label;
    emit acceptLabelChanged();
}

void FolderChooser::open() {
    if (asking_) return;
    asking_ = true;
    emit visibleChanged();
    picker_->pickFolder(title_, acceptLabel_, this,
                        [this](PickOutcome outcome) { answered(std::move(outcome)); });
}

void FolderChooser::answered(PickOutcome outcome) {
    switch (outcome.kind) {
        case PickOutcome::Kind::chosen:
            finish(outcome.urls.empty() ? QUrl() : outcome.urls.front());
            return;
        case PickOutcome::Kind::cancelled:
            finish({});
            return;
        case PickOutcome::Kind::unavailable:
            openDialog();
            return;
    }
}

void FolderChooser::openDialog() {
    // Qt's widget dialogs need the widget application the app runs as.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        finish({});
        return;
    }
    // Its Directory mode answers the folder shown unless the user picks one
    // in the list, and lets an empty folder be chosen; Qt Quick's folder
    // dialog answers the first child it highlights instead.
    auto* dialog = new QFileDialog(nullptr, title_, QDir::homePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!acceptLabel_.isEmpty()) dialog->setLabelText(QFileDialog::Accept, acceptLabel_);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Without a widget to belong to, the dialog would be the app's own
    // window to the window manager, with a taskbar entry of its own; it
    // belongs to the window it was asked from.
    if (QWindow* owner = QGuiApplication::focusWindow()) {
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(owner);
    }
    dialog_ = dialog;
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        const QStringList files = dialog->selectedFiles();
        finish(result == QDialog::Accepted && !files.isEmpty() ? QUrl::fromLocalFile(files.front())
                                                               : QUrl());
    });
    dialog->open();
}

void FolderChooser::finish(const QUrl& folder) {
    dialog_ = nullptr;
    asking_ = false;
    emit visibleChanged();
    if (folder.isValid() && !folder.isEmpty()) emit chosen(folder);
}

}  // namespace OrvoUI::App
