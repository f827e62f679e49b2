#pragma once
// Where every copy action of the app writes: the clipboard is cleared,
// then given plain text only. Tests hand views a fake.

#include <QString>

#include <memory>

namespace OrvoUI::DesignSystem {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void setPlainText(const QString& text) = 0;
};

// The desktop's clipboard.
std::shared_ptr<Clipboard> systemClipboard();

}  // namespace OrvoUI::DesignSystem
