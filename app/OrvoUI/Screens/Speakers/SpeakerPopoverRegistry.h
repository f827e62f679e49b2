#pragma once
// Where a transcript's rename popover goes: the speaker headers of the open
// turn report themselves (turn id, the header item, its speaker key and
// line count), and the layer over the transcript reads the report of the
// turn it is told is open, with the header's rectangle in the layer's
// coordinates. A later report of one turn replaces the earlier one. The
// rectangle follows the header's geometry and that of every item between
// it and the layer, so it moves as the transcript scrolls. Main thread only.

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>

#include <map>
#include <vector>

namespace OrvoUI::Screens {

class SpeakerPopoverRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The item whose coordinates `rect` is in.
    Q_PROPERTY(QQuickItem* layer READ layer WRITE setLayer NOTIFY layerChanged)
    // The turn whose popover is open; "" for none.
    Q_PROPERTY(QString openTurn READ openTurn WRITE setOpenTurn NOTIFY openTurnChanged)
    // Whether the open turn's header reports now.
    Q_PROPERTY(bool shown READ shown NOTIFY targetChanged)
    Q_PROPERTY(QString speakerID READ speakerID NOTIFY targetChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY targetChanged)
    Q_PROPERTY(QRectF rect READ rect NOTIFY rectChanged)

  public:
    using QObject::QObject;

    QQuickItem* layer() const { return layer_; }
    void setLayer(QQuickItem* layer);
    QString openTurn() const { return openTurn_; }
    void setOpenTurn(const QString& turnID);
    bool shown() const;
    QString speakerID() const;
    int lineCount() const;
    QRectF rect() const { return rect_; }

    Q_INVOKABLE void report(const QString& turnID, QQuickItem* header, const QString& speakerID,
                            int lineCount);
    // Only the header that made the turn's report withdraws it.
    Q_INVOKABLE void withdraw(const QString& turnID, QQuickItem* header);

  signals:
    void layerChanged();
    void openTurnChanged();
    void targetChanged();
    void rectChanged();

  private:
    struct Report {
        QPointer<QQuickItem> header;
        QString speakerID;
        int lineCount = 0;
    };

    const Report* current() const;
    // Follows the open report's header and its ancestors up to the layer.
    void track();
    void remap();

    QPointer<QQuickItem> layer_;
    QString openTurn_;
    std::map<QString, Report> reports_;
    std::vector<QMetaObject::Connection> watched_;
    QRectF rect_;
};

}  // namespace OrvoUI::Screens
