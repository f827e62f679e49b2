#include "OrvoUI/DesignSystem/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace OrvoUI::DesignSystem {

namespace {

class SystemClipboard final : public Clipboard {
  public:
    void setPlainText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), text.toUtf8());
        clipboard->setMimeData(data);
    }
    void setSelectionText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection()) return;
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), text.toUtf8());
        clipboard->setMimeData(data, QClipboard::Selection);
    }
};

}  // namespace

std::shared_ptr<Clipboard> systemClipboard() {
    static const auto clipboard = std::make_shared<SystemClipboard>();
    return clipboard;
}

}  // namespace OrvoUI::DesignSystem
