/*
 * Puts text on the desktop's clipboard, and on its primary selection where there is one, through
 * one shared object that keeps no state of its own.
 */
#include "OrvoUI/DesignSystem/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace OrvoUI::DesignSystem {

namespace {

QMimeData* plainTextData(const QString& text) {
    auto* data = new QMimeData;
    // Set as raw UTF-8 bytes under a single type, so no other format is offered.
    data->setData(QStringLiteral("text/plain"), text.toUtf8());
    return data;
}

class SystemClipboard final : public Clipboard {
  public:
    void setPlainText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // QClipboard takes ownership of the data, so each call needs a fresh object.
        clipboard->setMimeData(plainTextData(text));
    }
    void setSelectionText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            clipboard->setMimeData(plainTextData(text), QClipboard::Selection);
    }
};

}  // namespace

std::shared_ptr<Clipboard> systemClipboard() {
    static const auto clipboard = std::make_shared<SystemClipboard>();
    return clipboard;
}

}  // namespace OrvoUI::DesignSystem
