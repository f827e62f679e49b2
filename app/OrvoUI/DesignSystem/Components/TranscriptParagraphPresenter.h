#pragma once
// What the transcript paragraph view lays out, worked out in C++ from its
// paragraph value and the window around it: the render, menu facts and
// copied translation it hands its text item, where the translation block
// and the selection card go, the hover toolbar over the hovered line and the
// selection toolbar over a selection. Every press goes to the paragraph's
// callbacks; an absent one does nothing. The hover toolbar's clearing waits
// on a scheduler tests replace. Main thread only; one change signal.

#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTranslation.h"
#include "OrvoUI/DesignSystem/Components/TranscriptParagraphValue.h"
#include "OrvoUI/Model/TranscriptParagraphView.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <string>

namespace OrvoUI::DesignSystem {

class TranscriptParagraphPresenter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::DesignSystem::TranscriptParagraphValue paragraph READ paragraph WRITE
                   setParagraph NOTIFY changed)
    Q_PROPERTY(OrvoUI::DesignSystem::ParagraphTextItem* textItem READ textItem WRITE setTextItem
                   NOTIFY changed)
    Q_PROPERTY(qreal contentWidth READ contentWidth WRITE setContentWidth NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // The system's reduce-motion setting or still frames.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(QVariantMap glossaryTips READ glossaryTips WRITE setGlossaryTips NOTIFY changed)

    Q_PROPERTY(QString identifier READ identifier NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
    Q_PROPERTY(QString firstLineID READ firstLineID NOTIFY changed)
    Q_PROPERTY(qreal gutter READ gutter NOTIFY changed)
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool blockBelow READ blockBelow NOTIFY changed)
    Q_PROPERTY(bool blockBeside READ blockBeside NOTIFY changed)
    Q_PROPERTY(
        OrvoUI::DesignSystem::ParagraphTranslation translation READ translation NOTIFY changed)
    Q_PROPERTY(bool selectionCardShown READ selectionCardShown NOTIFY changed)
    Q_PROPERTY(QString selectionOriginal READ selectionOriginal NOTIFY changed)
    Q_PROPERTY(QString selectionTranslated READ selectionTranslated NOTIFY changed)
    Q_PROPERTY(bool toolbarShown READ toolbarShown NOTIFY changed)
    Q_PROPERTY(qreal toolbarX READ toolbarX NOTIFY changed)
    Q_PROPERTY(qreal toolbarY READ toolbarY NOTIFY changed)
    // The hovered line's {bookmarked, highlighted}.
    Q_PROPERTY(QVariantMap toolbarLineState READ toolbarLineState NOTIFY changed)
    Q_PROPERTY(bool selectionToolbarShown READ selectionToolbarShown NOTIFY changed)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)

  public:
    explicit TranscriptParagraphPresenter(QObject* parent = nullptr);
    // The text item may outlive its presenter (a sibling in the view), and
    // its callbacks reach the presenter: they are taken back.
    ~TranscriptParagraphPresenter() override;

    TranscriptParagraphValue paragraph() const { return paragraph_; }
    void setParagraph(const TranscriptParagraphValue& paragraph);
    ParagraphTextItem* textItem() const { return text_; }
    void setTextItem(ParagraphTextItem* item);
    qreal contentWidth() const { return contentWidth_; }
    void setContentWidth(qreal width);
    bool dark() const { return dark_; }
    void setDark(bool dark);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    QVariantMap glossaryTips() const { return glossaryTipsForQml_; }
    void setGlossaryTips(const QVariantMap& tips);
    // Replaces where the hover toolbar's clearing waits.
    void setScheduler(Model::ParagraphHoverTracker::Scheduler scheduler);
    Model::ParagraphHoverTracker& hover() { return hover_; }

    QString identifier() const;
    QString accessibleLabel() const;
    QString firstLineID() const;
    qreal gutter() const;
    bool dimmed() const;
    bool editing() const;
    bool blockBelow() const;
    bool blockBeside() const;
    ParagraphTranslation translation() const;
    bool selectionCardShown() const;
    QString selectionOriginal() const;
    QString selectionTranslated() const;
    bool toolbarShown() const;
    qreal toolbarX() const;
    qreal toolbarY() const;
    QVariantMap toolbarLineState() const;
    bool selectionToolbarShown() const;
    QString selectedText() const { return QString::fromStdString(selectedText_.value_or("")); }

    // The hover toolbar's buttons, for the hovered line.
    Q_INVOKABLE void bookmark();
    Q_INVOKABLE void highlight();
    Q_INVOKABLE void ask();
    Q_INVOKABLE void copyLine();
    Q_INVOKABLE void more();
    Q_INVOKABLE void setToolbarHovered(bool hovered);
    // The selection toolbar's button: translates the selection once and
    // hides the toolbar.
    Q_INVOKABLE void translateSelection();
    // The selection card's buttons.
    Q_INVOKABLE void copySelectionTranslation();
    Q_INVOKABLE void clearSelectionTranslation();
    // The translation block's buttons.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void retranslate();
    Q_INVOKABLE void hideTranslation();

    // What the text reports.
    void selectionChanged(std::optional<std::string> text);

    // Made by QML, the presenter announces itself once, after all its
    // properties are set, so a new view reads it once instead of per setter.
    void classBegin() override { building_ = true; }
    void componentComplete() override;

  signals:
    void changed();

  private:
    const Model::TranscriptParagraphView* view() const { return paragraph_.view(); }
    const Model::ParagraphActions::Translation* bundle() const;
    std::optional<std::size_t> toolbarLine() const;
    void apply();
    // The text item reports to this presenter no more.
    void detachText();
    // Applies now; announces now, or once the component is complete.
    void update(bool render);

    TranscriptParagraphValue paragraph_;
    QPointer<ParagraphTextItem> text_;
    qreal contentWidth_ = 0;
    bool dark_ = false;
    bool reduceMotion_ = false;
    QVariantMap glossaryTipsForQml_;
    Model::TranscriptParagraphView::GlossaryTips glossaryTips_;
    Model::ParagraphHoverTracker::Scheduler scheduler_;
    Model::ParagraphHoverTracker hover_;
    std::optional<std::string> selectedText_;
    bool building_ = false;
};

}  // namespace OrvoUI::DesignSystem
