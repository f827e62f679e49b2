#pragma once
// The summary editor view's rules, as plain values: when the selection
// toolbar shows and where its centre stands (from fixed half widths, never
// from a measured toolbar), the formatting shelf's width and columns, and
// the formatting controls' tables with their help texts, whose keys come
// from the command table. `SummaryEditorRules` hands them to QML.

#include "OrvoUI/Model/SummaryBlockStyle.h"
#include "OrvoUI/Screens/Summary/SummaryFormatFaces.h"

#include <QtQml/qqmlregistration.h>
#include <QChar>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <string_view>

Q_MOC_INCLUDE("OrvoUI/Screens/Summary/SummaryEditorController.h")
Q_MOC_INCLUDE("OrvoUI/Screens/Summary/SummaryTextView.h")

namespace OrvoUI::Screens {

class SummaryEditorController;
class SummaryTextView;

// Half the width the selection toolbar is taken to have: 104 points in
// viewing mode (only "Refine"), 304 while editing.
constexpr double selectionToolbarHalfWidth(bool editingLocked) {
    return editingLocked ? 52 : 152;
}

struct SelectionToolbarInputs {
    int selectionLength = 0;
    bool selectionVisible = false;
    bool formattingOpen = false;
    bool editingLocked = false;
    bool hasAssistance = false;
};

// A caret shows nothing, nor a selection out of view; the open shelf
// replaces the toolbar; in viewing mode it shows only to offer "Refine".
bool showsSelectionToolbar(const SelectionToolbarInputs& inputs);

// The position the toolbar stands by, in the part [begin, end) of a
// selection that is in view: its first character that shows, past the line
// ends and blanks that a selection dragged from the end of a line starts
// with, whose place is at the end of the line above; `begin` when nothing
// in the part shows.
int selectionToolbarAnchor(int begin, int end, const std::function<QChar(int)>& characterAt);

// The toolbar's centre in the editor's space of `width` by `height`, for a
// selection whose first visible line starts at `anchor`: its assumed left
// edge 12 left of the anchor, kept inside the width; 28 above the line,
// kept between 30 from the top and 28 above the bottom.
QPointF selectionToolbarCentre(QPointF anchor, double width, double height, bool editingLocked);

// The shelf's width in an editor `width` wide: min(max(width - 24, 260), 510).
double formattingShelfWidth(double width);
// 2 below 420 points, 4 from there.
int formattingShelfColumns(double shelfWidth);

struct InlineFormat {
    std::string_view glyph;
    std::string_view label;
    std::string_view key;  // "summary.format." + key; the controller's property
    // The text view's mark (SummaryTextView::toggleInline).
    std::string_view mark;
    // The command table's id of its keys; empty for none.
    std::string_view command;
};

// In the order the buttons stand.
inline constexpr std::array<InlineFormat, 4> inlineFormats = {{
    {"B", "Bold", "bold", "strong", "bold"},
    {"I", "Italic", "italic", "emphasis", "italic"},
    {"S", "Strikethrough", "strike", "strikethrough", "strikethrough"},
    {"</>", "Inline code", "code", "code", ""},
}};

struct BlockStyleCell {
    Model::SummaryBlockStyle style;
    std::string_view title;
    double titleSize;
    bool semibold;
    std::string_view description;
};

// In the order of SummaryBlockStyle, the shelf's grid order.
inline constexpr std::array<BlockStyleCell, 8> blockStyleCells = {{
    {Model::SummaryBlockStyle::body, "Paragraph", 13, false, "Notes and details"},
    {Model::SummaryBlockStyle::heading1, "Title", 22, true, "Document title"},
    {Model::SummaryBlockStyle::heading2, "Section", 18, true, "Major topic"},
    {Model::SummaryBlockStyle::heading3, "Subheading", 15, true, "Within a topic"},
    {Model::SummaryBlockStyle::bullet, "Bulleted list", 13, false, "Unordered points"},
    {Model::SummaryBlockStyle::numbered, "Numbered list", 13, false, "Ordered steps"},
    {Model::SummaryBlockStyle::quote, "Quote", 13, false, "Quoted passage"},
    {Model::SummaryBlockStyle::code, "Code block", 13, false, "Fixed-width text"},
}};

// "Strikethrough (Ctrl+Shift+X)"; the label alone for a format without keys.
QString inlineFormatHelp(const InlineFormat& format);
// The shelf's hint, "Ctrl+B / I": bold's keys, then italic's without the
// modifiers the two share.
QString formattingShelfHint();
// The title of a style's raw value ("heading3" → "Subheading"); "" for an
// unknown one.
QString blockStyleTitle(const QString& style);

class SummaryEditorRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // In button order.
    Q_PROPERTY(QList<OrvoUI::Screens::SummaryInlineFormatFace> inlineFormats READ inlineFormatList
                   CONSTANT)
    // In grid order.
    Q_PROPERTY(
        QList<OrvoUI::Screens::SummaryBlockStyleFace> blockStyles READ blockStyleList CONSTANT)
    Q_PROPERTY(QString shelfHint READ shelfHint CONSTANT)

  public:
    explicit SummaryEditorRules(QObject* parent = nullptr) : QObject(parent) {}

    static QList<SummaryInlineFormatFace> inlineFormatList();
    static QList<SummaryBlockStyleFace> blockStyleList();
    static QString shelfHint() { return formattingShelfHint(); }

    Q_INVOKABLE static bool showsToolbar(int selectionLength, bool selectionVisible,
                                         bool formattingOpen, bool editingLocked,
                                         bool hasAssistance);
    Q_INVOKABLE static QPointF toolbarCentre(QPointF anchor, qreal width, qreal height,
                                             bool editingLocked);
    Q_INVOKABLE static qreal shelfWidth(qreal width) { return formattingShelfWidth(width); }
    Q_INVOKABLE static int shelfColumns(qreal width) { return formattingShelfColumns(width); }
    Q_INVOKABLE static QString styleTitle(const QString& style) { return blockStyleTitle(style); }
    // After a mode change, one turn of the view's executor later (when the
    // text edit has taken its new read-only state): the keys go back to the
    // text and the controller reads it afresh, so the toolbar shows the new
    // mode at once. Nothing happens once the view is gone.
    Q_INVOKABLE static void refocusLater(OrvoUI::Screens::SummaryTextView* view,
                                         OrvoUI::Screens::SummaryEditorController* controller);
};

}  // namespace OrvoUI::Screens
