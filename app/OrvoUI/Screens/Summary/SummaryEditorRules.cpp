/*
 * Works out the toolbar and shelf layout from plain numbers and turns the constant format tables
 * into the lists QML shows. The free functions hold the rules and the class's static methods pass
 * QML's calls on to them, so a change to a rule belongs in the free function. No state is kept
 * between calls. The one step with an effect is the delayed return of focus, which touches the
 * view and then the controller.
 */
#include "OrvoUI/Screens/Summary/SummaryEditorRules.h"
#include "OrvoUI/Model/QtText.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <string>

namespace OrvoUI::Screens {
namespace {

// An empty command must not reach the key lookup; the empty result makes inlineFormatHelp() leave
// out the brackets.
QString keysOf(std::string_view command) {
    return command.empty() ? QString() : App::CommandKeys::keyText(qtText(command));
}

}  // namespace

bool showsSelectionToolbar(const SelectionToolbarInputs& inputs) {
    return inputs.selectionLength >= 1 && inputs.selectionVisible && !inputs.formattingOpen &&
           (!inputs.editingLocked || inputs.hasAssistance);
}

// Half-open range: `end` is never asked for, and an empty range returns `begin` without a lookup.
int selectionToolbarAnchor(int begin, int end, const std::function<QChar(int)>& characterAt) {
    for (int at = begin; at < end; ++at)
        if (!characterAt(at).isSpace()) return at;
    return begin;
}

// While editing, h is 152: an anchor at x 400 in a width of 600 asks for 540 and is held at 448,
// and an anchor at x 0 gives 152. In an editor narrower than the toolbar the left limit wins, so
// the right side runs over. The vertical limits work alike, with 30 winning when the height is
// small.
QPointF selectionToolbarCentre(QPointF anchor, double width, double height, bool editingLocked) {
    const double h = selectionToolbarHalfWidth(editingLocked);
    const double x = std::min(std::max(h, anchor.x() + h - 12), std::max(h, width - h));
    const double y = std::min(std::max(anchor.y() - 28, 30.0), std::max(height - 28, 30.0));
    return {x, y};
}

// A width of 500 gives 476, 200 gives 260, which is wider than the editor, and 800 gives 510.
double formattingShelfWidth(double width) {
    return std::min(std::max(width - 24, 260.0), 510.0);
}

int formattingShelfColumns(double shelfWidth) {
    return shelfWidth < 420 ? 2 : 4;
}

QString inlineFormatHelp(const InlineFormat& format) {
    const QString keys = keysOf(format.command);
    const QString label = qtText(format.label);
    return keys.isEmpty() ? label : label + QStringLiteral(" (") + keys + QLatin1Char(')');
}

QString formattingShelfHint() {
    const QString bold = App::OrvoCommands::keyText(App::EditorCommand::bold);
    QString italic = App::OrvoCommands::keyText(App::EditorCommand::italic);
    // Length of the part up to and including the last plus: 5 for "Ctrl+B", 0 for keys without a
    // plus. Italic is cut only if its own modifiers are exactly the same, so "Ctrl+Shift+I" stays
    // whole beside "Ctrl+B".
    const qsizetype shared = bold.lastIndexOf(QLatin1Char('+')) + 1;
    if (shared > 0 && italic.startsWith(bold.left(shared)) &&
        italic.lastIndexOf(QLatin1Char('+')) + 1 == shared)
        italic = italic.mid(shared);
    return bold + QStringLiteral(" / ") + italic;
}

QString blockStyleTitle(const QString& style) {
    for (const BlockStyleCell& cell : blockStyleCells) {
        if (qtText(Model::rawValue(cell.style)) == style) return qtText(cell.title);
    }
    return {};
}

QList<SummaryInlineFormatFace> SummaryEditorRules::inlineFormatList() {
    QList<SummaryInlineFormatFace> list;
    for (const InlineFormat& format : inlineFormats)
        list.push_back({qtText(format.glyph), qtText(format.label), qtText(format.key),
                        qtText(format.mark), inlineFormatHelp(format)});
    return list;
}

QList<SummaryBlockStyleFace> SummaryEditorRules::blockStyleList() {
    QList<SummaryBlockStyleFace> list;
    for (const BlockStyleCell& cell : blockStyleCells)
        list.push_back({qtText(Model::rawValue(cell.style)), qtText(cell.title), cell.titleSize,
                        cell.semibold, qtText(cell.description)});
    return list;
}

bool SummaryEditorRules::showsToolbar(int selectionLength, bool selectionVisible,
                                      bool formattingOpen, bool editingLocked, bool hasAssistance) {
    return showsSelectionToolbar(
        {selectionLength, selectionVisible, formattingOpen, editingLocked, hasAssistance});
}

QPointF SummaryEditorRules::toolbarCentre(QPointF anchor, qreal width, qreal height,
                                          bool editingLocked) {
    return selectionToolbarCentre(anchor, width, height, editingLocked);
}

void SummaryEditorRules::refocusLater(SummaryTextView* view, SummaryEditorController* controller) {
    if (!view) return;
    // Both pointers are guarded because either object may be destroyed before the work runs; a
    // null controller just skips the refresh.
    auto work = [view = QPointer<SummaryTextView>(view),
                 controller = QPointer<SummaryEditorController>(controller)] {
        if (!view) return;
        // Focus comes before the refresh, so that the controller reads the view with its focus
        // restored.
        if (QQuickItem* edit = view->textEdit(); edit && edit->window()) edit->forceActiveFocus();
        if (controller) controller->refresh();
    };
    if (OrvoRuntime::MainExecutor* executor = DesignSystem::viewExecutor(view))
        executor->post(std::move(work));
    else
        QTimer::singleShot(0, view, std::move(work));
}

}  // namespace OrvoUI::Screens
