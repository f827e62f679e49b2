#pragma once
// One speaker's transcript lines drawn as one run of wrapped prose in which
// every line keeps its own characters and rectangles, so a line can be
// tinted, marked, replaced by its translation and hit on its own; live text
// ends in a blinking caret. The paragraph model hands it a ParagraphRender;
// only a change of the text's fields rebuilds the text, anything else
// repaints. Main thread only.

#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/DesignSystem/Components/ItemTimer.h"
#include "OrvoUI/DesignSystem/Components/LineMenuEntry.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextElement.h"
#include "OrvoUI/DesignSystem/EnvironmentValues.h"
#include "OrvoUI/Model/ParagraphRecords.h"
#include "OrvoUI/Model/TranscriptMenu.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextLayout>

class QFocusEvent;
class QHoverEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace OrvoUI::DesignSystem {

// Characters of the paragraph's text as UTF-16 indices; location -1 when
// the line has none of its own.
struct CharRange {
    int location = -1;
    int length = 0;

    int end() const { return location + length; }
    bool operator==(const CharRange&) const = default;
};

class ParagraphTextItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The hovered line's details, shown by the app-wide tooltip; "" for none.
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY toolTipChanged)
    // The lines' ids, announced only when they change: the accessible line
    // elements are made per id, so a screen reader keeps its place while a
    // line's marks or text change.
    Q_PROPERTY(QStringList lineIDs READ lineIDs NOTIFY lineIDsChanged)
    // By line, what its accessible element says and where it stands (the
    // line's first rectangle; zero size for none).
    Q_PROPERTY(QList<OrvoUI::DesignSystem::ParagraphTextElement> lineElements READ lineElements
                   NOTIFY lineElementsChanged)
    // The partial text's element, with its label alone; an empty one while
    // there is no partial.
    Q_PROPERTY(bool hasPartial READ hasPartial NOTIFY partialElementChanged)
    Q_PROPERTY(OrvoUI::DesignSystem::ParagraphTextElement partialElement READ partialElement NOTIFY
                   partialElementChanged)
    // When the paragraph began and its words, the first of them only when
    // there are many ("03:07: Thanks all…"), as a screen reader names the
    // paragraph; "" without lines.
    Q_PROPERTY(QString spokenSummary READ spokenSummary NOTIFY spokenSummaryChanged)
    // Holds the focus the keys gave it (its line menu's keys act on it), so
    // the view rings it; focus a click gave shows no ring.
    Q_PROPERTY(bool visualFocus READ visualFocus NOTIFY visualFocusChanged)
    // The selection as shown (trimmed, no markup), "" for none: what Copy
    // and the Edit menu's Copy take.
    Q_PROPERTY(QString selectedText READ selectionShown NOTIFY selectedTextChanged)

  public:
    using DragStarter = std::function<void(std::unique_ptr<QMimeData> data, const QImage& image)>;

    static constexpr double textInset = 3;
    static constexpr double trailingInset = 14;
    static constexpr double noRenderGutter = 62;
    static constexpr double widestUnconstrained = 760;
    // The most words, and characters, of the spoken summary.
    static constexpr int summaryWords = 24;
    static constexpr int summaryCharacters = 160;

    explicit ParagraphTextItem(QQuickItem* parent = nullptr);
    ~ParagraphTextItem() override;

    // Takes the content; an equal render changes nothing.
    void apply(const Model::ParagraphRender& render);
    const std::optional<Model::ParagraphRender>& render() const { return render_; }
    // Replaces the timers the caret (and the pointer's waits) run on.
    void setTimerFactory(ItemTimerFactory factory);

    // The text as built, and each line's and the partial's characters.
    const QString& text() const { return text_; }
    const std::vector<CharRange>& lineRanges() const { return lineRanges_; }
    std::optional<CharRange> partialRange() const { return partialRange_; }

    // Where the render's find stands in the text, in order, and which of
    // those is its current match.
    const std::vector<CharRange>& findRanges() const { return findRanges_; }
    std::optional<std::size_t> currentFindRange() const { return currentFindRange_; }

    // Lays the text out for an item `width` wide; nothing when it already is.
    void layOut(double width);
    const std::vector<std::vector<QRectF>>& lineRects() const { return lineRects_; }
    double laidOutWidth() const { return laidOutWidth_; }
    // How many times the line rectangles were computed.
    int layoutCount() const { return layoutCount_; }
    double heightForWidth(double width);
    // The one-line width of the text.
    double naturalWidth() const;
    double lineHeight() const;
    double gutter() const;
    // Whether the text, laid out at `width`, wraps where the widest implicit
    // width would: it has no breaks of its own and takes more than one line.
    bool wrapsAtWidestImplicitWidth(double width);

    // Hit tests at the item's current width, in its coordinates.
    std::optional<int> characterIndex(QPointF point);
    std::optional<int> lineIndexAt(QPointF point);
    std::optional<QString> selectedText() const;
    QString selectionShown() const { return selectedText().value_or(QString()); }
    CharRange selectedRange() const { return selectedRange_; }
    void select(CharRange range);
    // Puts the selection as shown on the clipboard; nothing for an empty one.
    Q_INVOKABLE void copy();
    // The first rectangle of a line, or the partial's, on the screen; zero
    // outside a window or for an index out of range.
    QRectF screenFrameOfLine(int index);
    QRectF screenFrameOfPartial();

    // The paragraph's callbacks and its part of the line menu's context.
    void setActions(Model::ParagraphActions actions);
    void setMenuContext(const Model::TranscriptMenu::Context& context);
    // The paragraph's translation as shown, for "Copy Translation"; none
    // makes that command do nothing.
    void setTranslationText(std::optional<QString> text);
    void setClipboard(std::shared_ptr<Clipboard> clipboard);
    // Where the paragraph's copies go; its neighbours copy there too.
    const std::shared_ptr<Clipboard>& clipboard() const { return clipboard_; }

    // The menu of a line as it is now; none for an index out of range.
    std::optional<Model::TranscriptMenu> menuForLine(int index) const;
    void run(const Model::TranscriptMenu::Action& action, const Model::TranscriptLine& line);
    // Asks for the line's menu under its first rectangle (menuRequested).
    Q_INVOKABLE void showMenu(int line);
    // The line's menu as the popup shows it, built now and kept with a copy
    // of the line until the next one; its commands are numbered in order,
    // nested ones included. Empty for an index out of range.
    Q_INVOKABLE QList<OrvoUI::DesignSystem::LineMenuEntry> menuEntries(int line);
    // Runs the command numbered `command` of the last menu given, on the
    // line as it was then; nothing for an unknown number.
    Q_INVOKABLE void choose(int command);

    // A line's details are showing, or hover left the lines (none).
    void setOnHover(std::function<void(std::optional<Model::ParagraphHover>)> callback);
    // Hover was taken away: another paragraph took it, or the view scrolled.
    void setOnHoverCleared(std::function<void()> callback);
    // After a selection gesture, the selected text or none.
    void setOnSelectionChanged(std::function<void(std::optional<std::string>)> callback);
    // Replaces how a drag of the lines is carried out.
    void setDragStarter(DragStarter starter);

    std::optional<int> hovered() const { return hovered_; }
    // Moves hover to a line, or away from all lines.
    void setHovered(std::optional<int> index);
    void clearHoverNow();
    QString toolTip() const { return toolTip_; }
    // Plays from a line; whether it did.
    Q_INVOKABLE bool tap(int index);
    // What a drag of the paragraph carries.
    std::unique_ptr<QMimeData> dragData() const;
    // The item's own drawing at 0.7 opacity.
    QImage snapshot();
    bool caretOn() const { return caretOn_; }
    bool caretRunning() const;

    QStringList lineIDs() const { return lineIDs_; }
    QList<ParagraphTextElement> lineElements() const { return lineElements_; }
    bool hasPartial() const { return partialElement_.has_value(); }
    ParagraphTextElement partialElement() const {
        return partialElement_.value_or(ParagraphTextElement());
    }
    bool visualFocus() const { return hasActiveFocus() && keyFocus_; }
    QString spokenSummary() const { return spokenSummary_; }

    void paint(QPainter* painter) override;

  private slots:
    void onScrolled();

  signals:
    // The popup opens the line's menu at `at`, in the item's coordinates.
    void menuRequested(int line, QPointF at);
    void toolTipChanged();
    void lineIDsChanged();
    void lineElementsChanged();
    void partialElementChanged();
    void spokenSummaryChanged();
    void visualFocusChanged();
    void selectedTextChanged();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;
    void componentComplete() override;

  private:
    static bool textDiffers(const Model::ParagraphRender& a, const Model::ParagraphRender& b);
    ColorScheme scheme() const;
    void rebuildText();
    void locateFind();
    // The rectangles `range` covers at the laid-out width, widened by `slop`.
    std::vector<QRectF> rangeRects(CharRange range, double slop) const;
    void updateCaret();
    void showHover(int index);
    void setToolTip(const QString& text);
    void extendSelection(QPointF point);
    void observeScrolling();
    void scrolled();
    void updateImplicitSize();
    double currentWidth() const;
    std::optional<int> visualLineOf(int character) const;
    QRectF partialBounds();
    void requestMenu(int line, QPointF at);
    void updateAccessibility();

    std::optional<Model::ParagraphRender> render_;
    Model::ParagraphActions actions_;
    Model::TranscriptMenu::Context menuContext_;
    std::optional<QString> translationText_;
    std::shared_ptr<Clipboard> clipboard_;
    QString text_;
    QList<QTextLayout::FormatRange> formats_;
    std::unique_ptr<QTextLayout> layout_;
    std::vector<CharRange> lineRanges_;
    std::optional<CharRange> partialRange_;
    std::vector<CharRange> findRanges_;
    std::optional<std::size_t> currentFindRange_;
    std::vector<std::vector<QRectF>> lineRects_;
    double laidOutWidth_ = -1;
    int layoutCount_ = 0;
    double measuredWidth_ = -1;
    std::optional<int> hovered_;
    CharRange selectedRange_;
    bool caretOn_ = true;
    ItemTimerFactory timers_;
    std::unique_ptr<ItemTimer> caretTimer_;
    std::function<void(std::optional<Model::ParagraphHover>)> onHover_;
    std::function<void()> onHoverCleared_;
    std::function<void(std::optional<std::string>)> onSelectionChanged_;
    DragStarter dragStarter_;
    std::unique_ptr<ItemTimer> hoverDwell_;
    bool hoverShown_ = false;
    QString toolTip_;
    std::optional<int> pressed_;
    std::optional<QPointF> downPoint_;
    std::optional<int> selectionAnchor_;
    bool selecting_ = false;
    QMetaObject::Connection scrollX_;
    QMetaObject::Connection scrollY_;
    std::unique_ptr<ItemTimer> settle_;
    // Where the pointer was last seen over the item, in the scene.
    std::optional<QPointF> pointer_;
    // The commands of the menu last given to the popup, and its line.
    std::vector<Model::TranscriptMenu::Action> menuCommands_;
    std::optional<Model::TranscriptLine> menuLine_;
    QStringList lineIDs_;
    QList<ParagraphTextElement> lineElements_;
    // The focus last came from anything but the pointer.
    bool keyFocus_ = false;
    std::optional<ParagraphTextElement> partialElement_;
    QString spokenSummary_;
};

}  // namespace OrvoUI::DesignSystem
