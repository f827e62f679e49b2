#pragma once
// The command palette's view state over the bridge's library: the query, the
// highlighted row, the meeting being moved (workspace mode) and the shown
// entries, rebuilt whenever the model, the live session or the library
// changes. QML makes one per presentation, so each starts empty, on the
// first row and in the normal mode; it reads nothing once the model is gone.
// Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/Sheets/Palette/PaletteCommands.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::App {
class AppBridge;
}

namespace OrvoUI::Sheets {

// Roles: commandID, iconName (the icon's raw name), label, sub, keys.
class PaletteCommandListModel : public App::RecordListModel<PaletteCommand> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the palette's state")

  public:
    explicit PaletteCommandListModel(QObject* parent = nullptr);
    using RecordListModel::show;
};

class PaletteState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY libraryChanged)
    // Every change puts the highlight back on the first row.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The highlighted row; one outside the list highlights nothing.
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    // The meeting being moved; "" in the normal mode.
    Q_PROPERTY(QString moving READ moving NOTIFY movingChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY commandsChanged)
    Q_PROPERTY(OrvoUI::Sheets::PaletteCommandListModel* commands READ commands CONSTANT)
    // Whether the model shows the palette as its sheet.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

  public:
    explicit PaletteState(QObject* parent = nullptr);

    App::LibraryArea* library() const { return library_; }
    App::AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(App::AppBridge* bridge);
    QString query() const { return query_; }
    void setQuery(const QString& query);
    int index() const { return index_; }
    void setIndex(int index);
    QString moving() const;
    QString placeholder() const;
    PaletteCommandListModel* commands() { return &commands_; }
    bool shown() const { return shown_; }

    // The entries shown now.
    const std::vector<PaletteCommand>& rows() const { return commands_.rows(); }

    // Down stops on the last row (on an empty list it highlights nothing);
    // up stops on the first.
    Q_INVOKABLE void down();
    Q_INVOKABLE void up();
    // Runs the highlighted row; nothing when no row is highlighted.
    Q_INVOKABLE void submit();
    // Runs the row (a click).
    Q_INVOKABLE void activate(int row);
    // Leaves workspace mode, or closes the palette.
    Q_INVOKABLE void escape();
    Q_INVOKABLE static double cardWidth(double contentWidth);

  signals:
    void libraryChanged();
    void queryChanged();
    void indexChanged();
    void movingChanged();
    void commandsChanged();
    void shownChanged();

  private:
    void setLibrary(App::LibraryArea* library);

    QPointer<App::AppBridge> bridge_;
    std::shared_ptr<Model::AppModel> model() const;
    void follow();
    void rebuild();
    void setMoving(std::optional<std::string> moving);

    QPointer<App::LibraryArea> library_;
    std::vector<QMetaObject::Connection> following_;
    QString query_;
    int index_ = 0;
    std::optional<std::string> moving_;
    bool shown_ = false;
    PaletteCommandListModel commands_;
};

}  // namespace OrvoUI::Sheets
