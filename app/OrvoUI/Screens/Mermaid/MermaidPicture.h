#pragma once
// A diagram's drawing as an item: the picture of a MermaidDiagramState
// scaled into the item's box with its aspect kept; its implicit size is the
// picture's size in points.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

class QPainter;

namespace OrvoUI::Screens {

class MermaidDiagramState;

class MermaidPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::Screens::MermaidDiagramState* diagram READ diagram WRITE setDiagram NOTIFY
                   diagramChanged)

  public:
    explicit MermaidPicture(QQuickItem* parent = nullptr);

    MermaidDiagramState* diagram() const { return diagram_; }
    void setDiagram(MermaidDiagramState* diagram);
    QImage image() const { return image_; }
    void paint(QPainter* painter) override;

  signals:
    void diagramChanged();

  private:
    void follow();

    QPointer<MermaidDiagramState> diagram_;
    QMetaObject::Connection connection_;
    QImage image_;
};

}  // namespace OrvoUI::Screens
