#pragma once
// The translation shown inline in the document canvas: under each source
// paragraph of the editor a row holds its translated paragraph (paired by
// index when both have as many paragraphs, else the whole translation under
// the last one), and the source paragraph's bottom margin grows by the row's
// height + 12 so that the next paragraph starts below it. The old margin is
// kept in a block property that is never serialised and put back before
// every rebuild, unless a block style changed the margin meanwhile. These
// format-only changes run without counting as edits: they reach neither the
// undo stack nor the binding. Rows are QML items; this computes their text,
// height and place. Main thread.

#include "OrvoUI/Model/AttributedText.h"
#include "OrvoUI/Screens/Summary/InlineTranslationRowPlace.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTextDocument>

Q_MOC_INCLUDE("OrvoUI/Screens/Summary/SummaryTextView.h")

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace OrvoUI::Screens {

class SummaryTextView;

class SummaryInlineTranslationLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::Screens::SummaryTextView* view READ view WRITE setView NOTIFY viewChanged)
    // In paragraph order.
    Q_PROPERTY(QList<OrvoUI::Screens::InlineTranslationRowPlace> rows READ rows NOTIFY rowsChanged)
    // The lowest row's bottom from the editor's top; -1 without rows.
    Q_PROPERTY(qreal bottom READ bottom NOTIFY rowsChanged)
    // What QML binds; each change lays the rows out on a later turn.
    Q_PROPERTY(QString translation READ translation WRITE setTranslationText NOTIFY inputChanged)
    Q_PROPERTY(bool inProgress READ inProgress WRITE setInProgress NOTIFY inputChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY inputChanged)

  public:
    static constexpr qreal gap = 8;       // between a paragraph's text and its row
    static constexpr qreal spacing = 12;  // added below the row
    static constexpr qreal maximumSize = 15;
    static constexpr qreal bodySize = 14;

    explicit SummaryInlineTranslationLayout(QObject* parent = nullptr);
    ~SummaryInlineTranslationLayout() override;

    SummaryTextView* view() const { return view_; }
    void setView(SummaryTextView* view);

    // An empty text is no translation. Rows change at the next prepare.
    Q_INVOKABLE void setTranslation(const QString& markdown, bool inProgress);
    // Rebuilds the rows when the text, the width or the translation changed
    // (or markDirty was called), then places them.
    Q_INVOKABLE void prepare(qreal width);
    Q_INVOKABLE void position();
    // The editor's text was replaced from outside.
    Q_INVOKABLE void markDirty();

    QString translation() const { return pendingTranslation_; }
    void setTranslationText(const QString& markdown);
    bool inProgress() const { return pendingInProgress_; }
    void setInProgress(bool inProgress);
    qreal width() const { return pendingWidth_; }
    void setWidth(qreal width);
    // Fills a row's read-only text edit with its paragraph.
    Q_INVOKABLE void fillRow(int row, QQuickItem* textEdit) const;

    QList<InlineTranslationRowPlace> rows() const;
    qreal bottom() const;
    // How many rebuilds ran: prepare calls that changed nothing do not count.
    int rebuilds() const { return rebuilds_; }
    // A row's paragraph as shown: trailing line breaks dropped, restyled.
    Model::AttributedText rowText(int row) const;

    // The paragraphs of a text as [start, end) with their line break.
    static std::vector<std::pair<std::size_t, std::size_t>> paragraphs(std::u16string_view text);
    // Only the pending marker is left once the list markers and white
    // space are taken off.
    static bool isPending(const Model::AttributedText& paragraph);

  signals:
    void viewChanged();
    void rowsChanged();
    void inputChanged();

  private:
    struct Row {
        int index = 0;
        int block = 0;  // the source block's number
        Model::AttributedText text;
        qreal height = 0;
        qreal width = 0;  // the text width it was measured for
        qreal y = 0;
    };
    void requestLayout();
    // By source block: the space its row takes below it. Every other block
    // gets its own margin back.
    void applySpacing(const std::map<int, qreal>& reserved);
    static Model::AttributedText restyled(const Model::AttributedText& paragraph);
    qreal measure(const Model::AttributedText& text, qreal width) const;

    QPointer<SummaryTextView> view_;
    std::optional<Model::AttributedText> rendered_;
    bool inProgress_ = false;
    QString translation_;
    QString source_;
    qreal width_ = 0;
    bool dirty_ = true;
    int rebuilds_ = 0;
    std::vector<Row> rows_;
    QString pendingTranslation_;
    bool pendingInProgress_ = false;
    qreal pendingWidth_ = 0;
    bool scheduled_ = false;
};

}  // namespace OrvoUI::Screens
