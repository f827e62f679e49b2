#include "OrvoUI/DesignSystem/LateCommitGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>

namespace OrvoUI::DesignSystem {

LateCommitGuard::LateCommitGuard(QCoreApplication& application) : application_(application) {
    application_.installEventFilter(this);
}

LateCommitGuard::~LateCommitGuard() {
    application_.removeEventFilter(this);
}

bool LateCommitGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A key the input method let through: whatever it commits next is
        // typed anew.
        committed_.clear();
        composing_.clear();
    } else if (event->type() == QEvent::InputMethod) {
        const auto& input = static_cast<const QInputMethodEvent&>(*event);
        const QString& commit = input.commitString();
        if (!commit.isEmpty()) {
            if (commit == committed_ && input.preeditString().isEmpty() &&
                input.replacementLength() == 0) {
                committed_.clear();
                return true;
            }
            committed_ = commit == composing_ ? commit : QString();
            composing_.clear();
        }
        // A word composed anew is the user's, even the same word again; an
        // empty pre-edit only hides the one shown, and may come between the
        // two commits.
        if (!input.preeditString().isEmpty()) {
            committed_.clear();
            composing_ = input.preeditString();
        } else if (commit.isEmpty()) {
            composing_.clear();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace OrvoUI::DesignSystem
