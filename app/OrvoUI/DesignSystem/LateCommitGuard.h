#pragma once
// Drops an input method's second commit of the word it has just committed.
// On a click or a focus change, Qt's IBus input context commits the word
// being composed itself and then resets the engine; Unikey answers the
// reset by committing the same word again, to wherever the caret or the
// focus has gone by then. Installed on the application, the guard sees the
// input method events of every text input: a commit of exactly the word
// committed from its pre-edit, with no key and no new pre-edit since, is
// that second one. Main thread.

#include <QObject>
#include <QString>

class QCoreApplication;
class QEvent;

namespace OrvoUI::DesignSystem {

class LateCommitGuard : public QObject {
    Q_OBJECT

  public:
    // Watches every event of `application` while the guard lives.
    explicit LateCommitGuard(QCoreApplication& application);
    ~LateCommitGuard() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QCoreApplication& application_;
    // The word of the last pre-edit shown, until it is committed or dropped.
    QString composing_;
    // The word just committed from that pre-edit, which a late commit
    // would repeat; cleared by a key, a new pre-edit or another commit.
    QString committed_;
};

}  // namespace OrvoUI::DesignSystem
