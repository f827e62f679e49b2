#pragma once
// Mirrors, for the editor's toolbars, the block style and inline marks at
// the selection of one SummaryTextView and where a toolbar for it stands.
// Every property notifies only on a real change. Main thread.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

Q_MOC_INCLUDE("OrvoUI/Screens/Summary/SummaryTextView.h")

namespace OrvoUI::Screens {

class SummaryTextView;

class SummaryEditorController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString style READ style NOTIFY styleChanged)
    Q_PROPERTY(bool bold READ bold NOTIFY boldChanged)
    Q_PROPERTY(bool italic READ italic NOTIFY italicChanged)
    Q_PROPERTY(bool strike READ strike NOTIFY strikeChanged)
    Q_PROPERTY(bool code READ code NOTIFY codeChanged)
    Q_PROPERTY(int selectionLength READ selectionLength NOTIFY selectionLengthChanged)
    Q_PROPERTY(int selectionLocation READ selectionLocation NOTIFY selectionLocationChanged)
    // In the viewport's space: the top-left corner of the caret, or of the
    // first selected character that shows on a line wholly in view.
    Q_PROPERTY(QPointF selectionAnchor READ selectionAnchor NOTIFY selectionAnchorChanged)
    Q_PROPERTY(bool selectionVisible READ selectionVisible NOTIFY selectionVisibleChanged)
    Q_PROPERTY(OrvoUI::Screens::SummaryTextView* view READ view WRITE setView NOTIFY viewChanged)

  public:
    explicit SummaryEditorController(QObject* parent = nullptr);

    QString style() const { return style_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    bool strike() const { return strike_; }
    bool code() const { return code_; }
    int selectionLength() const { return selectionLength_; }
    int selectionLocation() const { return selectionLocation_; }
    QPointF selectionAnchor() const { return selectionAnchor_; }
    bool selectionVisible() const { return selectionVisible_; }
    SummaryTextView* view() const { return view_; }
    void setView(SummaryTextView* view);

    Q_INVOKABLE void refresh();

  signals:
    void styleChanged();
    void boldChanged();
    void italicChanged();
    void strikeChanged();
    void codeChanged();
    void selectionLengthChanged();
    void selectionLocationChanged();
    void selectionAnchorChanged();
    void selectionVisibleChanged();
    void viewChanged();

  private:
    QString style_ = QStringLiteral("body");
    bool bold_ = false;
    bool italic_ = false;
    bool strike_ = false;
    bool code_ = false;
    int selectionLength_ = 0;
    int selectionLocation_ = 0;
    QPointF selectionAnchor_;
    bool selectionVisible_ = false;
    QPointer<SummaryTextView> view_;
};

}  // namespace OrvoUI::Screens
