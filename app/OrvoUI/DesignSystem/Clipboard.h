#pragma once
// Where every copy action of the app writes: the clipboard is cleared,
// then given plain text only; a text selection also offers its text as the
// desktop's primary selection. Tests hand views a fake.

#include <QString>

#include <memory>

namespace OrvoUI::DesignSystem {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void setPlainText(const QString& text) = 0;
    // The X primary selection, which a middle click pastes; nothing where
    // the desktop has none.
    virtual void setSelectionText(const QString& text) { (void)text; }
};

// The desktop's clipboard.
std::shared_ptr<Clipboard> systemClipboard();

}  // namespace OrvoUI::DesignSystem
